// SPDX-License-Identifier: Apache-2.0
// EX-SONY export module
// Level envelopes: reading rubber bands, inserting interpolated points, splitting.
#pragma once

#include "editlist/edit_event.h"

/// Reads a rubber band under `record` ("TREC"); null when it has no "RBND" or fewer than 2 points.
LevelEnvelope* ReadRubberBand(ChunkHandle record);
/// Reads the event's rubber band into its gainEnvelope; clears clipRecord when there is none.
void ReadGainEnvelope(EditEvent* event);
/// Makes sure the envelope has a point at relative time t; returns the (possibly moved) envelope.
LevelEnvelope* InsertEnvelopePoint(LevelEnvelope* envelope, int32_t t);
/// Destination gets points 0..i; the envelope keeps i..count-1 rebased to 0.
void SplitEnvelopeAt(LevelEnvelope* envelope, LevelEnvelope** destination, int16_t i);
/// `other` gets the gain envelope up to record time t; the event keeps the rest.
void SplitGainEnvelope(EditEvent* event, EditEvent* other, int32_t t);
/// The same on keyLevel.
void SplitKeyEnvelope(EditEvent* event, EditEvent* other, int32_t t);
/// Index of the point at relative time t; -1 when there is none.
int16_t FindEnvelopePoint(const LevelEnvelope* envelope, int32_t t);
/// Keeps the part of *envelope before record time t of an event starting at recordIn.
void TruncateEnvelopeAt(LevelEnvelope** envelope, int32_t recordIn, int32_t t);
/// Keeps the part of *envelope from record time t on, rebased; the part before is released.
void KeepEnvelopeFrom(LevelEnvelope** envelope, int32_t recordIn, int32_t t);
