#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/charset_switch.h"
#include "engine/command_guard.h"
#include "engine/device_charset.h"
#include "engine/perif.h"

class VPerifActive;
class VPerifPower;
class VPerifCMEE;
class VPerifCGMI;
class VPerifCGMM;
class VPerifCPIN;
class VPerifCOPS;
class VPerifCREG;
class VPerifCSQ;
class VPerifCCLK;
class VPerifCALA;
class VPerifCBC;
class VPerifCalls;
class VPerifSMSs;
class VPerifProtikus;
class VPerifSendingFile;
class VPerifReceivingFile;
class VPerifPhonebook;
// Calls: one call row of the call handler.
class VCall;
class VTixSMSRecord;

// The 18 feature handlers of one connection, embedded in the engine. It
// creates them in a fixed order, and every broadcast reaches them in that
// order: link watcher, power, error mode, maker, model, SIM PIN, operator,
// registration, signal, clock, alarm, battery, calls, SMS, remote station,
// file sender, file receiver, phonebook. No handler can stop a broadcast.
//
// Each handler class lives in its own header (engine/perif_active.h for
// VPerifModem::VPerifActive, ...); the names below make the qualified
// names usable.
class VPerifModem : public VPerif {
public:
    using VPerifActive = ::VPerifActive;
    using VPerifPower = ::VPerifPower;
    using VPerifCMEE = ::VPerifCMEE;
    using VPerifCGMI = ::VPerifCGMI;
    using VPerifCGMM = ::VPerifCGMM;
    using VPerifCPIN = ::VPerifCPIN;
    using VPerifCOPS = ::VPerifCOPS;
    using VPerifCREG = ::VPerifCREG;
    using VPerifCSQ = ::VPerifCSQ;
    using VPerifCCLK = ::VPerifCCLK;
    using VPerifCALA = ::VPerifCALA;
    using VPerifCBC = ::VPerifCBC;
    using VPerifCalls = ::VPerifCalls;
    using VPerifSMSs = ::VPerifSMSs;
    using VPerifProtikus = ::VPerifProtikus;
    using VPerifSendingFile = ::VPerifSendingFile;
    using VPerifReceivingFile = ::VPerifReceivingFile;
    using VPerifPhonebook = ::VPerifPhonebook;
    // Calls: one call row of the call handler.
    using VCall = ::VCall;

    // Slots, in creation and broadcast order.
    enum THandler : int {
        hActive, hPower, hCMEE, hCGMI, hCGMM, hCPIN, hCOPS, hCREG, hCSQ, hCCLK, hCALA, hCBC,
        hCalls, hSMSs, hProtikus, hSendingFile, hReceivingFile, hPhonebook,
        HandlerCount
    };

    // Creates the 18 handlers with the engine (not the container) as owner.
    explicit VPerifModem(VUniSET* owner);
    // Deletes the handlers from the last to the first.
    ~VPerifModem() override;

    void start(uint32_t now) override;
    // The polling tick, gated by the "Automatika" option.
    void tick(uint32_t now) override;
    void dataTick(uint32_t now) override;
    void restart(uint32_t now) override;
    void reset(uint32_t now) override;
    void onResponse(uint32_t now) override;
    void onCommandSent(uint32_t now) override;
    void onSms11(uint32_t now) override;
    void onSmsPromptEnd(uint32_t now, uint8_t cancelled) override;
    void onFrame(uint32_t now) override;
    void onFrameSent(uint32_t now) override;
    // The receive buffer holds the echo of a command line up to its CR.
    void echoSeen(uint32_t now);
    // The link watcher's query that finds where the device is while the
    // record is unsure (VCommandGuard::syncQuery): no other handler is told
    // of it or shown its answer. False when there is none to ask.
    bool sendSync(uint32_t now);
    // Any handler waits for an answer.
    bool isBusy() const override;

    // A handler other than `except` (and `alsoExcept`) waits for an answer.
    virtual bool isBusyExcept(const VPerif* except, const VPerif* alsoExcept = nullptr) const;
    // The same among the handlers of a data call: link watcher, calls,
    // remote station, file sender and receiver. In a data call no other
    // handler's command can be answered, and a wait of one (its late echo
    // taken for a send) must not hold the call's exchange back: the call
    // would be paid for and carry nothing.
    bool isDataCallBusyExcept(const VPerif* except, const VPerif* alsoExcept = nullptr) const;
    // False exactly for the Siemens M1 and A1 (they want texts unquoted).
    virtual bool isSiemensQuirk() const;
    // Asks the handlers' readiness in order (not the battery's); the first
    // that is not ready writes its tag into the engine's missing text.
    virtual bool allInitialised();

    // The device stopped answering: signal, operator and battery are shown
    // as unknown until they are read again.
    void forgetCurrentValues();
    // The device may have restarted under the program: the character set
    // it is in is asked again before any text goes to it or comes from it.
    void deviceMayHaveRestarted();

    // Once the device answers on a port where an earlier connection left
    // it in UCS2: the way back to its own set, sent before the other
    // handlers send (the PIN, the SMS centre and the names would be read
    // as UCS2 hex).
    void sendWayBackOnOpening(uint32_t now);

    // Whether the polling tick reaches the handlers now.
    bool pollingAllowed() const;

    // On every engine tick in the command mode, gated or not: ends the
    // command on the line once its whole answer has come and the quiet
    // after it has passed, with a stand-in "OK" broadcast as if it had come.
    void watchLine(uint32_t now);
    VCommandGuard& guard() { return commandGuard; }
    const VCommandGuard& guard() const { return commandGuard; }

    VPerif* handlerAt(int index) const;
    // Puts `handler` into a slot in place of the handler there. It must be
    // of the slot's class or derived from it (tests watch the broadcasts
    // this way); returns false and keeps the old one otherwise.
    bool replaceHandler(int index, std::unique_ptr<VPerif> handler);

    VPerifActive& active() const;
    VPerifPower& power() const;
    VPerifCMEE& cmee() const;
    VPerifCGMI& cgmi() const;
    VPerifCGMM& cgmm() const;
    VPerifCPIN& cpin() const;
    VPerifCOPS& cops() const;
    VPerifCREG& creg() const;
    VPerifCSQ& csq() const;
    VPerifCCLK& cclk() const;
    VPerifCALA& cala() const;
    VPerifCBC& cbc() const;
    VPerifCalls& calls() const;
    VPerifSMSs& smss() const;
    VPerifProtikus& protikus() const;
    VPerifSendingFile& sendingFile() const;
    VPerifReceivingFile& receivingFile() const;
    VPerifPhonebook& phonebook() const;

    // Shared scratch list in which handlers split a comma-separated
    // response into fields.
    std::vector<std::string>& getFields() { return fields; }

    // The device's character set as far as it is known; it sees every line
    // before the handlers do.
    VDeviceCharset& charset() { return deviceCharset; }
    const VDeviceCharset& charset() const { return deviceCharset; }
    // UCS2 lent to the handlers whose texts have letters, and the way back.
    VCharsetSwitch& charsetSwitch() { return ucs2Switch; }
    const VCharsetSwitch& charsetSwitch() const { return ucs2Switch; }

private:
    // A message request that has not reached the device.
    struct TWaitingSms {
        VTixSMSRecord* sms = nullptr;
        bool send = false;
    };
    TWaitingSms waitingSms() const;
    void requestAgain(const TWaitingSms& waiting);

    std::vector<std::string> fields;
    VCommandGuard commandGuard;
    // A stand-in final result is being broadcast: the guard has ended the
    // command already.
    bool standingIn = false;
    // The line being written is the link watcher's sync query.
    bool sendingSync = false;
    VDeviceCharset deviceCharset;
    VCharsetSwitch ucs2Switch{deviceCharset};
    std::array<std::unique_ptr<VPerif>, HandlerCount> handlers;
};
