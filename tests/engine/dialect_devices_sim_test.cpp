// The program on the replay profiles of six real devices, through the real
// serial component, on device time: a start with the PIN, the message
// memories listed and the phonebooks read; every message shows once with
// its sender and text, every phonebook entry with its number and name, no
// command goes more than six times in any 30 s, and a message deleted is
// the one its row showed.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/perif_phonebook.h"
#include "engine/perif_smss.h"
#include "phonebook/phonebook.h"
#include "platform/codepage.h"
#include "platform/tick.h"
#include "tests/engine/dialect_meanings.h"
#include "tests/engine/engine_on_sim.h"
#include "tests/modemsim/dialect_corpus.h"
#include "tests/modemsim/replay_profiles.h"
#include "tests/support/ts23038.h"

using EngineTest::TEngineOnSim;
using ModemSim::TCorpusDevice;
using ModemSim::TDialectCorpus;
using ModemSim::TTranscript;
using W = VMainWindowLink;

namespace {

// A message the device holds that the program is to show.
struct TShown {
    std::string storage;
    int index = 0;
    std::string id;
};

// The device's messages, once each: MT holds SM and ME together, so it
// shows nothing of its own where both are there; a folder of another
// memory shows nothing of its own either.
std::vector<TShown> MessagesShown(const TCorpusDevice& d)
{
    std::set<std::string> memories;
    for (const auto& [memory, messages] : d.smsStore)
        memories.insert(memory);
    const bool mtHidden = memories.count("SM") && memories.count("ME");
    std::vector<TShown> out;
    for (const auto& [memory, messages] : d.smsStore)
        if (!(memory == "MT" && mtHidden) && !d.smsFolders.count(memory))
            for (const auto& [index, stat, id] : messages)
                out.push_back({memory, index, id});
    return out;
}

// A sender as the program shows it: gammu leaves the septets of an
// alphanumeric sender that are control codes in Unicode as they are
// ("O2\x11"); TS 23.038 reads them by its alphabet (0x11 is "_").
std::string SenderShown(const std::string& utf8)
{
    std::string septets;
    for (char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 && b != '\n' && b != '\r')
            Platform::AppendUtf8(septets, TestSupport::Ts23038(b));
        else
            septets += c;
    }
    return DialectMeanings::ShownInCodePage(septets);
}

// A name as a device shows it in its character set: UCS2 every letter,
// Latin-1 those up to U+00FF, the 7-bit sets ASCII ("?" for the rest).
std::string AsTheDeviceShowsIt(const std::u16string& text, const std::string& charset)
{
    const char16_t top = charset == "UCS2" ? 0xFFFF : charset == "8859-1" ? 0xFF : 0x7F;
    std::u16string shown;
    for (char16_t c : text)
        shown += c <= top ? c : u'?';
    return Platform::Utf16ToAnsi(shown, Platform::SystemCodePage());
}

// The program started on a profile's device, every memory listed and
// every phonebook read.
struct DeviceOnSim : ::testing::Test {
    std::unique_ptr<TEngineOnSim> rig;

    void TearDown() override
    {
        rig.reset();
        Platform::SetTickOffset(0);
    }
    VPerifModem& m() { return rig->Engine().getHandlers(); }
    VTixSMSList& list() { return rig->window.smsListOwned; }
    VTixPhoneBook& book() { return m().phonebook().getPhonebook(); }
    std::string dump() { return rig->Sim().Transcript().ToText(); }
    int count(const std::string& command)
    {
        const auto commands = rig->Sim().Transcript().Commands();
        return int(std::count(commands.begin(), commands.end(), command));
    }
    // Every memory listed and every phonebook read, nothing waiting.
    bool settled()
    {
        for (int i = 0; i < list().getStorageCount(); ++i)
            if (!list().getStorage(i)->GetFirstRead())
                return false;
        return rig->Engine().getState() == 0 && list().getStorageCount() > 0 && m().phonebook().isReady() &&
               !m().isBusy();
    }
    // Started with the PIN the user agrees to, and settled.
    void boot(const ModemSim::TProfile& profile)
    {
        Platform::SetTickOffset(0);
        rig = std::make_unique<TEngineOnSim>(TEngineOnSim::OnDeviceTime(profile));
        rig->skipIdleTime = true;
        rig->window.texts[W::EditPIN] = "1234";
        rig->window.answers = {W::IDYES};
        std::string error;
        ASSERT_TRUE(rig->Boot(&error)) << error;
        ASSERT_TRUE(rig->RunUntil([&] { return settled(); }, 60000))
            << rig->Engine().getMissing() << "\n" << dump();
    }
    VTixSMSRecord* row(const TShown& s) { return list().getSMSByIndex(s.storage, s.index); }
};

struct DialectDevice : DeviceOnSim, ::testing::WithParamInterface<std::string> {
    const TCorpusDevice& device = *TDialectCorpus::Get().Device(GetParam());
};

}  // namespace

TEST_P(DialectDevice, StartsListsAndReadsEverythingOnce)
{
    ASSERT_NO_FATAL_FAILURE(boot(ModemSim::TProfile::Builtin(GetParam())));
    EXPECT_GE(count("AT+CPIN=\"1234\""), 1) << "the card asked for its PIN";

    // Each message once, with its sender and text.
    const std::vector<TShown> shown = MessagesShown(device);
    int deviceRows = 0;
    for (int i = 0; i < list().getSMSCount(); ++i)
        deviceRows += list().getSMS(i)->GetStorage() != VTixSMSList::ProgramStorage;
    EXPECT_EQ(deviceRows, int(shown.size())) << dump();
    for (const TShown& s : shown) {
        SCOPED_TRACE(s.storage + " " + std::to_string(s.index) + " " + s.id);
        VTixSMSRecord* sms = row(s);
        ASSERT_NE(sms, nullptr);
        const ModemSim::TCorpusMessage& meant = TDialectCorpus::Get().messages.at(s.id);
        EXPECT_EQ(VTixSMSList::GetRowCaption(sms), std::to_string(s.index) + ": " + s.storage);
        EXPECT_EQ(sms->GetUserNumber(), SenderShown(meant.number));
        if (meant.text) {
            EXPECT_EQ(sms->GetText(), DialectMeanings::ShownInCodePage(*meant.text));
        }
    }

    // Each phonebook entry with its number and name: with every letter
    // where the device offers UCS2 (but for a maker whose names stay in
    // its own set), else as it gives it in the set it is in (IRA has no
    // accents), or as its recorded line means.
    std::vector<std::string> held, read;
    rig->Sim().WithDevice([&](ModemSim::TDevice& dev) {
        for (const ModemSim::TPhonebookMemory& memory : dev.phonebook.memories) {
            if (memory.access == ModemSim::TPhonebookAccess::Pin2)
                continue;
            for (const auto& [index, e] : memory.entries)
                held.push_back(memory.code + " " + std::to_string(index) + "|" + (e.type == 145 ? "+" : "") +
                               e.digits + "|" +
                               AsTheDeviceShowsIt(e.text, dev.Profile().cscsTest.find("\"UCS2\"") != std::string::npos &&
                                                                  !dev.Profile().ucs2NamesHex8
                                                              ? "UCS2"
                                                              : dev.charset));
        }
    });
    for (const auto& [memory, recorded] : device.phonebook)
        for (const auto& e : recorded.expect)
            held.push_back(memory + " " + std::to_string(e.index) + "|" + e.number.value_or("?") + "|" +
                           DialectMeanings::ShownInCodePage(e.name));
    for (int k = 0; k < book().storageCount(); ++k) {
        const VTixPhoneBookStorage* storage = book().storageAt(k);
        for (int i = 0; i < storage->recordCount(); ++i) {
            const VTixPhoneBookRecord* e = storage->recordAtPosition(i);
            if (e->getIndex() != VTixPhoneBookRecord::NewEntryIndex)
                read.push_back(storage->getName() + " " + std::to_string(e->getIndex()) + "|" +
                               (e->isNumberUnreadable() ? "?" : e->deviceNumber()) + "|" + e->getDeviceText());
        }
    }
    std::sort(held.begin(), held.end());
    std::sort(read.begin(), read.end());
    EXPECT_EQ(read, held);

    // A minute on: no command more than six times in any 30 s.
    ASSERT_TRUE(rig->RunForDeviceTime(60000));
    const TTranscript::TBurst burst = rig->Sim().Transcript().MostRepeated(30000);
    EXPECT_LE(burst.count, 6) << burst.command << " at " << burst.atMs << "\n" << dump();

    // The first message deleted: that one goes from the device, the others stay.
    const TShown gone = shown.front();
    const std::string pdu = row(gone)->GetPDUText();
    list().wantDelete(row(gone));
    ASSERT_TRUE(rig->RunUntil([&] { return !row(gone) && !m().isBusy(); }, 30000)) << dump();
    EXPECT_EQ(count("AT+CMGD=" + std::to_string(gone.index)), 1);
    rig->Sim().WithDevice([&](ModemSim::TDevice& dev) {
        EXPECT_EQ(dev.sms.Find(gone.storage, gone.index), nullptr);
        for (const TShown& s : shown) {
            if (s.storage != gone.storage || s.index != gone.index) {
                EXPECT_NE(dev.sms.Find(s.storage, s.index), nullptr) << s.storage << " " << s.index;
            }
        }
    });
    EXPECT_EQ(TDialectCorpus::Get().messages.at(gone.id).pdu.substr(0, 20), pdu.substr(0, 20))
        << "the row showed the message deleted";
}

INSTANTIATE_TEST_SUITE_P(Replay, DialectDevice, ::testing::ValuesIn(ModemSim::ReplayProfileNames()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             std::string name;
                             for (char c : info.param)
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             return name;
                         });

TEST_F(DeviceOnSim, AMessageAtPlaceZeroIsTheDevicesAndADeliveryStaysThePrograms)
{
    ASSERT_NO_FATAL_FAILURE(boot(ModemSim::TProfile::Builtin("huawei-e173")));
    const TShown zero{"SM", 0, "mm-cmgl-generic"};
    ASSERT_NE(row(zero), nullptr) << dump();
    EXPECT_EQ(VTixSMSList::GetRowCaption(row(zero)), "0: SM");
    const std::string text = row(zero)->GetText();

    // Read again: with its own place.
    list().wantRead("SM", 0);
    ASSERT_TRUE(rig->RunUntil([&] { return row(zero)->GetState() == VTixSMS_stateSIMRecvRead && !m().isBusy(); },
                              30000))
        << dump();
    EXPECT_EQ(count("AT+CMGR=0"), 1);
    EXPECT_EQ(row(zero)->GetText(), text);

    // A message delivered to the program is the program's.
    const std::string pdu = TDialectCorpus::Get().messages.at("at-sms/07").pdu;
    rig->Sim().InjectBytes("\r\n+CMT: ,23\r\n" + pdu + "\r\n");
    VTixSMSRecord* delivered = nullptr;
    ASSERT_TRUE(rig->RunUntil(
        [&] {
            for (int i = 0; i < list().getSMSCount() && !delivered; ++i)
                if (list().getSMS(i)->GetText() == "Test")
                    delivered = list().getSMS(i);
            return delivered != nullptr;
        },
        10000))
        << dump();
    EXPECT_EQ(delivered->GetStorage(), VTixSMSList::ProgramStorage);
    EXPECT_EQ(VTixSMSList::GetRowCaption(delivered), "1: PC");
    EXPECT_EQ(delivered->GetUserNumber(), "+358456709855");

    // Deleted with its own place: the device's message 0 goes, 1 stays.
    list().wantDelete(row(zero));
    ASSERT_TRUE(rig->RunUntil([&] { return !row(zero) && !m().isBusy(); }, 30000)) << dump();
    EXPECT_EQ(count("AT+CMGD=0"), 1);
    rig->Sim().WithDevice([](ModemSim::TDevice& dev) {
        EXPECT_EQ(dev.sms.Find("SM", 0), nullptr);
        EXPECT_NE(dev.sms.Find("SM", 1), nullptr);
    });
    EXPECT_EQ(list().getSMSByIndex(VTixSMSList::ProgramStorage, 1), delivered) << "the program's stays";
}

namespace {

// "Čeněk Šťáva" and "Petr Dvořák" in the program's code page.
const std::string kCenek = "\xC8" "en\xECk \x8A\x9D\xE1va";
const std::string kDvorak = "Petr Dvo\xF8\xE1k";

}  // namespace

TEST_F(DeviceOnSim, NamesKeepTheirLettersWhereTheDeviceOffersUcs2)
{
    // The TC35 offers GSM, IRA and UCS2 and is in IRA; its SIM holds a
    // name with a letter IRA lacks, and one the code page lacks.
    ModemSim::TProfile tc35 = ModemSim::TProfile::Builtin("tc35");
    tc35.phonebooks.Find("SM")->entries[3] = {"420603555333", 145, u"Jan Nov\u00E1k"};
    tc35.phonebooks.Find("SM")->entries[4] = {"603555444", 129, u"Ivan \u0416"};
    ASSERT_NO_FATAL_FAILURE(boot(tc35));
    VTixPhoneBookStorage& sm = *book().storageByName("SM");
    EXPECT_EQ(sm.getRecord(3)->getDeviceText(), "Jan Nov\xE1k") << "read in UCS2 on the first read";
    auto heldText = [&](int index) {
        std::u16string text;
        rig->Sim().WithDevice([&](ModemSim::TDevice& dev) {
            text = dev.phonebook.Find("SM")->entries.at(index).text;
            EXPECT_EQ(dev.charset, "IRA") << "left in the set it was in";
        });
        return text;
    };
    for (const auto& [index, name] : {std::pair<int, std::string>{5, kCenek}, {6, kDvorak}}) {
        SCOPED_TRACE(name);
        VTixPhoneBookRecord& entry = *sm.getRecord(index);
        ASSERT_TRUE(entry.setEditedNumber("+420603555111"));
        entry.setEditedText(name);
        entry.markPending(false);
        ASSERT_TRUE(rig->RunUntil([&] { return !entry.isPending() && settled(); }, 30000)) << dump();
        // Written and read back: the letters are kept, on the device too.
        EXPECT_EQ(count("AT+CPBR=" + std::to_string(index)), 1);
        EXPECT_EQ(entry.getDeviceText(), name);
        EXPECT_EQ(entry.getEditedText(), name);
        EXPECT_FALSE(entry.isTextModified());
        EXPECT_EQ(heldText(index), Platform::AnsiToUtf16(name, Platform::SystemCodePage()));
    }
    EXPECT_EQ(count("AT+CSCS=?"), 1) << "asked once";
    // The name in UCS2, four hex digits a letter.
    EXPECT_EQ(count("AT+CPBW=5,\"420603555111\",145,\"010C0065006E011B006B00200160016500E100760061\""), 1);
    // The numbers edited alone: each name stays on the device as it was,
    // the letter the code page lacks too.
    for (const int index : {3, 4}) {
        VTixPhoneBookRecord& entry = *sm.getRecord(index);
        const std::u16string before = heldText(index);
        ASSERT_TRUE(entry.setEditedNumber("603555999"));
        entry.markPending(false);
        ASSERT_TRUE(rig->RunUntil([&] { return !entry.isPending() && settled(); }, 30000)) << dump();
        EXPECT_EQ(heldText(index), before) << index;
    }
    // Each switch to UCS2 goes back.
    EXPECT_EQ(count("AT+CSCS=\"UCS2\""), count("AT+CSCS=\"IRA\""));
    // The port closed and opened again: the names read with their letters.
    rig->Engine().reopenPort(Platform::GetTickCount(), 200, false);
    ASSERT_TRUE(rig->RunUntil([&] { return count("AT+CPBR=1,250") == 2 && settled(); }, 60000)) << dump();
    VTixPhoneBookStorage& again = *book().storageByName("SM");
    EXPECT_EQ(again.getRecord(5)->getDeviceText(), kCenek);
    EXPECT_EQ(again.getRecord(3)->getDeviceText(), "Jan Nov\xE1k");
    EXPECT_EQ(again.getRecord(3)->deviceNumber(), "603555999");
}

TEST_F(DeviceOnSim, NamesGoFoldedToSevenBitsWhereTheDeviceHasNoUcs2)
{
    // The M20 offers GSM and IRA only: letters go as their plain forms.
    ModemSim::TProfile m20 = ModemSim::TProfile::Builtin("m20");
    m20.pin = "1234";
    ASSERT_NO_FATAL_FAILURE(boot(m20));
    VTixPhoneBookRecord& entry = *book().storageByName("SM")->getRecord(6);
    ASSERT_TRUE(entry.setEditedNumber("603555111"));
    entry.setEditedText("\xC8" "en\xECk \x8A\x9D" "astn\xFD");  // Čeněk Šťastný
    entry.markPending(false);
    ASSERT_TRUE(rig->RunUntil([&] { return !entry.isPending() && settled(); }, 30000)) << dump();
    EXPECT_EQ(count("AT+CSCS=?"), 1);
    EXPECT_EQ(count("AT+CSCS=\"UCS2\""), 0);
    EXPECT_EQ(count("AT+CPBW=6,\"603555111\",129,\"Cenek Stastny\""), 1);
    EXPECT_EQ(count("AT+CPBR=6"), 1);
    EXPECT_EQ(entry.getDeviceText(), "Cenek Stastny") << "what the device kept, read back";
    EXPECT_EQ(entry.getEditedText(), "Cenek Stastny");
}

TEST_F(DeviceOnSim, AMotorolaNameReadsRightInItsOwnSetAndLeftInUcs2)
{
    // In UCS2 the phone sends the name as hex of its 8-bit text with a
    // closing NUL; in its own set ("ASCII") as it is.
    const std::string name = "Lekarna U Lipy 17, Brno";
    for (const std::string& start : {"ASCII", "UCS2"}) {
        SCOPED_TRACE(start);
        ModemSim::TProfile motorola = ModemSim::ReplayProfile("motorola");
        motorola.charset = start;
        ModemSim::TPhonebookMemory& sm = *motorola.phonebooks.Find("SM");
        sm.textLength = 30;
        sm.entries[12] = {"0212345678", 129, u"Lekarna U Lipy 17, Brno"};
        ASSERT_NO_FATAL_FAILURE(boot(motorola));
        VTixPhoneBookRecord& entry = *book().storageByName("SM")->getRecord(12);
        EXPECT_EQ(entry.getDeviceText(), name);
        EXPECT_EQ(count("AT+CSCS=\"UCS2\""), 0) << "never switched for its names";
        // A number edited alone: the name goes back as the device sent it.
        ASSERT_TRUE(entry.setEditedNumber("0312345678"));
        entry.markPending(false);
        ASSERT_TRUE(rig->RunUntil([&] { return !entry.isPending() && settled(); }, 30000)) << dump();
        const std::string sent = start == "UCS2" ? "4C656B61726E612055204C6970792031372C2042726E6F00" : name;
        EXPECT_EQ(count("AT+CPBW=12,\"0312345678\",129,\"" + sent + "\""), 1) << dump();
        EXPECT_EQ(entry.getDeviceText(), name) << "read back";
        if (start == "ASCII")
            continue;
        // Edited names, plain and with "é", go the same way and read back as typed.
        for (const auto& [typed, hex] : {std::pair<std::string, std::string>{"Lekarna Brno", "4C656B61726E612042726E6F00"},
                                         {"Caf\xE9 Ol\xE9", "436166E9204F6CE900"}}) {
            entry.setEditedText(typed);
            entry.markPending(false);
            ASSERT_TRUE(rig->RunUntil([&] { return !entry.isPending() && settled(); }, 30000)) << dump();
            EXPECT_EQ(count("AT+CPBW=12,\"0312345678\",129,\"" + hex + "\""), 1) << dump();
            EXPECT_TRUE(entry.getDeviceText() == typed && entry.getEditedText() == typed) << entry.getDeviceText();
        }
        EXPECT_EQ(count("AT+CSCS=\"UCS2\""), 0);
        rig->Sim().WithDevice([](ModemSim::TDevice& d) { EXPECT_EQ(d.phonebook.Find("SM")->entries.at(12).text, u"Caf\u00E9 Ol\u00E9"); });
    }
}
