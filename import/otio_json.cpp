// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Reads a timeline's JSON text with RapidJSON's event reader into RapidJSON values, checking
// the nesting and the members of each object as the events come.
#include "import/otio_json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "document/bounded_json.h"

namespace cli::importing {

namespace {

using host::documents::LineAndColumn;

// Bare Infinity, -Infinity, Inf, -Inf and NaN are numbers, as OpenTimelineIO writes them;
// texts are read in place (the document keeps the copy they lie in) and must be UTF-8.
constexpr unsigned kParseFlags = rapidjson::kParseNanAndInfFlag | rapidjson::kParseInsituFlag |
                                 rapidjson::kParseValidateEncodingFlag;
// A text of ASCII alone cannot hold a fault of UTF-8: it is read without the check, and so
// sixteen bytes at a time inside texts as well.
constexpr unsigned kAsciiParseFlags =
    kParseFlags & ~unsigned(rapidjson::kParseValidateEncodingFlag);
constexpr size_t kBlock = 16;

bool IsAscii(const std::string& text) {
    unsigned char bits = 0;
    for (const char c : text) {
        bits |= static_cast<unsigned char>(c);
    }
    return bits < 0x80;
}

/// Passes the reader's events on to the document, refusing deep nesting and a member given
/// twice. The members of the open objects are kept as views of the text read in place.
class CheckedEvents {
  public:
    using Ch = char;

    CheckedEvents(rapidjson::Document& document, rapidjson::InsituStringStream& stream)
        : document_(document), stream_(stream) {}

    bool Null() { return document_.Null(); }
    bool Bool(bool b) { return document_.Bool(b); }
    bool Int(int i) { return document_.Int(i); }
    bool Uint(unsigned u) { return document_.Uint(u); }
    bool Int64(int64_t i) { return document_.Int64(i); }
    bool Uint64(uint64_t u) { return document_.Uint64(u); }
    bool Double(double d) { return document_.Double(d); }
    bool RawNumber(const Ch* text, rapidjson::SizeType length, bool copy) {
        return document_.RawNumber(text, length, copy);
    }
    bool String(const Ch* text, rapidjson::SizeType length, bool copy) {
        return document_.String(text, length, copy);
    }
    bool StartObject() {
        objects_.push_back(keys_.size());
        return Open() && document_.StartObject();
    }
    bool Key(const Ch* text, rapidjson::SizeType length, bool copy) {
        const std::string_view key(text, length);
        for (size_t k = objects_.back(); k < keys_.size(); ++k) {
            if (keys_[k] == key) {
                // The reader reads a text on a copy of the stream: the stream itself
                // still stands at the member's opening quote.
                faultOffset_ = stream_.Tell();
                fault_ = "the member \"" + std::string(key) + "\" is given twice";
                return false;
            }
        }
        keys_.push_back(key);
        return document_.Key(text, length, copy);
    }
    bool EndObject(rapidjson::SizeType members) {
        keys_.resize(objects_.back());
        objects_.pop_back();
        --depth_;
        return document_.EndObject(members);
    }
    bool StartArray() { return Open() && document_.StartArray(); }
    bool EndArray(rapidjson::SizeType elements) {
        --depth_;
        return document_.EndArray(elements);
    }

    const std::string& fault() const { return fault_; }
    /// Where the fault lies, when it is not where the reader stopped.
    const std::optional<size_t>& faultOffset() const { return faultOffset_; }

  private:
    bool Open() {
        if (++depth_ > kMaxOtioNesting) {
            fault_ = "arrays and objects nest deeper than " + std::to_string(kMaxOtioNesting) +
                     " levels";
            return false;
        }
        return true;
    }

    rapidjson::Document& document_;
    rapidjson::InsituStringStream& stream_;
    size_t depth_ = 0;
    std::vector<size_t> objects_;  // where each open object's members start in keys_
    std::vector<std::string_view> keys_;
    std::string fault_;
    std::optional<size_t> faultOffset_;
};

}  // namespace

OtioDocument ReadOtioJson(const std::string& text) {
    if (text.size() > kMaxOtioBytes) {
        throw OtioSyntaxFault{
            "", "the timeline is larger than " + std::to_string(kMaxOtioBytes >> 20) + " MiB"};
    }
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        throw OtioSyntaxFault{
            LineAndColumn(text, size_t(static_cast<const char*>(nul) - text.data())),
            "syntax error: a NUL byte in the text"};
    }
    // The reader looks at whole sixteen-byte blocks: the copy ends in zeros up to the end
    // of the block after its last byte.
    OtioDocument document;
    const size_t copied = (text.size() / kBlock + 2) * kBlock;
    document.text_.reset(new char[copied]);
    std::memcpy(document.text_.get(), text.data(), text.size());
    std::memset(document.text_.get() + text.size(), 0, copied - text.size());

    rapidjson::InsituStringStream stream(document.text_.get());
    CheckedEvents events(document.root_, stream);
    rapidjson::Reader reader;
    rapidjson::ParseResult result;
    const bool ascii = IsAscii(text);
    auto parse = [&](rapidjson::Document&) {
        result = ascii ? reader.Parse<kAsciiParseFlags>(stream, events)
                       : reader.Parse<kParseFlags>(stream, events);
        return !result.IsError();
    };
    document.root_.Populate(parse);
    if (result.IsError()) {
        if (result.Code() == rapidjson::kParseErrorTermination && !events.fault().empty()) {
            throw OtioSyntaxFault{
                LineAndColumn(text, events.faultOffset().value_or(result.Offset())),
                events.fault()};
        }
        const std::string place = LineAndColumn(text, result.Offset());
        throw OtioSyntaxFault{
            place, std::string("syntax error: ") + rapidjson::GetParseError_En(result.Code())};
    }
    return document;
}

}  // namespace cli::importing
