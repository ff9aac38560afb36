// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The lines of a CMX 3600 list, each read on its own: event lines, speed (M2) lines, extra
// audio (AUD) lines and frame code mode (FCM) lines.
#include "import/cmx_lines.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "host/host.h"
#include "import/document_text.h"
#include "import/programme_edits.h"

namespace cli::importing {

namespace {

// Splits a list line into fields at blanks and reads them from left to right into plain values,
// keeping nothing between calls. IsCmxEventLine recognises an event line by its first field; for
// the other kinds the caller chooses the reader, and the leading word is not checked again. The
// rate and drop-frame setting come in with each call as a CmxTimecodeMode, and
// ReadCmxFrameCodeMode gives the drop-frame half of it as a bool. Input that cannot be read throws
// a CmxLineError whose text quotes the trouble but names no file or line.
constexpr size_t kTimecodeLength = 11;
constexpr size_t kLongestEventNumber = 6;
// Five digits, 99999 at most, keep a duration well inside 32 bits.
constexpr size_t kLongestDuration = 5;
// Must differ from 0, because V and NONE are valid fields without audio bits.
constexpr uint16_t kNoChannels = 0xFFFF;

std::string Upper(std::string text) {
    // The lambda takes unsigned char because toupper is undefined for negative values other than
    // EOF, which a plain char above 0x7F can be.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

bool AllDigits(const std::string& text) {
    // False for empty text, so a field that is not there does not pass as a number.
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

bool IsSeparator(char c) {
    return c == ':' || c == ';' || c == '.' || c == ',';
}

/// Whether a field has the shape of a time code: HH:MM:SS:FF with any separator.
bool LooksLikeTimecode(const std::string& text) {
    if (text.size() != kTimecodeLength) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        // Positions 2, 5 and 8 hold the separators and the other eight hold digits, as in
        // 01:00:00:00.
        const bool separator = i % 3 == 2;
        if (separator ? !IsSeparator(text[i])
                      : std::isdigit(static_cast<unsigned char>(text[i])) == 0) {
            return false;
        }
    }
    return true;
}

/// The channel bits of a channel field; kNoChannels for a field that names none.
uint16_t Channels(const std::string& field, bool& picture) {
    struct Name {
        const char* text;
        bool picture;
        uint16_t audio;
    };
    static const Name kNames[] = {
        {"V", true, 0},          {"A", false, kAudio1},
        {"A2", false, kAudio2},  {"AA", false, kAudio1 | kAudio2},
        {"B", true, kAudio1},    {"A/V", true, kAudio1},
        {"A2/V", true, kAudio2}, {"AA/V", true, kAudio1 | kAudio2},
        {"NONE", false, 0},
    };
    const std::string upper = Upper(field);
    // The whole field has to match; picture is written on a match and otherwise left as it was.
    for (const Name& name : kNames) {
        if (upper == name.text) {
            picture = name.picture;
            return name.audio;
        }
    }
    return kNoChannels;
}

int32_t ReadDuration(const std::string& field, const char* what) {
    if (!AllDigits(field) || field.size() > kLongestDuration) {
        throw CmxLineError(std::string(what) + " needs its duration in frames (found \"" + field +
                           "\")");
    }
    return int32_t(std::stol(field));
}

/// The edit type and its duration from the fields after the channels; `next` moves past them.
void ReadEditType(const std::vector<std::string>& fields, size_t& next, CmxEventLine& event) {
    // The field at next must exist: ReadCmxEventLine makes sure of four fields before it calls
    // with next at 3.
    const std::string type = Upper(fields[next++]);
    // Empty when the line ends here, which makes ReadDuration refuse a dissolve or wipe without a
    // duration.
    const std::string following = next < fields.size() ? Upper(fields[next]) : "";
    if (type == "C") {
        event.type = CmxEditType::Cut;
    } else if (type == "D") {
        event.type = CmxEditType::Dissolve;
        event.duration = ReadDuration(following, "a dissolve (D)");
        ++next;
    } else if (type.size() > 1 && type[0] == 'W' && AllDigits(type.substr(1)) && type.size() <= 5) {
        event.type = CmxEditType::Wipe;
        // The length test above lets through four digits at most, so stoi cannot overflow; W001
        // gives 1.
        event.wipeNumber = std::stoi(type.substr(1));
        event.duration = ReadDuration(following, "a wipe (W)");
        ++next;
    } else if (type == "KB" || (type == "K" && following == "B")) {
        event.type = CmxEditType::KeyBackground;
        // KB is one field and K B is two, so just the second form has a B left to skip. This
        // branch has to come before the plain key, which would take the K and leave the B among
        // the time codes.
        next += type == "K" ? 1 : 0;
    } else if (type == "K" || type == "KO") {
        event.type = type == "K" && following == "O" ? CmxEditType::KeyOut
                     : type == "KO"                  ? CmxEditType::KeyOut
                                                     : CmxEditType::Key;
        // Likewise, K O has its O in a field of its own, while KO is already passed.
        next += type == "K" && following == "O" ? 1 : 0;
        // A key's fade duration is optional: no duration keys in at once.
        const std::string duration = next < fields.size() ? fields[next] : "";
        // A time code has separators and fails AllDigits, so without a duration next stays on the
        // first time code. Digits longer than a duration may be are still refused by ReadDuration.
        if (AllDigits(duration)) {
            event.duration = ReadDuration(duration, "a key (K)");
            ++next;
        }
    } else {
        // next has already moved on, so the type as written is one field back.
        throw CmxLineError("the edit type \"" + fields[next - 1] +
                           "\" is none of C, D, Wnnn, K B, K and KO");
    }
}

}  // namespace

std::vector<std::string> CmxFields(const std::string& line) {
    std::vector<std::string> fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) {
            ++i;
        }
        const size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            ++i;
        }
        // False when blanks end the line, so a run of blanks or trailing ones give no empty field.
        // A carriage return is not a blank here and would stay in the last field.
        if (i > start) {
            fields.push_back(line.substr(start, i - start));
        }
    }
    return fields;
}

int32_t ReadCmxTimecode(const std::string& text, const CmxTimecodeMode& mode) {
    const std::string at = " at " + std::to_string(mode.rate) + " frames per second" +
                           (mode.dropFrame ? " (drop-frame)" : "");
    // The shape is tested first, so that malformed text and a well-formed label that does not
    // exist get different messages.
    if (!LooksLikeTimecode(text)) {
        throw CmxLineError("\"" + text + "\" is not a time code (HH:MM:SS:FF)");
    }
    // The strict reading refuses 01:00:00:25 at 25 frames per second, and 00:01:00:00 in
    // drop-frame, where that label is skipped. The mode decides on drop-frame, not the separator:
    // 01:00:00:00 at 30 is frame 108000, or 107892 in drop-frame.
    const std::optional<int32_t> frames =
        host::ParseTimecodeText(text, mode.dropFrame, host::RateCodeOf(mode.rate));
    if (!frames) {
        throw CmxLineError("the time code " + text + " does not exist" + at);
    }
    return *frames;
}

bool IsCmxEventLine(const std::string& line) {
    const std::vector<std::string> fields = CmxFields(line);
    // The rest of the line is not looked at, so a faulty event line still counts as one and gets
    // its error from ReadCmxEventLine.
    return !fields.empty() && AllDigits(fields[0]);
}

CmxEventLine ReadCmxEventLine(const std::string& line, const CmxTimecodeMode& mode) {
    const std::vector<std::string> fields = CmxFields(line);
    CmxEventLine event;
    if (fields.empty() || !AllDigits(fields[0]) || fields[0].size() > kLongestEventNumber) {
        throw CmxLineError("an event line starts with its event number (1 to 6 digits)");
    }
    event.number = fields[0];
    // From here on the reel, the channels and the edit type can be indexed without further tests.
    if (fields.size() < 4) {
        throw CmxLineError(
            "an event line has an event number, a reel, channels, an edit type "
            "and four time codes; this one ends after " +
            std::to_string(fields.size()) + " fields");
    }
    event.reel = fields[1];
    event.black = Upper(event.reel) == "BL";
    event.audio = Channels(fields[2], event.picture);
    if (event.audio == kNoChannels) {
        throw CmxLineError("the channels \"" + fields[2] +
                           "\" are none of V, A, A2, AA, B, A/V, A2/V, AA/V and NONE");
    }
    size_t next = 3;
    ReadEditType(fields, next, event);
    // The edit type may take one, two or three fields, so the count is made after it: in "001
    // TAPE1 V D 025" plus four time codes, next is 5 of 9 fields. The min keeps the unsigned
    // subtraction from wrapping if next ever lies past the end.
    if (fields.size() - std::min(next, fields.size()) != 4) {
        throw CmxLineError(
            "expected four time codes (source in and out, record in and out) "
            "after the edit type, found " +
            std::to_string(fields.size() - std::min(next, fields.size())) + " fields");
    }
    // The order is fixed: source in and out, then record in and out. An out before its in passes
    // here; EditsOfEvent refuses it for the record times.
    event.sourceIn = ReadCmxTimecode(fields[next], mode);
    event.sourceOut = ReadCmxTimecode(fields[next + 1], mode);
    event.recordIn = ReadCmxTimecode(fields[next + 2], mode);
    event.recordOut = ReadCmxTimecode(fields[next + 3], mode);
    return event;
}

CmxSpeedLine ReadCmxSpeedLine(const std::string& line, const CmxTimecodeMode& mode) {
    const std::vector<std::string> fields = CmxFields(line);
    if (fields.size() != 4) {
        throw CmxLineError(
            "an M2 line has a reel, a speed in frames per second and a source "
            "time code");
    }
    CmxSpeedLine speed;
    speed.reel = fields[1];
    const char* text = fields[2].c_str();
    char* end = nullptr;
    speed.framesPerSecond = std::strtod(text, &end);
    // Refuses text with no number, characters left over after it, and the infinities and NaN that
    // strtod accepts. Negative speeds pass, down to -10000.
    if (end == text || *end != '\0' || !std::isfinite(speed.framesPerSecond) ||
        std::abs(speed.framesPerSecond) > 10000) {
        throw CmxLineError("the M2 speed \"" + fields[2] +
                           "\" is not a number of frames per "
                           "second");
    }
    speed.sourceIn = ReadCmxTimecode(fields[3], mode);
    return speed;
}

uint16_t ReadCmxAudioLine(const std::string& line) {
    const std::vector<std::string> fields = CmxFields(line);
    uint16_t channels = 0;
    // Starts at 1 to pass over the line's first word. Channels add up as bits, so "AUD 3 4" gives
    // both and a repeated channel changes nothing.
    for (size_t i = 1; i < fields.size(); ++i) {
        const std::string field = Upper(fields[i]);
        if (field == "3" || field == "A3") {
            channels |= kAudio3;
        } else if (field == "4" || field == "A4") {
            channels |= kAudio4;
        } else {
            throw CmxLineError("an AUD line names audio channels 3 and 4 (found \"" + fields[i] +
                               "\")");
        }
    }
    if (channels == 0) {
        throw CmxLineError("an AUD line names audio channels 3 and 4, this one none");
    }
    return channels;
}

bool ReadCmxFrameCodeMode(const std::string& line) {
    const size_t colon = line.find(':');
    std::string given = Upper(colon == std::string::npos ? "" : line.substr(colon + 1));
    // Hyphens become blanks before the words are joined again by single blanks, so "non-drop
    // frame" and "NON DROP FRAME" compare equal. Without a colon nothing is left to compare and
    // the line is refused.
    std::replace(given.begin(), given.end(), '-', ' ');
    std::string mode;
    for (const std::string& word : CmxFields(given)) {
        mode += (mode.empty() ? "" : " ") + word;
    }
    if (mode == "DROP FRAME") {
        return true;
    }
    if (mode == "NON DROP FRAME") {
        return false;
    }
    throw CmxLineError("the frame code mode is DROP FRAME or NON-DROP FRAME (found \"" +
                       Trimmed(colon == std::string::npos ? line : line.substr(colon + 1)) + "\")");
}

}  // namespace cli::importing
