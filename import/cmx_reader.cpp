// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Importing a CMX 3600 edit decision list as a timeline document.
#include "import/cmx_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include "host/host.h"
#include "import/cmx_events.h"
#include "import/document_text.h"
#include "import/import_error.h"
#include "import/record_order.h"
#include "import/timeline_builder.h"

namespace cli {

namespace {

using importing::CmxEvent;
using importing::CmxEventLine;
using importing::CmxLineError;
using importing::CmxTimecodeMode;
using importing::Edit;
using importing::Programme;

std::string Upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

// A text shorter than the prefix compares unequal, so no length check is needed first.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

/// The list's lines, whatever its line ends (CR LF, LF or CR alone).
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            lines.push_back(line);
            line.clear();
            // CR LF counts as one line end; taken as two it would add an empty line and put the
            // line numbers in messages out.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += text[i];
        }
    }
    // A last line without a line end is kept, while a line end at the end of the text adds no
    // empty line.
    if (!line.empty()) {
        lines.push_back(line);
    }
    return lines;
}

/// Comments that some systems write without the "*" in front.
bool IsUnmarkedComment(const std::string& upper) {
    // The words are in capitals, so the caller passes the line already in upper case.
    static const char* const kWords[] = {"FROM CLIP", "TO CLIP",     "SOURCE FILE",
                                         "LOC:",      "ASC_SOP",     "ASC_SAT",
                                         ">>>",       "EFFECT NAME", "EFFECTS NAME IS"};
    return std::any_of(std::begin(kWords), std::end(kWords),
                       [&](const char* word) { return StartsWith(upper, word); });
}

/// The effect name a comment gives ("EFFECT NAME: WIPE LEFT", "EFFECTS NAME IS WIPE LEFT").
std::optional<std::string> EffectName(const std::string& comment) {
    // Only the copy used for matching is in upper case. It has the same length as the comment, so
    // the prefix size also cuts the original, and "Effect name: Wipe Left" gives "Wipe Left" in
    // its own case.
    const std::string upper = Upper(comment);
    for (const std::string prefix : {"EFFECT NAME:", "EFFECTS NAME IS "}) {
        if (StartsWith(upper, prefix)) {
            return importing::Trimmed(comment.substr(prefix.size()));
        }
    }
    return std::nullopt;
}

std::string Hex(unsigned byte) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", byte);
    return text;
}

// Reads a list in two steps: Read sorts the lines into events_ and the mode flags, then Finish
// turns the events into edits, moves them to start at 0 and builds the document. An M2, AUD or
// comment line applies to the event read last, so lines must be taken in list order. Problems that
// can be passed over go to the caller's warnings; the rest are thrown as ImportError.
class ListReader {
  public:
    ListReader(const std::string& file, const CmxOptions& options,
               std::vector<std::string>& warnings)
        : file_(file), lenient_(options.lenient), warnings_(warnings) {
        mode_.rate = options.rate;
    }

    void Read(const std::string& text) {
        const std::vector<std::string> lines = Lines(text);
        for (size_t i = 0; i < lines.size(); ++i) {
            const size_t number = i + 1;
            // Done before the line is parsed, so that a binary file is reported as such and not as
            // a wrong field.
            CheckBytes(lines[i], number);
            try {
                ReadLine(lines[i], number);
            } catch (const CmxLineError& error) {
                // The line parsers know neither file nor line number, so their errors get both
                // here.
                throw ImportError(file_, LinePlace(number), error.what());
            }
        }
        // A list with only a TITLE or FCM line passes this test and is refused in Finish for
        // having no edits.
        if (events_.empty() && title_.empty() && !sawMode_) {
            throw ImportError(file_, "",
                              text.find_first_not_of(" \t\r\n") == std::string::npos
                                  ? "the file is empty"
                                  : "no TITLE, FCM or event line: not a CMX 3600 list");
        }
    }

    ImportResult Finish(const std::string& documentName) {
        std::vector<Edit> edits;
        for (const CmxEvent& event : events_) {
            for (Edit& edit : importing::EditsOfEvent(event, file_, warnings_)) {
                edits.push_back(std::move(edit));
            }
        }
        edits = importing::InRecordOrder(std::move(edits), lenient_, file_, warnings_);
        ImportResult result;
        Programme programme;
        // The title goes first; without one the file name serves, without folder and extension.
        programme.name =
            title_.empty() ? std::filesystem::path(documentName).stem().string() : title_;
        programme.frameRate = int16_t(mode_.rate);
        programme.dropFrame = firstDropFrame_;
        if (edits.empty()) {
            // An empty list written as if it were the programme would be a loss reported
            // as a success.
            throw ImportError(file_, "", "the list has no edits: it yields no event to export");
        } else {
            // The earliest record time of any edit or key becomes frame 0. At 30 non-drop, a list
            // starting at 01:00:00:00 has start 108000, and an edit at 108000 to 108300 becomes 0
            // to 300.
            int32_t start = std::numeric_limits<int32_t>::max();
            for (const Edit& edit : edits) {
                // Without a key, start is compared with itself, which changes nothing.
                start = std::min({start, edit.recordIn, edit.key ? edit.key->recordIn : start});
            }
            for (Edit& edit : edits) {
                edit.recordIn -= start;
                edit.recordOut -= start;
                if (edit.key) {
                    edit.key->recordIn -= start;
                    edit.key->recordOut -= start;
                }
            }
            // Takes the start as the list has it, while the edits are now relative to it.
            result.proposedStart = StartText(start);
            // A black event past the last clip keeps the programme's length.
            for (const Edit& edit : edits) {
                // Must follow the shift, so that the end is relative to the start as well.
                programme.end =
                    std::max({programme.end, edit.recordOut, edit.key ? edit.key->recordOut : 0});
            }
        }
        if (modeChanged_) {
            warnings_.push_back(std::string("the list changes its frame code mode; every source "
                                            "tape is taken as ") +
                                (firstDropFrame_ ? "drop-frame" : "non-drop-frame") +
                                ", as the first edit has it");
        }
        programme.edits = std::move(edits);
        result.document = importing::BuildTimelineDocument(programme, file_, warnings_);
        return result;
    }

  private:
    // Refuses control characters other than tab. Bytes from 0x80 up pass, so names in UTF-8 or
    // another 8-bit encoding are accepted; the unsigned cast keeps them from counting as negative
    // and so below 0x20.
    void CheckBytes(const std::string& line, size_t number) const {
        for (char c : line) {
            const auto byte = static_cast<unsigned char>(c);
            if ((byte < 0x20 && c != '\t') || byte == 0x7F) {
                throw ImportError(
                    file_, LinePlace(number),
                    "binary data (byte " + Hex(byte) + "): not the text of a CMX 3600 list");
            }
        }
    }

    // Finds the kind of a line by its start and hands it on. A line of a known kind that is
    // malformed throws, while one of no known kind is only warned about.
    void ReadLine(const std::string& line, size_t number) {
        const std::string text = importing::Trimmed(line);
        const std::string upper = Upper(text);
        // The tests below rely on this: text[0] and the first of the fields need a line that is
        // not empty.
        if (text.empty()) {
            return;
        }
        if (StartsWith(upper, "TITLE:")) {
            ReadTitle(importing::Trimmed(text.substr(6)), number);
        } else if (StartsWith(upper, "FCM:")) {
            ReadMode(text, number);
        } else if (text[0] == '*') {
            Comment(importing::Trimmed(text.substr(1)));
        } else if (importing::IsCmxEventLine(text)) {
            ReadEventLine(text, number);
        } else if (StartsWith(upper, "M2 ") || StartsWith(upper, "M2\t")) {
            // The space or tab after M2 is part of the test, so a longer word that starts with M2
            // is not taken for a speed line.
            ReadSpeedLine(text, number);
        } else if (importing::CmxFields(upper).front() == "AUD") {
            // The whole first field must be AUD, so a line starting with "AUDIO" does not count.
            ReadAudioLine(text);
        } else if (StartsWith(upper, "SPLIT:")) {
            warnings_.push_back(LinePlace(number) +
                                ": split edits are not kept: audio and video cut together");
        } else if (IsUnmarkedComment(upper)) {
            Comment(text);
        } else {
            warnings_.push_back(LinePlace(number) + ": not a CMX 3600 line, left out");
        }
    }

    void ReadTitle(const std::string& title, size_t number) {
        // An empty TITLE leaves title_ empty, so a later one can still name the document without a
        // warning.
        if (title_.empty()) {
            title_ = title;
        } else {
            warnings_.push_back(LinePlace(number) + ": a second TITLE is left out");
        }
    }

    // Sets how the time codes of the following lines are counted: 00:01:00:02 is frame 1802 in
    // non-drop-frame, but 1800 in drop-frame, which skips two labels at that minute.
    void ReadMode(const std::string& text, size_t number) {
        const bool dropFrame = importing::ReadCmxFrameCodeMode(text);
        if (dropFrame && mode_.rate != 30) {
            throw ImportError(file_, LinePlace(number),
                              "drop-frame time code exists at 30 frames per second only (the "
                              "list is read at " +
                                  std::to_string(mode_.rate) + ")");
        }
        // Changes before the first event do not count, since no time code has been read yet; the
        // last FCM line before it holds.
        if (sawEvent_ && dropFrame != mode_.dropFrame) {
            modeChanged_ = true;
        }
        mode_.dropFrame = dropFrame;
        sawMode_ = true;
    }

    // Only an effect name is kept, and a later one for the same event replaces it. Comments ahead
    // of the first event belong to none and are dropped.
    void Comment(const std::string& comment) {
        if (events_.empty()) {
            return;
        }
        if (std::optional<std::string> name = EffectName(comment); name && !name->empty()) {
            events_.back().effectName = *name;
        }
    }

    void ReadEventLine(const std::string& text, size_t number) {
        CmxEventLine line = importing::ReadCmxEventLine(text, mode_);
        line.line = number;
        // The mode at the first event is kept apart, because mode_ follows later FCM lines while
        // the document has a single drop-frame setting.
        if (!sawEvent_) {
            firstDropFrame_ = mode_.dropFrame;
            sawEvent_ = true;
        }
        // Only neighbouring lines are joined: a number that comes back after another one starts a
        // new event. Numbers are compared as written, so "001" and "1" differ.
        if (events_.empty() || events_.back().lines.front().number != line.number) {
            events_.emplace_back();
        }
        events_.back().lines.push_back(std::move(line));
    }

    // Gives the speed to one line of the last event: the one with the same reel and source in,
    // else the last one with that reel, with a warning. The two lines of a dissolve may share a
    // reel, and then the source in tells them apart.
    void ReadSpeedLine(const std::string& text, size_t number) {
        if (events_.empty()) {
            throw CmxLineError("an M2 line belongs to the event line before it, and there is none");
        }
        const importing::CmxSpeedLine speed = importing::ReadCmxSpeedLine(text, mode_);
        std::vector<CmxEventLine>& lines = events_.back().lines;
        CmxEventLine* target = nullptr;
        // There is no break, so of several exact matches the last one gets the speed.
        for (CmxEventLine& line : lines) {
            if (line.reel == speed.reel && line.sourceIn == speed.sourceIn) {
                target = &line;
            }
        }
        for (size_t i = lines.size(); target == nullptr && i > 0; --i) {
            if (lines[i - 1].reel == speed.reel) {
                target = &lines[i - 1];
                warnings_.push_back(LinePlace(number) +
                                    ": the M2 line's time code is not the "
                                    "source in of its edit (" +
                                    LinePlace(target->line) + ")");
            }
        }
        if (target == nullptr) {
            throw CmxLineError("the M2 line's reel " + speed.reel +
                               " is the reel of no edit of "
                               "event " +
                               lines.front().number);
        }
        // The speed is kept as a whole percentage of the list's rate: 47.6 frames per second at 30
        // is 158.67, stored as 159, and 15 is 50. A negative speed stays negative.
        const double percent = std::round(speed.framesPerSecond * 100.0 / mode_.rate);
        // Checked before the cast, as a value outside int16_t cannot be converted reliably.
        if (std::abs(percent) > std::numeric_limits<int16_t>::max()) {
            throw CmxLineError("the M2 speed is more than 32767% of the list's rate");
        }
        target->speed = int16_t(percent);
        if (*target->speed == 0) {
            warnings_.push_back(LinePlace(number) +
                                ": a freeze frame (M2 speed 0) cannot be shown in a Sony list: the "
                                "clip is given speed 0, which the export plays at normal speed");
        }
    }

    void ReadAudioLine(const std::string& text) {
        if (events_.empty()) {
            throw CmxLineError(
                "an AUD line belongs to the event line before it, and there is none");
        }
        // Adds to the channels of the event's last line and removes none: A1 (1) with "AUD 3 4" (4
        // and 8) becomes 13.
        events_.back().lines.back().audio |= importing::ReadCmxAudioLine(text);
    }

    std::string StartText(int32_t frames) const {
        // ImportCmx lets only 24, 25 and 30 through, so the last case is 30.
        const int8_t rateCode = mode_.rate == 25 ? 0 : mode_.rate == 24 ? 2 : 1;
        std::string text = host::FormatTimecode(frames, firstDropFrame_, rateCode);
        if (firstDropFrame_) {
            // Index 8 is the separator before the frames in "HH:MM:SS:FF"; drop-frame is written
            // with a semicolon there, as in 01:00:00;00.
            text[8] = ';';
        }
        return text;
    }

    // This and warnings_ refer to the caller's objects, which must outlive the reader.
    const std::string& file_;
    bool lenient_;
    std::vector<std::string>& warnings_;
    // The rate is fixed by the constructor; dropFrame follows the FCM lines.
    CmxTimecodeMode mode_;
    bool sawEvent_ = false;
    bool sawMode_ = false;
    bool firstDropFrame_ = false;
    bool modeChanged_ = false;
    std::string title_;
    // In list order. An event is added only together with its first line, so lines.front() and
    // lines.back() are valid for each.
    std::vector<CmxEvent> events_;
};

}  // namespace

ImportResult ImportCmx(const std::string& text, const std::string& documentName,
                       const CmxOptions& options) {
    // Checked before anything is read, since the reader divides by the rate and picks the rate
    // code from it.
    if (options.rate != 24 && options.rate != 25 && options.rate != 30) {
        throw ImportError(documentName, "",
                          "a CMX list is read at 24, 25 or 30 frames per second, not " +
                              std::to_string(options.rate));
    }
    std::vector<std::string> warnings;
    ListReader reader(documentName, options, warnings);
    std::string body = text;
    // A UTF-8 byte order mark would hide the start of the first line, and a TITLE there would not
    // be recognised.
    if (StartsWith(body, "\xEF\xBB\xBF")) {
        body.erase(0, 3);
    }
    reader.Read(body);
    ImportResult result = reader.Finish(documentName);
    // Moved only after Finish, which still adds warnings through the reader's reference.
    result.warnings = std::move(warnings);
    return result;
}

}  // namespace cli
