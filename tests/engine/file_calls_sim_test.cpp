// Ten minutes of device time with the fault soak's file mix between two
// linked stations: once a minute a small file is queued for the other
// station and Send pressed (failed files are queued again by it), a voice
// call to that station at 30 s is hung up at 38 s, and one dial is
// answered NO ANSWER and one data call loses its carrier. A data call is
// paid for by the minute: every data call the caller makes carries a file,
// and every file gets there in the end.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calls/list_item_file.h"
#include "calls/list_view_file.h"
#include "engine/perif_calls.h"
#include "engine/perif_csq.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_protikus.h"
#include "engine/perif_sending_file.h"
#include "phonebook/phonebook.h"
#include "platform/tick.h"
#include "tests/engine/data_calls.h"
#include "tests/engine/engine_on_sim.h"
#include "tests/engine/linked_stations.h"
#include "tests/support/files.h"

using EngineTest::Both;
using EngineTest::Numbered;
using EngineTest::RowsFree;
using EngineTest::RunBoth;
using EngineTest::TEngineOnSim;
using ModemSim::TProfile;
using W = VMainWindowLink;

namespace {

constexpr int kMinutes = 10;
constexpr int64_t kMinuteMs = 60000;
// After the last minute, time for the last file to go.
constexpr int64_t kDrainMs = 90000;
const char* const kCaller = "+420601000001";
const char* const kCallee = "+420601000002";

std::unique_ptr<TEngineOnSim> Station(TProfile profile, const std::string& inbox)
{
    profile.baud = 0;
    auto rig = std::make_unique<TEngineOnSim>(TEngineOnSim::OnDeviceTime(std::move(profile)));
    rig->skipIdleTime = true;
    rig->window.texts[W::EditPIN] = "0000";
    rig->window.answers = {W::IDYES};
    rig->window.tempDir = inbox;
    return rig;
}

void Boot(TEngineOnSim& rig)
{
    std::string error;
    ASSERT_TRUE(rig.Boot(&error)) << error;
    ASSERT_TRUE(rig.RunUntil([&] { return rig.Engine().getState() == 0 && RowsFree(rig) && !rig.Engine().getHandlers().isBusy(); },
                             60000))
        << rig.Engine().getMissing() << "\n" << rig.Sim().Transcript().ToText();
}

// Two linked stations on device time, the caller's files for the callee,
// whose user answers every call.
struct TStationPair {
    TestSupport::TempDir dir;
    std::unique_ptr<TEngineOnSim> caller, callee;

    explicit TStationPair(const char* tag, TProfile mine = Numbered("tc35", kCaller), bool carrierLine = false)
        : dir(tag)
    {
        Platform::SetTickOffset(0);
        std::filesystem::create_directory(dir.File("in"));
        caller = Station(std::move(mine), dir.File("in"));
        if (carrierLine)
            caller->UseTestPort();
        callee = Station(Numbered("m20", kCallee), dir.File("in"));
        ModemSim::TModemSim::Link(caller->Sim(), callee->Sim());
    }
    ~TStationPair() { Platform::SetTickOffset(0); }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(Boot(*caller));
        ASSERT_NO_FATAL_FAILURE(Boot(*callee));
    }
    VUniSET& Engine() { return caller->Engine(); }
    ModemSim::TTranscript& Transcript() { return caller->Sim().Transcript(); }
    void AnswerCalls()
    {
        VPerifCalls& called = callee->Engine().getHandlers().calls();
        for (int i = 0; i < VPerifCalls::RowCount; ++i)
            if (called.row(i).state == 6)
                called.setAnswerPending(true);
    }
    bool Run(const std::function<bool()>& until, int timeoutMs)
    {
        return RunBoth(*caller, *callee, [&] {
            AnswerCalls();
            return until();
        }, timeoutMs);
    }
    // A file of `bytes` queued for the callee and Send pressed: its row.
    VListItemFile* Queue(const std::string& bytes)
    {
        const std::string path = dir.File("a.bin");
        if (!TestSupport::WriteFile(path, bytes))
            return nullptr;
        Engine().addSendFile(path, kCallee);
        Engine().walkSendList(true);
        return Engine().getSendList().getItem(0);
    }
    bool Sent(VListItemFile* row, int timeoutMs)
    {
        return Run([&] { return row->getState() == 3 && RowsFree(*caller) && RowsFree(*callee); }, timeoutMs);
    }
    // The data calls of the caller's transcript from entry `from` on.
    TDataCalls CallsSince(size_t from)
    {
        auto entries = Transcript().Entries();
        entries.erase(entries.begin(), entries.begin() + std::ptrdiff_t(from));
        TDataCalls calls;
        calls.Feed(entries);
        calls.Finish();
        return calls;
    }
    std::string Both() { return EngineTest::Both(*caller, *callee); }
};

}  // namespace

TEST(FileCalls, NoDataCallWithoutAFileOverTenMinutesOfTheSoaksFileMix)
{
    Platform::SetTickOffset(0);
    TestSupport::TempDir dir("file-calls");
    std::filesystem::create_directory(dir.File("in"));
    TProfile mine = Numbered("tc35", kCaller);
    mine.faults = {"D answer NO ANSWER after 6000 x1", "link drop after 3000 x1"};
    auto caller = Station(mine, dir.File("in"));
    auto callee = Station(Numbered("m20", kCallee), dir.File("in"));
    ModemSim::TModemSim::Link(caller->Sim(), callee->Sim());
    ASSERT_NO_FATAL_FAILURE(Boot(*caller));
    ASSERT_NO_FATAL_FAILURE(Boot(*callee));
    VUniSET& engine = caller->Engine();
    VPerifCalls& calls = engine.getHandlers().calls();
    VPerifCalls& called = callee->Engine().getHandlers().calls();
    ModemSim::TTranscript& t = caller->Sim().Transcript();
    const size_t from = t.Size();
    const int64_t start = caller->Sim().NowMs();
    std::mt19937 random(20261212);

    // Runs both stations until device time `at` (from the start); the
    // callee's user answers every call.
    auto until = [&](int64_t at) {
        return RunBoth(*caller, *callee, [&] {
            for (int i = 0; i < VPerifCalls::RowCount; ++i)
                if (called.row(i).state == 6)
                    called.setAnswerPending(true);
            return caller->Sim().NowMs() - start >= at;
        }, int(kMinuteMs));
    };
    for (int n = 0; n < kMinutes; ++n) {
        const int64_t minute = n * kMinuteMs;
        ASSERT_TRUE(until(minute + 30000)) << n;
        ASSERT_TRUE(calls.dial(Platform::GetTickCount(), true, kCallee)) << n;
        ASSERT_TRUE(until(minute + 38000)) << n;
        calls.markForHangup();
        ASSERT_TRUE(until(minute + 45000)) << n;
        std::string bytes;
        for (int i = 0; i < 400 + n * 7; ++i)
            bytes += char(random());
        const std::string path = dir.File("file" + std::to_string(n) + ".bin");
        ASSERT_TRUE(TestSupport::WriteFile(path, bytes));
        engine.addSendFile(path, kCallee);
        engine.walkSendList(true);
    }
    ASSERT_TRUE(until(kMinutes * kMinuteMs + kDrainMs));

    const std::string trace = Both(*caller, *callee);
    auto entries = t.Entries();
    entries.erase(entries.begin(), entries.begin() + std::ptrdiff_t(from));
    TDataCalls dataCalls;
    dataCalls.Feed(entries);
    dataCalls.Finish();
    // Each file took a call of its own (the one that lost its carrier went
    // again with the next Send), and no call went without one.
    EXPECT_GE(dataCalls.Calls(), kMinutes) << trace;
    EXPECT_EQ(dataCalls.Empty(), 0) << "the first at " << (dataCalls.Empty() ? dataCalls.EmptyAt()[0] : 0) << " ms\n"
                                    << trace;
    // One dial was answered NO ANSWER: at most one more dial than calls.
    int dials = 0;
    for (const auto& e : entries)
        dials += e.direction == ModemSim::TDirection::Command && e.data.rfind("ATD", 0) == 0 && e.data.back() != ';';
    EXPECT_LE(dials, dataCalls.Calls() + 1) << trace;
    // Every file got there; the last walk dropped those sent before it.
    VListViewFile& list = engine.getSendList();
    for (int i = 0; i < list.getCount(); ++i)
        EXPECT_EQ(list.getItem(i)->getState(), 3) << list.getItem(i)->getPath() << "\n" << trace;
    EXPECT_TRUE(engine.getHandlers().protikus().getStations().empty()) << trace;
    EXPECT_TRUE(RowsFree(*caller)) << trace;
    Platform::SetTickOffset(0);
}

// A command of another handler waits for its answer when the data call
// connects (here a signal read the device echoes and never answers, the
// user dialling meanwhile). No command is answered during a data call, so
// that wait must not hold the call's exchange and its file back: the call
// carries the file, and no second call is needed.
TEST(FileCalls, AnotherHandlersWaitDoesNotKeepTheFileFromTheCall)
{
    TStationPair pair("file-call-wait");
    ASSERT_NO_FATAL_FAILURE(pair.Start());
    VPerifModem& m = pair.Engine().getHandlers();
    ModemSim::TTranscript& t = pair.Transcript();
    const size_t from = t.Size();

    pair.caller->Sim().AddFault("+CSQ noanswer x1");
    m.csq().requestRead();
    ASSERT_TRUE(pair.Run([&] { return t.WaitForCommand("AT+CSQ", 0, from) >= 0; }, 10000)) << t.ToText();
    ASSERT_TRUE(m.csq().isBusy());
    ASSERT_TRUE(m.calls().dial(Platform::GetTickCount(), false, kCallee));
    VListItemFile* row = pair.Queue(std::string(300, 'a'));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(pair.Sent(row, 60000)) << "file " << row->getState() << "\n" << pair.Both();

    const TDataCalls dataCalls = pair.CallsSince(from);
    EXPECT_EQ(dataCalls.Calls(), 1) << pair.Both();
    EXPECT_EQ(dataCalls.Empty(), 0) << pair.Both();
    int dials = 0;
    const auto entries = t.Entries();
    for (size_t i = from; i < entries.size(); ++i)
        dials += entries[i].direction == ModemSim::TDirection::Command && entries[i].data.rfind("ATD", 0) == 0;
    EXPECT_EQ(dials, 1) << pair.Both();
}

// Text in the middle of a data call is data: digits inside a report the
// device sends inband, and, while the port shows the carrier, a call-end
// text among the other station's bytes. The call goes on and carries its
// file, and nothing but frames and the escape goes into it.
TEST(FileCalls, CallEndTextsInsideTheCallAreData)
{
    const struct {
        const char* name;
        std::string bytes;
        bool carrierLine;  // the port shows DCD
    } cases[] = {
        {"a message report ending in 6", "\r\n+CMTI: \"SM\",26\r\n", false},
        {"a report ending in 3", "\r\n+CMTI: \"SM\",3\r\n", false},
        {"a message report, carrier shown", "\r\n+CMTI: \"SM\",26\r\n", true},
        {"NO CARRIER, carrier shown", "\r\nNO CARRIER\r\n", true},
        {"NO DIALTONE, carrier shown", "\r\nNO DIALTONE\r\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TStationPair pair("file-call-text", Numbered("tc35", kCaller), c.carrierLine);
        ASSERT_NO_FATAL_FAILURE(pair.Start());
        ModemSim::TTranscript& t = pair.Transcript();
        const size_t from = t.Size();
        VListItemFile* row = pair.Queue(std::string(200, 'a'));
        ASSERT_NE(row, nullptr);
        // Some blocks in, the text arrives between two frames.
        ASSERT_TRUE(pair.Run([&] { return row->getState() == 2; }, 30000)) << pair.Both();
        const int64_t at = pair.caller->Sim().NowMs() + 3000;
        ASSERT_TRUE(pair.Run([&] { return pair.caller->Sim().NowMs() >= at; }, 10000));
        ASSERT_EQ(row->getState(), 2) << pair.Both();
        pair.caller->Sim().InjectBytes(c.bytes);
        ASSERT_TRUE(pair.Sent(row, 90000)) << "file " << row->getState() << "\n" << pair.Both();

        const TDataCalls dataCalls = pair.CallsSince(from);
        EXPECT_EQ(dataCalls.Calls(), 1) << pair.Both();
        EXPECT_EQ(dataCalls.Empty(), 0) << pair.Both();
        bool online = false;
        const auto entries = t.Entries();
        for (size_t i = from; i < entries.size(); ++i) {
            const auto& e = entries[i];
            if (e.direction == ModemSim::TDirection::Sent && e.data.find("CONNECT") != std::string::npos)
                online = true;
            if (e.direction == ModemSim::TDirection::Event &&
                (e.data == "escape to command mode" || e.data == "call ended"))
                online = false;
            if (online && e.direction == ModemSim::TDirection::Received && !e.data.empty())
                EXPECT_TRUE((uint8_t(e.data[0]) & 0xF0) == 0x80 || e.data == "+++")
                    << "into the call at " << e.ms << " ms: " << ModemSim::TTranscript::Escape(e.data);
        }
    }
}

// A device that never answers the phone's activity leaves the call rows
// unknown after the start; once the poll is given up they count as free,
// and a file's data call goes.
TEST(FileCalls, AnActivityPollNeverAnsweredDoesNotKeepTheFileBack)
{
    TProfile mine = Numbered("tc35", kCaller);
    mine.faults = {"+CPAS noanswer"};
    TStationPair pair("file-call-cpas", mine);
    ASSERT_NO_FATAL_FAILURE(pair.Start());
    const size_t from = pair.Transcript().Size();
    VListItemFile* row = pair.Queue(std::string(100, 'a'));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(pair.Sent(row, 60000)) << "file " << row->getState() << "\n" << pair.Both();
    const TDataCalls dataCalls = pair.CallsSince(from);
    EXPECT_EQ(dataCalls.Calls(), 1) << pair.Both();
    EXPECT_EQ(dataCalls.Empty(), 0) << pair.Both();
}

// A file queued while an entry is being written: the entry's read-back
// (one short command) goes before the data call, not after its seconds.
TEST(FileCalls, AnEntrysReadBackGoesBeforeTheDataCall)
{
    TStationPair pair("file-call-readback");
    ASSERT_NO_FATAL_FAILURE(pair.Start());
    VPerifPhonebook& pb = pair.Engine().getHandlers().phonebook();
    ModemSim::TTranscript& t = pair.Transcript();
    ASSERT_TRUE(pair.caller->RunUntil([&] { return pb.isReady() && !pb.isBusy(); }, 60000)) << t.ToText();
    const size_t from = t.Size();

    VTixPhoneBookRecord* entry = pb.getPhonebook().storageAt(0)->findRecord(2, false);
    ASSERT_NE(entry, nullptr);
    entry->setEditedText("Petr Novy");
    entry->markPending(false);
    // The file is queued while the write is on its way.
    ASSERT_TRUE(pair.caller->RunUntil([&] { return pb.isBusy(); }, 10000)) << t.ToText();
    VListItemFile* row = pair.Queue(std::string(50, 'a'));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(pair.Run([&] { return row->getState() == 3 && RowsFree(*pair.caller) && pb.isReady(); }, 60000))
        << "file " << row->getState() << "\n" << pair.Both();
    const auto entries = t.Entries();
    auto first = [&](const std::string& prefix) {
        for (size_t i = from; i < entries.size(); ++i)
            if (entries[i].direction == ModemSim::TDirection::Command && entries[i].data.rfind(prefix, 0) == 0)
                return int(i);
        return -1;
    };
    const int write = first("AT+CPBW=2,");
    const int readBack = first("AT+CPBR=2");
    const int dial = first("ATD+420601000002");
    ASSERT_GE(write, 0) << t.ToText();
    ASSERT_GE(readBack, 0) << t.ToText();
    ASSERT_GE(dial, 0) << t.ToText();
    EXPECT_LT(readBack, dial) << t.ToText();
}

// A file queued while the phonebook reads its memories again (as after a
// reset): the data call goes before the reads of the other memories,
// which follow it.
TEST(FileCalls, AFileGoesBeforeTheReadsOfTheOtherMemories)
{
    TStationPair pair("file-call-reads");
    ASSERT_NO_FATAL_FAILURE(pair.Start());
    VPerifPhonebook& pb = pair.Engine().getHandlers().phonebook();
    ModemSim::TTranscript& t = pair.Transcript();
    ASSERT_TRUE(pair.Run([&] { return pb.isReady() && !pb.isBusy(); }, 60000)) << t.ToText();
    const size_t from = t.Size();
    pb.getPhonebook().clear();
    ASSERT_TRUE(pair.Run([&] { return t.WaitForCommand("AT+CPBR=1,250", 0, from) >= 0; }, 60000)) << t.ToText();
    VListItemFile* row = pair.Queue(std::string(50, 'a'));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(pair.Run([&] { return row->getState() == 3 && RowsFree(*pair.caller) && pb.isReady(); }, 90000))
        << "file " << row->getState() << "\n" << pair.Both();
    const int dial = t.WaitForCommand("ATD+420601000002", 0, from);
    const int otherMemory = t.WaitForCommand("AT+CPBS=\"ME\"", 0, from);
    ASSERT_GE(dial, 0) << t.ToText();
    ASSERT_GE(otherMemory, 0) << t.ToText();
    EXPECT_LT(dial, otherMemory) << t.ToText();
}

// A call of more than ten seconds: after its escape the hang-up still goes first, before any poll, so the
// paid call ends at once.
TEST(FileCalls, AfterALongCallTheHangUpGoesBeforeThePolls)
{
    TStationPair pair("file-call-long");
    ASSERT_NO_FATAL_FAILURE(pair.Start());
    pair.caller->window.checked[W::CheckTestSignal] = true;
    ModemSim::TTranscript& t = pair.Transcript();
    const size_t from = t.Size();
    VListItemFile* row = pair.Queue(std::string(1500, 'b'));
    ASSERT_NE(row, nullptr);
    ASSERT_TRUE(pair.Sent(row, 120000)) << "file " << row->getState() << "\n" << pair.Both();
    const auto entries = t.Entries();
    int64_t connected = -1, escaped = -1;
    std::string after;
    for (size_t i = from; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (connected < 0 && e.direction == ModemSim::TDirection::Sent && e.data.find("CONNECT") != std::string::npos)
            connected = e.ms;
        if (escaped < 0 && e.direction == ModemSim::TDirection::Event && e.data == "escape to command mode")
            escaped = e.ms;
        else if (escaped >= 0 && after.empty() && e.direction == ModemSim::TDirection::Command)
            after = e.data;
    }
    ASSERT_GT(connected, 0) << pair.Both();
    EXPECT_GT(escaped - connected, 10000) << "the call was too short to show it";
    EXPECT_EQ(after, "ATH") << pair.Both();
}

// "Odebrat" on a row while a station's files go over (two M20s): the file
// being sent at 29 % with one behind it, or a queued file between two. The
// others of the station go in the same call, without another "Odeslat",
// and arrive whole; no call follows.
TEST(FileCalls, RemovingARowLeavesTheOtherFilesOfItsStationGoing)
{
    const struct {
        std::vector<int> sizes;
        int removed;
    } cases[] = {{{8000, 3000}, 0}, {{2000, 1000, 1500}, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.removed);
        TStationPair pair("file-call-remove", Numbered("m20", kCaller));
        ASSERT_NO_FATAL_FAILURE(pair.Start());
        std::vector<std::string> contents;
        for (size_t i = 0; i < c.sizes.size(); ++i) {
            std::mt19937 random(20260101u + uint32_t(i));
            contents.emplace_back();
            for (int b = 0; b < c.sizes[i]; ++b)
                contents.back() += char(random());
            ASSERT_TRUE(TestSupport::WriteFile(pair.dir.File("file" + std::to_string(i)), contents.back()));
            pair.Engine().addSendFile(pair.dir.File("file" + std::to_string(i)), kCallee);
        }
        VListViewFile& list = pair.Engine().getSendList();
        pair.Engine().walkSendList(true);
        const size_t from = pair.Transcript().Size();
        VListItemFile* first = list.getItem(0);
        ASSERT_TRUE(pair.Run([&] { return first->getState() == 2 && first->getProgress() * 100 >= 29 * c.sizes[0]; },
                             600000))
            << pair.Both();
        list.tick();
        pair.Engine().removeSendFile(c.removed);
        VListItemFile* last = list.getItem(list.getCount() - 1);
        ASSERT_TRUE(pair.Sent(last, 600000)) << "the last file " << last->getState() << "\n" << pair.Both();
        const int64_t sentAt = pair.caller->Sim().NowMs();
        ASSERT_TRUE(pair.Run([&] { return pair.caller->Sim().NowMs() >= sentAt + 60000; }, 90000));
        VListViewFile& in = pair.callee->Engine().getReceivedList();
        ASSERT_EQ(in.getCount(), int(c.sizes.size()) - (c.removed ? 1 : 0));
        for (int i = 0; i < in.getCount(); ++i) {
            const std::string name = in.getItem(i)->getPath(), saved = pair.dir.File("saved-" + name);
            ASSERT_TRUE(in.getItem(i)->save(saved)) << name;
            EXPECT_TRUE(TestSupport::ReadFile(saved) == contents[size_t(name.back() - '0')]) << name << " differs";
        }
        EXPECT_EQ(pair.CallsSince(from).Calls(), 1) << pair.Both();
        EXPECT_TRUE(pair.Engine().getHandlers().protikus().getStations().empty());
    }
}
