/*
 * Holds the eighteen feature handlers of one connection in fixed slots and relays every engine
 * event to them in slot order. Each line sent or received goes first to the command guard, the
 * device charset and the UCS2 switch, so handlers can ask them about it. The guard may drop a
 * received line before any handler sees it. The link watcher's sync query and its answer go to the
 * link watcher alone. Restart and reset keep a message request that has not yet reached the
 * device. The typed accessors rely on the slot check that replaceHandler makes.
 */
#include "engine/perif_modem.h"

#include "engine/main_window_link.h"
#include "engine/perif_active.h"
#include "engine/perif_calls.h"
#include "engine/perif_cala.h"
#include "engine/perif_cbc.h"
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
#include "foundation/utils.h"

// Each slot gets exactly the class FitsSlot accepts for it, so the unchecked static_casts in the
// accessors below hold from the start.
VPerifModem::VPerifModem(VUniSET* owner) : VPerif(owner)
{
    handlers[hActive] = std::make_unique<VPerifActive>(owner);
    handlers[hPower] = std::make_unique<VPerifPower>(owner);
    handlers[hCMEE] = std::make_unique<VPerifCMEE>(owner);
    handlers[hCGMI] = std::make_unique<VPerifCGMI>(owner);
    handlers[hCGMM] = std::make_unique<VPerifCGMM>(owner);
    handlers[hCPIN] = std::make_unique<VPerifCPIN>(owner);
    handlers[hCOPS] = std::make_unique<VPerifCOPS>(owner);
    handlers[hCREG] = std::make_unique<VPerifCREG>(owner);
    handlers[hCSQ] = std::make_unique<VPerifCSQ>(owner);
    handlers[hCCLK] = std::make_unique<VPerifCCLK>(owner);
    handlers[hCALA] = std::make_unique<VPerifCALA>(owner);
    handlers[hCBC] = std::make_unique<VPerifCBC>(owner);
    handlers[hCalls] = std::make_unique<VPerifCalls>(owner);
    handlers[hSMSs] = std::make_unique<VPerifSMSs>(owner);
    handlers[hProtikus] = std::make_unique<VPerifProtikus>(owner);
    handlers[hSendingFile] = std::make_unique<VPerifSendingFile>(owner);
    handlers[hReceivingFile] = std::make_unique<VPerifReceivingFile>(owner);
    handlers[hPhonebook] = std::make_unique<VPerifPhonebook>(owner);
}

VPerifModem::~VPerifModem()
{
    // Handlers go in reverse slot order here, while the guard, charset and switch members still
    // exist.
    for (int i = HandlerCount - 1; i >= 0; --i)
        handlers[size_t(i)].reset();
}

// Broadcasts index the array on every step: a handler may replace nothing
// and stop nothing, but it may start a nested broadcast (a line sent from
// inside onResponse), which must not disturb this one.
#define BROADCAST(call)                                   \
    for (size_t i = 0; i < handlers.size(); ++i)          \
        if (VPerif* h = handlers[i].get())                \
            h->call;

void VPerifModem::start(uint32_t now)
{
    // The shared line state is cleared before the handlers hear of the start, so none of them
    // reads the previous connection's record.
    commandGuard.reset(now);
    deviceCharset.reset();
    ucs2Switch.reset();
    BROADCAST(start(now))
}
void VPerifModem::dataTick(uint32_t now) { BROADCAST(dataTick(now)) }
// A message the user asked to send or store whose PDU never reached the
// device (its command never went out, or was refused before the prompt) is
// asked for again once the handlers start anew: the user's request
// outlives the device's state. One whose PDU went is never asked again.
void VPerifModem::restart(uint32_t now)
{
    // Taken before the broadcast, because a handler's restart may move the SMS handler out of
    // rqWaiting; the request is placed again once every handler has restarted.
    const TWaitingSms waiting = waitingSms();
    commandGuard.reset(now);
    deviceCharset.reset();
    ucs2Switch.reset();
    BROADCAST(restart(now))
    requestAgain(waiting);
}
void VPerifModem::reset(uint32_t now)
{
    const TWaitingSms waiting = waitingSms();
    commandGuard.reset(now);
    deviceCharset.reset();
    ucs2Switch.reset();
    BROADCAST(reset(now))
    requestAgain(waiting);
}

VPerifModem::TWaitingSms VPerifModem::waitingSms() const
{
    // A slot emptied or not yet filled counts as no waiting message.
    if (!handlers[hSMSs] || smss().getRequestStep() != VPerifSMSs::rqWaiting)
        return {};
    VTixSMSRecord* sms = smss().getMySMS();
    // Only the program's own messages: the device's are read anew.
    if (!sms || sms->GetStorage() != VTixSMSList::ProgramStorage)
        return {};
    // For example, a program-stored message waiting to be sent gives {sms, true}, and requestAgain
    // then calls wantSendWrite(sms, true).
    return {sms, smss().getSendNotStore()};
}

void VPerifModem::requestAgain(const TWaitingSms& waiting)
{
    if (waiting.sms)
        smss().wantSendWrite(waiting.sms, waiting.send);
}
// The guard and the character set see every line before the handlers, so
// that each of them can ask what the line is to the command on the line.
void VPerifModem::onResponse(uint32_t now)
{
    // What the device still answers a command whose wait is over (its echo
    // and its result) ends nothing else, nor does a result after the device
    // restarted: no handler sees them.
    if (!standingIn) {
        const VCommandGuard::TLineKind kind = commandGuard.received(now, owner->getRxBuffer().view());
        if (kind == VCommandGuard::lkLate || kind == VCommandGuard::lkLateEcho || kind == VCommandGuard::lkCut ||
            kind == VCommandGuard::lkStray)
            return;
    }
    // The charset and the switch see the line before the sync check, so they also follow what the
    // sync answer says.
    deviceCharset.onResponse(owner->getRxBuffer().view());
    ucs2Switch.onResponse(owner->getRxBuffer().view());
    // The query that finds where the device is belongs to the link watcher
    // alone: a handler of the same query would take it for its own.
    if (commandGuard.answersSync()) {
        // Only the link watcher sees this line; the other handlers never learn that it came.
        active().onResponse(now);
        return;
    }
    BROADCAST(onResponse(now))
}
void VPerifModem::onCommandSent(uint32_t now)
{
    // The guard records the line together with whether it is the sync query, so it can later tell
    // which answers belong to it.
    commandGuard.sent(now, owner->getTxBuffer().view(), sendingSync);
    deviceCharset.onCommandSent(owner->getTxBuffer().view());
    ucs2Switch.onCommandSent(owner->getTxBuffer().view());
    if (sendingSync) {
        active().onCommandSent(now);
        return;
    }
    BROADCAST(onCommandSent(now))
}
bool VPerifModem::sendSync(uint32_t now)
{
    // An empty query means the guard has nothing to find out; no line is sent.
    const std::string query = commandGuard.syncQuery();
    if (query.empty())
        return false;
    // The flag is true only while sendLine runs, so only the onCommandSent that this send triggers
    // is routed to the link watcher alone.
    sendingSync = true;
    owner->sendLine(now, query.c_str(), int(query.size()));
    sendingSync = false;
    return true;
}
void VPerifModem::echoSeen(uint32_t now)
{
    commandGuard.echoed(now, owner->getRxBuffer().view());
}
void VPerifModem::onSms11(uint32_t now)
{
    // The guard learns of the PDU line before the handlers react to it.
    commandGuard.pduLine(now);
    BROADCAST(onSms11(now))
}
void VPerifModem::onSmsPromptEnd(uint32_t now, uint8_t cancelled)
{
    // As with the PDU line, the guard updates its record before any handler is told that the
    // prompt ended.
    commandGuard.promptEnded(now);
    BROADCAST(onSmsPromptEnd(now, cancelled))
}
void VPerifModem::onFrame(uint32_t now) { BROADCAST(onFrame(now)) }
void VPerifModem::onFrameSent(uint32_t now) { BROADCAST(onFrameSent(now)) }

void VPerifModem::forgetCurrentValues()
{
    // Only these three values are forgotten; the clock, the registration and the other handlers
    // keep what they hold.
    csq().forget();
    cops().forget();
    cbc().forget();
}

void VPerifModem::deviceMayHaveRestarted()
{
    deviceCharset.forgetCurrent();
    ucs2Switch.deviceRestarted();
    phonebook().deviceMayHaveRestarted();
}

bool VPerifModem::pollingAllowed() const
{
    VMainWindowLink& w = owner->getWindow();
    // Option 0 always polls, and option 1 polls while the terminal lacks focus. Any other value
    // polls only when CheckRegul is checked or the user level is 0; for example, option 2 with the
    // box unchecked and user level 1 gives false.
    switch (w.optionAutomation()) {
    case 0:
        return true;
    case 1:
        return !w.terminalFocused();
    default:
        return w.isChecked(VMainWindowLink::CheckRegul) || w.userLevel() == 0;
    }
}

void VPerifModem::tick(uint32_t now)
{
    if (!pollingAllowed())
        return;
    BROADCAST(tick(now))
}

#undef BROADCAST

void VPerifModem::sendWayBackOnOpening(uint32_t now)
{
    // The way back is sent only once the link watcher is settled, no command is on the line and
    // the engine is in mode 0.
    if (!active().isSettled() || commandGuard.onLine() || owner->getMode() != 0)
        return;
    const std::string back = ucs2Switch.wayBackOnOpening(owner->portName());
    if (!back.empty())
        owner->sendLine(now, back.c_str(), int(back.size()));
}

bool VPerifModem::isBusy() const
{
    return isBusyExcept(nullptr);
}

namespace {

bool BusyOther(const VPerif* h, const VPerif* except, const VPerif* alsoExcept)
{
    // A null slot is never busy, and the skipped handlers are compared by address.
    return h && h != except && h != alsoExcept && h->isBusy();
}

}  // namespace

bool VPerifModem::isBusyExcept(const VPerif* except, const VPerif* alsoExcept) const
{
    // Stops at the first busy handler in slot order.
    for (const auto& h : handlers)
        if (BusyOther(h.get(), except, alsoExcept))
            return true;
    return false;
}

void VPerifModem::watchLine(uint32_t now)
{
    // Nothing happens until the guard says that the answer is complete and the quiet after it has
    // passed.
    if (!commandGuard.endDue(now))
        return;
    commandGuard.endByQuiet(now);
    standingIn = true;
    owner->receiveStandIn(now, "OK\r\n");
    standingIn = false;
}

bool VPerifModem::isDataCallBusyExcept(const VPerif* except, const VPerif* alsoExcept) const
{
    // Only these five slots are checked; a busy handler elsewhere, such as the phonebook, does not
    // count here.
    for (const THandler i : {hActive, hCalls, hProtikus, hSendingFile, hReceivingFile})
        if (BusyOther(handlers[i].get(), except, alsoExcept))
            return true;
    return false;
}

bool VPerifModem::isSiemensQuirk() const
{
    // Returns false only when the maker code is 0x1000 and the model code is 0x202 or 0x101; every
    // other pair gives true.
    if (cgmi().getCode() == 0x1000) {
        const int model = cgmm().getCode();
        if (model == 0x202 || model == 0x101)
            return false;
    }
    return true;
}

bool VPerifModem::allInitialised()
{
    // Each check below writes its tag and returns false through this lambda, so only the first
    // missing item is reported.
    auto missing = [this](const char* tag) {
        owner->setMissing(tag);
        return false;
    };
    // Asked in table order; the battery handler is not asked, so a device
    // without battery information still becomes ready.
    if (!active().isSettled()) return missing("AT");
    // The power check runs right after the link check, so the error-mode and identity queries are
    // reported only for a device at full power.
    if (!power().isFullPower()) return missing("AT+CFUN;^SMSO");
    if (!cmee().isResolved()) return missing("AT+CMEE");
    if (!cgmi().isIdentified()) return missing("AT+CGMI");
    if (!cgmm().isIdentified()) return missing("AT+CGMM");
    if (!cpin().isReady()) return missing("AT+CPIN");
    if (!cops().hasOperator()) return missing("AT+COPS");
    if (!creg().isRegistered()) return missing("AT+CREG");
    if (!csq().isKnown()) return missing("AT+CSQ");
    if (!cclk().isResolved()) return missing("AT+CCLK");
    if (!cala().isResolved()) return missing("AT+CALA");
    if (!calls().isSettled()) return missing("(Calls)");
    if (!smss().isInitialised()) return missing("(SMSs)");
    if (!protikus().isSettled()) return missing("(protikus)");
    if (!sendingFile().isSettled()) return missing("(sfile)");
    if (!receivingFile().isIdle()) return missing("(rfile)");
    if (!phonebook().isReady()) return missing("(Phonebook)");
    return true;
}

VPerif* VPerifModem::handlerAt(int index) const
{
    // Out-of-range indexes, negative ones included, give nullptr rather than reading past the
    // array.
    if (index < 0 || index >= HandlerCount)
        return nullptr;
    return handlers[size_t(index)].get();
}

namespace {

bool FitsSlot(int index, VPerif* h)
{
    switch (index) {
    // dynamic_cast also accepts classes derived from the slot's class, which lets tests put
    // observing subclasses in.
    case VPerifModem::hActive: return dynamic_cast<VPerifActive*>(h) != nullptr;
    case VPerifModem::hPower: return dynamic_cast<VPerifPower*>(h) != nullptr;
    case VPerifModem::hCMEE: return dynamic_cast<VPerifCMEE*>(h) != nullptr;
    case VPerifModem::hCGMI: return dynamic_cast<VPerifCGMI*>(h) != nullptr;
    case VPerifModem::hCGMM: return dynamic_cast<VPerifCGMM*>(h) != nullptr;
    case VPerifModem::hCPIN: return dynamic_cast<VPerifCPIN*>(h) != nullptr;
    case VPerifModem::hCOPS: return dynamic_cast<VPerifCOPS*>(h) != nullptr;
    case VPerifModem::hCREG: return dynamic_cast<VPerifCREG*>(h) != nullptr;
    case VPerifModem::hCSQ: return dynamic_cast<VPerifCSQ*>(h) != nullptr;
    case VPerifModem::hCCLK: return dynamic_cast<VPerifCCLK*>(h) != nullptr;
    case VPerifModem::hCALA: return dynamic_cast<VPerifCALA*>(h) != nullptr;
    case VPerifModem::hCBC: return dynamic_cast<VPerifCBC*>(h) != nullptr;
    case VPerifModem::hCalls: return dynamic_cast<VPerifCalls*>(h) != nullptr;
    case VPerifModem::hSMSs: return dynamic_cast<VPerifSMSs*>(h) != nullptr;
    case VPerifModem::hProtikus: return dynamic_cast<VPerifProtikus*>(h) != nullptr;
    case VPerifModem::hSendingFile: return dynamic_cast<VPerifSendingFile*>(h) != nullptr;
    case VPerifModem::hReceivingFile: return dynamic_cast<VPerifReceivingFile*>(h) != nullptr;
    case VPerifModem::hPhonebook: return dynamic_cast<VPerifPhonebook*>(h) != nullptr;
    default: return false;
    }
}

}  // namespace

bool VPerifModem::replaceHandler(int index, std::unique_ptr<VPerif> handler)
{
    // A null handler or one of the wrong class leaves the slot's old handler in place.
    if (!handler || !FitsSlot(index, handler.get()))
        return false;
    handlers[size_t(index)] = std::move(handler);
    return true;
}

// The slots hold exactly these classes (or classes derived from them):
// the constructor and replaceHandler see to it.
VPerifActive& VPerifModem::active() const { return static_cast<VPerifActive&>(*handlers[hActive]); }
// Like each accessor here, this one dereferences the slot without a null check, so the slot must
// hold a handler.
VPerifPower& VPerifModem::power() const { return static_cast<VPerifPower&>(*handlers[hPower]); }
VPerifCMEE& VPerifModem::cmee() const { return static_cast<VPerifCMEE&>(*handlers[hCMEE]); }
VPerifCGMI& VPerifModem::cgmi() const { return static_cast<VPerifCGMI&>(*handlers[hCGMI]); }
VPerifCGMM& VPerifModem::cgmm() const { return static_cast<VPerifCGMM&>(*handlers[hCGMM]); }
VPerifCPIN& VPerifModem::cpin() const { return static_cast<VPerifCPIN&>(*handlers[hCPIN]); }
VPerifCOPS& VPerifModem::cops() const { return static_cast<VPerifCOPS&>(*handlers[hCOPS]); }
VPerifCREG& VPerifModem::creg() const { return static_cast<VPerifCREG&>(*handlers[hCREG]); }
VPerifCSQ& VPerifModem::csq() const { return static_cast<VPerifCSQ&>(*handlers[hCSQ]); }
// The two asked on every tick (hot: kept with the tick's code).
[[gnu::hot]] VPerifCCLK& VPerifModem::cclk() const { return static_cast<VPerifCCLK&>(*handlers[hCCLK]); }
[[gnu::hot]] VPerifCALA& VPerifModem::cala() const { return static_cast<VPerifCALA&>(*handlers[hCALA]); }
VPerifCBC& VPerifModem::cbc() const { return static_cast<VPerifCBC&>(*handlers[hCBC]); }
VPerifCalls& VPerifModem::calls() const { return static_cast<VPerifCalls&>(*handlers[hCalls]); }
VPerifSMSs& VPerifModem::smss() const { return static_cast<VPerifSMSs&>(*handlers[hSMSs]); }
// The cast is unchecked and relies on FitsSlot having admitted only this class or one derived from
// it.
VPerifProtikus& VPerifModem::protikus() const
{
    return static_cast<VPerifProtikus&>(*handlers[hProtikus]);
}
VPerifSendingFile& VPerifModem::sendingFile() const
{
    return static_cast<VPerifSendingFile&>(*handlers[hSendingFile]);
}
VPerifReceivingFile& VPerifModem::receivingFile() const
{
    return static_cast<VPerifReceivingFile&>(*handlers[hReceivingFile]);
}
VPerifPhonebook& VPerifModem::phonebook() const
{
    return static_cast<VPerifPhonebook&>(*handlers[hPhonebook]);
}
