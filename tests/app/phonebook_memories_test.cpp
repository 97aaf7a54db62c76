// The phonebook page with several memories on the simulated device: one
// tab per memory, each showing its own entries; an edit open in a cell
// survives a click on another memory's tab; Enter on the new-entry row's
// offered position takes it; the memory selector follows the language.
// Pictures of the page in Czech and English are written under the build
// tree for a look by eye.
#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QRadioButton>
#include <QPushButton>
#include <QTest>
#include <QTabBar>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "app/radio_group.h"
#include "app/sms_memo.h"
#include "app/tab_control.h"
#include "engine/perif_phonebook.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_item_model.h"
#include "phonebook/ui/mf_edit.h"
#include "phonebook/ui/mf_num_edit.h"
#include "phonebook/ui/virtual_string_tree_ex.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/input_devices.h"
#include "tests/support/x_session.h"
#include "translation/tixlanguage.h"

using namespace MainWindowTest;
using Platform::FromQString;
using TestSupport::KeyClick;
using TestSupport::KeyClicks;

namespace {

struct PhonebookMemories : TMainWindowFixture {
    VPerifPhonebook& Handler() { return w().uniset->getHandlers().phonebook(); }
    VTixPhoneBook& Model() { return Handler().getPhonebook(); }
    QModelIndex Index(int row, int column = 0) { return w().VTPhonebookModel->index(row, column); }
    // The shown rows as "index:name", the new-entry row as ":".
    std::string Rows()
    {
        std::string out;
        for (int row = 0; row < w().VTPhonebookModel->rowCount(); ++row)
            out += (row ? "," : "") + FromQString(Index(row, 0).data().toString()) + ":" +
                   FromQString(Index(row, 2).data().toString());
        return out;
    }
    bool Idle()
    {
        PassPhonebookPause();
        return Handler().isReady() && !Handler().isBusy();
    }
    // The device ready and every memory worked through, the page shown.
    // `onDeviceTime`: the device on the program's clock, the port through
    // its lines (so that it can be lost). With a `pin` the card asks for
    // it (and nothing else answers until it has it); the configuration
    // holds it.
    void ReadAll(QSize size, bool onDeviceTime = false, const std::string& pin = std::string())
    {
        ModemSim::TProfile profile = ModemSim::TProfile::Builtin("tc35");
        profile.phonebooks.Find("ME")->entries[2] = {"604000002", 129, u"Druhy"};
        if (!pin.empty())
            profile.sim = ModemSim::TSimCard::Pin, profile.pin = pin, profile.pinLocksAll = true;
        if (onDeviceTime)
            Make(false);
        StartSim(profile, onDeviceTime, onDeviceTime);
        ASSERT_NO_FATAL_FAILURE(StartOnSim(size, pin.empty() ? "" : "[Project]\r\nPIN=" + pin + "\r\n"));
        ASSERT_NO_FATAL_FAILURE(WaitUntilReady());
        ASSERT_TRUE(RunUntil([&] { return Idle(); }, 30000)) << sim->Transcript().ToText();
        w().PageControl1->setCurrentWidget(w().SheetPhonebook);
        RunFor(100);
    }
    // The tab of a memory, -1 when none.
    int Tab(const std::string& name)
    {
        const std::vector<std::string> tabs = w().TabsPBStorages->TabTexts();
        for (size_t i = 0; i < tabs.size(); ++i)
            if (tabs[i] == name)
                return int(i);
        return -1;
    }
    int Row(const std::string& memory, int index)
    {
        return Model().nodeOfRecord(Model().storageByName(memory)->findRecord(index, false));
    }
    VTixPhoneBookRecord* Entry(const std::string& memory, int index)
    {
        return Model().storageByName(memory)->findRecord(index, false);
    }
    // Opens the editor of a cell with F2 and types `text` over its text.
    QWidget* TypeOver(int row, int column, const QString& text)
    {
        w().VTPhonebook->setCurrentIndex(Index(row, column));
        KeyClick(w().VTPhonebook, Qt::Key_F2);
        QWidget* editor = column == 0 ? static_cast<QWidget*>(w().MFNumEdit1) : w().MFEdit1;
        EXPECT_TRUE(editor->isVisible()) << row << "," << column;
        KeyClick(editor, Qt::Key_A, Qt::ControlModifier);
        KeyClick(editor, Qt::Key_Delete);
        for (QChar c : text) {
            if (c == '+')
                KeyClick(editor, Qt::Key_Plus, Qt::NoModifier, QString(c));
            else
                KeyClicks(editor, QString(c));
        }
        return editor;
    }
    // The device's writes and deletes of a position of a memory.
    std::vector<std::string> WritesOf(const std::string& memory, int index)
    {
        std::vector<std::string> out;
        std::string selected = "SM";
        const std::string prefix = "AT+CPBW=" + std::to_string(index);
        for (const auto& c : sim->Transcript().Commands()) {
            if (c.rfind("AT+CPBS=\"", 0) == 0)
                selected = c.substr(9, c.size() - 10);
            else if (selected == memory && c.rfind(prefix, 0) == 0 &&
                     (c.size() == prefix.size() || c[prefix.size()] == ','))
                out.push_back(c);
        }
        return out;
    }
    // Entry `index` of SM given a number and a name, committed.
    void Edit(int index, const std::string& name)
    {
        VTixPhoneBookRecord* entry = Model().storageByName("SM")->getRecord(index);
        entry->setEditedNumber("603000000"), entry->setEditedText(name), entry->markPending(false);
    }
    bool Focused()
    {
        w().activateWindow();
        w().VTPhonebook->setFocus();
        return RunUntil([&] { return QApplication::focusWidget() == w().VTPhonebook; }, 2000);
    }
    std::vector<std::string> SelectorItems()
    {
        std::vector<std::string> out;
        for (const QString& item : w().RGroupPBStorage->Items())
            out.push_back(FromQString(item));
        return out;
    }
    // A memory of the simulated card, "index:digits:name" (UTF-8) each entry.
    std::vector<std::string> OnCard(const std::string& memory)
    {
        std::vector<std::string> out;
        sim->WithDevice([&](ModemSim::TDevice& d) {
            for (const auto& [index, e] : d.phonebook.Find(memory)->entries)
                out.push_back(std::to_string(index) + ":" + e.digits + ":" + ModemSim::Utf16ToUtf8(e.text));
        });
        return out;
    }
    // A click on a memory's tab, as the user gives it.
    void ClickTab(const std::string& name)
    {
        QTabBar* bar = w().TabsPBStorages->Tabs();
        const int tab = Tab(name);
        ASSERT_GE(tab, 0) << name;
        const QPoint at = bar->tabRect(tab).center();
        TestSupport::SendMouseEvent(bar, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        TestSupport::SendMouseEvent(bar, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    }
};

}  // namespace

TEST_F(PhonebookMemories, EveryMemoryHasAVisibleTabThatShowsItsEntries)
{
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600)));
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"SM", "1:Jan Nov\xE1k,2:Petr,250:Posledni,:"},  // with the new-entry row; read in UCS2
        {"ME", "2:Druhy,3:Kancelar,:"},
        {"FD", ""},     // PIN2: given up, never read
        {"LD", "1:"}};  // read-only: no new-entry row
    for (const QSize size : {QSize(640, 600), QSize(1400, 1000)}) {
        SCOPED_TRACE(size.width());
        w().resize(size);
        RunFor(200);
        QTabBar* bar = w().TabsPBStorages->Tabs();
        ASSERT_EQ(bar->count(), 4);
        EXPECT_TRUE(bar->isVisible());
        EXPECT_GE(bar->height(), bar->sizeHint().height());
        const QRect window(QPoint(0, 0), w().size());
        for (const auto& [name, rows] : expected) {
            SCOPED_TRACE(name);
            const QRect tab = bar->tabRect(Tab(name));
            EXPECT_TRUE(window.contains(QRect(bar->mapTo(&w(), tab.topLeft()), tab.size()))) << "in sight";
            ClickTab(name);
            EXPECT_EQ(w().TabsPBStorages->TabIndex(), Tab(name));
            EXPECT_EQ(Model().displayedStorageName(), name);
            EXPECT_EQ(Rows(), rows);
        }
        ClickTab("SM");
        const std::string picture = "/phonebook_tabs_" + std::to_string(size.width()) + ".png";
        EXPECT_TRUE(w().grab().save(QString::fromStdString(ZELVITOR_TEST_BUILD_DIR + picture)));
    }
    EXPECT_EQ(Model().getWantedStorage(), "SM") << "showing a memory does not switch the device";
}

TEST_F(PhonebookMemories, EveryWayOfLeavingAnEditWritesItBack)
{
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600)));
    if (!Focused())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    // A click on another memory's tab.
    TypeOver(Row("SM", 2), 2, "Novak");
    ClickTab("ME");
    EXPECT_EQ(Model().displayedStorageName(), "ME");
    EXPECT_FALSE(w().MFEdit1->isVisible());
    EXPECT_EQ(Entry("SM", 2)->getEditedText(), "Novak");
    EXPECT_TRUE(Entry("SM", 2)->needsWrite()) << "the row was left: committed";
    // Tab in the editor.
    ASSERT_TRUE(Focused());
    TypeOver(Row("ME", 3), 2, "Sekretariat");
    KeyClick(w().MFEdit1, Qt::Key_Tab);
    EXPECT_FALSE(w().MFEdit1->isVisible());
    EXPECT_EQ(Entry("ME", 3)->getEditedText(), "Sekretariat");
    // The focus taken by another control.
    ASSERT_TRUE(Focused());
    TypeOver(Row("ME", 2), 2, "Treti");
    w().BtnWritePBToFile->setFocus();
    EXPECT_FALSE(w().MFEdit1->isVisible());
    EXPECT_EQ(Entry("ME", 2)->getEditedText(), "Treti");
    EXPECT_TRUE(Entry("ME", 2)->needsWrite()) << "the tree was left";
    // A question of the engine's (the device reset) while the editor is open.
    ClickTab("SM");
    ASSERT_TRUE(Focused());
    TypeOver(Row("SM", 250), 2, "Konec");
    static_cast<VMainWindowLink&>(w()).messageBox2(Cz("Zařízení se zřejmě vyresetovalo."), MsgBox::MB_YESNO);
    // Every edit reaches the device once.
    ASSERT_TRUE(RunUntil([&] { return Idle() && !Entry("SM", 2)->isPending() && !Entry("ME", 3)->isPending() &&
                                      !Entry("ME", 2)->isPending() && !Entry("SM", 250)->isPending(); },
                         30000))
        << sim->Transcript().ToText();
    EXPECT_EQ(WritesOf("SM", 2), std::vector<std::string>{"AT+CPBW=2,\"603555111\",129,\"Novak\""});
    EXPECT_EQ(WritesOf("ME", 3), std::vector<std::string>{"AT+CPBW=3,\"420212345678\",145,\"Sekretariat\""});
    EXPECT_EQ(WritesOf("ME", 2), std::vector<std::string>{"AT+CPBW=2,\"604000002\",129,\"Treti\""});
    EXPECT_EQ(WritesOf("SM", 250), std::vector<std::string>{"AT+CPBW=250,\"420777000250\",145,\"Konec\""});
    // Closing the window: the edit is taken, and asked about before it goes unwritten.
    TypeOver(Row("SM", 1), 2, "Jan");
    w().configClean = true;
    answers = {MsgBox::IDYES};
    w().close();
    EXPECT_EQ(Entry("SM", 1)->getEditedText(), "Jan");
    EXPECT_TRUE(Entry("SM", 1)->needsWrite());
    EXPECT_EQ(BoxesWith(Cz("čekající na zápis do zařízení: 1\n")), 1);
    ASSERT_TRUE(RunUntil([&] { return w().closeDone; }, 10000));
}

// The device's question opens as the user ends an edit in the tree with Return: that key's release, its held
// repeats and the keys typed in the question's first moments answer nothing; Escape a second after it shows does.
TEST_F(PhonebookMemories, KeysTypedAsTheQuestionOpensDoNotAnswerIt)
{
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600)));
    if (!Focused())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    w().VTixAppInfo1->SetMessageBoxResponder(nullptr);
    TestSupport::SendKeyEvent(TypeOver(Row("SM", 250), 2, "Konec"), QEvent::KeyPress, Qt::Key_Return, "\r");
    QElapsedTimer clock;
    qint64 shownAt = -1, escapeAt = -1;
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        QWidget* to = box && box->focusWidget() ? box->focusWidget() : box;
        if (!to)
            return;
        if (shownAt < 0)
            shownAt = clock.elapsed(), TestSupport::SendKeyEvent(to, QEvent::KeyRelease, Qt::Key_Return, "\r");
        const qint64 t = clock.elapsed() - shownAt;
        if (t < 250) {
            KeyClicks(to, "ay");
            KeyClick(to, Qt::Key_Return, Qt::NoModifier, "\r");
        } else if (t >= 600 && t < 900) {
            TestSupport::SendKeyEvent(to, QEvent::KeyPress, Qt::Key_Return, "\r", true);  // held
        } else if (t >= 1000 && escapeAt < 0) {
            escapeAt = t;
            KeyClick(to, Qt::Key_Escape);
        }
    });
    clock.start();
    typist.start(20);
    VMainWindowLink& link = w();
    EXPECT_EQ(link.messageBox2(Cz("Zařízení se zřejmě vyresetovalo."), MsgBox::MB_YESNO), MsgBox::IDNO);
    EXPECT_GE(escapeAt, 1000);
}

// A word typed on, 8 letters a second, from a second before the question opens to two seconds after: none of
// its letters (the buttons' "a" and "n" among them) answers; a letter after a pause does.
TEST_F(PhonebookMemories, AWordTypedOnAsTheQuestionOpensDoesNotAnswerIt)
{
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600)));
    if (!Focused())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    w().VTixAppInfo1->SetMessageBoxResponder(nullptr);
    TypeOver(Row("SM", 250), 2, "");
    const std::string word = "banan";
    QElapsedTimer clock;
    qint64 shownAt = -1, answerKeyAt = -1, typed = 0;
    // Through the window system's queue to the focused window, as a user's keys come.
    const auto type = [](char letter) {
        ASSERT_TRUE(QGuiApplication::focusWindow());
        QTest::keyClick(QGuiApplication::focusWindow(), letter);
    };
    QTimer typist;
    QObject::connect(&typist, &QTimer::timeout, [&] {
        if (shownAt < 0 && QApplication::activeModalWidget())
            shownAt = clock.elapsed();
        const qint64 t = shownAt < 0 ? 0 : clock.elapsed() - shownAt;
        if (t < 2000)
            type(word[typed++ % word.size()]);
        else if (t >= 2600 && answerKeyAt < 0)
            answerKeyAt = t, type('a');
        else if (t >= 5000)  // bounded: closed, it answers "Ne"
            QApplication::activeModalWidget()->close();
    });
    clock.start();
    typist.start(125);
    RunFor(1000);
    EXPECT_TRUE(w().MFEdit1->text().startsWith("banan")) << "typed into the name";
    EXPECT_EQ(static_cast<VMainWindowLink&>(w()).messageBox2(Cz("Znovu nastavit?"), MsgBox::MB_YESNO), MsgBox::IDYES);
    EXPECT_GE(answerKeyAt, 2600) << "answered by a letter of the word";
}

TEST(PhonebookMemoriesInX, KeysTypedAsTheQuestionOpensDoNotAnswerIt)
{
    ZELVITOR_EXPECT_PASSES_IN_X_SESSION("PhonebookMemories.KeysTypedAsTheQuestionOpensDoNotAnswerIt:"
                                        "PhonebookMemories.AWordTypedOnAsTheQuestionOpensDoesNotAnswerIt");
}

TEST_F(PhonebookMemories, EnterTakesTheOfferedPositionAndSelectsOneRow)
{
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600)));
    if (!Focused())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    const int newRow = w().VTPhonebookModel->rowCount() - 1;
    KeyClick(TypeOver(newRow, 1, "+420 777 000 003"), Qt::Key_Return);
    EXPECT_EQ(w().VTPhonebook->selectionModel()->selectedRows().size(), 1) << "Enter moved the selection";
    KeyClick(TypeOver(newRow, 2, "Treti"), Qt::Key_Return);
    // The position editor offers the first free position; Enter takes it.
    w().VTPhonebook->setCurrentIndex(Index(newRow, 0));
    KeyClick(w().VTPhonebook, Qt::Key_F2);
    ASSERT_TRUE(w().MFNumEdit1->isVisible());
    EXPECT_EQ(w().MFNumEdit1->Value(), 3);
    // The editor stays within its row.
    const QRect cell = w().VTPhonebook->visualRect(Index(newRow, 0));
    EXPECT_LE(w().MFNumEdit1->geometry().bottom(), cell.bottom());
    EXPECT_GE(w().MFNumEdit1->geometry().top(), cell.top());
    w().grab().save(ZELVITOR_TEST_BUILD_DIR "/phonebook_position_editor.png");

    KeyClick(w().MFNumEdit1, Qt::Key_Return);
    EXPECT_FALSE(w().MFNumEdit1->isVisible());
    EXPECT_EQ(Rows(), "1:Jan Nov\xE1k,2:Petr,3:Treti,250:Posledni,:");
    ASSERT_NE(Entry("SM", 3), nullptr);
    EXPECT_EQ(Entry("SM", 3)->getEditedNumber(), "+420 777 000 003");
    EXPECT_EQ(w().VTPhonebook->selectionModel()->selectedRows().size(), 1);
    ASSERT_TRUE(RunUntil([&] { return Idle() && !Entry("SM", 3)->isPending(); }, 30000))
        << sim->Transcript().ToText();
    EXPECT_EQ(WritesOf("SM", 3), std::vector<std::string>{"AT+CPBW=3,\"420777000003\",145,\"Treti\""});
}

TEST_F(PhonebookMemories, ANumberNoDialStringCanBeIsRefusedInTheEditor)
{
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600)));
    if (!Focused())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    const int row = Row("SM", 2);
    KeyClick(TypeOver(row, 1, "603x555"), Qt::Key_Return);
    ASSERT_TRUE(RunUntil([&] { return !boxes.empty() && w().MFEdit1->isVisible(); }, 2000));
    EXPECT_NE(boxes.back().text.find("\"603x555\""), std::string::npos) << boxes.back().text;
    EXPECT_NE(boxes.back().text.find(Cz("číslice")), std::string::npos) << boxes.back().text;
    EXPECT_EQ(Entry("SM", 2)->getEditedNumber(), "603555111") << "nothing taken";
    // The text comes back to be put right; Enter on the mended one takes it.
    EXPECT_EQ(FromQString(w().MFEdit1->text()), "603x555");
    EXPECT_EQ(w().VTPhonebook->currentIndex(), Index(row, 1));
    KeyClick(w().MFEdit1, Qt::Key_End);
    for (int i = 0; i < 4; ++i)
        KeyClick(w().MFEdit1, Qt::Key_Backspace);
    KeyClicks(w().MFEdit1, "-555");
    KeyClick(w().MFEdit1, Qt::Key_Return);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Entry("SM", 2)->getEditedNumber(), "603-555");
}

TEST_F(PhonebookMemories, TheSelectorAndThePageInBothLanguages)
{
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600)));
    EXPECT_EQ(SelectorItems(), (std::vector<std::string>{Cz("SM (SIM karta)"), Cz("ME (V GSM modemu (v telefonu))"),
                                                         Cz("FD (Pevná volba)"), Cz("LD (Posledně volané)")}));
    ClickTab("ME");
    EXPECT_TRUE(w().grab().save(ZELVITOR_TEST_BUILD_DIR "/phonebook_page_cs.png"));
    w().VTixLanguage1->SetCurrLanguage("English");
    RunFor(100);
    EXPECT_EQ(SelectorItems(), (std::vector<std::string>{"SM (SIM card)", "ME (In the GSM modem (in the phone))",
                                                         "FD (Fixed dialing)", "LD (Last dialed)"}));
    EXPECT_EQ(w().RGroupPBStorage->ItemIndex(), 0) << "the choice stays";
    EXPECT_EQ(Model().displayedStorageName(), "ME") << "the shown memory stays";
    EXPECT_EQ(Rows(), "2:Druhy,3:Kancelar,:");
    EXPECT_TRUE(w().grab().save(ZELVITOR_TEST_BUILD_DIR "/phonebook_page_en.png"));
    w().VTixLanguage1->SetCurrLanguage(Cz("Česky"));
    RunFor(100);
    EXPECT_EQ(SelectorItems().front(), Cz("SM (SIM karta)"));
}

TEST_F(PhonebookMemories, AMemoryTheCardLocksIsGivenUpAndTheChoiceGoesBack)
{
    // FD needs PIN2: chosen, it is asked for no more than a selection may
    // be; the selector shows the device's memory again, with the reason.
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600)));
    // The box read for 20 s: the device is still polled (AT+CSQ every 15 s).
    const auto sent = [&](const std::string& command) {
        const auto commands = sim->Transcript().Commands();
        return std::count(commands.begin(), commands.end(), command);
    };
    int64_t polls = -1;
    w().VTixAppInfo1->SetMessageBoxResponder([&](const std::string&, const std::string& text, unsigned flags) {
        boxes.push_back({text, flags});
        if (const auto before = sent("AT+CSQ"); polls < 0) {
            RunFor(20000);
            polls = sent("AT+CSQ") - before;
        }
        return int(VMainWindowLink::IDOK);
    });
    const auto atStart = sent("AT+CPBS=\"FD\"");
    w().RGroupPBStorage->Button(2)->click();
    ASSERT_TRUE(RunUntil([&] { return polls >= 0; }, 40000)) << sim->Transcript().ToText();
    EXPECT_EQ(boxes.back().text, Cz("Paměť FD nelze vybrat: +CME ERROR: SIM PIN2 required"));
    EXPECT_EQ(w().RGroupPBStorage->ItemIndex(), 0);
    EXPECT_GE(polls, 1);
    // A pause of the phonebook on: not asked again, not told again.
    RunFor(VPerifPhonebook::PauseMs + 1000);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_LE(sent("AT+CPBS=\"FD\"") - atStart, VTixPhoneBookStorage::MaxFailures);
    // Chosen again after the message: a new try, within the same limits.
    const auto again = sent("AT+CPBS=\"FD\"");
    w().RGroupPBStorage->Button(2)->click();
    ASSERT_TRUE(RunUntil([&] { return boxes.size() == 2; }, 30000)) << sim->Transcript().ToText();
    EXPECT_GE(sent("AT+CPBS=\"FD\"") - again, 1);
    EXPECT_LE(sent("AT+CPBS=\"FD\"") - again, VTixPhoneBookStorage::MaxFailures);
    // Another memory chosen is selected.
    w().RGroupPBStorage->Button(1)->click();
    ASSERT_TRUE(RunUntil([&] { return Idle() && Model().getDeviceStorage()->getName() == "ME"; }, 30000))
        << sim->Transcript().ToText();
}

// SM given up after the read-backs of three writes went unanswered, then entry 2 edited: the close asks about it,
// "Ne" keeps the window, and SM chosen again writes it. Then an edit kept from a lost port (its write unanswered),
// "Připojit" on the same port: asked, with the count; No forgets it, Yes writes it once SM is read again.
TEST_F(PhonebookMemories, EditsGivenUpOrKeptFromALostPortAreAskedAboutAndWritten)
{
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600), true));
    sim->AddFault("+CPBR= noanswer");
    for (int index : {1, 3, 250})
        Edit(index, "Novy");
    const VTixPhoneBookStorage& sm = *Model().storageByName("SM");
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return sm.getFailures() == VTixPhoneBookStorage::MaxFailures; }, 60000));
    Edit(2, "Druhy");
    answers = {MsgBox::IDNO};
    w().close();
    EXPECT_EQ(BoxesWith(Cz("čekající na zápis do zařízení: 1\nUkončit")), 1);
    sim->ClearFaults();
    w().RGroupPBStorage->Button(1)->click();  // the item shown takes no click: another one first
    w().RGroupPBStorage->Button(0)->click();
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return Idle() && !Entry("SM", 2)->isPending(); }, 120000));
    EXPECT_EQ(WritesOf("SM", 2), std::vector<std::string>{"AT+CPBW=2,\"603000000\",129,\"Druhy\""});

    for (const int answer : {MsgBox::IDNO, MsgBox::IDYES}) {
        const size_t writes = WritesOf("SM", 2).size();
        sim->AddFault("+CPBW= noanswer");
        Edit(2, answer == MsgBox::IDYES ? "Ano" : "Ne");
        ASSERT_TRUE(RunUntilOnDeviceTime([&] { return WritesOf("SM", 2).size() > writes; }, 30000));
        ports->FailModemStatus(EIO);
        ASSERT_TRUE(RunUntil([&] { return Model().keptEditCount() == 1; }, 10000));
        ports->FailModemStatus(0);
        sim->ClearFaults();
        answers = {answer};
        w().BtnDisConClick();
        EXPECT_EQ(BoxesWith(Cz("zápis do zařízení: 1\nZapsat je do zařízení, které se nyní připojí? (Ne: zapomenou "
                               "se.)")), 1 + (answer == MsgBox::IDYES));
        // Read again (every memory worked through), and written or not.
        ASSERT_TRUE(RunUntilOnDeviceTime([&] { return Model().storageCount() > 0 && Idle(); }, 60000));
        EXPECT_EQ(WritesOf("SM", 2).size(), writes + 1 + (answer == MsgBox::IDYES)) << sim->Transcript().ToText();
    }
}

// The card refuses every write at 2 while the battery's read is answered with a bare OK 12 s late: each write's
// refusal is its own, the row never shows the new name as written, and the edit ends refused in the device's words.
TEST_F(PhonebookMemories, AWriteTheCardRefusesStaysRefusedWhileTheBatteryAnswersLate)
{
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600), true));
    sim->AddFault("+CPBW=2,* answer +CME ERROR: 21");
    sim->AddFault("^SBC? answer OK after 12000");
    Edit(2, "Novy");
    bool shownWritten = false;
    const int64_t end = sim->NowMs() + 150000;
    RunUntilOnDeviceTime([&] { return (shownWritten |= Entry("SM", 2)->getDeviceText() == "Novy"), sim->NowMs() > end; },
                         200000);
    EXPECT_FALSE(shownWritten) << sim->Transcript().ToText();
    EXPECT_GE(WritesOf("SM", 2).size(), 2u);
    EXPECT_TRUE(Entry("SM", 2)->isGivenUp());
    EXPECT_TRUE(Index(Row("SM", 2), 2).data(Qt::ToolTipRole).toString().contains("invalid index"));  // error 21
    EXPECT_EQ(OnCard("SM")[1], "2:603555111:Petr");
}

// A power supply that dips every 60-90 s for ten minutes, the card asking for its PIN after each, the restart
// questions answered Yes and No in turn; meanwhile ME is the memory chosen, an import to SM runs, a move is typed
// just after a dip and an edit is left open when a question comes. At the end each reached the card once, and ME
// is chosen in the selector and on the device.
TEST_F(PhonebookMemories, APowerSupplyThatDipsLosesNoEditAndNoChoice)
{
    defaultAnswer = MsgBox::IDYES;  // the PIN
    ASSERT_NO_FATAL_FAILURE(ReadAll(QSize(640, 600), true, "2468"));
    if (!Focused())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    int questions = 0;
    w().VTixAppInfo1->SetMessageBoxResponder([&](const std::string&, const std::string& text, unsigned flags) {
        boxes.push_back({text, flags});
        const bool reset = text.find(Cz("vyresetovalo")) != std::string::npos;
        return int(reset && questions++ % 2 ? MsgBox::IDNO : MsgBox::IDYES);
    });
    w().RGroupPBStorage->Button(1)->click();
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return Idle() && Model().getDeviceStorage()->getName() == "ME"; }, 30000));
    std::vector<int64_t> dips;
    for (const int gap : {60, 75, 90, 65, 80, 70, 85, 60}) {
        dips.push_back((dips.empty() ? 0 : dips.back()) + gap * 1000);
        sim->RunScriptLine("at " + std::to_string(dips.back()) + " poweron");
    }
    for (int64_t& dip : dips)
        dip += sim->NowMs();
    std::vector<std::string> sm = {"1:420602123456:Jan Dipl", "20:603555111:Petr", "250:420777000250:Posledni"};
    // Answers late now and then: the battery, one write in ten; the first write of a swap 20 s late.
    sim->AddFault("+CPBW=170,* late 20000 x1");
    sim->AddFault("+CPBW= late 2000-6000 10%");
    sim->AddFault("^SBC? late 4000 25%");
    // Two messages sent and a draft stored among the dips: each message's PDU goes to the device once.
    const auto press = [&](const char* text, QPushButton* button) {
        w().BtnSMSNew->click(), w().EditSMStel->setText("+420777123456"), w().MemoSMS->SetMemoText(text);
        button->click();
    };
    press("Prvni", w().BtnSMSSend);
    // The import, under way when the first dip comes (the card takes a write in 300 ms).
    sim->AddFault("+CPBW= late 300");
    ASSERT_TRUE(RunForDeviceTime(dips[0] - 5000 - sim->NowMs()));
    std::string file = "[SM]\r\n";
    for (int i = 101; i <= 160; ++i) {
        file += std::to_string(i) + ",\"605000" + std::to_string(i) + "\",\"Import " + std::to_string(i) + "\"\r\n";
        const int at = i == 101 ? 102 : i == 102 ? 101 : i;  // swapped below
        sm.insert(sm.end() - 1, std::to_string(at) + ":605000" + std::to_string(i) + ":Import " + std::to_string(i));
    }
    std::swap(sm[2], sm[3]);
    WriteFile(home + "/import.ini", file);
    std::vector<std::string> memories{"SM"};
    ASSERT_EQ(Model().loadFromFile(home + "/import.ini", false, true, memories, true), "");
    ASSERT_TRUE(RunForDeviceTime(dips[0] + 100 - sim->NowMs()));
    EXPECT_GT(Model().waitingWrites(), 0) << "the import was over before the dip";
    // The move, typed just after the third dip (the card asks for its PIN).
    const auto locked = [&] {
        bool pin = false;
        sim->WithDevice([&](ModemSim::TDevice& d) { pin = d.sim == ModemSim::TSimCard::Pin; });
        return pin;
    };
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return sim->NowMs() >= dips[2] && locked(); }, 60000));
    ClickTab("SM");
    KeyClick(TypeOver(Row("SM", 2), 0, "20"), Qt::Key_Return);
    press("Druha", w().BtnSMSSend);
    // The edit, open when the fifth dip comes.
    ASSERT_TRUE(RunForDeviceTime(dips[4] - 300 - sim->NowMs()));
    ClickTab("SM");
    TypeOver(Row("SM", 1), 2, "Jan Dipl");
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return questions >= 5; }, 60000)) << questions;
    press("Koncept", w().BtnSMSWrite);
    // A swap of two imported entries through a free position after the sixth dip, typed once the first write went.
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return sim->NowMs() >= dips[5] && locked(); }, 60000));
    ClickTab("SM");
    KeyClick(TypeOver(Row("SM", 101), 0, "170"), Qt::Key_Return);
    const auto sent170 = [&] {
        const auto first = [](const std::string& c) { return c.starts_with("AT+CPBW=170,"); };
        return std::ranges::any_of(sim->Transcript().Commands(), first);
    };
    ASSERT_TRUE(RunUntilOnDeviceTime(sent170, 60000));
    ASSERT_TRUE(RunForDeviceTime(2000));
    KeyClick(TypeOver(Row("SM", 102), 0, "101"), Qt::Key_Return);
    KeyClick(TypeOver(Row("SM", 170), 0, "102"), Qt::Key_Return);
    // Once the last dip is over and everything is written.
    ASSERT_TRUE(RunForDeviceTime(dips.back() + 1000 - sim->NowMs()));
    ASSERT_TRUE(RunUntilOnDeviceTime(
        [&] { return Idle() && Model().waitingWrites() == 0 && Model().keptEditCount() == 0; }, 120000));
    EXPECT_EQ(questions, int(dips.size()));
    sim->WithDevice([](ModemSim::TDevice& d) { EXPECT_EQ(d.sms.sent.size(), 2u); });
    EXPECT_EQ(std::ranges::count(sim->Transcript().Stream(ModemSim::TDirection::Received), '\x1A'), 3);
    EXPECT_EQ(OnCard("SM"), sm);
    EXPECT_EQ(OnCard("ME"), (std::vector<std::string>{"2:604000002:Druhy", "3:420212345678:Kancelar"}));
    // The rows as the card holds them.
    for (const std::string memory : {"SM", "ME"}) {
        std::vector<std::string> rows, card;
        const VTixPhoneBookStorage& s = *Model().storageByName(memory);
        for (int i = 0; i < s.recordCount(); ++i)
            if (const VTixPhoneBookRecord* e = s.recordAtPosition(i);
                e->getIndex() != VTixPhoneBookRecord::NewEntryIndex)
                rows.push_back(std::to_string(e->getIndex()) + ":" + e->deviceDigits());
        for (const std::string& e : OnCard(memory))
            card.push_back(e.substr(0, e.find(':', e.find(':') + 1)));
        EXPECT_EQ(rows, card) << memory;
    }
    EXPECT_EQ(w().RGroupPBStorage->ItemIndex(), 1);
    EXPECT_EQ(Model().getWantedStorage(), "ME");
    sim->WithDevice([](ModemSim::TDevice& d) { EXPECT_EQ(d.phonebook.selected, "ME"); });
}
