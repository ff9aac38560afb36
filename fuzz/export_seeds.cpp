// ex-sony fuzzing
// Seeds of the export target made from timeline documents, and export inputs shown as
// documents again.
//
//   export_seeds OUTPUT_FOLDER DOCUMENT.json...   each document's chunk tree with three sets
//                                                 of dialog answers
//   export_seeds --show INPUT                     the input's answers, then its tree as a
//                                                 document in the raw form
//
// A document that does not load is skipped with a message (test documents include some
// that are meant not to load).

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "document/loader.h"
#include "host/chunk_tree.h"
#include "host/host.h"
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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--show") {
        return Show(argv[2]);
    }
    if (argc < 2) {
        std::fprintf(stderr,
                     "usage: export_seeds OUTPUT_FOLDER DOCUMENT.json...\n"
                     "       export_seeds --show INPUT\n");
        return 2;
    }
    const std::filesystem::path output = argv[1];
    std::filesystem::create_directories(output);
    // Create B-roll, separate file, audio follows video, keys; B-roll in the main file,
    // audio separately, audio level notes; no B-roll, audio at end, drop frame, both notes.
    const uint8_t variants[] = {0x80 | 1 | 2 | 0 << 3 | 2 << 5, 0x80 | 1 | 1 << 3 | 1 << 5,
                                4 | 2 << 3 | 3 << 5};
    int written = 0;
    for (int i = 2; i < argc; ++i) {
        host::Reset();
        host::SetMessageSink(nullptr);
        try {
            const host::Document document = host::LoadDocument(argv[i]);
            fuzzing::ExportInput input;
            input.frameRate = FrameRateChoice(document.frameRate);
            input.title = document.name.substr(0, 255);
            input.start = "01:00:00:00";
            input.modules = document.modules;
            input.tree = fuzzing::EncodeChunkTree(document.root);
            for (size_t v = 0; v < sizeof variants; ++v) {
                input.choices = variants[v];
                const std::filesystem::path seed =
                    output /
                    (std::filesystem::path(argv[i]).stem().string() + "-" + std::to_string(v));
                const std::vector<uint8_t> bytes = fuzzing::EncodeExportInput(input);
                std::ofstream(seed, std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes.data()),
                           std::streamsize(bytes.size()));
                ++written;
            }
        } catch (const std::exception& error) {
            std::fprintf(stderr, "export_seeds: skipped: %s\n", error.what());
        }
    }
    std::printf("export_seeds: %d seeds in %s\n", written, output.c_str());
    return 0;
}
