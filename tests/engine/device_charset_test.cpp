// The device's character set as the handlers share it: learnt from every
// AT+CSCS that goes out and its answer, texts decoded and encoded by it;
// the SMS centre and operator names of a device in UCS2; the phonebook's
// switch to UCS2 for a name with letters and back; memories that hold
// others' messages (MT) never listed beside them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/charset_switch.h"
#include "engine/device_charset.h"
#include "engine/perif_cops.h"
#include "engine/perif_phonebook.h"
#include "phonebook/phonebook.h"
#include "tests/engine/handler_rig.h"
#include "tests/engine/phonebook_rig.h"
#include "tests/engine/smss_rig.h"

namespace {

// "Čeněk Šťáva" in the program's code page and in UCS2.
const std::string kCenek = "\xC8" "en\xECk \x8A\x9D\xE1va";
const std::string kCenekUcs2 = "010C0065006E011B006B00200160016500E100760061";

struct Charset : ::testing::Test {
    THandlerRig rig;
    VDeviceCharset& cs = rig.modem.charset();

    void exchange(const std::string& command, const std::vector<std::string>& lines, const std::string& final)
    {
        rig.engine.sendLine(rig.now, command.c_str(), -1);
        rig.sent();
        for (const std::string& line : lines)
            rig.line(line + "\r\n");
        rig.line(final + "\r\n");
    }
};

}  // namespace

TEST_F(Charset, LearntFromEveryCommandAndItsAnswer)
{
    EXPECT_FALSE(cs.currentKnown());
    EXPECT_TRUE(cs.currentAskable());
    exchange("AT+CSCS=?", {"+CSCS: (\"GSM\",\"ira\",\"UCS2\")"}, "OK");
    EXPECT_TRUE(cs.offeredKnown());
    EXPECT_TRUE(cs.offers("IRA"));
    EXPECT_TRUE(cs.offers("ucs2"));
    EXPECT_FALSE(cs.offers("8859-1"));
    exchange("AT+CSCS?", {"+CSCS: \"IRA\""}, "OK");
    EXPECT_EQ(cs.current(), "IRA");
    // Typed in the terminal as well: a set taken by its OK, not before.
    rig.engine.sendLine(rig.now, "at+cscs=\"UCS2\"", -1);
    EXPECT_FALSE(cs.ucs2());
    rig.line("OK\r\n");
    EXPECT_TRUE(cs.ucs2());
    exchange("AT+CSCS=\"GSM\"", {}, "ERROR");
    EXPECT_TRUE(cs.ucs2()) << "refused: the set stays";
    // An answer after another line went out is that line's.
    rig.engine.sendLine(rig.now, "AT+CSCS?", -1);
    rig.engine.sendLine(rig.now, "AT+CSQ", -1);
    rig.line("+CSCS: \"GSM\"\r\nOK\r\n");
    EXPECT_TRUE(cs.ucs2());
    // A switch whose result never came: the set is asked again.
    rig.engine.sendLine(rig.now, "AT+CSCS=\"IRA\"", -1);
    rig.engine.sendLine(rig.now, "AT+CSQ", -1);
    EXPECT_FALSE(cs.currentKnown());
    EXPECT_TRUE(cs.currentAskable());
    // A device that will not tell is not asked again.
    rig.modem.restart(rig.now);
    EXPECT_FALSE(cs.currentKnown());
    exchange("AT+CSCS?", {}, "COMMAND NOT SUPPORT");
    EXPECT_TRUE(cs.currentRefused());
    EXPECT_FALSE(cs.currentAskable());
    exchange("AT+CSCS=?", {}, "OK");
    EXPECT_TRUE(cs.offeredRefused()) << "an OK without the list";
}

TEST_F(Charset, TextsAndNumbersInUcs2)
{
    std::string text;
    EXPECT_TRUE(VDeviceCharset::DecodeUcs2("005300740065007600650020002000560069006E0073006F006E", text));
    EXPECT_EQ(text, "Steve  Vinson");
    EXPECT_TRUE(VDeviceCharset::DecodeUcs2(kCenekUcs2, text));
    EXPECT_EQ(text, kCenek);
    EXPECT_EQ(VDeviceCharset::EncodeUcs2(kCenek), kCenekUcs2);
    EXPECT_TRUE(VDeviceCharset::DecodeUcs2("00e80416", text)) << "small hex digits too";
    EXPECT_EQ(text, "??") << "letters the code page lacks";
    for (const char* bad : {"005", "00G0", "0053 0074", "+420"})
        EXPECT_FALSE(VDeviceCharset::DecodeUcs2(bad, text)) << bad;
    // Hex of 8-bit text: a NUL ends it, Latin-1 letters the code page has.
    EXPECT_TRUE(VDeviceCharset::DecodeHex8("4CE1004142", text));
    EXPECT_EQ(text, "L\xE1");
    for (const char* bad : {"", "4C6", "4G", "4C 65"})
        EXPECT_FALSE(VDeviceCharset::DecodeHex8(bad, text)) << bad;
    EXPECT_TRUE(VDeviceCharset::LooksLikeUcs2Number("002B00340032"));
    EXPECT_FALSE(VDeviceCharset::LooksLikeUcs2Number("420602123456")) << "plain digits";
    EXPECT_FALSE(VDeviceCharset::LooksLikeUcs2("CAF"));
    EXPECT_TRUE(VDeviceCharset::IsDialString(" +420 603-555 *31# "));
    EXPECT_FALSE(VDeviceCharset::IsDialString("\x0e\x04\n\xA1$_"));
    EXPECT_FALSE(VDeviceCharset::IsDialString("42+0"));
    EXPECT_TRUE(VDeviceCharset::BeyondAscii(kCenek));
    EXPECT_FALSE(VDeviceCharset::BeyondAscii("Petr"));

    // Not in UCS2: read as it is, written in 7 bits.
    EXPECT_EQ(cs.textFromDevice("00530074"), "00530074");
    EXPECT_EQ(cs.textToDevice(kCenek), "Cenek Stava");
    exchange("AT+CSCS?", {"+CSCS: \"UCS2\""}, "OK");
    EXPECT_EQ(cs.textFromDevice("00530074"), "St");
    EXPECT_EQ(cs.textFromDevice("Petr"), "Petr") << "what is no UCS2 stays";
    EXPECT_EQ(cs.numberFromDevice("002B0034"), "+4");
    EXPECT_EQ(cs.numberFromDevice("12345678"), "12345678") << "digits a device keeps plain";
    EXPECT_EQ(cs.textToDevice("St"), "00530074");
}

TEST_F(Charset, OperatorNamesOfADeviceInUcs2)
{
    exchange("AT+CSCS?", {"+CSCS: \"UCS2\""}, "OK");
    exchange("AT+COPS?", {"+COPS: 0,0,\"0054002D004D006F00620069006C006500200043005A\""}, "OK");
    EXPECT_EQ(rig.modem.cops().getCurrentLong(), "T-Mobile CZ");
    exchange("AT+COPS=3,2", {}, "OK");
    exchange("AT+COPS?", {"+COPS: 0,2,\"2300\""}, "OK");
    EXPECT_EQ(rig.modem.cops().getCurrentNumeric(), "2300") << "the numeric name stays digits";
}

// ---- The phonebook's character set for names with letters -----------------------

TEST_F(PhonebookRig, ANameWithLettersIsWrittenInUcs2AndTheSetIsGivenBack)
{
    smRead({"+CPBR: 2,\"603555111\",129,\"Petr\""});
    exchange("AT+CPBS=\"ME\"", {}, "ERROR");
    exchange("AT+CPBS=\"ME\"", {}, "ERROR");
    exchange("AT+CPBS=\"ME\"", {}, "ERROR");
    unknownCharset();
    VTixPhoneBookRecord* two = entry("SM", 2);
    two->setEditedText(kCenek);
    two->markPending(false);
    exchange("AT+CSCS=?", {"+CSCS: (\"GSM\",\"IRA\",\"UCS2\")"});
    exchange("AT+CSCS?", {"+CSCS: \"GSM\""});
    exchange("AT+CSCS=\"UCS2\"", {});
    exchange("AT+CPBW=2,\"603555111\",129,\"" + kCenekUcs2 + "\"", {});
    exchange("AT+CPBR=2", {"+CPBR: 2,\"603555111\",129,\"" + kCenekUcs2 + "\""});
    EXPECT_EQ(two->getDeviceText(), kCenek);
    EXPECT_FALSE(pb.isReady()) << "the set is still to be given back";
    exchange("AT+CSCS=\"GSM\"", {});
    EXPECT_TRUE(pb.isReady());
    EXPECT_EQ(next(VPerifPhonebook::PauseMs + 1), "");

    // The device refuses UCS2: the name goes with its letters folded, once,
    // and the edit is what the device holds.
    two->setEditedText("Petr Dvo\xF8\xE1k");
    two->markPending(false);
    exchange("AT+CSCS=\"UCS2\"", {}, "+CME ERROR: 4");
    ASSERT_EQ(next(VPerifPhonebook::PauseMs + 1), "AT+CPBW=2,\"603555111\",129,\"Petr Dvorak\"");
    answer("AT+CPBW=2,\"603555111\",129,\"Petr Dvorak\"", {});
    exchange("AT+CPBR=2", {"+CPBR: 2,\"603555111\",129,\"Petr Dvorak\""});
    EXPECT_EQ(two->getDeviceText(), "Petr Dvorak");
    EXPECT_EQ(two->getEditedText(), "Petr Dvorak");
    EXPECT_EQ(next(VPerifPhonebook::PauseMs + 1), "");
}

// The alarm borrows UCS2 while the names are written: the set goes back only once neither borrows it.
TEST_F(PhonebookRig, TheSetGoesBackOnlyOnceNoHandlerBorrowsUcs2)
{
    smRead({"+CPBR: 2,\"603555111\",129,\"Petr\""});
    for (int i = 0; i < 3; ++i)
        exchange("AT+CPBS=\"ME\"", {}, "ERROR");
    unknownCharset();
    entry("SM", 2)->setEditedText(kCenek);
    entry("SM", 2)->markPending(false);
    exchange("AT+CSCS=?", {"+CSCS: (\"GSM\",\"IRA\",\"UCS2\")"});
    VCharsetSwitch& ucs2 = rig.modem.charsetSwitch();
    const std::string ask = ucs2.lend(VCharsetSwitch::borrowAlarm);
    ASSERT_EQ(ask, "AT+CSCS?") << "asked once, for both";
    rig.engine.sendLine(t, ask.c_str(), -1);
    rig.sent();
    answer(ask, {"+CSCS: \"GSM\""});
    exchange("AT+CSCS=\"UCS2\"", {});
    exchange("AT+CPBW=2,\"603555111\",129,\"" + kCenekUcs2 + "\"", {});
    exchange("AT+CPBR=2", {"+CPBR: 2,\"603555111\",129,\"" + kCenekUcs2 + "\""});
    EXPECT_TRUE(next(VPerifPhonebook::PauseMs + 1).empty() && !pb.isReady()) << "the alarm's text still to go";
    ucs2.giveBack(VCharsetSwitch::borrowAlarm);
    exchange("AT+CSCS=\"GSM\"", {});
    EXPECT_TRUE(pb.isReady());
}

TEST_F(PhonebookRig, ADeviceLeftInUcs2IsWrittenInUcs2AndItsNamesRead)
{
    known();
    exchange("AT+CPBR=?", {"+CPBR: (1-250),20,18"});
    // A hex name while the set is not known: asked, then decoded.
    exchange("AT+CPBR=1,250", {"+CPBR: 6,\"\",,\"005300740061006E006C006500790020005000610075006C\"",
                               "+CPBR: 7,\"002B0034\",145,\"0041\""});
    exchange("AT+CSCS?", {"+CSCS: \"UCS2\""});
    EXPECT_EQ(next(), "AT+CPBW=?");
    answer("AT+CPBW=?", {"+CPBW: (1-250),20,(129,145),18"});
    EXPECT_EQ(entry("SM", 6)->getDeviceText(), "Stanley Paul");
    EXPECT_EQ(entry("SM", 6)->deviceNumber(), "");
    EXPECT_EQ(entry("SM", 7)->getDeviceText(), "A");
    EXPECT_EQ(entry("SM", 7)->deviceNumber(), "+4");
    // Plain text goes in UCS2 too: the device takes nothing else.
    VTixPhoneBookRecord* seven = entry("SM", 7);
    seven->setEditedText("Jo");
    seven->markPending(false);
    exchange("AT+CPBW=7,\"4\",145,\"004A006F\"", {});
    EXPECT_EQ(seven->getDeviceText(), "Jo");
}

TEST_F(PhonebookRig, ANumberThatIsNoDialStringIsShownUnreadableAndNotLost)
{
    smRead({"+CPBR: 241,\"\x0e\x04\n\xA1$_   \",129,\"O2 AsistZahr\",0"});
    for (int i = 0; i < 3; ++i)
        exchange("AT+CPBS=\"ME\"", {}, "ERROR");
    VTixPhoneBookRecord* e = entry("SM", 241);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->isNumberUnreadable());
    EXPECT_EQ(e->deviceNumber(), "");
    EXPECT_EQ(e->getDeviceText(), "O2 AsistZahr");
    model.setDisplayedStorage("SM");
    EXPECT_NE(model.treeGetHint(0).find("nelze p\xF8" "e\xE8\xEDst"), std::string::npos) << model.treeGetHint(0);
    // A new name alone is not written: without a number it would delete
    // the entry on the device.
    e->setEditedText("O2");
    e->markPending(false);
    EXPECT_FALSE(e->needsWrite());
    EXPECT_EQ(next(VPerifPhonebook::PauseMs + 1), "");
    // With a number it is.
    ASSERT_TRUE(e->setEditedNumber("4444"));
    e->markPending(false);
    EXPECT_TRUE(e->needsWrite());
}

// ---- Memories that hold others' messages ------------------------------------------

TEST(SmsMemories, MtIsNotListedBesideSmAndMeAndItsNewsListThem)
{
    SmssTest::TSmsRig rig;
    rig.settle(false, 3);
    ASSERT_EQ(rig.step(), "AT+CPMS=?\r");
    rig.answer("AT+CPMS=?", {"+CPMS: (\"MT\",\"SM\",\"ME\"),(\"MT\",\"SM\",\"ME\"),(\"MT\",\"SM\")"});
    // Memory 1 is MT: the memories that hold its messages are listed.
    ASSERT_EQ(rig.step(), "AT+CPMS?\r");
    rig.answer("AT+CPMS?", {"+CPMS: \"MT\",3,45,\"MT\",3,45,\"MT\",3,45"});
    EXPECT_EQ(rig.list.getStorageByName("MT"), nullptr);
    ASSERT_EQ(rig.stepUntilSent(11000), "AT+CPMS=\"SM\"\r");
    rig.answer("AT+CPMS=\"SM\"", {"+CPMS: 2,20,3,45,3,45"});
    ASSERT_EQ(rig.step(), "AT+CPMS?\r");
    rig.answer("AT+CPMS?", {"+CPMS: \"SM\",2,20,\"MT\",3,45,\"MT\",3,45"});
    ASSERT_EQ(rig.stepUntilSent(11000), "AT+CMGL=4\r");
    rig.answer("AT+CMGL=4", {"+CMGL: 1,1,,24", SmssTest::kHello});
    ASSERT_EQ(rig.stepUntilSent(11000), "AT+CPMS=\"ME\"\r");
    rig.answer("AT+CPMS=\"ME\"", {});
    ASSERT_EQ(rig.step(), "AT+CPMS?\r");
    rig.answer("AT+CPMS?", {"+CPMS: \"ME\",0,25,\"MT\",3,45,\"MT\",3,45"});
    ASSERT_EQ(rig.stepUntilSent(11000), "AT+CMGL=4\r");
    rig.answer("AT+CMGL=4", {});
    // Home again, to MT.
    ASSERT_EQ(rig.stepUntilSent(1000), "AT+CPMS=\"MT\"\r");
    rig.answer("AT+CPMS=\"MT\"", {});
    ASSERT_EQ(rig.step(), "AT+CPMS?\r");
    rig.answer("AT+CPMS?", {"+CPMS: \"MT\",3,45,\"MT\",3,45,\"MT\",3,45"});
    EXPECT_EQ(rig.list.getSMSCount(), 1);
    EXPECT_EQ(rig.list.getStorageByName("MT"), nullptr);
    // A message announced in MT: no record of MT, SM and ME are listed again.
    rig.line("\r\n+CMTI: \"MT\",22\r\n");
    EXPECT_EQ(rig.at("MT", 22), nullptr);
    EXPECT_FALSE(rig.list.getStorageByName("SM")->GetFirstRead());
    EXPECT_FALSE(rig.list.getStorageByName("ME")->GetFirstRead());
    EXPECT_EQ(rig.stepUntilSent(11000), "AT+CPMS=\"SM\"\r");
    rig.answer("AT+CPMS=\"SM\"", {}, "ERROR");

    // Stored into MT (memory 2): no row of MT; it shows with the memory
    // that holds it once that is listed again.
    rig.list.getStorageByName("SM")->SetFirstRead(true);
    rig.list.getStorageByName("ME")->SetFirstRead(true);
    VTixSMSRecord* draft = rig.draft("Ahoj");
    rig.sms->wantWrite(draft);
    ASSERT_EQ(rig.stepUntilSent(1000), "AT+CMGW=18\r");
    rig.prompt("AT+CMGW=18");
    ASSERT_EQ(rig.step(), std::string(SmssTest::kAhoj) + "\x1A");
    rig.line("\r\n+CMGW: 23\r\n\r\nOK\r\n");
    EXPECT_EQ(rig.sms->getMySMS(), nullptr);
    EXPECT_EQ(rig.at("MT", 23), nullptr);
    EXPECT_EQ(rig.list.getSMSCount(), 1) << "the draft went, no copy of MT came";
    EXPECT_FALSE(rig.list.getStorageByName("SM")->GetFirstRead());
    EXPECT_FALSE(rig.list.getStorageByName("ME")->GetFirstRead());
}
