// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A CMX 3600 list or an OpenTimelineIO timeline read from a file into a timeline document.
#include "import/import_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "host/host.h"
#include "import/cmx_rate.h"

namespace cli {

namespace {

// The size a timeline document may have; a larger input is refused while it is read, so a
// pipe or an endless device is refused too.
constexpr size_t kLargestFile = size_t(64) << 20;

// Room left after the text: the timeline reader's JSON parser reads a text in place when at
// least 64 bytes of the string's storage follow it, and copies it otherwise.
constexpr size_t kRoomAfterText = 64;

std::string ReadFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw ImportError(path, "", "is a directory");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ImportError(path, "", std::string("cannot be read: ") + std::strerror(errno));
    }
    std::string text;
    std::vector<char> piece(size_t(1) << 16);
    while (in.read(piece.data(), std::streamsize(piece.size())) || in.gcount() > 0) {
        text.append(piece.data(), size_t(in.gcount()));
        if (text.size() > kLargestFile) {
            throw ImportError(path, "", "is larger than 64 MiB");
        }
    }
    if (in.bad()) {
        throw ImportError(path, "", "cannot be read");
    }
    text.reserve(text.size() + kRoomAfterText);
    return text;
}

}  // namespace

ImportResult ImportText(const std::string& text, ImportKind kind, const std::string& documentName,
                        const ImportOptions& options) {
    if (kind == ImportKind::Sony) {
        SonyImportOptions sony;
        sony.read.rate = options.rate;
        sony.lenient = options.lenient;
        if (options.wipeCodes) {
            try {
                sony.read.wipeCodes = host::ReadWipeCodeFile(*options.wipeCodes);
            } catch (const std::runtime_error& error) {
                throw ImportError("--wipe-codes", "", error.what());
            }
        }
        if (options.brollList) {
            sony.broll = ReadFile(*options.brollList);
            sony.brollName = *options.brollList;
        }
        return ImportSony(text, documentName, sony);
    }
    if (kind == ImportKind::Otio) {
        return ImportOtio(text, documentName, OtioOptions{options.rate});
    }
    if (options.rate) {
        return ImportCmx(text, documentName, CmxOptions{*options.rate, options.lenient});
    }
    const ListRateChoice choice = ChooseCmxRate(text);
    ImportResult result = ImportCmx(text, documentName, CmxOptions{choice.rate, options.lenient});
    result.notes.insert(result.notes.begin(), choice.reason);
    return result;
}

std::string ReadInputFile(const std::string& path) {
    return InputText(ReadFile(path), path);
}

std::optional<ImportResult> ImportFile(const std::string& path, const ImportOptions& options) {
    const std::string text = ReadInputFile(path);
    const ImportKind kind = RecogniseImport(text);
    if (kind == ImportKind::None) {
        return std::nullopt;
    }
    return ImportText(text, kind, path, options);
}

}  // namespace cli
