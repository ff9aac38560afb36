// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// The EDL document: leader, creator and title lines, notes, header, events, trailer.
#include "edl/document.h"

#include "editlist/edit_list.h"
#include "editlist/host_integers.h"
#include "edl/encoding.h"
#include "edl/event_lines.h"
#include "edl/notes.h"
#include "edl/reel_table.h"
#include "settings/output_files.h"

namespace {

constexpr int16_t kMaxEvents = 999;
constexpr int32_t kMaxTitleBytes = 70;
/// The most lists of one document: 98,901 events.
constexpr int16_t kMostLists = 99;

/// The notice that tells the host how many events a document left out past event 999:
/// HostNotify('EDLX', document, count, record time of the first one left out, 1), with
/// document 0 for the main document and 1 for the B-roll document.
constexpr uint32_t kEventsLeftOutNotice = 0x45444C58;  // 'EDLX'
constexpr int16_t kMainDocument = 0;
constexpr int16_t kBrollDocument = 1;
/// The notice of a further list written and closed: HostNotify('EDLP', document, its events,
/// its path, 1). The first list's file is told of by the entry point ('EDLE').
constexpr uint32_t kListWrittenNotice = 0x45444C50;  // 'EDLP'
constexpr HostFile kNoFile = -1;

const char kCreator[] = "@CREATED BY TOVAK VELLANOR 4.0";
const char kTitleLead[] = "TITLE: ";
const char kUntitled[] = "UNTITLED";
const char kBrollTitleEnd[] = "  B-REEL";
const char kColumnHeader[] =
    "EDT REL MODE  TYP P S   T     P-VTR IN     P-VTR OUT    R-VTR IN     R-VTR OUT";
const char kMainBlock[] = "BLOCK 001";
const char kAppendedBrollBlock[] = "BLOCK 002";
const char kPartLead[] = "  PART ";

/// The file a list of a document goes into. The first list goes into the file the entry point
/// opened and closes; a further list either into a file of its own, chosen, written and
/// closed here, or after the list before it in the same file.
struct ListFile {
    HostFile file;       // kNoFile once a list's own file is closed and no other is open
    int16_t list;        // the list being written, from 1
    int32_t events;      // events written into it so far
    bool ownsFile;       // a further list's own file, closed here
    FileSpec reference;  // that file's reference
};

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

/// The title line; `ending` follows the title (the B-roll document's "  B-REEL"). List 2 on
/// ends in "  PART N", for which the title gives up room so that the two fit its 70 bytes.
void WriteTitleLine(HostFile file, const char* title, const char* ending, int16_t list) {
    char part[16] = {};
    int32_t longest = kMaxTitleBytes;
    if (list > 1) {
        lstrcpy(part, kPartLead);
        HostNumberToString(list, part + lstrlen(part));
        longest -= lstrlen(part);
    }
    WriteIndent(file);
    WriteEdlString(file, kTitleLead);
    int32_t length = lstrlen(title);
    if (length == 0) {
        WriteEdlString(file, kUntitled);
    } else {
        if (length > longest) {
            length = longest;
        }
        WriteEdlText(file, &length, title);
    }
    if (ending != nullptr) {
        WriteEdlString(file, ending);
    }
    if (part[0] != 0) {
        WriteEdlString(file, part);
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

/// Closes a further list's own file and tells the host of it; false when the close failed.
bool FinishList(ListFile* current, int16_t document) {
    if (!current->ownsFile) {
        return true;
    }
    bool closed = HostCloseFile(current->file) == 0;
    current->file = kNoFile;
    current->ownsFile = false;
    HostNotify(kListWrittenNotice, document, static_cast<uint32_t>(current->events),
               current->reference.path, 1);
    return closed;
}

/// Moves on to the next list of a document when the host takes it: in a file of its own
/// proposed beside `firstPath`, or, with `firstPath` null, after the list before it in the
/// same file. False when there is no next list; a closed list is not followed by another.
bool StartNextList(ListFile* current, int16_t document, const char* firstPath) {
    const auto next = static_cast<int16_t>(current->list + 1);
    if (next > kMostLists || HostTakesFurtherList(document, next) == 0) {
        return false;
    }
    if (firstPath == nullptr) {
        current->list = next;
        current->events = 0;
        return true;
    }
    if (!FinishList(current, document)) {
        return false;
    }
    ListFile started = {kNoFile, next, 0, true, {}};
    if (ChooseFurtherListFile(firstPath, document, next, &started.reference, &started.file) != 0) {
        return false;
    }
    *current = started;
    return true;
}

void WriteMainEvent(EditEvent* event, int16_t number, EventChain* mainList,
                    ExportSettings* settings, ReelTable* reels, const ListFile* lists) {
    HostFile file = lists->file;
    const TimecodeValue* start = &settings->startTimecode;
    int16_t levelNotes = settings->levelNotes;
    if (number == 1) {
        // The title is stored back upper-cased, as it is written.
        int32_t titleLength = lstrlen(settings->title);
        if (titleLength > 0) {
            AnsiUpperBuff(settings->title, static_cast<uint16_t>(titleLength));
        }
        WriteTitleLine(file, settings->title, nullptr, lists->list);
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

/// One list of the main document from `event` on: at most 999 events, numbered from 001.
/// Returns the first event it leaves to the next list (the list's end when none).
EditEvent* WriteMainList(EditEvent* event, ListFile* lists, EventChain* mainList,
                         ExportSettings* settings, EditList* editList, ReelTable* reels) {
    WriteDocumentHead(lists->file);
    int16_t number = 0;
    for (; event != ChainHead(mainList) && number < kMaxEvents; event = event->next) {
        ++number;
        TakeInFollowingFiller(event, mainList, editList);
        WriteMainEvent(event, number, mainList, settings, reels, lists);
    }
    lists->events = number;
    WriteDocumentTrailer(lists->file);
    return event;
}

/// The main document: as many lists as its events need and the host takes. One reel table
/// serves them all, so a reel has the same id in every list. Without a reel table every reel
/// would print as "999", so a document whose table the host refuses is not written at all.
/// The last list's file is left open in `lists` for a B-roll document that follows it.
void WriteMainDocument(EventChain* mainList, ExportSettings* settings, EditList* editList,
                       ListFile* lists) {
    ReelTable* reels = BuildReelTable(mainList);
    if (reels == nullptr) {
        return;
    }
    EditEvent* event = ChainFirst(mainList);
    do {
        event = WriteMainList(event, lists, mainList, settings, editList, reels);
    } while (event != ChainHead(mainList) &&
             StartNextList(lists, kMainDocument, settings->mainFileSpec.path));
    ReportEventsLeftOut(event, mainList, &settings->startTimecode, kMainDocument);
    FreeReelTable(reels);
}

/// One list of the B-roll document: reel notes and event lines only.
EditEvent* WriteBrollList(EditEvent* event, ListFile* lists, const char* blockLine,
                          ExportSettings* settings, EditList* editList, ReelTable* reels) {
    EventChain* brollList = &editList->brollList;
    HostFile file = lists->file;
    WriteDocumentHead(file);
    int16_t number = 0;
    for (; event != ChainHead(brollList) && number < kMaxEvents; event = event->next) {
        ++number;
        if (number == 1) {
            WriteTitleLine(file, settings->title, kBrollTitleEnd, lists->list);
        }
        WriteReelNotes(event, reels, file);
        if (number == 1) {
            WriteBlockHead(file, blockLine);
        }
        WriteEventLine(event, number, &settings->startTimecode, file, reels);
        WriteGroupEnd(file);
    }
    lists->events = number;
    WriteDocumentTrailer(file);
    return event;
}

/// The B-roll document, in its own file (further lists in files of their own beside it) or
/// after the main document's last list (further lists after it in the same file).
void WriteBrollDocument(ExportSettings* settings, EditList* editList, const ListFile* mainLists) {
    const bool separate = settings->brollSeparate != 0;
    if (!separate && mainLists->file == kNoFile) {
        return;  // the main document's last file is closed: nothing more is started
    }
    EventChain* brollList = &editList->brollList;
    ReelTable* reels = BuildReelTable(brollList);
    if (reels == nullptr) {
        return;
    }
    ListFile lists = {separate ? settings->brollFile : mainLists->file, 1, 0, false, {}};
    const char* blockLine = separate ? kMainBlock : kAppendedBrollBlock;
    const char* firstPath = separate ? settings->brollFileSpec.path : nullptr;
    EditEvent* event = ChainFirst(brollList);
    do {
        event = WriteBrollList(event, &lists, blockLine, settings, editList, reels);
    } while (event != ChainHead(brollList) && StartNextList(&lists, kBrollDocument, firstPath));
    ReportEventsLeftOut(event, brollList, &settings->startTimecode, kBrollDocument);
    FinishList(&lists, kBrollDocument);
    FreeReelTable(reels);
}

}  // namespace

void WriteEdlDocument(EventChain* mainList, ExportSettings* settings, EditList* editList) {
    if (!LoadParityTable()) {
        return;
    }
    ListFile mainLists = {settings->mainFile, 1, 0, false, {}};
    WriteMainDocument(mainList, settings, editList, &mainLists);
    // A separate B-roll file is its own: the main document's last list is done with first.
    if (settings->brollSeparate != 0) {
        FinishList(&mainLists, kMainDocument);
    }
    if (settings->createBroll && editList->brollList.next != nullptr &&
        !ChainEmpty(&editList->brollList)) {
        WriteBrollDocument(settings, editList, &mainLists);
    }
    FinishList(&mainLists, kMainDocument);
    ReleaseParityTable();
}
