// The whole program for four minutes against a device that drops, delays
// and refuses answers, announces what is gone and rings without a number,
// and that in turn leaves a command unanswered for good, floods a report,
// answers seconds late for a while and resets, with a scripted user:
// nothing floods the device, no data call goes without a file, every
// action ends and shows how, every handler is ready again, nothing
// crashes.
//
// Four minutes, so that each lasting fault has a minute of its own, and
// three minutes after them: a reset runs the whole start again, and the
// files and messages it failed go with the next Send.
#include <gtest/gtest.h>

#include "tests/app/fault_soak.h"
#include "tests/support/qt_app.h"

TEST(FaultSoak, FourMinutesOfAMisbehavingDevice)
{
    TestSupport::App();
    Soak::TSoakOptions options;
    options.seed = 20261211;
    options.actingMs = 240000;
    options.drainMs = 180000;
    options.transcriptFile = std::string(ZELVITOR_TEST_BUILD_DIR) + "/fault_soak_transcript.txt";
    const Soak::TSoakReport report = Soak::RunFaultSoak(options);
    const std::string text = report.ToText();
    std::printf("%s", text.c_str());
    ASSERT_TRUE(report.started) << text;
    for (const std::string& miss : report.Misses())
        ADD_FAILURE() << miss;
    EXPECT_GT(report.faultsFired, 5) << text;
    EXPECT_EQ(report.resetQuestions, 1) << text;
    int actions = 0;
    for (const auto& a : report.actions)
        actions += a.done + a.failed + a.hanging;
    EXPECT_EQ(actions, 16) << text;  // four a minute
}
