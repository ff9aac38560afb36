// SPDX-License-Identifier: Apache-2.0
// ex-sony tests
// Alerts, message boxes, beeps and notices: what is shown, to whom, and what is answered.

#include <gtest/gtest.h>

#include "tests/support/test_host.h"

namespace {

// Checks the record that the host keeps of alerts, message boxes, beeps and notices, and the
// answers it gives back. A small resource table is registered as a module, so that an alert can
// look up its text by list and item. Messages go both to the record and to a replaceable sink,
// while notices have their own record and an optional handler. All of this is state shared across
// the process, which a reset clears.
const uint8_t kMap[] = {0, 0, 1, 0, 0x9F, 0x0F, 100, 0};  // list 3999 is block 100
const ModuleResource kResources[] = {{TypeCode("STR#"), 1000, kMap, sizeof kMap}};
// The number fits item 10 of block 100, as 100 * 100 + 10. There is no string for item 11, which
// the last alert below relies on.
const ModuleString kStrings[] = {{10010, "You have selected to place the B-Reel information."}};
const ModuleResourceTable kTable{1, kResources, 1, kStrings, 0, nullptr};

TEST(HostAlerts, ShowsTheStringAndAnswersFromTheQueueThenTheFirstButton) {
    TestHost h;
    host::RegisterModule(30, &kTable);
    // The list is looked up in the module selected here, so this has to come before the first
    // alert.
    HostSetResourceModule(30);
    host::QueueAlertAnswer(2);
    host::QueueAlertAnswer(3);
    EXPECT_EQ(HostAlert(0, 1, 3999, 10, 0, 0), 2);
    EXPECT_EQ(HostAlert(0, 1, 3999, 10, 0, 0), 3);
    // Both queued answers are used up by now, so the alert falls back to button 1.
    EXPECT_EQ(HostAlert(0, 1, 3999, 10, 0, 0), 1);
    EXPECT_EQ(HostAlert(0, 1, 3999, 11, 0, 0), 1);  // no such item: an empty alert
    const auto shown = host::ShownMessages();
    ASSERT_EQ(shown.size(), 4u);
    EXPECT_EQ(shown[0].kind, "alert");
    EXPECT_EQ(shown[0].text, "You have selected to place the B-Reel information.");
    EXPECT_EQ(shown[3].text, "");
    EXPECT_EQ(h.printed().size(), 4u);
}

TEST(HostAlerts, MessageBoxesAndBeepsAreRecordedInOrder) {
    TestHost h;
    EXPECT_EQ(MessageBox(nullptr, "Out of Memory", "EX-SONY", MB_SYSTEMMODAL_ICONSTOP), 1);
    MessageBeep(0);
    // Null text is recorded as an empty string and still takes its own place, after the beep.
    EXPECT_EQ(MessageBox(nullptr, nullptr, nullptr, 0), 1);
    const auto shown = host::ShownMessages();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].kind, "message box");
    EXPECT_EQ(shown[0].text, "Out of Memory");
    EXPECT_EQ(shown[1].kind, "beep");
    EXPECT_EQ(shown[2].text, "");
}

TEST(HostAlerts, TheSinkPrintsOnStandardErrorByDefaultAndCanBeSilenced) {
    TestHost h;
    host::Reset();  // the default sink again
    ::testing::internal::CaptureStderr();
    MessageBox(nullptr, "Out of Memory", "", 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Out of Memory\n");
    // Without a sink nothing is printed, yet the message is still recorded, hence the count of two
    // below.
    host::SetMessageSink(nullptr);
    ::testing::internal::CaptureStderr();
    MessageBox(nullptr, "quiet", "", 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(host::ShownMessages().size(), 2u);
    host::Reset();
    EXPECT_TRUE(host::ShownMessages().empty());
}

TEST(HostNotices, AreRecordedAndHandedToTheHandler) {
    TestHost h;
    std::vector<std::string> handled;
    host::SetNoticeHandler([&](const host::Notice& n) { handled.push_back(n.path); });
    EXPECT_EQ(HostNotify(TypeCode("EDLE"), 0, TypeCode("EDLE"), "/out/DEMO.EDL", 1), 0);
    HostNotify(TypeCode("WIPS"), 0, 0, nullptr, 1);
    const auto notices = host::Notices();
    ASSERT_EQ(notices.size(), 2u);
    // The four letters are packed with the first one in the highest byte: E, D, L, E are 0x45,
    // 0x44, 0x4C, 0x45.
    EXPECT_EQ(notices[0].code, 0x45444C45u);
    EXPECT_EQ(notices[0].path, "/out/DEMO.EDL");
    EXPECT_EQ(notices[1].code, 0x57495053u);
    EXPECT_EQ(notices[1].path, "");
    EXPECT_EQ(handled, (std::vector<std::string>{"/out/DEMO.EDL", ""}));
    host::Reset();
    HostNotify(TypeCode("EDLE"), 0, 0, "x", 1);
    EXPECT_EQ(handled.size(), 2u);  // the handler went with the reset
    // One and not three, because the reset emptied the record as well.
    EXPECT_EQ(host::Notices().size(), 1u);
}

}  // namespace
