// The phonebook handler's writes on a simulated device that keeps other
// than it was sent or refuses a write, on device time:
// every edit goes out once, a refused one at most three times before it
// is given up and marked, the rest of the memory is written all the same,
// and in a minute no command but the status polls repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "engine/perif_active.h"
#include "engine/perif_phonebook.h"
#include "phonebook/phonebook.h"
#include "platform/tick.h"
#include "tests/engine/engine_on_sim.h"
#include "tests/support/files.h"

using EngineTest::TEngineOnSim;
using ModemSim::TTranscript;

namespace {

using W = VMainWindowLink;

struct PhonebookFaults : ::testing::Test {
    std::unique_ptr<TEngineOnSim> rig;
    ModemSim::TProfile device = ModemSim::TProfile::Builtin("tc35");  // what boot() starts

    void TearDown() override
    {
        rig.reset();
        Platform::SetTickOffset(0);
    }
    // The device with the given fault switches (and character sets, when
    // given), every memory read.
    void boot(const std::vector<std::string>& faults = {}, const std::string& cscsTest = "")
    {
        Platform::SetTickOffset(0);
        ModemSim::TProfile profile = device;
        profile.faults = faults;
        if (!cscsTest.empty())
            profile.cscsTest = cscsTest;
        rig = std::make_unique<TEngineOnSim>(TEngineOnSim::OnDeviceTime(profile));
        rig->skipIdleTime = true;
        // A card with its PIN: the PIN given, its question answered Yes.
        rig->window.texts[W::EditPIN] = profile.pin;
        rig->window.defaultAnswer = profile.sim == ModemSim::TSimCard::Pin ? W::IDYES : W::IDNO;
        std::string error;
        ASSERT_TRUE(rig->Boot(&error)) << error;
        ASSERT_TRUE(rig->RunUntil([&] { return idle(); }, 60000)) << rig->Sim().Transcript().ToText();
    }
    VPerifPhonebook& handler() { return rig->Engine().getHandlers().phonebook(); }
    VTixPhoneBookStorage& sm() { return *handler().getPhonebook().storageByName("SM"); }
    bool idle() { return rig->Engine().getState() == 0 && handler().isReady() && !handler().isBusy(); }
    // An entry of SM edited and committed, as leaving its row does.
    VTixPhoneBookRecord& edit(int index, const std::string& number, const std::string& text)
    {
        VTixPhoneBookRecord& entry = *sm().getRecord(index);
        EXPECT_TRUE(entry.setEditedNumber(number)) << number;
        entry.setEditedText(text);
        entry.markPending(false);
        return entry;
    }
    // The writes and deletes of one position the device has seen; with
    // `command` "AT+CPBR=" its reads of that position alone.
    std::vector<std::string> writesOf(int index, const std::string& command = "AT+CPBW=")
    {
        std::vector<std::string> out;
        const std::string prefix = command + std::to_string(index);
        for (const std::string& c : rig->Sim().Transcript().Commands())
            if (c.rfind(prefix, 0) == 0 && (c.size() == prefix.size() || c[prefix.size()] == ','))
                out.push_back(c);
        return out;
    }
    std::vector<std::string> readsOf(int index)
    {
        std::vector<std::string> out;
        for (const std::string& c : writesOf(index, "AT+CPBR="))
            if (c.find(',') == std::string::npos)
                out.push_back(c);
        return out;
    }
    // A minute on: nothing but the polls came more than six times in any
    // 30 s.
    void quietMinute()
    {
        ASSERT_TRUE(rig->RunForDeviceTime(60000));
        const TTranscript& t = rig->Sim().Transcript();
        const TTranscript::TBurst burst = t.MostRepeated(30000, TTranscript::NotStatusPoll);
        EXPECT_LE(burst.count, 6) << burst.command << " at " << burst.atMs << "\n" << t.ToText();
    }
    std::u16string deviceText(int index)
    {
        std::u16string text;
        rig->Sim().WithDevice([&](ModemSim::TDevice& d) {
            const auto& entries = d.phonebook.Find("SM")->entries;
            text = entries.count(index) ? entries.at(index).text : u"";  // "" for an empty position
        });
        return text;
    }
};

}  // namespace

TEST_F(PhonebookFaults, ANameTheDeviceKeepsOtherwiseIsWrittenOnce)
{
    // The device offers no UCS2 and takes 7-bit text only: the letters go
    // folded to their plain forms.
    ASSERT_NO_FATAL_FAILURE(boot({}, "+CSCS: (\"GSM\",\"IRA\")"));
    VTixPhoneBookRecord& petr = edit(2, "603555111", "Petr Nov\xFD");
    ASSERT_TRUE(rig->RunUntil([&] { return idle() && !petr.isPending(); }, 30000)) << rig->Sim().Transcript().ToText();
    ASSERT_NO_FATAL_FAILURE(quietMinute());
    EXPECT_EQ(writesOf(2), std::vector<std::string>{"AT+CPBW=2,\"603555111\",129,\"Petr Novy\""});
    EXPECT_EQ(deviceText(2), u"Petr Novy");
    // Written, then read back once: the entry shows what the device keeps.
    EXPECT_EQ(readsOf(2), std::vector<std::string>{"AT+CPBR=2"});
    EXPECT_EQ(petr.getDeviceText(), "Petr Novy");
    EXPECT_EQ(petr.getEditedText(), "Petr Novy");
    EXPECT_FALSE(petr.isTextModified());

    // A later entry is written too, once, its grouping blanks left out of
    // the line.
    VTixPhoneBookRecord& zofie = edit(4, "+420 603 555-444", "\x8E" "ofie \x8A\x9D" "astn\xE1");
    ASSERT_TRUE(rig->RunUntil([&] { return idle() && !zofie.isPending(); }, 30000))
        << rig->Sim().Transcript().ToText();
    ASSERT_NO_FATAL_FAILURE(quietMinute());
    EXPECT_EQ(writesOf(4), std::vector<std::string>{"AT+CPBW=4,\"420603555444\",145,\"Zofie Stastna\""});
    EXPECT_EQ(readsOf(4), std::vector<std::string>{"AT+CPBR=4"});
    EXPECT_EQ(zofie.getEditedText(), "Zofie Stastna");
    EXPECT_EQ(zofie.getEditedNumber(), "+420603555444") << "as the device keeps it";
    EXPECT_FALSE(zofie.isNumberModified() || zofie.isTextModified());
    EXPECT_EQ(writesOf(2).size(), 1u);
    EXPECT_EQ(readsOf(2).size(), 1u);
    rig->Sim().WithDevice([](ModemSim::TDevice& d) {
        const ModemSim::TPhonebookEntry& e = d.phonebook.Find("SM")->entries.at(4);
        EXPECT_EQ(e.digits, "420603555444");
        EXPECT_EQ(e.type, 145);
    });
}

TEST_F(PhonebookFaults, AnImportToADeviceThatCutsNamesShowsTheCutNamesAfterOneReadBack)
{
    device.phonebookNameCut = 10;
    device.phonebooks.Find("SM")->entries.clear();
    ASSERT_NO_FATAL_FAILURE(boot());
    TestSupport::TempFile file;
    std::string text = "[SM]\r\n";
    for (int i = 1; i <= 250; ++i)
        text += std::to_string(i) + ",\"60" + std::to_string(i) + "\",\"Kontakt \xE8. Dlouh\xFD\"\r\n";
    file.Write(text);
    const size_t before = rig->Sim().Transcript().Commands().size();
    std::vector<std::string> memories{"SM"};
    ASSERT_EQ(handler().getPhonebook().loadFromFile(file.Path(), false, false, memories, true), "");
    ASSERT_TRUE(rig->RunUntil([&] { return idle(); }, 120000)) << rig->Sim().Transcript().ToText();
    // Written in UCS2, read back in it at once, then the set goes back.
    std::vector<std::string> sent = rig->Sim().Transcript().Commands();
    sent.erase(sent.begin(), sent.begin() + before);
    std::erase_if(sent, [](const std::string& c) { return c.rfind("AT+CPBR", 0) && c.rfind("AT+CSCS=", 0); });
    EXPECT_EQ(sent, (std::vector<std::string>{"AT+CSCS=\"UCS2\"", "AT+CPBR=1,250", "AT+CSCS=\"IRA\""}));
    for (int i = 1; i <= 250; ++i)
        EXPECT_TRUE(sm().getRecord(i)->getEditedText() == "Kontakt \xE8." && !sm().getRecord(i)->needsWrite()) << i;
}

TEST_F(PhonebookFaults, AWriteRefusedThreeTimesIsGivenUpAndTheNextIsWritten)
{
    ASSERT_NO_FATAL_FAILURE(boot({"+CPBW=2,* answer +CME ERROR: 100"}));
    VTixPhoneBookRecord& refused = edit(2, "603555112", "Petr");
    VTixPhoneBookRecord& next = edit(5, "605", "Pata");
    ASSERT_TRUE(rig->RunUntil([&] { return idle() && !next.isPending(); }, 60000)) << rig->Sim().Transcript().ToText();
    ASSERT_NO_FATAL_FAILURE(quietMinute());
    EXPECT_EQ(writesOf(2), std::vector<std::string>(3, "AT+CPBW=2,\"603555112\",129,\"Petr\""));
    EXPECT_EQ(writesOf(5), std::vector<std::string>{"AT+CPBW=5,\"605\",129,\"Pata\""});
    EXPECT_TRUE(refused.isGivenUp());
    EXPECT_FALSE(refused.needsWrite());
    EXPECT_TRUE(refused.isNumberModified()) << "the edit is kept";
    EXPECT_EQ(refused.getRefusalText(), "+CME ERROR: unknown") << "the device's own word";
    EXPECT_TRUE(handler().isReady()) << "nothing left that would be written";

    // The row says so: the refused picture, red text, the device's word.
    VTixPhoneBook& model = handler().getPhonebook();
    model.setDisplayedStorage("SM");
    const int row = model.nodeOfRecord(&refused);
    EXPECT_EQ(model.treeGetImageIndex(row, VTixPhoneBook::tcIndex), VTixPhoneBook::imageRefused);
    EXPECT_EQ(model.treePaintText(row, false, false), clRed);
    EXPECT_EQ(model.treeBeforeItemErase(row, false), clNone) << "not waiting to be written";
    EXPECT_NE(model.treeGetHint(row).find("+CME ERROR: unknown"), std::string::npos) << model.treeGetHint(row);

    // A new edit tries again; the device takes it now.
    rig->Sim().ClearFaults();
    model.treeNewText(row, VTixPhoneBook::tcText, "Petr");
    refused.markPending(false);
    EXPECT_TRUE(refused.needsWrite());
    ASSERT_TRUE(rig->RunUntil([&] { return idle() && !refused.isPending(); }, 30000))
        << rig->Sim().Transcript().ToText();
    EXPECT_EQ(writesOf(2).size(), 4u);
    EXPECT_EQ(refused.getRefusals(), 0);
    EXPECT_EQ(model.treeGetImageIndex(row, VTixPhoneBook::tcIndex), -1);
}

// The write limits refused once (a busy card, or a plain "ERROR" from a
// device that gives coded errors): asked again after the pause, and the
// edits of the memory are written; refused for good, the memory counts as
// read-only and is not asked again and again, and an edit waiting there
// ends refused.
TEST_F(PhonebookFaults, RefusedWriteLimitsAreAskedAgainAndThenTheMemoryIsWritten)
{
    struct TCase {
        const char* fault;
        bool written;
    };
    for (const TCase c : {TCase{"+CPBW=? answer +CME ERROR: 100 x1", true}, TCase{"+CPBW=? answer ERROR x1", true},
                          TCase{"+CPBW=? answer +CME ERROR: 100", false}}) {
        SCOPED_TRACE(c.fault);
        Platform::SetTickOffset(0);
        ModemSim::TProfile profile = ModemSim::TProfile::Builtin("tc35");
        profile.faults = {c.fault};
        rig = std::make_unique<TEngineOnSim>(TEngineOnSim::OnDeviceTime(profile));
        rig->skipIdleTime = true;
        std::string error;
        ASSERT_TRUE(rig->Boot(&error)) << error;
        // The whole start-up, every memory read, on a minute and a half.
        ASSERT_TRUE(rig->RunForDeviceTime(90000));
        VTixPhoneBookRecord& entry = edit(2, "603555113", "Petr");
        ASSERT_NO_FATAL_FAILURE(quietMinute());
        ASSERT_NO_FATAL_FAILURE(quietMinute());
        const std::vector<std::string> commands = rig->Sim().Transcript().Commands();
        const int tests = int(std::count(commands.begin(), commands.end(), std::string("AT+CPBW=?")));
        if (c.written) {
            EXPECT_EQ(writesOf(2), std::vector<std::string>{"AT+CPBW=2,\"603555113\",129,\"Petr\""})
                << rig->Sim().Transcript().ToText();
            EXPECT_FALSE(entry.needsWrite());
        } else {
            EXPECT_TRUE(writesOf(2).empty());
            EXPECT_TRUE(sm().isReadOnly());
            EXPECT_TRUE(entry.isGivenUp());
            EXPECT_EQ(entry.getRefusalText(), "+CME ERROR: unknown");
            // Each memory's limits: SM three times, the others once each at most thrice.
            EXPECT_LE(tests, 4 * VPerifPhonebook::LimitsTries) << rig->Sim().Transcript().ToText();
        }
        rig.reset();
    }
}

// A read of SM whose result never comes: with entries, the link watcher's
// probe after the listing's quiet ends the read and its entries are taken,
// once; with none (nothing comes back at all), it is tried a bounded number
// of times, each after its own wait, then given up in its turn, and once
// more when SM is selected again as the memory shown (a select starts its
// count afresh). Either way the other memories are read, the messages
// listed, and nothing repeats.
struct ReadWithoutResult : PhonebookFaults, ::testing::WithParamInterface<bool> {};

TEST_P(ReadWithoutResult, EndsAndTheOtherMemoriesAreRead)
{
    const bool empty = GetParam();
    Platform::SetTickOffset(0);
    ModemSim::TProfile profile = ModemSim::TProfile::Builtin("tc35");
    for (auto& memory : profile.phonebooks.memories)
        if (empty && memory.code == "SM")
            memory.entries.clear();
    profile.faults = {"+CPBR=1,25* nofinal"};
    rig = std::make_unique<TEngineOnSim>(TEngineOnSim::OnDeviceTime(profile));
    rig->skipIdleTime = true;
    std::string error;
    ASSERT_TRUE(rig->Boot(&error)) << error;
    // Each try of the read waits its own time (a second and 300 ms an entry).
    constexpr int64_t readMs = VPerifPhonebook::ReadBaseMs + 250 * VPerifPhonebook::ReadEntryMs;
    ASSERT_TRUE(rig->RunForDeviceTime(2 * VPerifPhonebook::MaxUnanswered * readMs + 150000));
    const TTranscript& t = rig->Sim().Transcript();
    const std::vector<std::string> commands = t.Commands();
    auto count = [&](const char* command) { return int(std::count(commands.begin(), commands.end(), command)); };
    EXPECT_EQ(count("AT+CPBR=1,250"), empty ? 2 * VPerifPhonebook::MaxUnanswered : 1) << t.ToText();
    if (!empty) {
        EXPECT_EQ(sm().getRecord(1)->deviceNumber(), "+420602123456");
        EXPECT_EQ(sm().getRecord(250)->getDeviceText(), "Posledni");
    }
    EXPECT_EQ(count("AT+CPBR=1,100"), 1) << t.ToText();  // ME
    EXPECT_EQ(count("AT+CPBR=1,10"), 1) << t.ToText();   // LD
    EXPECT_EQ(count("AT+CMGL=4"), 1) << t.ToText();
    const TTranscript::TBurst burst = t.MostRepeated(30000, TTranscript::NotStatusPoll);
    EXPECT_LE(burst.count, 6) << burst.command << " at " << burst.atMs << "\n" << t.ToText();
    EXPECT_TRUE(handler().isReady()) << t.ToText();
    EXPECT_FALSE(handler().isBusy());
}

INSTANTIATE_TEST_SUITE_P(SmWithAndWithoutEntries, ReadWithoutResult, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Empty" : "WithEntries"; });

// A range asked for and answered with a bare OK: once, the memory is read
// when asked again; for ever, each memory is given up after its tries
// instead of being asked again and again.
TEST_F(PhonebookFaults, ARangeAnsweredWithABareOkIsAskedABoundedNumberOfTimes)
{
    for (const char* fault : {"+CPBR=? bareok x1", "+CPBR=? bareok"}) {
        SCOPED_TRACE(fault);
        ASSERT_NO_FATAL_FAILURE(boot({fault}));
        const TTranscript& t = rig->Sim().Transcript();
        const TTranscript::TBurst burst = t.MostRepeated(30000, TTranscript::NotStatusPoll);
        EXPECT_LE(burst.count, 6) << burst.command << " at " << burst.atMs << "\n" << t.ToText();
        if (std::string(fault).find(" x1") != std::string::npos)
            EXPECT_EQ(sm().getRecord(250)->getDeviceText(), "Posledni") << t.ToText();
        rig.reset();
    }
}

// Entry 2 moved to 7, then entry 3 to 8 (a Greek name) or onto 2, the device refusing some writes, in one case
// switched off right after the moves and on again a minute later (set up anew, the edits kept aside whole): an old
// position is cleared only after its entry's write at the new one, a refused one stays (its new row says why), a
// refused delete leaves it at both; the name goes in UCS2. A write onto 2 waits for 2's entry to leave; once that
// move is given up it is given up too, unsent, its row saying why. After a new set-up nothing is overwritten.
TEST_F(PhonebookFaults, AMovedEntryLeavesItsOldPositionOnlyOnceTheNewOneIsWritten)
{
    const std::u16string petr = u"Petr", omega = u"\u03A9mega \u0141ukasz";
    device.phonebooks.Find("SM")->entries[3] = {"603", 129, omega};
    const std::string refuse7 = "+CPBW=7,* answer +CME ERROR: 100";
    const struct {
        std::vector<std::string> faults;
        int second;  // where entry 3 goes
        bool reset;
        std::u16string at2, at3, at7;
    } cases[] = {{{}, 8, false, u"", u"", petr},
                 {{refuse7}, 8, false, petr, u"", u""},
                 {{"+CPBW=2* answer +CME ERROR: 100"}, 8, false, petr, u"", petr},
                 {{refuse7}, 8, true, petr, u"", u""},
                 {{refuse7}, 2, false, petr, omega, u""}};
    for (const auto& c : cases) {
        SCOPED_TRACE((c.faults.empty() ? "" : c.faults[0]) + " 3 -> " + std::to_string(c.second) +
                     (c.reset ? " reset" : ""));
        ASSERT_NO_FATAL_FAILURE(boot(c.faults));
        VTixPhoneBook& model = handler().getPhonebook();
        model.setDisplayedStorage("SM");
        for (const auto& [from, to] : {std::pair{2, 7}, std::pair{3, c.second}})
            model.treeNewText(model.nodeOfRecord(sm().findRecord(from, false)), VTixPhoneBook::tcIndex,
                              std::to_string(to));
        if (c.reset) {
            rig->window.defaultAnswer = VMainWindowLink::IDYES;  // the reset question
            rig->Sim().RunScriptLine("at 300 poweroff");
            rig->Sim().RunScriptLine("at 60000 poweron");
            ASSERT_TRUE(rig->RunForDeviceTime(60000));
        }
        ASSERT_NO_FATAL_FAILURE(quietMinute());
        ASSERT_TRUE(rig->RunUntil([&] { return idle(); }, 60000)) << rig->Sim().Transcript().ToText();
        model.setDisplayedStorage("SM");
        EXPECT_EQ(deviceText(2), c.at2);
        EXPECT_EQ(deviceText(3), c.at3);
        EXPECT_EQ(deviceText(7), c.at7);
        const std::vector<std::string> all = rig->Sim().Transcript().Commands();
        const auto at = [&](const std::string& line) { return std::find(all.begin(), all.end(), line) - all.begin(); };
        for (const auto& [from, to] : {std::pair{2, 7}, std::pair{3, c.second}})
            if (const auto cleared = at("AT+CPBW=" + std::to_string(from)); cleared < std::ssize(all)) {
                ASSERT_FALSE(writesOf(to).empty()) << from << " -> " << to;
                EXPECT_LT(at(writesOf(to)[0]), cleared) << from << " -> " << to;
            }
        if (c.second == 8)
            EXPECT_EQ(writesOf(8), std::vector<std::string>{"AT+CPBW=8,\"603\",129,"
                                                            "\"03A9006D006500670061002001410075006B00610073007A\""});
        else {
            EXPECT_TRUE(writesOf(2).empty());
            const int row = model.nodeOfRecord(sm().findRecord(2, false));
            EXPECT_EQ(model.treeGetImageIndex(row, 0), VTixPhoneBook::imageRefused);
            EXPECT_NE(model.treeGetHint(row).find("Petr"), std::string::npos) << model.treeGetHint(row);
        }
        if (c.at7.empty()) {
            EXPECT_EQ(model.treeGetImageIndex(model.nodeOfRecord(sm().findRecord(7, false)), 0),
                      VTixPhoneBook::imageRefused);
            rig->Engine().restart(Platform::GetTickCount());
            ASSERT_TRUE(rig->RunForDeviceTime(60000));
            EXPECT_EQ(sm().getRecord(2)->getDeviceText(), "Petr");
            EXPECT_EQ(deviceText(2), c.at2);
            EXPECT_EQ(deviceText(3), c.at3);
        }
        rig.reset();
    }
}

// A dip of the device's power cuts one of the phonebook's commands ("on <line> poweron": the device restarts as the
// line arrives and never answers it), the question whether to set it up anew answered Yes or No: what the cut
// command did is learnt from what the device holds, never assumed. A move ends with the entry at its new home and
// the old position deleted, an import with every entry on the device; a write whose read-back was cut, the name
// kept shorter by the device, counts as written and is not sent again; so does a name the device keeps as it held
// it before: folded by a 7-bit set, or cut by a card seen to keep 4 letters. A swap through a free position whose
// first write the device never took (the other moves typed as it restarts) ends as the move does.
TEST_F(PhonebookFaults, WhatARestartSwallowedIsLearntFromTheDevice)
{
    const std::string w7 = "AT+CPBW=7,\"603555111\",129,\"Petr\"", w15 = "AT+CPBW=15,\"6015\",129,\"K15\"";
    const std::string w9 = "AT+CPBW=9,\"603555111\",129,\"Petr\"";
    device.phonebooks.Find("SM")->entries[3] = {"604000003", 129, u"Eva"};
    // An OK without the write (a device losing it as it restarts) is found by the read-back.
    const std::string lost = "+CPBW=15,* answer OK x1";
    const struct {
        char task;  // 'm' 2 moved to 7, 's' 2 and 3 swapped through 9, 'i' 11..20 imported, 'r' 2 renamed,
                    // 'f' 2 "Petr" -> "Petř", 'c' -> "Petra"
        std::string cut, fault;
        int answer;
        std::map<int, std::u16string> held;  // what the card holds at the end
        std::pair<int, size_t> writes;       // writes of a position the device saw
    } cases[] = {{'m', w7, "", W::IDYES, {{2, u""}, {7, u"Petr"}}, {2, 1}},
                 {'m', w7, "", W::IDNO, {{2, u""}, {7, u"Petr"}}, {2, 1}},
                 {'s', w9, "", W::IDYES, {{2, u"Eva"}, {3, u"Petr"}, {9, u""}}, {2, 1}},
                 {'s', w9, "", W::IDNO, {{2, u"Eva"}, {3, u"Petr"}, {9, u""}}, {2, 1}},
                 {'i', w15, "", W::IDYES, {{15, u"K15"}}, {15, 2}},
                 {'i', w15, "", W::IDNO, {{15, u"K15"}}, {15, 2}},
                 {'i', "AT+CPBR=11,20", lost, W::IDYES, {{15, u"K15"}}, {15, 2}},
                 {'i', "AT+CPBR=11,20", lost, W::IDNO, {{15, u"K15"}}, {15, 2}},
                 {'r', "AT+CPBR=2", "", W::IDYES, {{2, u"Pavel"}}, {2, 1}},
                 {'f', "AT+CPBR=2", "", W::IDNO, {{2, u"Petr"}}, {2, 1}},
                 {'c', "AT+CPBR=2", "", W::IDYES, {{2, u"Petr"}}, {2, 1}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(1, c.task) + " " + c.cut + (c.answer == W::IDYES ? " Yes" : " No"));
        device.phonebookNameCut = c.task == 'c' ? 4 : 5;
        ASSERT_NO_FATAL_FAILURE(boot(c.fault.empty() ? std::vector<std::string>{} : std::vector{c.fault},
                                     "+CSCS: (\"GSM\",\"IRA\")"));
        rig->window.defaultAnswer = c.answer;
        rig->Sim().RunScriptLine("on " + c.cut + " poweron");
        VTixPhoneBook& model = handler().getPhonebook();
        model.setDisplayedStorage("SM");
        const auto move = [&](int from, const char* to) {
            model.treeNewText(model.nodeOfRecord(sm().findRecord(from, false)), VTixPhoneBook::tcIndex, to);
        };
        if (c.task == 'm' || c.task == 's')
            move(2, c.task == 'm' ? "7" : "9");
        if (c.task == 'r')
            edit(2, "603555111", "Pavel Novak");
        if (c.task == 'f')
            edit(2, "603555111", "Pet\xF8");
        if (c.task == 'c') {
            // Seen to cut a name before: an entry of its own, read back.
            edit(5, "605", "Karel");
            ASSERT_TRUE(rig->RunUntil([&] { return idle() && !readsOf(5).empty(); }, 60000))
                << rig->Sim().Transcript().ToText();
            edit(2, "603555111", "Petra");
        }
        for (int i = 11; c.task == 'i' && i <= 20; ++i)
            edit(i, "60" + std::to_string(i), "K" + std::to_string(i));
        const auto cut = [&] { return std::ranges::count(rig->Sim().Transcript().Commands(), c.cut) > 0; };
        ASSERT_TRUE(rig->RunUntil(cut, 120000)) << rig->Sim().Transcript().ToText();
        if (c.task == 's') {
            move(3, "2");
            move(9, "3");
        }
        ASSERT_TRUE(rig->RunForDeviceTime(20000) && rig->RunUntil([&] { return idle(); }, 120000))
            << rig->Sim().Transcript().ToText();
        ASSERT_NO_FATAL_FAILURE(quietMinute());
        for (int i = 11; c.task == 'i' && i <= 20; ++i)
            EXPECT_EQ(deviceText(i), u"K" + std::u16string(i < 20 ? u"1" : u"2") + char16_t(u'0' + i % 10)) << i;
        for (const auto& [index, text] : c.held)
            EXPECT_EQ(deviceText(index), text) << index;
        EXPECT_EQ(writesOf(c.writes.first).size(), c.writes.second) << rig->Sim().Transcript().ToText();
        const VTixPhoneBookRecord* entry = sm().findRecord(c.writes.first, false);
        EXPECT_FALSE(entry && (entry->isGivenUp() || entry->needsWrite()));
        rig.reset();
    }
}

// An ME entry written, its read-back cut by a dip answered No, and ME refused from then on with a plain ERROR (as FD
// is once a restart has lost its PIN2): ME is selected three times at most, the write is given up with the device's
// words, and those ERRORs raise no question.
TEST_F(PhonebookFaults, AReadBackWhoseMemoryARestartLeftRefusedIsGivenUpWithTheDevicesWords)
{
    ASSERT_NO_FATAL_FAILURE(boot());
    rig->window.defaultAnswer = W::IDNO;
    rig->Sim().RunScriptLine("on AT+CPBR=5 poweron");
    VTixPhoneBook& model = handler().getPhonebook();
    VTixPhoneBookRecord& entry = *model.storageByName("ME")->getRecord(5);
    ASSERT_TRUE(entry.setEditedNumber("605"));
    entry.setEditedText("Eva");
    entry.markPending(false);
    const TTranscript& t = rig->Sim().Transcript();
    ASSERT_TRUE(rig->RunUntil([&] { return t.WaitForCommand("AT+CPBR=5", 0) >= 0; }, 60000)) << t.ToText();
    rig->Sim().AddFault("+CPBS=\"ME\"* answer ERROR");
    const std::vector<std::string> before = t.Commands();
    const size_t boxes = rig->window.messages.size();
    ASSERT_TRUE(rig->RunForDeviceTime(20000) && rig->RunUntil([&] { return idle(); }, 60000)) << t.ToText();
    ASSERT_NO_FATAL_FAILURE(quietMinute());
    const std::vector<std::string> all = t.Commands();
    const auto selections = std::count(all.begin() + std::ssize(before), all.end(), "AT+CPBS=\"ME\"");
    EXPECT_TRUE(selections >= 1 && selections <= 3) << selections << t.ToText();
    EXPECT_TRUE(entry.isGivenUp());
    EXPECT_EQ(entry.getRefusalText(), "ERROR");
    model.setDisplayedStorage("ME");
    EXPECT_NE(model.treeGetHint(model.nodeOfRecord(&entry)).find("ERROR"), std::string::npos);
    // The question the dip raised, once.
    for (size_t i = boxes + 1; i < rig->window.messages.size(); ++i)
        ADD_FAILURE() << "asked again: " << rig->window.messages[i].text;
}

// The device switched off and on while a read has it in UCS2 (a slow card), the question whether to set it up
// anew answered No: a name edited afterwards goes in the set the device is in, asked again before the write.
TEST_F(PhonebookFaults, ANameWrittenAfterAPowerCycleInAReadGoesInTheSetTheDeviceIsIn)
{
    device.faults = {"+CPBR= slowcard 60"};
    rig = std::make_unique<TEngineOnSim>(TEngineOnSim::OnDeviceTime(device));
    rig->skipIdleTime = true;
    ASSERT_TRUE(rig->Boot());
    const TTranscript& t = rig->Sim().Transcript();
    ASSERT_TRUE(rig->RunUntil([&] { return t.WaitForCommand("AT+CPBR=1,250", 0) >= 0; }, 60000)) << t.ToText();
    const size_t from = t.Size();
    rig->Sim().RunScriptLine("at 2000 poweron");
    ASSERT_TRUE(rig->RunForDeviceTime(5000) && rig->RunUntil([&] { return idle(); }, 60000)) << t.ToText();
    // "^SYSSTART" ends the wait of the read it cut: the set-up check goes at once.
    int64_t upAt = -1, checkAt = -1;
    const std::vector<ModemSim::TTranscriptEntry> entries = t.Entries();
    for (size_t i = from; i < entries.size(); ++i) {
        const ModemSim::TTranscriptEntry& e = entries[i];
        if (upAt < 0 && e.direction == ModemSim::TDirection::Event && e.data == "power up")
            upAt = e.ms;
        else if (upAt >= 0 && checkAt < 0 && e.direction == ModemSim::TDirection::Command && e.data == "AT+CMEE?")
            checkAt = e.ms;
    }
    EXPECT_TRUE(upAt >= 0 && checkAt >= upAt && checkAt - upAt < 2000) << upAt << " " << checkAt << t.ToText();
    VTixPhoneBookRecord& entry = edit(2, "603555111", "Pavel Novak");
    ASSERT_TRUE(rig->RunUntil([&] { return idle() && !entry.isPending(); }, 60000)) << t.ToText();
    EXPECT_EQ(deviceText(2), u"Pavel Novak") << t.ToText();
    const int asked = t.WaitForCommand("AT+CSCS?", 0, from), set = t.WaitForCommand("AT+CSCS=\"UCS2\"", 0, from);
    EXPECT_TRUE(asked >= 0 && (set < 0 || asked < set)) << t.ToText();
}

// Write limits and writes answered 2.5 s late, each limits query asked again after the handler's 700 ms: every
// late answer is taken by the line it answers. SM gets its new-entry row; an import of ten entries ends with the
// ten on the device, each written once and read back.
TEST_F(PhonebookFaults, LateAnswersAreTakenByTheLinesTheyAnswer)
{
    ASSERT_NO_FATAL_FAILURE(boot({"+CPBW=* late 2500"}));
    EXPECT_NE(sm().findRecord(VTixPhoneBookRecord::NewEntryIndex, false), nullptr) << rig->Sim().Transcript().ToText();
    const std::vector<std::string> asked = rig->Sim().Transcript().Commands();
    EXPECT_GT(std::count(asked.begin(), asked.end(), "AT+CPBW=?"), 3) << "each memory's limits asked again";
    // The device's answers come while the handler's pause runs: its time
    // passes as it is, not leapt over.
    rig->passPhonebookPause = false;
    TestSupport::TempFile file;
    std::string text = "[SM]\r\n";
    for (int i = 11; i <= 20; ++i)
        text += std::to_string(i) + ",\"60" + std::to_string(i) + "\",\"Kontakt " + std::to_string(i) + "\"\r\n";
    file.Write(text);
    std::vector<std::string> memories{"SM"};
    ASSERT_EQ(handler().getPhonebook().loadFromFile(file.Path(), false, true, memories, true), "");
    ASSERT_TRUE(rig->RunUntil([&] { return idle() && handler().getPhonebook().waitingWrites() == 0; }, 60000))
        << rig->Sim().Transcript().ToText();
    for (int i = 11; i <= 20; ++i) {
        EXPECT_EQ(deviceText(i), u"Kontakt " + std::u16string(1, u'0' + i / 10) + std::u16string(1, u'0' + i % 10));
        EXPECT_EQ(writesOf(i).size(), 1u) << i;
        EXPECT_TRUE(sm().findRecord(i, false) && !sm().findRecord(i, false)->needsWrite()) << i;
    }
}

// Moves typed while the device's OK of the first one's write comes 20 s late (it took the write at once): a swap
// through a free position and a ring of three through one. The round they seem to form waits for that OK; then the
// move the device took is finished and the rest goes in order: each entry once on the card, the rows as it holds them.
// A power dip that cuts the OK, answered No, or Yes with the card's PIN (the device set up anew): the read of the
// write it cut shows the move taken, the same.
TEST_F(PhonebookFaults, MovesTypedWhileTheFirstWriteIsAnsweredLateEndWithEachEntryOnce)
{
    device.phonebooks.Find("SM")->entries[3] = {"604000003", 129, u"Eva"};
    const std::vector<std::pair<int, int>> swap{{2, 9}, {3, 2}, {9, 3}}, ring{{1, 9}, {3, 1}, {2, 3}, {9, 2}};
    const std::vector<std::string> swapped{"1:420602123456", "2:604000003", "3:603555111", "250:420777000250"},
        ringed{"1:604000003", "2:420602123456", "3:603555111", "250:420777000250"};
    const struct {
        std::vector<std::pair<int, int>> moves;
        std::vector<std::string> held;  // index:digits on the card at the end
        int dip = 0;                    // the dip's question answered (0: no dip)
    } cases[] = {{swap, swapped},          {ring, ringed},           {swap, swapped, W::IDNO},
                 {ring, ringed, W::IDNO}, {swap, swapped, W::IDYES}, {ring, ringed, W::IDYES}};
    // Echoed when taken, and echoed at once with later lines taken meanwhile.
    for (const std::string mode : {"late", "lag"})
        for (const auto& c : cases) {
            SCOPED_TRACE(mode + " " + c.held[1] + (c.dip ? c.dip == W::IDYES ? " dip Yes" : " dip No" : ""));
            device.sim = c.dip == W::IDYES ? ModemSim::TSimCard::Pin : ModemSim::TSimCard::Ready;
            ASSERT_NO_FATAL_FAILURE(boot({"+CPBW=9,* " + mode + " 20000"}));
            VTixPhoneBook& model = handler().getPhonebook();
            model.setDisplayedStorage("SM");
            const auto move = [&](int from, int to) {
                model.treeNewText(model.nodeOfRecord(sm().findRecord(from, false)), VTixPhoneBook::tcIndex,
                                  std::to_string(to));
            };
            const TTranscript& t = rig->Sim().Transcript();
            move(c.moves[0].first, 9);
            const auto first = [](const std::string& l) { return l.starts_with("AT+CPBW=9,"); };
            const auto sent = [&] { return std::ranges::any_of(t.Commands(), first); };
            ASSERT_TRUE(rig->RunUntil(sent, 30000)) << t.ToText();
            ASSERT_TRUE(rig->RunForDeviceTime(2000));
            for (size_t i = 1; i < c.moves.size(); ++i)
                move(c.moves[i].first, c.moves[i].second);
            rig->window.defaultAnswer = c.dip ? c.dip : W::IDNO;
            if (c.dip)
                rig->Sim().RunScriptLine("at 3000 poweron");
            ASSERT_TRUE(rig->RunUntil([&] { return idle() && model.waitingWrites() == 0; }, 120000))
                << t.ToText();
            ASSERT_NO_FATAL_FAILURE(quietMinute());
            std::vector<std::string> card, rows;
            rig->Sim().WithDevice([&](ModemSim::TDevice& d) {
                for (const auto& [index, e] : d.phonebook.Find("SM")->entries)
                    card.push_back(std::to_string(index) + ":" + e.digits);
            });
            for (int i = 0; i < sm().recordCount(); ++i)
                if (const VTixPhoneBookRecord* e = sm().recordAtPosition(i);
                    e->getIndex() != VTixPhoneBookRecord::NewEntryIndex)
                    rows.push_back(std::to_string(e->getIndex()) + ":" + e->deviceDigits() +
                                   (e->isPending() ? "*" : "") +
                                   (model.treeGetImageIndex(model.nodeOfRecord(e), 0) == VTixPhoneBook::imageRefused
                                        ? "x" : ""));
            EXPECT_EQ(card, c.held) << t.ToText();
            EXPECT_EQ(rows, c.held);
            rig.reset();
        }
}

// A phone in 8859-1 without UCS2: a number edited alone sends the name's bytes as read, unfolded.
TEST_F(PhonebookFaults, ANameNotEditedGoesBackInTheDevicesOwnSet)
{
    device = ModemSim::TProfile::Builtin("t10s");
    device.charset = "8859-1";
    device.phonebooks.Find("SM")->entries[5] = {"605", 129, u"M\u00FCller Cr\u00E8me"};
    ASSERT_NO_FATAL_FAILURE(boot());
    edit(5, "606", "M\xFCller Cr\xE8me");
    ASSERT_NO_FATAL_FAILURE(quietMinute());
    EXPECT_EQ(writesOf(5), std::vector<std::string>{"AT+CPBW=5,\"606\",129,\"M\xFCller Cr\xE8me\""});
}

// A write whose final result is lost ends on the handler's own wait: the
// line is free again long before the watcher's time-out.
TEST_F(PhonebookFaults, AWriteWithoutItsFinalResultFreesTheLineOnItsOwnWait)
{
    ASSERT_NO_FATAL_FAILURE(boot({"+CPBW=2,* nofinal x1"}));
    VTixPhoneBookRecord& entry = edit(2, "603555112", "Petr");
    const VPerifActive& active = rig->Engine().getHandlers().active();
    int64_t heldFrom = -1, most = 0;
    ASSERT_TRUE(rig->RunUntil(
        [&] {
            const int64_t now = rig->Sim().NowMs();
            heldFrom = active.getState() == 3 ? (heldFrom < 0 ? now : heldFrom) : -1;
            most = std::max(most, heldFrom < 0 ? 0 : now - heldFrom);
            return idle() && !entry.isPending();
        },
        60000))
        << rig->Sim().Transcript().ToText();
    EXPECT_LE(most, int64_t(VPerifPhonebook::AnswerMs) + 1000) << rig->Sim().Transcript().ToText();
    // Sent again after the pause, and taken.
    EXPECT_EQ(writesOf(2).size(), 2u);
    EXPECT_FALSE(entry.needsWrite());
}
