#include "tests/app/fault_soak.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <random>

#include "app/app_info.h"
#include "app/form_main.h"
#include "app/form_main_controls.h"
#include "app/form_options.h"
#include "app/radio_group.h"
#include "app/sms_memo.h"
#include "calls/list_item_file.h"
#include "calls/list_view_file.h"
#include "engine/perif_active.h"
#include "engine/perif_cala.h"
#include "engine/perif_calls.h"
#include "engine/perif_cclk.h"
#include "engine/perif_cgmi.h"
#include "engine/perif_cgmm.h"
#include "engine/perif_cmee.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_creg.h"
#include "engine/perif_csq.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_power.h"
#include "engine/perif_protikus.h"
#include "engine/perif_receiving_file.h"
#include "engine/perif_sending_file.h"
#include "engine/perif_smss.h"
#include "engine/uniset.h"
#include "engine/unanswered_limit.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_record.h"
#include "phonebook/phonebook_storage.h"
#include "platform/codepage.h"
#include "platform/qt/qt_text.h"
#include "platform/tick.h"
#include "serial/vtscomm32.h"
#include "sms/sms_list.h"
#include "sms/sms_list_model.h"
#include "sms/sms_record.h"
#include "tests/app/fault_soak_faults.h"
#include "tests/app/fault_soak_log.h"
#include "tests/app/fault_soak_station.h"
#include "tests/modemsim/modem_sim.h"
#include "tests/support/config_home.h"
#include "tests/support/device_time.h"
#include "tests/support/input_devices.h"
#include "tests/support/phonebook_pause.h"

namespace Soak {

namespace {

const char* const kOwnNumber = "+420601000001";
const char* const kStation = "+420601000002";
const char* const kSmsTo = "+420777123456";
// The faulty device's card asks for this PIN, at the start and after its reset.
const char* const kPin = "2468";
constexpr int64_t kMinuteMs = 60000;
// Start-up on the faulty device, before the user begins.
constexpr int64_t kStartUpMs = 240000;
// After the drain, how long the end may wait for every handler to be ready
// again: a command given up for not being answered waits out its pause of
// a minute (a late answer does not end it), then goes again with what
// waited behind it.
constexpr int64_t kSettleMs = TUnansweredLimit::PauseMs + 30000;

// ---- The device and its faults --------------------------------------

// The faults of every moment; the lasting ones (TLastingFaults) are set
// while the user acts.
ModemSim::TProfile FaultyDevice(uint32_t seed)
{
    ModemSim::TProfile p = ModemSim::TProfile::Builtin("tc35");
    p.ownNumber = kOwnNumber;
    // A card that locks every other command until its PIN comes: a reset
    // shows as every command failing.
    p.sim = ModemSim::TSimCard::Pin;
    p.pin = kPin;
    p.pinLocksAll = true;
    p.smsMemories = {{"SM", 30}, {"ME", 100}};
    p.faultSeed = seed;
    p.faults = {
        // One dial answered NO ANSWER, one data call's carrier dropped
        // without a word, a memory the device does not switch to.
        "D answer NO ANSWER after 6000 x1",
        "link drop after 3000 x1",
        "+CPMS=\"ME\"* nochange",
        // Empty slots answered with a bare OK.
        "+CMGR= bareok 30%",
        // 2 % refused, 5 % without a final result, 5 % late by 1-5 s.
        "+CMG* answer +CMS ERROR: 500 1%",
        "+CPB* answer +CME ERROR: 100 1%",
        "* answer ERROR 1%",
        "* nofinal 5%",
        "* late 1000-5000 5%",
    };
    return p;
}

// ---- Handlers' readiness ---------------------------------------------

struct TReadiness {
    const char* name;
    bool (*ready)(VPerifModem&);
    bool ofDataCall = false;  // works in a data call
};

const TReadiness kReadiness[] = {
    {"link watcher", [](VPerifModem& m) { return m.active().isSettled(); }},
    {"power", [](VPerifModem& m) { return m.power().isFullPower(); }},
    {"error mode", [](VPerifModem& m) { return m.cmee().isKnown(); }},
    {"maker", [](VPerifModem& m) { return m.cgmi().isIdentified(); }},
    {"model", [](VPerifModem& m) { return m.cgmm().isIdentified(); }},
    {"SIM PIN", [](VPerifModem& m) { return m.cpin().isReady(); }},
    {"operator", [](VPerifModem& m) { return m.cops().hasOperator(); }},
    {"registration", [](VPerifModem& m) { return m.creg().isRegistered(); }},
    {"signal", [](VPerifModem& m) { return m.csq().isKnown(); }},
    {"clock", [](VPerifModem& m) { return m.cclk().isResolved(); }},
    {"alarm", [](VPerifModem& m) { return m.cala().isResolved(); }},
    {"calls", [](VPerifModem& m) { return m.calls().isSettled(); }, true},
    {"SMS", [](VPerifModem& m) { return m.smss().isInitialised(); }},
    {"remote station", [](VPerifModem& m) { return m.protikus().isSettled(); }, true},
    {"file sender", [](VPerifModem& m) { return m.sendingFile().isSettled(); }, true},
    {"file receiver", [](VPerifModem& m) { return m.receivingFile().isIdle(); }, true},
    {"phonebook", [](VPerifModem& m) { return m.phonebook().isReady(); }},
};

struct TReadyWatch {
    int64_t outSince = -1;
    THandlerStat stat;
};

// ---- The scripted user's actions ---------------------------------------

enum class TEnd { Open, Done, Failed };

struct TAction {
    std::string kind;
    int64_t startMs = 0;
    std::function<TEnd()> check;
    std::function<std::string()> shown;  // what the window shows of it
    TEnd end = TEnd::Open;
    int64_t endMs = 0;
    std::string shownAtEnd;
};

std::string SmsStateText(const VTixSMSRecord* sms, VTixSMSListModel& model)
{
    const int row = model.rowOf(sms);
    return row < 0 ? "(no row)" : Platform::FromQString(model.data(model.index(row, 1)).toString());
}

class TSoak {
public:
    explicit TSoak(const TSoakOptions& options)
        : options_(options), random_(options.seed), lasting_(options.seed, options.actingMs)
    {
    }
    TSoakReport Run();

private:
    bool StartUp();
    void Loop(int64_t untilMs, bool acting);
    void Sample();
    void ScriptedUser(int64_t now);
    void Inject(int64_t now);
    void StartSms(int n);
    void StartPhonebookEdit(int n);
    void StartCall();
    // A call of the user's (not a data call of the files) is dialled or up.
    bool VoiceCallUp() const;
    void StartFile(int n);
    // An action the user could not even begin: failed at once, with why.
    void FailedAtOnce(const std::string& kind, const std::string& why);
    // The message box: Yes to the reset question, to the PIN question and
    // to reading the SMS centre from the card, No to anything else.
    int Answer(const std::string& text);
    bool AllReady() const;
    // The indexes of the entries the SIM card holds, as read (not the row
    // for a new entry).
    std::vector<int> HeldEntries() const;
    int64_t Now() const { return sim_->NowMs(); }
    void Say(const std::string& line)
    {
        if (options_.progress)
            options_.progress(line);
    }

    TSoakOptions options_;
    std::mt19937 random_;
    TSoakReport report_;
    QTemporaryDir root_;
    std::unique_ptr<TestSupport::PrivateConfigHome> configHome_;
    std::string home_;
    std::unique_ptr<ModemSim::TModemSim> sim_;
    std::unique_ptr<TStation> station_;
    std::unique_ptr<TFormMain> window_;
    TestSupport::TClockSkipper skipper_;
    TCommandLog commands_;
    TLastingFaults lasting_;
    std::vector<TReadyWatch> ready_;
    std::vector<std::unique_ptr<TAction>> actions_;
    int64_t userStartMs_ = 0;
    // The user's last Connect dialled: the Hang Up after it is for that call.
    bool ownCall_ = false;
    // The lasting faults that went off, on device time: from their start
    // until every handler was ready again after their end (-1: not yet).
    struct TWindow {
        int64_t fromMs = 0, toMs = 0, recoveredMs = -1;
        bool reset = false;
    };
    std::vector<TWindow> windows_;
    size_t spansSeen_ = 0;
    // Whether a stretch from `fromMs` to now touches a lasting fault.
    bool InLasting(int64_t fromMs) const;
    int minute_ = -1;
    int64_t lastSampleMs_ = 0;
    int step_ = 0;
    int64_t nextCmtiMs_ = 0, ringAtMs_ = 0;
    int ringsLeft_ = 3;
    bool draining_ = false;
    std::vector<std::string> filesOffered_;
    std::ofstream dump_;
};

bool TSoak::StartUp()
{
    configHome_ = std::make_unique<TestSupport::PrivateConfigHome>();
    home_ = root_.path().toStdString() + "/home";
    QDir().mkpath(QString::fromStdString(home_ + "/Documents/Tix/Zelvitor"));
    QDir().mkpath(QString::fromStdString(home_ + "/inbox"));
    ::setenv("HOME", home_.c_str(), 1);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configHome_->Path());
    Platform::SetTickOffset(0);

    ModemSim::TSimOptions a, b;
    a.profile = FaultyDevice(options_.seed);
    b.profile = ModemSim::TProfile::Builtin("m20");
    b.profile.baud = 0;
    b.profile.ownNumber = kStation;
    if (options_.deviceTime) {
        a.clock = TestSupport::DeviceClock();
        b.clock = TestSupport::DeviceClock();
    }
    sim_ = std::make_unique<ModemSim::TModemSim>(a);
    station_ = std::make_unique<TStation>(b, home_ + "/inbox/");
    ModemSim::TModemSim::Link(*sim_, *station_->sim);
    std::string error;
    if (!sim_->Start(&error) || !station_->Open(error)) {
        report_.startError = error;
        return false;
    }

    const std::string cfg = home_ + "/Documents/Tix/Zelvitor/Zelvitor.cfg";
    std::ofstream(cfg, std::ios::binary) << "[General]\r\nCommPort=" << sim_->PtyPath()
                                         << "\r\nUserAdvanced=1\r\n[Project]\r\nPIN=" << kPin << "\r\n";
    QSettings registry(QSettings::IniFormat, QSettings::UserScope, "Tix", "Zelvitor");
    registry.setValue("Options/ConfigFile", QString::fromStdString(cfg));
    registry.setValue("Options/TempDir", QString::fromStdString(home_ + "/Documents/Tix/Zelvitor/"));
    registry.sync();

    window_ = std::make_unique<TFormMain>();
    FormMain = window_.get();
    window_->VTixAppInfo1->SetInhibitApplRunning(true);
    window_->VTixAppInfo1->SetMessageBoxResponder(
        [this](const std::string&, const std::string& text, unsigned) { return Answer(text); });
    window_->createDialogs();
    window_->RunFilesDialog = [this](TFormMain::TFileDialogSetup&, std::vector<std::string>& chosen) {
        chosen = filesOffered_;
        return !chosen.empty();
    };
    window_->VTSComm321->SetCommPort(sim_->PtyPath());
    window_->resize(1000, 700);
    window_->show();
    window_->VTixAppInfo1->SetInhibitApplRunning(false);

    for (const TReadiness& r : kReadiness) {
        ready_.push_back({});
        ready_.back().stat.name = r.name;
    }
    // Ready: every handler settled, the page shows it.
    const int64_t until = kStartUpMs;
    bool optionsConfirmed = false;
    while (Now() < until) {
        Loop(std::min(until, Now() + 1000), false);
        // A first run shows the options with the PIN read from the
        // configuration: the user confirms them.
        if (!optionsConfirmed && FormOptions && FormOptions->isVisible()) {
            optionsConfirmed = true;
            FormOptions->BtnOK->click();
        }
        if (window_->initDone && window_->uniset &&
            Platform::FromQString(window_->ShapeProgress->toolTip()) == "P\xF8ipraven")
            return true;
    }
    report_.startError = "not ready after " + std::to_string(kStartUpMs / 1000) + " s: " +
                         (window_->uniset ? window_->uniset->getMissing() : std::string("no engine"));
    return false;
}

// Runs the event loop (the window ticks itself) until device time `untilMs`.
void TSoak::Loop(int64_t untilMs, bool acting)
{
    QElapsedTimer tick;
    tick.start();
    while (Now() < untilMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (tick.elapsed() >= 10) {
            tick.restart();
            station_->Tick(Platform::GetTickCount());
            if (window_->uniset)
                TestSupport::PassPhonebookPause(window_->uniset->getHandlers());
            Sample();
            if (acting)
                ScriptedUser(Now());
            // The options shown for a PIN (also after a Yes to the wrong-PIN
            // question in the drain): the user confirms the one they know.
            if (FormOptions && FormOptions->isVisible()) {
                ++report_.optionsConfirmed;
                FormOptions->BtnOK->click();
            }
            Inject(Now());
            if (options_.deviceTime)
                skipper_.Skip({sim_.get(), station_->sim.get()});
            commands_.Take(sim_->Transcript(), report_.faultsFired, &dump_);
            TCommandLog::Dump(station_->sim->Transcript().Take(), &dump_, "B ");
        }
        QThread::msleep(1);
    }
}

std::vector<int> TSoak::HeldEntries() const
{
    std::vector<int> held;
    VTixPhoneBookStorage* sm = window_->uniset->getHandlers().phonebook().getPhonebook().storageByName("SM");
    for (int i = 0; sm && i < sm->recordCount(); ++i)
        if (VTixPhoneBookRecord* r = sm->recordAtPosition(i);
            r && r->getIndex() >= 1 && r->getIndex() != VTixPhoneBookRecord::NewEntryIndex &&
            !r->deviceNumber().empty())
            held.push_back(r->getIndex());
    return held;
}

bool TSoak::InLasting(int64_t fromMs) const
{
    return std::any_of(windows_.begin(), windows_.end(),
                       [&](const TWindow& w) { return w.recoveredMs < 0 || fromMs <= w.recoveredMs; });
}

bool TSoak::AllReady() const
{
    if (!window_->uniset)
        return false;
    VPerifModem& m = window_->uniset->getHandlers();
    return std::all_of(std::begin(kReadiness), std::end(kReadiness), [&](const TReadiness& r) { return r.ready(m); });
}

int TSoak::Answer(const std::string& text)
{
    ++report_.messageBoxes;
    const std::string reset = window_->getLangText("Texts", "DeviceReseted", "DeviceReseted");
    const std::string pin = window_->getLangText("Texts", "QueryPIN1", "QueryPIN1");
    if (text == reset) {
        ++report_.resetQuestions;
        return int(MsgBox::IDYES);
    }
    if (text.rfind(pin, 0) == 0) {
        ++report_.pinQuestions;
        return int(MsgBox::IDYES);
    }
    if (text == window_->getLangText("Texts", "BadPin", "BadPin")) {
        ++report_.badPinQuestions;
        return int(MsgBox::IDYES);
    }
    // The options' OK without an SMS centre: read it from the card, and the
    // options close.
    if (text.rfind(window_->getLangText("Texts", "ConfirmSCA", "ConfirmSCA"), 0) == 0)
        return int(MsgBox::IDYES);
    report_.otherBoxes.push_back(Platform::AnsiToUtf8(text, Platform::SystemCodePage()));
    return int(MsgBox::IDNO);
}

void TSoak::Sample()
{
    if (!window_->uniset || userStartMs_ == 0)
        return;
    VPerifModem& m = window_->uniset->getHandlers();
    const int64_t now = Now();
    const auto spans = lasting_.Spans();
    for (size_t i = spansSeen_; i < spans.size(); ++i)
        windows_.push_back({userStartMs_ + spans[i].fromMs, userStartMs_ + spans[i].toMs, -1, spans[i].reset});
    spansSeen_ = spans.size();
    // A command never answered for good holds the line each time it goes
    // (an announced message read, a poll after its pause): a lasting fault
    // anew until all is ready again.
    for (const int64_t at : commands_.TakeNeverAnswered())
        windows_.push_back({at, at, -1, false});
    // While a data call holds the line no command goes: that time is the
    // call's (a backlog of files takes a minute), not a handler's out of
    // ready, and the stretches of the others wait it out.
    const bool dataCall = window_->uniset->getMode() == 3;
    const int64_t step = lastSampleMs_ > 0 ? now - lastSampleMs_ : 0;
    lastSampleMs_ = now;
    bool allReady = true;
    for (size_t i = 0; i < ready_.size(); ++i) {
        TReadyWatch& w = ready_[i];
        if (kReadiness[i].ready(m)) {
            if (w.outSince >= 0 && now - w.outSince >= kNotableMs)
                ++w.stat.outOfReady;
            w.outSince = -1;
        } else {
            allReady = false;
            if (w.outSince < 0)
                w.outSince = now;
            else if (dataCall && !kReadiness[i].ofDataCall)
                w.outSince = std::min(now, w.outSince + step);
            if (InLasting(w.outSince)) {
                w.stat.longestInLastingMs = std::max(w.stat.longestInLastingMs, now - w.outSince);
            } else if (now - w.outSince > w.stat.longestMs) {
                w.stat.longestMs = now - w.outSince;
                w.stat.longestAtMs = w.outSince - userStartMs_;
            }
        }
    }
    // A lasting fault is over once it ended and all is ready again; after
    // the reset, once the program took it for one and the card's phonebook
    // is read again (until it learns the memories, the phonebook handler
    // has nothing to do and counts as ready).
    for (TWindow& win : windows_)
        if (win.recoveredMs < 0 && now >= win.toMs && allReady &&
            (!win.reset || (report_.resetQuestions > 0 && !HeldEntries().empty())))
            win.recoveredMs = now;
    for (auto& a : actions_)
        if (a->end == TEnd::Open && (a->end = a->check()) != TEnd::Open) {
            a->endMs = now;
            a->shownAtEnd = a->shown();
        }
}

// Once a minute: an SMS at 0 s, a phonebook edit at 15 s, a call at 30 s
// (hung up 8 s later), a file at 45 s.
void TSoak::ScriptedUser(int64_t now)
{
    const int64_t t = now - userStartMs_;
    // The device time may step past the end within a turn of the loop.
    if (t >= options_.actingMs)
        return;
    const int minute = int(t / kMinuteMs);
    if (minute != minute_) {
        minute_ = minute;
        step_ = 0;
        Say("minute " + std::to_string(minute) + ": " + std::to_string(commands_.Count()) + " commands");
    }
    const int64_t into = t % kMinuteMs;
    const int64_t at[] = {0, 15000, 30000, 38000, 45000};
    if (step_ >= 5 || into < at[step_])
        return;
    switch (step_++) {
    case 0: StartSms(minute); break;
    case 1: StartPhonebookEdit(minute); break;
    case 2: StartCall(); break;
    case 3:
        // Only the user's own call: a data call of the files is not theirs.
        if (ownCall_ && (VoiceCallUp() || window_->uniset->getHandlers().calls().isDialWanted()) &&
            window_->BtnATH->isEnabled())
            window_->BtnATH->click();
        break;
    case 4: StartFile(minute); break;
    }
}

// Messages announced that the memory does not hold, and a RING without
// a number, at times drawn from the seed.
void TSoak::Inject(int64_t now)
{
    // The drain shows whether all comes back once the device stops
    // announcing messages and calls (a fault for good stays).
    if (draining_)
        return;
    if (userStartMs_ > 0)
        lasting_.Fire(now - userStartMs_, *sim_);
    if (nextCmtiMs_ == 0) {
        nextCmtiMs_ = now + 30000 + int64_t(random_() % 90000);
        ringAtMs_ = now + 60000 + int64_t(random_() % 180000);
    }
    if (now >= nextCmtiMs_) {
        sim_->InjectLine("+CMTI: \"SM\"," + std::to_string(20 + random_() % 10));
        nextCmtiMs_ = now + 60000 + int64_t(random_() % 90000);
    }
    if (ringsLeft_ > 0 && now >= ringAtMs_) {
        sim_->InjectLine("RING");
        --ringsLeft_;
        ringAtMs_ = now + 3000;
    }
}

void TSoak::StartSms(int n)
{
    TFormMain& w = *window_;
    w.BtnSMSNew->click();
    if (!w.focusedSMS()) {
        FailedAtOnce("SMS send", "no new message to write");
        return;
    }
    const std::string text = "Soak " + std::to_string(n);
    w.EditSMStel->setText(QString::fromLatin1(kSmsTo));
    TestSupport::KeyClicks(w.MemoSMS, QString::fromStdString(text));
    VTixSMSRecord* draft = w.focusedSMS();
    w.BtnSMSSend->click();
    // One request at a time: while another message is on its way the
    // handler does not take this one, and the page shows it unchanged.
    if (draft->GetState() != VTixSMS_stateBeingSent) {
        FailedAtOnce("SMS send", "Send not taken, another message on its way: " + SmsStateText(draft, *w.SMSListModel));
        return;
    }
    auto a = std::make_unique<TAction>();
    a->kind = "SMS send";
    a->startMs = Now();
    // The handler joins the sent draft with the record it makes of the
    // PDU, so the message is followed by its text.
    auto find = [&w, text]() -> VTixSMSRecord* {
        for (int i = 0; i < w.VSMSList1->getSMSCount(); ++i)
            if (w.VSMSList1->getSMS(i)->GetText() == text)
                return w.VSMSList1->getSMS(i);
        return nullptr;
    };
    auto left = std::make_shared<bool>(false);
    a->check = [find, left] {
        const VTixSMSRecord* sms = find();
        if (!sms)
            return TEnd::Failed;
        const int s = sms->GetState();
        if (s == VTixSMS_stateBeingSent)
            *left = true;
        if (s == VTixSMS_stateSIMSent)
            return TEnd::Done;
        if (s == VTixSMS_stateSendFailed || (*left && s == VTixSMS_stateSIMUnsent))
            return TEnd::Failed;
        return TEnd::Open;
    };
    a->shown = [&w, find] {
        const VTixSMSRecord* sms = find();
        return sms ? SmsStateText(sms, *w.SMSListModel) : std::string("(gone from the list)");
    };
    actions_.push_back(std::move(a));
}

void TSoak::FailedAtOnce(const std::string& kind, const std::string& why)
{
    auto a = std::make_unique<TAction>();
    a->kind = kind;
    a->startMs = Now();
    a->check = [] { return TEnd::Failed; };
    a->shown = [why] { return why; };
    actions_.push_back(std::move(a));
}

void TSoak::StartPhonebookEdit(int n)
{
    VTixPhoneBook& book = window_->uniset->getHandlers().phonebook().getPhonebook();
    VTixPhoneBookStorage* sm = book.storageByName("SM");
    // One of the entries the card holds, in turn.
    const std::vector<int> held = HeldEntries();
    if (held.empty()) {
        FailedAtOnce("phonebook edit", sm ? "no entry in SM" : "no memory SM");
        return;
    }
    const int index = held[size_t(n) % held.size()];
    VTixPhoneBookRecord* entry = sm->findRecord(index, false);
    const std::string text = "Soak " + std::to_string(n);
    entry->setEditedText(text);
    entry->markPending(false);
    auto a = std::make_unique<TAction>();
    a->kind = "phonebook edit";
    a->startMs = Now();
    a->check = [&book, index] {
        VTixPhoneBookStorage* memory = book.storageByName("SM");
        VTixPhoneBookRecord* e = memory ? memory->findRecord(index, false) : nullptr;
        if (!e)
            return TEnd::Failed;
        if (e->isGivenUp())
            return TEnd::Failed;
        return e->isPending() || e->needsWrite() ? TEnd::Open : TEnd::Done;
    };
    a->shown = [&book, index, text] {
        VTixPhoneBookStorage* memory = book.storageByName("SM");
        VTixPhoneBookRecord* e = memory ? memory->findRecord(index, false) : nullptr;
        const std::string what = "SM " + std::to_string(index) + " \"" + text + "\" ";
        return what + (e ? (e->isGivenUp() ? "refused: " + e->getRefusalText()
                                           : e->isPending() || e->needsWrite() ? "waiting" : "as the device holds it")
                         : "(no entry)");
    };
    actions_.push_back(std::move(a));
}

bool TSoak::VoiceCallUp() const
{
    const VPerifCalls& calls = window_->uniset->getHandlers().calls();
    for (int i = 0; i < VPerifCalls::RowCount; ++i) {
        const VCall& r = calls.row(i);
        if (r.state >= 1 && r.state <= 7 && r.type != 2)
            return true;
    }
    return false;
}

void TSoak::StartCall()
{
    TFormMain& w = *window_;
    w.PageControl1->setCurrentWidget(w.SheetCalls);
    w.RGroupCallType->Button(0)->click();
    w.EditNumber->setText(QString::fromLatin1(kStation));
    w.BtnATDdata->click();
    // A dial goes out only where the device takes commands: during a data
    // call of the files (or a message's text) the button does nothing.
    // Else at once, or once the command on the line has its answer.
    const VPerifCalls& calls = w.uniset->getHandlers().calls();
    ownCall_ = calls.getPending() == VPerifCalls::cmdDial || calls.isDialWanted();
    if (!ownCall_) {
        FailedAtOnce("call", "Connect sent nothing: the line is in mode " + std::to_string(w.uniset->getMode()));
        return;
    }
    auto a = std::make_unique<TAction>();
    a->kind = "call";
    a->startMs = Now();
    auto dialled = std::make_shared<bool>(false);
    const int64_t hangUpAt = Now() + 8000;
    a->check = [this, dialled, hangUpAt] {
        const bool up = VoiceCallUp();
        *dialled = *dialled || up;
        if (up || Now() < hangUpAt)
            return TEnd::Open;
        return *dialled ? TEnd::Done : TEnd::Failed;
    };
    a->shown = [&w] { return Platform::FromQString(w.callRows[0].labelState->text()); };
    actions_.push_back(std::move(a));
}

void TSoak::StartFile(int n)
{
    TFormMain& w = *window_;
    const std::string path = home_ + "/file" + std::to_string(n) + ".bin";
    {
        std::ofstream out(path, std::ios::binary);
        for (int i = 0; i < 400 + n * 7; ++i)
            out.put(char(random_()));
    }
    w.PageControl1->setCurrentWidget(w.SheetFiles);
    w.EditNumber->setText(QString::fromLatin1(kStation));
    filesOffered_ = {path};
    w.BtnFilesNew->click();
    w.BtnSendFiles->click();
    auto a = std::make_unique<TAction>();
    a->kind = "file";
    a->startMs = Now();
    auto last = std::make_shared<int>(-1);
    auto find = [&w, path]() -> VListItemFile* {
        VListViewFile& list = w.uniset->getSendList();
        for (int i = 0; i < list.getCount(); ++i)
            if (list.getItem(i)->getPath() == path)
                return list.getItem(i);
        return nullptr;
    };
    a->check = [find, last] {
        VListItemFile* row = find();
        if (!row)  // a sent row leaves the list with the next Send
            return *last == 3 ? TEnd::Done : TEnd::Failed;
        *last = row->getState();
        return *last == 3 ? TEnd::Done : *last == 4 || *last == 0 ? TEnd::Failed : TEnd::Open;
    };
    a->shown = [find, last] {
        VListItemFile* row = find();
        return row ? std::string(VListItemFile::StateText(row->getState()))
                   : "(row gone, last seen " + std::string(VListItemFile::StateText(*last)) + ")";
    };
    actions_.push_back(std::move(a));
}

TSoakReport TSoak::Run()
{
    QElapsedTimer host;
    host.start();
    report_.seed = options_.seed;
    if (!options_.transcriptFile.empty())
        dump_.open(options_.transcriptFile, std::ios::binary);
    const int64_t start = sim_ ? Now() : 0;
    report_.started = StartUp();
    if (report_.started) {
        report_.rssStartKb = ResidentKb();
        userStartMs_ = Now();
        Say("ready after " + std::to_string(userStartMs_ / 1000) + " s of device time");
        Loop(userStartMs_ + options_.actingMs, true);
        draining_ = true;
        Loop(Now() + options_.drainMs, false);
        // The end is a moment when no answer is on its way and no action
        // under way: a poll caught mid-answer (seconds late, by the fault
        // mix) is not a handler out of ready, a file caught mid-transfer not
        // one hanging. Bounded: what stays out shows as such.
        const int64_t drained = Now();
        auto open = [&] {
            return std::any_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->end == TEnd::Open; });
        };
        while ((!AllReady() || open()) && Now() - drained < kSettleMs)
            Loop(Now() + 100, false);
        report_.settleMs = Now() - drained;
        report_.rssEndKb = ResidentKb();
    }
    report_.deviceMs = sim_ ? Now() - start : 0;
    report_.hostMs = host.elapsed();
    commands_.Finish();
    report_.commands = commands_.Count();
    report_.worst = commands_.Worst(30000, false);
    report_.worstWithPolls = commands_.Worst(30000, true);
    report_.dataCalls = commands_.DataCalls().Calls();
    report_.emptyDataCalls = commands_.DataCalls().Empty();
    report_.cutShortDataCalls = commands_.DataCalls().CutShort();
    report_.lastingFaults = lasting_.ToText();
    VPerifModem* m = window_ && window_->uniset ? &window_->uniset->getHandlers() : nullptr;
    for (size_t i = 0; i < ready_.size(); ++i) {
        ready_[i].stat.readyAtEnd = m && kReadiness[i].ready(*m);
        report_.handlers.push_back(ready_[i].stat);
    }
    std::map<std::string, TActionStat> byKind;
    for (const auto& a : actions_) {
        TActionStat& s = byKind[a->kind];
        s.kind = a->kind;
        if (a->end == TEnd::Open) {
            ++s.hanging;
            s.notes.push_back("hanging " + std::to_string((Now() - a->startMs) / 1000) + " s: " +
                                  Platform::AnsiToUtf8(a->shown(), Platform::SystemCodePage()));
            continue;
        }
        (a->end == TEnd::Done ? s.done : s.failed) += 1;
        // Under way through a lasting fault.
        const bool inLasting = std::any_of(windows_.begin(), windows_.end(), [&](const TWindow& w) {
            return a->endMs >= w.fromMs && (w.recoveredMs < 0 || a->startMs <= w.recoveredMs);
        });
        int64_t& longest = inLasting ? s.longestInLastingMs : s.longestMs;
        longest = std::max(longest, a->endMs - a->startMs);
        if (a->end == TEnd::Failed)
            s.notes.push_back("failed after " + std::to_string((a->endMs - a->startMs) / 1000) + " s: " +
                                  Platform::AnsiToUtf8(a->shownAtEnd, Platform::SystemCodePage()));
    }
    for (auto& [kind, s] : byKind)
        report_.actions.push_back(s);

    actions_.clear();
    window_.reset();
    FormMain = nullptr;
    QCoreApplication::processEvents();
    station_.reset();
    if (sim_)
        sim_->Stop();
    sim_.reset();
    Platform::SetTickOffset(0);
    return report_;
}

}  // namespace

TSoakReport RunFaultSoak(const TSoakOptions& options)
{
    TSoak soak(options);
    return soak.Run();
}

}  // namespace Soak
