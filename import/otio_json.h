// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The JSON text of an OpenTimelineIO timeline read into values as OpenTimelineIO reads it
// (the bare literals Infinity, -Infinity, Inf, -Inf and NaN are numbers), within bounds a
// hostile file cannot push past.
#pragma once

// The reader of the timelines simdjson cannot read skips white space and scans texts sixteen
// bytes at a time where the processor has the instructions for it (every x86-64 and 64-bit
// Arm processor has).
#if defined(__SSE2__) && !defined(RAPIDJSON_SSE2)
#define RAPIDJSON_SSE2
#elif defined(__ARM_NEON) && !defined(RAPIDJSON_NEON)
#define RAPIDJSON_NEON
#endif
#include <rapidjson/document.h>
#include <simdjson.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace cli::importing {

/// Files larger than this are refused before they are read.
constexpr size_t kMaxOtioBytes = size_t(256) << 20;
/// Arrays and objects nested deeper than this are refused while the text is read.
constexpr size_t kMaxOtioNesting = 600;

/// One value of a timeline's text, or none (a member that is not given). It refers to the
/// document it was read from, which must outlive it. A value lies in simdjson's document or,
/// for a text simdjson does not read (one with the non-finite literals), in RapidJSON's.
class OtioJson {
  public:
    class Elements;

    OtioJson() = default;
    explicit OtioJson(simdjson::dom::element element) : element_(element), simd_(true) {}
    explicit OtioJson(const rapidjson::Value& value) : value_(&value) {}

    /// Whether there is a value.
    explicit operator bool() const { return simd_ || value_ != nullptr; }

    bool IsNull() const;
    bool IsBool() const;
    bool IsNumber() const;
    /// A whole number that 32 (64) bits hold.
    bool IsInt() const;
    bool IsInt64() const;
    bool IsString() const;
    bool IsArray() const;
    bool IsObject() const;

    bool GetBool() const;
    int GetInt() const;
    int64_t GetInt64() const;
    double GetDouble() const;
    /// The text of a string value, a view of the document.
    std::string_view GetString() const;

    /// The member of an object of that name; none when there is none or this is no object.
    OtioJson Find(std::string_view name) const;
    /// What Find gives for each of the names, found in one walk over the object's members.
    template <size_t N>
    std::array<OtioJson, N> FindAll(const std::string_view (&names)[N]) const;
    /// The elements of an array, in order.
    Elements GetArray() const;

  private:
    simdjson::dom::element element_;
    const rapidjson::Value* value_ = nullptr;
    bool simd_ = false;
};

/// The elements of an array value, to walk with a range for.
class OtioJson::Elements {
  public:
    class Iterator {
      public:
        OtioJson operator*() const { return simd_ ? OtioJson(*element_) : OtioJson(*value_); }
        Iterator& operator++() {
            if (simd_) {
                ++element_;
            } else {
                ++value_;
            }
            return *this;
        }
        bool operator!=(const Iterator& other) const {
            return simd_ ? element_ != other.element_ : value_ != other.value_;
        }

      private:
        friend class OtioJson;
        simdjson::dom::array::iterator element_;
        const rapidjson::Value* value_ = nullptr;
        bool simd_ = false;
    };

    Iterator begin() const { return begin_; }
    Iterator end() const { return end_; }
    size_t Size() const { return size_; }

  private:
    friend class OtioJson;
    Iterator begin_;
    Iterator end_;
    size_t size_ = 0;
};

/// The values of a timeline's text.
class OtioDocument {
  public:
    OtioDocument() = default;
    OtioDocument(OtioDocument&&) = default;
    OtioDocument& operator=(OtioDocument&&) = default;
    ~OtioDocument();

    OtioJson root() const;

  private:
    friend OtioDocument ReadOtioJson(const std::string& text);
    // simdjson's reader holds its document; none when RapidJSON read the text.
    std::unique_ptr<simdjson::dom::parser> parser_;
    simdjson::dom::element simdRoot_;
    // RapidJSON's values, whose texts lie in the copy of the text kept here.
    std::unique_ptr<char[]> text_;
    rapidjson::Document root_;
};

/// Whether two member names are the same; most names that differ differ in length or first
/// letter.
inline bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           (a.empty() || (a[0] == b[0] && std::memcmp(a.data(), b.data(), a.size()) == 0));
}

inline bool OtioJson::IsNull() const {
    return simd_ ? element_.type() == simdjson::dom::element_type::NULL_VALUE
                 : value_ != nullptr && value_->IsNull();
}

inline bool OtioJson::IsBool() const {
    return simd_ ? element_.type() == simdjson::dom::element_type::BOOL
                 : value_ != nullptr && value_->IsBool();
}

inline bool OtioJson::IsNumber() const {
    if (!simd_) {
        return value_ != nullptr && value_->IsNumber();
    }
    const simdjson::dom::element_type type = element_.type();
    return type == simdjson::dom::element_type::INT64 ||
           type == simdjson::dom::element_type::UINT64 ||
           type == simdjson::dom::element_type::DOUBLE;
}

inline bool OtioJson::IsInt() const {
    if (!simd_) {
        return value_ != nullptr && value_->IsInt();
    }
    if (element_.type() != simdjson::dom::element_type::INT64) {
        return false;
    }
    const int64_t number = int64_t(element_);
    return number >= INT32_MIN && number <= INT32_MAX;
}

inline bool OtioJson::IsInt64() const {
    return simd_ ? element_.type() == simdjson::dom::element_type::INT64
                 : value_ != nullptr && value_->IsInt64();
}

inline bool OtioJson::IsString() const {
    return simd_ ? element_.type() == simdjson::dom::element_type::STRING
                 : value_ != nullptr && value_->IsString();
}

inline bool OtioJson::IsArray() const {
    return simd_ ? element_.type() == simdjson::dom::element_type::ARRAY
                 : value_ != nullptr && value_->IsArray();
}

inline bool OtioJson::IsObject() const {
    return simd_ ? element_.type() == simdjson::dom::element_type::OBJECT
                 : value_ != nullptr && value_->IsObject();
}

inline std::string_view OtioJson::GetString() const {
    return simd_ ? std::string_view(element_)
                 : std::string_view(value_->GetString(), value_->GetStringLength());
}

inline OtioJson OtioJson::Find(std::string_view name) const {
    if (!IsObject()) {
        return OtioJson();
    }
    if (simd_) {
        const simdjson::dom::object object(element_);
        const auto end = object.end();
        for (auto member = object.begin(); member != end; ++member) {
            if (SameName(member.key(), name)) {
                return OtioJson(member.value());
            }
        }
        return OtioJson();
    }
    const auto found = value_->FindMember(
        rapidjson::Value(rapidjson::StringRef(name.data(), rapidjson::SizeType(name.size()))));
    return found == value_->MemberEnd() ? OtioJson() : OtioJson(found->value);
}

template <size_t N>
std::array<OtioJson, N> OtioJson::FindAll(const std::string_view (&names)[N]) const {
    std::array<OtioJson, N> found;
    if (!IsObject()) {
        return found;
    }
    // Each name takes the first member of that name, as Find does; the walk ends when every
    // name has its member.
    static_assert(N < 64);
    uint64_t missing = (uint64_t(1) << N) - 1;  // a bit for each name without its member
    const auto take = [&](std::string_view key, const auto& value) {
        for (size_t n = 0; n < N; ++n) {
            if ((missing & (uint64_t(1) << n)) != 0 && SameName(key, names[n])) {
                found[n] = OtioJson(value);
                missing &= ~(uint64_t(1) << n);
                break;
            }
        }
        return missing == 0;
    };
    if (simd_) {
        const simdjson::dom::object object(element_);
        const auto end = object.end();
        for (auto member = object.begin(); member != end; ++member) {
            if (take(member.key(), member.value())) {
                break;
            }
        }
        return found;
    }
    for (auto member = value_->MemberBegin(); member != value_->MemberEnd(); ++member) {
        if (take(std::string_view(member->name.GetString(), member->name.GetStringLength()),
                 member->value)) {
            break;
        }
    }
    return found;
}

/// The place of a fault found while reading: "line 3, column 7", and the explanation.
struct OtioSyntaxFault {
    std::string place;
    std::string message;
};

/// Reads the text. Throws OtioSyntaxFault for a syntax error (placed at its line and
/// column), a text that is not UTF-8, nesting over kMaxOtioNesting, a member given twice in
/// one object (placed at the member) or a text over kMaxOtioBytes.
OtioDocument ReadOtioJson(const std::string& text);

}  // namespace cli::importing
