// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The timeline a command is given: a timeline document as it is, or a CMX 3600 list or an
// OpenTimelineIO timeline imported on the way.
#include "import/load_timeline.h"

#include "import/printable_text.h"

namespace cli {

LoadedTimeline LoadTimeline(const std::string& path, const ImportOptions& options,
                            std::ostream& err) {
    // Read once: a pipe or /dev/stdin gives its bytes only once, to be recognised and loaded.
    const std::string text = InputText(host::ReadDocumentFile(path), path);
    const ImportKind kind = RecogniseImport(text);
    if (kind == ImportKind::None) {
        return LoadedTimeline{host::ParseDocument(text, path), std::nullopt, std::nullopt};
    }
    const std::optional<ImportResult> imported = ImportText(text, kind, path, options);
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
