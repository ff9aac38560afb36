// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// Reads a document's JSON text, following where the reader is so that faults found while
// reading (nesting too deep, a field given twice) name their place.

#include "document/bounded_json.h"

#include <vector>

namespace host::documents {

namespace {

/// An array or object being filled.
struct Container {
    Json* value;
    std::string key;  // objects: the field being read
};

/// The reader's explanation without its own prefix and position.
std::string SyntaxMessage(const std::string& what) {
    const size_t column = what.find("column ");
    const size_t colon = column == std::string::npos ? column : what.find(": ", column);
    return colon == std::string::npos ? what : what.substr(colon + 2);
}

/// Builds the values of a document event by event (the reader's own event-driven builder
/// with a filter rescans whole arrays at every element, which large documents cannot
/// afford), refusing deep nesting and repeated fields as they come.
class Builder {
  public:
    Builder(const std::string& text, Json& root) : text_(text), root_(root) {}

    bool null() { return Value(nullptr); }
    bool boolean(bool value) { return Value(value); }
    bool number_integer(Json::number_integer_t value) { return Value(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return Value(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Value(value); }
    bool string(Json::string_t& value) { return Value(std::move(value)); }
    bool binary(Json::binary_t& value) { return Value(Json::binary(std::move(value))); }
    bool start_object(size_t) { return Open(Json::object()); }
    bool start_array(size_t) { return Open(Json::array()); }
    bool end_object() { return Close(); }
    bool end_array() { return Close(); }

    bool key(Json::string_t& name) {
        Container& object = open_.back();
        object.key = std::move(name);
        if (object.value->contains(object.key)) {
            Fail(Place(), "the field is given twice");
        }
        return true;
    }

    bool parse_error(size_t position, const std::string&,
                     const nlohmann::detail::exception& error) {
        // The reader counts the bytes it has read, the offending one included.
        Fail(LineAndColumn(text_, position == 0 ? 0 : position - 1), SyntaxMessage(error.what()));
    }

  private:
    bool Value(Json value) { return Put(std::move(value)) != nullptr; }

    /// The place of the value being read: in an array, the element after the last one
    /// (the innermost container) or the last one (a container that holds an open one).
    std::string Place() const {
        std::string place;
        for (size_t i = 0; i < open_.size(); ++i) {
            const Json& value = *open_[i].value;
            if (value.is_array()) {
                const bool innermost = i + 1 == open_.size();
                place = ElementPlace(place, innermost ? value.size() : value.size() - 1);
            } else if (!open_[i].key.empty() || !value.empty()) {
                place = MemberPlace(place, open_[i].key);
            }
        }
        return place;
    }

    Json* Put(Json value) {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back().value;
        if (container.is_array()) {
            if (container.size() >= kMaxArrayElements) {
                Fail(Place(),
                     "an array holds at most " + std::to_string(kMaxArrayElements) + " elements");
            }
            container.push_back(std::move(value));
            return &container.back();
        }
        return &(container[open_.back().key] = std::move(value));
    }

    bool Open(Json container) {
        if (open_.size() >= kMaxJsonNesting) {
            Fail(Place(), "arrays and objects nest deeper than " + std::to_string(kMaxJsonNesting) +
                              " levels");
        }
        open_.push_back(Container{Put(std::move(container)), {}});
        return true;
    }

    bool Close() {
        open_.pop_back();
        return true;
    }

    const std::string& text_;
    Json& root_;
    std::vector<Container> open_;
};

}  // namespace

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

Json ReadJson(const std::string& text) {
    if (text.size() > kMaxDocumentBytes) {
        Fail("", "the document is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MiB");
    }
    Json root;
    Builder builder(text, root);
    Json::sax_parse(text, &builder);
    return root;
}

}  // namespace host::documents
