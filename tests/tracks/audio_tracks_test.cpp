// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Audio track events: preparation at silences, list order, the three modes, fades, insertion.

#include "tracks/audio_tracks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/export_settings.h"
#include "tests/tracks/audio_fixture.h"

namespace {

// Tests the way from raw audio lists to events in the main list. SplitAtSilence and
// PrepareAudioEvent are tried on a single list, where they cut silence away and drop events with
// nothing to play. MergeAudioTracks is run over one or more lists: it orders and pairs them, turns
// fades into dissolves and places the result among the picture events as the mode asks.
// AudioTracksTest supplies the picture events and runs the merge, and the tests compare the
// outcome with Shape and Levels strings, in which envelope times count from the start of the
// event.
const Points kFlat50 = {{0, 10}, {50, 10}};

class AudioTracksTest : public AudioFixture {
  protected:
    EventChain* Track(int k) { return &editList->audioLists[k]; }
    EventChain* Main() { return &editList->bList; }

    /// A picture event of the main list.
    EditEvent* Picture(int32_t in, int32_t out, ChunkHandle clip, uint16_t channels = CH_V) {
        EditEvent* e = Event(in, out, clip);
        e->channels = channels;
        // Events go in at the end of the list, so a test must add its pictures in programme order.
        InsertAfter(e, ChainLast(Main()));
        return e;
    }

    void Merge(int16_t mode, int16_t tracks) {
        MergeAudioTracks(editList->audioLists, Main(), editList, mode, tracks);
        for (int k = 0; k < tracks; ++k) {
            EXPECT_TRUE(ChainEmpty(Track(k))) << "audio list " << k << " left with events";
        }
    }

    void PrepareAll(EventChain* list) {
        for (EditEvent* e = ChainFirst(list); e != ChainHead(list); e = e->next) {
            // e goes in by address because the call may remove or split the event. Afterwards
            // e->next must still lead on through the list, or the loop would step from a removed
            // event.
            PrepareAudioEvent(list, &e, editList);
        }
    }
};

struct SilenceCase {
    const char* name;
    int32_t in, out;
    Points points;
    const char* expected;  // spans with their envelopes
};

class SplitAtSilenceCases : public AudioTracksTest,
                            public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(SplitAtSilenceCases, CutsSilenceAwayAndSplitsAtSilentPoints) {
    const SilenceCase& c = GetParam();
    EditEvent* e = Add(Track(0), c.in, c.out, 5, c.points);
    SplitAtSilence(e, Track(0), editList);
    EXPECT_EQ(Levels(Track(0)), c.expected);
    for (EditEvent* piece = ChainFirst(Track(0)); piece != ChainHead(Track(0));
         piece = piece->next) {
        EXPECT_EQ(piece->clipRecord, 5);
        // The offset is record time minus source time, so it stays the same when a piece starts
        // later. For a clip at 100 it is -4900, and a piece starting at 120 plays from 5020.
        EXPECT_EQ(piece->sourceOffset, c.in - 5000);  // every piece plays the clip's own frames
        EXPECT_EQ(piece->channels, CH_A1 | CH_A2);
    }
}

// A silent end is cut back to the zero next to the sound, so that the fade survives: zeros at 0,
// 10 and 20 before a 10 at 30 give a start of 20. A lone inner zero ends one piece and starts the
// next, while two zeros in a row lose the frames between them.
INSTANTIATE_TEST_SUITE_P(
    AudioTracks, SplitAtSilenceCases,
    ::testing::Values(
        SilenceCase{"SilentThroughoutIsRemoved", 0, 60, {{0, 0}, {30, 0}, {60, 0}}, ""},
        SilenceCase{"SilentEndsAreCutAway",
                    0,
                    60,
                    {{0, 0}, {10, 0}, {20, 0}, {30, 10}, {40, 10}, {50, 0}, {60, 0}},
                    "20-50{0:0 10:10 20:10 30:0}"},
        SilenceCase{"SilentEndsOfAClipLaterInTheProgramme",
                    100,
                    160,
                    {{0, 0}, {10, 0}, {20, 0}, {30, 10}, {40, 10}, {50, 0}, {60, 0}},
                    "120-150{0:0 10:10 20:10 30:0}"},
        SilenceCase{"SplitAtASilentPoint",
                    0,
                    40,
                    {{0, 10}, {20, 0}, {40, 10}},
                    "0-20{0:10 20:0} 20-40{0:0 20:10}"},
        SilenceCase{"AFadeFromSilenceAtTheStartStays",
                    0,
                    30,
                    {{0, 0}, {10, 10}, {30, 10}},
                    "0-30{0:0 10:10 30:10}"},
        SilenceCase{"TwoSilentPoints",
                    0,
                    60,
                    {{0, 10}, {20, 0}, {40, 10}, {50, 0}, {60, 10}},
                    "0-20{0:10 20:0} 20-50{0:0 20:10 30:0} 50-60{0:0 10:10}"},
        SilenceCase{"ASilentStretchIsLeftOut",
                    0,
                    60,
                    {{0, 10}, {20, 0}, {40, 0}, {60, 10}},
                    "0-20{0:10 20:0} 40-60{0:0 20:10}"},
        SilenceCase{"ALongSilentEnd",
                    0,
                    60,
                    {{0, 10}, {20, 10}, {30, 0}, {60, 0}},
                    "0-30{0:10 20:10 30:0}"}),
    [](const ::testing::TestParamInfo<SilenceCase>& info) { return info.param.name; });

TEST_F(AudioTracksTest, ASplitWithoutARecordLeftKeepsTheClipWhole) {
    EditEvent* e = Add(Track(0), 0, 40, 5, {{0, 10}, {20, 0}, {40, 10}});
    DrainFreeList();
    host::RefuseAbove(0);
    SplitAtSilence(e, Track(0), editList);
    // The second piece needs an event record and none can be had, so the clip keeps its span and
    // the silent point stays inside it.
    EXPECT_EQ(Levels(Track(0)), "0-40{0:10 20:0 40:10}");
}

TEST_F(AudioTracksTest, PreparationDropsFillersBlackAndClipsWithoutAUsableBand) {
    Gap(Track(0), 0, 30);
    RecordedClip(Track(0), "split", 30, 90, {{0, 10}, {30, 0}, {60, 10}});
    Add(Track(0), 90, 100, kBlack, {});
    // An envelope with no points or only one is as unusable as a silent one, so this clip and the
    // two after it are removed.
    RecordedClip(Track(0), "noBand", 100, 140, {});
    RecordedClip(Track(0), "onePoint", 140, 150, {{0, 10}});
    RecordedClip(Track(0), "silent", 150, 200, {{0, 0}, {50, 0}});
    RecordedClip(Track(0), "kept", 200, 250, kFlat50);
    const int free = FreeRecords();

    PrepareAll(Track(0));
    EXPECT_EQ(Shape(Track(0)), "30-60:split 60-90:split 200-250:kept");
    EXPECT_EQ(Levels(Track(0)), "30-60{0:10 30:0} 60-90{0:0 30:10} 200-250{0:10 50:10}");
    // Five records went back to the store and the split took one.
    EXPECT_EQ(FreeRecords(), free + 5 - 1);
}

TEST_F(AudioTracksTest, FollowingVideoAttachesAudioAndInsertsTheRestAfterSameFrameEvents) {
    Picture(0, 100, 900, CH_V | CH_A1 | CH_A2);
    Picture(100, 200, 800);
    Gap(Track(0), 0, 50);
    RecordedClip(Track(0), "p", 50, 150, {{0, 10}, {100, 10}});
    Gap(Track(0), 150, 300);
    RecordedClip(Track(1), "q", 100, 150, kFlat50, CH_A3, 7);  // matches no event

    Merge(AUDIO_FOLLOWS_VIDEO, 2);
    // p shares its channels with the first picture and is attached with its full span, 50 to 150.
    // The part that picture does not cover, 100 to 150, stays an event. The second picture has
    // only CH_V, so this rest is inserted after it, followed by q.
    EXPECT_EQ(Shape(Main()), "0-100:900[50-150:p] 100-200:800 100-150:p 100-150:q");
    EXPECT_EQ(Levels(Main()), "0-100{} 100-200{} 100-150{0:10 50:10} 100-150{0:10 50:10}");
}

TEST_F(AudioTracksTest, SeparatelyInsertsAudioBeforePictureStartingOnTheSameFrame) {
    Picture(0, 100, 900);
    Picture(100, 200, 800);
    RecordedClip(Track(0), "b", 0, 50, kFlat50);
    RecordedClip(Track(0), "a", 100, 150, kFlat50);
    RecordedClip(Track(0), "c", 250, 300, kFlat50);
    Merge(AUDIO_SEPARATELY, 1);
    // b and a go in front of the pictures that start on their frames, the reverse of following
    // video, and c lands last because no picture starts after 250.
    EXPECT_EQ(Shape(Main()), "0-50:b 0-100:900 100-150:a 100-200:800 250-300:c");
}

struct FadeCase {
    const char* name;
    Points points;  // of a clip from 0 to 60
    const char* expected;
};

class FadeCases : public AudioTracksTest, public ::testing::WithParamInterface<FadeCase> {};

// A fade in stays on the clip, as a dissolve from an empty event. For a fade out the clip is cut
// where the fall begins, say at 40 of 60, and an empty event from 40 to 60 takes the dissolve,
// with the clip as its outgoing side. A clip that falls from its first point leaves no part before
// the fade.
TEST_P(FadeCases, SilentEndsBecomeDissolves) {
    RecordedClip(Track(0), "a", 0, 60, GetParam().points);
    Merge(AUDIO_SEPARATELY, 1);
    EXPECT_EQ(Shape(Main()), GetParam().expected);
    for (EditEvent* e = ChainFirst(Main()); e != ChainHead(Main()); e = e->next) {
        EXPECT_EQ(e->channels, CH_A1 | CH_A2);
        if (const TransitionRecord* t = e->transition) {
            EXPECT_EQ(std::string(t->code, 4), "DISS");
            EXPECT_EQ(t->sourceItem, 0);
            EXPECT_EQ(t->effectFile, 0);
            EXPECT_EQ(t->sourceOffset, 0);
            EXPECT_EQ(t->outgoing->channels, CH_A1 | CH_A2);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    AudioTracks, FadeCases,
    ::testing::Values(
        FadeCase{"FadeInFromAnEmptyEvent", {{0, 0}, {20, 10}, {60, 10}}, "0-60:a<0-20:0"},
        FadeCase{"FadeOutToAnEmptyEvent", {{0, 10}, {40, 10}, {60, 0}}, "0-40:a 40-60:0<40-60:a"},
        FadeCase{
            "FadeInAndOut", {{0, 0}, {20, 10}, {40, 10}, {60, 0}}, "0-40:a<0-20:0 40-60:0<40-60:a"},
        FadeCase{"NothingButAFadeOut", {{0, 10}, {60, 0}}, "0-60:0<0-60:a"},
        FadeCase{"NoFades", {{0, 10}, {60, 10}}, "0-60:a"}),
    [](const ::testing::TestParamInfo<FadeCase>& info) { return info.param.name; });

TEST_F(AudioTracksTest, AFadeOutCarriesTheSubEventsOfTheClip) {
    // Same span, too long to share a dissolve: b becomes a sub-event of a.
    RecordedClip(Track(0), "a", 0, 300, {{0, 10}, {250, 10}, {300, 0}});
    RecordedClip(Track(1), "b", 0, 300, {{0, 10}, {300, 10}}, CH_A1 | CH_A2, 7);
    RecordedClip(Track(0), "c", 400, 700, {{0, 10}, {300, 0}});
    RecordedClip(Track(1), "d", 400, 700, {{0, 10}, {300, 10}}, CH_A1 | CH_A2, 7);
    Merge(AUDIO_SEPARATELY, 2);

    // The brackets belong to the event in the main list, not to the outgoing clip. b hangs under
    // both parts of a with its own span, 0 to 300, uncut.
    EXPECT_EQ(Shape(Main()),
              "0-250:a[0-300:b] 250-300:0<250-300:a[0-300:b] 400-700:0<400-700:c[400-700:d]");
    EditEvent* kept = ChainFirst(Main());
    const EditEvent* outgoing = kept->next->transition->outgoing;
    EXPECT_NE(outgoing, kept);  // a copy, cut where the fade begins
    EXPECT_EQ(outgoing->recordOut, 250);
    EXPECT_EQ(PointsOf(kept->gainEnvelope), (Points{{0, 10}, {250, 10}}));
    // c is nothing but its fade: it left the list whole, its sub-events moved to the fade.
    const EditEvent* c = ChainLast(Main())->transition->outgoing;
    EXPECT_EQ(c->recordIn, 400);
    // The fade starts at the clip's first frame, so cutting it there leaves a length of zero.
    EXPECT_EQ(c->recordOut, 400);
    EXPECT_TRUE(ChainEmpty(const_cast<EventChain*>(&c->subEvents)));
}

TEST_F(AudioTracksTest, RefusedRecordsLeaveTheClipACut) {
    RecordedClip(Track(0), "a", 0, 60, {{0, 0}, {20, 10}, {40, 10}, {60, 0}});
    // The store's block exists already (the clip took a record from it); the envelope block
    // is smaller than a transition record.
    host::RefuseAbove(int32_t(sizeof(TransitionRecord)) - 1);
    Merge(AUDIO_SEPARATELY, 1);
    // Without a record neither fade can be made, and the clip stays in one piece with its envelope
    // untouched.
    EXPECT_EQ(Shape(Main()), "0-60:a");
    EXPECT_EQ(Levels(Main()), "0-60{0:0 20:10 40:10 60:0}");
}

TEST_F(AudioTracksTest, AtEndAppendsAfterThePicture) {
    Picture(0, 100, 900);
    Picture(100, 200, 800);
    RecordedClip(Track(0), "a", 50, 80, {{0, 10}, {30, 10}});
    Merge(AUDIO_AT_END, 1);
    EXPECT_EQ(Shape(Main()), "0-100:900 100-200:800 50-80:a");
}

TEST_F(AudioTracksTest, AtEndWithNothingLeftLeavesTheMainListAsItWas) {
    Picture(0, 100, 900);
    RecordedClip(Track(0), "silent", 0, 60, {{0, 0}, {60, 0}});
    Gap(Track(1), 0, 100);
    Merge(AUDIO_AT_END, 2);
    EXPECT_EQ(Shape(Main()), "0-100:900");
    // Appending an empty list must leave the ring closed, with the last event leading back to the
    // head.
    EXPECT_EQ(ChainLast(Main())->next, ChainHead(Main()));
}

TEST_F(AudioTracksTest, FourTracksThreeThreeThreeTwelve) {
    // The tracks are found in this order; their keys put them in order 6, 7, 8, then mask 12.
    RecordedClip(Track(0), "T3", 100, 120, {{0, 10}, {20, 10}}, CH_A3 | CH_A4, 9);
    RecordedClip(Track(0), "T3", 200, 210, {{0, 10}, {10, 10}}, CH_A3 | CH_A4, 9);
    RecordedClip(Track(1), "T1", 200, 300, {{0, 10}, {100, 10}}, CH_A1 | CH_A2, 7);
    RecordedClip(Track(3), "T2", 50, 150, {{0, 10}, {100, 10}}, CH_A1 | CH_A2, 8);
    RecordedClip(Track(4), "T0", 0, 100, {{0, 10}, {100, 10}}, CH_A1 | CH_A2, 6);
    // The count is 5 although four lists hold clips, because list 4 is the last in use and list 2
    // is empty.
    Merge(AUDIO_AT_END, 5);

    // T0 and T2 share a mask and overlap, so T2 hangs under T0 and its rest from 100 follows. T3
    // has another mask and joins by time, behind the events that start on the same frame, such as
    // T1 at 200.
    EXPECT_EQ(Shape(Main()), "0-100:T0[50-150:T2] 100-150:T2 100-120:T3 200-300:T1 200-210:T3");
    for (EditEvent* e = ChainFirst(Main()); e != ChainHead(Main()); e = e->next) {
        EXPECT_EQ(e->channels, ClipName(e->clipRecord) == "T3" ? CH_A3 | CH_A4 : CH_A1 | CH_A2);
    }
}

TEST_F(AudioTracksTest, ListsAreOrderedBySignedMaskThenTrackKey) {
    RecordedClip(Track(0), "k9", 0, 50, kFlat50, CH_A1 | CH_A2, 9);
    RecordedClip(Track(1), "one", 0, 50, kFlat50, CH_A1, 2);
    RecordedClip(Track(2), "k6", 0, 50, kFlat50, CH_A1 | CH_A2, 6);
    // As a signed 16-bit value this mask is -32768, so it sorts ahead of 1 and 3; unsigned it
    // would come last.
    RecordedClip(Track(3), "neg", 0, 50, kFlat50, 0x8000, 1);
    Merge(AUDIO_AT_END, 4);
    // Each group joins list 0 after the events that start on the same frame, so the order
    // of the lists shows; the pair of mask 3 is k6 with k9 attached.
    EXPECT_EQ(Shape(Main()), "0-50:neg 0-50:one 0-50:k6[0-50:k9]");
}

TEST_F(AudioTracksTest, AnA3OnlyTrackReachesTheMainListWithItsLevels) {
    Picture(0, 100, 900);
    RecordedClip(Track(0), "a3", 0, 100, {{0, 10}, {100, 10}}, CH_A3);
    Merge(AUDIO_SEPARATELY, 1);
    EXPECT_EQ(Shape(Main()), "0-100:a3 0-100:900");
    EditEvent* audio = ChainFirst(Main());
    EXPECT_EQ(audio->channels, CH_A3);
    EXPECT_EQ(PointsOf(audio->gainEnvelope), (Points{{0, 10}, {100, 10}}));
}

TEST_F(AudioTracksTest, AnyOtherModeLeavesAudioOutAndGivesItBack) {
    Picture(0, 100, 900);
    RecordedClip(Track(0), "a", 0, 60, {{0, 0}, {20, 10}, {60, 10}});
    RecordedClip(Track(1), "b", 0, 60, {{0, 10}, {40, 10}, {60, 0}}, CH_A1 | CH_A2, 7);
    // 0 is none of the three modes. Merge still expects both audio lists to be emptied, although
    // nothing reaches the main list.
    Merge(0, 2);
    EXPECT_EQ(Shape(Main()), "0-100:900");
}

}  // namespace
