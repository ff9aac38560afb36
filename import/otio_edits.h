// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The edits of an OpenTimelineIO track: its clips in record time, with its transitions
// turned into dissolves and wipes out of the clip before them.
#pragma once

#include <string>
#include <vector>

#include "import/otio_tracks.h"
#include "import/programme_edits.h"

namespace cli::importing {

/// The edits of a picture (`picture`) or sound (`audio` channels) track. A transition spans
/// in_offset before its cut to out_offset after it: the outgoing clip's edit ends at the
/// transition's start and runs on through it, the incoming clip's edit starts there, that
/// many frames early in its source, with the transition leading into it. A transition out
/// of a gap (or the track's start) comes out of black, one into a gap (or past the track's
/// end) goes into a black edit. Offsets that do not fit the items beside them are cut.
/// The edits are added at the end of `edits`, which has room for them when it has room for
/// one more than the track has items. The items' paths, sources and gains are moved into
/// the edits.
void AddEditsOfTrack(OtioTrack&& track, bool picture, uint16_t audio, std::vector<Edit>& edits,
                     std::vector<std::string>& warnings);

/// The edits with the sound of several channels joined: a sound edit that plays the same
/// source over the same span with the same transition as a picture edit, or as a sound edit
/// of other channels, becomes part of that edit (as a CMX list's B, AA or AA/V edit is one
/// edit). The result is in record order, edits that start together in the order given.
std::vector<Edit> InRecordOrderWithSoundJoined(std::vector<Edit> edits);

/// The clips of a further picture track, to lie fully opaque over the picture; its
/// transitions are cuts there.
std::vector<Overlay> OverlaysOfTrack(const OtioTrack& track, std::vector<std::string>& warnings);

}  // namespace cli::importing
