// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// An XML document read with expat into its elements and their attributes.
#include "tests/picture/svg_elements.h"

#include <expat.h>

namespace {

// Expat calls the three handlers below while ParseXml runs, and this state is what they share: the
// document being filled and the path of open elements from the root down. Start appends an element
// and pushes its index, Characters adds text to the innermost open element, and End pops it. The
// path holds indices, not pointers, because the elements vector may move its contents as it grows.
struct ParseState {
    XmlDocument* document;
    std::vector<size_t> open;
};

void Start(void* data, const XML_Char* name, const XML_Char** attributes) {
    auto* state = static_cast<ParseState*>(data);
    XmlElement element;
    element.name = name;
    // Taken before the push below, so the root gets depth 0 and its children 1.
    element.depth = int(state->open.size());
    // Expat passes names and values in turn and ends the array with a null name.
    for (size_t i = 0; attributes[i] != nullptr; i += 2) {
        element.attributes[attributes[i]] = attributes[i + 1];
    }
    state->document->elements.push_back(std::move(element));
    state->open.push_back(state->document->elements.size() - 1);
}

void End(void* data, const XML_Char*) {
    static_cast<ParseState*>(data)->open.pop_back();
}

void Characters(void* data, const XML_Char* text, int length) {
    auto* state = static_cast<ParseState*>(data);
    if (!state->open.empty()) {
        // Expat may hand over one run of text in several calls, so each piece is appended.
        state->document->elements[state->open.back()].text.append(text, size_t(length));
    }
}

}  // namespace

std::vector<const XmlElement*> XmlDocument::Find(const std::string& name,
                                                 const std::string& attribute,
                                                 const std::string& value) const {
    std::vector<const XmlElement*> found;
    for (const XmlElement& element : elements) {
        const auto it = element.attributes.find(attribute);
        if (element.name == name && it != element.attributes.end() &&
            (value.empty() || it->second == value)) {
            // The pointers lead into this document's own vector and hold only while it lives
            // unchanged.
            found.push_back(&element);
        }
    }
    return found;
}

XmlDocument ParseXml(const std::string& text) {
    XmlDocument document;
    ParseState state{&document, {}};
    XML_Parser parser = XML_ParserCreate("UTF-8");
    XML_SetUserData(parser, &state);
    XML_SetElementHandler(parser, Start, End);
    XML_SetCharacterDataHandler(parser, Characters);
    // The final 1 says that the whole text is in this one call. Elements read before an error stay
    // in the document.
    if (XML_Parse(parser, text.data(), int(text.size()), 1) == XML_STATUS_ERROR) {
        document.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                         std::to_string(XML_GetCurrentLineNumber(parser));
    }
    XML_ParserFree(parser);
    return document;
}
