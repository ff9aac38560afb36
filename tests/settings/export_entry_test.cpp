// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// XEXPORT: selectors, the request, the rate codes, the steps' results, files and notices.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/export_request.h"
#include "tests/settings/dialog_fixture.h"
#include "tests/support/documents.h"

namespace {

namespace fs = std::filesystem;

// Runs XEXPORT as a whole against a simulated host and checks what the host recorded afterwards. A
// full run needs its save answers and dialog script set before the call, and a Request built from
// a loaded document. The tests then compare the result, 0 for a finished export and 1 for a
// cancelled or failed one, with the notices, proposed names, messages, open files and memory
// blocks. The stored choices form a second input, which the later tests damage on purpose.
constexpr uint32_t kEdlNotice = 0x45444C45;

/// A request for a loaded document; the timeline handle's block holds the root's token.
class Request {
  public:
    // The constructor ties the members together: the handle's block receives the root token, and
    // the request borrows the handle and the characters of name_. Because these pointers lead back
    // into the object and the destructor disposes the handle, a Request has to stay where it was
    // built and outlive the XEXPORT call.
    explicit Request(const host::Document& document) : name_(document.name) {
        handle_ = HostNewHandle(sizeof(ChunkHandle));
        *static_cast<ChunkHandle*>(*handle_) = document.root;
        request_ = {handle_, document.frameRate, name_.c_str()};
        pointer_ = &request_;
    }
    ~Request() { HostDisposeHandle(handle_); }
    // XEXPORT takes a pointer to a pointer, so this hands out the address of a member and not of a
    // temporary.
    ExportRequest** get() { return &pointer_; }

  private:
    std::string name_;
    HostHandle handle_ = nullptr;
    ExportRequest request_{};
    ExportRequest* pointer_ = nullptr;
};

// The smallest complete timeline: one reel, one clip and one track with a single record from 0 to
// 30. The rate is spliced into the JSON text, so it has to be one the loader takes.
host::Document Demo(int frameRate = 30) {
    return LoadTestDocument(R"({"name": "Demo", "frameRate": )" + std::to_string(frameRate) +
                            R"(, "files": [{"key": 1, "reel": "TAPE1"}],
        "clips": [{"key": 1, "file": 1}],
        "tracks": [{"key": 0, "records": [{"clip": 1, "in": 0, "out": 30}]}]})");
}

// Keeps the order in which the notices were sent, which callers compare. A wrong code fails the
// test, but the path is still collected.
std::vector<std::string> NoticePaths() {
    std::vector<std::string> paths;
    for (const host::Notice& notice : host::Notices()) {
        EXPECT_EQ(notice.code, kEdlNotice);
        paths.push_back(notice.path);
    }
    return paths;
}

TEST(ExportEntry, ANonZeroSelectorTouchesNothing) {
    TestHost h;
    // Starting from 0 makes a changed resource module visible in the check after the calls.
    HostSetResourceModule(0);
    bool dialogRan = false;
    host::SetDialogRunner([&](const ModuleDialog&, HostDialogProc, HostHandle) {
        dialogRan = true;
        return int16_t(1);
    });
    // Memory requests are compared with this count rather than with zero, so whatever the set-up
    // asked for does not matter.
    const int64_t requests = host::Memory().requests;
    for (int16_t selector : {1, 2, -1}) {
        // The request is not even looked at.
        EXPECT_EQ(XEXPORT(selector, nullptr), 0);
    }
    EXPECT_FALSE(dialogRan);
    EXPECT_EQ(HostGetResourceModule(), 0);
    EXPECT_EQ(host::Memory().requests, requests);
    EXPECT_TRUE(host::ProposedSaveNames().empty());
    EXPECT_TRUE(host::Notices().empty());
    EXPECT_TRUE(host::ShownMessages().empty());
}

TEST(ExportEntry, TheRateCodeComesFromTheFrameRate) {
    struct Case {
        int frameRate;
        int16_t rateCode;
        const char* shown;
    };
    // Only three rates have a code: 25 gives 0, 30 gives 1 and 24 gives 2. Near misses such as 29
    // are not rounded but give -1 and the text "Unknown".
    for (const Case& c :
         {Case{30, 1, "30fps"}, Case{25, 0, "25fps"}, Case{24, 2, "24fps"}, Case{29, -1, "Unknown"},
          Case{50, -1, "Unknown"}, Case{60, -1, "Unknown"}}) {
        TestHost h;
        // Documents give only 24, 25 or 30; the module is asked at any rate all the same.
        host::Document document = Demo();
        // The rate is replaced after loading, and the host is told the same value, so that
        // document and host agree.
        document.frameRate = int16_t(c.frameRate);
        host::SetFrameRate(document.frameRate);
        Request request(document);
        // No case expects 99, so a dialog that never ran fails the comparison below.
        int16_t rateCode = 99;
        std::string projectName;
        RunDialogsWith([&](host::DialogSession& s) {
            rateCode = BlockOf(s).settings.rateCode;
            projectName = BlockOf(s).settings.projectName;
            EXPECT_EQ(s.Control(IDC_FRAME_RATE).text, c.shown);
            // Drop Frame can be chosen at 30 fps only; even 60 leaves it greyed.
            EXPECT_EQ(s.Control(IDC_DROP_FRAME).enabled, c.rateCode == 1);
            // Cancelling ends the run before any save dialog, so no answers need to be queued; it
            // is also why the result below is 1.
            s.Click(IDC_CANCEL);
        });
        EXPECT_EQ(XEXPORT(0, request.get()), 1);
        EXPECT_EQ(rateCode, c.rateCode) << c.frameRate;
        EXPECT_EQ(projectName, "Demo");
    }
}

TEST(ExportEntry, CancelGivesOneAndNoSaveDialog) {
    TestHost h;
    host::Document document = Demo();
    Request request(document);
    RunDialogsWith([](host::DialogSession& s) { s.Click(IDC_CANCEL); });
    EXPECT_EQ(XEXPORT(0, request.get()), 1);
    EXPECT_TRUE(host::ProposedSaveNames().empty());
    EXPECT_TRUE(host::Notices().empty());
    EXPECT_TRUE(fs::is_empty(h.dir()));  // not even the stored choices
}

TEST(ExportEntry, TwoFilesAndTwoNoticesOnlyWithASeparateBrollFile) {
    struct Case {
        bool createBroll;
        bool brollSeparate;
        size_t files;
    };
    // A second file needs both choices on. With B-roll created but not separate, a single file is
    // written.
    for (const Case& c : {Case{true, true, 2}, Case{true, false, 1}, Case{false, false, 1}}) {
        TestHost h;
        host::Document document = Demo();
        Request request(document);
        const std::string main = (h.dir() / "main.edl").string();
        const std::string broll = (h.dir() / "broll.edl").string();
        host::QueueSaveAnswer(main);
        // Queued in every case, even where one file is expected. The count of proposed names then
        // shows whether the second dialog was really asked for.
        host::QueueSaveAnswer(broll);
        RunDialogsWith([&](host::DialogSession& s) {
            s.SetChecked(IDC_CREATE_BROLL, c.createBroll);
            s.SetChecked(IDC_BROLL_SEPARATE, c.brollSeparate);
            s.Click(IDC_OK);
        });
        ASSERT_EQ(XEXPORT(0, request.get()), 0);
        // The B-roll notice comes before the main one, although the main file is chosen first.
        std::vector<std::string> expected =
            c.files == 2 ? std::vector<std::string>{broll, main} : std::vector<std::string>{main};
        EXPECT_EQ(NoticePaths(), expected) << c.createBroll << c.brollSeparate;
        EXPECT_EQ(host::ProposedSaveNames().size(), c.files);
        for (const std::string& path : expected) {
            EXPECT_TRUE(fs::is_regular_file(path)) << path;
        }
        EXPECT_EQ(host::OpenFileCount(), 0);
        EXPECT_TRUE(host::WriteFailure().empty()) << host::WriteFailure();
    }
}

TEST(ExportEntry, AFileFailureGivesOneAndClosesWhatWasOpened) {
    TestHost h;
    host::Document document = Demo();
    Request request(document);
    const fs::path main = h.dir() / "main.edl";
    host::QueueSaveAnswer(main.string());
    // The main file is already open when this second one fails, as its folder does not exist. No
    // dialog script is set, so the host confirms the dialog with the default choices, which ask
    // for a separate B-roll file.
    host::QueueSaveAnswer((h.dir() / "no-such-folder" / "b.edl").string());
    EXPECT_EQ(XEXPORT(0, request.get()), 1);
    EXPECT_TRUE(host::Notices().empty());
    EXPECT_TRUE(fs::is_regular_file(main));
    // The main file stays on disk, empty, and no notice announces it.
    EXPECT_EQ(fs::file_size(main), 0u);
    EXPECT_EQ(host::OpenFileCount(), 0);
    ASSERT_FALSE(host::ShownMessages().empty());
    EXPECT_EQ(host::ShownMessages().back().kind, "file error");
}

TEST(ExportEntry, ATimelineWithoutABlokRootStillCreatesClosesAndNotifies) {
    TestHost h;
    // The root token carries the id JUNK, so there is nothing to list. The run still counts as a
    // success, with both files created empty and both notices sent.
    host::Document document =
        LoadTestDocument(R"({"name": "Odd", "frameRate": 25, "root": {"id": "JUNK", "key": 0}})");
    Request request(document);
    const std::string main = (h.dir() / "odd.edl").string();
    host::QueueSaveAnswer(main);
    host::QueueSaveAnswer((h.dir() / "odd.breel").string());
    RunDialogsWith([](host::DialogSession& s) { s.Click(IDC_OK); });
    EXPECT_EQ(XEXPORT(0, request.get()), 0);
    EXPECT_EQ(NoticePaths().size(), 2u);
    EXPECT_EQ(fs::file_size(main), 0u);
    EXPECT_EQ(host::OpenFileCount(), 0);
}

TEST(ExportEntry, EveryBlockAndHandleIsGivenBack) {
    TestHost h;
    host::Document document = Demo();
    {
        // The inner scope disposes the request's own handle before the blocks are counted.
        Request request(document);
        host::QueueSaveAnswer((h.dir() / "m.edl").string());
        host::QueueSaveAnswer((h.dir() / "b.edl").string());
        RunDialogsWith([](host::DialogSession& s) { s.Click(IDC_OK); });
        ASSERT_EQ(XEXPORT(0, request.get()), 0);
    }
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(ExportEntry, WithoutADialogBlockTheRunUsesTheStoredChoices) {
    TestHost h;
    // The values stand for audio mode, level notes, drop frame, create B-roll and separate B-roll,
    // in that order.
    StoreChoices({1, 1, 0, 0, 0});
    host::Document document = Demo();
    bool dialogRan = false;
    host::SetDialogRunner([&](const ModuleDialog&, HostDialogProc, HostHandle) {
        dialogRan = true;
        return int16_t(0);
    });
    host::QueueSaveAnswer((h.dir() / "plain.edl").string());
    {
        Request request(document);
        // Set only after the Request is built, so that the handle made there is not part of the
        // count. The refusal does not end the run: it skips the dialog and still returns 0.
        host::RefuseRequest(1);  // the dialog block is the run's first request
        EXPECT_EQ(XEXPORT(0, request.get()), 0);
    }
    EXPECT_FALSE(dialogRan);
    EXPECT_EQ(NoticePaths().size(), 1u);  // no B-roll file: Create B-roll is stored off
    EXPECT_TRUE(SameChoices(StoredChoices(), ExportPreferences{1, 1, 0, 0, 0}));
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(ExportEntry, AStoredChoiceOutOfItsRangeReadsAsTheDefault) {
    struct Case {
        ExportPreferences stored;
        ExportPreferences read;
    };
    // The accepted ranges are 1 to 3 for audio mode, 1 to 4 for level notes and 0 or 1 for the
    // three switches. A value outside is replaced by that field's default, not by the nearest
    // limit: audio mode 4 becomes 1, not 3.
    const Case cases[] = {
        {{0, 1, 0, 1, 1}, {1, 1, 0, 1, 1}},       // audio mode 0 would drop every track
        {{-1, -1, -1, -1, -1}, {1, 1, 0, 1, 1}},  // bytes of 0xFF
        {{4, 5, 2, 2, 2}, {1, 1, 0, 1, 1}},       // one past each range
        {{3, 4, 1, 0, 0}, {3, 4, 1, 0, 0}},       // the highest values are kept
        {{2, 0, 1, 300, 1}, {2, 1, 1, 1, 1}},     // each field on its own
    };
    for (const Case& c : cases) {
        TestHost h;
        StoreChoices(c.stored);
        EXPECT_TRUE(SameChoices(LoadExportPreferences(), c.read))
            << c.stored.audioMode << " " << c.stored.levelNotes << " " << c.stored.dropFrame << " "
            << c.stored.createBroll << " " << c.stored.brollSeparate;
    }
    // A run of the dialog stores the checked choices back, not the damaged ones.
    TestHost h;
    // Four of the five values are out of range, and drop frame 7 falls back to 0 while separate
    // B-roll 9 falls back to 1. With no runner set, the host confirms the dialog, which is what
    // writes the choices back.
    StoreChoices({0, -1, 7, -1, 9});
    host::Document document = Demo();
    host::QueueSaveAnswer((h.dir() / "checked.edl").string());
    host::QueueSaveAnswer((h.dir() / "checked.BREEL").string());
    {
        Request request(document);
        EXPECT_EQ(XEXPORT(0, request.get()), 0);
    }
    EXPECT_TRUE(SameChoices(StoredChoices(), ExportPreferences{1, 1, 0, 1, 1}));
    EXPECT_TRUE(HostBlocksReturned());
}

TEST(ExportEntry, WepDoesNothingAndReturnsOne) {
    EXPECT_EQ(WEP(0), 1);
}

}  // namespace
