// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The reel names of a loaded timeline as the list will show them.
#include "cli/list_reels.h"

#include <algorithm>
#include <map>
#include <set>
#include <span>

#include "host/chunk_tree.h"
#include "import/document_text.h"
#include "import/printable_text.h"
#include "shell/host_services.h"

namespace cli {

namespace {

// The export reads this many bytes of a reel name and keeps at most kListReelLength.
constexpr size_t kReelBytes = 16;
constexpr size_t kListReelLength = 15;
// The transition track: its records' clips are effects, not sources.
constexpr int32_t kTransitionTrack = 3;

// The number sits in header bytes 12 to 15, lowest byte first, so 05 00 00 00 gives 5. The bytes
// are joined as unsigned values because a shift into the top bit of a signed one could overflow.
int32_t KeyOf(ChunkHandle chunk) {
    const uint8_t* header = HostChunkHeader(chunk);
    return int32_t(uint32_t(header[12]) | uint32_t(header[13]) << 8 | uint32_t(header[14]) << 16 |
                   uint32_t(header[15]) << 24);
}

// Lowest byte first and signed: FE FF gives -2. A payload shorter than two bytes gives 0, which
// callers cannot tell from a stored 0.
int16_t First16(std::span<const uint8_t> payload) {
    return payload.size() < 2 ? 0 : int16_t(uint16_t(payload[0] | payload[1] << 8));
}

// Collected in the host's index order. An index for which the host finds nothing is left out, so
// the result holds no zero handle and may be shorter than the count.
std::vector<ChunkHandle> Children(ChunkHandle parent, const char (&id)[5]) {
    std::vector<ChunkHandle> children;
    const int32_t count = HostCountChunks(ChunkId(id), parent);
    for (int32_t i = 0; i < count; ++i) {
        if (const ChunkHandle child = HostFindChunk(ChunkId(id), -1, i, parent)) {
            children.push_back(child);
        }
    }
    return children;
}

ChunkHandle Bin(const host::Document& document, const char (&id)[5]) {
    return HostFindChunk(ChunkId(id), 0, -1, document.root);
}

// Gives 0 for a file without a reel name; both callers test for that before they read the payload.
ChunkHandle ReelChunk(ChunkHandle file) {
    return HostFindChunk(ChunkId("REEL"), 0, -1, file);
}

// The bytes are copied unchanged, a zero byte included, so the copy stays valid after the chunk's
// payload is replaced.
std::string ReelText(ChunkHandle reel) {
    const std::vector<uint8_t> payload = host::ChunkPayload(reel);
    return std::string(payload.begin(), payload.end());
}

/// Windows-1252 bytes as UTF-8, for messages.
std::string Utf8(const std::string& bytes) {
    // Code points for bytes 0x80 to 0x9F, the range where Windows-1252 departs from Latin-1. The
    // five bytes it leaves unassigned (81, 8D, 8F, 90, 9D) map to themselves.
    static const char16_t kHigh[32] = {
        0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // Outside the table a byte is its own code point: E9 becomes C3 A9, while 80 goes through
        // the table to 20AC and becomes E2 82 AC. No code here exceeds FFFF, so three bytes are
        // the longest form needed.
        const char32_t code = byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte;
        if (code < 0x80) {
            text += char(code);
        } else if (code < 0x800) {
            text += char(0xC0 | (code >> 6));
            text += char(0x80 | (code & 0x3F));
        } else {
            text += char(0xE0 | (code >> 12));
            text += char(0x80 | ((code >> 6) & 0x3F));
            text += char(0x80 | (code & 0x3F));
        }
    }
    return PrintableText(text);
}

/// The files (by their 16-bit numbers) whose clips the records of the source tracks use.
std::set<int16_t> UsedFiles(const host::Document& document) {
    // Two steps: the records give clip numbers, then the clips with those numbers give file
    // numbers. A record starting 05 00 selects clip 5, and if that clip starts 02 00 the result
    // holds file 2.
    std::set<int16_t> clips;
    for (const ChunkHandle track : Children(Bin(document, "TRKB"), "TRAK")) {
        if (KeyOf(track) == kTransitionTrack) {
            continue;
        }
        for (const ChunkHandle record : Children(track, "TREC")) {
            clips.insert(First16(host::ChunkBytes(record)));
        }
    }
    std::set<int16_t> files;
    for (const ChunkHandle clip : Children(Bin(document, "CLPB"), "CLIP")) {
        // A record stores its clip number in 16 bits, so the clip's 32-bit key is narrowed the
        // same way before the two are compared.
        if (clips.count(int16_t(KeyOf(clip))) != 0) {
            files.insert(First16(host::ChunkBytes(clip)));
        }
    }
    return files;
}

}  // namespace

// "A12_C003_0815_XY" has 16 bytes and gives "A12_C003_0815_X". An empty name, or one that starts
// with a space or a zero byte, gives an empty string.
std::string ListReelName(const std::string& reel) {
    std::string name = reel.substr(0, std::min(reel.size(), kReelBytes));
    // The explicit length 2 keeps the zero byte in the set; built from the literal alone, the
    // string would end before it. With neither byte found, `end` is npos and the minimum below
    // ignores it.
    const size_t end = name.find_first_of(std::string(" \0", 2));
    name = name.substr(0, std::min({end, name.size(), kListReelLength}));
    AnsiUpperBuff(name.data(), uint16_t(name.size()));
    return name;
}

std::vector<std::string> RenameReels(const host::Document& document,
                                     const std::vector<ReelRename>& renames,
                                     const std::string& mapName, RenamedReels& renamed) {
    // The map points into `renames`, and those addresses also identify the used entries below.
    // emplace keeps the first entry for a key, so an earlier rename wins over a later one, and the
    // exact names, entered first, win over the imported spellings.
    std::map<std::string, const ReelRename*> bySource;
    for (const ReelRename& rename : renames) {
        bySource.emplace(rename.source, &rename);
    }
    // An imported list or timeline writes "CAM A" as CAM_A: the map may name it either way.
    for (const ReelRename& rename : renames) {
        bySource.emplace(importing::ReelName(rename.source), &rename);
    }
    std::set<const ReelRename*> used;
    for (const ChunkHandle file : Children(Bin(document, "FILB"), "FILE")) {
        const ChunkHandle reel = ReelChunk(file);
        if (reel == 0) {
            continue;
        }
        const std::string text = ReelText(reel);
        // The match is on the whole name, case included. Each file is looked up once, so renames
        // do not chain: with A to B and B to C, a file of reel A ends as B.
        const auto found = bySource.find(text);
        if (found != bySource.end()) {
            // The old name is kept under the file's chunk, which is how ReelCollisions later tells
            // apart reels that were given the same new name.
            renamed.emplace(file, text);
            host::SetChunkPayload(
                reel, std::vector<uint8_t>(found->second->list.begin(), found->second->list.end()));
            used.insert(found->second);
        }
    }
    std::vector<std::string> warnings;
    for (const ReelRename& rename : renames) {
        if (used.count(&rename) == 0) {
            warnings.push_back(mapName + ": line " + std::to_string(rename.line) +
                               ": the timeline has no reel \"" + Utf8(rename.source) +
                               "\" to rename");
        }
    }
    return warnings;
}

// Reads the names the chunks hold now, so it belongs after RenameReels and needs the map which
// that call filled.
std::vector<std::string> ReelCollisions(const host::Document& document,
                                        const RenamedReels& renamed) {
    const std::set<int16_t> used = UsedFiles(document);
    // Each list name with the different reels that become it, in file order: the name the
    // timeline gives a reel, and how a message shows it.
    struct Reel {
        std::string name;
        std::string shown;
    };
    // The map groups by list name but sorts its keys; `order` remembers when each name first
    // appeared, so that the warnings follow the files.
    std::map<std::string, std::vector<Reel>> byListName;
    std::vector<std::string> order;
    for (const ChunkHandle file : Children(Bin(document, "FILB"), "FILE")) {
        const ChunkHandle reel = ReelChunk(file);
        if (reel == 0 || used.count(int16_t(KeyOf(file))) == 0) {
            continue;
        }
        const std::string text = ReelText(reel);
        const std::string listName = ListReelName(text);
        if (listName.empty()) {
            continue;  // the export makes up a name of its own for it
        }
        // A renamed reel is identified by its earlier name. Two reels that the map sends to one
        // name therefore still count as different.
        const auto before = renamed.find(file);
        Reel entry{text, "\"" + Utf8(text) + "\""};
        if (before != renamed.end()) {
            entry = Reel{before->second,
                         "\"" + Utf8(before->second) + "\" (renamed " + Utf8(text) + ")"};
        }
        std::vector<Reel>& reels = byListName[listName];
        if (reels.empty()) {
            order.push_back(listName);
        }
        // Several files may come from one reel; it is entered once, so it never collides with
        // itself.
        if (std::none_of(reels.begin(), reels.end(),
                         [&](const Reel& r) { return r.name == entry.name; })) {
            reels.push_back(entry);
        }
    }
    std::vector<std::string> warnings;
    for (const std::string& listName : order) {
        const std::vector<Reel>& reels = byListName[listName];
        // Each pair is reported once: three reels under one list name give three warnings, a
        // single reel none.
        for (size_t a = 0; a < reels.size(); ++a) {
            for (size_t b = a + 1; b < reels.size(); ++b) {
                warnings.push_back("the reels " + reels[a].shown + " and " + reels[b].shown +
                                   " both become reel " + Utf8(listName) +
                                   " in the list (it keeps a reel name's first 15 characters "
                                   "up to its first space, in upper case): a conform would "
                                   "load one tape for both; rename them with --reel-map");
            }
        }
    }
    return warnings;
}

}  // namespace cli
