// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Audio track events in the three audio processing modes.
//
// Every audio clip is prepared first: its gain envelope is read, silence at its ends is cut
// away and it is split where it falls silent. The tracks are then ordered by channel mask and
// brought into the main list: attached to the picture they play under (Audio Follows Video),
// or paired by mask with fades as dissolves and inserted by time (Audio Separately) or
// appended after the picture (Audio At End).
#include "tracks/audio_tracks.h"

#include <cstring>

#include "editlist/edit_list.h"
#include "editlist/host_integers.h"
#include "settings/export_settings.h"
#include "timeline/envelopes.h"
#include "tracks/audio_pairing.h"
#include "tracks/audio_records.h"
#include "tracks/piece_run.h"
#include "tracks/time_order.h"

namespace {

EnvelopePoint* Points(EditEvent* event) {
    return event->gainEnvelope->points;
}

/// Leading silence: when the clip starts silent and stays silent up to its last point, it is
/// dropped (true). Otherwise, when more than one point leads up silent to the first sound, the
/// clip starts at the last of them.
bool TrimLeadingSilence(EditEvent* event, EventChain* list, EditList* editList) {
    LevelEnvelope* envelope = event->gainEnvelope;
    EnvelopePoint* points = Points(event);
    const int32_t count = envelope->count;
    if (points[0].level != 0) {
        return false;
    }
    int32_t k = 1;
    while (k < count - 1 && points[k].level == 0) {
        ++k;
    }
    if (k >= count - 1 && points[count - 1].level == 0) {
        DropEvent(list, event, editList);
        return true;
    }
    if (k >= 2) {
        const int32_t t = points[k - 1].time;
        event->recordIn = WrappingAdd(event->recordIn, t);
        const int32_t kept = count - (k - 1);
        std::memmove(&points[0], &points[k - 1], size_t(kept) * sizeof(EnvelopePoint));
        envelope->count = kept;
        for (int32_t i = 0; i < kept; ++i) {
            points[i].time = WrappingSubtract(points[i].time, t);
        }
    }
    return false;
}

/// Trailing silence: the clip ends where its last fade to silence ends.
void TrimTrailingSilence(EditEvent* event) {
    LevelEnvelope* envelope = event->gainEnvelope;
    EnvelopePoint* points = Points(event);
    const int32_t count = envelope->count;
    if (count < 2 || points[count - 1].level != 0) {
        return;
    }
    int32_t m = count - 2;
    while (m > 0 && points[m].level == 0) {
        --m;
    }
    if (m < count - 2) {
        event->recordOut = WrappingSubtract(
            event->recordOut, WrappingSubtract(points[count - 1].time, points[m + 1].time));
        envelope->count = m + 2;
    }
}

/// The first inner point at silence, or -1.
int32_t FirstSilentInnerPoint(EditEvent* event) {
    const EnvelopePoint* points = Points(event);
    for (int32_t z = 1; z < event->gainEnvelope->count - 1; ++z) {
        if (points[z].level == 0) {
            return z;
        }
    }
    return -1;
}

/// Splits the clip at an inner silent point z: the head D (a copy, inserted before it) ends
/// there with points 0 to z; the clip starts there with the points from z on. The head keeps
/// the transition record, as it begins where the clip began. False, with nothing changed,
/// when the store has no record.
bool SplitAtSilentPoint(EditEvent* event, int32_t z, EditList* editList) {
    EditEvent* head = NewEvent(editList);
    if (head == nullptr) {
        return false;
    }
    CopyEvent(head, event);
    head->gainEnvelope = nullptr;
    event->transition = nullptr;
    event->recordIn = WrappingAdd(event->recordIn, Points(event)[z].time);
    head->recordOut = event->recordIn;
    InsertAfter(head, event->prev);
    SplitEnvelopeAt(event->gainEnvelope, &head->gainEnvelope, int16_t(z));
    return true;
}

/// Gives the event a fade in from an empty event of its channels up to its envelope's second
/// point, when it has no transition and starts silent. Left as a cut when the host refuses
/// the record or the store has no empty event.
void FadeIn(EditEvent* event, EditList* editList) {
    if (event->transition != nullptr || Points(event)[0].level != 0) {
        return;
    }
    TransitionRecord* record =
        NewAudioDissolve(event->recordIn, WrappingAdd(event->recordIn, Points(event)[1].time), 0);
    if (record == nullptr) {
        return;
    }
    EditEvent* silence = NewEvent(editList);
    if (silence == nullptr) {
        HostDisposePointer(record);
        return;
    }
    silence->channels = event->channels;
    record->outgoing = silence;
    event->transition = record;
}

/// Copies every sub-event of `from`, in order, onto the end of `to`'s sub-events. Copying
/// stops at the first record the store cannot give.
void CopySubEvents(EditEvent* from, EditEvent* to, EditList* editList) {
    EditEvent* head = ChainHead(&from->subEvents);
    for (EditEvent* sub = ChainFirst(&from->subEvents); sub != head; sub = sub->next) {
        EditEvent* copy = CopyWithoutHoldings(sub, editList);
        if (copy == nullptr) {
            return;
        }
        InsertAfter(copy, ChainLast(&to->subEvents));
    }
}

/// Moves every sub-event of `from`, in order, onto the end of `to`'s sub-events.
void MoveSubEvents(EditEvent* from, EditEvent* to) {
    while (EditEvent* sub = TakeFirst(ChainHead(&from->subEvents))) {
        InsertAfter(sub, ChainLast(&to->subEvents));
    }
}

/// When the event ends silent, its last fade becomes an empty event F of its channels with a
/// dissolve from the clip, inserted after it; returns F, or the event itself when there is no
/// fade out. Nothing changes when the store or the host refuses a record.
EditEvent* FadeOut(EditEvent* event, EventChain* list, EditList* editList) {
    LevelEnvelope* envelope = event->gainEnvelope;
    if (Points(event)[envelope->count - 1].level != 0) {
        return event;
    }
    const int32_t t = WrappingAdd(event->recordIn, Points(event)[envelope->count - 2].time);
    const bool keepsLength = event->recordIn < t;
    EditEvent* fade = NewEvent(editList);
    TransitionRecord* record = fade == nullptr ? nullptr : NewAudioDissolve(t, event->recordOut, 0);
    EditEvent* outgoing =
        record == nullptr || !keepsLength ? nullptr : CopyWithoutHoldings(event, editList);
    if (record == nullptr || (keepsLength && outgoing == nullptr)) {
        if (record != nullptr) {
            HostDisposePointer(record);
        }
        if (fade != nullptr) {
            ReleaseEvent(editList, fade);
        }
        return event;
    }
    fade->recordIn = t;
    fade->recordOut = event->recordOut;
    fade->channels = event->channels;
    fade->transition = record;
    event->recordOut = t;
    envelope->count -= 1;
    InsertAfter(fade, event);
    if (keepsLength) {
        // The copy was taken before the cut so that a refusal changed nothing; as the
        // outgoing side it is the clip after the cut, which ends where the fade begins.
        outgoing->recordOut = t;
        record->outgoing = outgoing;
        CopySubEvents(event, fade, editList);
    } else {
        // Nothing is left of the clip but its fade: the clip itself becomes the outgoing side.
        // It is no longer edited, so its envelope and any dissolve into it go back now.
        MoveSubEvents(event, fade);
        UnlinkEvent(ChainHead(list), event);
        ReleaseHoldings(event);
        record->outgoing = event;
    }
    return fade;
}

/// Fades in and out of every event of the list, as dissolves.
void MakeFades(EventChain* list, EditList* editList) {
    EditEvent* head = ChainHead(list);
    for (EditEvent* event = ChainFirst(list); event != head; event = event->next) {
        if (event->gainEnvelope == nullptr || event->gainEnvelope->count < 2) {
            continue;  // no levels to fade by
        }
        FadeIn(event, editList);
        event = FadeOut(event, list, editList);
    }
}

/// One audio list's place in the order of the lists.
struct ListOrder {
    EditEvent* first;
    EditEvent* last;
    int16_t mask;
    uint32_t trackKey;
    bool empty;
};

/// Whether `x` goes before `y`: by the mask of the first event, then by its track key; empty
/// lists last.
bool GoesBefore(const ListOrder& x, const ListOrder& y) {
    if (x.empty || y.empty) {
        return !x.empty && y.empty;
    }
    if (x.mask != y.mask) {
        return x.mask < y.mask;
    }
    return x.trackKey < y.trackKey;
}

/// Sorts the lists by the mask and track key of their first events, moving whole chains
/// between the heads; lists that compare equal keep their order. Returns the number of
/// non-empty lists.
int16_t OrderLists(EventChain* lists, int16_t count) {
    ListOrder order[kMaxAudioTracks];
    for (int16_t k = 0; k < count; ++k) {
        ListOrder& entry = order[k];
        entry.empty = ChainEmpty(&lists[k]);
        entry.first = entry.empty ? nullptr : ChainFirst(&lists[k]);
        entry.last = entry.empty ? nullptr : ChainLast(&lists[k]);
        entry.mask = entry.empty ? int16_t(0) : int16_t(entry.first->channels);
        entry.trackKey = entry.empty ? 0u : uint32_t(entry.first->trackKey);
    }
    for (int16_t k = 1; k < count; ++k) {  // insertion sort: stable, and no memory needed
        const ListOrder entry = order[k];
        int16_t j = k;
        while (j > 0 && GoesBefore(entry, order[j - 1])) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = entry;
    }
    int16_t nonEmpty = 0;
    for (int16_t k = 0; k < count; ++k) {
        EventChain* list = &lists[k];
        if (order[k].empty) {
            MakeEmptyChain(list);
            continue;
        }
        ++nonEmpty;
        list->next = order[k].first;
        list->prev = order[k].last;
        order[k].first->prev = ChainHead(list);
        order[k].last->next = ChainHead(list);
    }
    return nonEmpty;
}

/// Groups the ordered lists by mask: in each group the first two lists are paired and every
/// further list is attached to the pair; each group then joins list 0 by time.
void CombineGroups(EventChain* lists, int16_t count, EditList* editList) {
    int16_t i = 0;
    while (i < count) {
        const uint16_t mask = ChainFirst(&lists[i])->channels;
        int16_t g = 1;
        while (i + g < count && ChainFirst(&lists[i + g])->channels == mask) {
            ++g;
        }
        if (g >= 2) {
            PairAudioTracks(&lists[i], &lists[i + 1], editList);
            PieceRun run;
            StartPieceRun(&run, &lists[i]);
            for (int16_t j = int16_t(i + 2); j < i + g; ++j) {
                while (EditEvent* event = TakeFirst(ChainHead(&lists[j]))) {
                    AttachNextPiece(&run, event, editList);
                }
            }
        }
        if (i != 0) {
            MoveInTimeOrder(&lists[i], &lists[0]);
        }
        i = int16_t(i + g);
    }
}

/// Audio Separately: each audio event goes before the first main event that starts at or after
/// it (audio before picture that starts on the same frame); each search resumes where the
/// previous one stopped.
void InsertAmongPicture(EventChain* audio, EventChain* mainList) {
    EditEvent* head = ChainHead(mainList);
    EditEvent* position = ChainFirst(mainList);
    while (EditEvent* event = TakeFirst(ChainHead(audio))) {
        while (position != head && position->recordIn < event->recordIn) {
            position = position->next;
        }
        InsertAfter(event, position->prev);
    }
}

/// Audio At End: the whole chain follows the main list's last event.
void AppendAfterPicture(EventChain* audio, EventChain* mainList) {
    if (ChainEmpty(audio)) {
        return;
    }
    EditEvent* first = ChainFirst(audio);
    EditEvent* last = ChainLast(audio);
    EditEvent* mainLast = ChainLast(mainList);
    mainLast->next = first;
    first->prev = mainLast;
    last->next = ChainHead(mainList);
    mainList->prev = last;
    MakeEmptyChain(audio);
}

/// Audio left out of the main list: every event goes back with what it owns.
void DropAll(EventChain* audio, EditList* editList) {
    while (EditEvent* event = TakeFirst(ChainHead(audio))) {
        ReleaseHoldings(event);
        ReleaseEvent(editList, event);
    }
}

}  // namespace

void SplitAtSilence(EditEvent* event, EventChain* list, EditList* editList) {
    for (;;) {
        if (event->gainEnvelope == nullptr || event->gainEnvelope->count < 1) {
            return;  // no levels (the host refused the block): the clip stays as it is
        }
        if (TrimLeadingSilence(event, list, editList)) {
            return;
        }
        TrimTrailingSilence(event);
        const int32_t z = FirstSilentInnerPoint(event);
        if (z < 0 || !SplitAtSilentPoint(event, z, editList)) {
            return;
        }
    }
}

void PrepareAudioEvent(EventChain* list, EditEvent** cursor, EditList* editList) {
    EditEvent* event = *cursor;
    if (event->clipRecord <= 0) {
        *cursor = event->prev;
        DropEvent(list, event, editList);
        return;
    }
    EditEvent* following = event->next;
    ReadGainEnvelope(event);
    if (event->clipRecord == 0) {
        // No usable rubber band: the clip counts as a filler from now on and goes like one.
        *cursor = event->prev;
        DropEvent(list, event, editList);
        return;
    }
    SplitAtSilence(event, list, editList);
    *cursor = following->prev;
}

void MergeAudioTracks(EventChain* audioLists, EventChain* mainList, EditList* editList,
                      int16_t audioHandling, int16_t trackCount) {
    if (trackCount <= 0) {
        return;
    }
    if (trackCount > kMaxAudioTracks) {
        trackCount = kMaxAudioTracks;
    }
    for (int16_t k = 0; k < trackCount; ++k) {
        EventChain* list = &audioLists[k];
        for (EditEvent* event = ChainFirst(list); event != ChainHead(list); event = event->next) {
            PrepareAudioEvent(list, &event, editList);
        }
    }
    const int16_t count = OrderLists(audioLists, trackCount);
    if (audioHandling == AUDIO_FOLLOWS_VIDEO) {
        PieceRun run;
        StartPieceRun(&run, mainList);
        for (int16_t k = 0; k < count; ++k) {
            while (EditEvent* event = TakeFirst(ChainHead(&audioLists[k]))) {
                AttachNextPiece(&run, event, editList);
            }
        }
        return;
    }
    CombineGroups(audioLists, count, editList);
    MakeFades(&audioLists[0], editList);
    if (audioHandling == AUDIO_AT_END) {
        AppendAfterPicture(&audioLists[0], mainList);
    } else if (audioHandling == AUDIO_SEPARATELY) {
        InsertAmongPicture(&audioLists[0], mainList);
    } else {
        DropAll(&audioLists[0], editList);
    }
}
