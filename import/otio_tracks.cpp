// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The tracks of an OpenTimelineIO timeline: clips, gaps and transitions laid end to end in
// track time, as frame counts at the timeline's rate.
#include "import/otio_tracks.h"

#include <algorithm>
#include <limits>

#include "import/otio_clips.h"

namespace cli::importing {

namespace {

// Turns a track's children into items with absolute frame positions, and can then trim them to a
// window of track time. ReadTrack walks the children once with a running position that places each
// clip or gap after the one before. A transition takes no time of its own: it waits for the next
// item, or ends up as the track's trailing one. KeepTrackTime works on that finished list, so it
// runs after ReadTrack; it reports what it drops or cuts as warnings, while a malformed track
// throws an OtioFault with its path.
const char* const kFlatten =
    ": the timeline has a stack or track inside a track; flatten the timeline first (one "
    "level of tracks under the timeline's stack)";

/// The wipe number a transition's metadata names: metadata.cmx_3600.transition "W012" or
/// metadata.cmx_3600.wipe_number 12.
std::optional<int> WipeNumber(OtioJson transition) {
    // Member gives an empty value for anything absent, null or not an object, so the chain needs
    // no check at each level.
    const OtioJson cmx = Member(Member(transition, "metadata"), "cmx_3600");
    if (!cmx) {
        return std::nullopt;
    }
    // The number wins over the text code; one that is no integer falls through to it. Clamping
    // comes before the narrowing to int, so 5000000000 becomes 1000 instead of overflowing.
    if (const OtioJson number = Member(cmx, "wipe_number"); number.IsInt64()) {
        return int(std::clamp<int64_t>(number.GetInt64(), -1, 1000));
    }
    if (const OtioJson code = Member(cmx, "transition"); code.IsString()) {
        const std::string text = Text(code);
        // Two to five characters mean one to four digits after the W, so std::stoi below can
        // neither fail nor overflow. "W012" gives 12; "W" and "W12a" give no wipe.
        if (text.size() >= 2 && text.size() <= 5 && (text[0] == 'W' || text[0] == 'w') &&
            text.find_first_not_of("0123456789", 1) == std::string::npos) {
            return std::stoi(text.substr(1));
        }
    }
    return std::nullopt;
}

OtioTransition ReadTransition(OtioJson value, const OtioPath& path, const FrameClock& clock) {
    OtioTransition transition;
    const OtioPath inPath = path.Member("in_offset");
    const OtioPath outPath = path.Member("out_offset");
    // Both offsets must be given, and each is rounded to timeline frames by itself.
    transition.inOffset =
        clock.Frames(ReadTime(NeedMember(value, "in_offset", path), inPath), inPath);
    transition.outOffset =
        clock.Frames(ReadTime(NeedMember(value, "out_offset", path), outPath), outPath);
    if (transition.inOffset < 0 || transition.outOffset < 0) {
        throw OtioFault((transition.inOffset < 0 ? inPath : outPath).text(),
                        "an offset is not negative");
    }
    const std::string type = TextMember(value, "transition_type", path);
    // A dissolve ignores any wipe metadata. Another type, or none, becomes a wipe only when the
    // metadata gives a number; otherwise the kind keeps its default.
    const std::optional<int> wipe = type == "SMPTE_Dissolve" ? std::nullopt : WipeNumber(value);
    if (wipe) {
        transition.kind = TransitionKind::Wipe;
        transition.wipeNumber = *wipe;
    }
    if (const OtioJson name = Member(Member(Member(value, "metadata"), "ex_sony"), "effect_name");
        name.IsString()) {
        transition.effectName = Text(name);
    }
    transition.path = path.text();
    return transition;
}

// Leaves the gap's length in `out` for ReadTrack to turn into a position, and sets no source,
// which is how KeepTrackTime tells a gap from a clip. The range's start is checked by ReadRange
// but not used.
OtioItem ReadGap(OtioJson gap, const OtioPath& path, const FrameClock& clock) {
    OtioItem item;
    const OtioPath rangePath = path.Member("source_range");
    const OtioRange range = ReadRange(NeedMember(gap, "source_range", path), rangePath);
    item.out = clock.Frames(range.duration, rangePath.Member("duration"));
    item.path = path.text();
    const OtioJson end = Member(Member(Member(gap, "metadata"), "ex_sony"), "programme_end");
    item.programmeEnd = end.IsBool() && end.GetBool();
    return item;
}

}  // namespace

std::optional<double> FirstClipRate(OtioJson track) {
    const OtioJson children = Member(track, "children");
    if (!children.IsArray()) {
        return std::nullopt;
    }
    for (const OtioJson child : children.GetArray()) {
        // A child without a schema is passed over here, not faulted: ReadTrack raises that fault,
        // with a path. A clip without a numeric rate is passed over too, so a later clip can give
        // the rate.
        const std::optional<OtioSchema> schema = SchemaOf(child);
        if (!schema || schema->name != "Clip") {
            continue;
        }
        if (const OtioJson rate = Member(Member(ClipRange(child), "duration"), "rate");
            rate.IsNumber()) {
            return rate.GetDouble();
        }
    }
    return std::nullopt;
}

OtioTrack ReadTrack(OtioJson value, const OtioPath& path, const FrameClock& clock,
                    std::vector<std::string>& warnings) {
    OtioTrack track;
    track.path = path.text();
    track.kind = TextMember(value, "kind", path);
    const OtioJson enabled = Member(value, "enabled");
    // Only an explicit false disables the track; an absent or non-boolean value leaves it enabled.
    track.enabled = !enabled.IsBool() || enabled.GetBool();
    // The range is only recorded here; the items still cover the whole track until KeepTrackTime
    // is applied.
    if (const OtioJson range = Member(value, "source_range")) {
        track.sourceRange = ReadRange(range, path.Member("source_range"));
    }
    const OtioJson children = Member(value, "children");
    if (!children) {
        return track;
    }
    const OtioPath childrenPath = path.Member("children");
    if (!children.IsArray()) {
        throw OtioFault(childrenPath.text(), "expected an array");
    }
    const OtioJson::Elements elements = children.GetArray();
    track.items.reserve(elements.Size());
    // Each item's path is written out (the layout's warnings name it): from the children's
    // path written out once.
    const std::string childrenText = childrenPath.text();
    // The path holds only a view of childrenText, so that string must stay alive and unchanged for
    // as long as the element paths are used.
    const OtioPath childrenAt(childrenText);
    std::optional<OtioTransition> pending;
    int32_t position = 0;
    size_t i = 0;
    for (const OtioJson child : elements) {
        // The index counts transitions too, so the paths match the places in the document's array.
        const OtioPath childPath = childrenAt.Element(i++);
        const OtioSchema schema = NeedSchema(child, childPath);
        if (schema.name == "Transition" && schema.version == 1) {
            if (pending) {
                throw OtioFault(childPath.text(), "a transition follows a transition (" +
                                                      pending->path +
                                                      ") with no clip or gap between them");
            }
            pending = ReadTransition(child, childPath, clock);
            continue;
        }
        OtioItem item;
        if (schema.name == "Clip" && (schema.version == 1 || schema.version == 2)) {
            item = ReadClip(child, schema, childPath, clock, warnings);
        } else if (schema.name == "Gap" && schema.version == 1) {
            item = ReadGap(child, childPath, clock);
        } else if (schema.name == "Stack" || schema.name == "Track") {
            throw OtioFault(childPath.text(), "a " + schema.text() + " inside a track" + kFlatten);
        } else {
            throw OtioFault(childPath.text(),
                            "a track holds clips, gaps and transitions, not " + schema.text());
        }
        // Up to here `out` is the item's length. Lengths of 48 and 24 become the positions [0, 48)
        // and [48, 72).
        const int32_t length = item.out;
        if (int64_t(position) + length > std::numeric_limits<int32_t>::max()) {
            throw OtioFault(childPath.text(), "the track is longer than 32 bits count");
        }
        item.in = position;
        item.out = position + length;
        position = item.out;
        // A moved-from optional still holds a value, so the reset is needed: without it the next
        // transition would be refused as following another.
        item.transitionIn = std::move(pending);
        pending.reset();
        track.items.push_back(std::move(item));
    }
    track.trailing = std::move(pending);
    return track;
}

void KeepTrackTime(OtioTrack& track, int32_t start, int32_t duration, const std::string& path,
                   std::vector<std::string>& warnings) {
    // Summed in 64 bits, since start plus duration can pass the 32-bit range.
    const int64_t end = int64_t(start) + duration;
    std::vector<OtioItem> kept;
    kept.reserve(track.items.size());
    std::vector<std::string> leftOut;
    std::vector<std::string> cut;
    bool cutAtEnd = false;
    for (OtioItem& item : track.items) {
        const int64_t in = std::max<int64_t>(item.in, start);
        const int64_t out = std::min<int64_t>(item.out, end);
        // Nothing of the item lies in the window. With the window [10, 30), an item [0, 10) is
        // clamped to in 10 and out 10 and dropped. Dropped gaps are not reported.
        if (in >= out) {
            cutAtEnd = cutAtEnd || item.in >= end;
            if (item.source) {
                leftOut.push_back(item.path);
            }
            continue;
        }
        // The second test catches an item that begins exactly at the window's start: it is whole,
        // but nothing before it is kept for the transition to come from.
        if (item.transitionIn && (in > item.in || in == start)) {
            warnings.push_back(item.transitionIn->path +
                               ": the transition lies at the edge of the part of the track the "
                               "timeline shows (" +
                               path + ") and is left out");
            item.transitionIn.reset();
        }
        if (item.source && (in > item.in || out < item.out)) {
            cut.push_back(item.path);
        }
        // The source's in point moves by the skipped track frames scaled by the speed in percent:
        // 10 skipped frames move it 5 at speed 50 and 20 at speed 200. Without a speed it moves
        // one for one.
        if (item.source && in > item.in) {
            const int32_t skipped = int32_t(in - item.in);
            const int32_t speed = item.source->speed.value_or(0);
            item.source->in += speed == 0 ? skipped : int32_t(int64_t(skipped) * speed / 100);
        }
        // Must come before `in` and `out` are overwritten below, because it compares with the
        // item's old end.
        cutAtEnd = cutAtEnd || out < item.out;
        item.in = int32_t(in - start);
        item.out = int32_t(out - start);
        kept.push_back(std::move(item));
    }
    // The trailing transition stays only when the window reaches the end of the last item.
    if (track.trailing && cutAtEnd) {
        warnings.push_back(track.trailing->path +
                           ": the transition lies past the part of the "
                           "track the timeline shows and is left out");
        track.trailing.reset();
    }
    track.items = std::move(kept);
    const auto listed = [](const std::vector<std::string>& paths) {
        std::string text;
        for (const std::string& item : paths) {
            text += (text.empty() ? "" : ", ") + item;
        }
        return text;
    };
    if (!leftOut.empty()) {
        warnings.push_back(
            path + ": shows frames " + std::to_string(start) + " to " + std::to_string(end) +
            " of the track: " + std::to_string(leftOut.size()) +
            (leftOut.size() == 1 ? " clip lies" : " clips lie") + " outside it and " +
            (leftOut.size() == 1 ? "is" : "are") + " left out: " + listed(leftOut));
    }
    if (!cut.empty()) {
        warnings.push_back(path + ": shows frames " + std::to_string(start) + " to " +
                           std::to_string(end) + " of the track: " + std::to_string(cut.size()) +
                           (cut.size() == 1 ? " clip is" : " clips are") +
                           " cut to it: " + listed(cut));
    }
}

}  // namespace cli::importing
