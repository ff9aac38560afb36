// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A Sony BVE list read into its documents, events, edit lines and notes.
#include "import/sony_list.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "host/host.h"
#include "import/import_error.h"
#include "import/sony_lines.h"

namespace cli::importing {

namespace {

// Columns of an edit line (counted from 0).
constexpr size_t kReelColumn = 4;
// Five characters: V stands in the first, A1 in the next two and A2 in the last two. ReadMode
// takes them apart by position.
constexpr size_t kModeColumn = 8;
constexpr size_t kTypeColumn = 14;
constexpr size_t kLevelColumn = 19;
constexpr size_t kDurationColumn = 23;
constexpr size_t kSourceInColumn = 29;
constexpr size_t kSourceOutColumn = 42;
constexpr size_t kRecordInColumn = 55;
constexpr size_t kRecordOutColumn = 68;
// Six characters: "DM" and then four for the sign and the digits.
constexpr size_t kSpeedColumn = 84;
// Four characters past the speed, two for A3 and two for A4. They lie beyond kShortestEditLine, so
// an edit line may end before them.
constexpr size_t kExtraColumn = 94;
// The end of the record out field: 68 + 11 = 79. A shorter line cannot hold its four time codes.
constexpr size_t kShortestEditLine = 79;
constexpr size_t kTimecodeLength = 11;

// Compared with a title that is already trimmed. A title of "B-REEL" alone has lost the two
// spaces, so ReadTitle tests for that separately.
constexpr const char* kBrollTitleEnd = "  B-REEL";

// The position in the table is the stored level: "30%" gives 3. An edit line's own key level uses
// the same 0 to 10 scale.
const char* const kKeyLevelTexts[] = {"0%",  "10%", "20%", "30%", "40%", "50%",
                                      "60%", "70%", "80%", "90%", "100%"};
// The position is the stored gain, so the order must stay: "-INF" is 0, "0 DB" is 10 and "+6.0 DB"
// is 20.
const char* const kGainTexts[] = {"-INF",    "-20 DB",  "-14 DB",  "-10 DB",  "-8.0 DB", "-6.0 DB",
                                  "-4.4 DB", "-3.1 DB", "-1.9 DB", "-0.9 DB", "0 DB",    "+0.8 DB",
                                  "+1.6 DB", "+2.3 DB", "+2.9 DB", "+3.5 DB", "+4.1 DB", "+4.6 DB",
                                  "+5.1 DB", "+5.6 DB", "+6.0 DB"};
// The position is the stored key type, from 0 for "NONE". Inserting a name in the middle would
// renumber those after it.
const char* const kKeyTypeTexts[] = {"NONE",
                                     "CHROMA",
                                     "RGB DIFFERENCE",
                                     "LUMINANCE",
                                     "ALPHA CHANNEL",
                                     "BLACK ALPHA MATTE",
                                     "WHITE ALPHA MATTE",
                                     "IMAGE MATTE",
                                     "DIFFERENCE MATTE",
                                     "BLUE SCREEN",
                                     "GREEN SCREEN",
                                     "MULTIPLY",
                                     "SCREEN",
                                     "TRACK MATTE",
                                     "NON-RED"};

bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Takes off spaces alone. A tab, which SonyListLines lets through, stays in the text.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return "";
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::string TrimRight(const std::string& text) {
    const size_t last = text.find_last_not_of(' ');
    return last == std::string::npos ? "" : text.substr(0, last + 1);
}

/// Columns `from` to `to` (inclusive, from 0); spaces where the line is shorter.
std::string Columns(const std::string& line, size_t from, size_t to) {
    // The result has its full width whatever the line's length, so callers can index into a field,
    // as ReadDuration does with field[2], without a length check.
    std::string text(to - from + 1, ' ');
    for (size_t i = from; i <= to && i < line.size(); ++i) {
        text[i - from] = line[i];
    }
    return text;
}

/// "columns 30-40": how messages name a field, counting from 1 as a person does.
std::string ColumnsName(size_t from, size_t length) {
    // For example, `from` 29 and `length` 11 give "columns 30-40".
    return "columns " + std::to_string(from + 1) + "-" + std::to_string(from + length);
}

// Empty text is no number, which keeps std::stoi from being handed an empty string.
bool IsDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
}

// Three digits and a space in the very first columns. The untrimmed line must be passed to learn
// whether its columns are in place; ReadLine also passes the trimmed text to detect a shifted
// line.
bool IsEditLine(const std::string& text) {
    return text.size() > 3 && IsDigits(text.substr(0, 3)) && text[3] == ' ';
}

/// Whether the 11 characters are a time code's shape: digits and separators.
bool HasTimecodeShape(const std::string& field) {
    // Positions 2, 5 and 8 (those with i % 3 == 2) must hold separators and the others digits, as
    // in 01:02:03:04. The values are not checked here: 99:99:99:99 has the shape too.
    for (size_t i = 0; i < field.size(); ++i) {
        const char c = field[i];
        const bool ok = i % 3 == 2 ? (c == ':' || c == ';' || c == '.' || c == ',')
                                   : std::isdigit(static_cast<unsigned char>(c)) != 0;
        if (!ok) {
            return false;
        }
    }
    // The length is tested last, so an empty field, for which the loop does nothing, is still
    // refused.
    return field.size() == kTimecodeLength;
}

/// An edit line's four time code fields, for the rate guess.
TimedEdit TimedEditOf(const SonyTextLine& line) {
    TimedEdit edit;
    edit.line = line.number;
    size_t k = 0;
    // The order matters: FindRate takes times[0] as the source in and times[2] as the record in.
    for (size_t column : {kSourceInColumn, kSourceOutColumn, kRecordInColumn, kRecordOutColumn}) {
        edit.times[k++] = Columns(line.text, column, column + kTimecodeLength - 1);
    }
    // Records that the line has a speed, not which one.
    edit.speed = Columns(line.text, kSpeedColumn, kSpeedColumn + 1) == "DM";
    return edit;
}

// The separator before the frames decides: 01:00:00;00 is drop-frame. The shape test comes first,
// so that field[8] exists.
bool IsDropFrame(const std::string& field) {
    return HasTimecodeShape(field) && field[8] == ';';
}

// The notes read since the last event was closed. They stand before the edit lines they belong to,
// so EndEvent hands them to the next event it closes and starts afresh.
struct Pending {
    std::vector<SonyLevel> keyLevels;
    std::vector<SonyLevel> gains;
    std::optional<int> keyType;
    std::string effectName;
    bool empty() const {
        return keyLevels.empty() && gains.empty() && !keyType && effectName.empty();
    }
};

// Reads one list in one pass. FindRate settles the rate and drop-frame flags first, because
// durations and time codes depend on them. ReadLine then sends notes to pending_ and edit lines to
// group_, and EndEvent joins both into an event of the current document. An object serves for one
// Read, since the result is moved out of it.
class ListParser {
  public:
    ListParser(const std::string& file, const SonyReadOptions& options,
               std::vector<std::string>& warnings)
        : file_(file), warnings_(warnings) {
        codes_ = options.wipeCodes ? *options.wipeCodes : host::WipeCodes();
        for (std::string& code : codes_) {
            // ReadType compares these codes with a type whose trailing spaces are gone, so padded
            // codes would not match.
            code = TrimRight(code);
        }
    }

    SonyList Read(const std::vector<SonyTextLine>& lines, std::optional<int> rate) {
        FindRate(lines, rate);
        for (const SonyTextLine& line : lines) {
            ReadLine(line);
        }
        // The last event has no line after it that would close it.
        EndEvent();
        if (list_.documents.empty()) {
            throw ImportError(file_, "", "no creator, title or edit line: not a Sony BVE list");
        }
        // EndEvent has just emptied pending_ if an event was still open, so what is left here was
        // read after the last edit line.
        if (!pending_.empty()) {
            warnings_.push_back("notes after the last event belong to no event and are left out");
        }
        return std::move(list_);
    }

  private:
    [[noreturn]] void Fail(size_t line, const std::string& message) const {
        throw ImportError(file_, LinePlace(line), message);
    }

    /// The rate --rate gives, or the one the list's edit lines show (ChooseListRate: the
    /// rate at which their source and record lengths agree); and whether the record and
    /// source time codes are drop-frame, as the first edit line shows.
    void FindRate(const std::vector<SonyTextLine>& lines, std::optional<int> rate) {
        // Set by a ";" in any of the four time codes of any edit line, while the two list flags
        // below come from the first edit line alone.
        bool dropFrame = false;
        bool first = true;
        std::vector<TimedEdit> edits;
        for (const SonyTextLine& line : lines) {
            if (!IsEditLine(line.text)) {
                continue;
            }
            TimedEdit edit = TimedEditOf(line);
            for (const std::string& field : edit.times) {
                dropFrame = dropFrame || IsDropFrame(field);
            }
            if (first) {
                list_.sourceDropFrame = IsDropFrame(edit.times[0]);
                list_.dropFrame = IsDropFrame(edit.times[2]);
                first = false;
            }
            // A given rate needs no guess, so no edits are gathered for one.
            if (!rate) {
                edits.push_back(std::move(edit));
            }
        }
        if (rate) {
            list_.rate = *rate;
        } else {
            const ListRateChoice choice = ChooseListRate(edits);
            list_.rate = choice.rate;
            list_.rateReason = choice.reason;
        }
        // This has to follow the choice of the rate. At 25, for instance, 01:00:00;00 is then read
        // as 01:00:00:00, with a warning and no failure.
        if (dropFrame && list_.rate != 30) {
            warnings_.push_back(
                "drop-frame time codes (\";\") exist at 30 frames per second only: "
                "read as non-drop-frame at " +
                std::to_string(list_.rate));
            list_.dropFrame = list_.sourceDropFrame = false;
        }
    }

    // Makes a document on demand, so a list that begins with a title or an edit line and has no
    // creator line still gets one. The reference does not survive the next emplace_back on the
    // documents.
    SonyDocument& Document() {
        if (list_.documents.empty()) {
            list_.documents.emplace_back();
        }
        return list_.documents.back();
    }

    void ReadLine(const SonyTextLine& line) {
        const std::string text = Trim(line.text);
        if (text.empty()) {
            return;
        }
        // Tested on the untrimmed line, because the fields are found by their columns.
        if (IsEditLine(line.text)) {
            ReadEditLine(line);
            return;
        }
        // Indented, yet long enough to be an edit line: its fields would be read from the wrong
        // columns, so reading stops. A shorter one ends in the warning for unknown lines below.
        if (IsEditLine(text) && text.size() >= kShortestEditLine - 1) {
            Fail(line.number, "the edit line starts in column " +
                                  std::to_string(line.text.find_first_not_of(' ') + 1) +
                                  ", not 1: its columns are shifted");
        }
        // Must come before the notes are stored, or a note would go to the event above it. Blank
        // lines have returned earlier, so they do not split an event.
        EndEvent();
        if (StartsWith(text, "@CREATED BY")) {
            // A document that has neither title nor events yet is used as it is, so a creator line
            // does not leave an empty one behind.
            if (list_.documents.empty() || !Document().events.empty() ||
                !Document().title.empty()) {
                list_.documents.emplace_back();
                // Reel notes hold for one document: the same ID may name another reel in the next.
                reels_.clear();
            }
        } else if (StartsWith(text, "TITLE:")) {
            ReadTitle(Trim(text.substr(6)), line.number);
        } else if (StartsWith(text, "REEL ")) {
            ReadReelNote(text, line.number);
        } else if (StartsWith(text, "KEY LEVEL IS ")) {
            // 13 is the length of "KEY LEVEL IS ", where the level begins; for the gain below it
            // is 14.
            pending_.keyLevels.push_back(ReadLevelNote(text, 13, kKeyLevelTexts, line.number));
        } else if (StartsWith(text, "AUDIO GAIN IS ")) {
            pending_.gains.push_back(ReadLevelNote(text, 14, kGainTexts, line.number));
        } else if (StartsWith(text, "KEY TYPE IS ")) {
            ReadKeyType(Trim(text.substr(12)), line.number);
        } else if (StartsWith(text, "EFFECTS NAME IS ")) {
            pending_.effectName = Trim(text.substr(16));
        } else if (StartsWith(text, "EDT REL MODE")) {
            return;
        } else if (StartsWith(text, "BLOCK ")) {
            // Another way, besides the title, to learn that the document is a B-reel. Other block
            // numbers change nothing.
            if (Trim(text.substr(6)) == "002") {
                Document().broll = true;
            }
        } else {
            warnings_.push_back(LinePlace(line.number) +
                                ": not a line of a Sony BVE list, left out");
        }
    }

    void ReadTitle(std::string title, size_t line) {
        SonyDocument& document = Document();
        // A title counts only before the document's first event. The first one stays.
        if (!document.title.empty() || !document.events.empty()) {
            warnings_.push_back(LinePlace(line) + ": a second title is left out");
            return;
        }
        // "SHOW  B-REEL" becomes the title "SHOW" with broll set, so the ending is not part of the
        // stored title.
        const std::string end = kBrollTitleEnd;
        if (title.size() >= end.size() &&
            title.compare(title.size() - end.size(), end.size(), end) == 0) {
            document.broll = true;
            title = Trim(title.substr(0, title.size() - end.size()));
        } else if (title == "B-REEL") {
            document.broll = true;
            title.clear();
        }
        document.title = title;
    }

    void ReadReelNote(const std::string& text, size_t line) {
        // The first " IS " divides the note, so a name may hold another. "REEL 001 IS TAPE2" has
        // it at 8: the ID is the 3 characters from 5, the name starts at 12.
        const size_t is = text.find(" IS ");
        const std::string id = is == std::string::npos ? "" : Trim(text.substr(5, is - 5));
        const std::string name = is == std::string::npos ? "" : Trim(text.substr(is + 4));
        if (id.empty() || name.empty()) {
            Fail(line, "a reel note reads REEL ID IS NAME");
        }
        // A later note for the same ID replaces the earlier one. Names are looked up as each edit
        // line is read, so lines already read keep theirs.
        reels_[id] = name;
    }

    template <size_t N>
    SonyLevel ReadLevelNote(const std::string& text, size_t from, const char* const (&texts)[N],
                            size_t line) {
        // The last " AT " is taken. In "KEY LEVEL IS 50% AT 01:00:00:00" it lies at 16, so the
        // level is the 3 characters from 13, "50%", stored as 5. With no level between, it lies
        // before `from` and the note is refused.
        const size_t at = text.rfind(" AT ");
        if (at == std::string::npos || at < from) {
            Fail(line, "a level note ends in AT and a time code");
        }
        const std::string level = Trim(text.substr(from, at - from));
        SonyLevel result;
        const auto found = std::find(std::begin(texts), std::end(texts), level);
        if (found == std::end(texts)) {
            Fail(line, "the level \"" + level + "\" is not one the list can show");
        }
        result.level = int(found - std::begin(texts));
        // The list's record drop-frame flag decides here, not the note's own separator, so a note
        // written with ":" is still counted as drop-frame in a drop-frame list.
        result.at =
            Timecode(Trim(text.substr(at + 4)), line, "the note's time code", list_.dropFrame);
        return result;
    }

    void ReadKeyType(const std::string& name, size_t line) {
        const auto found = std::find(std::begin(kKeyTypeTexts), std::end(kKeyTypeTexts), name);
        if (found == std::end(kKeyTypeTexts)) {
            // Unlike an unknown level, an unknown key type does not stop the reading; the event
            // goes without this note.
            warnings_.push_back(LinePlace(line) + ": the key type \"" + name +
                                "\" is not one the list can show, left out");
            return;
        }
        pending_.keyType = int(found - std::begin(kKeyTypeTexts));
    }

    int32_t Timecode(const std::string& text, size_t line, const std::string& what,
                     std::optional<bool> dropFrame = std::nullopt) const {
        if (!HasTimecodeShape(text)) {
            Fail(line, what + " \"" + text + "\" is not a time code (HH:MM:SS:FF)");
        }
        // Without a flag from the caller the text's own last separator decides. The shape test
        // above guarantees that text[8] exists.
        const bool df = dropFrame ? *dropFrame : text[8] == ';';
        // Drop-frame counting is asked for at 30 alone, so a ";" at 24 or 25 is read as a plain
        // separator, as FindRate has warned.
        const std::optional<int32_t> frames =
            host::ParseTimecodeText(text, df && list_.rate == 30, host::RateCodeOf(list_.rate));
        if (!frames) {
            Fail(line, what + " " + text + " does not exist at " + std::to_string(list_.rate) +
                           " frames per second" + (df ? " (drop-frame)" : ""));
        }
        return *frames;
    }

    int32_t TimecodeAt(const std::string& text, size_t column, size_t line,
                       const std::string& label) const {
        const std::string field = Columns(text, column, column + kTimecodeLength - 1);
        // Checked here as well as in Timecode, so that the message can name the columns and hint
        // at a shift.
        if (!HasTimecodeShape(field)) {
            Fail(line, ColumnsName(column, kTimecodeLength) + " (" + label + ") hold \"" +
                           TrimRight(field) + "\", not a time code: the columns may be shifted");
        }
        return Timecode(field, line, label);
    }

    uint16_t ReadMode(const std::string& text, size_t line) const {
        const std::string mode = Columns(text, kModeColumn, kModeColumn + 4);
        const std::string extra = Columns(text, kExtraColumn, kExtraColumn + 3);
        uint16_t channels = 0;
        // Each channel has its fixed place: "VA1A2" sets three bits, while "V  A2" sets V and A2.
        // Blank places leave their bit clear, and a name in another channel's place is refused.
        const std::pair<std::string, uint16_t> fields[] = {{mode.substr(0, 1), kSonyV},
                                                           {mode.substr(1, 2), kSonyA1},
                                                           {mode.substr(3, 2), kSonyA2},
                                                           {extra.substr(0, 2), kSonyA3},
                                                           {extra.substr(2, 2), kSonyA4}};
        const char* names[] = {"V", "A1", "A2", "A3", "A4"};
        for (size_t i = 0; i < std::size(fields); ++i) {
            const std::string& field = fields[i].first;
            if (field == names[i]) {
                channels |= fields[i].second;
            } else if (Trim(field) != "") {
                Fail(line, std::string(i < 3 ? "the mode (columns 9-13"
                                             : "the extra channels "
                                               "(columns 95-98") +
                               ") \"" + TrimRight(i < 3 ? mode : extra) +
                               "\" cannot be read: V, A1 and A2 stand in columns 9, 10-11 and "
                               "12-13, A3 and A4 in 95-96 and 97-98");
            }
        }
        return channels;
    }

    std::optional<int16_t> ReadSpeed(const std::string& text, size_t line) const {
        const std::string field = Columns(text, kSpeedColumn, kSpeedColumn + 5);
        // No speed at all is kept apart from a written speed of zero.
        if (Trim(field).empty()) {
            return std::nullopt;
        }
        std::string digits = field.substr(2);
        bool negative = false;
        if (!digits.empty() && digits[0] == '+') {
            digits.erase(0, 1);
        }
        const size_t minus = digits.find('-');
        // A minus may follow leading zeros: both "-050" and "0-50" give -50. Any other minus stays
        // in the digits and fails the test below.
        if (minus != std::string::npos && digits.find_first_not_of('0') == minus) {
            negative = true;
            digits.erase(0, minus + 1);
        }
        if (field.substr(0, 2) != "DM" || !IsDigits(digits)) {
            Fail(line, "the speed (columns 85-90) \"" + TrimRight(field) +
                           "\" cannot be read: it reads DM+050, DM+100 or DM-100");
        }
        // At most four digits are left, so the value fits an int16_t.
        const int value = std::stoi(digits);
        return int16_t(negative ? -value : value);
    }

    int32_t ReadDuration(const std::string& text, size_t line) const {
        const std::string field = Columns(text, kDurationColumn, kDurationColumn + 4);
        // A blank duration counts as 0 frames.
        if (Trim(field).empty()) {
            return 0;
        }
        if (!IsDigits(field.substr(0, 2)) || field[2] != ':' || !IsDigits(field.substr(3, 2))) {
            Fail(line, "the duration (columns 24-28) \"" + TrimRight(field) +
                           "\" cannot be read: it reads SS:FF");
        }
        const int seconds = std::stoi(field.substr(0, 2));
        const int frames = std::stoi(field.substr(3, 2));
        if (seconds >= 60 || frames >= list_.rate) {
            Fail(line, "the duration " + field + " does not exist at " +
                           std::to_string(list_.rate) + " frames per second");
        }
        // "01:12" at 25 frames per second gives 1 * 25 + 12 = 37 frames.
        return seconds * list_.rate + frames;
    }

    void ReadType(SonyEditLine& edit, const std::string& text, size_t line) const {
        const std::string type = Columns(text, kTypeColumn, kTypeColumn + 3);
        edit.type = TrimRight(type);
        if (StartsWith(type, "KB")) {
            edit.transition = SonyTransition::Key;
            const std::string level = Columns(text, kLevelColumn, kLevelColumn + 1);
            // Two columns have no room for 100, so 99 stands for the full level, 10. "50" gives 5,
            // and a blank level also counts as full.
            if (level == "99") {
                edit.keyLevel = 10;
            } else if (std::isdigit(static_cast<unsigned char>(level[0])) != 0 && level[1] == '0') {
                edit.keyLevel = level[0] - '0';
            } else if (Trim(level).empty()) {
                edit.keyLevel = 10;
            } else {
                Fail(line, "the key level (columns 20-21) \"" + level +
                               "\" cannot be read: it reads 00 to 90 or 99");
            }
            return;
        }
        if (edit.type.empty() || edit.type == "C") {
            edit.transition = SonyTransition::Cut;
            return;
        }
        if (edit.type.size() >= 2 && edit.type[0] == 'K' &&
            (edit.type[1] == 'I' || edit.type[1] == 'O')) {
            edit.transition = SonyTransition::Other;  // a key line; told apart by its place
            edit.keyFadesOut = edit.type[1] == 'O';
            return;
        }
        // The place in the table gives the meaning: 0 is the dissolve, 1 a cut, and from 2 on the
        // wipes, so place 7 is wipe 5. Empty entries are skipped, and the first match wins.
        for (size_t i = 0; i < codes_.size(); ++i) {
            if (!codes_[i].empty() && codes_[i] == edit.type) {
                edit.transition = i == 0   ? SonyTransition::Dissolve
                                  : i == 1 ? SonyTransition::Cut
                                           : SonyTransition::Wipe;
                edit.wipeNumber = i >= 2 ? int(i - 2) : 0;
                return;
            }
        }
        // Not an error yet: EndEvent decides by the line's place, and turns it into a cut with a
        // warning if it is the event's main line.
        edit.transition = SonyTransition::Other;
    }

    std::string ReelName(const std::string& id) const {
        const auto found = reels_.find(id);
        // A reel without a note goes by its ID.
        return found != reels_.end() ? found->second : id;
    }

    void ReadEditLine(const SonyTextLine& line) {
        const std::string text = TrimRight(line.text);
        // Measured without trailing spaces, so padding cannot hide a line that was cut short.
        if (text.size() < kShortestEditLine) {
            Fail(line.number, "the edit line ends at column " + std::to_string(text.size()) +
                                  ": its four time codes reach column 79 (is it cut short?)");
        }
        SonyEditLine edit;
        edit.line = line.number;
        // IsEditLine has already found three digits here, so the conversion cannot fail.
        edit.number = std::stoi(text.substr(0, 3));
        edit.reelId = Trim(Columns(text, kReelColumn, kReelColumn + 2));
        edit.black = edit.reelId == "BLK";
        // BLK is never looked up among the reel notes, so a note cannot rename it.
        edit.reel = edit.black ? "BLK" : ReelName(edit.reelId);
        if (edit.reelId.empty()) {
            warnings_.push_back(LinePlace(line.number) + ": the edit line has no reel");
        }
        edit.channels = ReadMode(text, line.number);
        ReadType(edit, text, line.number);
        edit.duration = ReadDuration(text, line.number);
        edit.sourceIn = TimecodeAt(text, kSourceInColumn, line.number, "P-VTR IN");
        edit.sourceOut = TimecodeAt(text, kSourceOutColumn, line.number, "P-VTR OUT");
        edit.recordIn = TimecodeAt(text, kRecordInColumn, line.number, "R-VTR IN");
        edit.recordOut = TimecodeAt(text, kRecordOutColumn, line.number, "R-VTR OUT");
        edit.speed = ReadSpeed(text, line.number);
        // Equal times pass, so an edit line may have no length. The source times are not held to
        // this order.
        if (edit.recordOut < edit.recordIn) {
            Fail(line.number, "the record out comes before the record in");
        }
        // Lines in a row with the same number form one event; a new number closes the one before
        // it. This must happen before the new line is added.
        if (!group_.empty() && group_.back().number != edit.number) {
            EndEvent();
        }
        group_.push_back(std::move(edit));
    }

    /// Tells the lines of the event apart by their places and types.
    void EndEvent() {
        // Called freely, also when no event is open. The pending notes then stay where they are,
        // so several notes in a row gather for the same event.
        if (group_.empty()) {
            return;
        }
        SonyEvent event;
        event.number = group_.front().number;
        event.line = group_.front().line;
        size_t at = 0;
        const auto isTransition = [](const SonyEditLine& line) {
            return line.transition == SonyTransition::Dissolve ||
                   line.transition == SonyTransition::Wipe;
        };
        // A dissolve or wipe in the second line after a line that is neither means that the first
        // is the side the transition comes from: a cut line and then a dissolve become From and
        // Event. Otherwise the first line is the event line.
        if (group_.size() >= 2 && isTransition(group_[1]) && !isTransition(group_[0])) {
            group_[0].kind = SonyLineKind::From;
            at = 1;
        }
        group_[at].kind = SonyLineKind::Event;
        if (group_[at].transition == SonyTransition::Other) {
            warnings_.push_back(LinePlace(group_[at].line) + ": the transition type \"" +
                                group_[at].type + "\" is in no wipe code table: read as a cut");
            group_[at].transition = SonyTransition::Cut;
        }
        // Taken before `at` moves on: the key line is looked for directly after the event line.
        const bool keyed = group_[at].transition == SonyTransition::Key;
        ++at;
        if (keyed && at < group_.size() && StartsWith(group_[at].type, "K") &&
            group_[at].type.size() >= 2) {
            group_[at].kind = SonyLineKind::Key;
            ++at;
        } else if (keyed) {
            warnings_.push_back(LinePlace(group_[at - 1].line) +
                                ": KB without a key line (K I or K O) after it: no key");
        }
        for (; at < group_.size(); ++at) {
            group_[at].kind = SonyLineKind::Sub;
        }
        event.lines = std::move(group_);
        // A moved-from vector has no promised content; clearing it makes sure that the next event
        // starts empty.
        group_.clear();
        event.keyLevels = std::move(pending_.keyLevels);
        event.gains = std::move(pending_.gains);
        event.keyType = pending_.keyType;
        event.effectName = pending_.effectName;
        pending_ = Pending{};
        Document().events.push_back(std::move(event));
    }

    // This and warnings_ are references, so the caller's objects must outlive the parser.
    const std::string& file_;
    std::vector<std::string>& warnings_;
    std::array<std::string, 32> codes_;
    SonyList list_;
    // Reel ID to name, for the current document.
    std::map<std::string, std::string> reels_;
    Pending pending_;
    // The edit lines of the event being read, all with the same number.
    std::vector<SonyEditLine> group_;
};

}  // namespace

// EndEvent marks one line of each event as Event. The fallback for events made elsewhere needs at
// least one line.
const SonyEditLine& SonyEvent::Main() const {
    const SonyEditLine* line = Find(SonyLineKind::Event);
    return line != nullptr ? *line : lines.front();
}

// Gives the first line of the kind, or null. For Sub, of which an event may have several, the
// others must be sought in `lines`. The pointer holds as long as `lines` is unchanged.
const SonyEditLine* SonyEvent::Find(SonyLineKind kind) const {
    for (const SonyEditLine& line : lines) {
        if (line.kind == kind) {
            return &line;
        }
    }
    return nullptr;
}

SonyList ReadSonyList(const std::string& bytes, const std::string& file,
                      const SonyReadOptions& options, std::vector<std::string>& warnings) {
    // Checked before the bytes are looked at, so a wrong rate is reported ahead of any fault in
    // the list.
    if (options.rate && *options.rate != 24 && *options.rate != 25 && *options.rate != 30) {
        throw ImportError(file, "",
                          "a Sony list is read at 24, 25 or 30 frames per second, not " +
                              std::to_string(*options.rate));
    }
    const std::vector<SonyTextLine> lines = SonyListLines(bytes, file, warnings);
    ListParser parser(file, options, warnings);
    return parser.Read(lines, options.rate);
}

ListRateChoice ChooseSonyRate(const std::vector<SonyListText>& lists) {
    // The edits of all the lists are pooled, so that they get one common rate. Each edit keeps the
    // line number of its own list.
    std::vector<TimedEdit> edits;
    for (const SonyListText& list : lists) {
        std::vector<std::string> warnings;  // given when the list itself is read
        // Binary data in any of the lists still throws from here; just the warnings are dropped.
        for (const SonyTextLine& line : SonyListLines(*list.bytes, list.file, warnings)) {
            if (IsEditLine(line.text)) {
                edits.push_back(TimedEditOf(line));
            }
        }
    }
    return ChooseListRate(edits);
}

std::string SonyTimecodeText(int32_t frames, int rate, bool dropFrame) {
    std::string text =
        host::FormatTimecode(frames, dropFrame && rate == 30, host::RateCodeOf(rate));
    // Puts ";" at the place where IsDropFrame looks for it, before the frames: 01:00:00;00.
    if (dropFrame && rate == 30) {
        text[8] = ';';
    }
    return text;
}

}  // namespace cli::importing
