// VTixSMSListModel over a VTixSMSList: rows that follow the records with
// the row signals of a Qt model (checked by Qt's model tester), captions,
// widths, state texts and the state role, language changes, attaching and
// detaching; and the SMS-centre list in its combo box and file.
#include <gtest/gtest.h>

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <fstream>
#include <memory>

#include "sms/sms_list.h"
#include "sms/sms_list_model.h"

namespace {

// Returns the test program's one QCoreApplication, made on the first call and kept for the
// process; each model test calls it first so Qt signals and the model tester have an application
// object.
QCoreApplication& App()
{
    // argc and argv are static because QCoreApplication keeps references to them for its whole
    // life, and locals would be gone once App returns.
    static int argc = 1;
    static char name[] = "sms-model-test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Turns UTF-8 bytes from the source into a QString, so the Czech texts compare equal to what the
// model returns.
QString Q(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// A PDU in hex that includes its service-centre part; RowsFollowTheRecords expects the list to
// read its text as "hello".
const char* const kHello = "0791246030500200040C9124707721436500004230513154034005E8329BFD06";

// An in-memory combo box that implements VTixSCACombo, so the list's centre numbers can be checked
// without widgets; the test sets and reads its items, selection and typed text directly.
class Combo : public VTixSCACombo {
public:
    std::vector<std::string> items;
    // -1 means no item is selected, and text() then returns the typed text.
    int selected = -1;
    std::string typed;
    int count() const override { return int(items.size()); }
    // An index out of range gives an empty string.
    std::string item(int i) const override { return i >= 0 && i < count() ? items[size_t(i)] : ""; }
    // Clearing also drops the selection and the typed text, so a reload from the file starts
    // empty.
    void clear() override
    {
        items.clear();
        selected = -1;
        typed.clear();
    }
    void add(const std::string& text) override { items.push_back(text); }
    int itemIndex() const override { return selected; }
    void setItemIndex(int i) override
    {
        // An index outside the items leaves nothing selected; in both cases the typed text is
        // dropped, so text() reports only the item.
        selected = i >= 0 && i < count() ? i : -1;
        typed.clear();
    }
    // A selected item wins, and the typed text shows only while nothing is selected.
    std::string text() const override { return selected >= 0 ? items[size_t(selected)] : typed; }
    // Typing removes the selection, as in an editable combo whose text no longer matches an item.
    void setText(const std::string& t) override
    {
        selected = -1;
        typed = t;
    }
};

}  // namespace

TEST(SmsListModel, RowsFollowTheRecords)
{
    App();
    VTixSMSList list;
    list.smsDoesExist("SM", 3);  // before the model: a row when attached
    auto model = std::make_unique<VTixSMSListModel>(&list);
    // With Fatal, any model signal that breaks Qt's model rules stops the test at once.
    QAbstractItemModelTester tester(model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy inserted(model.get(), &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    EXPECT_EQ(model->rowCount(), 1);
    // The three columns hold the id caption, the state text and the message text.
    EXPECT_EQ(model->columnCount(), 3);

    VTixSMSRecord* pc = list.smsDoesExist("PC", 0);
    VTixSMSRecord* sm = list.smsDoesExist("SM", 0);
    EXPECT_EQ(inserted.count(), 2);
    ASSERT_EQ(model->rowCount(), 3);
    EXPECT_EQ(model->getMessageByListItem(1), pc);
    // Rows run from 0 to 2 here, so row 3 is past the end and gives null.
    EXPECT_EQ(model->getMessageByListItem(3), nullptr);
    EXPECT_EQ(model->rowOf(sm), 2);
    EXPECT_EQ(model->data(model->index(0, 0)).toString(), "3: SM");
    // A program message at index 0 is captioned 1, while a device's index 0 below stays 0.
    EXPECT_EQ(model->data(model->index(1, 0)).toString(), "1: PC");
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), "0: SM") << "a device's place 0";
    // A new record is in state Unknown and shows its waiting text.
    EXPECT_EQ(model->data(model->index(0, 1)).toString(), Q("Zjišťuji..."));
    EXPECT_EQ(model->data(model->index(0, 0), VTixSMSListModel::StateRole).toInt(), VTixSMS_state_Unknown);
    // RecordRole hands out the record pointer as a quintptr.
    EXPECT_EQ(model->data(model->index(1, 0), VTixSMSListModel::RecordRole).value<quintptr>(), quintptr(pc));

    // A record read from the device shows its state and text.
    const int before = changed.count();
    sm->SetState(VTixSMS_stateSIMRecvRead);
    list.setPDUtext("SM", 0, 0, kHello, false);
    EXPECT_GT(changed.count(), before);
    // The change must be reported for row 2, the record that was read.
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(model->data(model->index(2, 1)).toString(), Q("Přečtená"));
    EXPECT_EQ(model->data(model->index(2, 2)).toString(), "hello");
    EXPECT_EQ(model->data(model->index(2, 0), VTixSMSListModel::StateRole).toInt(), VTixSMS_stateSIMRecvRead);
    // A new index renames the row without the record being read again.
    sm->SetIndex(7);
    EXPECT_EQ(model->data(model->index(2, 0)).toString(), "7: SM");
    // Every state has its text.
    const char* texts[] = {"Zjišťuji...", "Chyba čtení PDU", "Přijatá", "Přečtená", "Neodeslaná",
                           "Posílá se...", "Ukládá se...", "Chyba odeslání", "Odeslána", "Maže se..."};
    // The states are walked by number from 0 to VTixSMS_stateCount - 1, in the same order as
    // texts.
    for (int s = 0; s < VTixSMS_stateCount; ++s) {
        pc->SetState(VTixSMS_textSMSstates(s));
        EXPECT_EQ(model->data(model->index(1, 1)).toString(), Q(texts[s])) << s;
    }

    // Deleting a record removes its row and moves later rows up, so sm goes from row 2 to row 1.
    list.messageDeleted(pc);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->rowOf(sm), 1);
    list.clearMessages();
    EXPECT_EQ(model->rowCount(), 0);
    list.smsDoesExist("SM", 1);
    EXPECT_EQ(model->rowCount(), 1);
    // Detached when it goes; the list lives on without rows to tell.
    model.reset();
    // Destroying the model detaches it from the list.
    EXPECT_EQ(list.GetListView(), nullptr);
    list.smsDoesExist("SM", 2)->SetState(VTixSMS_stateSIMRecvRead);
    // A record made after detaching gets no list item.
    EXPECT_EQ(list.getSMSByIndex("SM", 2)->GetListItem(), nullptr);
}

TEST(SmsListModel, CaptionsWidthsAndLanguage)
{
    App();
    VTixSMSList list;
    VTixSMSListModel model(&list);
    QSignalSpy columns(&model, &VTixSMSListModel::columnsChanged);
    QSignalSpy headers(&model, &QAbstractItemModel::headerDataChanged);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Id");
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Stav");
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), "Text");
    EXPECT_FALSE(model.headerData(3, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(0, Qt::Vertical).isValid());
    // With a width of 500, the columns take 60, 60 and 360; hiding the state column below gives
    // its 60 to the text column, so 360 becomes 420.
    EXPECT_EQ(model.columnWidth(0, 500), 60);
    EXPECT_EQ(model.columnWidth(1, 500), 60);
    EXPECT_EQ(model.columnWidth(2, 500), 360);
    list.SetShowSMSStateAsText(false);
    EXPECT_EQ(columns.count(), 1);
    EXPECT_EQ(model.columnWidth(1, 500), 0);
    EXPECT_EQ(model.columnWidth(2, 500), 420);
    // Setting the same value again emits no second columnsChanged.
    list.SetShowSMSStateAsText(false);
    EXPECT_EQ(columns.count(), 1);

    VTixSMSRecord* sms = list.smsDoesExist("SM", 1);
    sms->SetState(VTixSMS_stateSIMSent);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    std::vector<std::string> asked;
    // The callback gets section, key, default text and an index (-1 when there is none); asked
    // records each lookup as "section/key_index" so the lookups can be counted.
    list.SetLanguage([&](const std::string& section, const std::string& key, const std::string& def, int index) {
        asked.push_back(section + "/" + key + (index >= 0 ? "_" + std::to_string(index) : ""));
        if (key == "State")
            return std::string("State");
        if (key == "SMSState" && index == 8)
            return std::string("Sent");
        if (key == "SMSState" && index == 7)
            return std::string();  // an empty text shows as "???"
        return def;
    });
    EXPECT_GE(headers.count(), 1);
    EXPECT_EQ(changed.count(), 1);  // every row anew
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "State");
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "Sent");
    sms->SetState(VTixSMS_stateSendFailed);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "???");
    // The empty text for state 7 is asked for only once, although it is used again when the row
    // shows it.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "SMSList/SMSState_7"), 1);
    // A null record has an empty caption.
    EXPECT_EQ(VTixSMSList::GetRowCaption(nullptr), "");
}

// Only one model holds the list's rows; attaching a second takes them from the first, which is
// left with no list and no rows.
TEST(SmsListModel, SecondViewTakesTheRowsFromTheFirst)
{
    App();
    VTixSMSList list;
    list.smsDoesExist("SM", 1);
    VTixSMSListModel first(&list);
    VTixSMSListModel second(&list);
    EXPECT_EQ(list.GetListView(), &second);
    EXPECT_EQ(first.rowCount(), 0);
    EXPECT_EQ(first.list(), nullptr);
    EXPECT_EQ(second.rowCount(), 1);
    list.smsDoesExist("SM", 2);
    EXPECT_EQ(first.rowCount(), 0);
    EXPECT_EQ(second.rowCount(), 2);
}

// The centre file is read a line at a time, with CRLF or LF line ends; a blank line stays as an
// empty item and the bytes are kept as they are.
TEST(SmsCentreList, FileComboAndNumbers)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::string path = dir.path().toStdString() + "/tix_smsc.ini";
    {
        std::ofstream out(path, std::ios::binary);
        // These make five lines: a bare number, a number with a name, an indented line with
        // quotes, an empty line from "\n\r\n", and a last line with no newline.
        out << "+123\r\n+123 Doma\r\n  +420 603-052 \"T\"\n\r\n+999 Pr\xE1\x63\x65";
    }
    VTixSMSList list;
    Combo combo;
    // Loading the file replaces this preset, so only the file's lines become items.
    combo.items = {"+420602909909 \"CZE Eurotel\""};  // presets of the form go
    combo.selected = 0;
    EXPECT_EQ(list.GetSCAFile(), "tix_smsc.ini");
    list.SetSCACombo(&combo);
    list.SetSCAFile(path);
    ASSERT_EQ(combo.items.size(), 5u);
    EXPECT_EQ(combo.items[1], "+123 Doma");
    EXPECT_EQ(combo.items[3], "");
    EXPECT_EQ(combo.items[4], "+999 Pr\xE1\x63\x65");
    // The number shown before, not an item: nothing selected (not forced).
    EXPECT_EQ(combo.selected, -1);
    EXPECT_EQ(combo.text(), "");

    // "+123" equals item 0 exactly, so that item is selected.
    list.SetSCANumber("+123");
    EXPECT_EQ(combo.selected, 0);
    EXPECT_EQ(list.GetSCANumber(), "+123");
    // "+123 Doma" is compared as "+123 ": not the number, shown as typed.
    list.SetSCANumber("+999");
    EXPECT_EQ(combo.selected, -1);
    EXPECT_EQ(combo.text(), "+999");
    combo.setItemIndex(1);
    // The number is the text before the first space, so "+123 Doma" gives "+123".
    EXPECT_EQ(list.GetSCANumber(), "+123");
    combo.setItemIndex(2);
    // Leading spaces are skipped before the number is taken, so "  +420 603-052" gives "+420".
    EXPECT_EQ(list.GetSCANumber(), "+420");
    combo.setText("  +420603052000 x");
    EXPECT_EQ(list.GetSCANumber(), "+420603052000");
    // Rebuilt: the number shown is selected again.
    combo.setItemIndex(0);
    // Rebuilding reloads the file and selects the item that equals the number shown, "+123" at 0.
    list.rebuildSCACombo();
    EXPECT_EQ(combo.selected, 0);
    // Not forced, a typed text that is no item selects the first.
    combo.setText("+5");
    list.SetSCANumber("+5", false);
    EXPECT_EQ(combo.selected, 0);

    // Written back one item a line.
    const std::string copy = dir.path().toStdString() + "/copy.ini";
    list.SetSCAFile(copy);  // missing: an empty combo
    EXPECT_EQ(combo.count(), 0);
    combo.items = {"+1 a", "+2 b"};
    // Each item is written with CRLF, the last one included.
    EXPECT_TRUE(list.saveSCAList());
    std::ifstream in(copy, std::ios::binary);
    const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(written, "+1 a\r\n+2 b\r\n");
    // Without a combo there is no number.
    list.SetSCACombo(nullptr);
    EXPECT_EQ(list.GetSCANumber(), "");
    // Saving needs a combo to take the items from.
    EXPECT_FALSE(list.saveSCAList());
}
