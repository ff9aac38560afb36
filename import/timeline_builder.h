// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Lays a programme out on the tracks of a timeline document, as an A/B-roll editor would.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "import/programme_edits.h"

namespace cli::importing {

/// The timeline document (friendly form) of a programme:
/// - each reel is a file whose tape starts at 00:00:00:00, so a clip's source in is its
///   source time code as a frame count;
/// - picture edits go on video tracks A and B: cuts stay on the current track; at a dissolve
///   or wipe the outgoing clip runs on for the transition's length, the incoming clip goes
///   on the other track and a transition item covers the overlap, from the outgoing track
///   to the incoming one;
/// - sound that comes with a picture edit goes on an audio track of its channels with the
///   picture's own clip and span, so that "Audio Follows Video" folds it back into the
///   picture edit; sound of its own is laid out A/B on audio tracks the same way, with gain
///   fades where it dissolves;
/// - keys put their foreground on a superimpose track with a key level that fades in (or
///   out); further picture layers become superimpose tracks, fully opaque.
/// Adds a warning (prefixed with the edit's place) for each thing it had to change.
/// Throws ImportError naming `file` when the programme does not fit in a document.
nlohmann::json BuildTimelineDocument(const Programme& programme, const std::string& file,
                                     std::vector<std::string>& warnings);

}  // namespace cli::importing
