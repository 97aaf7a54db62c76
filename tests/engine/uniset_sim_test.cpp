// The engine over the real serial component against the simulated device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/perif_active.h"
#include "engine/perif_csq.h"
#include "platform/tick.h"
#include "tests/engine/engine_on_sim.h"
#include "tests/engine/probe_handlers.h"
#include "tests/engine/stand_in_handlers.h"
#include "tests/support/code_pages.h"

using EngineTest::TEngineOnSim;
using W = VMainWindowLink;

namespace {

using TestSupport::Cz;

// Lines the first handler got, in order.
std::vector<std::string> Lines(const std::vector<std::string>& log)
{
    // Keeps only slot 0's onResponse entries and strips the "0:onResponse:" prefix, so each line
    // appears once and in arrival order.
    std::vector<std::string> out;
    for (const auto& e : LogOf(log, "onResponse"))
        if (e.rfind("0:", 0) == 0)
            out.push_back(e.substr(std::string("0:onResponse:").size()));
    return out;
}

bool Contains(const std::vector<std::string>& v, const std::string& s)
{
    // Linear search; the lists here hold only a few lines.
    for (const auto& x : v)
        if (x == s)
            return true;
    return false;
}

// A VPerifActive that always reports the device as not answering, swapped in to drive the engine
// into its not-answering state.
class SilentActive : public VPerifActive {
public:
    using VPerifActive::VPerifActive;
    bool isAnswering() const override { return false; }
};

// Each test boots the engine over the serial component against the simulated device; SetUp aborts
// the test and prints the reason if the boot fails.
struct OnSim : ::testing::Test {
    TEngineOnSim rig;
    std::vector<std::string> log;
    // One probe state per handler slot, filled by InstallProbes, so a test can flip a single
    // slot's busy flag.
    std::array<TProbeState*, VPerifModem::HandlerCount> probes{};

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(rig.Boot(&error)) << error;
        probes = InstallProbes(rig.Engine(), log);
    }
    // The platform tick clock, passed to the engine as the send time.
    uint32_t now() const { return Platform::GetTickCount(); }
    // Runs the rig until slot 0 has logged the given line or the timeout in milliseconds passes,
    // and returns whether the line came.
    bool waitLine(const std::string& line, int timeoutMs = 5000)
    {
        return rig.RunUntil([&] { return Contains(Lines(log), line); }, timeoutMs, false);
    }
};

}  // namespace

TEST_F(OnSim, CommandGoesOutAndItsAnswerReachesEveryHandler)
{
    rig.Engine().sendLine(now(), "AT+CSQ", -1);
    // Told before the line went anywhere, the sender and the others alike.
    EXPECT_EQ(LogOf(log, "onCommandSent").size(), size_t(VPerifModem::HandlerCount));
    // If OK never arrives, the raw received bytes are printed in escaped form.
    ASSERT_TRUE(waitLine("OK\r\n")) << ModemSim::TTranscript::Escape(rig.received);

    EXPECT_GE(rig.Sim().Transcript().WaitForCommand("AT+CSQ", 1000), 0);
    EXPECT_EQ(rig.Sim().Transcript().Stream(ModemSim::TDirection::Received), "AT+CSQ\r");
    // The device echoes the command, so the first line is "AT+CSQ\r" followed by CRLF; then come
    // the reply, an empty line and OK.
    const std::vector<std::string> expected = {"AT+CSQ\r\r\n", "+CSQ: 21,99\r\n", "\r\n", "OK\r\n"};
    EXPECT_EQ(Lines(log), expected);
    // Each line reached all 18, in slot order, before the next line came.
    auto entries = LogOf(log, "onResponse");
    ASSERT_EQ(entries.size(), expected.size() * VPerifModem::HandlerCount);
    // Entry i must come from slot i modulo HandlerCount, so slots 0 to 17 take each line in turn.
    for (size_t i = 0; i < entries.size(); ++i)
        EXPECT_EQ(entries[i].substr(0, entries[i].find(':')), std::to_string(i % VPerifModem::HandlerCount));
    // The receive path echoes every completed line.
    EXPECT_EQ(rig.completed, expected);
    // Nothing is left in the receive buffer once OK has completed.
    EXPECT_TRUE(rig.Engine().getRxBuffer().isEmpty());
    // The signal values went to the display.
    EXPECT_EQ(rig.window.hints[W::GaugeSigStr], Cz("Síla signálu:") + " -71 dBm");
    // The terminal's last entry is the command as it was sent, with its CR.
    EXPECT_EQ(rig.window.terminal.back().bytes, "AT+CSQ\r");
}

TEST_F(OnSim, SeveralCommandsAndUnsolicitedLines)
{
    rig.Engine().sendLine(now(), "ATE0", -1);
    ASSERT_TRUE(waitLine("OK\r\n"));
    // Clearing the log lets waitLine see only this command's OK, not the previous one.
    log.clear();
    rig.Engine().sendLine(now(), "AT+CGMI", -1);
    ASSERT_TRUE(waitLine("OK\r\n"));
    EXPECT_TRUE(Contains(Lines(log), "SIEMENS\r\n"));
    log.clear();
    // Lines injected without any command still reach the handlers like answers do.
    rig.Sim().InjectLine("RING");
    rig.Sim().InjectLine("+CREG: 1");
    ASSERT_TRUE(waitLine("+CREG: 1\r\n"));
    const auto lines = Lines(log);
    EXPECT_TRUE(Contains(lines, "RING\r\n"));
    // Every line reached all slots, so the count is a multiple of HandlerCount.
    EXPECT_EQ(LogOf(log, "onResponse").size() % VPerifModem::HandlerCount, 0u);
}

TEST_F(OnSim, ErrorAnswersArriveAsLines)
{
    // Verbose error mode is set first, so the failing command may answer with +CME ERROR text
    // instead of plain ERROR; either form passes.
    rig.Engine().sendLine(now(), "AT+CMEE=2", -1);
    ASSERT_TRUE(waitLine("OK\r\n"));
    log.clear();
    rig.Engine().sendLine(now(), "AT+NOSUCHTHING", -1);
    ASSERT_TRUE(rig.RunUntil(
        [&] {
            for (const auto& l : Lines(log))
                if (l == "ERROR\r\n" || l.rfind("+CME ERROR: ", 0) == 0)
                    return true;
            return false;
        },
        5000, false));
}

TEST_F(OnSim, ProgressStatesFollowPortAndHandlers)
{
    // Connected, answering, nobody busy, all ready: the whole start-up of
    // the device has run (some 56 commands half a second apart).
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Engine().getState() == 0; }, 60000))
        << rig.Engine().getMissing() << "\n" << rig.Sim().Transcript().ToText();
    EXPECT_EQ(rig.window.hints[W::ShapeProgress], Cz("Připraven"));
    EXPECT_EQ(rig.window.shapeColor, 0xFF00);
    ASSERT_FALSE(rig.window.portStates.empty());
    EXPECT_EQ(rig.window.portStates.back(), CommStateConnected);

    // A busy slot alone moves the state to 2 ("Pracuji..."); the flag is cleared again before the
    // next step.
    probes[VPerifModem::hCPIN]->busy = true;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Engine().getState() == 2; }, 2000));
    EXPECT_EQ(rig.window.hints[W::ShapeProgress], "Pracuji...");
    EXPECT_EQ(rig.window.shapeColor, 0xFFFF);
    probes[VPerifModem::hCPIN]->busy = false;

    // A CSQ handler that never learns its value leaves AT+CSQ missing, giving state 1, and
    // getMissing names the command.
    rig.Engine().getHandlers().replaceHandler(VPerifModem::hCSQ, std::make_unique<NotKnownCSQ>(&rig.Engine()));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Engine().getState() == 1; }, 2000));
    EXPECT_EQ(rig.window.hints[W::ShapeProgress], Cz("Chybí: ") + "AT+CSQ");
    EXPECT_EQ(rig.window.shapeColor, 0xC0FF);
    EXPECT_EQ(rig.Engine().getMissing(), "AT+CSQ");

    // With the activity handler reporting no answer, the state becomes 3 and isDown is true.
    rig.Engine().getHandlers().replaceHandler(VPerifModem::hActive,
                                              std::make_unique<SilentActive>(&rig.Engine()));
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Engine().getState() == 3; }, 2000));
    EXPECT_EQ(rig.window.hints[W::ShapeProgress], Cz("Zařízení neodpovídá"));
    EXPECT_EQ(rig.window.shapeColor, 0xFF);
    EXPECT_TRUE(rig.Engine().isDown());

    // Stopping the port gives state 4, and the window's last port state is disconnected.
    rig.Port().StopComm();
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Engine().getState() == 4; }, 2000));
    EXPECT_EQ(rig.window.hints[W::ShapeProgress], "Odpojeno");
    EXPECT_EQ(rig.window.shapeColor, 0);
    EXPECT_EQ(rig.window.portStates.back(), CommStateDisconnected);

    // The first finish call does not complete; state 6 holds until a later call returns true.
    EXPECT_FALSE(rig.Engine().finish());
    EXPECT_EQ(rig.Engine().getState(), 6);
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Engine().finish(); }, 2000));
    EXPECT_EQ(rig.window.hints[W::ShapeProgress], Cz("Ukončeno"));
}

TEST_F(OnSim, LongLineTravelsWhole)
{
    // A phonebook-sized line, well past the fixed 400-byte buffer.
    std::string text = "AT+CPBW=1,\"" + std::string(450, '1') + "\",129,\"x\"";
    // With 450 ones the line is 470 bytes in all.
    rig.Engine().sendLine(now(), text.c_str(), -1);
    auto& transcript = rig.Sim().Transcript();
    // Waits on the device side: its received stream must hold the whole text plus the CR.
    ASSERT_TRUE(rig.RunUntil(
        [&] { return transcript.Stream(ModemSim::TDirection::Received).size() >= text.size() + 1; },
        5000, false));
    EXPECT_EQ(transcript.Stream(ModemSim::TDirection::Received), text + "\r");
}
