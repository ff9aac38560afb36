// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// Reads a document's JSON text, following where the reader is so that faults found while
// reading (nesting too deep, a field given twice) name their place.

#include "document/bounded_json.h"

#include <map>
#include <optional>
#include <vector>

#include "document/pending_tree.h"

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
///
/// With `streamed`, each record of a track (an element of tracks[i].records) is made into its
/// chunk as soon as it has been read, and left out of the values. A record of nothing but a
/// clip, an in and an out never becomes a value at all. Any fault met that way is only a sign
/// that the document must be read the plain way, which names it.
class Builder {
  public:
    Builder(const std::string& text, Json& root, std::map<size_t, StreamedRecords>* streamed)
        : text_(text), root_(root), streamed_(streamed) {}

    bool null() { return Value(nullptr); }
    bool boolean(bool value) { return Value(value); }
    bool number_integer(Json::number_integer_t value) {
        if (plain_ && TakeNumber(value)) {
            return true;
        }
        return Value(value);
    }
    bool number_unsigned(Json::number_unsigned_t value) {
        if (plain_ && value <= uint64_t(INT64_MAX) && TakeNumber(int64_t(value))) {
            return true;
        }
        return Value(value);
    }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return Value(value); }
    bool string(Json::string_t& value) { return Value(std::move(value)); }
    bool binary(Json::binary_t& value) { return Value(Json::binary(std::move(value))); }
    bool start_object(size_t) {
        if (streamed_ != nullptr && !plain_ && !valued_ && AtRecordsArray()) {
            StartRecord();
            return true;
        }
        Materialize();
        return Open(Json::object());
    }
    bool start_array(size_t) {
        Materialize();
        return Open(Json::array());
    }
    bool end_object() {
        if (plain_) {
            EndPlainRecord();
            return true;
        }
        const bool record = valued_ && open_.size() == kRecordDepth;
        Close();
        if (record) {
            EndValuedRecord();
        }
        return true;
    }
    bool end_array() { return Close(); }

    bool key(Json::string_t& name) {
        if (plain_) {
            if (FieldOf(name) != nullptr && !FieldOf(name)->has_value()) {
                field_ = FieldOf(name);
                return true;
            }
            Materialize();
        }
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
    // Where a record object lies: the document, "tracks", a track, "records", the record.
    static constexpr size_t kRecordDepth = 5;

    bool Value(Json value) {
        Materialize();
        return Put(std::move(value)) != nullptr;
    }

    /// True when the object about to open is an element of tracks[i].records.
    bool AtRecordsArray() const {
        return open_.size() == kRecordDepth - 1 && open_[0].value->is_object() &&
               open_[0].key == "tracks" && open_[1].value->is_array() &&
               open_[2].value->is_object() && open_[2].key == "records" &&
               open_[3].value->is_array() && open_[3].value->empty();
    }

    void StartRecord() {
        track_ = open_[1].value->size() - 1;
        auto [entry, added] = streamed_->try_emplace(track_);
        if (added) {
            TrackKindSoFar(*open_[2].value, &entry->second.superimpose, &entry->second.audio);
        }
        if (entry->second.records.size() >= kMaxArrayElements) {
            Fail("", "too many records to take as they are read");
        }
        kind_ = &entry->second;
        plain_ = true;
        clip_.reset();
        in_.reset();
        out_.reset();
        field_ = nullptr;
    }

    std::optional<int64_t>* FieldOf(const std::string& name) {
        return name == "clip" ? &clip_ : name == "in" ? &in_ : name == "out" ? &out_ : nullptr;
    }

    /// A number for the field just named, when the record stays plain.
    bool TakeNumber(int64_t value) {
        if (field_ == nullptr) {
            return false;
        }
        *field_ = value;
        field_ = nullptr;
        return true;
    }

    /// The record read so far becomes a value, to be read on as values are.
    void Materialize() {
        if (!plain_) {
            return;
        }
        plain_ = false;
        Json record = Json::object();
        for (auto [name, value] : {std::pair{"clip", &clip_}, {"in", &in_}, {"out", &out_}}) {
            if (value->has_value()) {
                record[name] = **value;
            }
        }
        open_.push_back(Container{Put(std::move(record)), {}});
        if (field_ != nullptr) {
            open_.back().key = field_ == &clip_ ? "clip" : field_ == &in_ ? "in" : "out";
        }
        valued_ = true;
    }

    void EndPlainRecord() {
        plain_ = false;
        if (!clip_ || !in_ || !out_ || field_ != nullptr || *clip_ < INT16_MIN ||
            *clip_ > INT16_MAX || *in_ < INT32_MIN || *in_ > INT32_MAX || *out_ < INT32_MIN ||
            *out_ > INT32_MAX) {
            Fail("", "a record to be read the plain way");
        }
        kind_->records.push_back(
            PlainRecord(*clip_, *in_, *out_, kind_->superimpose, kind_->audio));
    }

    void EndValuedRecord() {
        valued_ = false;
        Json& records = *open_.back().value;
        kind_->records.push_back(TrackRecord(records.back(), kind_->superimpose, kind_->audio));
        records.erase(records.end() - 1);
    }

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
    std::map<size_t, StreamedRecords>* streamed_;
    // The record being read: plain (no value made yet) or valued (a value in the records).
    bool plain_ = false;
    bool valued_ = false;
    size_t track_ = 0;
    StreamedRecords* kind_ = nullptr;
    std::optional<int64_t> clip_, in_, out_;
    std::optional<int64_t>* field_ = nullptr;  // the plain field named last, not yet given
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

Json ReadJson(const std::string& text, std::map<size_t, StreamedRecords>* streamed) {
    if (text.size() > kMaxDocumentBytes) {
        Fail("", "the document is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MiB");
    }
    Json root;
    Builder builder(text, root, streamed);
    Json::sax_parse(text, &builder);
    return root;
}

}  // namespace host::documents
