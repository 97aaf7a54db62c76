// The SMS page of the real window on the simulated device: the device's
// messages listed, a new message stored, the stored one sent from the
// memory, a new one sent directly, the PDUs read back by python-gammu, a
// delivered message shown without a click, two deleted; and the page's
// screenshots in Czech and English.
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/form_options.h"
#include "app/radio_group.h"
#include "app/sms_memo.h"
#include "engine/perif_smss.h"
#include "sms/sms_list.h"
#include "sms/sms_list_model.h"
#include "sms/sms_storage.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/files.h"
#include "tests/support/gammu.h"
#include "tests/support/input_devices.h"
#include "translation/tixlanguage.h"

using namespace MainWindowTest;
using Platform::FromQString;
using TestSupport::KeyClicks;

namespace {

// "Cau" from +420602123456, delivered by the network.
const char* const kCau = "0791246030500200000C9124602021436500004230514100000003C3701D";

// Drives the real main window against the modem simulator. The helpers read the page's list, model
// and SMS handler, and read the simulator's transcript and device state. They poll with RunUntil
// instead of sleeping.
struct SmsPageOnSim : TMainWindowFixture {
    VTixSMSList& list() { return *w().VSMSList1; }
    VTixSMSListModel& model() { return *w().SMSListModel; }
    VPerifSMSs& smss() { return w().uniset->getHandlers().smss(); }
    // Reads the model's display data at the given row and column as a std::string. An index out of
    // range yields an empty QVariant, so the result is "".
    std::string Cell(int row, int column) { return FromQString(model().data(model().index(row, column)).toString()); }
    // The rows as "place|state|text" lines.
    std::vector<std::string> Rows()
    {
        std::vector<std::string> rows;
        for (int r = 0; r < model().rowCount(); ++r)
            rows.push_back(Cell(r, 0) + "|" + Cell(r, 1) + "|" + Cell(r, 2));
        return rows;
    }
    // Compares each whole command line in the transcript for equality. "AT+CMGD=1" therefore does
    // not match "AT+CMGD=10".
    bool HasCommand(const std::string& command)
    {
        const auto commands = sim->Transcript().Commands();
        return std::find(commands.begin(), commands.end(), command) != commands.end();
    }
    // A request of the page is done: the handler free again.
    bool Done() { return smss().getMySMS() == nullptr && !smss().isBusy(); }
    // ClearAndSelect with Rows makes this record's row the current row and the only selected row.
    // Any row to be added to the selection must be selected after this call.
    void Focus(const VTixSMSRecord* sms)
    {
        w().ListSMSs->selectionModel()->setCurrentIndex(
            model().index(model().rowOf(sms), 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    // The device up, its memory SM listed (the first listing's pause passed).
    void Listed()
    {
        // Listing happens in two stages. First the handler must be initialised and have listed
        // once. Then the platform tick offset jumps 10000 ahead, so the pause before the next
        // listing passes without waiting in real time.
        ASSERT_NO_FATAL_FAILURE(WaitUntilReady());
        ASSERT_TRUE(RunUntil([&] { return smss().isInitialised() && smss().getLastListTick() != 0; }, 20000))
            << sim->Transcript().ToText();
        Platform::SetTickOffset(Platform::GetTickOffset() + 10000);
        // Waits for three rows, the messages the "tc35" profile keeps in SM. A profile with a
        // different count would make this wait time out after 20000.
        ASSERT_TRUE(RunUntil(
                        [&] {
                            const VTixSMSStorage* sm = list().getStorageByName("SM");
                            return sm && sm->GetFirstRead() && !smss().isBusy() && model().rowCount() == 3;
                        },
                        20000))
            << sim->Transcript().ToText();
        // The SMS sheet is shown only once the list is complete. RunFor(50) lets the page lay
        // itself out before tests read widths or rows.
        w().PageControl1->setCurrentWidget(w().SheetSMS);
        RunFor(50);
    }
    // The messages the device holds in SM by index.
    std::vector<int> DeviceIndexes()
    {
        std::vector<int> indexes;
        // The device's first memory is read as SM, and indexes come out in the container's own
        // order. The delete check expects that order to be {2, 3, 4}.
        sim->WithDevice([&](ModemSim::TDevice& d) {
            for (const auto& [index, message] : d.sms.memories[0].messages)
                indexes.push_back(index);
        });
        return indexes;
    }
    std::vector<std::string> SentLog()
    {
        std::vector<std::string> sent;
        // The sent log is copied inside WithDevice, so the caller keeps its own vector after the
        // callback returns.
        sim->WithDevice([&](ModemSim::TDevice& d) { sent = d.sms.sent; });
        return sent;
    }
};

// python-gammu's reading of each PDU ("number|text" lines), and its own
// SUBMIT TPDU for the same number, text and validity (its SMS-centre part
// cut off); false without python-gammu.
bool GammuReads(const std::vector<std::string>& pdus, std::vector<std::string>& lines, std::string& why)
{
    // The Python script prints NOGAMMU and exits cleanly when gammu cannot be imported. For each
    // PDU argument it prints the decoded number, the decoded text and gammu's own SUBMIT encoding.
    // The expression own[2 + 2 * int(own[0:2], 16):] drops the SMSC length octet plus that many
    // octets, two hex characters each. A leading "00" therefore cuts just 2 characters.
    TestSupport::TempFile script;
    script.Write(
        "import binascii, sys\n"
        "try:\n"
        "    import gammu\n"
        "except Exception:\n"
        "    print('NOGAMMU'); sys.exit(0)\n"
        "for pdu in sys.argv[1:]:\n"
        "    d = gammu.DecodePDU(binascii.unhexlify(pdu))\n"
        "    sub = {'Number': d['Number'], 'Text': d['Text'], 'SMSC': {'Location': 0, 'Number': '',"
        " 'Validity': d['SMSC']['Validity']}, 'Coding': 'Default_No_Compression', 'Type': 'Submit',"
        " 'MessageReference': d['MessageReference'], 'UDH': {'Type': 'NoUDH', 'Text': b''}, 'Class': -1,"
        " 'ReplyViaSameSMSC': 0, 'RejectDuplicates': 0, 'DeliveryStatus': 0, 'ReplaceMessage': 0,"
        " 'Folder': 0, 'Location': 0, 'Memory': '', 'Name': '', 'InboxFolder': 0, 'State': 'UnSent'}\n"
        "    own = binascii.hexlify(gammu.EncodePDU(sub, 'Submit')).decode().upper()\n"
        "    own = own[2 + 2 * int(own[0:2], 16):]\n"
        "    print(d['Number'] + '|' + d['Text'] + '|' + own)\n");
    std::string command = "/usr/bin/python3 " + script.Path();
    for (const std::string& pdu : pdus)
        command += " " + pdu;
    // Stderr is merged into the output so that a shell error is seen by the checks below.
    const std::string output = TestSupport::CommandOutput(command + " 2>&1");
    // rfind(..., 0) == 0 is a starts-with test. "No such file" catches a missing interpreter. In
    // both cases lines is left untouched.
    if (output.rfind("NOGAMMU", 0) == 0 || output.find("No such file") != std::string::npos) {
        why = "python3-gammu cannot be loaded by /usr/bin/python3";
        return false;
    }
    size_t start = 0;
    // Splits the output on '\n' without producing an empty last line. For example, "a\nb\n" gives
    // "a" and "b", because start then reaches output.size(). A Python traceback would also become
    // lines and fail the caller's size check.
    while (start < output.size()) {
        const size_t end = output.find('\n', start);
        lines.push_back(output.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? output.size() : end + 1;
    }
    return true;
}

}  // namespace

TEST_F(SmsPageOnSim, StoreSendDeliverAndDeleteThroughThePage)
{
    Make(false);
    StartSim(ModemSim::TProfile::Builtin("tc35"));
    ASSERT_NO_FATAL_FAILURE(StartOnSim(QSize(640, 600)));
    ASSERT_NO_FATAL_FAILURE(Listed());
    const std::vector<std::string> listed = Rows();
    ASSERT_EQ(listed.size(), 3u);
    EXPECT_EQ(Cell(0, 0), "1: SM");
    EXPECT_EQ(Cell(1, 1), Cz("Přijatá"));
    EXPECT_EQ(Cell(2, 2), "Ahoj");
    EXPECT_EQ(Cell(2, 1), Cz("Neodeslaná"));

    // New, number, text, Store.
    w().BtnSMSNew->click();
    ASSERT_EQ(model().rowCount(), 4);
    EXPECT_EQ(Cell(3, 0), "1: PC");
    w().EditSMStel->setFocus();
    KeyClicks(w().EditSMStel, "+420777123456");
    w().MemoSMS->setFocus();
    KeyClicks(w().MemoSMS, "Zkouska");
    EXPECT_EQ(FromQString(w().LabelSMSTextLen->text()), "7");
    // The transcript size is recorded before Store, so WaitForSent looks for the "> " prompt only
    // in output written after the click.
    const size_t before = sim->Transcript().Size();
    w().BtnSMSWrite->click();
    // Both conditions are needed. The command can appear in the transcript while the handler is
    // still busy with the reply.
    ASSERT_TRUE(RunUntil([&] { return HasCommand("AT+CMGW=21") && Done(); }, 20000)) << sim->Transcript().ToText();
    EXPECT_TRUE(sim->Transcript().WaitForSent("> ", 0, before));
    const std::string typed = sim->Transcript().Stream(ModemSim::TDirection::Received);
    // The PDU typed after the prompt ends with \x1A (Ctrl-Z), which closes PDU input to AT+CMGW
    // and AT+CMGS.
    EXPECT_NE(typed.find("0011000C912470772143650000A907DAF5BB3E5F8701\x1A"), std::string::npos);
    // The stored record takes SM index 4, after the three listed messages. The PC draft's record
    // no longer exists.
    ASSERT_TRUE(RunUntil([&] { return list().getSMSByIndex("SM", 4) != nullptr; }, 10000));
    VTixSMSRecord* stored = list().getSMSByIndex("SM", 4);
    EXPECT_EQ(list().getSMSByIndex("PC", 1), nullptr);
    const int storedRow = model().rowOf(stored);
    ASSERT_GE(storedRow, 0);
    EXPECT_EQ(Cell(storedRow, 0), "4: SM");
    EXPECT_EQ(Cell(storedRow, 1), Cz("Neodeslaná"));
    EXPECT_EQ(Cell(storedRow, 2), "Zkouska");
    // Still 4 rows: the SM 4 record replaced the PC draft's row rather than adding one.
    EXPECT_EQ(model().rowCount(), 4);
    EXPECT_EQ(w().lastSMSNumber, "+420777123456");
    // The editor stays on the message stored, its row marked.
    EXPECT_EQ(w().focusedSMS(), stored);
    EXPECT_EQ(w().ListSMSs->selectionModel()->selectedRows().size(), 1);
    EXPECT_TRUE(w().ListSMSs->selectionModel()->isRowSelected(storedRow, QModelIndex()));
    EXPECT_EQ(FromQString(w().MemoSMS->MemoText()), "Zkouska");
    EXPECT_EQ(FromQString(w().EditSMStel->text()), "+420777123456");
    EXPECT_EQ(FromQString(w().LabelSMSState->text()), Cz("Neodeslaná"));

    // That row sent from the memory.
    Focus(stored);
    ASSERT_TRUE(w().BtnSMSSend->isEnabled());
    w().BtnSMSSend->click();
    // AT+CMSS=4 sends from memory index 4, the record stored above.
    ASSERT_TRUE(RunUntil([&] { return HasCommand("AT+CMSS=4") && Done(); }, 20000)) << sim->Transcript().ToText();
    EXPECT_EQ(stored->GetState(), VTixSMS_stateSIMSent);
    EXPECT_EQ(Cell(model().rowOf(stored), 1), Cz("Odeslána"));
    EXPECT_EQ(FromQString(w().LabelSMSState->text()), Cz("Odeslána"));

    // New, the same number, "Ahoj", Send.
    w().BtnSMSNew->click();
    VTixSMSRecord* direct = w().focusedSMS();
    ASSERT_NE(direct, nullptr);
    w().EditSMStel->setText("+420777123456");
    w().MemoSMS->setFocus();
    KeyClicks(w().MemoSMS, "Ahoj");
    w().BtnSMSSend->click();
    ASSERT_TRUE(RunUntil([&] { return HasCommand("AT+CMGS=18") && Done(); }, 20000)) << sim->Transcript().ToText();
    EXPECT_NE(sim->Transcript().Stream(ModemSim::TDirection::Received).find("0011000C912470772143650000A90441F45B0D\x1A"),
              std::string::npos);
    // Exactly one PC row may remain, and it must be Sent. It is searched for by its place text
    // because the direct pointer may no longer be valid.
    int pcRows = 0;
    for (int r = 0; r < model().rowCount(); ++r)
        if (Cell(r, 0).find("PC") != std::string::npos) {
            ++pcRows;
            EXPECT_EQ(Cell(r, 1), Cz("Odeslána"));
        }
    // (The handler joins the sent draft with the record it made of the
    // PDU: `direct` may be gone.)
    EXPECT_EQ(pcRows, 1);

    // Both PDUs the device sent, read by an independent codec.
    const std::vector<std::string> sent = SentLog();
    // The first entry comes from the memory send and the second from the direct send. The
    // python-gammu check below depends on this order: Zkouska, then Ahoj.
    ASSERT_EQ(sent.size(), 2u);
    // A message from the network: shown without a click.
    sim->RunScriptLine(std::string("at 0 deliver ") + kCau);
    ASSERT_TRUE(RunUntil([&] { return list().getSMSByIndex("SM", 5) && Cell(model().rowOf(list().getSMSByIndex("SM", 5)), 2) == "Cau"; },
                         20000))
        << sim->Transcript().ToText();
    EXPECT_TRUE(sim->Transcript().WaitForSent("+CMTI: \"SM\",5", 0));
    VTixSMSRecord* cau = list().getSMSByIndex("SM", 5);
    EXPECT_EQ(Cell(model().rowOf(cau), 0), "5: SM");
    EXPECT_EQ(Cell(model().rowOf(cau), 1), Cz("Přijatá"));

    // Rows 1 and 5 deleted.
    ASSERT_TRUE(RunUntil([&] { return Done(); }, 10000));
    VTixSMSRecord* first = list().getSMSByIndex("SM", 1);
    Focus(first);
    // Select with Rows adds the delivered message's row to the one Focus selected, so Delete acts
    // on two rows.
    w().ListSMSs->selectionModel()->select(model().index(model().rowOf(cau), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(w().BtnSMSDel->isEnabled());
    w().BtnSMSDel->click();
    // Both records become Deleting on the click itself. They leave the list only after the device
    // confirms AT+CMGD.
    EXPECT_EQ(first->GetState(), VTixSMS_state_Deleting);
    EXPECT_EQ(cau->GetState(), VTixSMS_state_Deleting);
    ASSERT_TRUE(RunUntil(
                    [&] {
                        return !list().getSMSByIndex("SM", 1) && !list().getSMSByIndex("SM", 5) && Done();
                    },
                    20000))
        << sim->Transcript().ToText();
    EXPECT_TRUE(HasCommand("AT+CMGD=1"));
    EXPECT_TRUE(HasCommand("AT+CMGD=5"));
    EXPECT_EQ(DeviceIndexes(), (std::vector<int>{2, 3, 4}));
    // Both marked rows gone: nothing marked, nothing in the editor.
    EXPECT_EQ(w().focusedSMS(), nullptr);
    EXPECT_TRUE(w().ListSMSs->selectionModel()->selectedRows().isEmpty());
    EXPECT_EQ(FromQString(w().MemoSMS->MemoText()), "");
    EXPECT_EQ(FromQString(w().LabelSMSState->text()), "");
    for (const std::string& row : Rows()) {
        EXPECT_EQ(row.find("1: SM"), std::string::npos) << row;
        EXPECT_EQ(row.find("5: SM"), std::string::npos) << row;
    }
    // Six rows existed (SM 1 to 5 and one PC row). Deleting two leaves 4.
    EXPECT_EQ(model().rowCount(), 4);

    // Last, as it may be skipped: the sent PDUs read by python-gammu.
    std::vector<std::string> lines;
    std::string why;
    // This check runs last because GTEST_SKIP ends the test. All earlier expectations have already
    // been checked when python-gammu is missing.
    if (GammuReads(sent, lines, why)) {
        // On a mismatch the first line is printed, which is usually the Python error.
        ASSERT_EQ(lines.size(), 2u) << (lines.empty() ? std::string() : lines[0]);
        const char* texts[2] = {"Zkouska", "Ahoj"};
        for (size_t i = 0; i < 2; ++i) {
            // The expected prefix is "number|text|". After it, gammu's re-encoding is compared
            // with the sent PDU minus its first two hex characters. They can match only if the
            // sent PDU's SMSC part is just its length octet.
            const std::string expected = std::string("+420777123456|") + texts[i] + "|";
            EXPECT_EQ(lines[i].substr(0, expected.size()), expected) << lines[i];
            // gammu's own SUBMIT of that number and text: our TPDU.
            EXPECT_EQ(lines[i].substr(expected.size()), sent[i].substr(2)) << lines[i];
        }
    } else
        GTEST_SKIP() << why;

}

TEST_F(SmsPageOnSim, Screenshots)
{
    Make(false);
    StartSim(ModemSim::TProfile::Builtin("tc35"));
    ASSERT_NO_FATAL_FAILURE(StartOnSim(QSize(640, 600)));
    ASSERT_NO_FATAL_FAILURE(Listed());
    // The beginner's level: the state column shown.
    FormOptions->RGroupAdvanced->SetItemIndex(0);
    FormOptions->RGroupAdvancedClick(nullptr);
    ASSERT_TRUE(list().GetShowSMSStateAsText());
    // A listed row is focused before New so that the draft replaces it as the focused record. Each
    // language pass then checks that the focus stayed on PC 1.
    Focus(list().getSMSByIndex("SM", 2));
    w().BtnSMSNew->click();
    w().EditSMStel->setText("+420777123456");
    w().MemoSMS->SetMemoText("Zkouska");
    RunFor(100);
    struct TShot {
        const char* language;
        const char* file;
        const char* send;
        const char* read;
        const char* length;
    };
    // The literal is split after \xC8 so the following "e" is not read as another hex digit of
    // that escape.
    for (const TShot& s : {TShot{"\xC8" "esky", "/sms_page_cs.png", "Odeslat", "Přečtená", "Délka:"},
                           TShot{"English", "/sms_page_en.png", "Send", "Read", "Length:"}}) {
        w().VTixLanguage1->SetCurrLanguage(s.language);
        RunFor(100);
        EXPECT_EQ(FromQString(w().BtnSMSSend->text()), Cz(s.send));
        EXPECT_TRUE(w().BtnSMSSend->isDefault());
        EXPECT_TRUE(w().BtnSMSSend->isEnabled());
        EXPECT_EQ(Cell(0, 1), Cz(s.read));
        const std::string length = Cz(s.length);
        // Only a prefix is compared because the label carries trailing spaces after its caption.
        EXPECT_EQ(FromQString(w().LabelSMSLen->text()).substr(0, length.size()), length);
        EXPECT_EQ(w().focusedSMS(), list().getSMSByIndex("PC", 1));
        // A nonzero width for section 1 confirms that the beginner's level shows the state column.
        EXPECT_GT(w().ListSMSs->header()->sectionSize(1), 0);
        const QImage shot = w().grab().toImage();
        ASSERT_FALSE(shot.isNull());
        // grab() returns device pixels. At a device pixel ratio of 2, for example, the image is
        // 1280 by 1200.
        EXPECT_EQ(shot.size(), QSize(640, 600) * w().devicePixelRatio());
        EXPECT_TRUE(shot.save(QString::fromStdString(std::string(ZELVITOR_TEST_BUILD_DIR) + s.file)));
    }
}
