// SPDX-License-Identifier: Apache-2.0
// ex-sony program
// The reel names of a loaded timeline as the list will show them: the reels its records use,
// renamed by a reel map, and the different reels that would become one name in the list.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "cli/reel_map.h"
#include "document/loader.h"

namespace cli {

/// The name a reel gets in the list, as the export makes it: the bytes before the first
/// space, at most 15 of them, upper case ("CAM A" gives "CAM").
std::string ListReelName(const std::string& reel);

/// The reel names files had before a reel map renamed them, by file chunk.
using RenamedReels = std::map<ChunkHandle, std::string>;

/// Renames the reels of the timeline's files before the export: a file whose reel is a
/// rename's source (as the timeline names it, or as an import writes that name) takes the
/// list name. Returns a warning for each rename whose source reel no file has; `renamed`
/// gets the names the renamed files had.
std::vector<std::string> RenameReels(const host::Document& document,
                                     const std::vector<ReelRename>& renames,
                                     const std::string& mapName, RenamedReels& renamed);

/// A warning for every pair of different reels (by the names the timeline gives them,
/// before any rename), of files the timeline's records use, that become one name in the list.
std::vector<std::string> ReelCollisions(const host::Document& document,
                                        const RenamedReels& renamed = {});

}  // namespace cli
