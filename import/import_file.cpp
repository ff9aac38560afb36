// ex-sony importers
// A CMX 3600 list or an OpenTimelineIO timeline read from a file into a timeline document.
#include "import/import_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/host.h"
#include "import/cmx_rate.h"

namespace cli {

namespace {

// Larger files are refused before they are read (the size a timeline document may have).
constexpr uintmax_t kLargestFile = uintmax_t(256) << 20;

std::string ReadFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        throw ImportError(path, "", "is a directory");
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw ImportError(path, "", std::string("cannot be read: ") + std::strerror(errno));
    }
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > kLargestFile) {
        throw ImportError(path, "", "is larger than 256 MiB");
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        throw ImportError(path, "", "cannot be read");
    }
    return text.str();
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
    const CmxRateChoice choice = ChooseCmxRate(text);
    ImportResult result = ImportCmx(text, documentName, CmxOptions{choice.rate, options.lenient});
    result.notes.insert(result.notes.begin(), choice.reason);
    return result;
}

std::optional<ImportResult> ImportFile(const std::string& path, const ImportOptions& options) {
    const std::string text = ReadFile(path);
    const ImportKind kind = RecogniseImport(text);
    if (kind == ImportKind::None) {
        return std::nullopt;
    }
    return ImportText(text, kind, path, options);
}

}  // namespace cli
