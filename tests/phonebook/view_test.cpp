// The view side of the phonebook model as the tree meets it: cell texts,
// which cells are edited with which editor and limits, moves, commits,
// the keys, the colours, pictures and hints of rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "phonebook/phonebook.h"
#include "tests/phonebook/book_rig.h"

namespace {

using TEditor = VTixPhoneBook::TTreeEditor;
// Index of the new-entry record. rig.Entry(NewEntry) reaches the row the tree keeps below the
// entries for adding one, and rig.Indexes lists that row as 10000.
constexpr int NewEntry = VTixPhoneBookRecord::NewEntryIndex;

// Each test gets a fresh rig and model. TearDown fails the test if the rig's view recorded any
// fault during it, and prints the first fault.
struct PhonebookView : ::testing::Test {
    TBookRig rig;
    VTixPhoneBook& model = rig.model;
    // gtest streams the message only when the expectation fails, so front() is never called on an
    // empty vector.
    void TearDown() override { EXPECT_TRUE(rig.view.faults.empty()) << rig.view.faults.front(); }
    // Loads three SM entries at positions 1 to 3 through the rig. The tests that name rows by
    // number rely on rows 0 to 2 being these entries and row 3 being the new-entry row.
    VTixPhoneBookStorage& ThreeEntries()
    {
        return rig.Sm({{1, "+420602123456", "Jan"}, {2, "603555111", "Petr"}, {3, "604000003", "Eva"}});
    }
};

}  // namespace

TEST_F(PhonebookView, CellTextsAndWhichCellsAreEdited)
{
    ThreeEntries();
    // Rows follow position order, so row n is the n-th entry and the row after the last entry is
    // the new-entry row.
    ASSERT_EQ(rig.Indexes(), "1,2,3,10000") << "the new-entry row last";
    EXPECT_EQ(model.treeGetText(0, VTixPhoneBook::tcIndex), "1");
    EXPECT_EQ(model.treeGetText(0, VTixPhoneBook::tcNumber), "+420602123456");
    EXPECT_EQ(model.treeGetText(0, VTixPhoneBook::tcText), "Jan");
    EXPECT_EQ(model.treeGetText(3, VTixPhoneBook::tcIndex), "") << "the new-entry row shows no position";
    EXPECT_EQ(model.treeGetText(4, VTixPhoneBook::tcIndex), "") << "no such row";
    // Column 3 lies past the three shown columns, so it gives empty text, as a missing row does.
    EXPECT_EQ(model.treeGetText(0, 3), "");
    // The tree shows edits, not the device's values.
    rig.Entry(2)->setEditedText("Petr Novy");
    EXPECT_EQ(model.treeGetText(1, VTixPhoneBook::tcText), "Petr Novy");

    // Columns 0 to 2 are position, number and text. All three are editable on a stored entry while
    // an editor is attached.
    for (int column : {0, 1, 2})
        EXPECT_TRUE(model.treeEditing(1, column)) << column;
    EXPECT_FALSE(model.treeEditing(1, 3));
    EXPECT_FALSE(model.treeEditing(9, 1));
    // With the editor detached, treeEditing refuses every cell and treeCreateEditor returns
    // ekNone. The editor is reattached so the rest of the test can edit.
    model.setEditorAttached(false);
    EXPECT_FALSE(model.treeEditing(1, 1)) << "no editors, no editing";
    EXPECT_EQ(model.treeCreateEditor(1, 1).kind, TEditor::ekNone);
    model.setEditorAttached(true);

    // A read-only memory is never edited; positions wait for the limits.
    rig.Read("LD", 0, 10, {{1, "603555111", ""}});
    // Once LD is shown, its one entry is the only row, and none of its cells can be edited.
    model.setDisplayedStorage("LD");
    EXPECT_EQ(rig.Indexes(), "1") << "no new-entry row";
    for (int column : {0, 1, 2})
        EXPECT_FALSE(model.treeEditing(0, column)) << column;
    EXPECT_EQ(model.treeCreateEditor(0, 1).kind, TEditor::ekNone);
    // ME gets a range and lengths from setIndexRange but no write limits, which keeps it
    // uneditable in the checks below.
    model.setDeviceStorage("ME");
    model.setIndexRange(1, 100, 40, 16);
    // recordAt(3) gives the device memory ME an entry, so the shown ME has a row 0 to test.
    model.recordAt(3)->setDeviceText("Kancelar");
    model.setDisplayedStorage("ME");
    EXPECT_FALSE(model.treeEditing(0, 0)) << "write limits not known";
    EXPECT_FALSE(model.treeEditing(0, 1)) << "read-only until the limits say otherwise";
}

TEST_F(PhonebookView, InsertOpensThePositionEditorAtTheFirstFreePosition)
{
    ThreeEntries();
    // treeKeyUp takes the key, the shift state, the selected rows and the focused row. Insert
    // answers by focusing the new-entry row and opening its position column.
    const VTixPhoneBook::TTreeKeyAction insert = model.treeKeyUp(VTixPhoneBook::vkInsert, 0, {1}, 1);
    EXPECT_TRUE(insert.consumed);
    EXPECT_EQ(insert.focusRow, 3) << "the new-entry row";
    EXPECT_EQ(insert.editColumn, VTixPhoneBook::tcIndex);
    EXPECT_TRUE(insert.deselect.empty());
    const TEditor editor = model.treeCreateEditor(insert.focusRow, insert.editColumn);
    EXPECT_EQ(editor.kind, TEditor::ekNumber);
    // Positions 1 to 3 are taken, so the editor starts at 4, the first free position within
    // 1..250.
    EXPECT_EQ(editor.startValue, 4);
    EXPECT_EQ(editor.minValue, 1);
    EXPECT_EQ(editor.maxValue, 250);
    // Shift and Alt do not matter; Ctrl alone copies instead.
    EXPECT_EQ(model.treeKeyUp(VTixPhoneBook::vkInsert, VTixPhoneBook::ssShift | VTixPhoneBook::ssCtrl, {}, -1)
                  .focusRow,
              3);
    // With Ctrl alone, Insert copies instead, so no row is focused.
    EXPECT_EQ(model.treeKeyUp(VTixPhoneBook::vkInsert, VTixPhoneBook::ssCtrl, {}, -1).focusRow, -1);
    // An emptied entry's position counts as free; a real row starts at its own.
    rig.Entry(2)->setEditedNumber("");
    rig.Entry(2)->setEditedText("");
    EXPECT_EQ(model.treeCreateEditor(3, 0).startValue, 2);
    EXPECT_EQ(model.treeCreateEditor(2, 0).startValue, 3);
    EXPECT_EQ(model.treeCreateEditor(2, 0).maxValue, 250);

    // Several used intervals: no single range, the editor takes 1..1000.
    model.getDisplayedStorage()->addUsedRange(300, 310);
    const TEditor wide = model.treeCreateEditor(0, 0);
    EXPECT_EQ(wide.minValue, 1);
    EXPECT_EQ(wide.maxValue, 1000);
    EXPECT_EQ(wide.startValue, 1);
}

TEST_F(PhonebookView, TextEditorsTakeTheLengthsOfTheEntrysOwnMemory)
{
    ThreeEntries();
    // ME is read with range 1..100 and lengths 40 and 16. The assertion below checks that ME is
    // then the device memory.
    rig.Read("ME", 1, 100, {{3, "+420212345678", "Kancelar"}}, 40, 16);
    model.setDisplayedStorage("SM");
    ASSERT_EQ(model.getDeviceStorage()->getName(), "ME") << "the device works with another memory";
    // The number column gets a text editor, not a number one. It takes SM's own lengths, 20 for
    // numbers and 18 for text, rather than the device memory's 40 and 16.
    TEditor number = model.treeCreateEditor(1, VTixPhoneBook::tcNumber);
    EXPECT_EQ(number.kind, TEditor::ekText);
    EXPECT_EQ(number.startText, "603555111");
    EXPECT_EQ(number.maxLength, 20);
    TEditor text = model.treeCreateEditor(1, VTixPhoneBook::tcText);
    EXPECT_EQ(text.startText, "Petr");
    EXPECT_EQ(text.maxLength, 18);
    model.setDeviceStorage("");
    EXPECT_EQ(model.treeCreateEditor(1, VTixPhoneBook::tcText).maxLength, 18) << "no device memory";
    // When ME itself is shown, its entries take ME's lengths.
    model.setDisplayedStorage("ME");
    EXPECT_EQ(model.treeCreateEditor(0, VTixPhoneBook::tcNumber).maxLength, 40);
    EXPECT_EQ(model.treeCreateEditor(0, VTixPhoneBook::tcText).maxLength, 16);
    // A memory whose lengths are not known takes any length.
    model.setDeviceStorage("MT");
    // Both setIndexRange and setWriteLimits give zero lengths, and the editor receives a maxLength
    // of 0.
    model.setIndexRange(1, 10, 0, 0);
    model.setWriteLimits(1, 10, 0, 0);
    model.setDisplayedStorage("MT");
    EXPECT_EQ(model.treeCreateEditor(0, VTixPhoneBook::tcText).maxLength, 0);
}

TEST_F(PhonebookView, APositionOutsideTheRangeLeavesTheEntry)
{
    ThreeEntries();
    // Each of these is refused: a value outside 1..250, an empty value, a non-number, a number
    // with trailing characters, or the new-entry index. None of them moves the entry, queues a
    // write or leaves a row for treeEdited.
    for (const char* text : {"0", "251", "-1", "", "abc", "3x", "10000"}) {
        model.treeNewText(1, VTixPhoneBook::tcIndex, text);
        EXPECT_EQ(rig.Indexes(), "1,2,3,10000") << text;
        EXPECT_FALSE(rig.Entry(2)->isPending()) << text;
        EXPECT_EQ(rig.Entry(2)->getEditedText(), "Petr") << text;
        EXPECT_EQ(model.treeEdited(), -1) << text;
    }
    // Its own position: nothing moves either.
    model.treeNewText(1, VTixPhoneBook::tcIndex, "2");
    EXPECT_FALSE(rig.Entry(2)->isPending());
    // An empty NextWrite means no command was queued for SM.
    EXPECT_EQ(rig.NextWrite(), "");
}

TEST_F(PhonebookView, AMoveWritesTheNewPositionBeforeClearingTheOld)
{
    rig.Sm({{1, "+420602123456", "Jan"}, {5, "605000005", "Pavel"}});
    // The leading space is accepted. The entry gets a new record at 9 holding its values, and
    // position 5 stays as an emptied record, so both need writes.
    model.treeNewText(rig.Row(5), VTixPhoneBook::tcIndex, " 9");
    EXPECT_EQ(rig.Indexes(), "1,5,9,10000");
    // treeEdited gives the moved entry's row, row 2 of positions 1, 5 and 9, and then -1 on the
    // next call.
    EXPECT_EQ(model.treeEdited(), 2) << "the tree focuses the moved entry";
    EXPECT_EQ(model.treeEdited(), -1) << "once";
    EXPECT_TRUE(rig.Entry(9)->needsWrite());
    EXPECT_EQ(rig.Entry(9)->getEditedNumber(), "605000005");
    EXPECT_TRUE(rig.Entry(5)->needsWrite());
    EXPECT_EQ(rig.Entry(5)->getEditedText(), "");
    EXPECT_EQ(rig.NextWrite(), "SM 9:605000005:129:Pavel") << "the new position written first";
    rig.Written(9);
    // Clearing a position writes an empty number with type 0.
    EXPECT_EQ(rig.NextWrite(), "SM 5::0:");
    rig.Written(5);
    EXPECT_EQ(rig.NextWrite(), "");
    // After both writes finish, the cleared position 5 leaves the list.
    EXPECT_EQ(rig.Indexes(), "1,9,10000");
    // The entry moves from 9 to 3 and then on to 4 before anything is written. Only 4 gets a
    // write, and position 3 gets no command of its own.
    model.treeNewText(rig.Row(9), VTixPhoneBook::tcIndex, "3");
    model.treeNewText(rig.Row(3), VTixPhoneBook::tcIndex, "4");
    EXPECT_EQ(rig.NextWrite(), "SM 4:605000005:129:Pavel");
    rig.Written(4);
    EXPECT_EQ(rig.NextWrite(), "SM 9::0:") << "moved down and on before a write: 9 waits for the last";
}

// Petr moves 2 -> 5 and Jan onto 2; Ivo 4 -> 8 and Eva onto 4, then on to 9: a position is written only once
// its own entry has left it, and a row moved on takes its old position's wait along. Petr given up at 5, Jan's
// write to 2 is given up too (its row says why) and Jan stays; Ivo given up at 8 stays at 4, Eva leaves 3.
TEST_F(PhonebookView, AMoveOntoAPositionWaitsForItsEntryToLeave)
{
    rig.Sm({{1, "601", "Jan"}, {2, "602", "Petr"}, {3, "603", "Eva"}, {4, "604", "Ivo"}});
    // The moves run in order, each starting from the row the entry occupies at that moment.
    for (const auto& [from, to] : {std::pair{2, 5}, {1, 2}, {4, 8}, {3, 4}, {4, 9}})
        model.treeNewText(rig.Row(from), VTixPhoneBook::tcIndex, std::to_string(to));
    EXPECT_EQ(rig.NextWrite(), "SM 5:602:129:Petr");
    // Giving up the write at 5 also gives up the write onto 2 that waited for that entry to leave,
    // so the next write offered is position 8.
    rig.Entry(5)->giveUp("+CME ERROR: 100");
    EXPECT_EQ(rig.NextWrite(), "SM 8:604:129:Ivo");
    // Giving up 8 keeps that entry at 4, so the entry sent on from 3 through 4 to 9 is written
    // next.
    rig.Entry(8)->giveUp("+CME ERROR: 100");
    EXPECT_EQ(rig.NextWrite(), "SM 9:603:129:Eva");
    rig.Written(9);
    // Only 3 is cleared. Position 4 is not, because its own entry stayed there.
    EXPECT_EQ(rig.NextWrite(), "SM 3::0:");
    rig.Written(3);
    EXPECT_EQ(rig.NextWrite(), "");
    // The given-up records at 5 and 8 keep their rows, and 3 is gone once it is cleared.
    EXPECT_EQ(rig.Indexes(), "1,2,4,5,8,9,10000");
    for (int index : {1, 4})
        EXPECT_FALSE(rig.Entry(index)->isPending()) << index;
    EXPECT_EQ(rig.Entry(1)->getEditedText() + rig.Entry(4)->getEditedText(), "JanIvo");
    // The held record at 2 keeps its device text. Its row shows imageRefused, and its hint
    // contains that text.
    EXPECT_EQ(rig.Entry(2)->getGiveUpCause(), VTixPhoneBookRecord::guHeld);
    EXPECT_EQ(rig.Entry(2)->getDeviceText(), "Petr");
    EXPECT_EQ(model.treeGetImageIndex(rig.Row(2), 0), VTixPhoneBook::imageRefused);
    EXPECT_NE(model.treeGetHint(rig.Row(2)).find("Petr"), std::string::npos) << model.treeGetHint(rig.Row(2));
}

TEST_F(PhonebookView, ANeverWrittenEntryMovedIsDroppedUnwritten)
{
    ThreeEntries();
    // Nothing typed: a taken position given to it changes nothing.
    model.treeNewText(3, VTixPhoneBook::tcIndex, "2");
    EXPECT_FALSE(rig.Entry(2)->isPending());
    // Typed on the new-entry row, moved to 7, and on to 8 before any write.
    model.treeNewText(3, VTixPhoneBook::tcNumber, "+420777000007");
    model.treeNewText(3, VTixPhoneBook::tcText, "Nova");
    EXPECT_EQ(model.treeGetImageIndex(3, 0), VTixPhoneBook::imageNewEntry);
    // Giving it position 7 moves the typed values into a new record at 7 and empties the new-entry
    // row for the next entry.
    model.treeNewText(3, VTixPhoneBook::tcIndex, "7");
    EXPECT_EQ(rig.Indexes(), "1,2,3,7,10000");
    EXPECT_EQ(rig.Entry(NewEntry)->getEditedText(), "") << "the new-entry row is emptied";
    EXPECT_FALSE(rig.Entry(NewEntry)->isPending());
    // Moving the entry on to 8 before any write means the record at 7 never reached the device, so
    // it needs no clearing.
    model.treeNewText(rig.Row(7), VTixPhoneBook::tcIndex, "8");
    // The leading + is dropped and the type is 145, where numbers without it are written with 129.
    EXPECT_EQ(rig.NextWrite(), "SM 8:420777000007:145:Nova");
    EXPECT_EQ(rig.Indexes(), "1,2,3,8,10000") << "entry 7 dropped by the write scan, no command for it";
    // Filled, and given a taken position: it replaces what is there.
    model.treeNewText(4, VTixPhoneBook::tcText, "Dva");
    model.treeNewText(4, VTixPhoneBook::tcIndex, "2");
    EXPECT_EQ(rig.Entry(2)->getEditedText(), "Dva");
    EXPECT_TRUE(rig.Entry(2)->needsWrite());
}

TEST_F(PhonebookView, EditsAreCommittedOnLeavingTheRowOrTheTree)
{
    ThreeEntries();
    // treeNewText only changes the edited value. The write is queued once focus leaves the row
    // through treeFocusChanging, or leaves the tree through treeExit.
    model.treeNewText(1, VTixPhoneBook::tcText, "Novy");
    EXPECT_TRUE(rig.Entry(2)->isTextModified());
    EXPECT_FALSE(rig.Entry(2)->isPending()) << "an edit alone is no commit";
    // The modified picture shows in column 0 only; other columns get -1.
    EXPECT_EQ(model.treeGetImageIndex(1, 0), VTixPhoneBook::imageModified);
    EXPECT_EQ(model.treeGetImageIndex(1, 1), -1);
    EXPECT_EQ(model.treeBeforeItemErase(1, false), clNone);
    // Focus going from row 1 to row 1 stays within the row and commits nothing. Going to row 2
    // commits the edit.
    model.treeFocusChanging(1, 1);
    EXPECT_FALSE(rig.Entry(2)->isPending()) << "the same row";
    model.treeFocusChanging(1, 2);
    EXPECT_TRUE(rig.Entry(2)->needsWrite());
    // A row waiting to be written erases in yellow unless it is selected. It paints its text
    // yellow when the last two flags are both true and blue otherwise, while an unchanged row gets
    // clNone.
    EXPECT_EQ(model.treeBeforeItemErase(1, false), clYellow);
    EXPECT_EQ(model.treeBeforeItemErase(1, true), clNone) << "a selected row keeps the selection";
    EXPECT_EQ(model.treePaintText(1, false, true), clBlue);
    EXPECT_EQ(model.treePaintText(1, true, true), clYellow);
    EXPECT_EQ(model.treePaintText(1, true, false), clBlue);
    EXPECT_EQ(model.treePaintText(0, true, true), clNone);

    model.treeNewText(0, VTixPhoneBook::tcNumber, "+420602999999");
    model.treeNewText(0, VTixPhoneBook::tcNumber, "12\"3");
    EXPECT_EQ(rig.Entry(1)->getEditedNumber(), "+420602999999") << "a number the device cannot take is refused";
    // treeExit(0) commits row 0's number edit. The later calls with -1, meaning no row, queue
    // nothing further.
    model.treeExit(0);
    EXPECT_TRUE(rig.Entry(1)->needsWrite());
    model.treeExit(-1);
    model.treeFocusChanging(-1, 0);
    EXPECT_EQ(rig.NextWrite(), "SM 1:420602999999:145:Jan");
}

TEST_F(PhonebookView, DeleteClearsTheSelectedRowsUntilTheyAreWritten)
{
    ThreeEntries();
    // Delete still acts with Shift held. It clears every selected row, deselects them all and
    // drops the focus.
    const VTixPhoneBook::TTreeKeyAction del =
        model.treeKeyUp(VTixPhoneBook::vkDelete, VTixPhoneBook::ssShift, {0, 1, 2}, 1);
    EXPECT_TRUE(del.consumed);
    EXPECT_EQ(del.deselect, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(del.clearFocus);
    // Until they are written, the cleared rows keep their place: they erase yellow, paint blue and
    // show an empty number.
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(model.treeBeforeItemErase(row, false), clYellow) << row;
        EXPECT_EQ(model.treePaintText(row, false, true), clBlue) << row;
        EXPECT_EQ(model.treeGetText(row, VTixPhoneBook::tcNumber), "") << row;
    }
    // The clearing writes go in position order, and each row disappears once its write is done,
    // leaving only the new-entry row.
    for (int index : {1, 2, 3}) {
        EXPECT_EQ(rig.NextWrite(), "SM " + std::to_string(index) + "::0:");
        rig.Written(index);
    }
    EXPECT_EQ(rig.Indexes(), "10000");
    EXPECT_TRUE(rig.view.faults.empty());

    // The focus elsewhere stays; Ctrl alone deletes nothing.
    rig.Read("SM", 1, 250, {{4, "604", "D"}});
    // The focused row 1 is not among the deleted rows, so clearFocus stays false.
    EXPECT_FALSE(model.treeKeyUp(VTixPhoneBook::vkDelete, 0, {0}, 1).clearFocus);
    rig.Read("SM", 1, 250, {{5, "605", "E"}});
    const VTixPhoneBook::TTreeKeyAction ctrl = model.treeKeyUp(VTixPhoneBook::vkDelete, VTixPhoneBook::ssCtrl,
                                                               {rig.Row(5)}, rig.Row(5));
    EXPECT_FALSE(ctrl.consumed);
    EXPECT_FALSE(rig.Entry(5)->isPending());
}

TEST_F(PhonebookView, DeleteInAReadOnlyMemoryDoesNothing)
{
    rig.Read("LD", 0, 10, {{1, "603555111", "Petr"}, {2, "604", ""}});
    rig.Show("LD");
    // Delete on LD changes nothing: no row is deselected, the focus is kept, no value is edited
    // and no write is queued.
    const VTixPhoneBook::TTreeKeyAction del = model.treeKeyUp(VTixPhoneBook::vkDelete, 0, {0, 1}, 0);
    EXPECT_TRUE(del.deselect.empty());
    EXPECT_FALSE(del.clearFocus);
    EXPECT_EQ(rig.Entry(1)->getEditedNumber(), "603555111");
    EXPECT_FALSE(rig.Entry(1)->isPending());
    EXPECT_EQ(model.treeBeforeItemErase(0, false), clNone);
    EXPECT_EQ(rig.NextWrite(), "");
    // Insert finds no new-entry row there.
    EXPECT_EQ(model.treeKeyUp(VTixPhoneBook::vkInsert, 0, {}, -1).focusRow, -1);
    // Row 1 is LD's second entry, not a new-entry row, so it has no hint.
    EXPECT_EQ(model.treeGetHint(1), "") << "the last row of a read-only memory is an entry";
}

TEST_F(PhonebookView, CopyPutsTheDeviceValuesOfTheSelectedRows)
{
    ThreeEntries();
    // This edited text is not copied, because the clipboard takes the device values.
    rig.Entry(1)->setEditedText("not yet on the device");
    const VTixPhoneBook::TTreeKeyAction copy = model.treeKeyUp(VTixPhoneBook::vkC, VTixPhoneBook::ssCtrl, {0, 2}, 0);
    EXPECT_TRUE(copy.consumed);
    EXPECT_TRUE(copy.copy);
    // Each copied row gives position, number and text separated by tabs, ending with CR LF.
    EXPECT_EQ(copy.clipboard, "1\t+420602123456\tJan\r\n3\t604000003\tEva\r\n");
    // Ctrl+Insert copies in the same way as Ctrl+C.
    EXPECT_EQ(model.treeKeyUp(VTixPhoneBook::vkInsert, VTixPhoneBook::ssCtrl, {1}, 0).clipboard,
              "2\t603555111\tPetr\r\n");
    // C without Ctrl alone, and other keys, do nothing.
    for (int shift : {0, int(VTixPhoneBook::ssCtrl | VTixPhoneBook::ssShift), int(VTixPhoneBook::ssAlt)})
        EXPECT_FALSE(model.treeKeyUp(VTixPhoneBook::vkC, shift, {0}, 0).consumed) << shift;
    EXPECT_FALSE(model.treeKeyUp('X', VTixPhoneBook::ssCtrl, {0}, 0).consumed);
    // Without a shown memory nothing happens at all.
    model.setDisplayedStorage("");
    EXPECT_FALSE(model.treeKeyUp(VTixPhoneBook::vkC, VTixPhoneBook::ssCtrl, {0}, 0).consumed);
}

TEST_F(PhonebookView, PicturesHintsAndTheSelectorLines)
{
    ThreeEntries();
    EXPECT_EQ(model.treeGetImageIndex(3, 0), VTixPhoneBook::imageNewEntry);
    EXPECT_EQ(model.treeGetImageIndex(0, 0), -1);
    // Without a language set, the new-entry hint uses the built-in default text.
    EXPECT_EQ(model.treeGetHint(3), "Vypl\xF2te polo\x9Eky pro p\xF8id\xE1n\xED nov\xE9ho z\xE1znamu");
    EXPECT_EQ(model.treeGetHint(0), "");
    // setLanguage takes a lookup by section, key and default. The hint is asked for under
    // Phonebook and FillToAdd, and any other key keeps its default.
    model.setLanguage([](const std::string& section, const std::string& key, const std::string& def) {
        return section == "Phonebook" && key == "FillToAdd" ? std::string("Fill in fields to add new record")
                                                             : def;
    });
    EXPECT_EQ(model.treeGetHint(3), "Fill in fields to add new record");

    std::vector<std::string> lines;
    // storageByName makes XX known to the model with no description, so its line in the list shows
    // (?) after the code.
    model.storageByName("XX");
    EXPECT_EQ(model.fillStorageList(lines, "XX", true), 1);
    EXPECT_EQ(lines.back(), "XX (?)") << "a memory without a description";
}

TEST_F(PhonebookView, TheFirstEntryIsFoundAsARowAndRowsFollowTheShownMemory)
{
    rig.Sm({{2, "602", "B"}});
    // Row 0 is entry 2, the only entry in SM. Moving it to position 1 keeps it on row 0, and
    // treeEdited reports that row.
    model.treeNewText(0, VTixPhoneBook::tcIndex, "1");
    EXPECT_EQ(model.treeEdited(), 0) << "focused after a move to position 1";
    EXPECT_EQ(rig.NextWrite(), "SM 1:602:129:B");
    rig.Written(1);
    EXPECT_EQ(rig.NextWrite(), "SM 2::0:");
    rig.Written(2);
    // Deleting the entry at its new position removes its row once the clearing is written.
    model.treeKeyUp(VTixPhoneBook::vkDelete, 0, {0}, 0);
    EXPECT_EQ(rig.NextWrite(), "SM 1::0:");
    rig.Written(1);
    EXPECT_EQ(rig.Indexes(), "10000") << "its row went with it";
    // Entries of another memory have no row here.
    rig.Read("ME", 1, 100, {{3, "603", "C"}});
    // nodeOfRecord finds a record's row in the shown memory only, so a record of ME gives -1, as
    // null does.
    EXPECT_EQ(model.nodeOfRecord(model.storageByName("ME")->findRecord(3, false)), -1);
    EXPECT_EQ(model.nodeOfRecord(nullptr), -1);
    // With no memory shown there are no rows, and each tree call on row 0 returns empty or does
    // nothing. TearDown then checks that none of them recorded a fault.
    model.setDisplayedStorage("");
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.treeGetText(0, 1), "");
    EXPECT_EQ(model.treeCreateEditor(0, 1).kind, TEditor::ekNone);
    model.treeNewText(0, 1, "1");
    model.treeFocusChanging(0, 1);
    model.treeExit(0);
}
