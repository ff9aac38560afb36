// SPDX-License-Identifier: Apache-2.0
// ex-sony fuzzing
// Seeds of the fuzz targets made from the timelines the tests use, and export inputs shown
// as documents again.
//
//   export_seeds OUTPUT_FOLDER TIMELINE...         export seeds: each timeline's chunk tree
//                                                  with three sets of dialog answers
//   export_seeds --lists OUTPUT_FOLDER TIMELINE... decode seeds: the EDLs those seeds export
//   export_seeds --documents OUTPUT_FOLDER FILE... document seeds: the timeline document
//                                                  each CMX list or OpenTimelineIO timeline
//                                                  imports as
//   export_seeds --show INPUT                      the input's answers, then its tree as a
//                                                  document in the raw form
//
// A timeline is a timeline document, a CMX list or an OpenTimelineIO timeline. One that does
// not load is skipped with a message (the tests use some that are meant not to load).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <sstream>
#include <utility>

#include "document/loader.h"
#include "host/chunk_tree.h"
#include "host/host.h"
#include "import/import_file.h"
#include "import/load_timeline.h"
#include "tests/reliability/fuzz_inputs.h"

namespace {

uint8_t FrameRateChoice(int16_t frameRate) {
    switch (frameRate) {
        case 30:
            return 0;
        case 25:
            return 1;
        case 24:
            return 2;
        default:
            return uint8_t(frameRate);
    }
}

nlohmann::ordered_json RawChunk(ChunkHandle chunk) {
    const uint8_t* header = HostChunkHeader(chunk);
    nlohmann::ordered_json node;
    std::string id(reinterpret_cast<const char*>(header + 8), 4);
    for (char& c : id) {
        c = c >= 0x20 && c < 0x7F ? c : '?';
    }
    node["id"] = id;
    node["key"] = int32_t(uint32_t(header[12]) | uint32_t(header[13]) << 8 |
                          uint32_t(header[14]) << 16 | uint32_t(header[15]) << 24);
    std::string payload;
    for (uint8_t byte : host::ChunkPayload(chunk)) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02X", byte);
        payload += payload.empty() ? hex : std::string(" ") + hex;
    }
    node["payload"] = payload;
    node["children"] = nlohmann::ordered_json::array();
    for (ChunkHandle child : host::ChildrenOf(chunk)) {
        node["children"].push_back(RawChunk(child));
    }
    return node;
}

int Show(const char* path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>()};
    const fuzzing::ExportInput input = fuzzing::DecodeExportInput(bytes.data(), bytes.size());
    std::printf("choices 0x%02X, frame rate choice %d, refused request %d\n", input.choices,
                input.frameRate, input.refuseRequest);
    std::printf("title \"%s\", start \"%s\"\n", input.title.c_str(), input.start.c_str());
    host::Reset();
    const ChunkHandle root = fuzzing::BuildChunkTree(input.tree);
    nlohmann::ordered_json document;
    document["frameRate"] = 30;
    document["modules"] = input.modules;
    if (root != 0) {
        document["root"] = RawChunk(root);
    }
    std::cout << document.dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return 0;
}

// Create B-roll, separate file, audio follows video, keys; B-roll in the main file, audio
// separately, audio level notes; no B-roll, audio at end, drop frame, both notes.
constexpr uint8_t kVariants[] = {0x80 | 1 | 2 | 0 << 3 | 2 << 5, 0x80 | 1 | 1 << 3 | 1 << 5,
                                 4 | 2 << 3 | 3 << 5};

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

/// The timeline's export input without its dialog answers; throws when it does not load.
fuzzing::ExportInput InputOf(const std::string& path) {
    std::ostringstream warnings;
    const cli::LoadedTimeline loaded = cli::LoadTimeline(path, {}, warnings);
    fuzzing::ExportInput input;
    input.frameRate = FrameRateChoice(loaded.document.frameRate);
    input.title = loaded.document.name.substr(0, 255);
    input.start = loaded.proposedStart.value_or("01:00:00:00");
    input.modules = loaded.document.modules;
    input.tree = fuzzing::EncodeChunkTree(loaded.document.root);
    return input;
}

/// The seeds of one timeline in `output`: the export inputs, or the EDLs they export.
int WriteSeeds(const std::filesystem::path& output, const std::string& path, bool lists) {
    fuzzing::ExportInput input = InputOf(path);
    const std::string stem = std::filesystem::path(path).stem().string();
    int written = 0;
    for (size_t v = 0; v < sizeof kVariants; ++v) {
        input.choices = kVariants[v];
        const std::string name = stem + "-" + std::to_string(v);
        if (!lists) {
            WriteFile(output / name, fuzzing::EncodeExportInput(input));
            ++written;
            continue;
        }
        const std::filesystem::path folder = output / ("." + name);
        std::filesystem::create_directories(folder);
        const fuzzing::ExportRun run = fuzzing::RunExport(input, folder.string());
        std::filesystem::remove_all(folder);
        for (const auto& [file, bytes] :
             {std::pair{".EDL", &run.mainFile}, std::pair{".BREEL", &run.brollFile}}) {
            if (!bytes->empty()) {
                WriteFile(output / (name + file), *bytes);
                ++written;
            }
        }
    }
    return written;
}

/// The document an imported file makes, as a document seed; none for a timeline document.
int WriteDocument(const std::filesystem::path& output, const std::string& path) {
    const std::optional<cli::ImportResult> imported = cli::ImportFile(path, {});
    if (!imported) {
        return 0;
    }
    const std::string text = imported->document.dump(1);
    std::ofstream(output / (std::filesystem::path(path).filename().string() + ".json"),
                  std::ios::binary)
        << text;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--show") {
        return Show(argv[2]);
    }
    int first = 1;
    const std::string mode = argc > 1 && argv[1][0] == '-' ? argv[first++] : "";
    if (argc - first < 1 || (mode != "" && mode != "--lists" && mode != "--documents")) {
        std::fprintf(stderr,
                     "usage: export_seeds [--lists | --documents] OUTPUT_FOLDER TIMELINE...\n"
                     "       export_seeds --show INPUT\n");
        return 2;
    }
    const std::filesystem::path output = argv[first];
    std::filesystem::create_directories(output);
    int written = 0;
    for (int i = first + 1; i < argc; ++i) {
        host::Reset();
        host::SetMessageSink(nullptr);
        try {
            written += mode == "--documents" ? WriteDocument(output, argv[i])
                                             : WriteSeeds(output, argv[i], mode == "--lists");
        } catch (const std::exception& error) {
            std::fprintf(stderr, "export_seeds: skipped %s: %s\n", argv[i], error.what());
        }
    }
    std::printf("export_seeds: %d seeds in %s\n", written, output.c_str());
    return 0;
}
