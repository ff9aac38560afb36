// ex-sony importers
// The timeline a command is given: a timeline document as it is, or a CMX 3600 list or an
// OpenTimelineIO timeline imported on the way.
#include "import/load_timeline.h"

#include "import/printable_text.h"

namespace cli {

LoadedTimeline LoadTimeline(const std::string& path, const ImportOptions& options,
                            std::ostream& err) {
    std::optional<ImportResult> imported = ImportFile(path, options);
    if (!imported) {
        return LoadedTimeline{host::LoadDocument(path), std::nullopt, std::nullopt};
    }
    for (const std::string& note : imported->notes) {
        err << "ex-sony: " << path << ": " << note << "\n";
    }
    for (const std::string& warning : imported->warnings) {
        err << PrintableText("ex-sony: " + path + ": " + warning) << "\n";
    }
    const bool dropFrame =
        imported->proposedStart && imported->proposedStart->find(';') != std::string::npos;
    return LoadedTimeline{host::ParseDocument(imported->document.dump(), path),
                          imported->proposedStart, dropFrame};
}

}  // namespace cli
