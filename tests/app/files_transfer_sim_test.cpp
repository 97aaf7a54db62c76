// The file-transfer page of the real window on a simulated M20, with a
// second station (an engine on its own simulated M20 that answers every
// call) linked to it by data calls, driven as the user does: files chosen
// with "Nový", the number typed, "Odeslat" pressed, a row selected and
// "Odebrat" pressed while the files go. Removing a row never strands the
// files still queued for the same station: they go in the same call.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calls/list_item_file.h"
#include "calls/list_view_file.h"
#include "engine/perif_calls.h"
#include "engine/perif_protikus.h"
#include "tests/app/fault_soak_station.h"
#include "tests/app/main_window_fixture.h"
#include "tests/engine/data_calls.h"
#include "tests/support/device_time.h"
#include "tests/support/phonebook_pause.h"

using namespace MainWindowTest;
using Platform::FromQString;

namespace {

const char* const kMine = "+420601000001";
const char* const kOther = "+420601000002";

std::string RandomBytes(int n, uint32_t seed)
{
    std::mt19937 random(seed);
    std::string bytes;
    for (int i = 0; i < n; ++i)
        bytes += char(random());
    return bytes;
}

struct FilesTransferOnSim : TMainWindowFixture {
    std::unique_ptr<Soak::TStation> other;
    TestSupport::TClockSkipper skipper;
    std::vector<std::string> contents;

    // The window on its M20, the other station on its own, both ready.
    void StartBoth()
    {
        Make(false);
        // "Yes" to the PIN question, "No" to anything else.
        w().VTixAppInfo1->SetMessageBoxResponder([this](const std::string&, const std::string& text, unsigned flags) {
            boxes.push_back({text, flags});
            return text.find("PIN") != std::string::npos ? MsgBox::IDYES : MsgBox::IDNO;
        });
        // Linked before they start: a device takes its link when it starts.
        ModemSim::TSimOptions mine;
        mine.profile = ModemSim::TProfile::Builtin("m20");
        mine.profile.ownNumber = kMine;
        mine.profile.baud = 0;
        mine.clock = TestSupport::DeviceClock();
        sim = std::make_unique<ModemSim::TModemSim>(mine);
        ModemSim::TSimOptions options;
        options.profile = ModemSim::TProfile::Builtin("m20");
        options.profile.ownNumber = kOther;
        options.profile.baud = 0;
        options.clock = TestSupport::DeviceClock();
        QDir().mkpath(QString::fromStdString(home + "/inbox"));
        other = std::make_unique<Soak::TStation>(options, home + "/inbox/");
        ModemSim::TModemSim::Link(*sim, *other->sim);
        std::string error;
        ASSERT_TRUE(sim->Start(&error)) << error;
        ASSERT_TRUE(other->Open(error)) << error;
        ASSERT_NO_FATAL_FAILURE(StartOnSim(QSize(1000, 700), "[Project]\r\nPIN=0000\r\n"));
        ASSERT_TRUE(Run([&] {
            return FromQString(w().ShapeProgress->toolTip()) == Cz("Připraven") && other->engine->getState() == 0;
        }, 120000))
            << Both();
        w().PageControl1->setCurrentWidget(w().SheetFiles);
    }
    void TearDown() override
    {
        // The window goes first: its port and device, then the station.
        window.reset();
        QCoreApplication::processEvents();
        other.reset();
        TMainWindowFixture::TearDown();
    }
    // The event loop (the window ticks itself) with the other station's
    // ticks, on device time, until cond holds.
    bool Run(const std::function<bool()>& cond, int timeoutMs)
    {
        QElapsedTimer timer, tick;
        timer.start();
        tick.start();
        while (!cond()) {
            if (timer.elapsed() > timeoutMs)
                return cond();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (tick.elapsed() >= 10) {
                tick.restart();
                other->Tick(Platform::GetTickCount());
                PassPhonebookPause();
                TestSupport::PassPhonebookPause(other->engine->getHandlers());
                skipper.Skip({sim.get(), other->sim.get()});
            }
            QThread::msleep(1);
        }
        return true;
    }
    std::string Both()
    {
        return "mine:\n" + sim->Transcript().ToText() + "\nthe other:\n" + other->sim->Transcript().ToText();
    }
    // "Nový" with the file of `size` bytes chosen in the dialog.
    void Choose(int size)
    {
        const std::string path = home + "/out/file" + std::to_string(contents.size()) + ".bin";
        contents.push_back(RandomBytes(size, 20261214u + uint32_t(contents.size())));
        WriteFile(path, contents.back());
        w().RunFilesDialog = [path](TFormMain::TFileDialogSetup&, std::vector<std::string>& chosen) {
            chosen = {path};
            return true;
        };
        w().BtnFilesNew->click();
    }
    VListViewFile& sendList() { return w().uniset->getSendList(); }
    QAbstractItemModel& outRows() { return *w().ListFilesOut->model(); }
    // The state column of a row of the send list's view.
    std::string StateOf(int row) { return FromQString(outRows().index(row, 2).data().toString()); }
    // The row showing that file; -1 none.
    int RowOf(int file)
    {
        const std::string name = "file" + std::to_string(file) + ".bin";
        for (int r = 0; r < outRows().rowCount(); ++r)
            if (FromQString(outRows().index(r, 0).data().toString()).find(name) != std::string::npos)
                return r;
        return -1;
    }
    // The row selected and "Odebrat" pressed.
    void Remove(int file)
    {
        const int row = RowOf(file);
        ASSERT_GE(row, 0);
        w().ListFilesOut->selectionModel()->select(outRows().index(row, 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        w().BtnFilesDel->click();
    }
    // The row of the send list (not the view) of that file.
    VListItemFile* Item(int file)
    {
        const std::string name = "/file" + std::to_string(file) + ".bin";
        for (int i = 0; i < sendList().getCount(); ++i)
            if (sendList().getItem(i)->getPath().find(name) != std::string::npos)
                return sendList().getItem(i);
        return nullptr;
    }
    // The other station received the file whole.
    void ExpectArrived(int file)
    {
        const std::string name = "file" + std::to_string(file) + ".bin";
        VListViewFile& in = other->engine->getReceivedList();
        for (int i = 0; i < in.getCount(); ++i) {
            VListItemFile* received = in.getItem(i);
            if (received->getPath() != name)
                continue;
            EXPECT_EQ(received->getState(), 7) << name;
            const std::string target = home + "/saved-" + name;
            ASSERT_TRUE(received->save(target)) << name;
            EXPECT_TRUE(ReadFile(target) == contents[size_t(file)]) << name << " differs";
            return;
        }
        ADD_FAILURE() << name << " did not arrive";
    }
    int Received() { return other->engine->getReceivedList().getCount(); }
    bool CallsOver()
    {
        const VPerifCalls& a = w().uniset->getHandlers().calls();
        const VPerifCalls& b = other->engine->getHandlers().calls();
        for (int i = 0; i < VPerifCalls::RowCount; ++i)
            if (a.row(i).state != 0 || b.row(i).state != 0)
                return false;
        return w().uniset->getMode() == 0;
    }
    // The call over and a minute more: no call follows.
    bool Over()
    {
        if (!Run([&] { return CallsOver(); }, 120000))
            return false;
        const int64_t end = sim->NowMs() + 60000;
        return Run([&] { return sim->NowMs() >= end; }, 90000);
    }
    TDataCalls DataCalls()
    {
        TDataCalls calls;
        calls.Feed(sim->Transcript().Entries());
        calls.Finish();
        return calls;
    }
};

}  // namespace

// 8000 bytes going, 3000 behind them for the same station; at 29 % the
// first row is removed: it goes on to its end, and the second follows in
// the same call without another "Odeslat".
TEST_F(FilesTransferOnSim, RemovingTheFileBeingSentLeavesTheNextGoingInTheSameCall)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    w().EditNumber->setText(QString::fromLatin1(kOther));
    Choose(8000);
    Choose(3000);
    w().BtnSendFiles->click();
    VListItemFile* first = Item(0);
    VListItemFile* second = Item(1);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(Run([&] { return first->getState() == 2 && first->getProgress() >= 8000 * 29 / 100; }, 120000))
        << Both();
    EXPECT_EQ(StateOf(RowOf(1)), Cz("Připraven"));
    ASSERT_NO_FATAL_FAILURE(Remove(0));
    ASSERT_TRUE(Run([&] { return RowOf(0) < 0; }, 5000));
    ASSERT_TRUE(Run([&] { return second->getState() == 3; }, 180000))
        << "second file " << second->getState() << "\n" << Both();
    ASSERT_TRUE(Over()) << Both();
    ASSERT_EQ(outRows().rowCount(), 1);
    EXPECT_EQ(StateOf(0), Cz("Odeslán"));
    EXPECT_EQ(Received(), 2);
    ExpectArrived(0);
    ExpectArrived(1);
    const TDataCalls calls = DataCalls();
    EXPECT_EQ(calls.Calls(), 1) << Both();
    EXPECT_EQ(calls.Empty(), 0) << Both();
    EXPECT_TRUE(w().uniset->getHandlers().protikus().getStations().empty());
}

// Three files for the station; while the first goes, the second (queued,
// not being sent) is removed: the first and the third still go, in the
// same call.
TEST_F(FilesTransferOnSim, RemovingAQueuedFileLeavesTheOthersGoing)
{
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    w().EditNumber->setText(QString::fromLatin1(kOther));
    Choose(2000);
    Choose(1000);
    Choose(1500);
    w().BtnSendFiles->click();
    VListItemFile* first = Item(0);
    VListItemFile* third = Item(2);
    ASSERT_TRUE(Run([&] { return first->getState() == 2 && first->getProgress() > 0; }, 120000)) << Both();
    ASSERT_NO_FATAL_FAILURE(Remove(1));
    ASSERT_TRUE(Run([&] { return RowOf(1) < 0; }, 5000));
    ASSERT_TRUE(Run([&] { return third->getState() == 3; }, 180000))
        << "third file " << third->getState() << "\n" << Both();
    ASSERT_TRUE(Over()) << Both();
    EXPECT_EQ(first->getState(), 3);
    ASSERT_EQ(outRows().rowCount(), 2);
    EXPECT_EQ(StateOf(0), Cz("Odeslán"));
    EXPECT_EQ(StateOf(1), Cz("Odeslán"));
    EXPECT_EQ(Received(), 2);
    ExpectArrived(0);
    ExpectArrived(2);
    const TDataCalls calls = DataCalls();
    EXPECT_EQ(calls.Calls(), 1) << Both();
    EXPECT_EQ(calls.Empty(), 0) << Both();
}
