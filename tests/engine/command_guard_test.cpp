// The command on the line and how it ends: which received lines belong to
// it, when the quiet after its information line ends it, when it is
// overdue, and what a device that never sends a final result teaches.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/command_guard.h"

namespace {

using G = VCommandGuard;

// Each received line against the command on the line (none: "").
struct LineCase {
    const char* command;
    const char* line;
    G::TLineKind kind;
};

const LineCase kLines[] = {
    // Finals, exactly as the handlers take them.
    {"AT+CSQ", "OK\r\n", G::lkFinal},
    {"AT+CSQ", "ERROR\r\n", G::lkFinal},
    {"AT+CPBR=1,250", "+CME ERROR: not found\r\n", G::lkFinal},
    {"AT+CMGR=3", "+CMS ERROR: 321\r\n", G::lkFinal},
    {"", "OK\r\n", G::lkFinal},
    {"AT+CSCS?", "COMMAND NOT SUPPORT\r\n", G::lkFinal},
    // A final with a blank is the command's line: the quiet ends it.
    {"AT+CSQ", " OK\r\n", G::lkInfo},
    {"AT+CSQ", "OK \r\n", G::lkInfo},
    // Its own lines: the name it carries, or no name at all.
    {"AT+CSQ", "+CSQ: 21,99\r\n", G::lkInfo},
    {"at+cpms?", "+CPMS: \"SM\",3,30\r\n", G::lkInfo},
    {"AT+CPMS=\"SM\",\"SM\"", "+CPMS: 3,30,3,30\r\n", G::lkInfo},
    {"AT^SBC?", "^SBC: 0,80,120\r\n", G::lkInfo},
    {"AT*ECAM?", "*ECAM: 1\r\n", G::lkInfo},
    {"AT+CGMI", "SIEMENS\r\n", G::lkInfo},
    {"AT+CGMI", "+CGMI: SIEMENS\r\n", G::lkInfo},
    {"AT+CMGL=4", "0791248365F1...\r\n", G::lkInfo},
    {"AT+CMEE=2;+CREG=1", "+CREG: 1,1\r\n", G::lkInfo},
    {"ATI", "Siemens TC35\r\n", G::lkInfo},
    // Unasked: reports, indications, rings, and another command's name.
    {"AT+CSQ", "RING\r\n", G::lkUnsolicited},
    {"AT+CSQ", "+CMTI: \"SM\",26\r\n", G::lkUnsolicited},
    {"AT+CSQ", "+CREG: 1\r\n", G::lkUnsolicited},
    {"AT+CSQ", "^SYSSTART\r\n", G::lkUnsolicited},
    {"AT*ECAM=1", "*ECAV: 1,0,1\r\n", G::lkUnsolicited},
    {"", "+CSQ: 21,99\r\n", G::lkUnsolicited},
    {"", "SIEMENS\r\n", G::lkUnsolicited},
    // Call results end a dial or an answer, and come unasked otherwise.
    {"ATD+420777123456;", "NO CARRIER\r\n", G::lkFinal},
    {"ATD+420777123456", "CONNECT 9600\r\n", G::lkFinal},
    {"ATA", "BUSY\r\n", G::lkFinal},
    {"AT+CSQ", "NO CARRIER\r\n", G::lkUnsolicited},
    {"AT+CSQ", "CONNECT 9600\r\n", G::lkUnsolicited},
    // A dial, search or send: only lines naming it are its own.
    {"ATD+420777123456;", "Call Ready\r\n", G::lkUnsolicited},
    {"AT+COPS=?", "Call Ready\r\n", G::lkUnsolicited},
    {"AT+COPS=?", "+COPS: (2,\"T-Mobile CZ\",\"TMO CZ\",\"23001\")\r\n", G::lkInfo},
    {"AT+CMGS=23", "+CMGS: 12\r\n", G::lkInfo},
    // Echoes and blank lines.
    {"AT+CSQ", "AT+CSQ\r\r\n", G::lkEcho},
    {"AT+CSQ", "\r\n", G::lkIgnored},
};

TEST(CommandGuard, EachLineIsTakenForWhatItIsToTheCommandOnTheLine)
{
    for (const LineCase& c : kLines) {
        G guard;
        guard.reset(0);
        if (*c.command)
            guard.sent(10, std::string(c.command) + "\r");
        EXPECT_EQ(guard.received(20, c.line), c.kind) << "'" << c.command << "' / '" << c.line << "'";
        EXPECT_EQ(guard.lastKind(), c.kind);
        // Only the command's final ends it, and the device's restart.
        EXPECT_EQ(guard.onLine(), *c.command && c.kind != G::lkFinal && !G::IsRestartLine(c.line))
            << c.command << " / " << c.line;
    }
}

TEST(CommandGuard, NamesOfCommandLinesAndAnswerLines)
{
    EXPECT_EQ(G::NamesOf("AT+CMEE=2;+CREG=1\r"), (std::vector<std::string>{"+CMEE", "+CREG"}));
    EXPECT_EQ(G::NamesOf("at^sbc?"), (std::vector<std::string>{"^SBC"}));
    EXPECT_EQ(G::NamesOf("ATD123;"), std::vector<std::string>{});
    EXPECT_EQ(G::NamesOf("\x1B" "AT"), std::vector<std::string>{});
    EXPECT_EQ(G::NameOfLine("+cpin: READY"), "+CPIN");
    EXPECT_EQ(G::NameOfLine("*ECAV: 1"), "*ECAV");
    EXPECT_EQ(G::NameOfLine("SIEMENS"), "");
    EXPECT_EQ(G::NameOfLine(""), "");
}

// Time runs from near the tick's wrap: every wait is wrap-safe.
constexpr uint32_t kT0 = 0xFFFFF000u;

TEST(CommandGuard, TheQuietAfterAWholeAnswerEndsTheCommand)
{
    G guard;
    guard.reset(kT0);
    guard.sent(kT0, "AT+CREG?\r");
    guard.received(kT0 + 5, "AT+CREG?\r\r\n");
    EXPECT_FALSE(guard.endDue(kT0 + 5 + 10 * G::LineQuietMs));  // an echo alone is not an answer
    guard.received(kT0 + 20, "+CREG: 1,1\r\n");
    // A report or a ring meanwhile does not put the end off.
    guard.received(kT0 + 200, "RING\r\n");
    guard.received(kT0 + 400, "+CMTI: \"SM\",3\r\n");
    EXPECT_FALSE(guard.endDue(kT0 + 20 + G::LineQuietMs));
    EXPECT_TRUE(guard.endDue(kT0 + 20 + G::LineQuietMs + 1));
    guard.endByQuiet(kT0 + 20 + G::LineQuietMs + 1);
    EXPECT_FALSE(guard.onLine());
    EXPECT_FALSE(guard.endDue(kT0 + 20000));
    // Its final result comes late, after the next command went out and
    // before that command's echo: it is the ended command's, and ends
    // nothing else; the next command ends on its own.
    guard.sent(kT0 + 600, "AT+CSQ\r");
    EXPECT_EQ(guard.received(kT0 + 3500, "OK\r\n"), G::lkLate);
    EXPECT_TRUE(guard.onLine());
    EXPECT_EQ(guard.received(kT0 + 3510, "AT+CSQ\r\r\n"), G::lkEcho);
    EXPECT_EQ(guard.received(kT0 + 3520, "+CSQ: 21,99\r\n"), G::lkInfo);
    EXPECT_EQ(guard.received(kT0 + 3530, "OK\r\n"), G::lkFinal);
    EXPECT_FALSE(guard.onLine());

    // A device that echoes nothing: the next command's send closes the wait
    // for the late result, and the result after it is that command's.
    guard.reset(kT0);
    guard.sent(kT0, "AT+CPIN?\r");
    guard.received(kT0 + 20, "+CPIN: READY\r\n");
    EXPECT_FALSE(guard.echoes());
    guard.endByQuiet(kT0 + 20 + G::LineQuietMs + 1);
    guard.sent(kT0 + 600, "AT+CMEE=2\r");
    EXPECT_EQ(guard.received(kT0 + 700, "OK\r\n"), G::lkFinal);
    EXPECT_FALSE(guard.onLine());
}

// How many lines an answer has, where the program knows it: the quiet
// may end the command only after the last of them.
TEST(CommandGuard, OnlyAnAnswerOfKnownLinesEndsByQuiet)
{
    const std::pair<const char*, int> kAnswers[] = {
        {"at+cpms?", 1}, {"AT+CPBS=?", 1}, {"AT+CSQ", 1},  {"AT+CMGS=23", 1}, {"AT+CMGR=3", 2},     {"AT+CALA?", 0},
        {"AT+COPS=?", 0}, {"AT+CMGL=4", 0}, {"ATI", 0},    {"AT+CMEE=2", 0},  {"AT+CMEE=2;+CREG=1", 0},
        {"AT+CPBR=7", 1}, {"AT+CPBR=1,250", 0}, {"AT+CPBR=?", 1},
    };
    for (const auto& [command, lines] : kAnswers)
        EXPECT_EQ(G::AnswerLines(command), lines) << command;

    // A message read ends after its header and its PDU line.
    G guard;
    guard.reset(kT0);
    guard.sent(kT0, "AT+CMGR=3\r");
    guard.received(kT0 + 10, "+CMGR: 1,,23\r\n");
    EXPECT_FALSE(guard.endDue(kT0 + 10 + 10 * G::LineQuietMs));
    guard.pduLine(kT0 + 20);
    EXPECT_TRUE(guard.endDue(kT0 + 20 + G::LineQuietMs + 1));

    // The alarms, one line or several, come in one go: a lost final result
    // holds the line no longer than the quiet after them.
    guard.sent(kT0 + 30, "AT+CALA?\r");
    guard.received(kT0 + 40, "+CALA: \"00/00/00,00:00:00\",0,0,\"\"\r\n");
    guard.received(kT0 + 50, "+CALA: \"26/12/24,07:00:00\",1,0,\"Xmas\"\r\n");
    EXPECT_FALSE(guard.endDue(kT0 + 50 + G::LineQuietMs));
    EXPECT_TRUE(guard.endDue(kT0 + 50 + G::LineQuietMs + 1));
}

// A card read slot by slot: seconds between two entries. Only its final
// result ends it, or the probe once it has been quiet since its last line.
TEST(CommandGuard, AListingEndsOnlyOnItsFinalResult)
{
    G guard;
    guard.reset(kT0);
    guard.sent(kT0, "AT+CPBR=1,250\r");
    guard.received(kT0 + 100, "+CPBR: 1,\"+420602123456\",145,\"Jan\"\r\n");
    const uint32_t last = kT0 + 5100;
    guard.received(last, "+CPBR: 120,\"603555333\",129,\"Eva\"\r\n");
    EXPECT_TRUE(guard.answering());
    EXPECT_FALSE(guard.endDue(last + G::FinalResultTimeoutMs));
    EXPECT_FALSE(guard.overdue(last + G::FinalResultTimeoutMs));
    EXPECT_TRUE(guard.overdue(last + G::FinalResultTimeoutMs + 1));
    EXPECT_EQ(guard.received(last + 9000, "OK\r\n"), G::lkFinal);
    EXPECT_FALSE(guard.answering());
}

TEST(CommandGuard, ACommandIsOverdueAfterItsLimitWithNothingOfItsOwn)
{
    struct Case {
        const char* command;
        uint32_t limit;
    };
    for (const Case& c : {Case{"AT+CSQ", G::FinalResultTimeoutMs}, Case{"AT+COPS=?", G::FinalResultLimit("AT+COPS=?")},
                          Case{"ATD+420777123456;", G::FinalResultLimit("ATD+420777123456;")},
                          Case{"AT+CMGS=23", G::FinalResultLimit("AT+CMGS=23")}}) {
        G guard;
        guard.reset(kT0);
        guard.sent(kT0, std::string(c.command) + "\r");
        // Unasked lines do not restart the wait.
        guard.received(kT0 + c.limit / 2, "RING\r\n");
        guard.received(kT0 + c.limit - 1, "+CREG: 1\r\n");
        EXPECT_FALSE(guard.overdue(kT0 + c.limit)) << c.command;
        EXPECT_TRUE(guard.overdue(kT0 + c.limit + 1)) << c.command;
        // Its echo does.
        guard.received(kT0 + c.limit + 1, std::string(c.command) + "\r\r\n");
        EXPECT_FALSE(guard.overdue(kT0 + c.limit + 2)) << c.command;
    }
}

TEST(CommandGuard, TheTextAfterAPromptStartsTheWaitForItsAnswerAgain)
{
    const uint32_t limit = G::FinalResultLimit("AT+CMGS=23");
    G guard;
    guard.reset(kT0);
    guard.sent(kT0, "AT+CMGS=23\r");
    guard.sent(kT0 + 100, "\x1B" "AT\r");  // a probe is no command: the send stays on the line
    EXPECT_EQ(guard.command(), "AT+CMGS=23");
    guard.promptEnded(kT0 + limit - 10);
    EXPECT_FALSE(guard.overdue(kT0 + limit + 10));
    EXPECT_TRUE(guard.overdue(kT0 + 2 * limit));
    EXPECT_EQ(guard.received(kT0 + 100000, "+CMGS: 12\r\n"), G::lkInfo);
    EXPECT_TRUE(guard.endDue(kT0 + 100000 + G::LineQuietMs + 1));
}

}  // namespace

// Late answers of lines given up and sent again: the echo of an earlier
// line and its result end nothing (no handler is shown them). Each line
// names the line it answers (a report meanwhile none), the late result is
// kept for the handler whose line it is. A probe's echo and an echo the
// line garbled are the last line's.
TEST(CommandGuard, TheAnswerAfterAnEarlierLinesEchoEndsNothing)
{
    G guard;
    guard.reset(kT0);
    guard.sent(kT0, "AT+CPAS\r");
    guard.sent(kT0 + 1600, "AT+CMEE?\r");
    EXPECT_EQ(guard.received(kT0 + 2000, "AT+CPAS\r\r\n"), G::lkLateEcho);
    EXPECT_EQ(guard.answerOf(), "AT+CPAS");
    EXPECT_EQ(guard.received(kT0 + 2000, "+CPAS: 0\r\n"), G::lkUnsolicited);
    EXPECT_EQ(guard.answerOf(), "AT+CPAS");
    EXPECT_EQ(guard.received(kT0 + 2000, "+CREG: 1\r\n"), G::lkUnsolicited);
    EXPECT_EQ(guard.answerOf(), "");
    EXPECT_EQ(guard.received(kT0 + 2000, "ERROR\r\n"), G::lkLate);
    EXPECT_TRUE(guard.onLine());
    EXPECT_EQ(guard.lastLate().count, 1u);
    EXPECT_EQ(guard.lastLate().of + " " + guard.lastLate().result, "AT+CPAS ERROR");
    EXPECT_EQ(guard.received(kT0 + 2000, "at+cmee?\r\r\n"), G::lkEcho);
    EXPECT_EQ(guard.answerOf(), "");
    EXPECT_EQ(guard.received(kT0 + 2000, "+CMEE: 0\r\n"), G::lkInfo);
    EXPECT_EQ(guard.answerOf(), "AT+CMEE?");
    EXPECT_EQ(guard.received(kT0 + 2000, "OK\r\n"), G::lkFinal);
    EXPECT_EQ(guard.answerOf(), "AT+CMEE?");
    EXPECT_FALSE(guard.onLine());

    guard.sent(kT0 + 3000, "AT+CSQ\r");
    guard.sent(kT0 + 4000, "\x1B" "AT\r");
    EXPECT_EQ(guard.received(kT0 + 4010, "AT\r\r\n"), G::lkEcho);
    EXPECT_EQ(guard.received(kT0 + 4010, "OK\r\n"), G::lkFinal);
    EXPECT_EQ(guard.answerOf(), "AT") << "the probe's answer";
    guard.sent(kT0 + 5000, "AT+CSQ\r");
    EXPECT_EQ(guard.received(kT0 + 5010, "AT+C\xD3Q\r\r\n"), G::lkEcho);
    EXPECT_EQ(guard.received(kT0 + 5010, "OK\r\n"), G::lkFinal);
}

// A command given up (another sent while it had no result, or by its
// handler): a line named as it, and not as the command on the line, makes
// the final result after it that command's late one; a report meanwhile
// changes nothing. After "^SYSSTART" a final result is no command's.
TEST(CommandGuard, LateResultsByTheNameOfTheirLineAndNoneAfterARestart)
{
    G guard;
    guard.reset(kT0);
    const std::pair<const char*, G::TLineKind> lines[] = {
        {"AT^SBC?\r\r\n", G::lkLateEcho}, {"AT+CMGR=4\r\r\n", G::lkEcho},   {"+CREG: 1\r\n", G::lkUnsolicited},
        {"^SBC: 50,0,0\r\n", G::lkUnsolicited}, {"OK\r\n", G::lkLate}, {"+CMGR: 0,,22\r\n", G::lkInfo},
        {"OK\r\n", G::lkFinal}};
    guard.sent(kT0, "AT^SBC?\r");
    guard.sent(kT0 + 800, "AT+CMGR=4\r");
    for (const auto& [line, kind] : lines)
        EXPECT_EQ(guard.received(kT0 + 3000, line), kind) << line;
    EXPECT_EQ(guard.lastLate().of + " " + guard.lastLate().result, "AT^SBC? OK");
    // Answered in order: nothing given up before is awaited any more.
    guard.sent(kT0 + 4000, "AT+CSQ\r");
    EXPECT_EQ(guard.received(kT0 + 4010, "^SBC: 50,0,0\r\n"), G::lkUnsolicited);
    EXPECT_EQ(guard.received(kT0 + 4010, "AT+CSQ\r\r\n"), G::lkEcho);
    EXPECT_EQ(guard.received(kT0 + 4010, "OK\r\n"), G::lkFinal);
    // Given up by its handler before its echo came: the line is free, its
    // echo and result are late.
    guard.sent(kT0 + 4100, "AT+CPBW=?\r");
    guard.giveUp();
    EXPECT_FALSE(guard.onLine());
    EXPECT_EQ(guard.received(kT0 + 4900, "AT+CPBW=?\r\r\n"), G::lkLateEcho);
    EXPECT_EQ(guard.answerOf(), "AT+CPBW=?");
    EXPECT_EQ(guard.received(kT0 + 4900, "OK\r\n"), G::lkLate);

    guard.sent(kT0 + 5000, "AT+CPBW=5,\"123\",129,\"Eva\"\r");
    EXPECT_EQ(guard.received(kT0 + 5010, "^SYSSTART\r\n"), G::lkUnsolicited);
    EXPECT_FALSE(guard.onLine());
    EXPECT_EQ(guard.received(kT0 + 5020, "OK\r\n"), G::lkCut);
    guard.sent(kT0 + 5030, "AT+CMEE?\r");
    EXPECT_EQ(guard.received(kT0 + 5040, "OK\r\n"), G::lkFinal);
}

// The query that finds where the device is: of those it answered by name, the one it answers quickest.
TEST(CommandGuard, TheSyncQueryIsTheQuickestTheDeviceAnswered)
{
    G guard;
    guard.reset(kT0);
    for (const auto& [line, answer, took] : {std::tuple{"AT+CPIN?", "+CPIN: READY", 10}, {"AT+CSQ", "+CSQ: 21,99", 5000}}) {
        guard.sent(kT0, std::string(line) + "\r");
        guard.received(kT0 + took, std::string(answer) + "\r\n");
        guard.received(kT0 + took, "OK\r\n");
    }
    guard.sent(kT0 + 6000, "AT+CLIP=1\r");
    guard.giveUp();
    EXPECT_EQ(guard.syncQuery(), "AT+CPIN?");
}

// Each result goes to the oldest line that can have answered it, whatever
// was given up before: a step sends a line (">"), gives the command on the
// line up ("!"), says whether the record is unsure of where the device is
// ("?u", "?s"), or receives a line and names what it is.
TEST(CommandGuard, EachResultGoesToTheOldestLineThatCanTakeIt)
{
    struct Step {
        const char* line;
        G::TLineKind kind = G::lkIgnored;
        const char* answerOf = nullptr;  // the sent line it answers, when checked
    };
    const std::vector<std::vector<Step>> scripts = {
        // The write's OK after a report is the write's, not the given-up read's.
        {{">AT+CREG?"}, {"!"}, {">AT+CPBW=3,\"123\",129,\"Eva\""},
         {"AT+CPBW=3,\"123\",129,\"Eva\"\r\r\n", G::lkEcho}, {"+CREG: 1\r\n", G::lkUnsolicited, ""},
         {"OK\r\n", G::lkFinal, "AT+CPBW=3,\"123\",129,\"EVA\""}},
        // No echo: two given-up lines of one name are answered oldest first,
        // and the write's refusal stays the write's.
        {{">AT+CPIN?"}, {"+CPIN: READY\r\n", G::lkInfo}, {"OK\r\n", G::lkFinal},
         {">AT+CPBW=?"}, {"!"}, {">AT+CPBW=5,\"1\",129,\"A\""}, {"!"}, {">AT+CSQ"},
         {"+CPBW: (1-250),40,(129,145),14\r\n", G::lkUnsolicited, "AT+CPBW=?"},
         {"OK\r\n", G::lkLate, "AT+CPBW=?"},
         {"+CME ERROR: 20\r\n", G::lkLate, "AT+CPBW=5,\"1\",129,\"A\""},
         {"+CSQ: 21,99\r\n", G::lkInfo, "AT+CSQ"}, {"OK\r\n", G::lkFinal, "AT+CSQ"}},
        // A device that echoes at once and answers in order later: a setting
        // echoed and given up, then a write echoed: the old OK is the
        // setting's, the refusal the write's.
        {{">AT+CMEE=2"}, {"AT+CMEE=2\r\r\n", G::lkEcho}, {"!"}, {"?u"}, {">AT+CPBW=5,\"1\",129,\"A\""},
         {"AT+CPBW=5,\"1\",129,\"A\"\r\r\n", G::lkEcho}, {"OK\r\n", G::lkLate, "AT+CMEE=2"}, {"?s"},
         {"+CME ERROR: 21\r\n", G::lkFinal, "AT+CPBW=5,\"1\",129,\"A\""}},
        // A read given up, answered with a bare OK (nothing there) before the
        // next line's echo: the read's; the next line's refusal its own.
        {{">AT^SBC?"}, {"AT^SBC?\r\r\n", G::lkEcho}, {"!"}, {">AT+CLIP=1"}, {"OK\r\n", G::lkLate, "AT^SBC?"},
         {"AT+CLIP=1\r\r\n", G::lkEcho}, {"ERROR\r\n", G::lkFinal, "AT+CLIP=1"}},
        {{">AT+CMGR=5"}, {"AT+CMGR=5\r\r\n", G::lkEcho}, {"!"}, {">AT+CMGL=4"}, {"OK\r\n", G::lkLate, "AT+CMGR=5"},
         {"AT+CMGL=4\r\r\n", G::lkEcho}, {"+CMGL: 1,1,,23\r\n", G::lkInfo, "AT+CMGL=4"},
         {"07912483650001F1040B91\r\n", G::lkInfo, "AT+CMGL=4"}, {"OK\r\n", G::lkFinal, "AT+CMGL=4"}},
        // A final before the echo of the only line owed is none of its own.
        {{">AT+CPAS"}, {"AT+CPAS\r\r\n", G::lkEcho}, {"OK\r\n", G::lkFinal}, {">AT+CSQ"},
         {"OK\r\n", G::lkStray}, {"AT+CSQ\r\r\n", G::lkEcho}, {"OK\r\n", G::lkFinal, "AT+CSQ"}},
        // One answer dropped (the device echoes and answers in order): the
        // repeat's answer goes to the first copy and the repeat stays owed;
        // a query of another name finds where the device is, and nothing is
        // learnt beyond: the next write's OK is its own.
        {{">AT+CSQ"}, {"AT+CSQ\r\r\n", G::lkEcho}, {">AT+CSQ"}, {"AT+CSQ\r\r\n", G::lkEcho},
         {"+CSQ: 21,99\r\n", G::lkUnsolicited, "AT+CSQ"}, {"OK\r\n", G::lkFinal, "AT+CSQ"}, {"?u"},
         {">AT+CPIN?"}, {"AT+CPIN?\r\r\n", G::lkEcho}, {"+CPIN: READY\r\n", G::lkInfo, "AT+CPIN?"}, {"?s"},
         {"OK\r\n", G::lkFinal, "AT+CPIN?"}, {">AT+CLIP=1"}, {"AT+CLIP=1\r\r\n", G::lkEcho},
         {"OK\r\n", G::lkFinal, "AT+CLIP=1"}},
        // Without echo one set command lost: unsure until a named answer;
        // then four set commands, each answered to itself.
        {{">AT+CPIN?"}, {"+CPIN: READY\r\n", G::lkInfo}, {"OK\r\n", G::lkFinal}, {">AT+CMEE=2"}, {"!"}, {"?u"},
         {">AT+CSQ"}, {"+CSQ: 21,99\r\n", G::lkInfo, "AT+CSQ"}, {"?s"}, {"OK\r\n", G::lkFinal, "AT+CSQ"},
         {">AT+CLIP=1"}, {"OK\r\n", G::lkFinal, "AT+CLIP=1"}, {">AT+CNMI=2,1,0,0,0"},
         {"OK\r\n", G::lkFinal, "AT+CNMI=2,1,0,0,0"}, {">AT+CPBS=\"SM\""}, {"OK\r\n", G::lkFinal, "AT+CPBS=\"SM\""},
         {">AT+CMEE=2"}, {"OK\r\n", G::lkFinal, "AT+CMEE=2"}},
        // The battery's warning while its read is owed is a report; the
        // read's own line its answer.
        {{">AT^SBC?"}, {"AT^SBC?\r\r\n", G::lkEcho}, {"^SBC: Undervoltage\r\n", G::lkUnsolicited, ""},
         {"^SBC: 0,80,120\r\n", G::lkInfo, "AT^SBC?"}, {"OK\r\n", G::lkFinal, "AT^SBC?"}},
        // A report while nothing is on the line changes nothing after it.
        {{">AT+CREG?"}, {"!"}, {"+CREG: 1\r\n", G::lkUnsolicited, ""}, {">AT+CMEE=2"},
         {"AT+CMEE=2\r\r\n", G::lkEcho}, {"OK\r\n", G::lkFinal, "AT+CMEE=2"}},
    };
    for (size_t s = 0; s < scripts.size(); ++s) {
        G guard;
        guard.reset(kT0);
        uint32_t now = kT0;
        for (const Step& step : scripts[s]) {
            now += 100;
            if (step.line[0] == '>') {
                guard.sent(now, std::string(step.line + 1) + "\r");
            } else if (step.line[0] == '!') {
                guard.giveUp();
            } else if (step.line[0] == '?') {
                EXPECT_EQ(guard.unsure(), step.line[1] == 'u') << "script " << s << ", step " << (&step - scripts[s].data());
            } else {
                EXPECT_EQ(guard.received(now, step.line), step.kind) << "script " << s << ": " << step.line;
                if (step.answerOf)
                    EXPECT_EQ(guard.answerOf(), step.answerOf) << "script " << s << ": " << step.line;
            }
        }
        EXPECT_FALSE(guard.onLine()) << "script " << s;
    }
}
