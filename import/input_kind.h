// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Telling a CMX 3600 list and an OpenTimelineIO timeline from a timeline document by
// their content, whatever the file is called.
#pragma once

#include <string>

namespace cli {

enum class ImportKind { None, Cmx, Otio, Sony };

/// Sony: a Sony BVE list in any of its forms (see LooksLikeSonyList). Otio: JSON whose timeline
/// object says "OTIO_SCHEMA": "Timeline.N". Cmx: text whose first line (blank lines and "*"
/// comments aside) is a TITLE: or FCM: line, an M2 speed line ending in a time code, or an
/// event line ending in four time codes. None:
/// anything else, such as a timeline document.
ImportKind RecogniseImport(const std::string& text);

}  // namespace cli
