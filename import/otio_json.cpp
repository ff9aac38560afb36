// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Reads a timeline's JSON text with simdjson (its depth bounds the nesting) and checks that no
// object of its document gives a member twice; a text simdjson refuses, or that gives a member
// twice, is read again with RapidJSON's event reader into RapidJSON values, which reads the
// non-finite literals and places every fault at its line and column.
#include "import/otio_json.h"

#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstdint>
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

using simdjson::dom::element_type;

// simdjson's readers are kept for the next text read on the thread, up to this size of
// text: they hold buffers of several times the text they last read.
constexpr size_t kMostCachedBytes = size_t(64) << 20;
thread_local std::unique_ptr<simdjson::dom::parser> cachedParser;

void KeepForNextText(std::unique_ptr<simdjson::dom::parser>& parser) {
    if (parser != nullptr && cachedParser == nullptr && parser->capacity() <= kMostCachedBytes) {
        cachedParser = std::move(parser);
    }
    parser.reset();
}

/// The walk over simdjson's tape, its document's form (described in its doc/tape.md): a
/// word's top byte gives its kind; an array's or object's first word gives the index past
/// its last word; a number takes two words; a text's word gives where its length (32 bits)
/// and bytes lie in the document's texts; an object's member is the word of its name's text
/// followed by its value.
class Tape {
  public:
    explicit Tape(const simdjson::dom::document& document)
        : words_(document.tape.get()), texts_(document.string_buf.get()) {}

    /// The index past the value at `at`.
    size_t After(size_t at) const {
        const char kind = Kind(at);
        if (IsContainer(kind)) {
            return uint32_t(words_[at]);
        }
        return at + 1 + size_t(kind == 'l' || kind == 'u' || kind == 'd');
    }
    /// The root value's index: it follows the root's first word.
    static constexpr size_t kRoot = 1;

    /// Whether the members of each object in the value at `at` have different names, as the
    /// event reader checks while it reads.
    bool MembersDifferIn(size_t at) const { return !IsContainer(Kind(at)) || MembersDiffer(at); }

  private:
    char Kind(size_t at) const { return char(words_[at] >> 56); }
    static bool IsContainer(char kind) { return kind == '{' || kind == '['; }

    /// MembersDifferIn of an array or object. A name is compared with the object's earlier
    /// names only when one of them had a length with the same remainder by 64: most names of
    /// an object differ in length, so most are compared with none.
    bool MembersDiffer(size_t at) const {
        const bool object = Kind(at) == '{';
        const size_t end = uint32_t(words_[at]) - 1;  // the closing word
        uint64_t lengthsSeen = 0;
        for (size_t i = at + 1; i < end; i = After(i)) {
            if (object) {
                const std::string_view name = Text(i);
                const uint64_t lengthBit = uint64_t(1) << (name.size() % 64);
                if ((lengthsSeen & lengthBit) != 0 && NamedBefore(at, i, name)) {
                    return false;
                }
                lengthsSeen |= lengthBit;
                ++i;  // the member's value
            }
            if (IsContainer(Kind(i)) && !MembersDiffer(i)) {
                return false;
            }
        }
        return true;
    }

    std::string_view Text(size_t at) const {
        const uint8_t* const text = texts_ + (words_[at] & simdjson::internal::JSON_VALUE_MASK);
        uint32_t length = 0;
        std::memcpy(&length, text, sizeof length);
        return std::string_view(reinterpret_cast<const char*>(text + sizeof length), length);
    }

    /// Whether a member of the object at `object` before the one at `member` has that name.
    bool NamedBefore(size_t object, size_t member, std::string_view name) const {
        for (size_t i = object + 1; i < member; i = After(i + 1)) {
            if (SameName(Text(i), name)) {
                return true;
            }
        }
        return false;
    }

    const uint64_t* words_;
    const uint8_t* texts_;
};

/// The text read with RapidJSON into the document's RapidJSON values.
void ReadWithEvents(const std::string& text, std::unique_ptr<char[]>& copy,
                    rapidjson::Document& root) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        throw OtioSyntaxFault{
            LineAndColumn(text, size_t(static_cast<const char*>(nul) - text.data())),
            "syntax error: a NUL byte in the text"};
    }
    // The reader looks at whole sixteen-byte blocks: the copy ends in zeros up to the end
    // of the block after its last byte.
    const size_t copied = (text.size() / kBlock + 2) * kBlock;
    copy.reset(new char[copied]);
    std::memcpy(copy.get(), text.data(), text.size());
    std::memset(copy.get() + text.size(), 0, copied - text.size());

    rapidjson::InsituStringStream stream(copy.get());
    CheckedEvents events(root, stream);
    rapidjson::Reader reader;
    rapidjson::ParseResult result;
    const bool ascii = IsAscii(text);
    auto parse = [&](rapidjson::Document&) {
        result = ascii ? reader.Parse<kAsciiParseFlags>(stream, events)
                       : reader.Parse<kParseFlags>(stream, events);
        return !result.IsError();
    };
    root.Populate(parse);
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
}

}  // namespace

bool OtioJson::GetBool() const {
    return simd_ ? bool(element_) : value_->GetBool();
}

int OtioJson::GetInt() const {
    return simd_ ? int(int64_t(element_)) : value_->GetInt();
}

int64_t OtioJson::GetInt64() const {
    return simd_ ? int64_t(element_) : value_->GetInt64();
}

double OtioJson::GetDouble() const {
    if (!simd_) {
        return value_->GetDouble();
    }
    switch (element_.type()) {
        case element_type::INT64:
            return double(int64_t(element_));
        case element_type::UINT64:
            return double(uint64_t(element_));
        default:
            return double(element_);
    }
}

OtioJson::Elements OtioJson::GetArray() const {
    Elements elements;
    if (simd_) {
        const simdjson::dom::array array(element_);
        elements.begin_.element_ = array.begin();
        elements.end_.element_ = array.end();
        elements.begin_.simd_ = elements.end_.simd_ = true;
        elements.size_ = array.size();
    } else {
        elements.begin_.value_ = value_->Begin();
        elements.end_.value_ = value_->End();
        elements.size_ = value_->Size();
    }
    return elements;
}

OtioDocument::~OtioDocument() {
    KeepForNextText(parser_);
}

OtioJson OtioDocument::root() const {
    return parser_ != nullptr ? OtioJson(simdRoot_) : OtioJson(root_);
}

OtioDocument ReadOtioJson(const std::string& text) {
    if (text.size() > kMaxOtioBytes) {
        throw OtioSyntaxFault{
            "", "the timeline is larger than " + std::to_string(kMaxOtioBytes >> 20) + " MiB"};
    }
    OtioDocument document;
    // simdjson reads most timelines, several times as fast. What it refuses (a syntax error,
    // a NUL byte, the non-finite literals, nesting over kMaxOtioNesting) and a member given
    // twice are read with RapidJSON's event reader, which reads the literals and places
    // faults.
    if (cachedParser != nullptr) {
        document.parser_ = std::move(cachedParser);
    } else {
        document.parser_ = std::make_unique<simdjson::dom::parser>();
    }
    // simdjson refuses nesting as deep as its depth.
    if (document.parser_->allocate(std::max(text.size(), document.parser_->capacity()),
                                   kMaxOtioNesting + 1) == simdjson::SUCCESS &&
        document.parser_->parse(text).get(document.simdRoot_) == simdjson::SUCCESS &&
        Tape(document.parser_->doc).MembersDifferIn(Tape::kRoot)) {
        return document;
    }
    KeepForNextText(document.parser_);
    ReadWithEvents(text, document.text_, document.root_);
    return document;
}

}  // namespace cli::importing
