// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Reading the values of an OpenTimelineIO timeline: schemas, members, rational times and
// time ranges, each fault naming its path in the document.
#include "import/otio_values.h"

#include <cmath>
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

std::string OtioElementPath(const std::string& path, size_t index) {
    return host::documents::ElementPlace(path, index);
}

std::string OtioPath::text() const {
    switch (step_) {
        case Step::Member:
            return OtioMemberPath(parent_->text(), name_);
        case Step::Element:
            return OtioElementPath(parent_->text(), index_);
        case Step::Text:
            break;
    }
    return std::string(name_);
}

std::string Text(OtioJson value) {
    return std::string(value.GetString());
}

std::optional<OtioSchema> SchemaOf(OtioJson value) {
    const OtioJson found = value.Find("OTIO_SCHEMA");
    if (!found.IsString()) {
        return std::nullopt;
    }
    const std::string_view text = found.GetString();
    const size_t dot = text.rfind('.');
    OtioSchema schema{text, 0};
    if (dot != std::string_view::npos && dot + 1 < text.size() && text.size() - dot <= 4 &&
        text.find_first_not_of("0123456789", dot + 1) == std::string_view::npos) {
        schema.name = text.substr(0, dot);
        for (const char digit : text.substr(dot + 1)) {
            schema.version = schema.version * 10 + (digit - '0');
        }
    }
    return schema;
}

OtioSchema NeedSchema(OtioJson value, const OtioPath& path) {
    std::optional<OtioSchema> schema = SchemaOf(value);
    if (!schema) {
        throw OtioFault(path.text(), value.IsObject() ? "an object without its OTIO_SCHEMA"
                                                      : "expected an object with its OTIO_SCHEMA");
    }
    return *schema;
}

OtioJson NeedMember(OtioJson object, const char* name, const OtioPath& path) {
    const OtioJson member = Member(object, name);
    if (!member) {
        throw OtioFault(path.Member(name).text(), "missing");
    }
    return member;
}

std::string TextMember(OtioJson object, const char* name, const OtioPath& path) {
    const OtioJson member = Member(object, name);
    if (!member) {
        return "";
    }
    if (!member.IsString()) {
        throw OtioFault(path.Member(name).text(), "expected a text");
    }
    return Text(member);
}

double NumberMember(OtioJson object, const char* name, const OtioPath& path, double fallback) {
    const OtioJson member = Member(object, name);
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
    const OtioSchema schema = NeedSchema(value, path);
    if (schema.name != "RationalTime" || schema.version != 1) {
        throw OtioFault(path.text(), "expected a RationalTime.1, found " + schema.text());
    }
    OtioTime time;
    time.value = NumberMember(value, "value", path, 0);
    time.rate = NumberMember(value, "rate", path, 0);
    if (!(time.rate > 0)) {
        throw OtioFault(path.Member("rate").text(), "expected a rate above 0");
    }
    return time;
}

OtioRange ReadRange(OtioJson value, const OtioPath& path) {
    const OtioSchema schema = NeedSchema(value, path);
    if (schema.name != "TimeRange" || schema.version != 1) {
        throw OtioFault(path.text(), "expected a TimeRange.1, found " + schema.text());
    }
    OtioRange range;
    range.start = ReadTime(NeedMember(value, "start_time", path), path.Member("start_time"));
    range.duration = ReadTime(NeedMember(value, "duration", path), path.Member("duration"));
    if (range.duration.value < 0) {
        throw OtioFault(path.Member("duration").text(), "a duration is not negative");
    }
    return range;
}

double NominalRate(double rate) {
    for (double nominal : {24.0, 30.0}) {
        if (std::abs(rate - nominal * 1000.0 / 1001.0) < kRateTolerance) {
            return nominal;
        }
    }
    return rate;
}

int32_t FrameClock::Frames(const OtioTime& time, const OtioPath& path) const {
    const double frames = std::round(time.value * rate_ / NominalRate(time.rate));
    if (!(std::abs(frames) <= double(std::numeric_limits<int32_t>::max()))) {
        throw OtioFault(path.text(), "a time of " + std::to_string(time.value) + " frames at " +
                                         std::to_string(time.rate) + " is more than 32 bits count");
    }
    return int32_t(frames);
}

}  // namespace cli::importing
