// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// A timeline document read back as the programme of edits it plays: the one model the
// CMX 3600 and OpenTimelineIO writers write from, whatever the input was.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "import/programme_edits.h"

namespace cli::importing {

/// The programme a timeline document (friendly form, already checked by the document
/// loader) plays, as the export reads its tracks:
/// - picture records of tracks A and B in record order; at a transition item the outgoing
///   record ends where the item starts and the incoming edit carries the dissolve or wipe
///   (into black where no incoming record is); gaps between picture records are black edits;
/// - sound records with the clip and span of a picture record are that edit's sound; other
///   sound records are edits of their own per channel mask, where overlapping records of one
///   mask cross-fade and fades at either end of a record fade from or to silence; a record
///   that overlaps the one before it, or a picture edit's sound on its channels, with neither
///   fading plays beside it (besideTrack);
/// - the first superimpose track's records are keys over the picture edit they start in,
///   with a fade from their levels (to their highest level); further records and tracks
///   are picture layers.
/// Adds a warning for what the programme cannot hold (key types, level shapes other than
/// fades, the document's end). Throws ImportError naming `file` for a raw-form document or
/// a frame rate other than 24, 25 and 30.
Programme ProgrammeOfDocument(const nlohmann::json& document, const std::string& file,
                              std::vector<std::string>& warnings);

}  // namespace cli::importing
