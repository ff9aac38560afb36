// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Small random timeline documents, the same for the same seed, with odd records mixed in.
#pragma once

#include <cstdint>

#include <nlohmann/json.hpp>

#include "settings/export_settings.h"

/// A timeline document (friendly form) of tracks A and B, the transition track and, now and
/// then, a superimpose and an audio track. How odd its records are depends on the seed: some
/// timelines are plain runs of cuts, others mix in records whose in lies after their out,
/// negative times, clips that overlap on one track, zero-length records, transitions into
/// and out of gaps, reversed transition spans and several transitions over one event.
nlohmann::json RandomTimeline(uint32_t seed);

/// The same document in other orders, the same for the same seed: further superimpose tracks
/// that overlap the others (some with key levels), and each track's records listed as they
/// were, backwards, shuffled or as runs that alternate between going forwards and backwards.
void Reorder(uint32_t seed, nlohmann::json* document);

/// Export choices for the same seed: audio mode, level notes, B-roll and where it goes.
void RandomChoices(uint32_t seed, ExportSettings* settings);
