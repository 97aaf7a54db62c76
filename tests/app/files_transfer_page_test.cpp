// The buttons of the file-transfer page on the real main window
// (offscreen): choosing several files, sending with and without hiding
// what was sent, removing a row while it is being sent, saving a received
// file and the messages when that fails, and the hidden test buttons.
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <filesystem>
#include <string>
#include <vector>

#include "calls/list_item_file.h"
#include "calls/list_view_file.h"
#include "engine/perif_calls.h"
#include "engine/perif_protikus.h"
#include "engine/perif_sending_file.h"
#include "tests/app/main_window_fixture.h"
#include "translation/tixlanguage.h"

using namespace MainWindowTest;
using Platform::FromQString;

namespace {

struct FilesTransferPage : TMainWindowFixture {
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        Make(false);
        w().createEngine();
        // Rows added with the files dialog take this number as their peer.
        w().EditNumber->setText(QStringLiteral("+420601000002"));
    }
    // Button actions are checked only after this tick, which uses the current tick count.
    void Tick() { w().uniset->tick(Platform::GetTickCount()); }
    // Selects the whole row and replaces any earlier selection; the remove and save buttons act on
    // this selection.
    static void Select(QTreeView* view, int row)
    {
        view->selectionModel()->select(view->model()->index(row, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    VListViewFile& sendList() { return w().uniset->getSendList(); }
    VUniSET& uniset() { return *w().uniset; }
    VPerifSendingFile& sender() { return w().uniset->getHandlers().sendingFile(); }
    // Writes the bytes under home/out and returns the path; File("b", "22") gives home + "/out/b"
    // holding two bytes.
    std::string File(const std::string& name, const std::string& bytes)
    {
        const std::string path = home + "/out/" + name;
        WriteFile(path, bytes);
        return path;
    }
};

// Buttons and check boxes are read as QAbstractButton; anything else is taken to be a QLabel.
std::string Text(QWidget* w)
{
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return FromQString(b->text());
    return FromQString(static_cast<QLabel*>(w)->text());
}

}  // namespace

TEST_F(FilesTransferPage, TheControlsCarryTheirCaptionsInEitherLanguage)
{
    const std::vector<std::pair<QWidget*, std::string>> czech = {
        {w().LabelFilesSend, "K odeslání"}, {w().BtnSendFiles, "Odeslat"},  {w().CheckHideSent, "Skrýt odeslané"},
        {w().BtnFilesNew, "Přidat..."},     {w().BtnFilesDel, "Odebrat"},   {w().LabelFilesRecv, "Přijaté"},
        {w().BtnSaveFile, "Uložit"},        {w().BtnTestSrc, "Src"},        {w().BtnTestDst, "Dst"},
    };
    // Each control must exist, carry its Czech caption and sit on the files sheet.
    for (const auto& [widget, caption] : czech) {
        ASSERT_NE(widget, nullptr) << caption;
        EXPECT_EQ(Text(widget), Cz(caption.c_str()));
        EXPECT_TRUE(w().SheetFiles->isAncestorOf(widget)) << caption;
    }
    EXPECT_TRUE(w().CheckHideSent->isChecked());
    EXPECT_TRUE(w().BtnTestSrc->isHidden());
    EXPECT_TRUE(w().BtnTestDst->isHidden());
    // The hidden Src button can still be found by its object name.
    EXPECT_EQ(w().findChild<QPushButton*>(QStringLiteral("BtnTestSrc")), w().BtnTestSrc);
    EXPECT_TRUE(w().OpenDialogFiles.several);
    EXPECT_FALSE(w().OpenDialogFiles.save);
    EXPECT_EQ(w().OpenDialogFiles.title, Cz("Soubory k odeslání"));
    EXPECT_TRUE(w().SaveDialogFile.save);
    // The save dialog does not confirm overwriting itself; the save button checks for an existing
    // file and shows a message instead.
    EXPECT_FALSE(w().SaveDialogFile.confirmOverwrite);
    EXPECT_EQ(w().SaveDialogFile.title, Cz("Přijatý soubor"));
    w().VTixLanguage1->SetCurrLanguage("English");
    EXPECT_EQ(Text(w().BtnFilesDel), "Remove");
    EXPECT_EQ(Text(w().CheckHideSent), "Hide sent");
    EXPECT_EQ(Text(w().LabelFilesRecv), "Received");
}

TEST_F(FilesTransferPage, FilesChosenTogetherAreAddedLastFirstForTheNumberAndSentOnce)
{
    std::vector<std::string> offered = {File("a", "1"), File("b", "22"), File("c", "333")};
    TFormMain::TFileDialogSetup seen;
    // The dialog records its setup and returns all three paths, as a user who chose them would.
    w().RunFilesDialog = [&](TFormMain::TFileDialogSetup& setup, std::vector<std::string>& chosen) {
        seen = setup;
        chosen = offered;
        return true;
    };
    w().BtnFilesNew->click();
    EXPECT_EQ(seen.name, "OpenDialogFiles");
    Tick();
    ASSERT_EQ(sendList().getCount(), 3);
    // Rows come in the reverse order of choosing: c gets number 1, b gets 2 and a gets 3. Every
    // row takes the typed number and state 1.
    const std::vector<std::string> order = {offered[2], offered[1], offered[0]};
    for (int i = 0; i < 3; ++i) {
        VListItemFile* r = sendList().getItem(i);
        EXPECT_EQ(r->getPath(), order[size_t(i)]);
        EXPECT_EQ(r->getNumber(), i + 1);
        EXPECT_EQ(r->getPeerNumber(), "+420601000002");
        EXPECT_EQ(r->getState(), 1);
    }
    // A cancelled dialog adds nothing.
    w().RunFilesDialog = [](TFormMain::TFileDialogSetup&, std::vector<std::string>&) { return false; };
    w().BtnFilesNew->click();
    Tick();
    EXPECT_EQ(sendList().getCount(), 3);

    // One sent, one failed, one ready: Odeslat with "hide sent" removes
    // the sent row and queues the others once, also when pressed twice.
    sendList().getItem(0)->setState(3);
    sendList().getItem(1)->setState(4);
    w().BtnSendFiles->click();
    // Two presses before a single tick still leave two entries in the queue, so a row is never
    // queued twice.
    w().BtnSendFiles->click();
    Tick();
    ASSERT_EQ(sendList().getCount(), 2);
    EXPECT_EQ(sendList().getItem(0)->getPath(), offered[1]);
    EXPECT_EQ(sendList().getItem(0)->getState(), 1);
    EXPECT_EQ(sender().getQueue().size(), 2u);
    // Without hiding, a sent row is queued again.
    sendList().getItem(0)->setState(3);
    // With the box unchecked, the send keeps the state 3 row and sets it back to 1, and the queue
    // still holds two entries, not three.
    w().CheckHideSent->setChecked(false);
    w().BtnSendFiles->click();
    Tick();
    EXPECT_EQ(sendList().getCount(), 2);
    EXPECT_EQ(sendList().getItem(0)->getState(), 1);
    EXPECT_EQ(sender().getQueue().size(), 2u);
}

TEST_F(FilesTransferPage, AStationThatDidNotAnswerIsShownOnItsRowsAndSendTriesAgain)
{
    uniset().addSendFile(File("a", "1"), "+420601000002");
    uniset().addSendFile(File("b", "2"), "+420601000003");
    w().BtnSendFiles->click();
    // failStation marks the rows for the first number with protikus's no-answer text, while the
    // row for the other number stays ready.
    sender().failStation("+420601000002", uniset().getHandlers().protikus().noAnswerText());
    Tick();
    QAbstractItemModel* m = w().ListFilesOut->model();
    auto state = [&](int row) { return FromQString(m->data(m->index(row, 2)).toString()); };
    EXPECT_EQ(state(0), Cz("Neodpovídá"));
    EXPECT_EQ(state(1), Cz("Připraven"));
    // Pressing send again makes the failed row ready once more, and protikus holds both numbers in
    // the order their rows were added.
    w().BtnSendFiles->click();
    Tick();
    EXPECT_EQ(state(0), Cz("Připraven"));
    EXPECT_EQ(uniset().getHandlers().protikus().getStations(),
              (std::vector<std::string>{"+420601000002", "+420601000003"}));
}

TEST_F(FilesTransferPage, ARowRemovedWhileSentLeavesTheListButNotTheTransfer)
{
    w().uniset->addSendFile(File("sending", "0123456789"), "+420601000002");
    w().uniset->addSendFile(File("waiting", "x"), "+420601000002");
    w().BtnSendFiles->click();
    Tick();
    VListItemFile* row = sendList().getItem(0);
    // beginTransfer makes the first row the current one and puts it in state 2.
    sender().beginTransfer(row, 8);
    ASSERT_EQ(row->getState(), 2);
    // Nothing selected: nothing removed.
    w().BtnFilesDel->click();
    Tick();
    EXPECT_EQ(sendList().getCount(), 2);
    Select(w().ListFilesOut, 0);
    w().BtnFilesDel->click();
    Tick();
    // The view drops the selected row at once, and the queue keeps only the waiting file.
    EXPECT_EQ(w().ListFilesOut->model()->rowCount(), 1);
    EXPECT_EQ(sender().getQueue().size(), 1u);
    // The waiting row keeps its station to reach: it goes in the same call.
    EXPECT_EQ(uniset().getHandlers().protikus().getStations(), std::vector<std::string>{"+420601000002"});
    // The transfer goes on with its row, and lets go of it at its end.
    EXPECT_EQ(sendList().getCount(), 2);
    EXPECT_EQ(sender().getCurrent(), row);
    EXPECT_EQ(row->getPath(), home + "/out/sending");
    // Only after endTransfer and another tick does the list drop the removed row, which leaves the
    // waiting file as item 0.
    sender().endTransfer(true);
    EXPECT_FALSE(sender().isBusy());
    Tick();
    EXPECT_EQ(sendList().getCount(), 1);
    EXPECT_EQ(sendList().getItem(0)->getPath(), home + "/out/waiting");
}

TEST_F(FilesTransferPage, AReceivedFileIsSavedWhereChosenAndNeverOverAnother)
{
    w().tempDir = home + "/temporary";
    // Received files are written under tempDir, so the folder must exist before the row is made.
    std::filesystem::create_directories(w().tempDir);
    VListItemFile* row = w().uniset->addReceivedFile();
    row->setRemoteName("report.txt");
    row->setSize(2);
    ASSERT_TRUE(row->writeBlock(0, 2, "ok"));
    // The row is put in state 7 by hand; a successful save moves it to 8.
    row->setState(7);
    Tick();
    std::vector<std::string> targets;
    std::vector<TFormMain::TFileDialogSetup> setups;
    // Each dialog run takes the next path from targets, so the three saves below choose saved,
    // saved again, and then a path in a folder that does not exist.
    w().RunFileDialog = [&](TFormMain::TFileDialogSetup& setup, std::string& chosen) {
        setups.push_back(setup);
        chosen = targets.front();
        targets.erase(targets.begin());
        return true;
    };
    // Nothing selected: no dialog.
    w().BtnSaveFile->click();
    EXPECT_TRUE(setups.empty());
    Select(w().ListFilesIn, 0);

    const std::string saved = home + "/saved/report.txt";
    std::filesystem::create_directories(home + "/saved");
    targets = {saved, saved, home + "/missing/report.txt"};
    w().BtnSaveFile->click();
    ASSERT_EQ(setups.size(), 1u);
    EXPECT_EQ(setups[0].name, "SaveDialogFile");
    // The first dialog has no starting folder and offers the remote name as the file name.
    EXPECT_EQ(setups[0].initialDir, "");
    EXPECT_EQ(setups[0].fileName, "report.txt");
    EXPECT_EQ(row->getState(), 8);
    EXPECT_EQ(row->getPath(), saved);
    EXPECT_EQ(ReadFile(saved), "ok");
    EXPECT_TRUE(boxes.empty());
    // Again: the dialog opens where it was saved; the file there stays.
    w().BtnSaveFile->click();
    // The second dialog starts in the folder of the last save, with a trailing slash.
    EXPECT_EQ(setups[1].initialDir, home + "/saved/");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cz("Soubor \"") + saved + Cz("\" již existuje."));
    // Only the low byte of the flags is compared, and 0x30 is expected there.
    EXPECT_EQ(boxes[0].flags & 0xFF, 0x30u);
    EXPECT_EQ(ReadFile(saved), "ok");
    w().VTixLanguage1->SetCurrLanguage("English");
    // A target in a missing folder gives the could-not-be-saved message in the current language,
    // and the row keeps its earlier path.
    w().BtnSaveFile->click();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, "File \"" + home + "/missing/report.txt\" could not be saved.");
    EXPECT_EQ(row->getPath(), saved);
}

TEST_F(FilesTransferPage, TheTestButtonsMakeRowZeroADataCall)
{
    // Both buttons write into call row 0, take the number from the number field and put the engine
    // in mode 3.
    VCall& row = w().uniset->getHandlers().calls().row(0);
    w().EditNumber->setText(QStringLiteral("123"));
    w().BtnTestSrc->click();
    EXPECT_EQ(row.state, 3);
    EXPECT_EQ(row.type, 2);
    EXPECT_EQ(row.number, "123");
    EXPECT_TRUE(row.outgoing);
    EXPECT_TRUE(row.remote.outgoing);
    EXPECT_EQ(w().uniset->getMode(), 3);
    // The mode goes back to 0 between the presses, so the second press is seen setting 3 again.
    w().uniset->setMode(0);
    w().EditNumber->setText(QStringLiteral("456"));
    w().BtnTestDst->click();
    EXPECT_EQ(row.number, "456");
    EXPECT_TRUE(row.outgoing) << "the first flag is not touched";
    EXPECT_FALSE(row.remote.outgoing);
    EXPECT_EQ(w().uniset->getMode(), 3);
}
