// SPDX-License-Identifier: Apache-2.0
// ex-sony document loader
// Reads the text of a friendly-form document field by field and adds each file, clip, track
// and record to the chunk tree as soon as it is whole. It checks all that the plain reader
// checks (the JSON grammar, fields given twice, unknown fields, types and ranges, the limits on
// lengths) and gives up at the first thing amiss, so a document it takes makes the same tree.

#include "document/friendly_text.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "document/bounded_json.h"
#include "document/fields.h"
#include "document/loader.h"
#include "host/chunk_tree.h"
#include "host/host.h"

namespace host::documents {

namespace {

/// Thrown where the text is not one this reader takes; the plain reader then reads it.
struct GiveUp {};

// Never returns, so Flag and Decoded may end on this call without giving a value. The throw
// unwinds to ReadFriendlyText, which takes the chunks added so far out of the tree and returns
// false.
[[noreturn]] void Stop() {
    throw GiveUp{};
}

// The limits are held as int64_t because Integer compares in 64 bits before anything is narrowed.
constexpr int64_t kInt8Min = INT8_MIN, kInt8Max = INT8_MAX;
constexpr int64_t kInt16Min = INT16_MIN, kInt16Max = INT16_MAX;
constexpr int64_t kInt32Min = INT32_MIN, kInt32Max = INT32_MAX;
// As the plain reader has them.
constexpr size_t kMaxTracks = 32767;
constexpr size_t kMaxTrackRecords = 32768;

/// Marks a field as given; a field given twice is a fault.
void Once(uint32_t* given, uint32_t field) {
    if ((*given & field) != 0) {
        Stop();
    }
    *given |= field;
}

// Writes the low byte first whatever the machine's own order. A negative value wraps to its two's
// complement: -2 becomes 0xFFFE and is stored as FE FF. Values up to 65535 fit too, which the
// channel map needs.
void Put16(uint8_t* bytes, int64_t value) {
    const auto bits = uint16_t(value);
    bytes[0] = uint8_t(bits);
    bytes[1] = uint8_t(bits >> 8);
}

void Put32(uint8_t* bytes, int64_t value) {
    const auto bits = uint32_t(value);
    for (int i = 0; i < 4; ++i) {
        bytes[i] = uint8_t(bits >> (8 * i));
    }
}

// The id is taken as an array of five characters, four letters and the closing zero, so a literal
// of another length does not compile. A zero token means the chunk was not added, and the read
// ends there.
ChunkHandle Add(ChunkHandle parent, const char (&id)[5], int32_t key = 0,
                const uint8_t* payload = nullptr, size_t size = 0) {
    const ChunkHandle token = AddChunk(parent, ChunkId(id), key, payload, size);
    if (token == 0) {
        Stop();
    }
    return token;
}

ChunkHandle Add16(ChunkHandle parent, const char (&id)[5], int64_t value) {
    uint8_t payload[2];
    Put16(payload, value);
    return Add(parent, id, 0, payload, sizeof payload);
}

// The payload is six bytes with no padding: the time in bytes 0 to 3, the level in bytes 4 and 5.
void AddPoint(ChunkHandle band, int64_t time, int64_t level) {
    uint8_t payload[6];
    Put32(payload, time);
    Put16(payload + 4, level);
    Add(band, "RPNT", 0, payload, sizeof payload);
}

/// A JSON text as it stands between its quotes; plain when it is printable ASCII without
/// escapes, so that its bytes are its value.
struct Text {
    // A view into the document text, which must outlive it. The quotes are left out but still
    // stand on either side, and Decoded relies on that.
    std::string_view raw;
    bool plain = true;
};

// What File collects for one file until AddFile can write it. The flags tell a field left out from
// one given as an empty text or a zero.
struct FileRead {
    int64_t key = 0;
    bool reel = false, module = false;
    std::string reelBytes, moduleBytes;
    // Says which form the tape start had. With kTapeFields the numbers below hold it; with
    // kTapeText only tapeText is set, and AddFile works out the numbers.
    enum { kNoTapeStart, kTapeFields, kTapeText } tapeStart = kNoTapeStart;
    int64_t frames = 0, dropFrame = 0, rateCode = 0;
    bool rateCodeGiven = false;
    std::string tapeText;
};

// One record of a track, kept until the whole track has been read.
struct RecordRead {
    int64_t clip = 0, in = 0, out = 0;
    bool levels = false, maxGiven = false;
    int64_t max = 0;
    // A range of indexes into points_, not a pointer, because that vector may move its storage
    // while later records add points.
    size_t firstPoint = 0, points = 0;
    bool effect = false;
    uint8_t options[6] = {};
    // Filled with spaces beforehand, so a short effect code is padded on the right: AB is stored
    // as AB and two spaces.
    char code[4] = {' ', ' ', ' ', ' '};
    bool keyTypeGiven = false;
    int64_t keyType = 0;
};

struct PointRead {
    int64_t time, level;
};

// Reads by recursive descent in one pass: p_ only moves forward, and each method leaves it just
// past what it has read. Clips and tracks go into the tree while the text is being read, files
// after it.
class Reader {
  public:
    // Keeps pointers into the text without copying it, so the text must stay alive and unchanged
    // while the reader is in use.
    explicit Reader(const std::string& text) : p_(text.data()), end_(text.data() + text.size()) {}

    void Document(FriendlyText* read) {
        uint8_t blok[8] = {};
        // The root and its three bins are added before any field is read, so clips and tracks have
        // a parent whatever order the fields come in. The zero payload is replaced at the end,
        // once the value of the end field is known.
        root_ = Add(0, "BLOK", 0, blok, sizeof blok);
        trackBin_ = Add(root_, "TRKB");
        clipBin_ = Add(root_, "CLPB");
        fileBin_ = Add(root_, "FILB");
        enum : uint32_t { kName = 1, kRate = 2, kEnd = 4, kFiles = 8, kModules = 16, kClips = 32 };
        enum : uint32_t { kTracks = 64 };
        uint32_t given = 0;
        int64_t end = 0;
        Object([&](std::string_view field) {
            if (field == "name") {
                Once(&given, kName);
                read->name = Bytes(String(), true);
                read->named = true;
            } else if (field == "frameRate") {
                Once(&given, kRate);
                const int64_t rate = Integer(kInt16Min, kInt16Max);
                if (rate != 24 && rate != 25 && rate != 30) {
                    Stop();
                }
                read->frameRate = int16_t(rate);
            } else if (field == "end") {
                Once(&given, kEnd);
                end = Integer(kInt32Min, kInt32Max);
            } else if (field == "files") {
                Once(&given, kFiles);
                Array(kMaxArrayElements, [&] { File(); });
            } else if (field == "modules") {
                Once(&given, kModules);
                Modules(&read->modules);
            } else if (field == "clips") {
                Once(&given, kClips);
                Array(kMaxArrayElements, [&] { Clip(); });
            } else if (field == "tracks") {
                Once(&given, kTracks);
                Array(kMaxTracks, [&] { Track(); });
            } else {
                Stop();
            }
        });
        Space();
        // Only white space may follow the closing brace. The frame rate is the one field the
        // document must have; without lists the bins stay empty, and without an end the value
        // written is 0.
        if (p_ != end_ || (given & kRate) == 0) {
            Stop();
        }
        // Time codes are read at the document's rate, which may come after the files.
        for (const FileRead& file : files_) {
            AddFile(file, read->frameRate);
        }
        // Bytes 0 to 3 stay zero and the end goes into bytes 4 to 7, low byte first: 300 is stored
        // as 2C 01 00 00.
        Put32(blok + 4, end);
        SetChunkPayload(root_, std::vector<uint8_t>(blok, blok + sizeof blok));
        read->root = root_;
    }

  private:
    // --- the JSON grammar ---------------------------------------------------------------

    void Space() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) {
            ++p_;
        }
    }

    // Skips white space and shows the next character without taking it. The end of the text stops
    // the read, so a caller never gets a character from beyond it.
    char Peek() {
        Space();
        if (p_ == end_) {
            Stop();
        }
        return *p_;
    }

    void Take(char c) {
        if (Peek() != c) {
            Stop();
        }
        ++p_;
    }

    // A different character leaves p_ on it for the caller's next step. Running out of text still
    // stops the read instead of giving false, as Peek does that.
    bool TakeIf(char c) {
        if (Peek() != c) {
            return false;
        }
        ++p_;
        return true;
    }

    // Finds the closing quote and notes whether the text is plain, but does not check escapes or
    // encoding. That is left to Decoded, so a text that is not plain must go through it or be
    // refused, as Key does.
    Text String() {
        Take('"');
        const char* start = p_;
        bool plain = true;
        for (;; ++p_) {
            if (p_ == end_) {
                Stop();
            }
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                break;
            }
            if (c == '\\') {
                plain = false;
                if (++p_ == end_) {
                    Stop();
                }
            } else if (c < 0x20 || c > 0x7E) {
                plain = false;
            }
        }
        // The view is made before the closing quote is stepped over, so it covers just what lies
        // between the quotes.
        const Text text{std::string_view(start, size_t(p_ - start)), plain};
        ++p_;
        return text;
    }

    /// The value of a text, as the JSON reader gives it.
    static std::string Decoded(const Text& text) {
        if (text.plain) {
            return std::string(text.raw);
        }
        // The view is widened by one character on each side to take in the quotes, which makes it
        // a complete JSON string for the parser. A bad escape, a raw control character or broken
        // UTF-8 makes the parser throw, and that becomes an ordinary stop.
        try {
            const Json value =
                Json::parse(std::string_view(text.raw.data() - 1, text.raw.size() + 2));
            return value.get<std::string>();
        } catch (const Json::exception&) {
            Stop();
        }
    }

    /// A text as the Windows-1252 bytes the tree stores; a line text has no control character.
    static std::string Bytes(const Text& text, bool line) {
        // Printable ASCII has the same bytes in Windows-1252 and holds no control character, so
        // neither conversion nor the line check is needed.
        if (text.plain) {
            return std::string(text.raw);
        }
        const Json value(Decoded(text));
        return line ? ReadLineText(value, "") : ReadText(value, "");
    }

    std::string_view Key() {
        const Text name = String();
        // Field names are compared by their raw bytes, so a name written with escapes is given up
        // even where it would decode to a known one.
        if (!name.plain) {
            Stop();
        }
        Take(':');
        return name.raw;
    }

    // Reads a whole number by the JSON grammar and checks it against the caller's range, both ends
    // included. No white space may stand between the minus sign and the first digit.
    int64_t Integer(int64_t min, int64_t max) {
        Space();
        const bool negative = p_ != end_ && *p_ == '-';
        if (negative) {
            ++p_;
        }
        if (p_ == end_ || *p_ < '0' || *p_ > '9') {
            Stop();
        }
        int64_t value = 0;
        // A leading zero stands alone. For 012 the value is 0 and p_ rests on the 1, where the
        // caller finds neither a comma nor a closing bracket and stops.
        if (*p_ == '0') {
            ++p_;
        } else {
            for (int digits = 0; p_ != end_ && *p_ >= '0' && *p_ <= '9'; ++p_) {
                // Eighteen digits give at most 999999999999999999, well below the int64_t limit of
                // about 9.2e18, so neither the sum nor the later change of sign can overflow.
                if (++digits > 18) {
                    Stop();
                }
                value = value * 10 + (*p_ - '0');
            }
        }
        // Numbers with a fraction or an exponent are given up even when they are whole, such as
        // 1.0 or 1e3.
        if (p_ != end_ && (*p_ == '.' || *p_ == 'e' || *p_ == 'E')) {
            Stop();
        }
        if (negative) {
            value = -value;
        }
        if (value < min || value > max) {
            Stop();
        }
        return value;
    }

    bool Word(std::string_view word) {
        // The length is compared first so that memcmp stays inside the text. What follows the word
        // is not looked at here: truex leaves p_ on the x, and the caller's next Take stops there.
        if (size_t(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    bool Flag() {
        Space();
        if (Word("true")) {
            return true;
        }
        if (Word("false")) {
            return false;
        }
        Stop();
    }

    // Calls field with each name once its colon has been taken; field must then read exactly one
    // value or stop. After a comma Key demands a quote, so a trailing comma before the brace ends
    // the read.
    template <typename Field>
    void Object(Field field) {
        Take('{');
        if (TakeIf('}')) {
            return;
        }
        do {
            field(Key());
        } while (TakeIf(','));
        Take('}');
    }

    template <typename Element>
    void Array(size_t most, Element element) {
        Take('[');
        if (TakeIf(']')) {
            return;
        }
        size_t count = 0;
        do {
            // Counted before the element is read, so one too many stops the read before any of it
            // is stored or added.
            if (++count > most) {
                Stop();
            }
            element();
        } while (TakeIf(','));
        Take(']');
    }

    // --- the document's parts -----------------------------------------------------------

    void Modules(std::map<std::string, std::string>* modules) {
        // Walks the braces itself instead of calling Object, because the names here are free text:
        // Bytes decodes a reference with escapes, where Key would stop at it.
        Take('{');
        if (TakeIf('}')) {
            return;
        }
        do {
            const Text reference = String();
            Take(':');
            const Text name = String();
            // A reference given twice (or two that store alike) is left to the plain reader.
            if (!modules->emplace(Bytes(reference, true), Bytes(name, true)).second) {
                Stop();
            }
        } while (TakeIf(','));
        Take('}');
    }

    void File() {
        enum : uint32_t { kKey = 1, kReel = 2, kTapeStart = 4, kModule = 8 };
        uint32_t given = 0;
        FileRead file;
        Object([&](std::string_view field) {
            if (field == "key") {
                Once(&given, kKey);
                file.key = Integer(kInt32Min, kInt32Max);
            } else if (field == "reel") {
                Once(&given, kReel);
                file.reel = true;
                file.reelBytes = Bytes(String(), true);
            } else if (field == "tapeStart") {
                Once(&given, kTapeStart);
                TapeStart(&file);
            } else if (field == "module") {
                Once(&given, kModule);
                file.module = true;
                file.moduleBytes = Bytes(String(), true);
            } else {
                Stop();
            }
        });
        if ((given & kKey) == 0) {
            Stop();
        }
        // Held back, not added: Document passes the files to AddFile in the order they were read,
        // once the whole text has been taken.
        files_.push_back(std::move(file));
    }

    void TapeStart(FileRead* file) {
        if (Peek() == '"') {
            file->tapeStart = FileRead::kTapeText;
            file->tapeText = Bytes(String(), false);
            return;
        }
        enum : uint32_t { kFrames = 1, kDropFrame = 2, kRateCode = 4 };
        uint32_t given = 0;
        file->tapeStart = FileRead::kTapeFields;
        Object([&](std::string_view field) {
            if (field == "frames") {
                Once(&given, kFrames);
                file->frames = Integer(kInt32Min, kInt32Max);
            } else if (field == "dropFrame") {
                Once(&given, kDropFrame);
                const char c = Peek();
                // Takes either a JSON flag or a number from 0 to 255, chosen by the first letter;
                // true is kept as 1 and false as 0.
                file->dropFrame = c == 't' || c == 'f' ? int64_t(Flag()) : Integer(0, 255);
            } else if (field == "rateCode") {
                Once(&given, kRateCode);
                file->rateCodeGiven = true;
                file->rateCode = Integer(kInt8Min, kInt8Max);
            } else {
                Stop();
            }
        });
        if ((given & kFrames) == 0) {
            Stop();
        }
    }

    // The child chunks are added in the order REEL, TIMB, DOSF, however the fields stood in the
    // text. The key was checked against the 32-bit range in File, so the cast loses nothing.
    void AddFile(const FileRead& read, int16_t frameRate) {
        const ChunkHandle file = Add(fileBin_, "FILE", int32_t(read.key));
        if (read.reel) {
            Add(file, "REEL", 0, reinterpret_cast<const uint8_t*>(read.reelBytes.data()),
                read.reelBytes.size());
        }
        if (read.tapeStart != FileRead::kNoTapeStart) {
            int64_t frames = read.frames;
            int64_t dropFrame = read.dropFrame;
            // Without a code of its own the file takes the one for the document's rate. The text
            // form cannot carry a code, so it is parsed at the document's rate.
            int64_t rateCode = read.rateCodeGiven ? read.rateCode : host::RateCodeOf(frameRate);
            if (read.tapeStart == FileRead::kTapeText) {
                // Only the last separator decides on drop frame: 01:00:00;02 is drop frame,
                // 01;00;00:02 is not, and neither is a text without a separator.
                const size_t lastSeparator = read.tapeText.find_last_of(":;.,");
                dropFrame =
                    lastSeparator != std::string::npos && read.tapeText[lastSeparator] == ';';
                const std::optional<int32_t> parsed =
                    ParseTimecodeText(read.tapeText, dropFrame != 0, int8_t(rateCode));
                if (!parsed) {
                    Stop();
                }
                frames = *parsed;
            }
            uint8_t payload[6];
            Put32(payload, frames);
            payload[4] = uint8_t(dropFrame);
            payload[5] = uint8_t(int8_t(rateCode));
            Add(file, "TIMB", 0, payload, sizeof payload);
        }
        if (read.module) {
            // The module reads the reference as a zero-terminated text.
            std::vector<uint8_t> payload(read.moduleBytes.begin(), read.moduleBytes.end());
            payload.push_back(0);
            Add(file, "DOSF", 0, payload.data(), payload.size());
        }
    }

    void Clip() {
        enum : uint32_t { kKey = 1, kFile = 2, kSourceIn = 4, kSpeed = 8 };
        uint32_t given = 0;
        int64_t key = 0, file = 0, sourceIn = 0, speed = 0;
        Object([&](std::string_view field) {
            if (field == "key") {
                Once(&given, kKey);
                key = Integer(kInt32Min, kInt32Max);
            } else if (field == "file") {
                Once(&given, kFile);
                file = Integer(kInt16Min, kInt16Max);
            } else if (field == "sourceIn") {
                Once(&given, kSourceIn);
                sourceIn = Integer(kInt32Min, kInt32Max);
            } else if (field == "speed") {
                Once(&given, kSpeed);
                speed = Integer(kSlowestDocumentSpeed, kFastestDocumentSpeed);
            } else {
                Stop();
            }
        });
        // Both the key and the file must be given, so both bits are compared; a test for non-zero
        // would pass with just one.
        if ((given & (kKey | kFile)) != (kKey | kFile)) {
            Stop();
        }
        // File number in bytes 0 and 1, source start in bytes 2 to 5; bytes 6 to 9 stay zero. The
        // speed goes into a RATE chunk of its own, added only when the field was given.
        uint8_t payload[10] = {};
        Put16(payload, file);
        Put32(payload + 2, sourceIn);
        const ChunkHandle clip = Add(clipBin_, "CLIP", int32_t(key), payload, sizeof payload);
        if ((given & kSpeed) != 0) {
            Add16(clip, "RATE", speed);
        }
    }

    void Track() {
        enum : uint32_t { kKey = 1, kSuperimpose = 2, kAudio = 4, kRecords = 8 };
        uint32_t given = 0;
        int64_t key = 0;
        bool superimpose = false, audio = false, channelsGiven = false;
        int64_t channels = 0;
        // Both lists are shared by all tracks and must be emptied here, or the records of the
        // track before would be added to this one as well. Point indexes start again from 0 with
        // them.
        records_.clear();
        points_.clear();
        Object([&](std::string_view field) {
            if (field == "key") {
                Once(&given, kKey);
                key = Integer(kInt32Min, kInt32Max);
            } else if (field == "superimpose") {
                Once(&given, kSuperimpose);
                superimpose = Flag();
            } else if (field == "audio") {
                Once(&given, kAudio);
                // Audio is either a flag or an object. An object means true even when it is empty;
                // AMAP is added only if it names the channels.
                if (Peek() != '{') {
                    audio = Flag();
                    // Leaves only the handler of this field; Object goes on with the track's next
                    // one.
                    return;
                }
                audio = true;
                Object([&](std::string_view name) {
                    if (name != "channels" || channelsGiven) {
                        Stop();
                    }
                    channelsGiven = true;
                    channels = Integer(0, 65535);
                });
            } else if (field == "records") {
                Once(&given, kRecords);
                Array(kMaxTrackRecords, [&] { Record(); });
            } else {
                Stop();
            }
        });
        if ((given & kKey) == 0) {
            Stop();
        }
        // The track's kind may come after its records; they are added once it is known.
        const ChunkHandle track = Add(trackBin_, "TRAK", int32_t(key));
        if (superimpose) {
            Add(track, "FSUP");
        }
        if (audio) {
            const ChunkHandle marker = Add(track, "FAUD");
            if (channelsGiven) {
                Add16(marker, "AMAP", channels);
            }
        }
        // The band's value when a record gives no max: 20 for an audio track, even if it is
        // superimposed too, and 10 for the others.
        const int64_t defaultMax = audio ? 20 : 10;
        for (const RecordRead& read : records_) {
            uint8_t payload[10];
            Put16(payload, read.clip);
            Put32(payload + 2, read.in);
            Put32(payload + 6, read.out);
            const ChunkHandle record = Add(track, "TREC", 0, payload, sizeof payload);
            // Levels that were given are written as they stand, so an empty levels object makes a
            // band without points. The default band below is only for a record with no levels
            // field.
            if (read.levels) {
                const ChunkHandle band =
                    Add16(record, "RBND", read.maxGiven ? read.max : defaultMax);
                for (size_t i = 0; i < read.points; ++i) {
                    const PointRead& point = points_[read.firstPoint + i];
                    AddPoint(band, point.time, point.level);
                }
            } else if (audio || superimpose) {
                // The band the host gives a clip it has not been given one for.
                const int64_t length = read.out - read.in;
                // The difference of two 32-bit times can need 33 bits: out 2000000000 and in
                // -2000000000 give 4000000000, which Put32 would cut short. A negative length
                // within the range is let through.
                if (length < kInt32Min || length > kInt32Max) {
                    Stop();
                }
                const ChunkHandle band = Add16(record, "RBND", defaultMax);
                // A level line of 10 over the whole record, with times counted from its start: in
                // 100 and out 250 give points at 0 and 150.
                AddPoint(band, 0, 10);
                AddPoint(band, length, 10);
            }
            if (read.effect) {
                const ChunkHandle options = Add(record, "FXOP", 0, read.options, 6);
                Add(options, "FXDF", 0, reinterpret_cast<const uint8_t*>(read.code), 4);
            }
            if (read.keyTypeGiven) {
                Add16(record, "OVER", read.keyType);
            }
        }
    }

    void Record() {
        enum : uint32_t { kClip = 1, kIn = 2, kOut = 4, kLevels = 8, kEffect = 16, kKeyType = 32 };
        uint32_t given = 0;
        RecordRead record;
        Object([&](std::string_view field) {
            if (field == "clip") {
                Once(&given, kClip);
                record.clip = Integer(kInt16Min, kInt16Max);
            } else if (field == "in") {
                Once(&given, kIn);
                record.in = Integer(kInt32Min, kInt32Max);
            } else if (field == "out") {
                Once(&given, kOut);
                record.out = Integer(kInt32Min, kInt32Max);
            } else if (field == "levels") {
                Once(&given, kLevels);
                Levels(&record);
            } else if (field == "effect") {
                Once(&given, kEffect);
                Effect(&record);
            } else if (field == "keyType") {
                Once(&given, kKeyType);
                record.keyTypeGiven = true;
                record.keyType = Integer(kInt16Min, kInt16Max);
            } else {
                Stop();
            }
        });
        if ((given & (kClip | kIn | kOut)) != (kClip | kIn | kOut)) {
            Stop();
        }
        // Copied only when the record is whole. Its points already lie in points_, and the copied
        // index range still finds them.
        records_.push_back(record);
    }

    void Levels(RecordRead* record) {
        enum : uint32_t { kMax = 1, kPoints = 2 };
        uint32_t given = 0;
        record->levels = true;
        // Points of all the track's records lie one after another in points_. If earlier records
        // left 3 and this one brings 2, firstPoint is 3 and points becomes 2. This holds because
        // records do not nest and the points field can come only once.
        record->firstPoint = points_.size();
        Object([&](std::string_view field) {
            if (field == "max") {
                Once(&given, kMax);
                record->maxGiven = true;
                record->max = Integer(kInt16Min, kInt16Max);
            } else if (field == "points") {
                Once(&given, kPoints);
                Array(kMaxArrayElements, [&] {
                    // A point is an array of exactly two numbers, time then level; a third would
                    // meet the Take of the closing bracket and stop.
                    Take('[');
                    const int64_t time = Integer(kInt32Min, kInt32Max);
                    Take(',');
                    const int64_t level = Integer(kInt16Min, kInt16Max);
                    Take(']');
                    points_.push_back(PointRead{time, level});
                });
            } else {
                Stop();
            }
        });
        record->points = points_.size() - record->firstPoint;
    }

    void Effect(RecordRead* record) {
        enum : uint32_t { kCode = 1, kDirection = 2, kOptions = 4 };
        uint32_t given = 0;
        int64_t direction = 0;
        record->effect = true;
        Object([&](std::string_view field) {
            if (field == "code") {
                Once(&given, kCode);
                const std::string code = Bytes(String(), false);
                // The length is measured in stored bytes, after decoding. The check must come
                // before the copy, since code has room for four.
                if (code.size() > 4) {
                    Stop();
                }
                std::memcpy(record->code, code.data(), code.size());
            } else if (field == "direction") {
                Once(&given, kDirection);
                direction = Integer(0, 255);
            } else if (field == "options") {
                Once(&given, kOptions);
                const Text hex = String();
                if (!hex.plain) {
                    Stop();
                }
                size_t count = 0;
                // Holds the first digit of a byte until its second comes, with -1 for none
                // waiting. Spaces are skipped wherever they stand, even between the two digits.
                int high = -1;
                for (const char c : hex.raw) {
                    if (c == ' ') {
                        continue;
                    }
                    const int digit = HexValue(c);
                    // A seventh byte is stopped before it is written, so count never indexes past
                    // options[5]. A lone thirteenth digit passes here and is caught by the check
                    // after the loop.
                    if (digit < 0 || (high >= 0 && count == 6)) {
                        Stop();
                    }
                    if (high < 0) {
                        high = digit;
                    } else {
                        // The first digit makes the upper half: 1 and then F give 1 << 4 | 15,
                        // which is 31.
                        record->options[count++] = uint8_t(high << 4 | digit);
                        high = -1;
                    }
                }
                if (high >= 0 || count != 6) {
                    Stop();
                }
            } else {
                Stop();
            }
        });
        // The code is required. Direction and options exclude each other, because both set the
        // same six bytes.
        if ((given & kCode) == 0 || (given & (kDirection | kOptions)) == (kDirection | kOptions)) {
            Stop();
        }
        // Without options the bytes are built from the direction, which goes into the second: 3
        // gives 00 03 00 00 00 00. With no direction either, all six are zero.
        if ((given & kOptions) == 0) {
            std::memset(record->options, 0, sizeof record->options);
            record->options[1] = uint8_t(direction);
        }
    }

    // The next character to read; it never passes end_, which is one past the last. The text's end
    // is found by that comparison, not by a closing zero.
    const char* p_;
    const char* end_;
    ChunkHandle root_ = 0, trackBin_ = 0, clipBin_ = 0, fileBin_ = 0;
    std::vector<FileRead> files_;
    std::vector<RecordRead> records_;  // of the track being read
    std::vector<PointRead> points_;    // of its records' levels
};

}  // namespace

// Returns true with read filled and the tree built, or false with neither changed by the attempt
// to keep, so that another reader can start afresh.
bool ReadFriendlyText(const std::string& text, FriendlyText* read) {
    if (text.size() > kMaxDocumentBytes) {
        return false;
    }
    // Must be worked out before the reader adds anything: it is the token the next chunk is
    // expected to get, and so marks where removal begins after a failed read.
    const auto first = ChunkHandle(ChunkCount() + 1);
    try {
        Reader(text).Document(read);
        return true;
    } catch (const GiveUp&) {
    } catch (const DocumentFault&) {
    } catch (...) {
        // Other exceptions, such as running out of memory, are not a matter of the text, so they
        // are passed on once the partial tree has been removed.
        RemoveChunksFrom(first);
        throw;
    }
    // Reached after GiveUp or DocumentFault, whose handlers are empty. Root, bins and everything
    // added under them go, and the result is reset so that no half-read name, rate or module list
    // is left.
    RemoveChunksFrom(first);
    *read = FriendlyText{};
    return false;
}

}  // namespace host::documents
