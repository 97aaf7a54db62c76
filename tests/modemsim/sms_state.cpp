/*
 * Keeps the SMS side of a simulated device: memories and the centre loaded from a profile, hex
 * PDUs checked and measured, messages arriving from the network stored or routed, and script
 * faults queued. A script action reaches ApplySmsAction, and a delivery goes on to SmsDeliver.
 * SmsDeliver either stores the message in the receive memory or builds a +CMT, and both paths end
 * in Indicate. Indicate sends the indication, drops it, or appends it to heldIndications according
 * to +CNMI mode and whether a PDU entry is open. FlushIndications later sends whatever was held,
 * once the mode and the entry allow it.
 */
#include "tests/modemsim/sms_state.h"

#include <algorithm>

#include "foundation/tixutils_quote.h"

#include "tests/modemsim/at_core.h"
#include "tests/modemsim/device.h"
#include "tests/modemsim/script.h"

namespace ModemSim {

// Only the four card states below have their own +CMS numbers; every other +CME value becomes
// SimFailure.
int Cms::FromSimError(int cme)
{
    switch (cme) {
    case Cme::SimNotInserted: return SimNotInserted;
    case Cme::SimPinRequired: return SimPinRequired;
    case Cme::SimPukRequired: return SimPukRequired;
    case Cme::SimBusy: return SimBusy;
    default: return SimFailure;
    }
}

namespace {

// Message class 0-3 after TS 23.038, -1 for none. `tpdu` is a DELIVER.
int DeliverClass(const std::string& tpdu)
{
    if (tpdu.size() < 3)
        return -1;
    // The address length octet counts digits, not octets, so the digits take half of it rounded
    // up; 11 digits take (11+1)/2 = 6 octets.
    const size_t addressOctets = (static_cast<unsigned char>(tpdu[1]) + 1) / 2;
    // With 6 address octets the PID is at 3+6 = 9 and the DCS at 10.
    const size_t dcsAt = 3 + addressOctets + 1;  // first octet, length, type, digits, PID
    if (dcsAt >= tpdu.size())
        return -1;
    const int dcs = static_cast<unsigned char>(tpdu[dcsAt]);
    // The general coding groups 00xx carry a class in the low two bits only when bit 4 is set;
    // group 1111 always carries one.
    if ((dcs & 0xC0) == 0 && (dcs & 0x10))
        return dcs & 3;
    if ((dcs & 0xF0) == 0xF0)
        return dcs & 3;
    return -1;
}

std::string Urc(const TDevice& device, const std::string& line)
{
    // Verbose responses get a CR LF before and after the line, the other format only after it.
    return device.verbose ? "\r\n" + line + "\r\n" : line + "\r\n";
}

// Sends a new-message indication, or holds it as the +CNMI mode says: mode
// 0 keeps indications in the device; while a PDU is being typed mode 1
// drops them, mode 2 keeps them until the entry ends, mode 3 sends them.
void Indicate(TDevice& device, TAtCore& core, const std::string& bytes, int64_t now)
{
    TSmsState& sms = device.sms;
    const int mode = sms.cnmi[0];
    // Any mode other than 0, 1 and 2 falls through to the immediate send, as mode 3 does.
    if (mode == 0 || (sms.entry && mode == 2))
        sms.heldIndications += bytes;
    else if (sms.entry && mode == 1)
        device.Host().Note("indication dropped while the PDU is typed");
    else
        core.SendRaw(bytes, now);
}

}  // namespace

bool SmsHexToBytes(const std::string& hex, std::string& bytes)
{
    bool failed = false;
    bytes = Tixutils::HexaStringToBytes(hex, failed);
    // The result is also false for an odd-length text, even when the conversion itself reported no
    // failure.
    return !failed && hex.size() % 2 == 0;
}

int SmsTpduLength(const std::string& pduHex)
{
    std::string bytes;
    if (!SmsHexToBytes(pduHex, bytes) || bytes.empty())
        return -1;
    // The first octet gives the length of the centre part that follows it. For "07..." the centre
    // takes 1+7 = 8 octets and the TPDU starts at octet 8; a first octet of 0 leaves only that one
    // octet.
    const size_t centre = 1 + static_cast<unsigned char>(bytes[0]);
    if (centre >= bytes.size())
        return -1;
    return static_cast<int>(bytes.size() - centre);
}

int TSmsMemory::FreeIndex() const
{
    // With total 0 the loop never runs, so such a memory is always full.
    for (int i = first; i < first + total; ++i)
        if (messages.find(i) == messages.end())
            return i;
    return -1;
}

void TSmsState::Load(const TProfile& profile)
{
    memories.clear();
    for (const auto& spec : profile.smsMemories)
        memories.push_back(TSmsMemory{spec.name, spec.total, {}, spec.first});
    if (memories.empty())
        memories.push_back(TSmsMemory{"SM", 0, {}});
    for (const auto& entry : profile.smsMessages) {
        // Messages naming a memory the profile lacks are skipped; a repeated index keeps the last
        // one.
        const int m = MemoryIndex(entry.memory);
        if (m >= 0)
            memories[static_cast<size_t>(m)].messages[entry.index] = TSmsMessage{entry.stat, UpperAscii(entry.pdu)};
    }
    // "+123" is stored as digits "123" with type 145; "123" and an empty centre both get type 129.
    const bool plus = !profile.smsCentre.empty() && profile.smsCentre[0] == '+';
    centre = plus ? profile.smsCentre.substr(1) : profile.smsCentre;
    centreType = plus ? 145 : 129;
    mem[0] = mem[1] = mem[2] = 0;
    for (size_t k = 0; k < 3 && k < profile.smsSelected.size(); ++k)
        mem[k] = std::max(0, MemoryIndex(profile.smsSelected[k]));
}

void TSmsState::ResetSettings()
{
    for (int& v : cnmi)
        v = 0;
    // Dropping the entry here is what lets a later FlushIndications send what mode 2 held back.
    entry.reset();
    heldIndications.clear();
}

int TSmsState::MemoryIndex(const std::string& name) const
{
    for (size_t i = 0; i < memories.size(); ++i)
        if (memories[i].name == name)
            return static_cast<int>(i);
    return -1;
}

const TSmsMessage* TSmsState::Find(const std::string& memory, int index) const
{
    const int m = MemoryIndex(memory);
    if (m < 0)
        return nullptr;
    const auto& messages = memories[static_cast<size_t>(m)].messages;
    const auto it = messages.find(index);
    return it == messages.end() ? nullptr : &it->second;
}

std::string TSmsState::CentreValue() const
{
    // Digits "123" with type 145 give "\"+123\",145"; with type 129 they give "\"123\",129".
    return "\"" + std::string(centreType == 145 ? "+" : "") + centre + "\"," + std::to_string(centreType);
}

void TSmsState::FlushIndications(TAtCore& core, int64_t now)
{
    // In mode 0 the indications stay in heldIndications until the mode changes and this is called
    // again.
    if (cnmi[0] == 0 || entry || heldIndications.empty())
        return;
    core.SendRaw(heldIndications, now);
    heldIndications.clear();
}

void SmsDeliver(TDevice& device, TAtCore& core, const std::string& pdu, int64_t now)
{
    TSmsState& sms = device.sms;
    std::string bytes;
    const int length = SmsTpduLength(pdu);
    // SmsTpduLength has already validated the hex; the second call only fills `bytes`.
    if (length < 0 || !SmsHexToBytes(pdu, bytes)) {
        device.Host().Note("deliver: not a PDU: " + pdu);
        return;
    }
    // The power check comes after the PDU check, so malformed text is reported even when the
    // device is off.
    if (device.power != TPowerState::On) {
        device.Host().Note("deliver: the device is not on, message lost");
        return;
    }
    const int mt = sms.cnmi[1];
    const std::string tpdu = bytes.substr(1 + static_cast<unsigned char>(bytes[0]));
    // mt 2 routes every message to the program; mt 3 routes only class 3, and all other messages
    // fall through to storage.
    if (mt == 2 || (mt == 3 && DeliverClass(tpdu) == 3)) {
        device.Host().Note("SMS routed to the program");
        Indicate(device, core, Urc(device, "+CMT: ," + std::to_string(length)) + UpperAscii(pdu) + "\r\n", now);
        return;
    }
    // Mem(2) is the receive memory of +CPMS.
    TSmsMemory& memory = sms.Mem(2);
    const int index = memory.FreeIndex();
    if (index < 0) {
        device.Host().Note("deliver: " + memory.name + " is full, message rejected");
        return;
    }
    // Status 0 marks the stored message as received and unread.
    memory.messages[index] = TSmsMessage{0, UpperAscii(pdu)};
    device.Host().Note("SMS stored in " + memory.name + " " + std::to_string(index));
    // With mt 0 or 2 the message is stored without any +CMTI.
    if (mt == 1 || mt == 3)
        Indicate(device, core, Urc(device, "+CMTI: \"" + memory.name + "\"," + std::to_string(index)), now);
}

void ApplySmsAction(TDevice& device, TAtCore& core, const TScriptAction& a, int64_t now)
{
    using K = TScriptAction::TKind;
    switch (a.kind) {
    case K::Deliver: SmsDeliver(device, core, a.text, now); break;
    case K::Refuse: {
        TReply refusal;
        // a.a selects the form of the queued final: 1 gives +CMS ERROR a.b, 2 gives +CME ERROR
        // a.b, anything else a plain ERROR.
        if (a.a == 1)
            refusal.Cms(a.b);
        else if (a.a == 2)
            refusal.Cme(a.b);
        else
            refusal.Error();
        // Refusals are queued at the back, so several queued ones are given out oldest first.
        device.sms.refusals.push_back(refusal);
        device.Host().Note("an SMS command will be refused: " + a.text);
        break;
    }
    case K::NoPrompt:
        // A counter, so each queued "noprompt" covers one further text entry.
        ++device.sms.noPrompts;
        device.Host().Note("an SMS text entry will give no prompt");
        break;
    default: break;
    }
}

}  // namespace ModemSim
