// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// `ex-sony export` taking what its inputs say: an imported list's own time code, a title
// that cannot break the list's lines.

#include <sstream>

#include "tests/cli/program_fixture.h"

namespace {

namespace fs = std::filesystem;

using ExportInputs = ProgramTest;

// Runs the program on small documents and checks what the export takes from them: the time code an
// imported list counts in, starts that wrap round midnight, and names or titles holding control
// characters. The time code tests export a file, decode the result with a second run and compare
// the record times of edit 001. Their order of exports matters, because each test first stores a
// drop-frame choice and then shows which inputs it reaches. This list's source in is 00:01:00;02
// since drop-frame counting has no labels ;00 and ;01 in that minute.
const char* const kDropFrameList =
    "TITLE: DF\nFCM: DROP FRAME\n"
    "001  TAPE1 V     C        00:01:00;02 00:01:00;12 01:00:00;00 01:00:00;10\n";
// The record in lies on a tenth minute, where drop-frame counting skips no labels, so 01:10:00;00
// is also valid when the same list is exported with --drop-frame.
const char* const kNonDropList =
    "TITLE: NDF\nFCM: NON-DROP FRAME\n"
    "001  TAPE1 V     C        00:01:00:02 00:01:00:12 01:10:00:00 01:10:00:10\n";

// Reads record times back through the program's own decode command, so the tests compare text and
// need no knowledge of the file's binary layout.
class ImportedTimeCode : public ExportInputs {
  protected:
    /// Exports `file` with `options` and gives the record in and out of its first edit line.
    std::string RecordTimes(const std::string& file, std::vector<std::string> options = {}) {
        const std::string edl = Path("out.EDL");
        std::vector<std::string> args = {"export", file, "-o", edl, "--no-broll"};
        // The extra options go last, after the fixed arguments; both runs below must succeed for
        // the times to mean anything.
        args.insert(args.end(), options.begin(), options.end());
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.status, 0) << run.err;
        const ProgramRun decoded = Run({"decode", edl});
        EXPECT_EQ(decoded.status, 0) << decoded.err;
        std::istringstream lines(decoded.out);
        for (std::string line; std::getline(lines, line);) {
            // The size check keeps substr within the line: the times start at column 55 and take
            // 24 characters, two time codes of 11 with two spaces between, so 55 + 24 = 79.
            if (line.rfind("001 ", 0) == 0 && line.size() >= 79) {
                return line.substr(55, 24);
            }
        }
        // Reports the failure without ending the test; the empty string then fails the caller's
        // comparison as well.
        ADD_FAILURE() << "no edit line in\n" << decoded.out;
        return "";
    }
};

TEST_F(ImportedTimeCode, TheDropFrameChoiceFollowsTheListUnlessAnOptionGivesIt) {
    // The two lists get different file names so that both exist side by side through the
    // alternating exports below.
    const std::string dropFrame = Document(kDropFrameList, "df.edl");
    const std::string nonDrop = Document(kNonDropList, "ndf.edl");
    EXPECT_EQ(RecordTimes(dropFrame), "01:00:00;00  01:00:00;10");
    EXPECT_EQ(Stored().dropFrame, 1);
    // The drop-frame choice the first export stored does not reach a non-drop list.
    EXPECT_EQ(RecordTimes(nonDrop), "01:10:00:00  01:10:00:10");
    // Back to the first list after a non-drop export: the list decides in this direction too.
    EXPECT_EQ(RecordTimes(dropFrame), "01:00:00;00  01:00:00;10");
    // A start given as well: the list still says which time code it counts.
    EXPECT_EQ(RecordTimes(nonDrop, {"--start", "02:00:00:00"}), "02:00:00:00  02:00:00:10");
    // The start is typed with colons throughout, yet the result has semicolons, so the separator
    // comes from the list and not from how the start was written.
    EXPECT_EQ(RecordTimes(dropFrame, {"--start", "02:00:00:00"}), "02:00:00;00  02:00:00;10");
    // The options still decide.
    EXPECT_EQ(RecordTimes(nonDrop, {"--drop-frame"}), "01:10:00;00  01:10:00;10");
    // Only the counting changes here. Both lists hold 10 frames, so the out stays 10 above the in.
    EXPECT_EQ(RecordTimes(dropFrame, {"--no-drop-frame"}), "01:00:00:00  01:00:00:10");
}

TEST_F(ImportedTimeCode, ATimelineWithoutAStartIsNonDropWhateverWasStored) {
    // Exported first to store the drop-frame choice that the timeline must then ignore.
    const std::string dropFrame = Document(kDropFrameList, "df.edl");
    const std::string timeline = Document(R"({"OTIO_SCHEMA": "Timeline.1", "name": "T",
        "tracks": {"OTIO_SCHEMA": "Stack.1", "children": [{"OTIO_SCHEMA": "Track.1",
          "kind": "Video", "children": [{"OTIO_SCHEMA": "Clip.1", "name": "a",
            "source_range": {"OTIO_SCHEMA": "TimeRange.1",
              "start_time": {"OTIO_SCHEMA": "RationalTime.1", "value": 0, "rate": 30},
              "duration": {"OTIO_SCHEMA": "RationalTime.1", "value": 10, "rate": 30}}}]}]}})",
                                          "t.otio");
    EXPECT_EQ(RecordTimes(dropFrame), "01:00:00;00  01:00:00;10");
    // Colons although the export just before stored drop frame, and a start of one hour although
    // the timeline gives none.
    EXPECT_EQ(RecordTimes(timeline), "01:00:00:00  01:00:00:10");
    // A timeline document has no time code of its own: the stored choice stays in force.
    EXPECT_EQ(RecordTimes(dropFrame), "01:00:00;00  01:00:00;10");
    // The drop-frame list was exported once more just above, so the choice in force does not
    // depend on what the timeline's run stored. The clip's 60 frames at 30 fps make two seconds,
    // hence the out at 01:00:02;00.
    EXPECT_EQ(RecordTimes(Document(OneClipDocument(30))), "01:00:00;00  01:00:02;00");
}

TEST_F(ExportInputs, RecordTimesThatPassTwentyFourHoursAreWarnedOf) {
    // One edit of 60 frames.
    const std::string document = Document(OneClipDocument(30));
    const std::string edl = Path("out.EDL");
    struct Case {
        std::vector<std::string> options;
        const char* warning;  // "" for none
    };
    // The cases sit on both sides of the limit. From 23:59:57:29, 60 frames end at 23:59:59:29 and
    // nothing is said; one frame later the out is 24:00:00:00, which reads 00:00:00:00 and is
    // warned of. The drop-frame cases add up alike, since no labels are skipped at midnight, a
    // tenth minute.
    const Case cases[] = {
        {{"--start", "23:59:59:29"},
         "from the start 23:59:59:29 the programme runs to 00:00:01:29"},
        {{"--start", "23:59:58:00"}, "runs to 00:00:00:00"},  // the last out reads midnight
        {{"--start", "23:59:57:29"}, ""},
        {{"--start", "01:00:00:00"}, ""},
        {{"--start", "23:59:58;02", "--drop-frame"}, "runs to 00:00:00;02"},
        {{"--start", "23:59:57;29", "--drop-frame"}, ""},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export", document, "-o", edl, "--no-broll"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        const ProgramRun run = Run(args);
        // Relies on each case listing --start first and its value second.
        const std::string shown = c.options[1];
        EXPECT_EQ(run.status, 0) << shown << ": " << run.err;
        // An empty warning demands that standard error is wholly empty, so a warning of another
        // kind would fail the case too.
        if (*c.warning == 0) {
            EXPECT_EQ(run.err, "") << shown;
        } else {
            EXPECT_NE(run.err.find("ex-sony: warning: the record times pass 24 hours"),
                      std::string::npos)
                << shown << ": " << run.err;
            EXPECT_NE(run.err.find(c.warning), std::string::npos) << shown << ": " << run.err;
        }
    }
    // A timeline that starts an hour before midnight of its first day.
    const std::string timeline = Document(R"({"OTIO_SCHEMA": "Timeline.1", "name": "T",
        "global_start_time": {"OTIO_SCHEMA": "RationalTime.1", "value": -108000, "rate": 30},
        "tracks": {"OTIO_SCHEMA": "Stack.1", "children": [{"OTIO_SCHEMA": "Track.1",
          "kind": "Video", "children": [{"OTIO_SCHEMA": "Clip.1", "name": "a",
            "source_range": {"OTIO_SCHEMA": "TimeRange.1",
              "start_time": {"OTIO_SCHEMA": "RationalTime.1", "value": 0, "rate": 30},
              "duration": {"OTIO_SCHEMA": "RationalTime.1", "value": 10, "rate": 30}}}]}]}})",
                                          "early.otio");
    // The start of -108000 frames at 30 fps is -3600 seconds, so one hour before midnight reads
    // 23:00:00:00. It is a warning: the status stays 0.
    const ProgramRun early = Run({"export", timeline, "-o", edl, "--no-broll"});
    EXPECT_EQ(early.status, 0) << early.err;
    EXPECT_NE(early.err.find("the timeline starts before 00:00:00:00; its start time code "
                             "wraps to 23:00:00:00 of the day before"),
              std::string::npos)
        << early.err;
}

TEST_F(ExportInputs, ATitleWithAControlCharacterIsAUsageError) {
    const std::string document = Document(OneClipDocument(30));
    const std::string edl = Path("never.EDL");
    struct Case {
        std::string title;
        const char* named;
    };
    // The first title would begin a line of its own in the list, where it could pass for a comment
    // or an edit. The others cover carriage return, escape, tab and DEL, which lies outside the
    // range below 0x20.
    const Case cases[] = {{"My\nREEL 001 IS EVIL", "U+000A"},
                          {"My\rShow", "U+000D"},
                          {"\x1b[2JShow", "U+001B"},
                          {"Tab\tShow", "U+0009"},
                          {"Del\x7f", "U+007F"}};
    for (const Case& c : cases) {
        const ProgramRun run = Run({"export", document, "-o", edl, "--title", c.title});
        EXPECT_EQ(run.status, 2) << c.named << ": " << run.err;
        EXPECT_NE(run.err.find("--title"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(std::string("control character ") + c.named), std::string::npos)
            << run.err;
        // The message quotes the title, so its bytes are checked too: a newline may stand in it,
        // but no other control character may reach the terminal raw.
        for (const char ch : run.err) {
            // char may be signed, and a byte from 0x80 up would then be negative and fail the
            // comparison with 0x20.
            const auto byte = static_cast<unsigned char>(ch);
            EXPECT_TRUE((byte >= 0x20 && byte != 0x7F) || ch == '\n')
                << "a raw control byte " << int(byte) << " in " << run.err;
        }
        EXPECT_FALSE(fs::exists(edl)) << c.named;
    }
    // Characters beyond the control ones are typed as they are.
    const ProgramRun run = Run({"export", document, "-o", edl, "--title", "Caf\xC3\xA9 ~ 1"});
    // The tilde is 0x7E, right below the refused 0x7F, and é is two bytes above it, so the check
    // must not take either for a control character.
    EXPECT_EQ(run.status, 0) << run.err;
}

TEST_F(ExportInputs, AnInputErrorShowsTheNameItQuotesEscaped) {
    // The place names the module's reference, which holds DEL.
    const std::string document =
        Document(R"({"name": "Demo", "frameRate": 30, "modules": {"FX\u007f": "Wipe"}})");
    const ProgramRun run = Run({"export", document, "-o", Path("never.EDL")});
    EXPECT_EQ(run.status, 2) << run.err;
    // Also a raw string: the message must hold the four characters \x7F, not the byte.
    EXPECT_NE(run.err.find(R"(modules["FX\x7F"]: a name may not contain the control character )"
                           "U+007F"),
              std::string::npos)
        << run.err;
    // Here '\x7f' is the byte itself, which must be absent.
    EXPECT_EQ(run.err.find('\x7f'), std::string::npos) << run.err;
}

}  // namespace
