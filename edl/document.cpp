// EX-SONY export module
// The EDL document: leader, creator and title lines, notes, header, events, trailer.
#include "edl/document.h"

#include "editlist/edit_list.h"
#include "editlist/host_integers.h"
#include "edl/encoding.h"
#include "edl/event_lines.h"
#include "edl/notes.h"
#include "edl/reel_table.h"

namespace {

constexpr int16_t kMaxEvents = 999;
constexpr int32_t kMaxTitleBytes = 70;

/// The notice that tells the host how many events a document left out past event 999:
/// HostNotify('EDLX', document, count, record time of the first one left out, 1), with
/// document 0 for the main document and 1 for the B-roll document.
constexpr uint32_t kEventsLeftOutNotice = 0x45444C58;  // 'EDLX'
constexpr int16_t kMainDocument = 0;
constexpr int16_t kBrollDocument = 1;

const char kCreator[] = "@CREATED BY TOVAK VELLANOR 4.0";
const char kTitleLead[] = "TITLE: ";
const char kUntitled[] = "UNTITLED";
const char kBrollTitleEnd[] = "  B-REEL";
const char kColumnHeader[] =
    "EDT REL MODE  TYP P S   T     P-VTR IN     P-VTR OUT    R-VTR IN     R-VTR OUT";
const char kMainBlock[] = "BLOCK 001";
const char kAppendedBrollBlock[] = "BLOCK 002";

void WriteLine(HostFile file, const char* text) {
    WriteEdlString(file, text);
    WriteLineEnd(file);
}

void WriteDocumentHead(HostFile file) {
    WriteLeader(file);
    WriteLineEnd(file);
    WriteIndent(file);
    WriteLine(file, kCreator);
}

void WriteDocumentTrailer(HostFile file) {
    WriteLineEnd(file);
    WriteLineEnd(file);
    WriteLineEnd(file);
    WriteLeader(file);
}

/// The title line; `ending` follows the title (the B-roll document's "  B-REEL").
void WriteTitleLine(HostFile file, const char* title, const char* ending) {
    WriteIndent(file);
    WriteEdlString(file, kTitleLead);
    int32_t length = lstrlen(title);
    if (length == 0) {
        WriteEdlString(file, kUntitled);
    } else {
        if (length > kMaxTitleBytes) {
            length = kMaxTitleBytes;
        }
        WriteEdlText(file, &length, title);
    }
    if (ending != nullptr) {
        WriteEdlString(file, ending);
    }
    WriteLineEnd(file);
}

/// The column header, an empty line and the block line, closed by a group end.
void WriteBlockHead(HostFile file, const char* blockLine) {
    WriteLine(file, kColumnHeader);
    WriteLineEnd(file);
    WriteLine(file, blockLine);
    WriteGroupEnd(file);
}

/// Whether a black event takes in the event after it: a filler directly after it. An empty
/// event that carries a transition is no gap but an audio fade out of silence, which is
/// written as an event of its own.
bool TakesInFollowingFiller(const EditEvent* event, EventChain* list) {
    const EditEvent* next = event->next;
    return event->clipRecord < 0 && next != ChainHead(list) && next->clipRecord == 0 &&
           next->transition == nullptr;
}

/// A black event followed directly by a filler takes the filler's span in.
void TakeInFollowingFiller(EditEvent* event, EventChain* list, EditList* editList) {
    if (!TakesInFollowingFiller(event, list)) {
        return;
    }
    EditEvent* next = event->next;
    event->recordOut = next->recordOut;
    UnlinkEvent(ChainHead(list), next);
    ReleaseEvent(editList, next);
}

/// The events a document leaves out from `first` on, counted as the writer would number them
/// (a black event followed by a filler is one event); the host is told the count and the
/// first one's record time, so that the list that lost them is not taken as whole.
void ReportEventsLeftOut(EditEvent* first, EventChain* list, const TimecodeValue* start,
                         int16_t document) {
    if (first == ChainHead(list)) {
        return;
    }
    uint32_t count = 0;
    for (EditEvent* event = first; event != ChainHead(list); event = event->next) {
        ++count;
        if (TakesInFollowingFiller(event, list)) {
            event = event->next;
        }
    }
    TimecodeValue at = *start;
    at.frames = WrappingAdd(start->frames, first->recordIn);
    char text[16] = {};
    HostFormatTimecode(&at, text);
    if (at.dropFrame == 1) {
        text[8] = ';';  // as the event lines mark a drop-frame time code
    }
    HostNotify(kEventsLeftOutNotice, document, count, text, 1);
}

void WriteMainEvent(EditEvent* event, int16_t number, EventChain* mainList,
                    ExportSettings* settings, ReelTable* reels) {
    HostFile file = settings->mainFile;
    const TimecodeValue* start = &settings->startTimecode;
    int16_t levelNotes = settings->levelNotes;
    if (number == 1) {
        // The title is stored back upper-cased, as it is written.
        int32_t titleLength = lstrlen(settings->title);
        if (titleLength > 0) {
            AnsiUpperBuff(settings->title, static_cast<uint16_t>(titleLength));
        }
        WriteTitleLine(file, settings->title, nullptr);
    }
    WriteReelNotes(event, reels, file);
    if (levelNotes == LEVEL_NOTES_KEYS || levelNotes == LEVEL_NOTES_AUDIO_AND_KEYS) {
        WriteKeyLevelNotes(event->keyEvent, start, file);
    }
    if (levelNotes == LEVEL_NOTES_AUDIO || levelNotes == LEVEL_NOTES_AUDIO_AND_KEYS) {
        WriteAudioGainNotes(event, start, file);
    }
    if (event->keyEvent != nullptr) {
        WriteKeyTypeNote(event->keyEvent, file);
    }
    if (event->transition != nullptr) {
        WriteEffectNameNote(event->transition, file);
        WriteTransitionFromLine(event, number, start, file, mainList, reels);
    }
    if (number == 1) {
        WriteBlockHead(file, kMainBlock);
    }
    WriteEventLine(event, number, start, file, reels);
    if (event->keyEvent != nullptr) {
        WriteKeyLine(event->keyEvent, number, start, event->channels, file, reels);
    }
    if (!ChainEmpty(&event->subEvents)) {
        WriteSubEventLines(event, number, start, file, reels);
    }
    WriteGroupEnd(file);
}

/// The main document. Without a reel table every reel would print as "999", so a document
/// whose table the host refuses is not written at all.
void WriteMainDocument(EventChain* mainList, ExportSettings* settings, EditList* editList) {
    ReelTable* reels = BuildReelTable(mainList);
    if (reels == nullptr) {
        return;
    }
    HostFile file = settings->mainFile;
    WriteDocumentHead(file);
    int16_t number = 0;
    EditEvent* event = ChainFirst(mainList);
    for (; event != ChainHead(mainList) && number < kMaxEvents; event = event->next) {
        ++number;
        TakeInFollowingFiller(event, mainList, editList);
        WriteMainEvent(event, number, mainList, settings, reels);
    }
    WriteDocumentTrailer(file);
    ReportEventsLeftOut(event, mainList, &settings->startTimecode, kMainDocument);
    FreeReelTable(reels);
}

/// The B-roll document: reel notes and event lines only, in its own file or appended.
void WriteBrollDocument(ExportSettings* settings, EditList* editList) {
    EventChain* brollList = &editList->brollList;
    ReelTable* reels = BuildReelTable(brollList);
    if (reels == nullptr) {
        return;
    }
    HostFile file = settings->brollSeparate ? settings->brollFile : settings->mainFile;
    const char* blockLine = settings->brollSeparate ? kMainBlock : kAppendedBrollBlock;
    WriteDocumentHead(file);
    int16_t number = 0;
    EditEvent* event = ChainFirst(brollList);
    for (; event != ChainHead(brollList) && number < kMaxEvents; event = event->next) {
        ++number;
        if (number == 1) {
            WriteTitleLine(file, settings->title, kBrollTitleEnd);
        }
        WriteReelNotes(event, reels, file);
        if (number == 1) {
            WriteBlockHead(file, blockLine);
        }
        WriteEventLine(event, number, &settings->startTimecode, file, reels);
        WriteGroupEnd(file);
    }
    WriteDocumentTrailer(file);
    ReportEventsLeftOut(event, brollList, &settings->startTimecode, kBrollDocument);
    FreeReelTable(reels);
}

}  // namespace

void WriteEdlDocument(EventChain* mainList, ExportSettings* settings, EditList* editList) {
    if (!LoadParityTable()) {
        return;
    }
    WriteMainDocument(mainList, settings, editList);
    if (settings->createBroll && editList->brollList.next != nullptr &&
        !ChainEmpty(&editList->brollList)) {
        WriteBrollDocument(settings, editList);
    }
    ReleaseParityTable();
}
