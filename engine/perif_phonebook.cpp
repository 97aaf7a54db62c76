#include "engine/perif_phonebook.h"

#include <algorithm>

#include "engine/handler_text.h"
#include "engine/main_window_link.h"
#include "engine/maker_habits.h"
#include "engine/perif_active.h"
#include "engine/perif_cgmi.h"
#include "engine/perif_cpin.h"
#include "engine/perif_modem.h"
#include "engine/perif_power.h"
#include "engine/perif_protikus.h"
#include "engine/uniset.h"
#include "foundation/input_buffer.h"
#include "foundation/tixutils_format.h"
#include "foundation/tixutils_text.h"
#include "foundation/utils.h"
#include "phonebook/phonebook.h"

using W = VMainWindowLink;

VPerifPhonebook::VPerifPhonebook(VUniSET* owner)
    : VPerif(owner), phonebook(std::make_unique<VTixPhoneBook>())
{
    phonebook->setLanguage([this](const std::string& section, const std::string& key, const std::string& def) {
        return window().getLangText(section, key, def);
    });
    phonebook->OnStoragesChanged = [this](VTixPhoneBook& model) { layoutStorageTabs(model); };
    phonebook->setWriteAwaited([this](const std::string& storage, int index) { return writeAwaited(storage, index); });
}

VPerifPhonebook::~VPerifPhonebook()
{
    phonebook->OnStoragesChanged = nullptr;
}

void VPerifPhonebook::start(uint32_t now)
{
    restart(now);
}

void VPerifPhonebook::restart(uint32_t now)
{
    reset(now);
    step = stepNone;
}

void VPerifPhonebook::reset(uint32_t)
{
    // A device set up anew is read again; what it holds of a write whose
    // result never came decides it, as after a restart without a set-up.
    lateWritesUnseen();
    ownWrite.active = false;
    phonebook->clear();
    limitsRefusals = 0;
    selectingWanted = false;
    unconfirmedSelect.clear();
    unanswered.reset();
    pauseStart = 0;
    pauseState = 0;
    modem().charsetSwitch().giveBack(VCharsetSwitch::borrowNames);
    undecided.clear();
    lateWrites.clear();
    askGivenUp.clear();
    askGivenUpLine.clear();
    lateSeen = modem().guard().lastLate().count;
}

bool VPerifPhonebook::isBusy() const
{
    return step != stepNone;
}

bool VPerifPhonebook::writeAwaited(const std::string& storage, int index) const
{
    const auto to = [&](const TOwnWrite& w) { return w.storage == storage && (index < 0 || w.index == index); };
    if (step == stepWrite && ownWrite.active && to(ownWrite))
        return true;
    // A read on the line may show a write a restart cut.
    if (step == stepRead && storage == currentStorageName() &&
        (index < 0 || (index >= firstArg && index <= (argCount == 2 ? secondArg : firstArg))))
        return true;
    const VCommandGuard& guard = modem().guard();
    return std::any_of(lateWrites.begin(), lateWrites.end(),
                       [&](const TLateWrite& late) { return to(late.write) && guard.owes(late.write.line); });
}

bool VPerifPhonebook::isReady()
{
    if (phonebook->isReadBackDue() || !undecided.empty() || modem().charsetSwitch().restoreDue())
        return false;
    std::string name;
    int first = -1, last = -1;
    if (phonebook->nextReadRange(name, first, last))
        return false;
    name.clear();
    std::string number, text;
    int index = -1, type = 0;
    if (phonebook->nextWrite(name, index, number, type, text))
        return false;
    // The memory the user chose is selected once the device's memories are
    // known (after a new set-up too); until then nothing is to be done.
    return !phonebook->isStoragesKnown() || phonebook->getWantedStorage() == currentStorageName();
}

std::string VPerifPhonebook::currentStorageName() const
{
    const VTixPhoneBookStorage* storage = phonebook->getDeviceStorage();
    return storage ? storage->getName() : std::string();
}

void VPerifPhonebook::setWantedStorage(const std::string& text)
{
    phonebook->setWantedStorage(text);
    // The user's choice of a memory given up after failures (refused
    // selections, reads left unanswered) is a new try, within the same
    // limits (a PIN2 given meanwhile, a card no longer busy): what waits
    // to be written there goes, even while the device is in it.
    const std::string& wanted = phonebook->getWantedStorage();
    for (int i = 0; i < phonebook->storageCount(); ++i)
        if (VTixPhoneBookStorage* storage = phonebook->storageAt(i);
            storage->getName() == wanted && storage->getFailures() >= VTixPhoneBookStorage::MaxFailures)
            storage->resetFailures();
}

void VPerifPhonebook::setDisplayedStorage(const std::string& text)
{
    phonebook->setDisplayedStorage(text);
}

uint32_t VPerifPhonebook::pauseLeft(uint32_t now) const
{
    if (pauseState != 1 || Utils::IsTickElapsed(pauseStart, PauseMs, now))
        return 0;
    return PauseMs + 1 - (now - pauseStart);
}

void VPerifPhonebook::startPause(uint32_t now)
{
    pauseStart = now;
    pauseState = 1;
}

bool VPerifPhonebook::pauseHolds(uint32_t now)
{
    if (pauseState != 1)
        return false;
    if (!Utils::IsTickElapsed(pauseStart, PauseMs, now))
        return true;
    // Over for good: the same tick count 49.7 days on is no pause.
    pauseState = 2;
    return false;
}

void VPerifPhonebook::selectStorage(uint32_t now, const std::string& name, bool wanted)
{
    limitsRefusals = 0;
    selectingWanted = wanted;
    sendLineF(now, "AT+CPBS=\"" + HandlerText::QuotableText(name) + "\"");
}

uint32_t VPerifPhonebook::answerLimit() const
{
    if (step == stepCharset)
        return VCharsetSwitch::AnswerMs;
    if (step != stepRead)
        return AnswerMs;
    return ReadWaitMs(firstArg, argCount == 2 ? secondArg : firstArg);
}

uint32_t VPerifPhonebook::ReadWaitMs(int64_t first, int64_t last)
{
    // A typed read of a huge or reversed interval waits within bounds.
    const int64_t entries = std::max<int64_t>(1, last - first + 1);
    return uint32_t(std::min<int64_t>(ReadBaseMs + ReadEntryMs * entries, MaxAnswerMs));
}

void VPerifPhonebook::tick(uint32_t now)
{
    takeLateResult();
    VPerifModem& m = modem();
    if (!m.active().isAnswering() || !m.power().isFullPower() || !m.cpin().isResolved())
        return;
    const bool timedOut = step != stepNone && repeatDue(answerLimit(), now);
    if (!timedOut && m.isBusy())
        return;
    // Given up, its wait is over: the link watcher's too, which may first
    // find where the device is.
    if (timedOut && noteUnanswered(now)) {
        m.active().releaseLine();
        if (m.isBusy())
            return;
    }
    // The device goes back to its character set at once: other handlers
    // read texts meanwhile.
    if (unanswered.pausing(now)) {
        restoreCharset(now);
        return;
    }
    choose(now);
}

bool VPerifPhonebook::noteUnanswered(uint32_t now)
{
    const int was = step;
    step = stepNone;
    // Asks of the character set are counted where they are sent.
    if (was == stepCharset)
        return false;
    if (was == stepWrite && ownWrite.active) {
        // Counts as refused on its entry, or a device that never answers
        // it would get it for ever; its wait is over. Its result may come
        // late all the same.
        TLateWrite late{ownWrite, refuseOwnWrite(now, noAnswerText()), now};
        if (lateWrites.size() == MaxLateWrites)
            lateWrites.erase(lateWrites.begin());
        lateWrites.push_back(std::move(late));
        return true;
    }
    // Sent again at once: a result only late comes to the next one; but
    // only so often.
    unanswered.sent();
    if (!unanswered.exhausted())
        return false;
    // Asked again after the pause (a late answer still tells them): the
    // memory list and the selected memory; a memory that gives no range,
    // no entries or no write limits is given up, and the other memories
    // follow after the pause (a device that never answers the command in
    // one memory seldom answers it in the next).
    if (was == stepSelect) {
        // Whether the device switched all the same (its OK lost) is asked
        // at once: the memory it names is the device's, and the memory
        // asked for is given up when it is another one.
        unanswered.reset();
        unconfirmedSelect = textArg;
        phonebook->setDeviceStorage(std::string());
        return true;
    }
    unanswered.giveUp(now);
    if (was != stepRange && was != stepRead && was != stepLimits)
        return true;
    if (VTixPhoneBookStorage* storage = phonebook->getDeviceStorage()) {
        for (int i = 0; i < VTixPhoneBookStorage::MaxFailures; ++i)
            storage->addFailure();
        if (was != stepRead) {
            askGivenUp = storage->getName();
            askGivenUpLine = was == stepRange ? "AT+CPBR=?" : "AT+CPBW=?";
        }
    }
    return true;
}

bool VPerifPhonebook::choose(uint32_t now)
{
    // The memory the device is in first, each memory read whole before it
    // is written; then the entries written read back; then the other
    // memories, each selected in turn; at last the device's set and the
    // memory the user chose.
    const std::string device = currentStorageName();
    TChoice choice = chooseSetUp(now, device);
    if (choice == cNone)
        choice = chooseRead(now, device, true);
    if (choice == cNone)
        choice = chooseWrite(now, device, true);
    if (choice == cNone && readBackRun(now, device))
        choice = cSent;
    if (choice == cNone)
        choice = chooseRead(now, device, false);
    if (choice == cNone)
        choice = chooseWrite(now, device, false);
    if (choice == cNone && (restoreCharset(now) || selectWanted(now, device)))
        choice = cSent;
    return choice == cSent;
}

VPerifPhonebook::TChoice VPerifPhonebook::chooseSetUp(uint32_t now, const std::string& device)
{
    // After an error even the memory list and the selected memory wait
    // out the pause, or a device without phonebooks is asked for ever.
    if (pauseHolds(now))
        return cHeld;
    if (!phonebook->isStoragesKnown()) {
        sendLine(now, "AT+CPBS=?");
        return cSent;
    }
    if (device.empty()) {
        sendLine(now, "AT+CPBS?");
        return cSent;
    }
    // The pause before the first read.
    if (pauseState == 0) {
        startPause(now);
        return cHeld;
    }
    return charsetForRead(now) ? cSent : cNone;
}

bool VPerifPhonebook::dialGoesFirst() const
{
    return modem().protikus().isDialDue();
}

VPerifPhonebook::TChoice VPerifPhonebook::chooseRead(uint32_t now, const std::string& device, bool here)
{
    std::string name = here ? device : std::string();
    int first = -1, last = -1;
    if (!phonebook->nextReadRange(name, first, last))
        return cNone;
    // A data call for waiting files goes before every read and every
    // memory selected for one, a range asked included (the reads of the
    // memories take a minute); meanwhile the device goes back to its own
    // set. Only reads wait for it: once the memory the device is in is
    // read whole, what it has left to write or read back goes before the
    // call, a command each; so do the writes of the other memories once
    // none is left to read.
    if (dialGoesFirst())
        return restoreCharset(now) ? cSent : cHeld;
    if (!here || name != device)
        selectStorage(now, name);
    else if (first == -1)
        sendLine(now, "AT+CPBR=?");
    else if (!window().isChecked(W::CheckPhonebookActive))
        // Not to be read, nor anything else done meanwhile.
        return cHeld;
    else if (charsetForNames(now))
        return cSent;
    else if (first == last)
        sendLineF(now, "AT+CPBR=" + std::to_string(first));
    else
        sendLineF(now, "AT+CPBR=" + std::to_string(first) + "," + std::to_string(last));
    return cSent;
}

VPerifPhonebook::TChoice VPerifPhonebook::chooseWrite(uint32_t now, const std::string& device, bool here)
{
    std::string name = here ? device : std::string();
    int index = -1, type = 0;
    std::string number, text;
    if (!phonebook->nextWrite(name, index, number, type, text))
        return cNone;
    if (!here || name != device) {
        selectStorage(now, name);
        return cSent;
    }
    if (index == -1) {
        sendLine(now, "AT+CPBW=?");
        return cSent;
    }
    // A name goes in the set the device is in: asked again first once the
    // device may have restarted in another, then switched to UCS2 where
    // the name wants it.
    if (!text.empty() && sendCharset(now, modem().charsetSwitch().askForgotten()))
        return cSent;
    if (nameNeedsUcs2(index, text) && charsetForNames(now))
        return cSent;
    sendWrite(now, index, number, type, text);
    return cSent;
}

bool VPerifPhonebook::selectWanted(uint32_t now, const std::string& device)
{
    const std::string wanted = phonebook->getWantedStorage();
    if (wanted.empty() || wanted == device)
        return false;
    // Its selection refused as often as a selection may fail (FD without
    // PIN2): given up, the selector shows the device's memory again, and
    // the user is told what the device said. (A memory given up for its
    // reads is still selected: the selection itself works.)
    const VTixPhoneBookStorage* storage = phonebook->storageByName(wanted);
    if (storage->getRefusedSelections() >= VTixPhoneBookStorage::MaxFailures) {
        selectItem(device);
        // Told without holding the tick: the device goes on being polled
        // while the box is open.
        const std::string said = window().getLangText(VTixPhoneBook::Section, "StorageRefused",
                                                      "Pam\xEC\x9D %1 nelze vybrat: %2");
        window().noticeBox(Tixutils::SafePrintf(said, {wanted, storage->getFailureReason()}), W::MB_ICONEXCLAMATION);
        return false;
    }
    selectStorage(now, wanted, true);
    return true;
}

std::string VPerifPhonebook::noAnswerText()
{
    return window().getLangText(VTixPhoneBook::Section, "NoAnswer",
                                "Za\xF8\xEDzen\xED neodpov\xEC" "d\xECl" "o");
}

bool VPerifPhonebook::nameAsSent(int index, std::string& raw, std::string& set) const
{
    VTixPhoneBookStorage* storage = phonebook->getDeviceStorage();
    const VTixPhoneBookRecord* entry = storage ? storage->findRecord(index, false) : nullptr;
    return entry && entry->editedTextAsSent(raw, set);
}

bool VPerifPhonebook::inSetOf(const std::string& set) const
{
    // A name read while the set was not known came in whatever set the
    // device keeps (hex that may be UCS2 waits until the set is known):
    // any but UCS2, which the program alone switches to.
    const VDeviceCharset& charset = modem().charset();
    return set == charset.current() || (set.empty() && !charset.ucs2());
}

bool VPerifPhonebook::nameNeedsUcs2(int index, const std::string& text) const
{
    std::string raw, set;
    if (nameAsSent(index, raw, set)) {
        if (set == "UCS2")
            return true;
        if (inSetOf(set))
            return false;
    }
    return VDeviceCharset::BeyondAscii(text);
}

void VPerifPhonebook::sendWrite(uint32_t now, int index, const std::string& number, int type,
                                const std::string& text)
{
    VTixPhoneBookStorage* storage = phonebook->getDeviceStorage();
    const VTixPhoneBookRecord* entry = storage ? storage->findRecord(index, false) : nullptr;
    // A name the user did not edit goes back as the device sent it, in
    // the set it is in: letters the code page lacks are not overwritten
    // with "?", nor the bytes of its own set folded. An edited one goes
    // in UCS2, or folded to plain letters.
    ownWrite.asSent = nameAsSent(index, ownWrite.raw, ownWrite.set) && inSetOf(ownWrite.set);
    const std::string deviceText = ownWrite.asSent ? ownWrite.raw : nameToDevice(text);
    ownWrite.index = index;
    ownWrite.number = entry ? entry->getEditedNumber() : std::string();
    ownWrite.typed = entry ? entry->getEditedText() : std::string();
    ownWrite.text = ownWrite.asSent ? ownWrite.typed : nameHeld(ownWrite.typed);
    ownWrite.storage = storage ? storage->getName() : std::string();
    ownWrite.erase = number.empty() && type == 0;
    ownWrite.ucs2 = modem().charset().ucs2();
    // The entry keeps its text as typed; what cannot stand in a quoted
    // string of a command line (quotes, control characters) stays out of
    // the line.
    const std::string line = ownWrite.erase ? "AT+CPBW=" + std::to_string(index)
                                            : "AT+CPBW=" + std::to_string(index) + ",\"" +
                                                  HandlerText::QuotableText(number) + "\"," + std::to_string(type) +
                                                  ",\"" + HandlerText::QuotableText(deviceText) + "\"";
    ownWrite.line = HandlerText::UpperAscii(line);
    sendingOwnWrite = true;
    sendLineF(now, line);
    sendingOwnWrite = false;
}

bool VPerifPhonebook::readBackRun(uint32_t now, const std::string& device)
{
    // What each write owes is the model's; a device switched to another
    // memory from the terminal is not switched back for it, one a restart
    // switched is: as often as any selection may be refused (FD without
    // its PIN2), then those writes are given up with the device's words.
    if (!phonebook->isReadBackDue())
        return false;
    VTixPhoneBook::TReadBack run;
    while (phonebook->nextReadBack(device, run) && run.select) {
        const VTixPhoneBookStorage* storage = phonebook->storageByName(run.storage);
        if (storage->getRefusedSelections() < VTixPhoneBookStorage::MaxFailures) {
            selectStorage(now, run.storage);
            return true;
        }
        phonebook->giveUpReadBacks(run.storage, storage->getFailureReason());
        run = {};
    }
    if (run.storage.empty())
        return false;
    // Names that went in UCS2 come back in it, though the set went back
    // meanwhile (a pause, another handler's text).
    if (run.ucs2 && charsetForNames(now))
        return true;
    // Taken off once sent: a read the device refuses or leaves unanswered
    // is not repeated (the entries hold what was written).
    phonebook->readBackSent(run);
    if (run.first == run.last)
        sendLineF(now, "AT+CPBR=" + std::to_string(run.first));
    else
        sendLineF(now, "AT+CPBR=" + std::to_string(run.first) + "," + std::to_string(run.last));
    return true;
}

bool VPerifPhonebook::sendCharset(uint32_t now, const std::string& command)
{
    if (command.empty())
        return false;
    sendLineF(now, command);
    step = stepCharset;
    setLastSendTime(now);
    return true;
}

bool VPerifPhonebook::charsetForRead(uint32_t now)
{
    if (undecided.empty())
        return false;
    if (sendCharset(now, modem().charsetSwitch().askCurrent()))
        return true;
    const VDeviceCharset& charset = modem().charset();
    // Known now (or never to be known): each entry still as read is taken
    // in the device's set.
    for (const TUndecided& u : undecided) {
        VTixPhoneBookStorage* storage = phonebook->storageByName(u.storage);
        VTixPhoneBookRecord* entry = storage ? storage->findRecord(u.index, false) : nullptr;
        if (!entry)
            continue;
        if (!u.text.empty() && entry->getDeviceText() == u.text) {
            bool keepRaw = false;
            entry->setDeviceText(nameFromDevice(u.text, u.quoted, keepRaw));
            if (keepRaw)
                entry->setDeviceRawText(u.text);
        }
        if (!u.number.empty() && entry->deviceDigits() == u.number) {
            const int type = entry->deviceType();
            entry->setDeviceDigits(charset.numberFromDevice(u.number));
            entry->setDeviceType(type);
        }
    }
    undecided.clear();
    return false;
}

bool VPerifPhonebook::namesInOwnSet() const
{
    return VMakerHabits::NamesInOwnSet(modem().cgmi().getText());
}

std::string VPerifPhonebook::nameToDevice(const std::string& text) const
{
    const VDeviceCharset& charset = modem().charset();
    return charset.ucs2() && namesInOwnSet() ? VDeviceCharset::EncodeHex8(text) : charset.textToDevice(text);
}

std::string VPerifPhonebook::nameHeld(const std::string& text) const
{
    const VDeviceCharset& charset = modem().charset();
    std::string held;
    if (charset.ucs2() && namesInOwnSet() && VDeviceCharset::DecodeHex8(nameToDevice(text), held))
        return held;
    return charset.textHeld(text);
}

bool VPerifPhonebook::charsetForNames(uint32_t now)
{
    VCharsetSwitch& ucs2 = modem().charsetSwitch();
    // Never switched for its names; which set it is in tells how they come.
    if (namesInOwnSet())
        return sendCharset(now, ucs2.askCurrent());
    return sendCharset(now, ucs2.lend(VCharsetSwitch::borrowNames));
}

bool VPerifPhonebook::restoreCharset(uint32_t now)
{
    VCharsetSwitch& ucs2 = modem().charsetSwitch();
    ucs2.giveBack(VCharsetSwitch::borrowNames);
    return sendCharset(now, ucs2.wayBack());
}

bool VPerifPhonebook::refuseOwnWrite(uint32_t now, const std::string& text)
{
    ownWrite.active = false;
    VTixPhoneBookStorage* storage = phonebook->getDeviceStorage();
    VTixPhoneBookRecord* entry = storage ? storage->findRecord(ownWrite.index, false) : nullptr;
    if (!entry)
        return false;
    entry->noteRefusal(text);
    // A refusal may pass (a busy card): the entry is sent again after the
    // pause. Once given up, the rest of the memory goes on at once.
    if (entry->isGivenUp())
        return false;
    startPause(now);
    return true;
}

void VPerifPhonebook::onCommandSent(uint32_t now)
{
    // Another command while the own command waits: its answers will be
    // that command's, so the own command is left without its result. The
    // link watcher's probe (ESC "AT") is no command: its answer settles the
    // line, and ends a read whose own final result was lost.
    if (step != stepNone && HandlerText::StartsIC(owner->getTxBuffer().view(), "AT"))
        noteUnanswered(now);
    ownWrite.active = sendingOwnWrite;
    bool failed = true;
    const std::string tail = Tixutils::ExtractStringIC(owner->getTxBuffer().view(), "AT+CPB", "\r", failed);
    if (!failed && !tail.empty())
        classifyCommand(now, tail);
}

void VPerifPhonebook::classifyCommand(uint32_t now, const std::string& text)
{
    argCount = 0;
    if (text.size() > 1) {
        const char kind = char(text[0] & ~0x20);
        if (kind == 'S') {
            if (text[1] == '?') {
                step = stepSelected;
            } else if (text[1] == '=' && text.size() >= 3) {
                if (text[2] == '?') {
                    step = stepStorages;
                } else {
                    std::string rest = text.substr(2);
                    std::string token = Tixutils::CutString(rest);
                    if (!token.empty()) {
                        textArg = std::move(token);
                        argCount = 1;
                        step = stepSelect;
                    }
                }
            }
        } else if (kind == 'R' && text[1] == '=' && text.size() >= 3) {
            if (text[2] == '?') {
                step = stepRange;
            } else {
                std::string rest = text.substr(2);
                firstArg = HandlerText::StrToIntDef(Tixutils::CutString(rest), -1);
                if (firstArg >= 0) {
                    if (!rest.empty()) {
                        secondArg = HandlerText::StrToIntDef(Tixutils::CutString(rest), -1);
                        argCount = secondArg < 0 ? 1 : 2;
                    } else {
                        argCount = 1;
                    }
                    step = stepRead;
                }
            }
        } else if (kind == 'W' && text[1] == '=' && text.size() >= 3) {
            if (text[2] == '?') {
                step = stepLimits;
            } else {
                std::string rest = text.substr(2);
                std::string token = Tixutils::CutString(rest);
                firstArg = Tixutils::CutInteger(token, -1);
                if (firstArg >= 0) {
                    step = stepWrite;
                    argCount = 1;
                    numberArg = Tixutils::CutString(rest);
                    if (!numberArg.empty()) {
                        argCount = 2;
                        secondArg = Tixutils::CutInteger(rest, -1);
                        if (secondArg >= 0) {
                            argCount = 3;
                            if (Tixutils::CutPrefix(rest, ",")) {
                                textArg = Tixutils::CutString(rest);
                                argCount = 4;
                            }
                        }
                    }
                }
            }
        }
    }
    if (step != stepNone) {
        answerCame = false;
        setLastSendTime(now);
    }
}

void VPerifPhonebook::deviceMayHaveRestarted()
{
    // Writes it took and no read has shown may be lost: the model has them
    // read back, a read-back the restart cut included. A restarted device
    // is in its default memory, whatever it was switched to: asked before
    // anything of a memory goes to it. A write whose result the restart cut
    // may have been taken or not: it is read back too.
    lateWritesUnseen();
    phonebook->deviceRestarted();
    if (!phonebook->getDeviceStorage())
        return;
    phonebook->setDeviceStorage(std::string());
    unconfirmedSelect.clear();
}

void VPerifPhonebook::lateWritesUnseen()
{
    const auto unseen = [&](const TOwnWrite& write) {
        VTixPhoneBookStorage* storage = phonebook->storageByName(write.storage);
        VTixPhoneBookRecord* entry = storage ? storage->findRecord(write.index, false) : nullptr;
        if (entry && !entry->isWriteUnseen())
            entry->noteWritten(write.number, write.typed, write.text, write.ucs2);
    };
    if (step == stepWrite && ownWrite.active)
        unseen(ownWrite);
    for (const TLateWrite& late : lateWrites)
        unseen(late.write);
    lateWrites.clear();
}

void VPerifPhonebook::selectItemIfNone(const std::string& name)
{
    if (window().pbStorageItemIndex() >= 0)
        return;
    // The memory the user chose before the device was set up anew stays
    // chosen where the device has it; otherwise the device's own.
    const std::string& wanted = phonebook->getWantedStorage();
    for (int i = 0; i < phonebook->storageCount(); ++i)
        if (!wanted.empty() && phonebook->storageAt(i)->getName() == wanted) {
            selectItem(wanted);
            return;
        }
    selectItem(name);
}

void VPerifPhonebook::selectItem(const std::string& name)
{
    W& w = window();
    const int index = phonebook->storageIndex(name);
    if (index < 0)
        return;
    w.setPBStorageItemIndex(index);
    // A Qt item selected from code runs no click: the handler makes the
    // memory the wanted one itself, as the click would.
    if (size_t(index) < storageItems.size())
        phonebook->setWantedStorage(storageItems[size_t(index)]);
    else
        phonebook->setWantedStorage(name);
}

void VPerifPhonebook::layoutStorageTabs(VTixPhoneBook& model)
{
    W& w = window();
    model.fillStorageList(storageItems, std::string(), true);
    w.setPBStorageItems(storageItems);
    model.fillStorageList(storageTabs, std::string(), false);
    w.setPBStorageTabs(storageTabs);
    w.TabsPBStoragesChange();
}
