// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Reading the values of an OpenTimelineIO timeline: schemas, members, rational times and
// time ranges, each fault naming its path in the document.
#include "import/otio_values.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

#include "document/fields.h"

namespace cli::importing {

namespace {

// A time's rate within this of 23.976 or 29.97 counts as that rate.
constexpr double kRateTolerance = 0.01;

}  // namespace

std::string OtioMemberPath(const std::string& path, std::string_view name) {
    return host::documents::MemberPlace(path, name);
}

namespace {

/// Appends "[index]".
void AppendIndex(std::string& text, size_t index) {
    // The longest 64-bit index has 20 digits, so the buffer is large enough and the error code of
    // to_chars needs no check.
    char digits[24];
    const auto written = std::to_chars(std::begin(digits), std::end(digits), index);
    text += '[';
    text.append(digits, written.ptr);
    text += ']';
}

}  // namespace

std::string OtioElementPath(const std::string& path, size_t index) {
    std::string text;
    // 22 is room for the two brackets and the 20 digits of the longest 64-bit index.
    text.reserve(path.size() + 22);
    text += path;
    AppendIndex(text, index);
    return text;
}

std::string OtioPath::text() const {
    // Most paths are written out for an item of a track ("tracks.children[1].children[12]"):
    // room for them at once.
    std::string text;
    text.reserve(48);
    AppendTo(text);
    return text;
}

// Recurses to the root first and adds each step on the way back: "tracks", then "tracks.children",
// then "tracks.children[2]". It follows the parent pointers, so every path in the chain must still
// be alive.
void OtioPath::AppendTo(std::string& text) const {
    switch (step_) {
        case Step::Member:
            parent_->AppendTo(text);
            text = OtioMemberPath(text, name_);
            return;
        case Step::Element:
            parent_->AppendTo(text);
            AppendIndex(text, index_);
            return;
        case Step::Text:
            break;
    }
    text += name_;
}

std::string Text(OtioJson value) {
    return std::string(value.GetString());
}

std::optional<OtioSchema> SchemaOf(OtioJson value) {
    return SchemaIn(value.Find("OTIO_SCHEMA"));
}

std::optional<OtioSchema> SchemaIn(OtioJson schemaText) {
    if (!schemaText.IsString()) {
        return std::nullopt;
    }
    // "Name.N": one to three digits after the last dot give the version; a text without
    // them is a name of version 0.
    const std::string_view text = schemaText.GetString();
    // Counts the digits at the end of the text and stops at four, which is enough to know there
    // are too many. The cast is needed because std::isdigit is undefined for negative char values.
    size_t digits = 0;
    while (digits < text.size() && digits < 4 &&
           std::isdigit(static_cast<unsigned char>(text[text.size() - 1 - digits]))) {
        ++digits;
    }
    OtioSchema schema{text, 0};
    // The test against the size keeps the index from wrapping around when the text is all digits.
    // "Clip.2" splits into "Clip" and 2, while "Clip.1234" stays whole as a name of version 0.
    if (digits >= 1 && digits <= 3 && digits < text.size() &&
        text[text.size() - 1 - digits] == '.') {
        schema.name = text.substr(0, text.size() - 1 - digits);
        for (const char digit : text.substr(text.size() - digits)) {
            schema.version = schema.version * 10 + (digit - '0');
        }
    }
    return schema;
}

OtioSchema NeedSchema(OtioJson value, const OtioPath& path) {
    return NeedSchema(value, value.Find("OTIO_SCHEMA"), path);
}

OtioSchema NeedSchema(OtioJson value, OtioJson schemaText, const OtioPath& path) {
    std::optional<OtioSchema> schema = SchemaIn(schemaText);
    if (!schema) {
        // The value itself serves only to choose the message; the schema comes from schemaText.
        throw OtioFault(path.text(), value.IsObject() ? "an object without its OTIO_SCHEMA"
                                                      : "expected an object with its OTIO_SCHEMA");
    }
    return *schema;
}

OtioJson NeedMember(OtioJson object, const char* name, const OtioPath& path) {
    return Needed(Member(object, name), name, path);
}

OtioJson Needed(OtioJson member, const char* name, const OtioPath& path) {
    if (!member) {
        // The path names the absent member itself, not the object that lacks it.
        throw OtioFault(path.Member(name).text(), "missing");
    }
    return member;
}

std::string TextMember(OtioJson object, const char* name, const OtioPath& path) {
    return TextOf(Member(object, name), name, path);
}

std::string TextOf(OtioJson member, const char* name, const OtioPath& path) {
    if (!member) {
        return "";
    }
    if (!member.IsString()) {
        throw OtioFault(path.Member(name).text(), "expected a text");
    }
    return Text(member);
}

double NumberMember(OtioJson object, const char* name, const OtioPath& path, double fallback) {
    return NumberOf(Member(object, name), name, path, fallback);
}

double NumberOf(OtioJson member, const char* name, const OtioPath& path, double fallback) {
    if (!member) {
        return fallback;
    }
    if (!member.IsNumber()) {
        throw OtioFault(path.Member(name).text(), "expected a number");
    }
    const double number = member.GetDouble();
    if (!std::isfinite(number)) {
        throw OtioFault(path.Member(name).text(), std::string("is ") +
                                                      (std::isnan(number) ? "NaN" : "infinite") +
                                                      ": the export needs a finite number here");
    }
    return number;
}

OtioTime ReadTime(OtioJson value, const OtioPath& path) {
    // The bindings take the members in the order of the names listed, so the two lists must change
    // together.
    const auto [schemaText, frames, rate] = Members(value, {"OTIO_SCHEMA", "value", "rate"});
    const OtioSchema schema = NeedSchema(value, schemaText, path);
    if (schema.name != "RationalTime" || schema.version != 1) {
        throw OtioFault(path.text(), "expected a RationalTime.1, found " + schema.text());
    }
    OtioTime time;
    time.value = NumberOf(frames, "value", path, 0);
    // An absent value counts as 0 frames, but an absent rate also becomes 0 and is refused just
    // below. FrameClock::Frames divides by the rate and relies on that.
    time.rate = NumberOf(rate, "rate", path, 0);
    if (!(time.rate > 0)) {
        throw OtioFault(path.Member("rate").text(), "expected a rate above 0");
    }
    return time;
}

OtioRange ReadRange(OtioJson value, const OtioPath& path) {
    const auto [schemaText, start, duration] =
        Members(value, {"OTIO_SCHEMA", "start_time", "duration"});
    const OtioSchema schema = NeedSchema(value, schemaText, path);
    if (schema.name != "TimeRange" || schema.version != 1) {
        throw OtioFault(path.text(), "expected a TimeRange.1, found " + schema.text());
    }
    OtioRange range;
    // The temporary member path lives until the end of the full expression, so it is valid for the
    // whole call of ReadTime.
    range.start = ReadTime(Needed(start, "start_time", path), path.Member("start_time"));
    range.duration = ReadTime(Needed(duration, "duration", path), path.Member("duration"));
    // Only the duration is held to this; a start time may be negative.
    if (range.duration.value < 0) {
        throw OtioFault(path.Member("duration").text(), "a duration is not negative");
    }
    return range;
}

double NominalRate(double rate) {
    for (double nominal : {24.0, 30.0}) {
        // 24 * 1000 / 1001 is about 23.97602, so 23.976 and 23.98 both give 24. Exactly 24, 25 or
        // 30 match neither case and are returned unchanged.
        if (std::abs(rate - nominal * 1000.0 / 1001.0) < kRateTolerance) {
            return nominal;
        }
    }
    return rate;
}

int32_t FrameClock::Frames(const OtioTime& time, const OtioPath& path) const {
    // 100 frames at 25 become 96 at a timeline rate of 24. Through NominalRate, 100 frames at
    // 23.976 stay 100 there instead of drifting. Halves round away from zero.
    const double frames = std::round(time.value * rate_ / NominalRate(time.rate));
    // Checked before the cast, since converting a double outside the range of int32_t is
    // undefined. The negated form also refuses a NaN, which fails every comparison.
    if (!(std::abs(frames) <= double(std::numeric_limits<int32_t>::max()))) {
        throw OtioFault(path.text(), "a time of " + std::to_string(time.value) + " frames at " +
                                         std::to_string(time.rate) + " is more than 32 bits count");
    }
    return int32_t(frames);
}

}  // namespace cli::importing
