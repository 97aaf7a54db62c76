// The SMS page of the real window on a device that answers a send late:
// the message shows as being sent while the result is awaited; without
// any answer in time it shows as failed with Send enabled again, and a
// second Send goes out; with the message's reference but its OK lost it
// shows as sent, and it goes once.
#include <QLabel>
#include <QPushButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/sms_memo.h"
#include "engine/perif_smss.h"
#include "sms/sms_list.h"
#include "sms/sms_list_model.h"
#include "sms/sms_storage.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/input_devices.h"

using namespace MainWindowTest;
using Platform::FromQString;

namespace {

struct SmsPageFaults : TMainWindowFixture {
    VTixSMSList& list() { return *w().VSMSList1; }
    VTixSMSListModel& model() { return *w().SMSListModel; }
    VPerifSMSs& smss() { return w().uniset->getHandlers().smss(); }
    std::string Cell(int row, int column) { return FromQString(model().data(model().index(row, column)).toString()); }
    std::string State() { return FromQString(w().LabelSMSState->text()); }
    size_t SentCount()
    {
        size_t n = 0;
        sim->WithDevice([&](ModemSim::TDevice& d) { n = d.sms.sent.size(); });
        return n;
    }
    int ProgramRows()
    {
        int n = 0;
        for (int r = 0; r < model().rowCount(); ++r)
            n += Cell(r, 0).find("PC") != std::string::npos;
        return n;
    }
    // The window on the device, its three messages listed, the SMS page shown.
    void StartOnTheSmsPage(const ModemSim::TProfile& p)
    {
        StartSim(p, false, true);
        ASSERT_NO_FATAL_FAILURE(StartOnSim(QSize(640, 600)));
        ASSERT_TRUE(RunUntilOnDeviceTime(
            [&] {
                const VTixSMSStorage* sm = list().getStorageByName("SM");
                return sm && sm->GetFirstRead() && !smss().isBusy() && model().rowCount() == 3;
            },
            60000))
            << sim->Transcript().ToText();
        w().PageControl1->setCurrentWidget(w().SheetSMS);
    }
    // A new message with `text` to +420777123456, typed and sent as the user does.
    void TypeAndSend(const QString& text)
    {
        w().BtnSMSNew->click();
        ASSERT_NE(w().focusedSMS(), nullptr);
        w().EditSMStel->setText("+420777123456");
        w().MemoSMS->setFocus();
        TestSupport::KeyClicks(w().MemoSMS, text);
        ASSERT_TRUE(w().BtnSMSSend->isEnabled());
        w().BtnSMSSend->click();
    }
    // The one message the program wrote shows sent, with its text.
    void ExpectOwnRowSent(const std::string& text)
    {
        ASSERT_EQ(ProgramRows(), 1);
        for (int r = 0; r < model().rowCount(); ++r)
            if (Cell(r, 0).find("PC") != std::string::npos) {
                EXPECT_EQ(Cell(r, 1), Cz("Odeslána"));
                EXPECT_EQ(Cell(r, 2), text);
            }
    }
};

}  // namespace

TEST_F(SmsPageFaults, LostSendResultShowsTheMessageFailedAndSendWorksAgain)
{
    Make(false);
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    // Reference and result come only after the handler stopped waiting.
    p.faults.push_back("+CMGS= late 45000 x1");
    ASSERT_NO_FATAL_FAILURE(StartOnTheSmsPage(p));
    w().BtnSMSNew->click();
    VTixSMSRecord* draft = w().focusedSMS();
    ASSERT_NE(draft, nullptr);
    w().EditSMStel->setText("+420777123456");
    w().MemoSMS->setFocus();
    TestSupport::KeyClicks(w().MemoSMS, "Ahoj");
    ASSERT_TRUE(w().BtnSMSSend->isEnabled());
    w().BtnSMSSend->click();
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return SentCount() == 1; }, 30000)) << sim->Transcript().ToText();
    // Awaiting the result: shown being sent, not to be sent again.
    ASSERT_TRUE(RunForDeviceTime(20000));
    EXPECT_EQ(State(), Cz("Posílá se..."));
    EXPECT_FALSE(w().BtnSMSSend->isEnabled());
    EXPECT_FALSE(w().BtnSMSDel->isEnabled());

    // No result: the send failed, the page says so and offers Send again.
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return draft->GetState() == VTixSMS_stateSendFailed; }, 60000))
        << sim->Transcript().ToText();
    RunFor(50);
    EXPECT_EQ(w().focusedSMS(), draft);
    EXPECT_EQ(State(), Cz("Chyba odeslání"));
    EXPECT_EQ(Cell(model().rowOf(draft), 1), Cz("Chyba odeslání"));
    EXPECT_EQ(ProgramRows(), 1);
    EXPECT_TRUE(w().BtnSMSSend->isEnabled());
    EXPECT_TRUE(w().BtnSMSDel->isEnabled());
    EXPECT_EQ(FromQString(w().MemoSMS->MemoText()), "Ahoj");

    // Send again: it goes, and the page shows it sent.
    w().BtnSMSSend->click();
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return SentCount() == 2 && !smss().getMySMS() && !smss().isBusy(); },
                                     30000))
        << sim->Transcript().ToText();
    RunFor(50);
    ExpectOwnRowSent("Ahoj");
}

TEST_F(SmsPageFaults, AReferenceWithoutItsOkShowsTheMessageSentAndItGoesOnce)
{
    Make(false);
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.faults.push_back("+CMGS= nofinal x1");
    ASSERT_NO_FATAL_FAILURE(StartOnTheSmsPage(p));
    ASSERT_NO_FATAL_FAILURE(TypeAndSend("Ahoj"));
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return SentCount() == 1; }, 30000)) << sim->Transcript().ToText();

    // The OK never comes: after a short wait the message shows sent, once.
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return !smss().getMySMS() && !smss().isBusy(); }, 10000))
        << sim->Transcript().ToText();
    ASSERT_TRUE(RunForDeviceTime(60000));
    ExpectOwnRowSent("Ahoj");
    EXPECT_EQ(SentCount(), 1u);
    int sends = 0;
    for (const auto& c : sim->Transcript().Commands())
        sends += c.rfind("AT+CMGS=", 0) == 0;
    EXPECT_EQ(sends, 1) << sim->Transcript().ToText();
}

// A send whose result comes 20 s late: the message is one row while its result is awaited ("Posílá se...") and
// after it ("Odeslána"), the row the page showed it in.
TEST_F(SmsPageFaults, ASendWhoseResultComesLateIsOneRowThroughout)
{
    Make(false);
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.faults.push_back("+CMGS=* late 20000");
    ASSERT_NO_FATAL_FAILURE(StartOnTheSmsPage(p));
    const int rowsBefore = model().rowCount();
    w().BtnSMSNew->click();
    VTixSMSRecord* draft = w().focusedSMS();
    ASSERT_NE(draft, nullptr);
    w().EditSMStel->setText("+420777123456");
    w().MemoSMS->setFocus();
    TestSupport::KeyClicks(w().MemoSMS, QStringLiteral("Pozdrav z PC"));
    w().BtnSMSSend->click();
    // The most rows the message had at any pass of the window.
    int most = 0;
    const auto watch = [&] {
        int n = 0;
        for (int r = 0; r < model().rowCount(); ++r)
            n += Cell(r, 2) == "Pozdrav z PC";
        most = std::max(most, n);
    };
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return watch(), SentCount() == 1; }, 30000)) << sim->Transcript().ToText();
    const int64_t went = sim->NowMs();
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return watch(), sim->NowMs() >= went + 15000; }, 30000));
    ASSERT_TRUE(smss().isSendOutstanding());
    EXPECT_EQ(Cell(model().rowOf(draft), 1), Cz("Posílá se..."));
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return watch(), !smss().isSendOutstanding() && !smss().isBusy(); }, 30000))
        << sim->Transcript().ToText();
    EXPECT_EQ(most, 1);
    EXPECT_EQ(model().rowOf(draft), rowsBefore);
    EXPECT_EQ(Cell(rowsBefore, 1), Cz("Odeslána"));
    EXPECT_EQ(model().rowCount(), rowsBefore + 1);
}

// A send while the signal answers 2-6 s late and the device still works
// through polls sent before: the send goes after them, and nothing is
// written between its command and the end of its PDU.
TEST_F(SmsPageFaults, ASendWhileTheSignalAnswersLateGoesAloneAfterTheQueuedPolls)
{
    Make(false);
    ASSERT_NO_FATAL_FAILURE(StartOnTheSmsPage(ModemSim::TProfile::Builtin("tc35")));
    sim->AddFault("+CSQ late 2000-6000");
    const size_t from = sim->Transcript().Size();
    const auto polls = [&] {
        int n = 0;
        for (const auto& e : sim->Transcript().Entries())
            n += e.direction == ModemSim::TDirection::Received && e.data.find("AT+CSQ") != std::string::npos;
        return n;
    };
    const int before = polls();
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return polls() >= before + 2; }, 60000)) << sim->Transcript().ToText();
    ASSERT_NO_FATAL_FAILURE(TypeAndSend("Ahoj"));
    ASSERT_TRUE(RunUntilOnDeviceTime([&] { return SentCount() == 1 && !smss().getMySMS() && !smss().isBusy(); },
                                     60000))
        << sim->Transcript().ToText();
    RunFor(50);
    ExpectOwnRowSent("Ahoj");
    // What the program wrote from the send's command to the PDU's end.
    std::string written;
    for (const auto& e : sim->Transcript().Entries())
        if (e.direction == ModemSim::TDirection::Received)
            written += e.data;
    const size_t send = written.find("AT+CMGS=");
    ASSERT_NE(send, std::string::npos);
    const size_t end = written.find('\x1A', send);
    ASSERT_NE(end, std::string::npos) << ModemSim::TTranscript::Escape(written.substr(send));
    const std::string between = written.substr(send, end - send);
    EXPECT_EQ(between.find("AT", 1), std::string::npos) << ModemSim::TTranscript::Escape(between);
    EXPECT_EQ(between.find('\x1B'), std::string::npos) << ModemSim::TTranscript::Escape(between);
    // Every poll the device had taken before the send was answered first.
    const auto entries = sim->Transcript().Entries();
    int taken = 0, answered = 0;
    for (size_t i = from; i < entries.size(); ++i) {
        if (entries[i].direction == ModemSim::TDirection::Command && entries[i].data.rfind("AT+CMGS=", 0) == 0)
            break;
        taken += entries[i].direction == ModemSim::TDirection::Command && entries[i].data == "AT+CSQ";
        answered += entries[i].direction == ModemSim::TDirection::Sent &&
                    entries[i].data.find("+CSQ:") != std::string::npos;
    }
    EXPECT_EQ(answered, taken) << sim->Transcript().ToText();
}
