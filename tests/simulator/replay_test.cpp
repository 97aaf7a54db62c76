// The replay profiles of real devices: every recorded answer byte for
// byte, the memories they hold (places from 0 included), what they do not
// name answered as their plain profile, their character set and their
// word for an unknown command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/modemsim/dialect_corpus.h"
#include "tests/modemsim/replay_profiles.h"
#include "tests/simulator/sim_fixture.h"

using ModemSim::TDialectCorpus;
using ModemSim::TProfile;

namespace {

// What a device in verbose mode without echo sends for these lines and
// final result.
std::string Framed(const std::vector<std::string>& lines, const std::string& final)
{
    // Each recorded line goes out as "line\r\n", and the first one gets a leading "\r\n". For
    // example, lines {"+X: 1"} with final "OK" give "\r\n+X: 1\r\n\r\nOK\r\n". With no lines, "OK"
    // gives just "\r\nOK\r\n".
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i)
        out += (i == 0 ? "\r\n" : "") + lines[i] + "\r\n";
    // An empty final adds nothing after the lines. An answer recorded without a final result
    // reaches this function as "", through value_or("").
    return out + (final.empty() ? "" : "\r\n" + final + "\r\n");
}

struct Replay : SimFixture {
    // The device of that profile, its echo off and its card unlocked.
    void boot(const std::string& name)
    {
        // On the first call there is no simulator yet. A later call in the same test has to close
        // the client and stop the running simulator before booting the next profile.
        if (sim) {
            client.Close();
            sim->Stop();
        }
        ASSERT_NO_FATAL_FAILURE(Boot(TProfile::Builtin(name)));
        // The echo of ATE0 itself still arrives, because echo is on until the command has run.
        ASSERT_EQ(Ask("ATE0"), "ATE0\r\r\nOK\r\n");
        // The PIN is entered only when the card asks for one, so profiles with an unlocked card
        // skip this step.
        if (Ask("AT+CPIN?").find("SIM PIN") != std::string::npos)
            ASSERT_EQ(Ask("AT+CPIN=\"1234\""), "\r\nOK\r\n");
    }
};

}  // namespace

TEST_F(Replay, EveryRecordedAnswerComesByteForByte)
{
    for (const ModemSim::TCorpusDevice& d : TDialectCorpus::Get().devices) {
        SCOPED_TRACE(d.name);
        ASSERT_NO_FATAL_FAILURE(boot(d.name));
        // With +CREG set to 2, every recorded line that holds the "{creg_n}" placeholder is
        // expected with "2" in its place.
        ASSERT_EQ(Ask("AT+CREG=2"), "\r\nOK\r\n");
        for (const ModemSim::TDeviceAnswer& a : d.answers) {
            SCOPED_TRACE(a.cmd);
            std::vector<std::string> lines = a.lines;
            // Only the first "{creg_n}" in a line is replaced; 8 is that placeholder's length.
            for (std::string& line : lines)
                if (const size_t at = line.find("{creg_n}"); at != std::string::npos)
                    line.replace(at, 8, "2");
            // Answers whose final result is not OK are read with a 300 ms limit instead of 5000.
            EXPECT_EQ(Ask(a.cmd, a.final == "OK" ? 5000 : 300), Framed(lines, a.final.value_or("")));
        }
    }
}

TEST_F(Replay, UnknownCommandsGetTheDevicesOwnWordAndTheRestIsPlain)
{
    ASSERT_NO_FATAL_FAILURE(boot("huawei-e173"));
    // The profile's own word for an unknown command stands in for the plain ERROR.
    EXPECT_EQ(Ask("AT+CPROT=?", 300), "\r\nCOMMAND NOT SUPPORT\r\n");
    EXPECT_EQ(Ask("AT^SMSO=?", 300), "\r\nCOMMAND NOT SUPPORT\r\n") << "a command its plain profile lacks";
    // The 50 places fit the 0..49 range checked in the message test below.
    EXPECT_EQ(Ask("AT+CPMS?"), "\r\n+CPMS: \"SM\",3,50,\"SM\",3,50,\"SM\",3,50\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CGMI=?"), "\r\nOK\r\n") << "the plain device answers the forms not recorded";
}

TEST_F(Replay, MessagesFromPlaceZeroAreListedReadAndDeleted)
{
    ASSERT_NO_FATAL_FAILURE(boot("huawei-e173"));
    const std::string& first = TDialectCorpus::Get().messages.at("mm-cmgl-generic").pdu;
    const std::string listed = Ask("AT+CMGL=4");
    // rfind with start 0 checks only for a prefix. The listing must begin with place 0, followed
    // by place 1.
    EXPECT_EQ(listed.rfind("\r\n+CMGL: 0,1,,147\r\n" + first + "\r\n+CMGL: 1,1,,", 0), 0u) << listed;
    EXPECT_EQ(Ask("AT+CMGR=0"), "\r\n+CMGR: 1,,147\r\n" + first + "\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CMGD=0"), "\r\nOK\r\n");
    // Once deleted, place 0 reads as +CMS ERROR 321.
    EXPECT_NE(Ask("AT+CMGR=0").find("+CMS ERROR: 321"), std::string::npos);
    EXPECT_EQ(Ask("AT+CMGD=50"), "\r\n+CMS ERROR: 321\r\n") << "0..49: fifty places";
    sim->WithDevice([](ModemSim::TDevice& dev) {
        // Deleting SM place 0 leaves SM place 1 and the separate MT memory's place 0 in the
        // device.
        EXPECT_EQ(dev.sms.Find("SM", 0), nullptr);
        EXPECT_NE(dev.sms.Find("SM", 1), nullptr);
        EXPECT_NE(dev.sms.Find("MT", 0), nullptr) << "a memory of its own";
    });
}

TEST_F(Replay, PhonebookLinesAsRecordedUntilWritten)
{
    ASSERT_NO_FATAL_FAILURE(boot("samsung-sgh"));
    ASSERT_EQ(Ask("AT+CPBS=\"ME\""), "\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CPBR=?"), "\r\n+CPBR: (1-300),40,16\r\n\r\nOK\r\n");
    // The recorded answer comes back verbatim, including its index 81, which lies outside the
    // asked range 240-250.
    EXPECT_EQ(Ask("AT+CPBR=240,250"), "\r\n+CPBR: 81,\"#121#\",129,\"My Tempo\",0\r\n\r\nOK\r\n");
    ASSERT_EQ(Ask("AT+CPBW=243,\"123\",129,\"New\""), "\r\nOK\r\n");
    // A written place is answered from the written entry, without the recorded line's trailing
    // field.
    EXPECT_EQ(Ask("AT+CPBR=243"), "\r\n+CPBR: 243,\"123\",129,\"New\"\r\n\r\nOK\r\n");
    ASSERT_EQ(Ask("AT+CPBS=\"SM\""), "\r\nOK\r\n");
    const std::string sm = Ask("AT+CPBR=1,250");
    // The recorded line's raw bytes must come through unchanged, byte for byte.
    EXPECT_EQ(sm, "\r\n+CPBR: 241,\"\x0e\x04\n\xA1$_   \",129,\"O2 AsistZahr\",0\r\n\r\nOK\r\n");
}

TEST_F(Replay, TheNokiaIsLeftInUcs2AndSelectsItsMemories)
{
    ASSERT_NO_FATAL_FAILURE(boot("nokia"));
    // The character set stays as the profile recorded it.
    EXPECT_EQ(Ask("AT+CSCS?"), "\r\n+CSCS: \"UCS2\"\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CPMS=?"), "\r\n+CPMS: (),(),()\r\n\r\nOK\r\n");
    EXPECT_EQ(Ask("AT+CPMS?"), "\r\n+CPMS: \"SM\",2,30,\"SM\",2,30,\"SM\",2,30\r\n\r\nOK\r\n");
    // Booting a second profile in the same test goes through the stop path in boot.
    ASSERT_NO_FATAL_FAILURE(boot("sony-ericsson-w660i"));
    EXPECT_EQ(Ask("AT+CPMS?"), "\r\n+CPMS: \"ME\",3,1000,\"ME\",3,1000,\"ME\",3,1000\r\n\r\nOK\r\n");
    // This profile records no character set answer, so its plain profile answers.
    EXPECT_EQ(Ask("AT+CSCS?"), "\r\n+CSCS: \"IRA\"\r\n\r\nOK\r\n") << "a plain device";
}
