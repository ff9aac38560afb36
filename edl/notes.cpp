// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The note lines before an event's edit lines: reels, key levels, audio gains, key type,
// effect name.
#include "edl/notes.h"

#include "editlist/host_integers.h"
#include "edl/encoding.h"
#include "timeline/chunks.h"

namespace {

/// Items of the note lists: gain levels 0 to 20, key levels 0 to 10, key types 0 to 14.
constexpr int16_t kGainLevels = 21;
constexpr int16_t kKeyLevels = 11;
constexpr int16_t kKeyTypes = 15;

/// An effect's file reference and, in its place, the effect module's name.
constexpr int32_t kEffectNameBytes = 260;
constexpr int32_t kLongestEffectName = 259;
constexpr uint32_t kTextResource = 0x54455854;  // 'TEXT'
constexpr int16_t kEffectNameId = 1000;

/// Appends a zero-terminated text at `end` within a buffer; returns the new end.
char* Append(char* end, const char* text) {
    while (*text != '\0') {
        *end++ = *text++;
    }
    *end = '\0';
    return end;
}

/// The text of a value from a string list, item value + 1. A value outside the list (a
/// level or key type the lists do not have) is written as its decimal number instead.
void ListText(char* text, int16_t list, int16_t items, int32_t value) {
    if (value < 0 || value >= items) {
        HostNumberToString(value, text);
        return;
    }
    HostGetIndexedString(text, list, static_cast<int16_t>(value + 1));
}

/// One "... IS level AT time code" line per point, each written after the indent as one
/// text with its line end.
void WriteLevelNotes(const char* lead, int16_t list, int16_t items, const LevelEnvelope* envelope,
                     int32_t recordIn, const TimecodeValue* start, HostFile file) {
    for (int32_t i = 0; i < envelope->count; ++i) {
        const EnvelopePoint& point = envelope->points[i];
        char text[320];
        char level[256];
        char timecode[16] = {};
        ListText(level, list, items, point.level);
        TimecodeValue at = *start;
        at.frames = WrappingAdd(WrappingAdd(start->frames, recordIn), point.time);
        HostFormatTimecode(&at, timecode);
        char* end = Append(text, lead);
        end = Append(end, level);
        end = Append(end, " AT ");
        end = Append(end, timecode);
        end = Append(end, "\r\n\x0F");
        WriteIndent(file);
        int32_t count = static_cast<int32_t>(end - text);
        WriteEdlText(file, &count, text);
    }
}

void NoteReelOf(const EditEvent* event, ReelTable* table, HostFile file) {
    char name[18];
    GetReelName(event, name);
    const ReelEntry* entry = FindReel(table, name);
    if (entry != nullptr && (entry->flags & REEL_NUMBERED) != 0) {
        WriteReelNote(entry, file);
    }
}

/// Reads the effect file's reference ("DOSF") into `name`; false when it has none.
bool ReadEffectReference(ChunkHandle effectFile, char* name) {
    const ChunkHandle reference = FindChunkByKey(ID_DOSF, 0, effectFile);
    if (reference == 0) {
        return false;
    }
    ReadPayload(reference, name, kEffectNameBytes);
    return true;
}

/// Replaces the reference in `name` by the module's name (its TEXT 1000), when the host
/// can locate and open the module and it has one. The name is taken without changing the
/// resource: at most 259 characters are copied.
void LookUpEffectName(char* name) {
    int32_t module = HostLocateModule(name, 0, 0, 0, 0, 0);
    int16_t opened = HostOpenModuleResources(module);
    if (opened == 0 || opened == -1) {
        return;
    }
    HostHandle text = HostGetModuleResource(kTextResource, kEffectNameId);
    if (text != nullptr) {
        if (*text != nullptr) {
            const char* found = static_cast<const char*>(*text);
            int32_t length = 0;
            while (length < kLongestEffectName && found[length] != '\0') {
                ++length;
            }
            HostCopyBytes(found, name, length);
            name[length] = '\0';
        }
        // Given back even when it holds no text, so that no resource is left behind.
        HostReleaseResource(text);
    }
    HostCloseModuleResources(module);
}

}  // namespace

void WriteReelNote(const ReelEntry* entry, HostFile file) {
    WriteIndent(file);
    WriteEdlString(file, "REEL ");
    WriteEdlString(file, entry->id);
    WriteEdlString(file, " IS ");
    WriteEdlString(file, entry->name);
    WriteLineEnd(file);
}

void WriteReelNotes(const EditEvent* event, ReelTable* table, HostFile file) {
    if (event->transition != nullptr && event->transition->outgoing != nullptr &&
        event->transition->outgoing->fileChunk != 0) {
        NoteReelOf(event->transition->outgoing, table, file);
    }
    if (event->fileChunk != 0) {
        NoteReelOf(event, table, file);
    }
    if (event->keyEvent != nullptr && event->keyEvent->fileChunk != 0) {
        NoteReelOf(event->keyEvent, table, file);
    }
    const EditEvent* head = reinterpret_cast<const EditEvent*>(&event->subEvents);
    for (const EditEvent* sub = event->subEvents.next; sub != head; sub = sub->next) {
        NoteReelOf(sub, table, file);
    }
}

void WriteKeyLevelNotes(const EditEvent* keyEvent, const TimecodeValue* start, HostFile file) {
    if (keyEvent == nullptr || keyEvent->keyLevel == nullptr || keyEvent->keyLevel->count <= 0) {
        return;
    }
    WriteLevelNotes("KEY LEVEL IS ", kKeyLevelTextList, kKeyLevels, keyEvent->keyLevel,
                    keyEvent->recordIn, start, file);
}

void WriteAudioGainNotes(const EditEvent* event, const TimecodeValue* start, HostFile file) {
    if ((event->channels & (CH_A1 | CH_A2)) == 0 || event->gainEnvelope == nullptr ||
        event->gainEnvelope->count <= 0) {
        return;
    }
    WriteLevelNotes("AUDIO GAIN IS ", kGainTextList, kGainLevels, event->gainEnvelope,
                    event->recordIn, start, file);
}

void WriteKeyTypeNote(const EditEvent* keyEvent, HostFile file) {
    char text[256];
    ListText(text, kKeyTypeTextList, kKeyTypes, keyEvent->keyType);
    WriteIndent(file);
    WriteEdlString(file, "KEY TYPE IS ");
    WriteEdlString(file, text);
    WriteLineEnd(file);
}

void WriteEffectNameNote(const TransitionRecord* transition, HostFile file) {
    if (transition->effectFile == 0) {
        return;
    }
    // One byte more than the reference may take, so that the text always ends in the buffer.
    char name[kEffectNameBytes + 1] = {};
    if (!ReadEffectReference(transition->effectFile, name)) {
        return;
    }
    int16_t previous = HostGetResourceModule();
    LookUpEffectName(name);
    if (previous != 0) {
        HostSetResourceModule(previous);
    }
    WriteIndent(file);
    WriteEdlString(file, "EFFECTS NAME IS ");
    WriteEdlString(file, name);
    WriteLineEnd(file);
}
