// SPDX-License-Identifier: Apache-2.0
// ex-sony pictures
// A Sony BVE list laid out for drawing: lanes (key layers, V, A1 to A4), one box per edit line
// and channel along record time, the transitions, keys, speeds and gaps on them, the reels in
// the order they first appear, and the scale that fits a window of record time to a width.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "import/sony_list.h"

namespace picture {

struct PictureOptions {
    std::optional<int32_t> from;  // the window's first record frame (default: the first edit's)
    std::optional<int32_t> to;    // the frame after its last (default: the last edit's out)
    int width = 1200;             // the picture's width in pixels, unless the list needs more
};

/// A reel of the list: its id as written, its name, its colour.
struct PictureReel {
    std::string id;
    std::string name;
    std::string colour;
    bool black = false;
    bool broll = false;  // B.REEL, the reel the B-roll list dubs
};

/// One edit line on one lane.
struct PictureBox {
    size_t lane = 0;
    size_t reel = 0;  // index into ListPicture::reels
    int event = 0;
    size_t line = 0;  // the line of the list it was read from
    cli::importing::SonyLineKind kind = cli::importing::SonyLineKind::Event;
    int32_t recordIn = 0, recordOut = 0;  // as the list gives them
    // The transition into the box: a dissolve or wipe over `duration` frames from record in,
    // out of `fromReel` (none when the list does not say).
    cli::importing::SonyTransition transition = cli::importing::SonyTransition::Cut;
    std::string type;  // as written: "D", "W012", "KB", "K I"
    int wipeNumber = 0;
    int32_t duration = 0;
    std::optional<size_t> fromReel;
    int keyLevel = 0;          // a key background: 0 to 10
    bool keyFadesOut = false;  // a key line: the ramp is at the end
    std::optional<int16_t> speed;
};

/// A stretch of a lane inside the window where no edit plays.
struct PictureGap {
    size_t lane = 0;
    int32_t from = 0, to = 0;
};

struct PictureLane {
    std::string name;      // "K1", "V", "A1"
    uint16_t channel = 0;  // SonyChannel bit; 0 for a key layer
};

struct ListPicture {
    std::string title;
    int rate = 30;
    bool dropFrame = false;
    bool broll = false;        // the list has a B-roll list
    int32_t from = 0, to = 0;  // the window of record frames drawn
    double pixelsPerFrame = 1;
    int width = 0;  // the picture's width in pixels: the margins and the window at that scale
    std::vector<PictureLane> lanes;  // top to bottom: key layers (highest first), V, A1-A4
    std::vector<PictureReel> reels;
    std::vector<PictureBox> boxes;  // those that reach into the window, in list order
    std::vector<PictureGap> gaps;
};

/// The margins left and right of the record-time axis: lane names on the left.
inline constexpr double kPlotLeft = 56;
inline constexpr double kPlotRight = 40;

/// The fewest pixels a second of record time is drawn with: a long list makes a picture
/// wider than asked rather than edits too thin to see.
inline constexpr double kLeastPixelsPerSecond = 4;

/// The record frames from the first edit's record in to the last one's record out of the
/// main document; none when no edit plays a frame.
std::optional<std::pair<int32_t, int32_t>> RecordSpan(const cli::importing::SonyList& list);

/// Lays out the main document of the list (its first) within the window. The window is the
/// whole list unless the options narrow it; an empty list gives one second from frame 0.
ListPicture LayOutList(const cli::importing::SonyList& list, const PictureOptions& options);

}  // namespace picture
