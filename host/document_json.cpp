// ex-sony host
// Reads a document's JSON text, following where the reader is so that faults found while
// reading (nesting too deep, a field given twice) name their place.

#include "host/document_json.h"

#include <set>
#include <vector>

namespace host::documents {

namespace {

/// An array or object being read: where in it the reader is.
struct Container {
    bool isArray = false;
    size_t index = 0;            // arrays: the element being read
    std::string key;             // objects: the field being read
    std::set<std::string> keys;  // objects: the fields seen so far
};

std::string PlaceOf(const std::vector<Container>& open) {
    std::string place;
    for (const Container& container : open) {
        if (container.isArray) {
            place = ElementPlace(place, container.index);
        } else if (!container.key.empty() || !container.keys.empty()) {
            place = MemberPlace(place, container.key);
        }
    }
    return place;
}

/// After a whole value is read, an enclosing array moves on to its next element.
void ValueRead(std::vector<Container>& open) {
    if (!open.empty() && open.back().isArray) {
        ++open.back().index;
    }
}

/// "line 3, column 7" of the character at a byte offset.
std::string LineAndColumn(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    size_t line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            lineStart = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

/// The reader's explanation without its own prefix and position.
std::string SyntaxMessage(const Json::parse_error& error) {
    const std::string what = error.what();
    const size_t column = what.find("column ");
    const size_t colon = column == std::string::npos ? column : what.find(": ", column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

}  // namespace

Json ReadJson(const std::string& text) {
    if (text.size() > kMaxDocumentBytes) {
        Fail("", "the document is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MiB");
    }
    std::vector<Container> open;
    auto follow = [&open](int, Json::parse_event_t event, Json& parsed) {
        switch (event) {
            case Json::parse_event_t::object_start:
            case Json::parse_event_t::array_start:
                if (open.size() >= kMaxJsonNesting) {
                    Fail(PlaceOf(open), "arrays and objects nest deeper than " +
                                            std::to_string(kMaxJsonNesting) + " levels");
                }
                open.push_back(Container{event == Json::parse_event_t::array_start, 0, {}, {}});
                break;
            case Json::parse_event_t::key: {
                Container& object = open.back();
                object.key = parsed.get<std::string>();
                if (!object.keys.insert(object.key).second) {
                    Fail(PlaceOf(open), "the field is given twice");
                }
                break;
            }
            case Json::parse_event_t::object_end:
            case Json::parse_event_t::array_end:
                open.pop_back();
                ValueRead(open);
                break;
            case Json::parse_event_t::value:
                ValueRead(open);
                break;
        }
        return true;
    };
    try {
        return Json::parse(text, follow);
    } catch (const Json::parse_error& error) {
        // The reader counts the bytes it has read, the offending one included.
        Fail(LineAndColumn(text, error.byte == 0 ? 0 : error.byte - 1), SyntaxMessage(error));
    }
}

}  // namespace host::documents
