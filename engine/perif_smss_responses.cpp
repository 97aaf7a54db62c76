// The SMS handler: recognising its own commands, reading the device's
// response lines, PDU lines and the end of the text after the prompt.
#include <algorithm>
#include <array>
#include <string_view>

#include "engine/handler_text.h"
#include "engine/main_window_link.h"
#include "engine/maker_habits.h"
#include "engine/perif_cgmi.h"
#include "engine/perif_modem.h"
#include "engine/perif_smss.h"
#include "engine/uniset.h"
#include "foundation/tixutils_misc.h"
#include "foundation/tixutils_quote.h"
#include "platform/codepage.h"
#include "platform/ini_file.h"

namespace {

using HandlerText::StartsIC;
using HandlerText::StrToIntDef;

bool EndsIC(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && StartsIC(text.substr(text.size() - suffix.size()), suffix);
}

// The line begins with the prefix and ends with the suffix (ASCII case
// ignored, neither overlapping the other); `rest` is what lies between.
bool Match(std::string_view line, std::string_view prefix, std::string_view suffix, std::string& rest)
{
    if (line.size() < prefix.size() + suffix.size() || !StartsIC(line, prefix) || !EndsIC(line, suffix))
        return false;
    rest.assign(line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
    return true;
}

// The rest after a command prefix; an empty rest is no match.
bool CommandRest(std::string_view text, std::string_view prefix, std::string& rest)
{
    if (!StartsIC(text, prefix) || text.size() == prefix.size())
        return false;
    rest.assign(text.substr(prefix.size()));
    return true;
}

// A message's place in a memory, as a command or an answer names it: -1
// when it is no number or negative (devices count from 1 or from 0).
int PlaceOf(std::string_view text)
{
    const int index = StrToIntDef(text, -1);
    return index < 0 ? -1 : index;
}

// The names of one memory list group, quotes and blanks left out (a quote
// a device dropped leaves the names as they are).
std::vector<std::string> GroupNames(std::string_view group)
{
    std::vector<std::string> names;
    size_t p = 0;
    while (p <= group.size()) {
        const size_t comma = std::min(group.find(',', p), group.size());
        std::string name;
        // A list may stand in one more pair of parentheses
        // ((("SM","BM"),("SM"))): no memory's name holds one.
        for (char c : group.substr(p, comma - p))
            if (c != '"' && c != ' ' && c != '\t' && c != '(' && c != ')')
                name += c;
        if (!name.empty())
            names.push_back(name);
        p = comma + 1;
    }
    return names;
}

bool IsNumber(std::string_view text)
{
    // No default of StrToIntDef is a number it can give for both.
    return StrToIntDef(text, 0) == StrToIntDef(text, 1);
}

// The preferred +CNMI values, one list per parameter, each ended by -1.
constexpr std::array<int, 22> CnmiPreferred = {2, 3, 1, 0, -1, 1, 3, 2, 0, -1, 1, 3, 2, 0, -1,
                                               1, 0, -1, 0, 1, -1, -1};

}  // namespace

std::vector<std::string>& VPerifSMSs::split(const std::string& text)
{
    std::vector<std::string>& fields = modem().getFields();
    Tixutils::VSetCommaText(fields, text);
    return fields;
}

// ---- Commands --------------------------------------------------------------------

void VPerifSMSs::onCommandSent(uint32_t now)
{
    // The link watcher's probe (ESC "AT") is no command: its answer settles
    // the line, and ends a listing whose own final result was lost.
    const std::string_view line = owner->getTxBuffer().view();
    if (!StartsIC(line, "AT"))
        return;
    // Another handler's line while our message awaits its result: the
    // answers that come now are that line's, so ours can no longer be
    // told. The request ends unknown, as after its time-out (sent, when its
    // reference came); left pending, it would hold every later send for good.
    if (requestStep == rqPduWent || (requestStep == rqCommand && pending == pdCmss))
        endUnanswered(now);
    pending = pdNone;
    if (line.size() < 3 || line.back() != '\r')
        return;
    const std::string command(line.substr(2, line.size() - 3));
    commandSeen(command);
    // Only the handler's own switch tells how the device takes switches.
    cpmsOwn = pending == pdCpmsSet && !ownSwitchLine.empty() && line.substr(0, line.size() - 1) == ownSwitchLine;
    ownSwitchLine.clear();
    if (pending != pdNone) {
        setLastSendTime(now);
        // A switch counts its refusals by the memory it asks for, in either
        // form: the three-memory form that follows a refused one-memory
        // switch is no new command.
        lastCommand = pending == pdCpmsSet ? "+CPMS=\"" + cpmsTarget + "\"" : command;
    }
}

void VPerifSMSs::commandSeen(const std::string& command)
{
    std::string rest;
    VTixSMSList* l = list();
    if (CommandRest(command, "+CSCA", rest)) {
        if (rest == "?")
            pending = pdCscaRead;
        else if (rest == "=?")
            pending = pdCscaTest;
        else if (rest.size() >= 2 && rest[0] == '=') {
            const auto& items = split(rest.substr(1));
            if (items.size() == 2) {
                sentSCA = items[0];
                sentSCAType = StrToIntDef(items[1], 0);
                pending = pdCscaSet;
            }
        }
    } else if (CommandRest(command, "+CNMI", rest)) {
        if (rest == "?")
            pending = pdCnmiRead;
        else if (rest == "=?")
            pending = pdCnmiTest;
        else if (rest.size() >= 2 && rest[0] == '=') {
            const auto& items = split(rest.substr(1));
            for (size_t k = 0; k < CnmiCount; ++k)
                cnmiSent[k] = k < items.size() ? StrToIntDef(items[k], CnmiNone) : -1;
            pending = pdCnmiSet;
        }
    } else if (CommandRest(command, "+CPMS", rest)) {
        if (rest == "?") {
            pending = pdCpmsRead;
            cpmsLine = 0;
        } else if (rest == "=?")
            pending = pdCpmsTest;
        else if (rest.size() >= 2 && rest[0] == '=') {
            const auto& items = split(rest.substr(1));
            cpmsTarget = items.empty() ? std::string() : items[0];
            cpmsNamed = items.size();
            pending = pdCpmsSet;
        }
    } else if (CommandRest(command, "+CMGL=", rest)) {
        const int stat = StrToIntDef(rest, -1);
        if (stat == 4) {
            pending = pdCmglAll;
            owedPdu = -1;
            // What was announced before it is kept: the listing may be
            // given up.
            listedIndexes.clear();
        } else if (IsNumber(rest))
            pending = pdCmglOther;
    } else if (CommandRest(command, "+CSCS", rest)) {
        if (rest == "?")
            pending = pdCscsRead;
    } else if (CommandRest(command, "+CMGR=", rest)) {
        msgIndex = PlaceOf(rest);
        readIndex = msgIndex;
        readGotMessage = false;
        pending = pdCmgr;
    } else if (CommandRest(command, "+CMGD=", rest)) {
        msgIndex = PlaceOf(rest);
        if (msgIndex >= 0)
            pending = pdCmgd;
    } else if (CommandRest(command, "+CMSS=", rest)) {
        msgIndex = PlaceOf(rest);
        // A send from no index sends nothing: it must not hold up the
        // requests after it.
        if (msgIndex >= 0) {
            pending = pdCmss;
            sendInProgress = true;
            pduSent = false;
            referenceCame = false;
            if (requestStep == rqWaiting)
                requestStep = rqCommand;
        }
    } else {
        const bool send = CommandRest(command, "+CMGS=", rest);
        if (!send && !CommandRest(command, "+CMGW=", rest))
            return;
        // The echo of the command whose PDU went starts nothing again: the
        // device's answer to that PDU is what ends the request.
        if (requestStep == rqPduWent)
            return;
        dropUserSMS();
        if (l && send && mySMS && sendNotStore && mySMS->GetStorage() == VTixSMSList::ProgramStorage) {
            // The page's own message goes with its own PDU (the tick sends
            // it after the prompt): it is the program's copy of what the
            // device sends, and the message stays one row while its result
            // is awaited.
            userSMS = mySMS;
            copyIsRequest = true;
        } else if (l) {
            // A stored copy's place is not known until "+CMGW: <index>"
            // (0 is a place on some devices): it stands apart meanwhile.
            userSMS = send || mem[1].empty() ? l->smsDoesExist(VTixSMSList::ProgramStorage, 0)
                                              : l->smsDoesExist(mem[1], nextIndexless--);
            if (modelWithoutSCA())
                userSMS->SetPDUFormat(VTixSMS_pduFmtWoutSCA);
        }
        if (userSMS)
            userSMS->SetState(send ? VTixSMS_stateBeingSent : VTixSMS_stateBeingStored);
        owner->beginSmsText();
        msgLength = StrToIntDef(rest, -1);
        referenceCame = false;
        pending = send ? pdCmgs : pdCmgw;
        sendInProgress = true;
        pduSent = false;
        if (requestStep == rqWaiting)
            requestStep = rqCommand;
    }
}

// ---- Response lines -----------------------------------------------------------------

void VPerifSMSs::onResponse(uint32_t now)
{
    const std::string_view line = owner->getRxBuffer().view();
    std::string rest;
    VTixSMSList* l = list();

    if (Match(line, "AT", "\r\r\n", rest)) {
        commandSeen(rest);
        return;
    }
    if (Match(line, "+CMTI:", "\r\n", rest)) {
        if (window().windowMinimized())
            window().setFlashCount(5);
        const auto& items = split(rest);
        // Only a message of a device memory, with a place in it, can be read.
        if (items.size() == 2 && l && items[0] != VTixSMSList::ProgramStorage) {
            const int index = PlaceOf(items[1]);
            const std::string storage = items[0];
            if (index >= 0 && Quotable(storage) && hiddenStorage(storage)) {
                // Not listed itself: the memories that hold its messages are.
                relistCovering(storage);
            } else if (index >= 0 && Quotable(storage)) {
                l->wantRead(storage, index);
                // Stored after the listing was made, or before a listing
                // still to come: not gone when missing from it, nor failed
                // with it when it is given up.
                const VTixSMSStorage* listed = l->getStorageByName(storage);
                if (pending == pdCmglAll || (storage == mem[0] && (!listed || !listed->GetFirstRead())))
                    announcedWhileListing.push_back(index);
            }
        }
        return;
    }
    if (Match(line, "+CMT: ", "\r\n", rest)) {
        takeCmt(rest);
        return;
    }
    if (pending == pdCscaRead && Match(line, "+CSCA: ", "\r\n", rest)) {
        const auto& items = split(rest);
        if (items.size() == 2 || items.size() == 1) {
            scaKnown = 1;
            const std::string number = items[0];
            const uint8_t type = items.size() == 2 ? uint8_t(StrToIntDef(items[1], 0)) : 0;
            const VDeviceCharset& charset = modem().charset();
            if (!charset.currentKnown() && charset.currentAskable() && VDeviceCharset::LooksLikeUcs2Number(number)) {
                // Hex in groups of four: the device may be in UCS2. Its
                // character set is asked before the number is taken.
                heldSCA = number;
                heldSCAType = type;
                scaCharsetOwed = true;
            } else
                scaReceived(charset.numberFromDevice(number), type);
        }
        return;
    }
    if (Match(line, "+CNMI: ", "\r\n", rest)) {
        takeCnmi(rest);
        return;
    }
    if (Match(line, "+CPMS: ", "\r\n", rest)) {
        if (pending == pdCpmsRead)
            takeCpmsRead(rest);
        else if (pending == pdCpmsTest)
            takeCpmsTest(rest);
        return;
    }
    if (Match(line, "+CMGL: ", "\r\n", rest)) {
        settleOwedPdu();
        auto& items = split(rest);
        if (items.size() == 3)
            items.insert(items.begin() + 2, std::string());
        // A place that is no number: the message goes to the program's own
        // messages, as one delivered to it.
        msgToProgram = items.size() != 4 || PlaceOf(items[0]) < 0;
        if (!msgToProgram) {
            msgIndex = PlaceOf(items[0]);
            msgStat = StrToIntDef(items[1], -1);
            msgLength = StrToIntDef(items[3], 0);
            if (pending == pdCmglAll) {
                listedIndexes.push_back(msgIndex);
                owedPdu = msgIndex;
            }
        } else
            msgIndex = 0;
        owner->expectPduLine();
        return;
    }
    if (Match(line, "+CMGR: ", "\r\n", rest)) {
        auto& items = split(rest);
        // TS 27.005: stat, alpha, length. Devices leave out the alpha
        // ("0,23"), give the length alone ("24"), an empty stat (",,92"),
        // or the listing's shape with the place first ("4,1,,151"). A stat
        // not given is told by the PDU (pduReceived).
        if (items.size() == 1)
            items.insert(items.begin(), 2, std::string());
        else if (items.size() == 2)
            items.insert(items.begin() + 1, std::string());
        else if (items.size() == 4)
            items.erase(items.begin());
        msgToProgram = items.size() != 3;
        if (!msgToProgram) {
            msgStat = items[0].empty() ? StatFromPdu : StrToIntDef(items[0], -1);
            msgLength = StrToIntDef(items[2], 0);
        } else
            msgIndex = 0;
        if (pending == pdCmgr)
            readGotMessage = true;
        owner->expectPduLine();
        return;
    }
    if (Match(line, "+CMGS: ", "\r\n", rest) || Match(line, "+CMSS: ", "\r\n", rest)) {
        // The message reference: the network took the message of the send
        // in flight (for "+CMGS" only once its PDU went).
        const bool cmgs = StartsIC(line, "+CMGS");
        const bool forTheSend = sendInProgress && (cmgs ? pending == pdCmgs && pduSent : pending == pdCmss);
        const auto& items = split(rest);
        if (forTheSend && !items.empty() && IsNumber(items[0]))
            referenceCame = true;
        return;
    }
    // Before the own PDU went out, a store's index or an OK belongs to an
    // earlier command whose result came late.
    const bool beforePdu = (pending == pdCmgs || pending == pdCmgw) && !pduSent;
    if (Match(line, "+CMGW: ", "\r\n", rest)) {
        const int index = PlaceOf(rest);
        // A copy kept in "PC" (memory 2 unknown) keeps the program's index.
        if (userSMS && index >= 0 && !beforePdu && userSMS->GetStorage() != VTixSMSList::ProgramStorage)
            userSMS->SetIndex(index);
    }
    if (pending == pdNone)
        return;
    if (Platform::SameTextIC(line, "OK\r\n")) {
        if (!beforePdu)
            finalResult(now, true);
    } else if (Platform::SameTextIC(line, "ERROR\r\n") || StartsIC(line, "+CME ERROR: ") ||
             StartsIC(line, "+CMS ERROR: ") || HandlerText::IsUnsupportedResult(line))
        finalResult(now, false);
}

void VPerifSMSs::takeCmt(const std::string& rest)
{
    auto& items = split(rest);
    msgToProgram = true;
    if (items.size() == 1 && items[0].size() >= 26) {
        msgIndex = 0;
        msgStat = 1;
        msgLength = -1;
        const std::string pdu = items[0];
        pduReceived(VTixSMSList::ProgramStorage, pdu);
        return;
    }
    if (items.size() == 1)
        items.insert(items.begin(), std::string());
    if (items.size() == 2) {
        msgIndex = 0;
        msgStat = 1;
        msgLength = StrToIntDef(items[1], 0);
    } else
        msgIndex = 0;
    owner->expectPduLine();
}

void VPerifSMSs::takeCnmi(const std::string& rest)
{
    if (pending == pdCnmiTest) {
        bool open = false;
        for (int v : cnmi)
            open = open || v < 0;
        if (!open)
            return;
        std::array<int, CnmiCount> chosen{};
        chooseSupported(rest, CnmiPreferred, chosen, CnmiCount);
        for (int k = 0; k < CnmiCount; ++k) {
            if (cnmi[k] >= 0)
                continue;
            // The parameters are small numbers; anything else a device
            // offers cannot be held as a wanted value (v - 1000) and counts
            // as no value offered.
            const bool offered = chosen[k] >= 0 && chosen[k] <= CnmiMaxOffered;
            cnmi[k] = offered ? chosen[k] - 1000 : (k == 4 ? CnmiNoBfr : CnmiNone);
        }
    } else if (pending == pdCnmiRead) {
        const auto& items = split(rest);
        for (size_t k = 0; k < CnmiCount && k < items.size(); ++k)
            cnmi[k] = StrToIntDef(items[k], CnmiNone);
    }
}

void VPerifSMSs::takeCpmsRead(const std::string& rest)
{
    const auto& items = split(rest);
    auto item = [&](size_t i) { return i < items.size() ? items[i] : std::string(); };
    // A line of counts only (the answer some devices give) names nothing.
    if (StrToIntDef(item(0), -1) != -1)
        return;
    const int k = cpmsLine;
    if (k >= 0 && k <= 2) {
        mem[k] = item(0);
        used[k] = StrToIntDef(item(1), -1);
        total[k] = StrToIntDef(item(2), -1);
    }
    if (items.size() > 3) {
        // The one-line form: all three memories.
        if (items.size() > 3)
            mem[1] = items[3];
        if (items.size() > 4)
            used[1] = StrToIntDef(items[4], -1);
        if (items.size() > 5)
            total[1] = StrToIntDef(items[5], -1);
        // Memory 3 not named: not known (not memory 1's).
        mem[2] = items.size() > 6 ? items[6] : std::string();
        used[2] = items.size() > 7 ? StrToIntDef(items[7], -1) : -1;
        total[2] = items.size() > 8 ? StrToIntDef(items[8], -1) : -1;
    }
    ++cpmsLine;
}

void VPerifSMSs::takeCpmsTest(const std::string& rest)
{
    // A new memory list: every memory is tried again.
    unselectableMemories.clear();
    // TS 27.005: three lists in parentheses, the memories to read and
    // delete from, to write and send from, to receive into. Messages are
    // read from the first. Without parentheses the three stand one after
    // another, as long each ("SM","SM","SM"), or it is one list.
    std::vector<std::string> readable;
    if (rest.find('(') != std::string::npos) {
        const size_t open = rest.find('(');
        const size_t close = rest.find(')', open);
        readable = GroupNames(std::string_view(rest).substr(open + 1, close == std::string::npos ? std::string::npos
                                                                                               : close - open - 1));
    } else {
        readable = GroupNames(rest);
        if (readable.size() % 3 == 0)
            readable.resize(readable.size() / 3);
    }
    listedMemories = readable;
    chooseStorages(readable);
    storagesListed = true;
}

void VPerifSMSs::chooseStorages(const std::vector<std::string>& readable)
{
    hiddenStorages.clear();
    auto has = [&](const char* name) { return std::find(readable.begin(), readable.end(), name) != readable.end(); };
    if (has("MT")) {
        if (has("SM") && has("ME"))
            hiddenStorages.push_back({"MT", {"SM", "ME"}});
        else
            for (const char* part : {"SM", "ME"})
                if (has(part))
                    hiddenStorages.push_back({part, {"MT"}});
    }
    // Folders of a memory, on a device known to list them: their messages
    // are the memory's.
    for (const VMakerHabits::TFolders& known : VMakerHabits::MemoryFolders(modem().cgmi().getText()))
        if (has(known.memory.c_str()))
            for (const std::string& folder : known.folders)
                if (has(folder.c_str()))
                    hiddenStorages.push_back({folder, {known.memory}});
    for (const std::string& name : readable)
        if (!hiddenStorage(name))
            storageListed(0, name);
}

bool VPerifSMSs::hiddenStorage(const std::string& name) const
{
    for (const THiddenStorage& h : hiddenStorages)
        if (h.name == name)
            return true;
    return false;
}

void VPerifSMSs::relistCovering(const std::string& name)
{
    VTixSMSList* l = list();
    if (!l)
        return;
    for (const THiddenStorage& h : hiddenStorages)
        if (h.name == name)
            for (const std::string& covering : h.coveredBy)
                l->invalidateStorage(covering);
}

void VPerifSMSs::storageListed(int, const std::string& name)
{
    VTixSMSList* l = list();
    if (l && Quotable(name))
        l->storageDoesExist(name);
}

void VPerifSMSs::registerStorages()
{
    for (int k = 0; k < 3; ++k)
        if (!mem[k].empty() && !IsNumber(mem[k]) && !hiddenStorage(mem[k])) {
            storageListed(k, mem[k]);
            // The counts of the storage, as the device gave them.
            if (VTixSMSList* l = list())
                if (VTixSMSStorage* storage = l->getStorageByName(mem[k])) {
                    storage->SetUsed(std::max(used[k], 0));
                    storage->SetCapacity(std::max(total[k], 0));
                }
        }
}

void VPerifSMSs::scaReceived(const std::string& number, uint8_t type)
{
    const bool plus = !number.empty() && number[0] == '+';
    const std::string digits = type == 145 && plus ? number.substr(1) : number;
    if (number != deviceSCA || type != deviceSCAType) {
        deviceSCAType = type;
        deviceSCA = digits;
        if (VTixSMSList* l = list())
            l->SetSCANumber(type == 145 && !plus ? "+" + number : number, true);
    }
    if (wantedSCA.empty() && wantedSCAType == 0) {
        wantedSCAType = type;
        wantedSCA = digits;
    }
}

// ---- PDU lines and the end of the text --------------------------------------------------

void VPerifSMSs::onSms11(uint32_t now)
{
    // Each message of a long listing restarts its time-out.
    if (pending == pdCmglAll || pending == pdCmglOther)
        setLastSendTime(now);
    owedPdu = -1;
    const std::string line(owner->getRxBuffer().view());
    pduReceived(msgToProgram ? std::string(VTixSMSList::ProgramStorage) : mem[0], line);
}

namespace {

// The stat of a message read without one, from its PDU's first octet
// (after the SMS-centre part unless `withoutSCA`): a DELIVER or
// STATUS-REPORT was received (and is read now), a SUBMIT is to be sent;
// -1 when the PDU cannot tell.
int StatOfPdu(const std::string& pdu, bool withoutSCA)
{
    auto digit = [&](size_t i) { return i < pdu.size() ? Tixutils::Asc2Hex(pdu[i], -1) : -1; };
    auto octet = [&](size_t i) {
        const int hi = digit(2 * i), lo = digit(2 * i + 1);
        return hi < 0 || lo < 0 ? -1 : hi * 16 + lo;
    };
    const int centre = withoutSCA ? -1 : octet(0);
    if (!withoutSCA && centre < 0)
        return -1;
    const int first = octet(size_t(centre + 1));
    if (first < 0)
        return -1;
    switch (first & 3) {
    case 0:
    case 2: return 1;
    case 1: return 2;
    default: return -1;
    }
}

}  // namespace

void VPerifSMSs::pduReceived(const std::string& storage, const std::string& pdu)
{
    VTixSMSList* l = list();
    if (msgStat == StatFromPdu)
        msgStat = StatOfPdu(pdu, modelWithoutSCA());
    if (msgStat >= 0 && !storage.empty() && msgIndex >= 0 && l) {
        VTixSMSRecord* sms = recordFor(storage, pdu);
        if (keepsState(sms)) {
            // Marked for deletion, or being sent: the listing does not undo that.
            msgStat = -1;
            return;
        }
        if (sms->GetPDUCount() == 0 && window().windowMinimized())
            window().setFlashCount(5);
        const bool withoutSCA = modelWithoutSCA();
        if (withoutSCA)
            sms->SetPDUFormat(VTixSMS_pduFmtWoutSCA);
        switch (msgStat) {
        case 0: sms->SetState(VTixSMS_stateSIMRecvUnread); break;
        case 1: sms->SetState(VTixSMS_stateSIMRecvRead); break;
        case 2: sms->SetState(VTixSMS_stateSIMUnsent); break;
        case 3: sms->SetState(VTixSMS_stateSIMSent); break;
        default: break;
        }
        // Into the record found: a message of "PC" asked with index 0 got
        // a new index of its own.
        l->setPDUtext(sms->GetStorage(), sms->GetIndex(), msgLength, pdu, withoutSCA);
    }
    msgStat = -1;
}

void VPerifSMSs::onSmsPromptEnd(uint32_t, uint8_t cancelled)
{
    const TInputBuffer& sent = owner->getTxBuffer();
    if (cancelled) {
        pending = pdCancelled;
        dropUserSMS();
        // The own request ends with the entry; after another's line (CR)
        // the device still waits for the PDU until it gets Esc.
        if (requestStep == rqCommand && !pduSent)
            releaseRequest();
        escapeOwed = sent.length() > 0 && sent.at(sent.length() - 1) == '\r';
    } else if (userSMS && !copyIsRequest) {
        // (The request holds what went: the tick built it from its PDU.)
        if (VTixSMSList* l = list())
            l->setPDUtext(userSMS->GetStorage(), userSMS->GetIndex(), msgLength, std::string(sent.view()),
                          modelWithoutSCA());
    }
    pduSent = true;
}
