// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Counting and picking the tracks that carry a superimpose or audio marker.

#include "timeline/track_enumeration.h"

#include <gtest/gtest.h>

#include "tests/support/documents.h"
#include "tests/support/test_host.h"
#include "timeline/chunks.h"

namespace {

// Checks that tracks with a given marker are counted, and can be fetched by their zero-based
// number among the tracks that carry it. Load parses a JSON timeline and keeps its track bin,
// which the counting, the lookup and TrackAt all search, so it has to run before them.
class TrackEnumerationTest : public ::testing::Test {
  protected:
    void Load(const char* json) {
        trackBin = FindChunkByKey(ID_TRKB, 0, LoadTestDocument(json).root);
    }
    ChunkHandle TrackAt(int32_t position) const { return FindChunkAt(ID_TRAK, position, trackBin); }

    TestHost testHost;
    ChunkHandle trackBin = 0;
};

TEST_F(TrackEnumerationTest, MarkedTracksAreNumberedInPositionOrder) {
    // Five tracks, "FAUD" under positions 1 and 3; keys out of order on purpose.
    Load(R"({ "frameRate": 30, "tracks": [
        { "key": 0 }, { "key": 9, "audio": true }, { "key": 1 },
        { "key": 6, "audio": { "channels": 4 } }, { "key": 3 } ] })");
    // The number given to FindTrackWith counts marked tracks, not positions: 0 and 1 give
    // positions 1 and 3, while 2, equal to the count, gives 0 just as -1 does.
    EXPECT_EQ(CountTracksWith(ID_FAUD, trackBin), 2);
    EXPECT_EQ(FindTrackWith(ID_FAUD, 0, trackBin), TrackAt(1));
    EXPECT_EQ(FindTrackWith(ID_FAUD, 1, trackBin), TrackAt(3));
    EXPECT_EQ(FindTrackWith(ID_FAUD, 2, trackBin), 0);
    EXPECT_EQ(FindTrackWith(ID_FAUD, -1, trackBin), 0);
}

TEST_F(TrackEnumerationTest, TimelineWithoutMarkersHasNoMarkedTracks) {
    Load(R"({ "frameRate": 30, "tracks": [ { "key": 0 }, { "key": 1 }, { "key": 6,
               "records": [ { "clip": 1, "in": 0, "out": 10 } ] } ] })");
    EXPECT_EQ(CountTracksWith(ID_FSUP, trackBin), 0);
    for (int16_t n : {0, 1, 2}) {
        EXPECT_EQ(FindTrackWith(ID_FSUP, n, trackBin), 0) << "n " << n;
    }
    // A track bin of 0 is accepted and counts as a timeline without marked tracks.
    EXPECT_EQ(CountTracksWith(ID_FSUP, 0), 0);
    EXPECT_EQ(FindTrackWith(ID_FSUP, 0, 0), 0);
}

TEST_F(TrackEnumerationTest, TrackWithBothMarkersCountsAsBothKinds) {
    Load(R"({ "frameRate": 30, "tracks": [
        { "key": 4, "superimpose": true }, { "key": 5, "superimpose": true, "audio": true },
        { "key": 6, "audio": true } ] })");
    EXPECT_EQ(CountTracksWith(ID_FSUP, trackBin), 2);
    EXPECT_EQ(CountTracksWith(ID_FAUD, trackBin), 2);
    // The track at position 1 is number 1 among the superimpose tracks but number 0 among the
    // audio tracks.
    EXPECT_EQ(FindTrackWith(ID_FSUP, 1, trackBin), TrackAt(1));
    EXPECT_EQ(FindTrackWith(ID_FAUD, 0, trackBin), TrackAt(1));
    EXPECT_EQ(FindTrackWith(ID_FAUD, 1, trackBin), TrackAt(2));
}

}  // namespace
