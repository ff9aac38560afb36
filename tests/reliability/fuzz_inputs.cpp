// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// One input of each fuzz target, run the way the target runs it.

#include "tests/reliability/fuzz_inputs.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "cli/decode_command.h"
#include "dialog/script.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "shell/export_request.h"
#include "tests/reliability/chain_check.h"

namespace fuzzing {

namespace {

// A stored byte is an index into this table, so the order is part of the input format: moving or
// inserting an entry changes what every kept input builds. Even appending one shifts the bytes
// above the table, which wrap round by its size.
constexpr std::array<const char*, 20> kChunkIds = {
    "BLOK", "TRKB", "CLPB", "FILB", "TRAK", "TREC", "CLIP", "FILE", "REEL", "TIMB",
    "DOSF", "RATE", "FSUP", "FAUD", "AMAP", "RBND", "RPNT", "FXOP", "FXDF", "OVER"};
// Tested before the index wraps, since 255 mod 20 would otherwise pick entry 15.
constexpr uint8_t kRawId = 255;
// As a signed byte this is -128, so a key of -128 has no short form and takes the four-byte one.
constexpr uint8_t kWideKey = 0x80;
constexpr uint8_t kWideLength = 255;
constexpr size_t kMaxDepth = 32;
constexpr size_t kMaxChunks = size_t(1) << 20;
constexpr int16_t kInstance = 7;

/// The 32-bit id of four characters, as chunk headers hold it.
uint32_t IdOf(const char* id) {
    // Going through uint8_t first keeps a character above 0x7F from sign-extending over the other
    // bytes. The first character lands lowest: "BLOK" gives 0x4B4F4C42.
    return uint32_t(uint8_t(id[0])) | uint32_t(uint8_t(id[1])) << 8 |
           uint32_t(uint8_t(id[2])) << 16 | uint32_t(uint8_t(id[3])) << 24;
}

/// Reads the bytes of an input in order; past the end every read gives zeros.
class Reader {
  public:
    // Only the pointer is kept, so the bytes must outlive the reader.
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool AtEnd() const { return at_ >= size_; }
    uint8_t Byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t Word() {
        // The low byte is read in its own statement because the operands of | have no fixed order
        // of evaluation; in one expression the two reads could swap.
        const uint16_t low = Byte();
        return uint16_t(low | Byte() << 8);
    }
    uint32_t Long() {
        const uint32_t low = Word();
        return low | uint32_t(Word()) << 16;
    }
    std::string Text(size_t length) {
        // Cuts the length to what is left, so at_ never passes size_: with 10 bytes and at_ at 7,
        // asking for 5 gives 3. Callers may therefore pass any length straight from the input.
        length = std::min(length, size_ - std::min(at_, size_));
        std::string text(reinterpret_cast<const char*>(data_ + at_), length);
        at_ += length;
        return text;
    }

  private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

// Writes the low 16 bits and drops the rest, which PutLong relies on when it passes the whole
// value first. 0x12345678 comes out as 78 56 34 12.
void PutWord(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutLong(std::vector<uint8_t>& out, uint32_t value) {
    PutWord(out, value);
    PutWord(out, value >> 16);
}

void PutText(std::vector<uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
}

/// Builds the encoded tree into the host's chunk tree; the root's token, 0 for none.
class TreeBuilder {
  public:
    explicit TreeBuilder(const std::vector<uint8_t>& tree) : in_(tree.data(), tree.size()) {}

    ChunkHandle Build() { return Chunk(0, 0); }

  private:
    // Reads one chunk and then, by recursion, its children, so the bytes are in pre-order. The
    // order of the reads here must match the order of the writes in EncodeChunk.
    ChunkHandle Chunk(ChunkHandle parent, size_t depth) {
        // Once the chunk limit is reached nothing more is read, and the loops of the callers just
        // run out their counts.
        if (in_.AtEnd() || chunks_ >= kMaxChunks) {
            return 0;
        }
        // From here on a chunk is made even if the input ends inside it, because missing fields
        // read as zero. The single byte 4 gives a TRAK chunk with key 0, no payload and no
        // children.
        const uint8_t idByte = in_.Byte();
        const uint32_t id = idByte == kRawId ? in_.Long() : ChunkId(idByte);
        const uint8_t keyByte = in_.Byte();
        // The cast to int8_t restores the sign of a short key: byte 0xFF is key -1.
        const int32_t key = keyByte == kWideKey ? int32_t(in_.Long()) : int8_t(keyByte);
        const uint8_t lengthByte = in_.Byte();
        const size_t length = lengthByte == kWideLength ? in_.Word() : lengthByte;
        const std::string payload = in_.Text(length);
        const ChunkHandle chunk =
            host::AddChunk(parent, id, key, std::vector<uint8_t>(payload.begin(), payload.end()));
        ++chunks_;
        const uint8_t countByte = in_.Byte();
        const size_t children = countByte == kWideLength ? in_.Word() : countByte;
        // The root has depth 0, so the deepest chunk has depth 31, which also bounds the
        // recursion. Children declared below that are not skipped: their bytes are read next as
        // chunks of a level further up. The end test keeps a count of 65535 from adding empty
        // chunks after the input runs out.
        for (size_t i = 0; i < children && depth + 1 < kMaxDepth && !in_.AtEnd(); ++i) {
            Chunk(chunk, depth + 1);
        }
        return chunk;
    }

    static uint32_t ChunkId(uint8_t index) { return IdOf(kChunkIds[index % kChunkIds.size()]); }

    Reader in_;
    size_t chunks_ = 0;
};

// Mirrors TreeBuilder::Chunk but sets no depth or chunk limit of its own, so a tree beyond those
// limits does not decode back to the same tree.
void EncodeChunk(ChunkHandle chunk, std::vector<uint8_t>& out) {
    const uint8_t* header = HostChunkHeader(chunk);
    // In the chunk header the id is the four bytes at offset 8 and the key the four after it, low
    // byte first.
    const uint32_t id = IdOf(reinterpret_cast<const char*>(header + 8));
    const auto key = int32_t(uint32_t(header[12]) | uint32_t(header[13]) << 8 |
                             uint32_t(header[14]) << 16 | uint32_t(header[15]) << 24);
    // Stays at the escape value when the table has no such id, and the four id bytes then follow.
    uint8_t index = kRawId;
    for (size_t i = 0; i < kChunkIds.size(); ++i) {
        if (id == IdOf(kChunkIds[i])) {
            index = uint8_t(i);
        }
    }
    out.push_back(index);
    if (index == kRawId) {
        PutLong(out, id);
    }
    // The last test shuts out -128, whose byte is the escape itself. It is written as 80 80 FF FF
    // FF, while -1 is the single byte FF.
    if (key >= INT8_MIN && key <= INT8_MAX && uint8_t(int8_t(key)) != kWideKey) {
        out.push_back(uint8_t(int8_t(key)));
    } else {
        out.push_back(kWideKey);
        PutLong(out, uint32_t(key));
    }
    std::vector<uint8_t> payload = host::ChunkPayload(chunk);
    // Trimmed before the length is written, so that the 16-bit length and the bytes after it
    // agree.
    payload.resize(std::min<size_t>(payload.size(), UINT16_MAX));
    // A length of 254 still fits one byte; 255 is written as FF FF 00. The child count below
    // follows the same rule.
    if (payload.size() < kWideLength) {
        out.push_back(uint8_t(payload.size()));
    } else {
        out.push_back(kWideLength);
        PutWord(out, uint32_t(payload.size()));
    }
    out.insert(out.end(), payload.begin(), payload.end());
    std::vector<ChunkHandle> children = host::ChildrenOf(chunk);
    children.resize(std::min<size_t>(children.size(), UINT16_MAX));
    if (children.size() < kWideLength) {
        out.push_back(uint8_t(children.size()));
    } else {
        out.push_back(kWideLength);
        PutWord(out, uint32_t(children.size()));
    }
    for (ChunkHandle child : children) {
        EncodeChunk(child, out);
    }
}

int16_t FrameRateOf(uint8_t choice) {
    switch (choice) {
        case 0:
            return 30;
        case 1:
            return 25;
        case 2:
            return 24;
        default:
            return choice;
    }
}

/// The dialog's answers, in the order a user would give them.
host::DialogScript ScriptFor(const ExportInput& input, int16_t frameRate) {
    using Kind = host::DialogAction::Kind;
    // The last entry is repeated so that all four values of the two bits have an answer.
    static const char* const kAudio[] = {"Audio Follows Video", "Audio Separately", "Audio At End",
                                         "Audio At End"};
    static const char* const kLevelNotes[] = {"None", "Audio Only", "Keys Only", "Audio and Keys"};
    const bool broll = (input.choices & 1) != 0;
    host::DialogScript script;
    if ((input.choices & 0x80) != 0) {
        script.actions.push_back({Kind::Type, 10, input.title, false, "title"});
    }
    if (!input.start.empty()) {
        script.actions.push_back({Kind::Type, 11, input.start, false, "start"});
    }
    // Bit 2 has an effect only at 30 frames; at other rates the script leaves the drop frame box
    // alone.
    if (frameRate == 30) {
        script.actions.push_back({Kind::Check, 14, "", (input.choices & 4) != 0, "drop frame"});
    }
    script.actions.push_back({Kind::Check, 17, "", broll, "B-roll"});
    // The separate-file box is scripted only after B-roll has been checked; without B-roll, bit 1
    // is ignored.
    if (broll) {
        script.actions.push_back({Kind::Check, 18, "", (input.choices & 2) != 0, "separate"});
    }
    // For choices 0x88, bits 3-4 give 1, "Audio Separately", and bits 5-6 give 0, "None".
    script.actions.push_back({Kind::Choose, 15, kAudio[(input.choices >> 3) & 3], false, "audio"});
    script.actions.push_back(
        {Kind::Choose, 16, kLevelNotes[(input.choices >> 5) & 3], false, "level notes"});
    return script;
}

// A file that cannot be opened gives an empty vector, the same as an empty file.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// A temporary folder of this process, removed when the process ends.
struct ProcessFolder {
    std::filesystem::path path;

    ProcessFolder() {
        // A mutable string, because mkdtemp writes the name it chose over the X's in place.
        std::string pattern =
            (std::filesystem::temp_directory_path() / "ex-sony-fuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::abort();
        }
        path = pattern;
    }
    ~ProcessFolder() {
        // The error_code form does not throw on a file system error, which would end the process
        // from inside a destructor. After std::abort this destructor does not run, so a run that
        // aborts leaves its folder behind.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
};

/// A folder for the stored choices, emptied before each export so that every export starts
/// from the first-run choices.
std::filesystem::path FreshPreferencesFolder() {
    // Made on the first call and kept for the process; only the subfolder is renewed for each
    // export.
    static const ProcessFolder folder;
    const std::filesystem::path preferences = folder.path / "preferences";
    std::error_code ignored;
    std::filesystem::remove_all(preferences, ignored);
    std::filesystem::create_directories(preferences, ignored);
    return preferences;
}

[[noreturn]] void Abort(const std::vector<std::string>& faults) {
    for (const std::string& fault : faults) {
        std::fprintf(stderr, "export fault: %s\n", fault.c_str());
    }
    std::abort();
}

}  // namespace

namespace {

/// The chunk tree under a chunk as text: ids, keys, payloads and children, in order.
void DumpTree(ChunkHandle chunk, std::string* out) {
    const uint8_t* header = HostChunkHeader(chunk);
    // Takes id and key in one go, as raw bytes. With the payload's length in front of it and
    // brackets round the children, two different trees cannot give the same text.
    out->append(reinterpret_cast<const char*>(header) + 8, 8);
    const std::vector<uint8_t> payload = host::ChunkPayload(chunk);
    out->append(std::to_string(payload.size()) + ":");
    out->append(payload.begin(), payload.end());
    out->push_back('(');
    for (ChunkHandle child : host::ChildrenOf(chunk)) {
        DumpTree(child, out);
    }
    out->push_back(')');
}

/// What loading the text gives: the document's fields and tree, or the refusal.
std::string DocumentOutcome(const std::string& text, bool plain) {
    // Each reading starts from a reset host, so the second of two compared readings owes nothing
    // to the first.
    host::Reset();
    host::ReadDocumentsThePlainWay(plain);
    std::string outcome;
    try {
        const host::Document document = host::ParseDocument(text, "fuzz.json");
        outcome = document.name + "/" + std::to_string(document.frameRate) + "/";
        for (const auto& [reference, name] : document.modules) {
            outcome += reference + "=" + name + "/";
        }
        DumpTree(document.root, &outcome);
    } catch (const host::DocumentError& error) {
        // A refusal must say where: the message names the document.
        if (std::string(error.what()).rfind("fuzz.json: ", 0) != 0) {
            std::fprintf(stderr, "refusal without its document: %s\n", error.what());
            std::abort();
        }
        // The message becomes part of the outcome, so both readers must refuse a document in the
        // same words, not merely both refuse it.
        outcome = std::string("refused: ") + error.what();
    }
    host::ReadDocumentsThePlainWay(false);
    return outcome;
}

}  // namespace

void RunDocumentInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Read straight into the chunk tree where it can be, or else the plain way: the document
    // or its refusal must be the plain reader's.
    const std::string straight = DocumentOutcome(text, false);
    // The second reading resets the host, which is why the first is held as text and not as a
    // tree.
    if (straight != DocumentOutcome(text, true)) {
        std::fprintf(stderr, "read straight, the document differs from the plain reading: %s\n",
                     straight.c_str());
        std::abort();
    }
    host::Reset();
}

void RunDecodeInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<std::string> problems;
    const std::string text = cli::DecodeEdl(bytes, &problems);
    if (!bytes.empty() && text.empty()) {
        std::fprintf(stderr, "%zu bytes decoded to no text\n", bytes.size());
        std::abort();
    }
}

ExportInput DecodeExportInput(const uint8_t* data, size_t size) {
    Reader in(data, size);
    ExportInput input;
    input.choices = in.Byte();
    input.frameRate = in.Byte();
    input.refuseRequest = in.Word();
    input.title = in.Text(in.Byte());
    input.start = in.Text(in.Byte());
    const uint8_t modules = in.Byte();
    for (uint8_t i = 0; i < modules && !in.AtEnd(); ++i) {
        // The reference is read in its own statement: in a single assignment C++17 evaluates the
        // right side first and would read the name before it. A repeated reference keeps the last
        // name.
        std::string reference = in.Text(in.Byte());
        input.modules[reference] = in.Text(in.Word());
    }
    // The full input size is more than can be left, so Text cuts it to the whole remainder.
    const std::string tree = in.Text(size);
    input.tree.assign(tree.begin(), tree.end());
    return input;
}

std::vector<uint8_t> EncodeExportInput(const ExportInput& input) {
    std::vector<uint8_t> out = {input.choices, input.frameRate};
    PutWord(out, input.refuseRequest);
    out.push_back(uint8_t(std::min<size_t>(input.title.size(), 255)));
    PutText(out, input.title.substr(0, 255));
    out.push_back(uint8_t(std::min<size_t>(input.start.size(), 255)));
    PutText(out, input.start.substr(0, 255));
    out.push_back(uint8_t(std::min<size_t>(input.modules.size(), 255)));
    size_t written = 0;
    for (const auto& [reference, name] : input.modules) {
        // Stops after 255 entries to agree with the count byte written above.
        if (written++ == 255) {
            break;
        }
        out.push_back(uint8_t(std::min<size_t>(reference.size(), 255)));
        PutText(out, reference.substr(0, 255));
        PutWord(out, uint32_t(std::min<size_t>(name.size(), UINT16_MAX)));
        PutText(out, name.substr(0, UINT16_MAX));
    }
    out.insert(out.end(), input.tree.begin(), input.tree.end());
    return out;
}

ChunkHandle BuildChunkTree(const std::vector<uint8_t>& tree) {
    return TreeBuilder(tree).Build();
}

std::vector<uint8_t> EncodeChunkTree(ChunkHandle root) {
    std::vector<uint8_t> out;
    // A token without a header gives no bytes, which BuildChunkTree turns back into 0.
    if (HostChunkHeader(root) != nullptr) {
        EncodeChunk(root, out);
    }
    return out;
}

ExportRun RunExport(const ExportInput& input, const std::string& folder) {
    ExportRun run;
    host::Reset();
    ResetChainChecks();
    // The sink holds a reference to the local run, so it must be taken out again before this
    // function returns.
    host::SetMessageSink([&run](const host::ShownMessage& shown) {
        run.outOfMemoryBoxes += shown.kind == "message box" && shown.text == "Out of Memory";
    });
    host::SetPreferencesDir(FreshPreferencesFolder().string());
    host::RegisterModule(kInstance, &XRESOURCES);
    HostSetResourceModule(kInstance);
    LibMain(kInstance, 0, 0, "");
    const int16_t frameRate = FrameRateOf(input.frameRate);
    host::SetFrameRate(frameRate);
    host::SetEffectModules(input.modules);
    const ChunkHandle root = BuildChunkTree(input.tree);

    const std::filesystem::path mainPath =
        folder.empty() ? "/dev/null" : std::filesystem::path(folder) / "FUZZ.EDL";
    const std::filesystem::path brollPath =
        folder.empty() ? "/dev/null" : std::filesystem::path(folder) / "FUZZ.BREEL";
    // The queue order matters: the main EDL's path comes first, the B-roll's second.
    host::QueueSaveAnswer(mainPath.string());
    host::QueueSaveAnswer(brollPath.string());
    auto outcome = std::make_shared<host::DialogOutcome>();
    host::SetDialogRunner(host::ScriptedDialogRunner(ScriptFor(input, frameRate), outcome));

    HostHandle timeline = HostNewHandle(sizeof(ChunkHandle));
    *static_cast<ChunkHandle*>(*timeline) = root;
    ExportRequest request{timeline, frameRate, "Fuzz"};
    ExportRequest* handle = &request;
    // Counted and armed only after the set-up, so that request 1 is the first one made by the
    // export and not one of the harness.
    const int64_t before = host::Memory().requests;
    host::RefuseRequest(input.refuseRequest);
    host::RefuseAbove(input.refuseAbove);
    run.result = XEXPORT(0, &handle);
    // Disarmed straight after the export, so that the refusals cannot touch the clean-up and
    // checks below.
    host::RefuseRequest(0);
    host::RefuseAbove(-1);
    run.requests = host::Memory().requests - before;
    run.dialogShown = outcome->ran;
    run.notices = host::Notices();
    // The harness's own handle must go before the live counts are read, or every run would report
    // it as not given back.
    HostDisposeHandle(timeline);

    const host::MemoryStats memory = host::Memory();
    if (memory.liveBlocks != 0 || memory.liveHandles != 0) {
        run.faults.push_back(std::to_string(memory.liveBlocks) + " blocks and " +
                             std::to_string(memory.liveHandles) + " handles not given back");
    }
    if (host::OpenFileCount() != 0) {
        run.faults.push_back(std::to_string(host::OpenFileCount()) + " files left open");
    }
    for (const std::string& fault : ChainCheckResults().faults) {
        run.faults.push_back(fault);
    }
    if (!folder.empty()) {
        run.mainFile = FileBytes(mainPath);
        run.brollFile = FileBytes(brollPath);
    }
    host::SetDialogRunner(nullptr);
    host::SetMessageSink(nullptr);
    return run;
}

void RunExportInput(const uint8_t* data, size_t size) {
    // With no folder both EDLs go to /dev/null and are not read back; only the faults count here.
    const ExportRun run = RunExport(DecodeExportInput(data, size), "");
    if (!run.faults.empty()) {
        Abort(run.faults);
    }
}

}  // namespace fuzzing
