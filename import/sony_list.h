// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A Sony BVE list read into its documents, events, edit lines and notes, with time codes as
// frame counts: what the importer lays out as a timeline and what `ex-sony verify` compares.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "import/list_rate.h"

namespace cli::importing {

/// Channel bits of an edit line, as the list's mode and extra fields show them.
enum SonyChannel : uint16_t {
    kSonyA1 = 1,
    kSonyA2 = 2,
    kSonyA3 = 4,
    kSonyA4 = 8,
    kSonyV = 16,
};

enum class SonyLineKind {
    Event,  // the event line
    From,   // the source a dissolve or wipe leaves, before the event line
    Key,    // the key line (K I or K O) after an event line with KB
    Sub,    // a further piece that plays with the event
};

enum class SonyTransition { Cut, Dissolve, Wipe, Key, Other };

struct SonyEditLine {
    size_t line = 0;  // line number in the file
    SonyLineKind kind = SonyLineKind::Event;
    int number = 0;
    std::string reelId;  // columns 4-6 as written
    std::string reel;    // the reel's name from its REEL note, else the id; "BLK" is black
    bool black = false;
    uint16_t channels = 0;  // SonyChannel bits
    std::string type;       // columns 14-17, trailing spaces removed
    SonyTransition transition = SonyTransition::Cut;
    int wipeNumber = 0;
    int keyLevel = 0;          // KB: the level of columns 19-20, 0 to 10
    bool keyFadesOut = false;  // key line: K O
    int32_t duration = 0;      // columns 23-27 in frames (0 when blank)
    int32_t sourceIn = 0, sourceOut = 0, recordIn = 0, recordOut = 0;
    std::optional<int16_t> speed;  // the DM field, percent
};

/// A level at a record time (a KEY LEVEL or AUDIO GAIN note).
struct SonyLevel {
    int32_t at = 0;  // record frame
    int level = 0;   // key 0 to 10, gain 0 to 20
};

struct SonyEvent {
    int number = 0;
    size_t line = 0;                  // the line of its first edit line
    std::vector<SonyEditLine> lines;  // from-line, event line, key line, sub-event lines
    std::vector<SonyLevel> keyLevels;
    std::vector<SonyLevel> gains;
    std::optional<int> keyType;
    std::string effectName;

    const SonyEditLine& Main() const;                   // the event line
    const SonyEditLine* Find(SonyLineKind kind) const;  // the first line of that kind, or none
};

struct SonyDocument {
    std::string title;
    bool broll = false;  // the title ends in "  B-REEL"
    std::vector<SonyEvent> events;
};

struct SonyList {
    int rate = 30;
    std::string rateReason;  // why the list is read at its rate, when --rate did not say
    bool dropFrame = false;  // record time codes are drop-frame
    bool sourceDropFrame = false;
    std::vector<SonyDocument> documents;  // the main list, then a B-roll document after it
};

struct SonyReadOptions {
    std::optional<int> rate;  // 24, 25 or 30; default: as the list shows
    std::optional<std::array<std::string, 32>> wipeCodes;  // default: the host's table
};

/// Reads the list (any of its three forms). Throws ImportError naming `file` and the line
/// for a line that cannot be read; warnings name the line too.
SonyList ReadSonyList(const std::string& bytes, const std::string& file,
                      const SonyReadOptions& options, std::vector<std::string>& warnings);

/// A list's bytes (any of its three forms) and its file's name.
struct SonyListText {
    const std::string* bytes = nullptr;
    std::string file;
};

/// The rate lists are read at without --rate, chosen over the edit lines of all of them (a
/// list and the B-roll list written with it are at one rate): see ChooseListRate. Throws
/// ImportError as ReadSonyList does for a list that cannot be read.
ListRateChoice ChooseSonyRate(const std::vector<SonyListText>& lists);

/// "01:00:00:00" (";" before the frames when drop-frame) of a record frame of the list.
std::string SonyTimecodeText(int32_t frames, int rate, bool dropFrame);

}  // namespace cli::importing
