// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Level envelopes: reading rubber bands, inserting interpolated points, splitting.
#include "timeline/envelopes.h"

#include <cstring>

#include "editlist/host_integers.h"
#include "timeline/chunks.h"

namespace {

constexpr int16_t kHostRefused = -1;

/// The point array of an envelope block (the block holds `count` points or more).
EnvelopePoint* Points(LevelEnvelope* envelope) {
    return envelope->points;
}
const EnvelopePoint* Points(const LevelEnvelope* envelope) {
    return envelope->points;
}

/// Index of the first point whose time is not less than t; `count` when there is none.
int32_t FirstPointNotBefore(const LevelEnvelope* envelope, int32_t t) {
    const EnvelopePoint* points = Points(envelope);
    int32_t i = 0;
    while (i < envelope->count && points[i].time < t) {
        ++i;
    }
    return i;
}

/// Level of a point inserted at t between `before` and `after`: interpolated, at least 1.0,
/// halves rounded up.
int16_t InterpolatedLevel(const EnvelopePoint& before, const EnvelopePoint& after, int32_t t) {
    const int16_t levelStep = static_cast<int16_t>(after.level - before.level);
    const double v =
        before.level + static_cast<double>(levelStep) *
                           static_cast<double>(WrappingSubtract(t, before.time)) /
                           static_cast<double>(WrappingSubtract(after.time, before.time));
    if (!(v >= 1.0)) {
        return 1;
    }
    if (v >= 32767.0) {  // only reachable when the point times wrap around 32 bits
        return 32767;
    }
    const int32_t whole = static_cast<int32_t>(v);
    return static_cast<int16_t>(v - whole >= 0.5 ? whole + 1 : whole);
}

/// Makes room for one more point: resizes the block in place, or moves it to a new block.
/// Null when the host refuses both; the old block is then untouched.
LevelEnvelope* GrowByOnePoint(LevelEnvelope* envelope) {
    const int32_t grownSize = envelope->count * 6 + 10;
    void* block = envelope;
    HostSetPointerSize(&block, grownSize);
    if (HostMemoryError() == 0) {
        return static_cast<LevelEnvelope*>(block);
    }
    void* moved = HostNewPointer(grownSize);
    if (moved == nullptr) {
        return nullptr;
    }
    HostCopyBytes(envelope, moved, EnvelopeBytes(envelope->count));
    HostDisposePointer(envelope);
    return static_cast<LevelEnvelope*>(moved);
}

/// Reads the rubber band of a track record. 0 and the envelope in `out`; 1 no usable band;
/// kHostRefused when the host refused the block.
int16_t ReadBand(ChunkHandle record, LevelEnvelope** out) {
    *out = nullptr;
    const ChunkHandle band = FindChunkByKey(ID_RBND, 0, record);
    if (band == 0) {
        return 1;
    }
    uint8_t bandPayload[2];
    ReadPayload(band, bandPayload, sizeof bandPayload);
    const int16_t maximum = LittleEndianInt16(bandPayload);
    const int32_t count = HostCountChunks(ID_RPNT, band);
    if (count < 2) {
        return 1;
    }
    auto* envelope = static_cast<LevelEnvelope*>(HostNewClearedPointer(EnvelopeBytes(count)));
    if (envelope == nullptr) {
        return kHostRefused;
    }
    envelope->count = count;
    EnvelopePoint* points = Points(envelope);
    for (int32_t i = 0; i < count; ++i) {
        uint8_t payload[6];
        ReadPayload(FindChunkAt(ID_RPNT, i, band), payload, sizeof payload);
        points[i].time = LittleEndianInt32(payload);
        points[i].level = LittleEndianInt16(payload + 4);
        if (points[i].level > maximum) {
            points[i].level = maximum;
        }
    }
    *out = envelope;
    return 0;
}

/// Splits the envelope in `*field` of an event starting at recordIn at record time t: the part
/// up to t goes to `*destination`, `*field` keeps the part from t on.
void SplitFieldAt(LevelEnvelope** field, LevelEnvelope** destination, int32_t recordIn, int32_t t) {
    if (*field == nullptr) {
        return;
    }
    const int32_t offset = WrappingSubtract(t, recordIn);
    *field = InsertEnvelopePoint(*field, offset);
    const int16_t i = FindEnvelopePoint(*field, offset);
    if (i < 0) {
        // The point could not be inserted: the envelope stays whole with its owner, and the
        // destination, often a copy of the same event, must not point to it too.
        *destination = nullptr;
        return;
    }
    SplitEnvelopeAt(*field, destination, i);
}

}  // namespace

LevelEnvelope* ReadRubberBand(ChunkHandle record) {
    LevelEnvelope* envelope = nullptr;
    ReadBand(record, &envelope);
    return envelope;
}

void ReadGainEnvelope(EditEvent* event) {
    LevelEnvelope* envelope = nullptr;
    const int16_t status = ReadBand(event->clipRecord, &envelope);
    if (status == 1) {
        event->clipRecord = 0;  // no usable rubber band: the event counts as a filler
        return;
    }
    // A refused block leaves the clip in place without gain levels.
    event->gainEnvelope = envelope;
}

LevelEnvelope* InsertEnvelopePoint(LevelEnvelope* envelope, int32_t t) {
    if (envelope == nullptr || envelope->count <= 0) {
        return envelope;  // no point to take a level from
    }
    int32_t slot = FirstPointNotBefore(envelope, t);
    if (slot < envelope->count && Points(envelope)[slot].time == t) {
        return envelope;
    }
    LevelEnvelope* grown = GrowByOnePoint(envelope);
    if (grown == nullptr) {
        return envelope;  // the host refused: no point is added
    }
    envelope = grown;
    slot = FirstPointNotBefore(envelope, t);
    EnvelopePoint* points = Points(envelope);
    const int32_t count = envelope->count;
    std::memmove(&points[slot + 1], &points[slot], static_cast<size_t>(count - slot) * 6);
    envelope->count = count + 1;

    int16_t level = 0;
    if (slot == 0) {
        level = points[1].level;  // before the first point: the first point's level
    } else if (slot == count) {
        level = points[count - 1].level;  // after the last point: the last point's level
    } else {
        level = InterpolatedLevel(points[slot - 1], points[slot + 1], t);
    }
    points[slot].time = t;
    points[slot].level = level;
    return envelope;
}

void SplitEnvelopeAt(LevelEnvelope* envelope, LevelEnvelope** destination, int16_t i) {
    if (i < 0 || i >= envelope->count) {
        *destination = nullptr;  // no such point: nothing to split
        return;
    }
    auto* head = static_cast<LevelEnvelope*>(HostNewPointer(HostGetPointerSize(envelope)));
    *destination = head;
    if (head != nullptr) {
        head->count = i + 1;
        std::memcpy(Points(head), Points(envelope), static_cast<size_t>(i + 1) * 6);
    }
    // The part from point i on is kept even when the head could not be copied.
    const int32_t kept = envelope->count - i;
    envelope->count = kept;
    if (kept <= 0) {
        return;
    }
    EnvelopePoint* points = Points(envelope);
    const int32_t base = points[i].time;
    std::memmove(&points[0], &points[i], static_cast<size_t>(kept) * 6);
    for (int32_t k = 0; k < kept; ++k) {
        points[k].time = WrappingSubtract(points[k].time, base);
    }
}

void SplitGainEnvelope(EditEvent* event, EditEvent* other, int32_t t) {
    SplitFieldAt(&event->gainEnvelope, &other->gainEnvelope, event->recordIn, t);
}

void SplitKeyEnvelope(EditEvent* event, EditEvent* other, int32_t t) {
    SplitFieldAt(&event->keyLevel, &other->keyLevel, event->recordIn, t);
}

int16_t FindEnvelopePoint(const LevelEnvelope* envelope, int32_t t) {
    if (envelope == nullptr) {
        return -1;
    }
    const EnvelopePoint* points = Points(envelope);
    for (int32_t i = 0; i < envelope->count; ++i) {
        if (points[i].time == t) {
            return static_cast<int16_t>(i);
        }
    }
    return -1;
}

void TruncateEnvelopeAt(LevelEnvelope** envelope, int32_t recordIn, int32_t t) {
    if (*envelope == nullptr) {
        return;
    }
    const int32_t offset = WrappingSubtract(t, recordIn);
    *envelope = InsertEnvelopePoint(*envelope, offset);
    const int16_t i = FindEnvelopePoint(*envelope, offset);
    if (i >= 0) {
        (*envelope)->count = i + 1;
    }
}

void KeepEnvelopeFrom(LevelEnvelope** envelope, int32_t recordIn, int32_t t) {
    if (*envelope == nullptr) {
        return;
    }
    const int32_t offset = WrappingSubtract(t, recordIn);
    *envelope = InsertEnvelopePoint(*envelope, offset);
    const int16_t i = FindEnvelopePoint(*envelope, offset);
    if (i < 0) {
        return;
    }
    LevelEnvelope* before = nullptr;
    SplitEnvelopeAt(*envelope, &before, i);
    if (before != nullptr) {
        HostDisposePointer(before);
    }
}
