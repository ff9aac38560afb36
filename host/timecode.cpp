// SPDX-License-Identifier: Apache-2.0
// ex-sony host
// Time code text: HH:MM:SS:FF labels of frame counts at 24, 25, 30 or the request's rate, with
// SMPTE drop-frame labels at 30, and the strict and lenient reading of such text.

#include <cctype>
#include <cstring>

#include "host/host.h"
#include "host/services_internal.h"

namespace {

/// One day of drop-frame labels at 30 fps, and the spans the labels repeat in.
constexpr int64_t kDropFrameDay = 2589408;
constexpr int64_t kDropFrameTenMinutes = 17982;
constexpr int64_t kDropFrameMinute = 1798;  // a minute whose labels 00 and 01 are skipped

struct Fields {
    int hours = 0, minutes = 0, seconds = 0, frames = 0;
};

int FramesPerSecond(int rateCode) {
    switch (rateCode) {
        case 1:
            return 30;
        case 0:
            return 25;
        case 2:
            return 24;
        default: {
            const int rate = host::internal::FrameRate();
            return rate > 0 ? rate : 30;
        }
    }
}

int64_t Wrap(int64_t frames, int64_t day) {
    const int64_t wrapped = frames % day;
    return wrapped < 0 ? wrapped + day : wrapped;
}

/// The label of a frame count; every field is two digits, so the text is always 11 characters.
std::string Label(int32_t count, bool dropFrame, int fps) {
    int64_t frames;
    if (dropFrame) {
        // Count the skipped labels: two per minute, except every tenth minute.
        const int64_t f = Wrap(count, kDropFrameDay);
        const int64_t tens = f / kDropFrameTenMinutes;
        const int64_t rest = f % kDropFrameTenMinutes;
        frames = f + 18 * tens + (rest >= 2 ? 2 * ((rest - 2) / kDropFrameMinute) : 0);
    } else {
        frames = Wrap(count, int64_t(fps) * 86400);
    }
    const int64_t seconds = frames / fps;
    const int64_t fields[4] = {seconds / 3600, seconds / 60 % 60, seconds % 60, frames % fps};
    std::string text = "00:00:00:00";
    for (size_t i = 0; i < 4; ++i) {
        // A rate of 100 fps or more cannot show its frames in two digits: the last two stand.
        text[3 * i] = char('0' + fields[i] / 10 % 10);
        text[3 * i + 1] = char('0' + fields[i] % 10);
    }
    return text;
}

bool IsSeparator(char c) {
    return c == ':' || c == ';' || c == '.' || c == ',';
}

/// Splits time code text into fields, filled from the right. Strict text has four fields of one
/// or two digits; lenient text may have fewer, or be digits alone taken two by two.
std::optional<Fields> ReadFields(const std::string& input, bool strict) {
    size_t first = 0, last = input.size();
    while (first < last && std::isspace(static_cast<unsigned char>(input[first]))) {
        ++first;
    }
    while (last > first && std::isspace(static_cast<unsigned char>(input[last - 1]))) {
        --last;
    }
    const std::string text = input.substr(first, last - first);
    if (text.empty()) {
        return std::nullopt;
    }
    std::vector<std::string> parts;
    if (!strict && text.find_first_not_of("0123456789") == std::string::npos) {
        if (text.size() > 8) {
            return std::nullopt;
        }
        const std::string digits = std::string(8 - text.size(), '0') + text;
        for (size_t i = 0; i < 8; i += 2) {
            parts.push_back(digits.substr(i, 2));
        }
    } else {
        std::string part;
        for (char c : text) {
            if (IsSeparator(c)) {
                parts.push_back(part);
                part.clear();
            } else if (c >= '0' && c <= '9') {
                part += c;
            } else {
                return std::nullopt;
            }
        }
        parts.push_back(part);
    }
    if (parts.size() > 4 || (strict && parts.size() != 4)) {
        return std::nullopt;
    }
    int values[4] = {0, 0, 0, 0};
    const size_t offset = 4 - parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].empty() || parts[i].size() > 2) {
            return std::nullopt;
        }
        values[offset + i] = std::stoi(parts[i]);
    }
    return Fields{values[0], values[1], values[2], values[3]};
}

/// The frame count a label stands for. A drop-frame label that does not exist (frames 00 and 01
/// of a minute that is not a tenth) is refused when strict, else read as the next label, 02.
std::optional<int32_t> FramesOf(Fields f, bool dropFrame, int fps, bool strict) {
    if (f.hours > 23 || f.minutes > 59 || f.seconds > 59 || f.frames >= fps) {
        return std::nullopt;
    }
    const int64_t seconds = int64_t(f.hours) * 3600 + f.minutes * 60 + f.seconds;
    int64_t frames;
    if (dropFrame) {
        if (f.seconds == 0 && f.frames < 2 && f.minutes % 10 != 0) {
            if (strict) {
                return std::nullopt;
            }
            f.frames = 2;
        }
        const int64_t minutes = int64_t(f.hours) * 60 + f.minutes;
        frames = seconds * 30 + f.frames - 2 * (minutes - minutes / 10);
    } else {
        frames = seconds * fps + f.frames;
    }
    if (frames > INT32_MAX) {
        return std::nullopt;
    }
    return int32_t(frames);
}

std::optional<int32_t> Read(const char* text, bool dropFrame, int rateCode, bool strict) {
    if (text == nullptr) {
        return std::nullopt;
    }
    const int fps = FramesPerSecond(rateCode);
    const std::optional<Fields> fields = ReadFields(text, strict);
    if (!fields) {
        return std::nullopt;
    }
    return FramesOf(*fields, dropFrame && fps == 30, fps, strict);
}

}  // namespace

namespace host {

int8_t RateCodeOf(int framesPerSecond) {
    switch (framesPerSecond) {
        case 30:
            return 1;
        case 25:
            return 0;
        case 24:
            return 2;
        default:
            return -1;
    }
}

std::string FormatTimecode(int32_t frames, bool dropFrame, int8_t rateCode) {
    const int fps = FramesPerSecond(rateCode);
    return Label(frames, dropFrame && fps == 30, fps);
}

std::optional<int32_t> ParseTimecodeText(const std::string& text, bool dropFrame, int8_t rateCode) {
    return Read(text.c_str(), dropFrame, rateCode, true);
}

}  // namespace host

extern "C" {

void HostFormatTimecode(const TimecodeValue* value, char* destination) {
    if (value == nullptr || destination == nullptr) {
        return;
    }
    const std::string text =
        host::FormatTimecode(value->frames, value->dropFrame == 1, value->rateCode);
    std::memcpy(destination, text.c_str(), text.size() + 1);
}

void HostParseTimecode(const char* text, TimecodeValue* value, uint8_t dropFrame, int8_t rateCode) {
    if (value == nullptr) {
        return;
    }
    if (const std::optional<int32_t> frames = Read(text, dropFrame == 1, rateCode, false)) {
        value->frames = *frames;
    }
    value->dropFrame = dropFrame;
    value->rateCode = rateCode;
}

void HostTextToTimecode(const char* text, TimecodeValue* value, int16_t rateCode) {
    if (value == nullptr) {
        return;
    }
    if (const std::optional<int32_t> frames = Read(text, false, int8_t(rateCode), false)) {
        value->frames = *frames;
        value->dropFrame = 0;
        value->rateCode = int8_t(rateCode);
    }
}

void HostTimecodeToText(char* text, const TimecodeValue* value) {
    HostFormatTimecode(value, text);
}

}  // extern "C"
