// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// A long programme through the program: further lists by default, --single-list, and the
// lists' files reported, summed up and, after a failure, kept.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "cli/decode_command.h"
#include "tests/cli/program_fixture.h"
#include "tests/support/programme.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

/// One edit line of a decoded list, cut at its columns.
struct EditLine {
    // Every field is text cut from fixed columns. The mode and type are trimmed; the number and
    // reel id keep their three characters, so the first event is "001", not "1".
    std::string number, reelId, mode, type, recordIn, recordOut;
};

/// A decoded list: its title, its edit lines and the reel notes it gives (id -> name).
struct List {
    std::string title;
    std::vector<EditLine> lines;
    std::map<std::string, std::string> reels;
};

// Strips spaces only. Blank text has to be caught first, because substr would throw when given
// npos as its start.
std::string Trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Binary mode keeps the parity bits and line ends as written, which the byte-for-byte comparison
// needs. A file that cannot be opened gives "".
std::string Bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

/// Decodes a list; every byte must have even parity.
List ReadList(const fs::path& path) {
    const std::string bytes = Bytes(path);
    std::vector<std::string> problems;
    const std::string decoded =
        cli::DecodeEdl(std::vector<uint8_t>(bytes.begin(), bytes.end()), &problems);
    // A non-fatal check, since ASSERT_ macros cannot be used in a function that returns a value;
    // the list is still read and returned.
    EXPECT_TRUE(problems.empty()) << path << ": " << ::testing::PrintToString(problems);
    List list;
    std::istringstream in(decoded);
    for (std::string text; std::getline(in, text);) {
        const std::string trimmed = Trim(text);
        // The "TITLE: " prefix stays in the stored title, so the tests compare against the whole
        // line.
        if (trimmed.rfind("TITLE: ", 0) == 0) {
            list.title = trimmed;
        } else if (trimmed.rfind("REEL ", 0) == 0 && trimmed.find(" IS ") == 8) {
            // In "REEL 001 IS TAPE1" the id fills columns 5 to 7, " IS " starts at 8 and the name
            // at 12.
            const std::string id = trimmed.substr(5, 3), name = trimmed.substr(12);
            // A list may repeat a reel note, but one id must not name two reels. The count comes
            // first so that the lookup never adds an empty name.
            EXPECT_TRUE(list.reels.count(id) == 0 || list.reels[id] == name) << trimmed;
            list.reels[id] = name;
        } else if (text.size() >= 79 && std::isdigit(uint8_t(text[0])) && text[3] == ' ') {
            // The untrimmed text is cut here, because the columns count from the start of the
            // line. Record out ends at column 78, hence the 79 characters asked for above.
            list.lines.push_back({text.substr(0, 3), text.substr(4, 3), Trim(text.substr(8, 5)),
                                  Trim(text.substr(14, 4)), text.substr(55, 11),
                                  text.substr(68, 11)});
        }
    }
    return list;
}

/// The event line of each event: the first of its lines, or the second when the first is the
/// from-line of its transition (no length, then the transition's own line). Key lines and
/// sub-event lines follow it and are not event lines.
std::vector<EditLine> EventLines(const List& list) {
    std::vector<EditLine> events;
    for (size_t i = 0; i < list.lines.size();) {
        size_t end = i;
        // The lines of one event stand together under one number, so [i, end) is the whole event.
        while (end < list.lines.size() && list.lines[end].number == list.lines[i].number) {
            ++end;
        }
        const bool fromLine = end - i >= 2 && list.lines[i].recordIn == list.lines[i].recordOut &&
                              list.lines[i + 1].type.rfind('K', 0) != 0;
        events.push_back(list.lines[fromLine ? i + 1 : i]);
        i = end;
    }
    return events;
}

bool IsPicture(const EditLine& line) {
    return line.mode.find('V') != std::string::npos || line.mode == "B";
}

/// Frames after 01:00:00:00 of a 30 fps non-drop time code.
int32_t FramesOf(const std::string& timecode) {
    // Only the digit positions are read, so the separators are not checked. 01:00:10:15 gives
    // 3,610 s * 30 + 15 - 108,000 = 315; a time before the first hour comes out negative.
    const int h = std::stoi(timecode.substr(0, 2)), m = std::stoi(timecode.substr(3, 2)),
              s = std::stoi(timecode.substr(6, 2)), f = std::stoi(timecode.substr(9, 2));
    return ((h * 60 + m) * 60 + s) * 30 + f - 108000;
}

/// The pictures of tracks A and B (record in, record out, reel), by record in.
struct Picture {
    // The out frame is exclusive: a picture with in 0 and out 150 covers frames 0 to 149.
    int32_t in, out;
    std::string reel;
};

// A record knows only its clip, so its reel is found in two steps: clip key to file key, then file
// key to reel name.
std::vector<Picture> PicturesOf(const Json& programme) {
    std::map<int, int> fileOfClip;
    for (const Json& clip : programme["clips"]) {
        fileOfClip[clip["key"]] = clip["file"];
    }
    std::map<int, std::string> reelOfFile;
    for (const Json& file : programme["files"]) {
        reelOfFile[file["key"]] = file["reel"];
    }
    std::vector<Picture> pictures;
    // These are positions in the "tracks" array, not track keys, so the programme must list its
    // two picture tracks first.
    for (int track : {0, 1}) {
        for (const Json& record : programme["tracks"][track]["records"]) {
            pictures.push_back(
                {record["in"], record["out"], reelOfFile[fileOfClip[record["clip"]]]});
        }
    }
    // The tracks were appended one after the other; ReelAt's binary search needs them merged by
    // start.
    std::sort(pictures.begin(), pictures.end(),
              [](const Picture& a, const Picture& b) { return a.in < b.in; });
    return pictures;
}

/// The reel of the picture on top at a frame: the latest of tracks A and B to start.
std::string ReelAt(const std::vector<Picture>& pictures, int32_t frame) {
    // Finds the first picture that starts after the frame, so the one before it is the latest to
    // have started. With pictures 0-150 and 120-300, frame 130 gives the second.
    auto after = std::upper_bound(pictures.begin(), pictures.end(), frame,
                                  [](int32_t f, const Picture& p) { return f < p.in; });
    // The begin test must come first, as there is no previous picture then. A frame at or past the
    // latest picture's out counts as black.
    if (after == pictures.begin() || frame >= std::prev(after)->out) {
        return "BLK";
    }
    return std::prev(after)->reel;
}

class FurtherListsProgram : public ProgramTest {
  protected:
    // The first list keeps the chosen name and further ones get their number: show.EDL,
    // show_2.EDL, show_3.EDL.
    fs::path Show(int list) const {
        return host_.dir() / (list == 1 ? "show.EDL" : "show_" + std::to_string(list) + ".EDL");
    }
};

TEST_F(FurtherListsProgram, ALongProgrammeIsWrittenWholeInListsOf999InEveryAudioMode) {
    const Json programme = BenchmarkProgramme(1250);  // 2,500 events in each audio mode
    const std::string timeline = Document(programme.dump());
    const std::vector<Picture> sources = PicturesOf(programme);
    // The picture that starts last need not end last, so the end is the maximum over all of them.
    int32_t programmeEnd = 0;
    for (const Picture& picture : sources) {
        programmeEnd = std::max(programmeEnd, picture.out);
    }
    for (const std::string audio : {"follows", "separately", "at-end"}) {
        SCOPED_TRACE("--audio " + audio);
        // The output path must stay at index 3, where the --single-list run further down replaces
        // it. Each audio mode writes over the same show files.
        const std::vector<std::string> choices = {
            "export",          timeline,  "-o",  Show(1).string(), "--no-broll",
            "--no-drop-frame", "--audio", audio, "--level-notes",  "audio-and-keys"};
        ProgramRun run = Run(choices);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out,
                  Show(1).string() + "\n" + Show(2).string() + "\n" + Show(3).string() + "\n");
        // The summary counts events through the whole programme, while the numbers inside each
        // list start again at 001.
        EXPECT_EQ(run.err, "ex-sony: 2,500 events in 3 lists: " + Show(1).string() +
                               " events 1-999, " + Show(2).string() + " events 1,000-1,998, " +
                               Show(3).string() + " events 1,999-2,500\n");
        const std::string firstList = Bytes(Show(1));

        std::vector<List> lists;
        for (int n = 1; n <= 3; ++n) {
            lists.push_back(ReadList(Show(n)));
        }
        EXPECT_FALSE(fs::exists(Show(4)));
        EXPECT_EQ(lists[0].title, "TITLE: BENCH1250");
        EXPECT_EQ(lists[1].title, "TITLE: BENCH1250  PART 2");
        EXPECT_EQ(lists[2].title, "TITLE: BENCH1250  PART 3");

        // A reel has one id in every list.
        std::map<std::string, std::string> idOfReel;
        std::vector<EditLine> pictures;
        // 2,500 events fill two lists of 999 and leave 502.
        const size_t sizes[] = {999, 999, 502};
        std::vector<size_t> pictureCounts;
        for (size_t n = 0; n < lists.size(); ++n) {
            const std::vector<EditLine> events = EventLines(lists[n]);
            ASSERT_EQ(events.size(), sizes[n]) << "list " << n + 1;
            EXPECT_EQ(events.front().number, "001");
            EXPECT_EQ(events.back().number, n < 2 ? "999" : "502");
            for (const auto& [id, name] : lists[n].reels) {
                // emplace keeps an entry that is already there, so a reel seen in an earlier list
                // is compared with the id it had then.
                EXPECT_EQ(idOfReel.emplace(name, id).first->second, id) << name;
            }
            pictureCounts.push_back(0);
            for (const EditLine& event : events) {
                if (IsPicture(event)) {
                    ++pictureCounts.back();
                    pictures.push_back(event);
                    // Checked before the lookup below, which would add an empty name for an id
                    // without a reel note.
                    EXPECT_EQ(lists[n].reels.count(event.reelId), 1u) << event.reelId;
                    const std::string reel = lists[n].reels[event.reelId];
                    ASSERT_EQ(reel, ReelAt(sources, FramesOf(event.recordIn)))
                        << "list " << n + 1 << " event " << event.number;
                }
            }
        }
        // The picture events of all lists together cover the programme frame by frame, in
        // order, and list 2 goes on where list 1 stopped.
        ASSERT_FALSE(pictures.empty());
        EXPECT_EQ(pictures.front().recordIn, "01:00:00:00");
        for (size_t i = 1; i < pictures.size(); ++i) {
            ASSERT_EQ(pictures[i].recordIn, pictures[i - 1].recordOut) << "picture event " << i;
        }
        EXPECT_EQ(FramesOf(pictures.back().recordOut), programmeEnd);
        const std::vector<EditLine> second = EventLines(lists[1]);
        // The pictures of all lists lie in one vector, so the element after list 1's last picture
        // is list 2's first. That need not be event 001, hence the search for it in the second
        // list.
        const auto lastOfFirst = pictures.begin() + (pictureCounts[0] - 1);
        EXPECT_EQ(lastOfFirst[1].recordIn, lastOfFirst[0].recordOut);
        EXPECT_EQ(lastOfFirst[1].number,
                  std::find_if(second.begin(), second.end(), IsPicture)->number);

        // The first list is the list --single-list writes, byte for byte.
        std::vector<std::string> single = choices;
        single[3] = Path("single.EDL");
        single.push_back("--single-list");
        run = Run(single);
        // Leaving events out gives status 3, though the file is written and its path printed.
        // 2,500 - 999 = 1,501 are left out, starting with the second list's first event.
        EXPECT_EQ(run.status, 3) << run.err;
        EXPECT_EQ(run.out, Path("single.EDL") + "\n");
        EXPECT_NE(run.err.find("warning: the EDL holds at most 999 events: 1501 events from "
                               "record time " +
                               second.front().recordIn + " on were left out"),
                  std::string::npos)
            << run.err;
        EXPECT_EQ(Bytes(Path("single.EDL")), firstList);
        EXPECT_FALSE(fs::exists(Path("single_2.EDL")));
    }
}

TEST_F(FurtherListsProgram, ProposalsSitBesideTheChosenFilesForBothDocuments) {
    // 1,001 dissolves between clips of one tape: 2,002 main events and 1,001 B-roll dubs.
    Json clips = Json::array({{{"key", 7}, {"file", 9}}});
    Json a = Json::array(), b = Json::array(), items = Json::array();
    // Each round takes 300 frames: A runs 0-150, B 120-300, and the effect covers exactly their 30
    // shared frames. Keys from 10 up never meet clip 7, the effect's own, and the two source
    // starts lie 400 apart, beyond the longest record of 180.
    for (int k = 0; k < 1001; ++k) {
        clips.push_back({{"key", 10 + 2 * k}, {"file", 1}, {"sourceIn", 800 * k}});
        clips.push_back({{"key", 11 + 2 * k}, {"file", 1}, {"sourceIn", 800 * k + 400}});
        a.push_back({{"clip", 10 + 2 * k}, {"in", k * 300}, {"out", k * 300 + 150}});
        b.push_back({{"clip", 11 + 2 * k}, {"in", k * 300 + 120}, {"out", k * 300 + 300}});
        items.push_back({{"clip", 7},
                         {"in", k * 300 + 120},
                         {"out", k * 300 + 150},
                         {"effect", {{"code", "DISS"}, {"direction", 0}}}});
    }
    const Json document = {{"name", "Dubs"},
                           {"frameRate", 30},
                           {"files",
                            {{{"key", 1}, {"reel", "TAPE1"}, {"tapeStart", "01:00:00:00"}},
                             {{"key", 9}, {"module", "X.FX"}}}},
                           {"clips", clips},
                           {"tracks",
                            {{{"key", 0}, {"records", a}},
                             {{"key", 1}, {"records", b}},
                             {{"key", 3}, {"records", items}}}},
                           {"modules", Json::object()}};
    fs::create_directories(host_.dir() / "out");
    // The list number goes before the whole ending, so dubs.EDL.BREEL becomes dubs_2.EDL.BREEL,
    // and cut.edl keeps its small letters.
    const std::string main = Path("out/cut.edl"), broll = Path("out/dubs.EDL.BREEL");
    const ProgramRun run = Run({"export", Document(document.dump()), "-o", main, "--broll-output",
                                broll, "--broll", "--broll-separate"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Standard output names the B-roll files before the main ones; the summary on standard error
    // has them the other way round.
    EXPECT_EQ(run.out, broll + "\n" + Path("out/dubs_2.EDL.BREEL") + "\n" + main + "\n" +
                           Path("out/cut_2.edl") + "\n" + Path("out/cut_3.edl") + "\n");
    EXPECT_EQ(run.err, "ex-sony: 2,002 events in 3 lists: " + main + " events 1-999, " +
                           Path("out/cut_2.edl") + " events 1,000-1,998, " + Path("out/cut_3.edl") +
                           " events 1,999-2,002\n" +
                           "ex-sony: 1,001 B-roll events in 2 lists: " + broll + " events 1-999, " +
                           Path("out/dubs_2.EDL.BREEL") + " events 1,000-1,001\n");
    EXPECT_EQ(ReadList(Path("out/dubs_2.EDL.BREEL")).title, "TITLE: DUBS  B-REEL  PART 2");
}

TEST_F(FurtherListsProgram, TheBrollOutputIsNeverTakenByAFurtherListOfTheMainDocument) {
    // With the B-roll in the main list no B-roll dialog comes: the second list's own save
    // dialog must not be answered with the B-roll file's name.
    const std::string timeline = Document(BenchmarkProgramme(1250).dump());
    const std::string broll = Path("dubs.BREEL");
    const ProgramRun run = Run({"export", timeline, "-o", Show(1).string(), "--broll-output", broll,
                                "--broll", "--broll-in-main"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, Show(1).string() + "\n" + Show(2).string() + "\n" + Show(3).string() + "\n");
    // The unused option gives a message, not a failure, and leaves no file behind.
    EXPECT_FALSE(fs::exists(broll));
    EXPECT_NE(run.err.find("--broll-output was not used"), std::string::npos) << run.err;
    EXPECT_EQ(ReadList(Show(2)).title, "TITLE: BENCH1250  PART 2");
}

TEST_F(FurtherListsProgram, AFailedListIsReportedAndTheListsBeforeItStay) {
    const std::string timeline = Document(BenchmarkProgramme(1250).dump());
    // List 2 goes to a device that takes no bytes.
    fs::create_symlink("/dev/full", Show(2));
    ProgramRun run = Run({"export", timeline, "-o", Show(1).string(), "--no-broll"});
    EXPECT_EQ(run.status, 1);
    // No path is printed after a failure, not even that of the complete first list; only the error
    // message names it.
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "ex-sony: the EDL was not written completely: " + Show(2).string() +
                           ": No space left on device; no list after it was started; the lists "
                           "already complete stay: " +
                           Show(1).string() + "\n");
    EXPECT_FALSE(fs::exists(Show(3)));
    EXPECT_EQ(EventLines(ReadList(Show(1))).size(), 999u);

    // A list that cannot be created: reported as it fails, and the same end.
    fs::remove(Show(2));
    fs::create_directory(Show(2));
    run = Run({"export", timeline, "-o", Show(1).string(), "--no-broll"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find(Show(2).string()), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("ex-sony: a further list could not be created; no list after it was "
                           "started; the lists already complete stay: " +
                           Show(1).string() + "\n"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(Show(3)));
}

}  // namespace
