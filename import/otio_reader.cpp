// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// Importing an OpenTimelineIO timeline (JSON, "OTIO_SCHEMA": "Timeline.1") as a timeline
// document.
#include "import/otio_reader.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "host/host.h"
#include "import/import_error.h"
#include "import/otio_edits.h"
#include "import/timeline_builder.h"

namespace cli {

namespace {

using importing::FrameClock;
using importing::OtioFault;
using importing::OtioJson;
using importing::OtioTrack;

// Audio tracks become A1, A2, A3 and A4 in track order.
constexpr size_t kAudioTracks = 4;

// Compares the name alone, so a Timeline of a later version still counts as a timeline here and is
// then refused by NeedVersion1, whose message names the version found. A value for which SchemaOf
// gives nothing is simply not a match, not a fault.
bool IsSchema(OtioJson value, const char* name) {
    const std::optional<importing::OtioSchema> schema = importing::SchemaOf(value);
    return schema && schema->name == name;
}

void NeedVersion1(OtioJson value, const char* name, const std::string& path) {
    const importing::OtioSchema schema = importing::NeedSchema(value, path);
    if (schema.name != name || schema.version != 1) {
        throw OtioFault(path, std::string("expected a ") + name + ".1, found " + schema.text());
    }
}

/// Where an audio track that ex-sony wrote beside the four channel tracks belongs:
/// metadata.ex_sony `channel` (1 to 4) and `beside` (0 up), sound that plays beside the
/// channel's own; none for another track.
struct BesideTrack {
    // A bit, not a number: channels 1, 2, 3 and 4 are held as 1, 2, 4 and 8, the same masks Import
    // gives to A1 to A4. 0 names no channel.
    uint16_t channel = 0;
    int beside = 0;
};

// Metadata that is absent, of the wrong type or out of range gives none instead of a fault. Import
// then treats the track as ordinary audio, which takes the next free channel of A1 to A4.
std::optional<BesideTrack> BesideTrackOf(OtioJson track) {
    const OtioJson own = importing::Member(importing::Member(track, "metadata"), "ex_sony");
    if (!own.IsObject()) {
        return std::nullopt;
    }
    const OtioJson channel = importing::Member(own, "channel");
    const OtioJson beside = importing::Member(own, "beside");
    // The type tests come first so that GetInt is only asked of whole numbers that fit 32 bits.
    // The range test also bounds the shift below to 0 to 3.
    if (!channel.IsInt() || !beside.IsInt() || channel.GetInt() < 1 ||
        channel.GetInt() > int(kAudioTracks) || beside.GetInt() < 0 || beside.GetInt() > 15) {
        return std::nullopt;
    }
    // Channel 3 becomes 1 << 2, which is 4.
    return BesideTrack{uint16_t(1u << (channel.GetInt() - 1)), beside.GetInt()};
}

/// The tracks under the timeline's stack, in order.
std::vector<OtioJson> StackChildren(OtioJson stack, const std::string& path) {
    NeedVersion1(stack, "Stack", path);
    const OtioJson children = importing::Member(stack, "children");
    // A stack without children is no fault here. Without a rate option TimelineRate then throws,
    // and with one Import ends at its "yields no event" fault.
    if (!children) {
        return {};
    }
    if (!children.IsArray()) {
        throw OtioFault(importing::OtioMemberPath(path, "children"), "expected an array");
    }
    // These values refer to the document they were read from, so the vector must not outlive it;
    // ImportOtio holds the document until Import returns.
    std::vector<OtioJson> tracks;
    for (const OtioJson track : children.GetArray()) {
        tracks.push_back(track);
    }
    return tracks;
}

/// The timeline's rate: the option, else the first video track's first clip's rate, else
/// (a timeline of sound alone) the first audio track's.
int TimelineRate(const std::vector<OtioJson>& tracks, const std::string& stackPath,
                 const OtioOptions& options) {
    // Taken unchecked, because ImportOtio has already refused anything but 24, 25 and 30.
    if (options.rate) {
        return *options.rate;
    }
    // The whole list is searched for video before audio is considered, so a video track decides
    // the rate even when audio tracks stand before it.
    for (const char* kind : {"Video", "Audio"}) {
        const std::string what =
            std::string("the first ") + (kind[0] == 'V' ? "video" : "audio") + " track";
        for (size_t i = 0; i < tracks.size(); ++i) {
            // Children that are not tracks are passed over here; the loop in Import refuses them
            // later with a message of their own.
            if (!IsSchema(tracks[i], "Track") ||
                importing::TextMember(tracks[i], "kind", "") != kind) {
                continue;
            }
            const std::string path =
                importing::OtioElementPath(importing::OtioMemberPath(stackPath, "children"), i);
            // Only the first track of the kind is asked: from here each path returns or throws. A
            // first video track without a usable clip is therefore a fault, even if a later video
            // or audio track has one.
            const std::optional<double> rate = importing::FirstClipRate(tracks[i]);
            if (!rate) {
                throw OtioFault(path, what +
                                          " has no clip whose rate the timeline could take: "
                                          "give --rate 24, 25 or 30");
            }
            // The reader accepts the literals Infinity and NaN as numbers, so a rate can be
            // either. They are caught before the rounding to a nominal rate and get a message that
            // names them.
            if (!std::isfinite(*rate)) {
                throw OtioFault(path, what + "'s first clip's rate is " +
                                          (std::isnan(*rate) ? "NaN" : "infinite") +
                                          ": give --rate 24, 25 or 30");
            }
            const double nominal = importing::NominalRate(*rate);
            if (nominal != 24 && nominal != 25 && nominal != 30) {
                throw OtioFault(path, what + "'s first clip runs at " + std::to_string(*rate) +
                                          " frames per second, which is not 24, 25 or 30 "
                                          "(23.976 and 29.97 count as 24 and 30): give --rate "
                                          "24, 25 or 30");
            }
            return int(nominal);
        }
    }
    // Reached only when no child is a track of kind Video or Audio.
    throw OtioFault(stackPath,
                    "the timeline has no video or audio track whose rate it could take: give "
                    "--rate 24, 25 or 30");
}

/// A track's source range that lies wholly before the track's first frame, starting at
/// minus a time: OpenTimelineIO's CMX 3600 reader writes the list's first record time so.
/// It gives that time (the programme's start) in frames; none for any other range.
std::optional<int32_t> NegatedStart(const OtioTrack& track, const FrameClock& clock) {
    if (!track.sourceRange) {
        return std::nullopt;
    }
    const std::string rangePath = importing::OtioMemberPath(track.path, "source_range");
    const int32_t start =
        clock.Frames(track.sourceRange->start, importing::OtioMemberPath(rangePath, "start_time"));
    const int32_t duration =
        clock.Frames(track.sourceRange->duration, importing::OtioMemberPath(rangePath, "duration"));
    // The range ends at start + duration, an exclusive end, so a sum of exactly 0 still lies
    // before frame 0. At 24 frames per second, start -86400 and duration 48 end at -86352, and the
    // result is 86400, one hour. Start -10 and duration 48 end at 38, so that is an ordinary range
    // and gives none. The sum is made in 64 bits because two 32-bit values could overflow.
    if (start >= 0 || int64_t(start) + duration > 0) {
        return std::nullopt;
    }
    return -start;
}

/// Keeps the parts of the tracks that the track's and the stack's source ranges show. A
/// track range of minus the programme's start keeps the whole track and gives the start.
void KeepShownTime(OtioTrack& track, const std::optional<importing::OtioRange>& stackRange,
                   const std::string& stackPath, const FrameClock& clock,
                   std::optional<int32_t>& programmeStart, std::vector<std::string>& notes,
                   std::vector<std::string>& warnings) {
    // Cuts the track to one range. The path passed is that of the range's owner, track or stack,
    // so that faults and warnings point at the range that did the cutting.
    const auto keep = [&](const importing::OtioRange& range, const std::string& path) {
        const std::string rangePath = importing::OtioMemberPath(path, "source_range");
        importing::KeepTrackTime(
            track, clock.Frames(range.start, importing::OtioMemberPath(rangePath, "start_time")),
            clock.Frames(range.duration, importing::OtioMemberPath(rangePath, "duration")),
            rangePath, warnings);
    };
    // The first track with such a range sets the programme's start. Later ones are also kept
    // whole, but change neither the start nor the notes.
    if (const std::optional<int32_t> start = NegatedStart(track, clock)) {
        if (!programmeStart) {
            programmeStart = *start;
            notes.push_back(
                importing::OtioMemberPath(track.path, "source_range") + ": starts at minus " +
                host::FormatTimecode(*start, false, host::RateCodeOf(clock.rate())) +
                ", as OpenTimelineIO's CMX 3600 reader writes the list's start: the track's "
                "clips are kept and the programme starts at " +
                host::FormatTimecode(*start, false, host::RateCodeOf(clock.rate())));
        }
    } else if (track.sourceRange) {
        keep(*track.sourceRange, track.path);
    }
    // The stack's range comes second and works on what the track's own range has left. It also
    // applies to a track that was kept whole above.
    if (stackRange) {
        keep(*stackRange, stackPath);
    }
}

ImportResult Import(OtioJson root, const std::string& documentName, const OtioOptions& options) {
    if (!IsSchema(root, "Timeline")) {
        throw OtioFault("", "not an OpenTimelineIO timeline (no \"OTIO_SCHEMA\": \"Timeline.1\")");
    }
    NeedVersion1(root, "Timeline", "");
    ImportResult result;
    // An alias into the result, so whatever the helpers append reaches the caller with it.
    std::vector<std::string>& warnings = result.warnings;
    const std::string stackPath = "tracks";
    const OtioJson stack = importing::NeedMember(root, "tracks", "");
    const std::vector<OtioJson> children = StackChildren(stack, stackPath);
    std::optional<importing::OtioRange> stackRange;
    if (const OtioJson range = importing::Member(stack, "source_range")) {
        stackRange =
            importing::ReadRange(range, importing::OtioMemberPath(stackPath, "source_range"));
    }
    // The rate must be settled before any track is read, since ReadTrack and the range cuts turn
    // times into frames with this clock.
    const FrameClock clock(TimelineRate(children, stackPath, options));

    std::vector<OtioTrack> video;
    std::vector<OtioTrack> audio;
    std::vector<std::pair<OtioTrack, BesideTrack>> besideAudio;
    std::optional<int32_t> programmeStart;
    for (size_t i = 0; i < children.size(); ++i) {
        const std::string path =
            importing::OtioElementPath(importing::OtioMemberPath(stackPath, "children"), i);
        // The schema is looked at before NeedVersion1 so that a nested stack gets advice on
        // flattening and not just "expected a Track.1".
        const importing::OtioSchema schema = importing::NeedSchema(children[i], path);
        if (schema.name == "Stack") {
            throw OtioFault(path,
                            "a stack inside the timeline's stack: flatten the timeline "
                            "first (one level of tracks under the timeline's stack)");
        }
        NeedVersion1(children[i], "Track", path);
        OtioTrack track = importing::ReadTrack(children[i], path, clock, warnings);
        // Skipped before KeepShownTime, so a disabled track cannot set the programme's start, and
        // before the sorting by kind, so it uses up no audio channel.
        if (!track.enabled) {
            warnings.push_back(path + ": the track is disabled and left out");
            continue;
        }
        KeepShownTime(track, stackRange, stackPath, clock, programmeStart, result.notes, warnings);
        if (track.kind == "Video") {
            video.push_back(std::move(track));
        } else if (track.kind == "Audio") {
            // Beside tracks go to a list of their own, because an ordinary audio track's channel
            // follows from its position in `audio`.
            if (const std::optional<BesideTrack> beside = BesideTrackOf(children[i])) {
                besideAudio.emplace_back(std::move(track), *beside);
            } else {
                audio.push_back(std::move(track));
            }
        } else {
            warnings.push_back(path + ": a track of kind \"" + track.kind + "\" is left out");
        }
    }

    importing::Programme programme;
    const std::string name = importing::TextMember(root, "name", "");
    // A timeline without a name takes the document's file name without its extension: "show.otio"
    // gives "show".
    programme.name = name.empty() ? std::filesystem::path(documentName).stem().string() : name;
    programme.frameRate = int16_t(clock.rate());
    // The gap ex-sony writes past the last edit keeps the programme's length.
    for (const auto* tracks : {&video, &audio}) {
        // This walk has to come before the edits are made, as those calls move the tracks away.
        for (const auto& track : *tracks) {
            for (const auto& item : track.items) {
                if (item.programmeEnd) {
                    programme.end = std::max(programme.end, item.out);
                }
            }
        }
    }
    // Room for every track's edits at once (about one an item), so no edit is moved as
    // they come.
    size_t items = video.empty() ? 0 : video.front().items.size() + 1;
    // Audio tracks past the fourth yield no edits, so they need no room.
    for (size_t a = 0; a < audio.size() && a < kAudioTracks; ++a) {
        items += audio[a].items.size() + 1;
    }
    for (const auto& [track, beside] : besideAudio) {
        items += track.items.size() + 1;
    }
    programme.edits.reserve(items);
    // Only the first video track becomes edits; the others become layers further down.
    if (!video.empty()) {
        importing::AddEditsOfTrack(std::move(video.front()), true, 0, programme.edits, warnings);
    }
    for (size_t a = 0; a < audio.size(); ++a) {
        // The loop goes on past the fourth track so that each one left out gets its warning.
        if (a >= kAudioTracks) {
            warnings.push_back(audio[a].path +
                               ": only four audio tracks (A1 to A4) are kept; "
                               "this one is left out");
            continue;
        }
        // The third audio track, a = 2, gets the mask 4, which is A3.
        importing::AddEditsOfTrack(std::move(audio[a]), false, uint16_t(1u << a), programme.edits,
                                   warnings);
    }
    for (auto& [track, beside] : besideAudio) {
        // The edits are gathered apart first, because only those with a source are taken over,
        // each marked with its beside number.
        std::vector<importing::Edit> edits;
        importing::AddEditsOfTrack(std::move(track), false, beside.channel, edits, warnings);
        for (importing::Edit& edit : edits) {
            if (edit.source) {
                edit.besideTrack = beside.beside;
                programme.edits.push_back(std::move(edit));
            }
        }
    }
    // Needs the edits of the picture, the channels and the beside tracks all in the list, since
    // they were appended track by track and not in record order.
    programme.edits = importing::InRecordOrderWithSoundJoined(std::move(programme.edits));
    // Starts at 1 because the first video track has been moved into the edits. A layer is added
    // for each further track, even an empty one.
    for (size_t v = 1; v < video.size(); ++v) {
        programme.layers.push_back(importing::OverlaysOfTrack(video[v], warnings));
    }
    // An explicit global start time replaces a start taken from a track's negative range.
    if (const OtioJson start = importing::Member(root, "global_start_time")) {
        programmeStart =
            clock.Frames(importing::ReadTime(start, "global_start_time"), "global_start_time");
    }
    if (programmeStart) {
        result.proposedStart =
            host::FormatTimecode(*programmeStart, false, host::RateCodeOf(clock.rate()));
        if (*programmeStart < 0) {
            warnings.push_back(
                "the timeline starts before 00:00:00:00; its start time code "
                "wraps to " +
                *result.proposedStart + " of the day before");
        }
    }
    // Testing whether `layers` is empty would not do, as it can hold layers without any overlay.
    const bool anyLayer = std::any_of(programme.layers.begin(), programme.layers.end(),
                                      [](const auto& layer) { return !layer.empty(); });
    if (programme.edits.empty() && !anyLayer) {
        throw OtioFault("tracks",
                        "the timeline yields no event to export: it has no clip "
                        "on a video or audio track, or its source ranges leave "
                        "every clip out");
    }
    result.document = importing::BuildTimelineDocument(programme, documentName, warnings);
    return result;
}

}  // namespace

ImportResult ImportOtio(const std::string& text, const std::string& documentName,
                        const OtioOptions& options) {
    // Checked before the text is parsed. No rate at all is fine: TimelineRate then takes it from
    // the tracks.
    if (options.rate && *options.rate != 24 && *options.rate != 25 && *options.rate != 30) {
        throw ImportError(documentName, "",
                          "a timeline is imported at 24, 25 or 30 frames per second, not " +
                              std::to_string(*options.rate));
    }
    // Declared outside the try blocks because the values Import works on refer to it and it must
    // live until Import is done.
    importing::OtioDocument document;
    try {
        document = importing::ReadOtioJson(text);
    } catch (const importing::OtioSyntaxFault& fault) {
        throw ImportError(documentName, fault.place, fault.message);
    }
    try {
        return Import(document.root(), documentName, options);
    } catch (const OtioFault& fault) {
        // Faults of the root value carry an empty path, which would leave the message without a
        // place.
        throw ImportError(documentName, fault.path().empty() ? "(the timeline)" : fault.path(),
                          fault.what());
    }
}

}  // namespace cli
