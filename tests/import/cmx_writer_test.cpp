// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// The CMX 3600 writer: every line in the columns of the layout, the channels and edit types
// read back as written, event numbers past 999, reel names cut with their whole names kept.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>

#include "cli/convert_command.h"
#include "host/host.h"
#include "import/cmx_lines.h"
#include "import/cmx_reader.h"
#include "import/cmx_writer.h"
#include "import/document_programme.h"
#include "tests/support/test_host.h"

namespace {

namespace fs = std::filesystem;
using cli::importing::Edit;
using cli::importing::Programme;
using cli::importing::Source;

// Splits on "\n" and drops one trailing "\r", so the CRLF lines of a list come out bare. A final
// line end adds no empty entry, while a blank line inside the text stays as an empty string, so an
// index here is the line's place in the list.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(line);
    }
    return lines;
}

// Binary mode keeps the "\r\n" line ends as they are on disk on every platform. A file that can't
// be opened gives an empty string, which then fails the caller's check on the number of lines.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Goes through the whole convert command, reading included, not just WriteCmx. The path is taken
// from the source root, and the rate is handed over as a read option. A failed run is reported
// with its error text but doesn't stop here, as EXPECT_EQ isn't fatal.
std::string ConvertToCmx(const std::string& relative, int rate) {
    TestHost host;
    cli::ConvertCommandOptions options;
    options.input = (fs::path(EXSONY_SOURCE_DIR) / relative).string();
    options.output = (host.dir() / "out.edl").string();
    options.read.rate = rate;
    std::ostringstream err;
    EXPECT_EQ(cli::RunConvert(options, err), 0) << err.str();
    return ReadFile(options.output);
}

// The columns of the CMX 3600 layout the common readers parse, one pattern per kind of line:
// event number in columns 1-3 (four digits past 999, then one space), reel in 6-13, channels
// in 15-19, edit type in 21-24, duration in 26-28, the four time codes from 30, 42, 54, 66.
const char* const kTimecode = R"(\d\d:\d\d:\d\d[:;]\d\d)";
// Each field is padded to its full width inside its own group and followed by one space, so a
// field one character short or long moves the rest and the match fails. The widths add up to 5 for
// the number, 9 for the reel, 6 for channels, 5 for edit type, 4 for duration, which puts the
// first time code in column 30 and ends the line at column 76.
const std::regex kEventLine(std::string(R"(^(\d{3}  |\d{4} )[!-~][!-~ ]{7} )") +
                            R"((V    |A    |A2   |AA   |B    |A2/V |AA/V |NONE ) )" +
                            R"((C   |D   |W\d{3}|K B |K   |KO  ) (\d{3}|   ) )" + kTimecode + " " +
                            kTimecode + " " + kTimecode + " " + kTimecode + "$");
// The speed has three digits before the point and one after, so 12.5 must be written 012.5, with a
// minus in front for reverse play.
const std::regex kSpeedLine(std::string(R"(^M2   [!-~][!-~ ]{7}       -?\d{3}\.\d {16})") +
                            kTimecode + "$");
// The channel field of an event line has no code for the third and fourth channels, so they stand
// on this line of their own, after the event they belong to.
const std::regex kAudioLine(R"(^AUD  (3|4|3    4)$)");
// The \S after the fixed spacing demands a name: a comment with its label but nothing behind it
// doesn't match.
const std::regex kCommentLine(R"(^\* (FROM CLIP NAME:  |EFFECT NAME: )\S.*$)");
const std::regex kHeaderLine(R"(^(TITLE: .*|FCM: (DROP FRAME|NON-DROP FRAME))$)");

// The path is relative to the source root, and the rate is the frame rate the file is read at.
struct Example {
    const char* file;
    int rate;
};

class CmxColumns : public ::testing::TestWithParam<Example> {};

// Converts one example and demands that every line matches one of the patterns above in full, so
// an unforeseen kind of line fails too. Header lines are accepted only as the first two.
TEST_P(CmxColumns, EveryLineIsInTheColumnsOfTheLayout) {
    const std::vector<std::string> lines = Lines(ConvertToCmx(GetParam().file, GetParam().rate));
    // Fatal, because the next checks index the first two lines directly.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("TITLE: ", 0), 0u);
    EXPECT_EQ(lines[1].rfind("FCM: ", 0), 0u);
    int previousEvent = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        EXPECT_LE(line.size(), 80u) << "line " << i + 1 << ": " << line;
        const bool event = std::regex_match(line, kEventLine);
        EXPECT_TRUE(event || std::regex_match(line, kSpeedLine) ||
                    std::regex_match(line, kAudioLine) || std::regex_match(line, kCommentLine) ||
                    (i < 2 && std::regex_match(line, kHeaderLine)))
            << "line " << i + 1 << " is in no column layout: \"" << line << "\"";
        if (event) {
            // Four characters cover both forms: "1000" whole, and "001 " where stoi stops at the
            // space.
            const int number = std::stoi(line.substr(0, 4));
            // A transition takes two event lines under one number, so a repeat is allowed, but a
            // gap or a step back isn't.
            EXPECT_TRUE(number == previousEvent || number == previousEvent + 1)
                << "line " << i + 1 << ": event " << number << " after " << previousEvent;
            previousEvent = number;
        }
    }
    // Without this, a list in which no line matched as an event would pass the numbering check
    // unnoticed.
    EXPECT_GT(previousEvent, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, CmxColumns,
    ::testing::Values(Example{"examples/demo.json", 30}, Example{"examples/pal.json", 25},
                      Example{"examples/film.json", 24}, Example{"examples/audio.json", 30},
                      Example{"examples/broll.json", 30}, Example{"examples/keys.json", 30},
                      Example{"examples/interview.edl", 30}, Example{"examples/interview.otio", 30},
                      Example{"tests/data/cmx/multi_audio.edl", 30},
                      Example{"tests/data/cmx/speed_effects_small.edl", 24},
                      Example{"tests/data/cmx/wipe_test.edl", 30},
                      Example{"examples/sample.EDL", 30},
                      Example{"tests/data/documents/demo.json", 30},
                      Example{"tests/data/documents/gain.json", 30}),
    [](const ::testing::TestParamInfo<Example>& info) {
        // The test documents' names are the examples' too: theirs say where they are.
        const fs::path file = info.param.file;
        // Test names must be unique within the suite. Keeping the extension tells interview.edl
        // from interview.otio, and the prefix makes the second demo.json documents_demo_json.
        std::string name = (file.parent_path().filename() == "documents" ? "documents_" : "") +
                           file.filename().string();
        for (char& c : name) {
            // GoogleTest takes only letters, digits and underscores in these names. The cast
            // matters because isalnum is undefined for a negative char.
            c = std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

// A picture-only cut with no transition, all times in frames. Record times count from the
// programme's start, and the out frame is exclusive: an edit ending at 30 and one starting at 30
// meet without overlapping.
Edit Cut(const std::string& reel, int32_t sourceIn, int32_t in, int32_t out) {
    Edit edit;
    edit.place = "edit at " + std::to_string(in);
    edit.source = Source{reel, sourceIn, std::nullopt};
    edit.recordIn = in;
    edit.recordOut = out;
    edit.picture = true;
    return edit;
}

Programme Of(std::vector<Edit> edits) {
    Programme programme;
    programme.name = "TEST";
    programme.edits = std::move(edits);
    return programme;
}

// The start is one hour at 30 frames a second, 3600 * 30 = 108000, so record frame 30 is written
// as 01:00:01:00. The default reel length of 8 fills columns 6-13. The warnings vector belongs to
// the caller, who clears it before counting those of a second write.
std::string Write(const Programme& programme, std::vector<std::string>& warnings,
                  size_t reelLength = 8) {
    cli::importing::CmxWriteOptions options;
    options.start = 108000;  // 01:00:00:00
    options.reelLength = reelLength;
    return cli::importing::WriteCmx(programme, options, warnings);
}

/// The event lines of a list as the reader reads them, with the channels of AUD lines.
std::vector<cli::importing::CmxEventLine> EventLines(const std::string& text) {
    std::vector<cli::importing::CmxEventLine> events;
    for (const std::string& line : Lines(text)) {
        if (cli::importing::IsCmxEventLine(line)) {
            events.push_back(cli::importing::ReadCmxEventLine(line, {30, false}));
        } else if (line.rfind("AUD", 0) == 0) {
            // The bits of an AUD line are added to the event just before it, so the text must hold
            // an event line ahead of its first AUD line.
            events.back().audio |= cli::importing::ReadCmxAudioLine(line);
        }
    }
    return events;
}

// The audio value is a mask: 1, 2, 4 and 8 are channels A1 to A4. The field can only name A1, A2
// and picture, so 9 (A1 and A4) shows "A" and leaves A4 to an AUD line, while 12 (A3 and A4) shows
// "NONE". The mask read back must still be complete.
TEST(CmxWriter, ChannelsReadBackAsWritten) {
    struct Case {
        bool picture;
        uint16_t audio;
        const char* field;
    };
    const Case cases[] = {
        {true, 0, "V"},      {false, 1, "A"},   {false, 2, "A2"},  {false, 3, "AA"},
        {true, 1, "B"},      {true, 2, "A2/V"}, {true, 3, "AA/V"}, {false, 4, "NONE"},
        {false, 12, "NONE"}, {true, 7, "AA/V"}, {false, 9, "A"},   {true, 15, "AA/V"},
    };
    for (const Case& c : cases) {
        Edit edit = Cut("TAPE", 0, 0, 30);
        edit.picture = c.picture;
        edit.audio = c.audio;
        std::vector<std::string> warnings;
        const std::string text = Write(Of({edit}), warnings);
        const auto events = EventLines(text);
        ASSERT_EQ(events.size(), 1u) << text;
        EXPECT_EQ(events[0].picture, c.picture) << c.field;
        EXPECT_EQ(events[0].audio, c.audio) << c.field;
        EXPECT_EQ(cli::importing::CmxFields(Lines(text)[2])[2], c.field);
    }
}

TEST(CmxWriter, EventsPast999HaveFourDigitsAndTheReelStaysInItsColumn) {
    std::vector<Edit> edits;
    for (int32_t i = 0; i < 1001; ++i) {
        // Each edit carries on exactly where the last one stops, in source and in record, and must
        // still come out as an event of its own.
        edits.push_back(Cut("TAPE", i * 10, i * 10, i * 10 + 10));
    }
    std::vector<std::string> warnings;
    const std::string text = Write(Of(edits), warnings);
    const std::vector<std::string> lines = Lines(text);
    // With two header lines, event n is at index n + 1, so event 1000 is lines[1001]. The 13
    // characters are the number and the reel field: the fourth digit takes up one of the two
    // spaces and the reel still starts in column 6.
    EXPECT_EQ(lines[2].substr(0, 13), "001  TAPE    ");
    EXPECT_EQ(lines[1000].substr(0, 13), "999  TAPE    ");
    EXPECT_EQ(lines[1001].substr(0, 13), "1000 TAPE    ");
    EXPECT_EQ(lines[1002].substr(0, 13), "1001 TAPE    ");
    // The reader takes the list back, every event.
    const cli::ImportResult back = cli::ImportCmx(text, "long.edl", {30, false});
    EXPECT_EQ(back.document["tracks"][0]["records"].size(), 1001u);
}

TEST(CmxWriter, LongReelNamesAreCutAndKeptWholeInAComment) {
    std::vector<std::string> warnings;
    const std::string text =
        Write(Of({Cut("HARBOUR_SIDE", 0, 0, 30), Cut("HARBOUR_MASTER", 0, 30, 60)}), warnings);
    EXPECT_NE(text.find("001  HARBOUR_ V "), std::string::npos) << text;
    EXPECT_NE(text.find("* FROM CLIP NAME:  HARBOUR_SIDE\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("* FROM CLIP NAME:  HARBOUR_MASTER\r\n"), std::string::npos) << text;
    // Both names are cut, yet there is one warning: it is for two reels becoming the same one,
    // "HARBOUR_", which the list alone could no longer tell apart.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("\"HARBOUR_SIDE\" and \"HARBOUR_MASTER\" are both written as "
                               "\"HARBOUR_\""),
              std::string::npos)
        << warnings[0];

    // A longer reel length keeps both apart, and the columns after it move along.
    warnings.clear();
    // 14 is exactly the length of HARBOUR_MASTER, so nothing is cut, and neither a warning nor a
    // clip name comment is due.
    const std::string longer =
        Write(Of({Cut("HARBOUR_SIDE", 0, 0, 30), Cut("HARBOUR_MASTER", 0, 30, 60)}), warnings, 14);
    EXPECT_TRUE(warnings.empty());
    EXPECT_NE(longer.find("002  HARBOUR_MASTER V     C    "), std::string::npos) << longer;
    EXPECT_EQ(longer.find("FROM CLIP NAME"), std::string::npos) << longer;
}

TEST(CmxWriter, ASpacedReelIsWrittenAsTheSonyListShowsItWithTheWholeNameInAComment) {
    // The Sony list keeps a reel name up to its first space: "ARCHIVE 1962" is ARCHIVE there,
    // so the CMX reel is ARCHIVE too, and a second spaced name with the same first word is
    // the same reel, warned of.
    std::vector<std::string> warnings;
    // A length of 15 would hold "ARCHIVE 1962" with its 12 characters, so the name can only have
    // been shortened at the space. ARCHIVE is then padded to 15, which gives the nine spaces
    // before the V below.
    const std::string text =
        Write(Of({Cut("ARCHIVE 1962", 0, 0, 30), Cut("ARCHIVE 1963", 0, 30, 60)}), warnings, 15);
    EXPECT_NE(text.find("001  ARCHIVE         V "), std::string::npos) << text;
    EXPECT_NE(text.find("* FROM CLIP NAME:  ARCHIVE 1962\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("* FROM CLIP NAME:  ARCHIVE 1963\r\n"), std::string::npos) << text;
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("are both written as \"ARCHIVE\""), std::string::npos)
        << warnings[0];
    const auto events = EventLines(text);
    ASSERT_EQ(events.size(), 2u) << text;
    EXPECT_EQ(events[0].reel, "ARCHIVE");
}

/// Sound beside the channels' own, and sound of its own over a picture edit's sound on its
/// channels (read as beside or not, and fading in or not), is written where it plays alone,
/// so that no two events of the list play on one channel at once.
TEST(CmxWriter, SoundBesideOtherSoundIsKeptWhereItPlaysAlone) {
    struct Case {
        const char* name;
        int32_t in, out;  // the beside sound's span; the channels' own sound is at 30-90
        std::vector<std::string> events;  // the beside sound's events: record in-out, source in
        const char* leftOut;              // the record times the warning names
    };
    // The channels' own sound at 30-90 is 01:00:01:00 to 01:00:03:00. A song at 30-150 therefore
    // plays alone from frame 90, and its source in moves on by the 60 frames left out, to
    // 00:00:02:00. A song around the own sound splits in two, the second piece starting 90 frames
    // into the source.
    const Case cases[] = {
        {"from under it to after it",
         30,
         150,
         {"01:00:03:00 01:00:05:00 src 00:00:02:00"},
         "from 01:00:01:00 to 01:00:03:00"},
        {"from before it to under it",
         0,
         60,
         {"01:00:00:00 01:00:01:00 src 00:00:00:00"},
         "from 01:00:01:00 to 01:00:02:00"},
        {"around it",
         0,
         120,
         {"01:00:00:00 01:00:01:00 src 00:00:00:00", "01:00:03:00 01:00:04:00 src 00:00:03:00"},
         "from 01:00:01:00 to 01:00:03:00"},
        {"under it throughout", 40, 80, {}, "from 01:00:01:10 to 01:00:02:20"},
    };
    enum class Own { Sound, Picture, PictureUnmarkedFading };
    for (const Own own : {Own::Sound, Own::Picture, Own::PictureUnmarkedFading}) {
        // A3 is carried by AUD lines, A1 and A2 by the channel field, so the overlap is tested on
        // both ways of writing channels.
        const uint16_t channels = own == Own::Sound
                                      ? uint16_t(cli::importing::kAudio3)
                                      : uint16_t(cli::importing::kAudio1 | cli::importing::kAudio2);
        for (const Case& c : cases) {
            const std::string name =
                std::string(c.name) + (own == Own::Sound     ? ", beside sound"
                                       : own == Own::Picture ? ", beside picture"
                                                             : ", fading over picture");
            Edit ownSound = Cut("MUSIC", 0, 30, 90);
            ownSound.picture = own != Own::Sound;
            ownSound.audio = channels;
            Edit beside = Cut("SONG", 0, c.in, c.out);
            beside.picture = false;
            beside.audio = channels;
            // Here the song isn't marked as beside a track, so only its times and channels show
            // that it overlaps the picture edit's sound. The fade out of black adds a transition
            // to the event that has to be trimmed.
            if (own == Own::PictureUnmarkedFading) {
                beside.transition.kind = cli::importing::TransitionKind::Dissolve;
                beside.transition.from = cli::importing::Outgoing::Black;
                beside.transition.duration = 10;
            } else {
                beside.besideTrack = 0;
            }
            Programme programme = Of({ownSound, beside});
            // The song may start before the own sound, so the edits are put in record order. The
            // stable sort keeps the own sound first when both start at frame 30.
            std::stable_sort(programme.edits.begin(), programme.edits.end(),
                             [](const Edit& a, const Edit& b) { return a.recordIn < b.recordIn; });
            std::vector<std::string> warnings;
            const std::string text = Write(programme, warnings);
            std::vector<std::string> events;
            for (const auto& event : EventLines(text)) {
                EXPECT_EQ(event.audio, channels) << name;
                // Events of no length, such as the outgoing side of a transition, play nothing and
                // aren't counted as pieces of the song.
                if (event.reel == "SONG" && event.recordOut > event.recordIn) {
                    events.push_back(host::FormatTimecode(event.recordIn, false, 1) + " " +
                                     host::FormatTimecode(event.recordOut, false, 1) + " src " +
                                     host::FormatTimecode(event.sourceIn, false, 1));
                }
            }
            EXPECT_EQ(events, c.events) << name << ":\n" << text;
            // One warning per song, even where it is written in two pieces.
            ASSERT_EQ(warnings.size(), 1u) << name;
            EXPECT_NE(warnings[0].find(std::string("left out ") + c.leftOut +
                                       ", where they play together"),
                      std::string::npos)
                << warnings[0];
            // What is written reads back: no two events overlap on the channel.
            EXPECT_NO_THROW(cli::ImportCmx(text, "beside.edl", {30, false})) << name << "\n"
                                                                             << text;
        }
    }
}

/// A programme written, read back and written again gives the same list: what the writer
/// puts down is what the reader takes up.
TEST(CmxWriter, WhatIsWrittenReadsBackToTheSameList) {
    struct Case {
        const char* name;
        std::vector<Edit> edits;
    };
    std::vector<Case> cases;
    {
        Edit dissolve = Cut("B", 500, 30, 90);
        dissolve.transition.kind = cli::importing::TransitionKind::Dissolve;
        dissolve.transition.duration = 15;
        cases.push_back({"dissolve", {Cut("A", 100, 0, 30), dissolve}});
        Edit wipe = dissolve;
        wipe.transition.kind = cli::importing::TransitionKind::Wipe;
        wipe.transition.wipeNumber = 12;
        cases.push_back({"wipe 12", {Cut("A", 100, 0, 30), wipe}});
        Edit fromBlack = dissolve;
        fromBlack.transition.from = cli::importing::Outgoing::Black;
        cases.push_back({"out of black", {fromBlack}});
    }
    {
        Edit keyed = Cut("BG", 100, 0, 90);
        keyed.key = cli::importing::Key{Source{"FG", 900, std::nullopt}, 0, 90, 15, false};
        cases.push_back({"key fading in", {keyed}});
        // The case above holds its own copy of the edit, so changing the key now leaves that case
        // as it was. The key now starts at 30, inside a background that runs 0-90.
        keyed.key->fadeOut = true;
        keyed.key->recordIn = 30;
        cases.push_back({"key fading out over part of its background", {keyed}});
    }
    {
        Edit slow = Cut("SLOW", 300, 0, 60);
        slow.source->speed = 50;
        Edit reverse = Cut("BACK", 900, 60, 90);
        reverse.source->speed = -100;
        cases.push_back({"speeds", {slow, reverse}});
    }
    {
        Edit music = Cut("MUSIC", 0, 0, 90);
        music.picture = false;
        // Mask 12 is A3 and A4, and the voice's 3 is A1 and A2: they overlap in time but share no
        // channel, so both can stay whole.
        music.audio = 12;
        Edit voice = Cut("VOICE", 0, 0, 60);
        voice.audio = 3;
        cases.push_back({"sound on A3 A4 beside picture with sound", {voice, music}});
        Edit black = Cut("", 0, 30, 90);
        // An edit with no source is black. The empty reel name given to Cut goes away with it.
        black.source.reset();
        cases.push_back({"black between", {Cut("A", 0, 0, 30), black, Cut("C", 0, 90, 120)}});
    }
    for (const Case& c : cases) {
        std::vector<std::string> warnings;
        Programme programme = Of(c.edits);
        const std::string first = Write(programme, warnings);
        const cli::ImportResult imported = cli::ImportCmx(first, "first.edl", {30, false});
        Programme back =
            cli::importing::ProgrammeOfDocument(imported.document, "first.edl", warnings);
        // The start comes from the reader's proposal, not from the 108000 that Write uses, so the
        // second list stands on what the reader made of the first. A missing proposal throws at
        // value() and fails the test.
        const int32_t start =
            cli::importing::ReadCmxTimecode(imported.proposedStart.value(), {30, false});
        cli::importing::CmxWriteOptions options;
        options.start = start;
        const std::string second = cli::importing::WriteCmx(back, options, warnings);
        EXPECT_EQ(second, first) << c.name;
    }
}

}  // namespace
