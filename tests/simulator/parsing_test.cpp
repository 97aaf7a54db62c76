// The simulator's own parsers: command lines, times, profiles, scripts.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/modemsim/at_command.h"
#include "tests/modemsim/device_clock.h"
#include "tests/modemsim/profile.h"
#include "tests/modemsim/script.h"

using namespace ModemSim;

// The text after "AT" splits into seven commands: one-letter basic commands with their digits, +/^
// extended commands ended by ';', an S-register query and an & command.
TEST(CommandLine, SplitsBasicAndExtendedCommands)
{
    std::vector<TAtCommand> cmds;
    ASSERT_TRUE(SplitCommandLine("E0V1+CMEE=2;+CPIN?;^SMSO=?;S3?;&F", cmds));
    ASSERT_EQ(cmds.size(), 7u);
    EXPECT_EQ(cmds[0].name, "E");
    EXPECT_EQ(cmds[0].args, "0");
    EXPECT_EQ(cmds[1].name, "V");
    EXPECT_EQ(cmds[2].name, "+CMEE");
    EXPECT_EQ(cmds[2].kind, TCmdKind::Set);
    EXPECT_EQ(cmds[2].args, "2");
    // FormKey joins the name with its form suffix, "?" for a read and "=?" for a test.
    EXPECT_EQ(cmds[3].FormKey(), "+CPIN?");
    EXPECT_EQ(cmds[4].FormKey(), "^SMSO=?");
    EXPECT_EQ(cmds[5].name, "S");
    // "S3?" becomes the name S, register 3 and the Read kind.
    EXPECT_EQ(cmds[5].sreg, 3);
    EXPECT_EQ(cmds[5].kind, TCmdKind::Read);
    EXPECT_EQ(cmds[6].name, "&F");
}

TEST(CommandLine, QuotedArgumentsKeepSemicolonsAndCase)
{
    std::vector<TAtCommand> cmds;
    // The name is upper-cased, +cala becoming +CALA, and the semicolon inside quotes does not end
    // the command.
    ASSERT_TRUE(SplitCommandLine("+cala=\"02/12/08,10:00:00\",0,0,\"a;b\";+cgmi", cmds));
    ASSERT_EQ(cmds.size(), 2u);
    EXPECT_EQ(cmds[0].name, "+CALA");
    std::vector<std::string> items;
    std::vector<bool> quoted;
    // SplitArgs splits on commas outside quotes, drops the quotes and records for each item
    // whether it was quoted.
    ASSERT_TRUE(SplitArgs(cmds[0].args, items, &quoted));
    ASSERT_EQ(items.size(), 4u);
    // The comma inside the quoted time stays in the first item.
    EXPECT_EQ(items[0], "02/12/08,10:00:00");
    EXPECT_TRUE(quoted[0]);
    EXPECT_EQ(items[3], "a;b");
    EXPECT_FALSE(quoted[1]);
    EXPECT_EQ(cmds[1].name, "+CGMI");
}

TEST(CommandLine, DialTakesTheRestOfTheLine)
{
    std::vector<TAtCommand> cmds;
    // D keeps the rest of the line as its argument, the trailing ';' included.
    ASSERT_TRUE(SplitCommandLine("D+420123;", cmds));
    ASSERT_EQ(cmds.size(), 1u);
    EXPECT_EQ(cmds[0].args, "+420123;");
}

TEST(CommandLine, RejectsMalformedLines)
{
    std::vector<TAtCommand> cmds;
    // Each is refused: a lone '+', an unclosed quote, S without a number, S3 without '?' or '=', a
    // lone '&', an unknown '#', junk after '?', and a stray '!'.
    for (const char* bad : {"+", "+CPIN=\"1234", "S", "S3", "&", "#", "+CGMI?x", "E0!"})
        EXPECT_FALSE(SplitCommandLine(bad, cmds)) << bad;
    // An empty line is valid and yields no commands.
    EXPECT_TRUE(SplitCommandLine("", cmds));
    EXPECT_TRUE(cmds.empty());
}

TEST(CommandLine, ParseIntRejectsOverflowAndJunk)
{
    int v = 0;
    // Surrounding spaces are allowed.
    EXPECT_TRUE(ParseInt(" 42 ", v));
    EXPECT_EQ(v, 42);
    EXPECT_TRUE(ParseInt("-7", v));
    EXPECT_EQ(v, -7);
    // A value beyond the int range is refused, not wrapped.
    EXPECT_FALSE(ParseInt("99999999999", v));
    EXPECT_FALSE(ParseInt("1x", v));
    EXPECT_FALSE(ParseInt("", v));
    EXPECT_FALSE(ParseInt("-", v));
}

TEST(GsmTime, ParsesAndFormats)
{
    TDateTime dt;
    std::string zone;
    // The two-digit year 02 becomes 2002; the zone comes back on its own and FormatGsmTime leaves
    // it out.
    ASSERT_TRUE(ParseGsmTime("02/12/08,10:37:20+04", dt, &zone));
    EXPECT_EQ(dt.year, 2002);
    EXPECT_EQ(dt.day, 8);
    EXPECT_EQ(zone, "+04");
    EXPECT_EQ(FormatGsmTime(dt), "02/12/08,10:37:20");
    // Each is refused: no seconds, dashes, month 0, day 32, 29 February 2003, minute 60, a bare
    // sign, zone +99 and a trailing letter.
    for (const char* bad : {"02/12/08,10:37", "02-12-08,10:37:20", "02/00/08,10:37:20", "02/12/32,10:37:20",
                            "03/02/29,00:00:00", "02/12/08,10:60:00", "02/12/08,10:37:20+", "02/12/08,10:37:20+99",
                            "02/12/08,10:37:20x"})
        EXPECT_FALSE(ParseGsmTime(bad, dt)) << bad;
}

TEST(GsmTime, MillisecondRoundTripAcrossYears)
{
    // Zero, a leap day and the end of 2099 all survive ms → date → ms unchanged.
    for (int64_t ms : {int64_t(0), DateTimeToMs({2000, 2, 29, 23, 59, 59}), DateTimeToMs({2099, 12, 31, 0, 0, 0})}) {
        const TDateTime dt = MsToDateTime(ms);
        EXPECT_EQ(DateTimeToMs(dt), ms);
    }
    // 2000 is a leap year, so one second after 28 February 23:59:59 falls on the 29th.
    EXPECT_EQ(MsToDateTime(DateTimeToMs({2000, 2, 28, 23, 59, 59}) + 1000).day, 29);
}

TEST(Profiles, BuiltinsCoverTheKnownAndTheUnknown)
{
    // Builtin names match in any case, "TC35" as well as "tc35".
    EXPECT_EQ(TProfile::Builtin("TC35").model, "TC35");
    EXPECT_EQ(TProfile::Builtin("m20").model, "M20");
    EXPECT_EQ(TProfile::Builtin("gm22").manufacturer, "ERICSSON");
    EXPECT_EQ(TProfile::Builtin("t10s").model, "1101001");
    EXPECT_EQ(TProfile::Builtin("mc35i").manufacturer, "SIEMENS");
    EXPECT_EQ(TProfile::Builtin("wavecom").manufacturer, "WAVECOM MODEM");
    EXPECT_THROW(TProfile::Builtin("no-such-device"), std::invalid_argument);
}

TEST(Profiles, TextOverridesTheBase)
{
    // The text has key = value lines, '#' comments, CR LF line ends, and [delays] and [script]
    // sections; "base" loads a builtin, which later keys override.
    const TProfile p = TProfile::Parse(
        "# a test device\n"
        "base = gm22\r\n"
        "model = 1130202 GM22\n"
        "sim = pin\n"
        "pin = 0000\n"
        "lac = 00FF\n"
        "operator = 2,\"Home Net\",\"HN\",\"99901\"\n"
        "operator = 1,\"Other, Net\",\"99902\"\n"
        "home_operator = 99901\n"
        "clock_offset = -3600\n"
        "[delays]\n"
        "+cops=? = 1500\n"
        "[script]\n"
        "at 100 line RING\n");
    // Manufacturer and the Ericsson location flag come from the gm22 base.
    EXPECT_EQ(p.manufacturer, "ERICSSON");
    EXPECT_TRUE(p.ericssonLocation);
    EXPECT_EQ(p.sim, TSimCard::Pin);
    EXPECT_EQ(p.pin, "0000");
    // The hex 00FF gives 255.
    EXPECT_EQ(p.lac, 0xFF);
    ASSERT_EQ(p.operators.size(), 2u);
    // A three-field operator keeps the comma inside its quoted long name and leaves the short name
    // empty.
    EXPECT_EQ(p.operators[1].longName, "Other, Net");
    EXPECT_EQ(p.operators[1].shortName, "");
    EXPECT_EQ(p.operators[1].numeric, "99902");
    // clock_offset is in seconds: -3600 × 1000 gives -3600000 ms.
    EXPECT_EQ(p.clockOffsetMs, -3600000);
    // The delay key is stored upper-cased.
    EXPECT_EQ(p.delays.at("+COPS=?"), 1500);
    ASSERT_EQ(p.script.size(), 1u);
}

TEST(Profiles, BadTextIsRejectedWithTheLine)
{
    // Each bad text throws invalid_argument whose message names the line.
    for (const char* bad : {"nonsense", "colour = red", "baud = fast", "sim = maybe", "gprs = perhaps",
                            "operator = 1,\"x\"", "base = no-such-device", "lac = zz", "[delays]\n+CSQ = soon"}) {
        try {
            TProfile::Parse(bad);
            ADD_FAILURE() << "accepted: " << bad;
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("line"), std::string::npos) << e.what();
        }
    }
    // An unreadable file also throws invalid_argument.
    EXPECT_THROW(TProfile::Load("/nonexistent/profile.txt"), std::invalid_argument);
}

TEST(Scripts, ParsesEveryAction)
{
    // A step is either timed, "at <ms>", or tied to a command, "on <command>".
    EXPECT_EQ(ParseScriptLine("at 10 line +CREG: 1").action.text, "+CREG: 1");
    // The hex byte pairs, in either case, decode to CR LF.
    EXPECT_EQ(ParseScriptLine("at 0 bytes 0D 0a").action.text, "\r\n");
    const TScriptStep on = ParseScriptLine("on at+cpin? nofinal");
    EXPECT_TRUE(on.onCommand);
    // The command is upper-cased and its "at" prefix dropped.
    EXPECT_EQ(on.command, "+CPIN?");
    const TScriptStep creg = ParseScriptLine("at 5 creg 1 1A2B 3C4D");
    // The creg area and cell arguments are read as hex.
    EXPECT_EQ(creg.action.b, 0x1A2B);
    EXPECT_EQ(creg.action.c, 0x3C4D);
    EXPECT_EQ(ParseScriptLine("at 5 reset 100").action.a, 100);
    EXPECT_EQ(ParseScriptLine("at 5 disappear").action.kind, TScriptAction::TKind::Disappear);
    EXPECT_EQ(ParseScriptLine("at 5 poweron").action.kind, TScriptAction::TKind::PowerOn);
    for (const char* bad : {"", "later 5 line x", "at x line y", "at -5 line y", "at 5 explode", "at 5 bytes 0",
                            "at 5 bytes", "at 5 garbage 0", "at 5 creg 1 1A2B", "at 5 csq x"})
        EXPECT_THROW(ParseScriptLine(bad), std::invalid_argument) << bad;
}

TEST(Profiles, TheShippedExampleFileLoads)
{
    const TProfile p = TProfile::Load(std::string(ZELVITOR_SOURCE_DIR) + "/tests/modemsim/profiles/tc35-locked.txt");
    EXPECT_EQ(p.model, "TC35");
    EXPECT_EQ(p.sim, TSimCard::Pin);
    EXPECT_EQ(p.pin, "2468");
    // simBusyMs, clockOffsetMs and the delay come from the example file's own settings.
    EXPECT_EQ(p.simBusyMs, 2000);
    EXPECT_EQ(p.clockOffsetMs, -7200000);
    EXPECT_EQ(p.delays.at("+CPIN="), 700);
    ASSERT_EQ(p.script.size(), 1u);
    // Script lines are kept as text, so the stored line is checked by parsing it here.
    EXPECT_NO_THROW(ParseScriptLine(p.script[0]));
}
