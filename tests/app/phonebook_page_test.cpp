// The phonebook page of the real window over the engine's phonebook model
// (no device: the model is filled as the handler fills it): its controls,
// the tree edited with keys and its cell editors, the selector and tabs
// the handler lays out, and the two file buttons with their dialogs.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/radio_group.h"
#include "app/tab_control.h"
#include "engine/perif_phonebook.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_item_model.h"
#include "phonebook/ui/form_import_pb.h"
#include "phonebook/ui/mf_edit.h"
#include "phonebook/ui/mf_num_edit.h"
#include "phonebook/ui/virtual_string_tree_ex.h"
#include "phonebook/ui/vst_editor.h"
#include "foundation/qt/dpi_fix.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/input_devices.h"
#include "translation/tixlanguage.h"
#include "widgets/image_list.h"

using namespace MainWindowTest;
using Platform::FromQString;
using TestSupport::KeyClick;
using TestSupport::KeyClicks;

namespace {

// Fixture for the phonebook page: it builds the window, shows it on the phonebook sheet, and
// supplies helpers that fill the engine's phonebook model the way the handler would, drive
// selection and focus, sample drawn colours and answer the file dialogs.
struct PhonebookPage : TMainWindowFixture {
    void SetUp() override
    {
        // The base fixture goes first, then the application with its input devices, so the window
        // that Make builds finds both ready.
        TMainWindowFixture::SetUp();
        TestSupport::AppWithDevices();
        Make(false);
        // The design items until the handler lays them out (the first
        // showing creates the engine, whose start empties them).
        EXPECT_EQ(w().RGroupPBStorage->Items(), (QStringList{"SM", "FD", "LD", "MC", "RC", "ON", "ME"}));
        w().resize(700, 560);
        w().show();
        // The sheet is made current only after show, so the page's widgets get their real geometry
        // before any test measures them.
        w().PageControl1->setCurrentWidget(w().SheetPhonebook);
    }
    // The engine (its start empties the phonebook model).
    void Engine()
    {
        w().createEngine();
        // A failed assertion here returns from this helper only; the calling test keeps running.
        ASSERT_TRUE(w().uniset);
    }
    // Dereferences uniset, so every call needs Engine to have run first.
    VTixPhoneBook& Model() { return w().uniset->getHandlers().phonebook().getPhonebook(); }
    // A memory as the handler leaves it once read (writable from `first`;
    // 0: read-only).
    void Read(const std::string& name, int first, int last, const std::vector<std::pair<int, std::string>>& entries)
    {
        // `first` of 0 still gives an index range and a read range starting at 1, but the write
        // limits become -1..-1 with zero lengths, which leaves the memory read-only; the 18 passed
        // here is what the name editor later reports as its MaxLength.
        VTixPhoneBook& m = Model();
        m.setStoragesKnown(true);
        m.setDeviceStorage(name);
        m.setIndexRange(first ? first : 1, last, 20, 18);
        for (const auto& [index, text] : entries) {
            VTixPhoneBookRecord* r = m.recordAt(index);
            // Index 1 gets the device number "601", the value the clipboard and file tests expect.
            r->setDeviceNumber("60" + std::to_string(index));
            r->setDeviceText(text);
        }
        // The records are filled before the range is marked read, so the model sees them as
        // entries read from the device.
        m.rangeRead(first ? first : 1, last);
        if (first)
            m.setWriteLimits(first, last, 20, 18);
        else
            m.setWriteLimits(-1, -1, 0, 0);
    }
    void ThreeOnSim()
    {
        Engine();
        // Three entries in SM 1..250 give four tree rows: one per entry plus the new-entry row at
        // the end.
        Read("SM", 1, 250, {{1, "Jan"}, {2, "Petr"}, {3, "Eva"}});
    }
    QModelIndex Index(int row, int column = 0) { return w().VTPhonebookModel->index(row, column); }
    std::string Cell(int row, int column) { return FromQString(Index(row, column).data().toString()); }
    // Maps a record's index in the displayed memory to its tree row, e.g. Row(9) after entry 3 was
    // moved to position 9.
    int Row(int index) { return Model().nodeOfRecord(Model().getDisplayedStorage()->findRecord(index, false)); }
    // The tree with the keyboard focus; false where the platform gives none.
    bool FocusTree()
    {
        w().activateWindow();
        w().VTPhonebook->setFocus(Qt::OtherFocusReason);
        // Waits up to 2000 ms, because focus arrives through the window system and not at once.
        RunUntil([&] { return QApplication::focusWidget() == w().VTPhonebook; }, 2000);
        return QApplication::focusWidget() == w().VTPhonebook;
    }
    void SelectRows(const std::vector<int>& rows, int current)
    {
        QItemSelectionModel* s = w().VTPhonebook->selectionModel();
        // ClearAndSelect with Rows makes `current` the focused row; clearing right after keeps
        // that focus but leaves only the rows in `rows` selected, so the focused row may stay
        // unselected.
        s->setCurrentIndex(Index(current), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        s->clearSelection();
        for (int row : rows)
            s->select(Index(row), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The colour in the middle of a row's number cell, as the window draws it.
    QColor RowColor(int row)
    {
        // Repainting first makes sure the pixels sampled next show the model's present state.
        w().VTPhonebook->viewport()->repaint();
        const QRect cell = w().VTPhonebook->visualRect(Index(row, 1));
        // Sampled 4 pixels in from the cell's left edge at its vertical centre, so the cell's
        // background is read and not its text.
        return ColorAt(w().VTPhonebook->viewport(), QPoint(cell.left() + 4, cell.center().y()));
    }
    std::string File(const std::string& name) { return home + "/" + name; }
    // The file dialogs answer `chosen` (empty: cancelled) and are counted.
    void Choose(const std::string& chosen)
    {
        // Each dialog run logs its setup name and hands back `chosen`; returning false for an
        // empty name is how a cancel is simulated.
        w().RunFileDialog = [this, chosen](TFormMain::TFileDialogSetup& setup, std::string& out) {
            dialogsRun.push_back(setup.name);
            out = chosen;
            return !chosen.empty();
        };
    }
    std::vector<std::string> dialogsRun;
};

}  // namespace

TEST_F(PhonebookPage, ControlsAsDesignedAndTranslated)
{
    TFormMain& f = w();
    // The tabs sit directly on the scrolling panel's content widget and not on the sheet itself.
    EXPECT_EQ(f.TabsPBStorages->parentWidget(), f.ScrollPhonebook->widget()) << "on the page's scrolling panel";
    EXPECT_TRUE(f.SheetPhonebook->isAncestorOf(f.TabsPBStorages));
    EXPECT_TRUE(f.TabsPBStorages->isAncestorOf(f.VTPhonebook)) << "the tabs hold the tree";
    EXPECT_TRUE(f.TabsPBStorages->Tabs()->testAttribute(Qt::WA_Hover));
    EXPECT_EQ(f.VTPhonebook->model(), f.VTPhonebookModel);
    EXPECT_EQ(f.VTPhonebook->itemDelegate(), f.VSTEditor1);
    EXPECT_EQ(f.VTPhonebook->TreeOptions().ExtendedOptions(), TVTExtendedOptions{toShadeBuffer});
    EXPECT_TRUE(f.VTPhonebook->ShowVertGridLines());
    EXPECT_EQ(f.VTPhonebook->selectionMode(), QAbstractItemView::ExtendedSelection);
    EXPECT_EQ(f.VTPhonebook->selectionBehavior(), QAbstractItemView::SelectRows);
    // The design's 40 and 100 pixels scaled for the font, and wide enough
    // for the captions.
    const QHeaderView* header = f.VTPhonebook->header();
    // The first column is the design width scaled for the header font, or the caption's size hint
    // where that is wider.
    EXPECT_EQ(f.VTPhonebook->columnWidth(0),
              std::max(DpiFix::DesignPixels(header, 40), header->sectionSizeHint(0)));
    EXPECT_GT(f.VTPhonebook->columnWidth(0), 40);
    EXPECT_GE(f.VTPhonebook->columnWidth(0), header->fontMetrics().horizontalAdvance(QStringLiteral("Pozice")) + 8);
    EXPECT_GE(f.VTPhonebook->columnWidth(1), DpiFix::DesignPixels(header, 100));
    // The 8 pixels allow for cell padding beyond the bare text advance.
    EXPECT_GE(f.VTPhonebook->columnWidth(1),
              f.VTPhonebook->fontMetrics().horizontalAdvance(QStringLiteral("+420777000250")) + 8)
        << "an international number shows whole";
    EXPECT_EQ(f.VTPhonebook->header()->sectionResizeMode(2), QHeaderView::Stretch) << "the name takes what is left";
    EXPECT_EQ(f.VTPhonebook->header()->minimumSectionSize(), 20);
    EXPECT_TRUE(f.VTPhonebook->header()->sectionsMovable());
    EXPECT_EQ(f.VSTEditor1->Editor(), f.MFEdit1);
    EXPECT_EQ(f.VSTEditor1->NumEditor(), f.MFNumEdit1);
    EXPECT_FALSE(f.MFEdit1->isVisible());
    EXPECT_FALSE(f.MFNumEdit1->isVisible());
    EXPECT_EQ(f.MFNumEdit1->MaxValue(), 1000);
    EXPECT_EQ(f.MFNumEdit1->Precision(), 0);
    EXPECT_FALSE(f.MFNumEdit1->TrackBarEnabled());
    EXPECT_EQ(f.ImagesPhonebookStates->Count(), 4);
    EXPECT_EQ(f.controlWidget(VMainWindowLink::CheckPhonebookActive), f.CheckPhonebookActive);
    EXPECT_TRUE(f.isChecked(VMainWindowLink::CheckPhonebookActive));
    // Joins the three column captions, the selector's title, the check box, and both file buttons
    // with "|", so one comparison covers every translated text.
    auto captions = [&] {
        std::string all;
        for (int i = 0; i < 3; ++i)
            all += (i ? "|" : "") + FromQString(f.VTPhonebookModel->headerData(i, Qt::Horizontal).toString());
        return all + "|" + FromQString(f.RGroupPBStorage->title()) + "|" +
               FromQString(static_cast<QCheckBox*>(f.CheckPhonebookActive)->text()) + "|" +
               FromQString(f.BtnReadPBFromFile->text()) + "|" + FromQString(f.BtnWritePBToFile->text());
    };
    EXPECT_EQ(captions(), Cz("Pozice|Tel. číslo|Jméno| Paměť |Načíst telefonní seznamy|Načíst|Zapsat"));
    f.VTixLanguage1->SetCurrLanguage("English");
    EXPECT_EQ(captions(), "Position|Phone number|Name| Memory |Read phonebooks|Load|Save");
    // Switching back proves the captions are translated again and not left in English.
    f.VTixLanguage1->SetCurrLanguage(Cz("Česky"));
    EXPECT_EQ(captions(), Cz("Pozice|Tel. číslo|Jméno| Paměť |Načíst telefonní seznamy|Načíst|Zapsat"));
    Engine();
    // Only after Engine is the model bound to the engine's phonebook, with its editor attached.
    EXPECT_EQ(f.VTPhonebookModel->phonebook(), &Model());
    EXPECT_TRUE(Model().isEditorAttached());
}

TEST_F(PhonebookPage, TheSelectorAndTabsFollowTheMemoryList)
{
    TFormMain& f = w();
    Engine();
    auto placed = [&] {
        // Running the event loop for 20 ms lets the layout settle before the geometry is read.
        RunFor(20);
        const QRect g = f.RGroupPBStorage->geometry();
        EXPECT_EQ(g.height(), f.RGroupPBStorage->sizeHint().height());
        // QRect::bottom is top + height - 1, so the extra -1 turns the gap into the count of free
        // pixels.
        EXPECT_EQ(f.SheetPhonebook->height() - g.bottom() - 1, 2) << "2 pixels above the page's bottom";
        return g.height();
    };
    // The engine's start cleared the model: no memories, no items, no tabs.
    EXPECT_EQ(f.RGroupPBStorage->Items().size(), 0);
    EXPECT_EQ(f.TabsPBStorages->Tabs()->count(), 0);
    const int none = placed();
    for (const char* name : {"SM", "FD", "ON"})
        Model().storageByName(name);
    EXPECT_EQ(f.RGroupPBStorage->Items(), (QStringList{"SM (SIM karta)", QString::fromUtf8("FD (Pevná volba)"),
                                                       "ON (MSISDN seznam)"}));
    EXPECT_EQ(f.TabsPBStorages->TabTexts(), (std::vector<std::string>{"SM", "FD", "ON"}));
    EXPECT_EQ(f.TabsPBStorages->TabIndex(), 0);
    EXPECT_EQ(Model().displayedStorageName(), "SM") << "the first tab shown";
    const int three = placed();
    // Three items must make the selector taller than an empty one by more than the height of two
    // buttons.
    EXPECT_GT(three, none + 2 * f.RGroupPBStorage->Button(0)->sizeHint().height());

    // The user's tab and item.
    f.TabsPBStorages->SetTabIndex(2);
    EXPECT_EQ(Model().displayedStorageName(), "ON");
    f.RGroupPBStorage->Button(1)->click();
    EXPECT_EQ(Model().getWantedStorage(), "FD");
    // Index -1 followed by a click handler call mimics a click with no item selected.
    f.setPBStorageItemIndex(-1);
    f.RGroupPBStorageClick();
    EXPECT_EQ(Model().getWantedStorage(), "FD") << "no item selected: nothing changes";
    // Setting the index from code must not reach the handler as a click.
    f.setPBStorageItemIndex(0);
    EXPECT_EQ(f.pbStorageItemIndex(), 0);
    EXPECT_EQ(Model().getWantedStorage(), "FD") << "selected from code: no click";

    // A reset: none again, the selector as small as before.
    Model().clear();
    EXPECT_EQ(f.RGroupPBStorage->Items().size(), 0);
    EXPECT_EQ(f.TabsPBStorages->TabIndex(), -1);
    // With no tabs, the change handler must leave no memory displayed.
    f.TabsPBStoragesChange();
    EXPECT_EQ(Model().displayedStorageName(), "");
    EXPECT_EQ(placed(), none);
}

TEST_F(PhonebookPage, InsertOpensThePositionEditorAndTheMovedEntryIsFocused)
{
    ThreeOnSim();
    // Four rows: three entries plus the new-entry row.
    ASSERT_EQ(w().VTPhonebookModel->rowCount(), 4);
    if (!FocusTree())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    SelectRows({0}, 0);
    ASSERT_TRUE(Model().getDisplayedStorage()->findRecord(10000, false)->setEditedNumber("606"));
    KeyClick(w().VTPhonebook, Qt::Key_Insert);
    ASSERT_TRUE(w().MFNumEdit1->isVisible());
    EXPECT_EQ(w().MFNumEdit1->parentWidget(), w().VTPhonebook->viewport());
    // Positions 1 to 3 are taken, so Insert offers 4, the first free one, within the memory's
    // 1..250 range.
    EXPECT_EQ(w().MFNumEdit1->Value(), 4);
    EXPECT_EQ(w().MFNumEdit1->MinValue(), 1);
    EXPECT_EQ(w().MFNumEdit1->MaxValue(), 250);
    EXPECT_EQ(w().VTPhonebook->currentIndex().row(), 3) << "the new-entry row focused";
    EXPECT_EQ(w().VTPhonebook->selectionModel()->selectedRows().size(), 1);
    // Ctrl+A selects the whole value so that the typed 6 replaces it.
    KeyClick(w().MFNumEdit1, Qt::Key_A, Qt::ControlModifier);
    KeyClicks(w().MFNumEdit1, "6");
    std::vector<int> focused;
    // Records every change of the current row during the commit, to prove the focus lands once and
    // only on the moved entry.
    const QMetaObject::Connection watch =
        QObject::connect(w().VTPhonebook->selectionModel(), &QItemSelectionModel::currentChanged,
                         [&](const QModelIndex& current) { focused.push_back(current.row()); });
    KeyClick(w().MFNumEdit1, Qt::Key_Return);
    EXPECT_FALSE(w().MFNumEdit1->isVisible());
    EXPECT_EQ(w().MFNumEdit1->parentWidget(), w().SheetPhonebook) << "the editor given back";
    // After Return, entry 6 is row 3 and the new-entry row becomes the fifth row.
    ASSERT_EQ(w().VTPhonebookModel->rowCount(), 5);
    EXPECT_EQ(Cell(3, 0), "6");
    // The entry given the position is focused and selected; Enter does not move past it.
    QObject::disconnect(watch);
    EXPECT_EQ(focused, (std::vector<int>{3}));
    EXPECT_EQ(w().VTPhonebook->selectionModel()->selectedRows(), QModelIndexList{Index(3)});
    EXPECT_EQ(QApplication::focusWidget(), w().VTPhonebook);

    // A name typed into entry 2 through F2; keys of the editor are its own.
    SelectRows({1}, 1);
    // Column 2 is the name, so F2 opens the text editor and not the position editor.
    w().VTPhonebook->setCurrentIndex(Index(1, 2));
    KeyClick(w().VTPhonebook, Qt::Key_F2);
    ASSERT_TRUE(w().MFEdit1->isVisible());
    EXPECT_EQ(w().MFEdit1->MaxLength(), 18);
    EXPECT_EQ(FromQString(w().MFEdit1->text()), "Petr");
    KeyClick(w().MFEdit1, Qt::Key_End);
    KeyClick(w().MFEdit1, Qt::Key_Delete);
    // In the editor End, Delete and Backspace turn "Petr" into "Pet", and the typed "x" makes
    // "Petx"; Escape discards it all.
    KeyClick(w().MFEdit1, Qt::Key_Backspace);
    KeyClick(w().MFEdit1, Qt::Key_Insert);
    // Delete and Insert are taken by the editor, so no row was cleared and no new entry begun.
    EXPECT_EQ(Model().getDisplayedStorage()->findRecord(2, false)->getEditedNumber(), "602")
        << "Delete in the editor cleared no row";
    KeyClicks(w().MFEdit1, "x");
    KeyClick(w().MFEdit1, Qt::Key_Escape);
    EXPECT_EQ(Cell(1, 2), "Petr") << "cancelled";
    EXPECT_FALSE(Model().getDisplayedStorage()->findRecord(2, false)->isPending());
    // An entry moved: focus and selection go with it.
    SelectRows({2}, 2);
    // F2 on a row whose current column is 0 opens the position editor; entry 3 becomes entry 9.
    KeyClick(w().VTPhonebook, Qt::Key_F2);
    KeyClick(w().MFNumEdit1, Qt::Key_A, Qt::ControlModifier);
    KeyClicks(w().MFNumEdit1, "9");
    KeyClick(w().MFNumEdit1, Qt::Key_Return);
    EXPECT_EQ(Cell(w().VTPhonebook->currentIndex().row(), 0), "9");
    // Selection follows the record to its new row, which Row(9) looks up.
    EXPECT_EQ(w().VTPhonebook->selectionModel()->selectedRows(), QModelIndexList{Index(Row(9))});

    // A full memory offers no position: Insert says so and edits nothing.
    Read("FD", 1, 2, {{1, "Jan"}, {2, "Petr"}});
    Model().setDisplayedStorage("FD");
    w().VTPhonebook->setFocus();
    KeyClick(w().VTPhonebook, Qt::Key_Insert);
    EXPECT_FALSE(w().MFNumEdit1->isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cz("Paměť FD je plná: nový záznam nemá volnou pozici"));
    EXPECT_FALSE(Model().getDisplayedStorage()->findRecord(2, false)->isPending());
}

TEST_F(PhonebookPage, DeleteMarksRowsYellowAndCopyTakesTheirDeviceValues)
{
    ThreeOnSim();
    if (!FocusTree())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    // The new-entry row's colour is the reference for a row that has no pending change.
    const QColor plain = RowColor(3);
    SelectRows({0, 2}, 2);
    KeyClick(w().VTPhonebook, Qt::Key_C, Qt::ControlModifier);
    // Each selected row is copied as index, tab, device number, tab, device text, and CRLF; row 1
    // is left out because it was not selected.
    EXPECT_EQ(FromQString(QGuiApplication::clipboard()->text()), "1\t601\tJan\r\n3\t603\tEva\r\n");
    KeyClick(w().VTPhonebook, Qt::Key_Insert, Qt::ControlModifier);
    EXPECT_FALSE(w().MFNumEdit1->isVisible()) << "Ctrl+Insert copies";

    SelectRows({0, 1, 2}, 1);
    // Delete with Ctrl must not act as plain Delete.
    KeyClick(w().VTPhonebook, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(Cell(0, 1), "601") << "Ctrl alone deletes nothing";
    // Plain Delete blanks the numbers of all three selected rows and drops selection and focus,
    // because the focused row was among them.
    KeyClick(w().VTPhonebook, Qt::Key_Delete);
    EXPECT_TRUE(w().VTPhonebook->selectionModel()->selectedRows().isEmpty());
    EXPECT_FALSE(w().VTPhonebook->currentIndex().isValid()) << "the focus was on a deleted row";
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(Cell(row, 1), "") << row;
        EXPECT_EQ(RowColor(row), QColor(255, 255, 0)) << row;
    }
    EXPECT_EQ(RowColor(3), plain);
    // Selected and waiting: yellow text while the tree has the focus.
    SelectRows({0}, 0);
    // A selected pending row is drawn differently from the yellow background while the tree has
    // the focus.
    EXPECT_NE(RowColor(0), QColor(255, 255, 0));
    // The handler's OKs take them away.
    VTixPhoneBookStorage* sm = Model().getDisplayedStorage();
    // Removing the records mimics the handler confirming the deletes; only the new-entry row is
    // left.
    for (int index : {1, 2, 3})
        sm->removeRecord(sm->findRecord(index, false));
    EXPECT_EQ(w().VTPhonebookModel->rowCount(), 1);
}

TEST_F(PhonebookPage, SelectionStaysWhenAnEntryIsReadInAboveIt)
{
    Engine();
    Read("SM", 1, 250, {{3, "C"}, {5, "E"}});
    // Rows are entry 3, entry 5 and the new-entry row, so row 1 selects entry 5.
    SelectRows({1}, 1);
    Model().recordAt(1)->setDeviceText("A");
    // Entries 1 and 4 are read in above entry 5 and push it down to row 3; selection and focus
    // must follow it.
    Model().recordAt(4)->setDeviceText("D");
    const QModelIndexList rows = w().VTPhonebook->selectionModel()->selectedRows();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(Cell(rows[0].row(), 0), "5");
    EXPECT_EQ(Cell(w().VTPhonebook->currentIndex().row(), 0), "5");
    // Leaving the tree for another control commits the focused row.
    Model().treeNewText(Row(5), VTixPhoneBook::tcText, "Eva");
    w().VTPhonebook->setCurrentIndex(Index(Row(5), 2));
    if (!FocusTree())
        GTEST_SKIP() << "the platform gives no keyboard focus";
    w().BtnWritePBToFile->setFocus(Qt::TabFocusReason);
    RunUntil([&] { return QApplication::focusWidget() == w().BtnWritePBToFile; }, 2000);
    // Tab focus moved to the button commits the focused row, which then needs writing.
    EXPECT_TRUE(Model().getDisplayedStorage()->findRecord(5, false)->needsWrite());
}

TEST_F(PhonebookPage, WritingTheFileAddsTheExtensionAndRemembersTheFolder)
{
    Engine();
    Read("SM", 1, 250, {{1, "Jan"}});
    // A bare name gets ".ini" appended; "x.txt" below keeps its own extension.
    Choose(File("book"));
    w().BtnWritePBToFile->click();
    EXPECT_EQ(dialogsRun, std::vector<std::string>{"SaveDialogPB"});
    EXPECT_EQ(ReadFile(File("book.ini")), "[SM]\r\n1,\"601\",\"Jan\"\r\n\r\n");
    // A successful write sets the folder and file name of both dialogs, so the open dialog starts
    // where the save went.
    EXPECT_EQ(w().OpenDialogPB.initialDir, home + "/");
    EXPECT_EQ(w().OpenDialogPB.fileName, "book.ini");
    EXPECT_EQ(w().SaveDialogPB.fileName, "book.ini");
    Choose(File("x.txt"));
    w().BtnWritePBToFile->click();
    EXPECT_NE(ReadFile(File("x.txt")), "");
    EXPECT_EQ(w().SaveDialogPB.fileName, "x.txt");
    // A file that cannot be written: an error box, nothing remembered.
    Choose(File("missing/y.ini"));
    w().BtnWritePBToFile->click();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cz("Nelze zapsat seznam do souboru ") + File("missing/y.ini"));
    // Only the flag bits under the 0xF0 mask are compared, and these give the kind of box shown.
    EXPECT_EQ(boxes[0].flags & 0xF0, 16u);
    EXPECT_EQ(w().SaveDialogPB.fileName, "x.txt");
    Choose("");
    w().BtnWritePBToFile->click();
    EXPECT_EQ(boxes.size(), 1u) << "cancelled";
    // A name with letters the file's code page lacks: asked first; No writes nothing, Yes the file as ever.
    Model().storageByName("SM")->findRecord(1, false)->setDeviceText("????");
    // The raw text makes the name hold letters the file's code page cannot store.
    Model().storageByName("SM")->findRecord(1, false)->setDeviceRawText("0410043D043D0430");
    Choose(File("cyr.ini"));
    // The first click is answered No, which leaves the file empty; the second is answered Yes,
    // which writes "?" in place of each letter.
    answers = {MsgBox::IDNO, MsgBox::IDYES};
    w().BtnWritePBToFile->click();
    EXPECT_EQ(ReadFile(File("cyr.ini")), "");
    w().BtnWritePBToFile->click();
    EXPECT_EQ(boxes.back().text, Cz("Jména s písmeny, která soubor (kódová stránka 1250) nemá a uloží je jako \"?\": "
                                    "1. Uložit přesto?"));
    EXPECT_EQ(ReadFile(File("cyr.ini")), "[SM]\r\n1,\"601\",\"????\"\r\n\r\n");
}

TEST_F(PhonebookPage, ReadingTheFileThroughTheImportDialog)
{
    Engine();
    Read("SM", 1, 250, {{1, "Jan"}});
    // LD is read-only (first 0), so the import dialog must not offer it.
    Read("LD", 0, 10, {});
    // Makes SM the device's memory again after the second Read switched it to LD.
    Model().setDeviceStorage("SM");
    int shown = 0;
    std::vector<std::string> offered;
    bool accept = true;
    // Stands in for the modal import dialog: it counts runs, records the memories offered, ticks
    // keeping positions, and closes with OK or Cancel as `accept` says.
    w().RunImportDialog = [&](TFormImportPB& dialog) {
        ++shown;
        dialog.FormShow();
        offered = dialog.StoragesInFile;
        EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Import telefonního seznamu"));
        EXPECT_TRUE(dialog.RowChecked(0)) << "SM starts checked";
        dialog.CheckPreservePositions->setChecked(true);
        if (accept)
            dialog.BtnOK->click();
        else
            dialog.BtnCancel->click();
        return dialog.result() == QDialog::Accepted;
    };
    WriteFile(File("in.ini"), "[SM]\r\n7,\"607\",\"Sedm\"\r\n\r\n[LD]\r\n1,\"1\",\"x\"\r\n");

    // Cancel loads nothing.
    accept = false;
    // "in" is opened as "in.ini", the name remembered after the OK below.
    Choose(File("in"));
    w().BtnReadPBFromFileClick();
    EXPECT_EQ(dialogsRun, std::vector<std::string>{"OpenDialogPB"});
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(offered, std::vector<std::string>{"SM"}) << "the read-only memory is not offered";
    EXPECT_EQ(Model().getDisplayedStorage()->findRecord(7, false), nullptr);
    // A cancelled import leaves the file name unremembered.
    EXPECT_EQ(w().OpenDialogPB.fileName, "");

    // OK loads SM at the file's positions; the name is remembered.
    accept = true;
    // The same chosen file is read again, this time accepted.
    w().BtnReadPBFromFileClick();
    EXPECT_EQ(shown, 2);
    ASSERT_NE(Model().getDisplayedStorage()->findRecord(7, false), nullptr);
    // The imported entry is kept at its file position 7 and waits to be written to the device.
    EXPECT_TRUE(Model().getDisplayedStorage()->findRecord(7, false)->needsWrite());
    EXPECT_EQ(w().OpenDialogPB.fileName, "in.ini");
    EXPECT_TRUE(boxes.empty());

    // A refused line: an error box, the name not remembered.
    WriteFile(File("bad.ini"), "[SM]\r\n300,\"6\",\"Daleko\"\r\n");
    Choose(File("bad.ini"));
    // The dialog still runs (2 becomes 3) and the refused index is reported only after it; the 300
    // falls outside SM's 1..250.
    w().BtnReadPBFromFileClick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, Cz("Uložený záznam na řádku 1 má chybný index (300, lze 1..250)"));
    EXPECT_EQ(boxes[0].flags & 0xF0, 16u);
    EXPECT_EQ(w().OpenDialogPB.fileName, "in.ini");

    // Only memories the device lacks: a warning, no dialog.
    WriteFile(File("other.ini"), "[XY]\r\n1,\"1\",\"x\"\r\n[LD]\r\n");
    Choose(File("other.ini"));
    w().BtnReadPBFromFileClick();
    // Still 3: a file with only an unknown memory and a read-only one never reaches the dialog.
    EXPECT_EQ(shown, 3);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].text, Cz("Zadaný soubor obsahuje pouze paměti, které připojené zařízení nepodporuje"));
    EXPECT_EQ(boxes[1].flags & 0xF0, 48u);

    // A file that is not there.
    Choose(File("gone.ini"));
    w().BtnReadPBFromFileClick();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, Cz("Nepodařilo se nalézt soubor ") + File("gone.ini"));
    EXPECT_EQ(boxes[2].flags & 0xF0, 16u);
    // A missing file fails before any dialog as well.
    EXPECT_EQ(shown, 3);
}
