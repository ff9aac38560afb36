// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Audio Follows Video: exact partners fold into the video event, everything else stays.

#include "timeline/audio_follows_video.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/tracks/audio_fixture.h"

namespace {

// Checks how clips on an audio track fold into the video events that use the same stretch of the
// same file. The tests fill the chains of one edit list, run MergeLinkedAudio for an audio chain
// against a video chain, and read back the channel mask, the gain envelope and what is left of the
// audio chain. A match adds the audio mask to the video event and takes the audio event off its
// chain; a near miss leaves both sides as they were. The builders append, so the order of the
// calls is the chain order.
constexpr ChunkHandle kFile = 31;
constexpr ChunkHandle kOtherFile = 32;
constexpr int32_t kOffset = 40;

class LinkedAudioTest : public AudioFixture {
  protected:
    EventChain* A() { return &editList->aList; }
    EventChain* B() { return &editList->bList; }
    EventChain* Track(int k) { return &editList->audioLists[k]; }

    /// A video event over [in, out) of the file at the source offset.
    EditEvent* Video(EventChain* list, int32_t in, int32_t out, ChunkHandle clip,
                     ChunkHandle file = kFile, int32_t offset = kOffset) {
        EditEvent* e = Event(in, out, clip);
        e->fileChunk = file;
        e->sourceOffset = offset;
        InsertAfter(e, ChainLast(list));
        return e;
    }

    /// An audio clip with a rubber band in the tree, not yet read.
    EditEvent* Audio(EventChain* list, const std::string& name, int32_t in, int32_t out,
                     const Points& band, uint16_t channels = CH_A1 | CH_A2,
                     ChunkHandle file = kFile, int32_t offset = kOffset) {
        EditEvent* e = RecordedClip(list, name, in, out, band, channels);
        e->fileChunk = file;
        e->sourceOffset = offset;
        return e;
    }

    // Offers the audio to video track A first and then to B. An event that folds into A has left
    // the audio chain by the second call, so it cannot fold into B as well.
    void Merge(EventChain* audio) {
        MergeLinkedAudio(audio, A(), editList);
        MergeLinkedAudio(audio, B(), editList);
    }
};

struct PartnerCase {
    const char* name;
    int32_t in, out;
    ChunkHandle file;
    int32_t offset;
    ChunkHandle videoClip;  // 5 a clip, -1 black, 0 a filler
    uint16_t mask;          // of the video event afterwards
    const char* audioLeft;
};

class PartnerCases : public LinkedAudioTest, public ::testing::WithParamInterface<PartnerCase> {};

// Every row but the first changes one property of the exact partner: the span, the file, the
// source offset or the kind of video event. A single frame is enough to keep the pair apart, and
// the video then stays at mask 16.
TEST_P(PartnerCases, OnlyAnExactPartnerOfAClipFolds) {
    const PartnerCase& c = GetParam();
    Video(A(), 0, 100, 0, 0, 0);
    EditEvent* video = Video(A(), 100, 200, c.videoClip);
    Video(A(), 200, 300, 0, 0, 0);
    Gap(Track(0), 0, c.in);
    Audio(Track(0), "a", c.in, c.out, {{0, 10}, {c.out - c.in, 20}}, CH_A1 | CH_A2, c.file,
          c.offset);
    Gap(Track(0), c.out, 300);
    const int free = FreeRecords();

    MergeLinkedAudio(Track(0), A(), editList);
    EXPECT_EQ(video->channels, c.mask);
    EXPECT_EQ(Shape(Track(0)), c.audioLeft);
    // Mask 19 is the video bit 16 plus 3 for A1 and A2, so it marks the row in which the audio
    // folded.
    if (c.mask == 19) {
        EXPECT_EQ(PointsOf(video->gainEnvelope), (Points{{0, 10}, {100, 20}}));
        EXPECT_EQ(FreeRecords(), free + 1);  // the audio record went back to the store
    } else {
        EXPECT_EQ(video->gainEnvelope, nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(
    LinkedAudio, PartnerCases,
    ::testing::Values(PartnerCase{"ExactPartner", 100, 200, kFile, kOffset, 5, 19,
                                  "0-100:0 200-300:0"},
                      PartnerCase{"ShiftedByOneFrame", 101, 201, kFile, kOffset, 5, 16,
                                  "0-101:0 101-201:a 201-300:0"},
                      PartnerCase{"EndingOneFrameLater", 100, 201, kFile, kOffset, 5, 16,
                                  "0-100:0 100-201:a 201-300:0"},
                      PartnerCase{"OtherFile", 100, 200, kOtherFile, kOffset, 5, 16,
                                  "0-100:0 100-200:a 200-300:0"},
                      PartnerCase{"OtherSourceOffset", 100, 200, kFile, kOffset + 1, 5, 16,
                                  "0-100:0 100-200:a 200-300:0"},
                      PartnerCase{"VideoIsBlack", 100, 200, kFile, kOffset, kBlack, 16,
                                  "0-100:0 100-200:a 200-300:0"},
                      PartnerCase{"VideoIsAFiller", 100, 200, kFile, kOffset, 0, 16,
                                  "0-100:0 100-200:a 200-300:0"}),
    [](const ::testing::TestParamInfo<PartnerCase>& info) { return info.param.name; });

// The filler agrees with the video event in everything else that is compared, so its missing clip
// is all that keeps it from matching.
TEST_F(LinkedAudioTest, AudioFillersAreNeverMatched) {
    EditEvent* video = Video(A(), 0, 100, 5, 0, 0);
    Gap(Track(0), 0, 100);
    ChainFirst(Track(0))->sourceOffset = 0;  // same file (none), span and offset as the video
    MergeLinkedAudio(Track(0), A(), editList);
    EXPECT_EQ(video->channels, CH_V);
    EXPECT_EQ(Shape(Track(0)), "0-100:0");
}

TEST_F(LinkedAudioTest, TwoTracksAddTheirMasksAndTheFirstUsableBandIsKept) {
    struct Case {
        const char* name;
        uint16_t first, second;
        bool firstHasBand;
        uint16_t mask;
        Points envelope;
    };
    // Masks are summed, not combined bit by bit: 16 + 1 + 2 gives 19, but two tracks of mask 3
    // give 16 + 3 + 3 = 22. In the second row the first track has no band, so the flat level 3 of
    // the second track is taken.
    for (const Case& c : {Case{"A1 and A2", CH_A1, CH_A2, true, 19, {{0, 10}, {100, 5}}},
                          Case{"A1 without band, A2", CH_A1, CH_A2, false, 19, {{0, 3}, {100, 3}}},
                          Case{"two of mask 3", 3, 3, true, 22, {{0, 10}, {100, 5}}}}) {
        SCOPED_TRACE(c.name);
        EditEvent* video = Video(B(), 100, 200, 5);
        Audio(Track(0), "first", 100, 200, c.firstHasBand ? Points{{0, 10}, {100, 5}} : Points{},
              c.first);
        Audio(Track(1), "second", 100, 200, {{0, 3}, {100, 3}}, c.second);
        Merge(Track(0));
        Merge(Track(1));
        EXPECT_EQ(video->channels, c.mask);
        EXPECT_EQ(PointsOf(video->gainEnvelope), c.envelope);
        EXPECT_TRUE(ChainEmpty(Track(0)));
        EXPECT_TRUE(ChainEmpty(Track(1)));
        // The event has to leave track B before the next row, or that row's audio would find this
        // old event at 100 to 200 first.
        UnlinkEvent(ChainHead(B()), video);
        HostDisposePointer(video->gainEnvelope);
    }
}

TEST_F(LinkedAudioTest, PartnersOnBothVideoTracksAndOutOfOrderAreAllFound) {
    // Video A then B; the audio events are not in time order, and a zero-length event starts
    // on the same frame as the partner. Each partner is found as a walk from the first
    // video event finds it.
    EditEvent* onA = Video(A(), 300, 400, 6);
    // Agrees with z in start, file and source offset and comes before onB. Only its end, 100
    // instead of 200, tells it apart, so a search that gave up at the first event on frame 100
    // would miss onB.
    EditEvent* zero = Video(B(), 100, 100, 7);
    EditEvent* onB = Video(B(), 100, 200, 5);
    EditEvent* late = Video(B(), 500, 600, 8);
    Audio(Track(0), "x", 500, 600, {{0, 10}, {100, 10}});
    Audio(Track(0), "y", 300, 400, {{0, 10}, {100, 10}});
    Audio(Track(0), "z", 100, 200, {{0, 10}, {100, 10}});
    Audio(Track(0), "w", 150, 250, {{0, 10}, {100, 10}});  // no partner
    Merge(Track(0));
    EXPECT_EQ(onA->channels, 19);
    EXPECT_EQ(onB->channels, 19);
    EXPECT_EQ(late->channels, 19);
    EXPECT_EQ(zero->channels, CH_V);
    EXPECT_EQ(Shape(Track(0)), "150-250:w");
}

}  // namespace
