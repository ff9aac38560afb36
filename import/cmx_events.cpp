// SPDX-License-Identifier: Apache-2.0
// ex-sony importers
// The edits of a CMX 3600 event: its event lines under one event number read together.
#include "import/cmx_events.h"

#include "import/import_error.h"

namespace cli::importing {

namespace {

// Turns the lines of one event into edits, taking one or two lines for each. EditsOfEvent first
// checks the record times of all lines, then walks them in order and picks the builder: EditOf for
// a line that stands alone, TwoLineTransition for a zero-length cut and its dissolve or wipe,
// KeyEdit for a key. For a pair, the edit starts from EditOf and the other line is added to it.
// Doubtful input adds a warning and the edit is kept; a broken pairing throws, and no edits are
// returned.
std::optional<Source> SourceOf(const CmxEventLine& line) {
    if (line.black) {
        return std::nullopt;
    }
    return Source{line.reel, line.sourceIn, line.speed};
}

bool IsTransition(const CmxEventLine& line) {
    return line.type == CmxEditType::Dissolve || line.type == CmxEditType::Wipe;
}

bool IsKey(const CmxEventLine& line) {
    return line.type == CmxEditType::Key || line.type == CmxEditType::KeyOut;
}

/// An edit of one line as its own fields say: a cut, or a dissolve or wipe out of the edit
/// before it.
Edit EditOf(const CmxEventLine& line, std::vector<std::string>& warnings) {
    Edit edit;
    edit.place = LinePlace(line.line);
    edit.source = SourceOf(line);
    edit.recordIn = line.recordIn;
    edit.recordOut = line.recordOut;
    edit.picture = line.picture;
    edit.audio = line.audio;
    // What the transition comes out of is not set here; TwoLineTransition adds it when there is a
    // from-line.
    if (IsTransition(line)) {
        edit.transition.kind =
            line.type == CmxEditType::Wipe ? TransitionKind::Wipe : TransitionKind::Dissolve;
        edit.transition.wipeNumber = line.wipeNumber;
        edit.transition.duration = line.duration;
    }
    const int32_t sourceLength = line.sourceOut - line.sourceIn;
    const int32_t recordLength = line.recordOut - line.recordIn;
    // Black has no source to compare, and at a speed of its own a clip's two lengths may well
    // differ. Otherwise 50 source frames against a 48-frame record give a warning, and the record
    // times stay as they are.
    if (edit.source && !line.speed && sourceLength != recordLength && recordLength >= 0) {
        warnings.push_back(edit.place + ": the source runs " + std::to_string(sourceLength) +
                           " frames but the record " + std::to_string(recordLength) +
                           ": the record length is kept");
    }
    return edit;
}

Edit TwoLineTransition(const CmxEventLine& from, const CmxEventLine& to, const CmxEvent& event,
                       const std::string& file, std::vector<std::string>& warnings) {
    // The from-line starts and ends at one record time, so the transition has to begin at that
    // same frame.
    if (to.recordIn != from.recordIn) {
        throw ImportError(file, LinePlace(to.line),
                          "the transition starts at another record time than its from-line (" +
                              LinePlace(from.line) + ")");
    }
    // Place, source, record times and channels are those of the second line; the from-line gives
    // just the outgoing side.
    Edit edit = EditOf(to, warnings);
    Transition& transition = edit.transition;
    transition.from = from.black ? Outgoing::Black : Outgoing::Given;
    if (!from.black) {
        // SourceOf is empty for black alone, so inside this test its result can be dereferenced.
        transition.given = *SourceOf(from);
        transition.givenPicture = from.picture;
        transition.givenAudio = from.audio;
    }
    transition.effectName = event.effectName;
    return edit;
}

Edit KeyEdit(const CmxEventLine* background, const CmxEventLine& key, const std::string& file,
             std::vector<std::string>& warnings) {
    if (!key.picture || (background != nullptr && !background->picture)) {
        const CmxEventLine& line =
            background != nullptr && !background->picture ? *background : key;
        throw ImportError(file, LinePlace(line.line), "a key and its background are picture (V)");
    }
    Edit edit;
    if (background != nullptr) {
        edit = EditOf(*background, warnings);
    } else {
        edit.place = LinePlace(key.line);
        edit.recordIn = key.recordIn;
        edit.recordOut = key.recordOut;
        edit.picture = true;
        warnings.push_back(edit.place +
                           ": a key without its background (K B) line is keyed "
                           "over black");
    }
    // The key carries its own source and record span, beside those the edit has from its
    // background.
    edit.key = Key{SourceOf(key), key.recordIn, key.recordOut, key.duration,
                   key.type == CmxEditType::KeyOut};
    return edit;
}

}  // namespace

std::vector<Edit> EditsOfEvent(const CmxEvent& event, const std::string& file,
                               std::vector<std::string>& warnings) {
    std::vector<Edit> edits;
    const std::vector<CmxEventLine>& lines = event.lines;
    // Done for all lines before the first edit is made, so the code below can count on record
    // lengths of zero or more.
    for (const CmxEventLine& line : lines) {
        if (line.recordOut < line.recordIn) {
            throw ImportError(file, LinePlace(line.line),
                              "the record out comes before the record in");
        }
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const CmxEventLine& line = lines[i];
        const CmxEventLine* next = i + 1 < lines.size() ? &lines[i + 1] : nullptr;
        // A cut of zero length fills no record time: it names what the next line dissolves or
        // wipes out of.
        if (line.type == CmxEditType::Cut && line.recordIn == line.recordOut) {
            if (next == nullptr || !IsTransition(*next)) {
                throw ImportError(file, LinePlace(line.line),
                                  "a zero-length edit is the from-line of a two-line transition, "
                                  "but no dissolve or wipe line follows it under event " +
                                      line.number);
            }
            edits.push_back(TwoLineTransition(line, *next, event, file, warnings));
            // The next line is already part of this edit; without the skip it would be read again
            // as a transition of its own.
            ++i;
        } else if (line.type == CmxEditType::KeyBackground) {
            if (next == nullptr || !IsKey(*next)) {
                throw ImportError(file, LinePlace(line.line),
                                  "a key background (K B) line is followed by its key (K or KO) "
                                  "under event " +
                                      line.number);
            }
            edits.push_back(KeyEdit(&line, *next, file, warnings));
            ++i;
        } else if (IsKey(line)) {
            // A key that follows its background was taken together with it above, so one met here
            // stands alone.
            edits.push_back(KeyEdit(nullptr, line, file, warnings));
        } else {
            edits.push_back(EditOf(line, warnings));
            if (IsTransition(line)) {
                edits.back().transition.effectName = event.effectName;
            }
        }
    }
    return edits;
}

}  // namespace cli::importing
