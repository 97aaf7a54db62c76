// In English, no Czech: an engine whose window answers with the built-in
// English texts is taken through a start on the simulated device, a
// phonebook write the device never answers, files to a station that
// never answers, and the close. Every text it put into a state display,
// a status panel, a label, a call row, a file row or a phonebook row is
// looked at: none holds a Czech letter or is a Czech text the English
// file translates, and every text it asked the language for was there.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "calls/list_item_file.h"
#include "calls/list_view_file.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_sending_file.h"
#include "phonebook/phonebook.h"
#include "platform/tick.h"
#include "tests/engine/engine_on_sim.h"
#include "tests/engine/linked_stations.h"
#include "tests/support/code_pages.h"
#include "tests/support/files.h"
#include "tests/support/language_sections.h"

using EngineTest::Numbered;
using EngineTest::RowsFree;
using EngineTest::TEngineOnSim;
using TestSupport::Cz;
using W = VMainWindowLink;

namespace {

TestSupport::TLanguageSections BuiltIn(const char* name)
{
    return TestSupport::ParseLanguageText(
        TestSupport::ReadFile(std::string(ZELVITOR_SOURCE_DIR "/translation/builtin/") + name));
}

// Letters of Czech that English has not, in code page 1250.
bool HasCzechLetter(const std::string& text)
{
    static const std::string letters = Cz("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
    return text.find_first_of(letters) != std::string::npos;
}

struct EnglishTexts : ::testing::Test {
    void TearDown() override { Platform::SetTickOffset(0); }

    // Czech texts that the English file says otherwise (in cp1250).
    std::set<std::string> czechOnly = [] {
        std::set<std::string> out;
        TestSupport::TLanguageSections czech = BuiltIn("Czech.lng");
        TestSupport::TLanguageSections english = BuiltIn("English.lng");
        for (const auto& [section, keys] : czech)
            for (const auto& [key, text] : keys)
                if (section != "General" && english[section].count(key) && english[section][key] != text)
                    out.insert(Cz(text));
        return out;
    }();

    // Czech in a text: a letter, or the whole text or what stands before
    // its bracketed or numbered tail ("Registruji... (1A2B, 3C4D)").
    bool Czech(const std::string& text) const
    {
        if (HasCzechLetter(text))
            return true;
        for (const std::string& cut : {std::string(" ("), std::string(": ")}) {
            const size_t at = text.find(cut);
            const std::string head = at == std::string::npos ? text : text.substr(0, at + (cut == ": " ? 1 : 0));
            if (czechOnly.count(head) || czechOnly.count(head + " "))
                return true;
        }
        return czechOnly.count(text) != 0;
    }
};

}  // namespace

TEST_F(EnglishTexts, EveryStateAndRowTheEngineShowsIsEnglish)
{
    // The detector itself: Czech texts of the engine are found.
    for (const char* czech : {"Neodpovídá", "Pracuji...", "Registruji... (1A2B, 3C4D)", "Chybí: AT+CPIN",
                              "Zařízení zápis odmítlo: Zařízení neodpovědělo", "Vytáčím (Data)"})
        EXPECT_TRUE(Czech(Cz(czech))) << czech;
    for (const char* english : {"No answer", "Working...", "Ready", "Registering... (1A2B, 3C4D)", "T-Mobile CZ"})
        EXPECT_FALSE(Czech(english)) << english;

    Platform::SetTickOffset(0);
    ModemSim::TProfile profile = Numbered("gm22", "+420601000001");
    profile.baud = 0;
    profile.registerMs = 15000;
    auto rig = std::make_unique<TEngineOnSim>(TEngineOnSim::OnDeviceTime(profile));
    rig->skipIdleTime = true;
    TRecordingWindow& w = rig->window;
    for (const auto& [section, keys] : BuiltIn("English.lng"))
        for (const auto& [key, text] : keys)
            w.langTexts[section + "/" + key] = Cz(text);
    w.texts[W::EditPIN] = "0000";
    w.answers = {W::IDYES};
    w.checked[W::CheckTestSignal] = true;
    w.texts[W::EditOftenCSQ] = "5";
    std::string error;
    ASSERT_TRUE(rig->Boot(&error)) << error;
    VUniSET& engine = rig->Engine();
    auto ready = [&] { return engine.getState() == 0 && RowsFree(*rig) && !engine.getHandlers().isBusy(); };
    ASSERT_TRUE(rig->RunUntil(ready, 60000)) << engine.getMissing() << "\n" << rig->Sim().Transcript().ToText();

    // A phonebook write the device never answers: given up, with a note.
    VPerifPhonebook& pb = engine.getHandlers().phonebook();
    VTixPhoneBook& model = pb.getPhonebook();
    model.setDisplayedStorage("SM");
    rig->Sim().AddFault("+CPBW=2,* nofinal");
    VTixPhoneBookRecord* entry = model.storageByName("SM")->getRecord(2);
    entry->setEditedText("Petr Novy");
    entry->markPending(false);
    ASSERT_TRUE(rig->RunUntil([&] { return entry->isGivenUp() && !pb.isBusy(); }, 60000))
        << rig->Sim().Transcript().ToText();
    rig->Sim().ClearFaults();

    // Files to a station that never answers: dialled three times, failed.
    TestSupport::TempDir dir("english");
    const std::string source = dir.File("a.bin");
    ASSERT_TRUE(TestSupport::WriteFile(source, std::string(100, 'x')));
    engine.addSendFile(source, "+420601000009");
    engine.walkSendList(true);
    VListItemFile* file = engine.getSendList().getItem(engine.getSendList().getCount() - 1);
    ASSERT_TRUE(rig->RunUntil([&] { return file->getState() == 4 && ready(); }, 120000))
        << rig->Sim().Transcript().ToText();

    // The file rows as they stand.
    std::vector<std::string> shown;
    for (int i = 0; i < engine.getSendList().getCount(); ++i) {
        VListItem::MirrorItem row;
        engine.getSendList().getItem(i)->refreshTexts(row);
        shown.insert(shown.end(), row.subItems.begin(), row.subItems.end());
    }

    // The close.
    engine.finish();
    rig->RunFor(100);

    // Every text shown: state, hints, panels, labels, call rows ...
    for (const std::string& call : w.calls)
        for (const char* kind : {"setHint ", "setEditText ", "setStatusPanel ", "showCallRow "})
            if (call.rfind(kind, 0) == 0) {
                // What follows the control (or the row's numbers).
                size_t at = call.find(' ', std::string(kind).size());
                if (call.rfind("showCallRow ", 0) == 0)
                    for (int skip = 0; skip < 3 && at != std::string::npos; ++skip)
                        at = call.find(' ', at + 1);
                if (at != std::string::npos)
                    shown.push_back(call.substr(at + 1));
            }
    // ... and the phonebook rows with their hints (the names are the
    // device's data, with their letters).
    for (int row = 0; row < model.rowCount(); ++row) {
        shown.push_back(model.treeGetHint(row));
        for (int column : {VTixPhoneBook::tcIndex, VTixPhoneBook::tcNumber})
            shown.push_back(model.treeGetText(row, column));
    }
    // The walk went where it should.
    auto showing = [&](const std::string& text) {
        for (const std::string& s : shown)
            if (s == text)
                return true;
        return false;
    };
    EXPECT_TRUE(showing("No answer")) << "the file's row";
    EXPECT_TRUE(showing("The device refused the write: The device did not answer")) << "the phonebook's row";
    EXPECT_TRUE(showing("Ready"));
    EXPECT_TRUE(showing("Registering..."));
    EXPECT_TRUE(showing("Finishing..."));
    for (const std::string& text : shown)
        EXPECT_FALSE(Czech(text)) << text;
    EXPECT_EQ(w.langMisses, std::set<std::string>{}) << "a text the English file lacks";
}
