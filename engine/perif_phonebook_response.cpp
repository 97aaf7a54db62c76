// The phonebook handler's side of the answers: echoes, the memory list,
// the selected memory, index ranges, entries, write limits and the final
// results of its commands.
#include <algorithm>
#include <vector>

#include "engine/handler_text.h"
#include "engine/perif_active.h"
#include "engine/perif_cmee.h"
#include "engine/perif_modem.h"
#include "engine/perif_phonebook.h"
#include "engine/uniset.h"
#include "foundation/input_buffer.h"
#include "foundation/tixutils_text.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_storage.h"
#include "platform/ini_file.h"

namespace {

// first..last of an index range such as "1-250" or "7" (one position).
// False when the first is negative or the last lies before it.
bool TakeRange(std::string token, int& first, int& last)
{
    first = Tixutils::CutInteger(token, -1, true);
    if (first < 0)
        return false;
    if (token.empty())
        last = first;
    else if (Tixutils::CutPrefix(token, "-"))
        last = Tixutils::CutInteger(token, -1, false);
    else
        last = -1;
    return last >= first;
}

}  // namespace

// The memory the device says is selected; a switch that went unconfirmed
// to another one failed.
void VPerifPhonebook::takeSelected(const std::string& name)
{
    selectItemIfNone(name);
    phonebook->setDeviceStorage(name);
    if (!unconfirmedSelect.empty() && !Platform::SameTextIC(name, unconfirmedSelect))
        for (int i = 0; i < VTixPhoneBookStorage::MaxFailures; ++i)
            phonebook->storageFailed(unconfirmedSelect, noAnswerText());
    unconfirmedSelect.clear();
}

void VPerifPhonebook::onResponse(uint32_t now)
{
    takeLateResult();
    const std::string_view line = owner->getRxBuffer().view();
    bool failed = true;
    const std::string echo = Tixutils::ExtractStringIC(line, "AT+CPB", "\r\r\n", failed);
    if (!failed) {
        // The echo of a line of the handler's own, already taken apart as
        // it was sent: the device may echo it otherwise (without what its
        // character set lacks), and its values are those that were sent.
        // One echoed after later lines starts its late answer only, as
        // does one given up: its answer is taken as a late answer.
        if (step == stepNone && modem().guard().answerOf().empty())
            classifyCommand(now, echo);
        return;
    }
    if (takeLateAnswer(std::string(line)))
        return;
    if (step == stepNone) {
        // The selected memory, asked when a switch went unconfirmed, may
        // come after its ask was given up: while the program does not know
        // which memory the device is in, it tells, and spares asking again
        // a device that answers late. (Nothing is switched before it is
        // known, so no later switch can have changed it.)
        if (phonebook->isStoragesKnown() && currentStorageName().empty()) {
            std::string rest = Tixutils::ExtractString(line, "+CPBS: ", "\r\n", failed);
            if (!failed && !rest.starts_with('('))
                takeSelected(Tixutils::CutString(rest));
        }
        return;
    }
    bool handled = false;
    if (step == stepCharset) {
        // The device's character set: the container keeps what it says.
        if (HandlerText::StartsIC(line, "AT+CSCS"))
            return;
        handled = HandlerText::StartsIC(line, "+CSCS: ");
    } else if (step == stepStorages || step == stepSelected) {
        std::string rest = Tixutils::ExtractString(line, "+CPBS: ", "\r\n", failed);
        if (!failed) {
            handled = true;
            // A list is the late answer of AT+CPBS=?, whichever was asked
            // last: no memory is named "SM,ME".
            if (step == stepStorages || rest.starts_with('('))
                takeStorageList(std::move(rest));
            else {
                takeSelected(Tixutils::CutString(rest));
            }
        }
    } else if (step == stepRange || step == stepRead) {
        std::string rest = Tixutils::ExtractString(line, "+CPBR: ", "\r\n", failed);
        if (!failed) {
            handled = true;
            if (step == stepRange)
                takeIndexRange(std::move(rest));
            else
                takeEntry(std::move(rest));
        }
    } else if (step == stepLimits || step == stepWrite) {
        std::string rest = Tixutils::ExtractString(line, "+CPBW: ", "\r\n", failed);
        if (!failed) {
            handled = true;
            if (step == stepLimits)
                takeWriteLimits(std::move(rest));
        }
    }
    // What the command asked for came: the memory list, the selected
    // memory, a range, write limits; a read, a selection and a write are
    // answered by their OK (a read may find nothing, and its entries
    // without the OK are a read left unfinished).
    if ((handled && step != stepRead) ||
        (line == "OK\r\n" && (step == stepRead || step == stepSelect || step == stepWrite)) ||
        HandlerText::IsErrorResult(line)) {
        unanswered.answered();
        answerCame = true;
    }
    if (line == "\r\n")
        handled = true;
    else if (line == "OK\r\n") {
        takeOk();
    } else if (HandlerText::IsErrorResult(line)) {
        const std::string more = Tixutils::ExtractStringIC(line, "+CME ERROR: INCORRECT PASSWORD", "\r\n", failed);
        takeError(now, Tixutils::TrimControls(line), !failed && more.empty());
    }
    // A line that is no part of the answer ends the wait; while a command
    // is on the line, a report or a ring that comes unasked, or the echo of
    // the link watcher's probe, is no answer of any command and ends
    // nothing (a sparse card's listing takes seconds, and reports come
    // meanwhile).
    const VCommandGuard& guard = modem().guard();
    const bool unasked = guard.onLine() && (guard.lastKind() == VCommandGuard::lkUnsolicited ||
                                            guard.lastKind() == VCommandGuard::lkEcho);
    if (handled || unasked)
        return;
    // Ended without what it asked for (a bare OK, a late result of another
    // command): counted as unanswered, or a device that answers so would
    // be asked again and again.
    if (!answerCame && (step == stepStorages || step == stepSelected || step == stepRange || step == stepLimits))
        noteUnanswered(now);
    step = stepNone;
}

void VPerifPhonebook::takeStorageList(std::string rest)
{
    if (rest.size() >= 2 && rest.front() == '(' && rest.back() == ')')
        rest = rest.substr(1, rest.size() - 2);
    while (!rest.empty()) {
        const size_t before = rest.size();
        phonebook->storageByName(Tixutils::CutString(rest));
        // A character no token takes would otherwise stop the loop.
        if (rest.size() == before)
            rest.erase(0, 1);
    }
    phonebook->setStoragesKnown(true);
}

void VPerifPhonebook::takeIndexRange(std::string rest)
{
    int first = -1, last = -1;
    if (!TakeRange(Tixutils::CutString_(rest, true, ","), first, last))
        return;
    Tixutils::CutSpaces(rest, " ");
    if (rest.empty()) {
        // Positions without lengths: all of them, lengths unknown.
        phonebook->setIndexRange(first, last, 0, 0);
        return;
    }
    std::string numberToken = Tixutils::CutString_(rest, true, ",");
    const int numberLength = Tixutils::CutInteger(numberToken, -1);
    const int textLength = Tixutils::CutInteger(rest, -1, true);
    if (numberLength >= 0 && textLength >= 0)
        phonebook->setIndexRange(first, last, numberLength, textLength);
}

namespace {

struct TEntryField {
    std::string text;
    bool quoted = false;
};

// The fields of an entry after its index: a quoted field runs to its
// closing quote (commas and control bytes inside are its own), any other
// to the next comma; blanks around a field go.
std::vector<TEntryField> EntryFields(const std::string& rest)
{
    std::vector<TEntryField> fields;
    size_t p = 0;
    for (;;) {
        while (p < rest.size() && rest[p] == ' ')
            ++p;
        TEntryField field;
        const size_t close = p < rest.size() && rest[p] == '"' ? rest.find('"', p + 1) : std::string::npos;
        if (close != std::string::npos) {
            field.quoted = true;
            field.text = rest.substr(p + 1, close - p - 1);
            p = close + 1;
            while (p < rest.size() && rest[p] != ',')
                ++p;
        } else {
            const size_t comma = std::min(rest.find(',', p), rest.size());
            field.text = Tixutils::TrimControls(rest.substr(p, comma - p));
            p = comma;
        }
        fields.push_back(std::move(field));
        if (p >= rest.size())
            return fields;
        ++p;  // the comma
    }
}

// A type of number field: empty or a number 0..255.
bool TypeField(const TEntryField& field)
{
    if (field.quoted)
        return false;
    if (field.text.empty())
        return true;
    const int type = HandlerText::StrToIntDef(field.text, -1);
    return type >= 0 && type <= 255;
}

}  // namespace

void VPerifPhonebook::takeEntry(std::string rest)
{
    const int index = Tixutils::CutInteger(rest, -1, true);
    if (index < 0)
        return;
    VTixPhoneBookRecord* entry = phonebook->recordAt(index);
    if (!entry)
        return;
    // Emptied while a write to it was cut by a restart (its content moved
    // on): what the read shows stays to be emptied.
    const bool cutEmptied = entry->mayHaveLostWrite() && entry->getEdit().emptied();
    Tixutils::CutSpaces(rest, " ");
    if (!Tixutils::CutPrefix(rest, ","))
        return;
    // TS 27.007: number, type, text, and fields after it (a date, a group,
    // hidden) that change neither. A device may put a field of its own
    // before the number ("1,,\"+312...\",145,\"Mama\""): the number is the
    // field followed by a type and a quoted text.
    const std::vector<TEntryField> f = EntryFields(rest);
    size_t at = 0;
    for (size_t p = 0; p + 2 < f.size(); ++p)
        if (TypeField(f[p + 1]) && f[p + 2].quoted) {
            at = p;
            break;
        }
    const VDeviceCharset& charset = modem().charset();
    const std::string rawNumber = at < f.size() ? f[at].text : std::string();
    const bool textGiven = at + 2 < f.size();
    const std::string rawText = textGiven ? f[at + 2].text : std::string();
    const bool quoted = !textGiven || f[at + 2].quoted;
    // Hex in groups of four while the device's set is not known: taken as
    // it is for now, decoded once the set is asked.
    if (!charset.currentKnown() && charset.currentAskable() &&
        (VDeviceCharset::LooksLikeUcs2(rawText) || VDeviceCharset::LooksLikeUcs2Number(rawNumber)))
        undecided.push_back({entry->getStorage()->getName(), index, rawNumber, rawText, quoted});
    const std::string number = charset.numberFromDevice(rawNumber);
    if (!number.empty()) {
        // Bytes that are no dial string (binary, a line end) are no number:
        // the entry shows that its number could not be read.
        const bool readable = VDeviceCharset::IsDialString(number);
        entry->setNumberUnreadable(!readable);
        if (readable) {
            entry->setDeviceDigits(number);
            const int type = at + 1 < f.size() ? HandlerText::StrToIntDef(f[at + 1].text, -1) : -1;
            if (type >= 0)
                entry->setDeviceType(type);
        } else
            entry->setDeviceNumber(std::string());
    } else {
        entry->setNumberUnreadable(false);
        const std::string mark = Tixutils::TrimControls(rawText);
        if (mark.size() == 8 && Tixutils::ComparePrefixIC(mark, "NO ENTRY")) {
            heldNothing(*entry);
            return;
        }
    }
    // An entry without a number keeps its text too; an empty text read
    // with a number is the device's text as well.
    bool keepRaw = false;
    const std::string text = nameFromDevice(rawText, quoted, keepRaw);
    if (!text.empty() || (textGiven && !number.empty()))
        takeEntryText(*entry, text, rawText, keepRaw);
    // What the device holds there shows whether it kept a write it took.
    entry->getStorage()->writeShown(*entry, cutEmptied);
}

void VPerifPhonebook::takeEntryText(VTixPhoneBookRecord& entry, const std::string& text, const std::string& rawText,
                                    bool keepRaw)
{
    const VDeviceCharset& charset = modem().charset();
    entry.setDeviceText(text);
    // Kept as it came where the text does not give it back (UCS2 letters
    // the code page lacks; the bytes of a set of the device's own, which a
    // write would fold), to go back so while not edited.
    if (keepRaw)
        entry.setDeviceRawText(rawText);
    else if (!charset.ucs2())
        entry.setDeviceRawText(rawText, charset.current());
}

void VPerifPhonebook::heldNothing(VTixPhoneBookRecord& entry)
{
    // A write the device took and may have lost with a restart is
    // written again.
    if (entry.mayHaveLostWrite()) {
        entry.setDeviceNumber(std::string());
        entry.setDeviceText(std::string());
        entry.verifyWritten();
        if (entry.isPending())
            return;
    }
    entry.getStorage()->removeRecord(&entry);
}

void VPerifPhonebook::unseenInRead(int first, int last)
{
    VTixPhoneBookStorage* storage = phonebook->getDeviceStorage();
    if (!storage)
        return;
    std::vector<VTixPhoneBookRecord*> unseen;
    for (int i = 0; i < storage->recordCount(); ++i) {
        VTixPhoneBookRecord* entry = storage->recordAtPosition(i);
        if (entry->getIndex() >= first && entry->getIndex() <= last && entry->isWriteUnseen())
            unseen.push_back(entry);
    }
    // A read that tells nothing of a write the device took with no
    // restart since leaves it as written.
    for (VTixPhoneBookRecord* entry : unseen)
        if (entry->mayHaveLostWrite())
            heldNothing(*entry);
        else
            entry->verifyWritten();
}

std::string VPerifPhonebook::nameFromDevice(const std::string& raw, bool quoted, bool& keepRaw) const
{
    const VDeviceCharset& charset = modem().charset();
    std::string text;
    // Unquoted hex of 8-bit text: what such a maker's device sends in UCS2.
    if (charset.ucs2() && !quoted && namesInOwnSet() && VDeviceCharset::DecodeHex8(raw, text)) {
        keepRaw = true;
        return text;
    }
    text = charset.textFromDevice(raw);
    keepRaw = charset.ucs2() && VDeviceCharset::LooksLikeUcs2(raw) &&
              VDeviceCharset::EncodeUcs2(text) != HandlerText::UpperAscii(raw);
    return text;
}

void VPerifPhonebook::takeWriteLimits(std::string rest)
{
    limitsRefusals = 0;
    const std::string said = Tixutils::TrimControls(std::string(owner->getRxBuffer().view()));
    const std::string range = Tixutils::CutString_(rest, true, ",");
    if (range.empty()) {
        phonebook->setWriteLimits(-1, -1, 0, 0, said);
        return;
    }
    int first = -1, last = -1;
    if (!TakeRange(range, first, last))
        return;
    std::string numberToken = Tixutils::CutString_(rest, true, ",");
    if (numberToken.empty()) {
        phonebook->setWriteLimits(-1, -1, 0, 0, said);
        return;
    }
    const int numberLength = Tixutils::CutInteger(numberToken, -1);
    if (numberLength < 0 || rest.empty())
        return;
    Tixutils::CutString_(rest, true, ",");  // the number types
    const int textLength = Tixutils::CutInteger(rest, -1, true);
    if (textLength >= 0)
        phonebook->setWriteLimits(first, last, numberLength, textLength, said);
}

void VPerifPhonebook::takeOk()
{
    switch (step) {
    case stepSelect:
        selectItemIfNone(textArg);
        phonebook->setDeviceStorage(textArg);
        break;
    case stepRead:
        // Positions the read gave no entry for hold nothing.
        if (argCount == 1 || argCount == 2)
            unseenInRead(firstArg, argCount == 1 ? firstArg : secondArg);
        if (argCount == 1)
            phonebook->rangeRead(firstArg, firstArg);
        else if (argCount == 2)
            phonebook->rangeRead(firstArg, secondArg);
        break;
    case stepWrite:
        if (VTixPhoneBookRecord* entry = phonebook->recordAt(firstArg)) {
            if (argCount == 1) {
                entry->getStorage()->removeRecord(entry);
            } else if (ownWrite.active && ownWrite.index == firstArg) {
                takeWritten(*entry, ownWrite);
            } else {
                if (argCount >= 2)
                    entry->setDeviceDigits(numberArg);
                if (argCount >= 3)
                    entry->setDeviceType(secondArg);
                if (argCount >= 4)
                    entry->setDeviceText(modem().charset().textFromDevice(textArg));
            }
        }
        break;
    default:
        break;
    }
}

void VPerifPhonebook::takeWritten(VTixPhoneBookRecord& entry, const TOwnWrite& write)
{
    // Written: the entry holds what was edited, once; the read back shows
    // what the device made of it, compared with the name as the device
    // keeps it (folded, cut to the length it keeps). A name folded for a
    // 7-bit set is the edit too: the device holds it, and it is not
    // written again. A row emptied after the write went stays to be
    // emptied on the device.
    const bool emptied = entry.getEdit().emptied() || entry.getEdit().onward;
    std::string held = write.text;
    if (const int length = entry.getStorage()->keptTextLength(); length > 0 && held.size() > size_t(length))
        held.resize(size_t(length));
    entry.noteWritten(write.number, write.typed, held, write.ucs2);
    entry.setDeviceNumber(write.number);
    if (entry.getEditedText() == write.typed)
        entry.setEditedText(write.text);
    entry.setDeviceText(write.text);
    if (write.asSent)
        entry.setDeviceRawText(write.raw, write.set);
    entry.getStorage()->writeTaken(entry, emptied);
}

bool VPerifPhonebook::takeLateAnswer(const std::string& line)
{
    const VCommandGuard& guard = modem().guard();
    const std::string& of = guard.answerOf();
    if (of.empty())
        return false;
    // The answer of the command outstanding is taken as such.
    if (step != stepNone && (guard.lastKind() == VCommandGuard::lkInfo || guard.lastKind() == VCommandGuard::lkFinal))
        return false;
    return takeLate(of, line);
}

void VPerifPhonebook::takeLateResult()
{
    const VCommandGuard::TLate& late = modem().guard().lastLate();
    if (late.count == lateSeen)
        return;
    lateSeen = late.count;
    takeLate(late.of, late.result + "\r\n");
}

bool VPerifPhonebook::takeLate(const std::string& of, const std::string& line)
{
    if (of == "AT+CPBW=?" || of == "AT+CPBR=?") {
        const bool limits = of == "AT+CPBW=?";
        bool failed = true;
        std::string rest = Tixutils::ExtractString(line, limits ? "+CPBW: " : "+CPBR: ", "\r\n", failed);
        VTixPhoneBookStorage* storage = phonebook->getDeviceStorage();
        if (failed || !storage)
            return false;
        // The memory given up for want of it is taken back, and the
        // handler goes on at once.
        if (askGivenUp == storage->getName() && askGivenUpLine == of) {
            storage->resetFailures();
            unanswered.reset();
            askGivenUp.clear();
        }
        if (limits)
            takeWriteLimits(std::move(rest));
        else if (!storage->isRangeKnown())
            takeIndexRange(std::move(rest));
        return true;
    }
    const auto it = std::find_if(lateWrites.rbegin(), lateWrites.rend(),
                                 [&](const TLateWrite& w) { return w.write.line == of; });
    if (it == lateWrites.rend() || !(line == "OK\r\n" || HandlerText::IsErrorResult(line)))
        return false;
    const TLateWrite late = *it;
    lateWrites.erase(std::next(it).base());
    // A refusal was counted when its wait was over.
    if (line != "OK\r\n")
        return true;
    VTixPhoneBookStorage* storage = nullptr;
    for (int i = 0; i < phonebook->storageCount() && !storage; ++i)
        if (phonebook->storageAt(i)->getName() == late.write.storage)
            storage = phonebook->storageAt(i);
    // The device holds a write there now, whatever became of the row
    // meanwhile.
    VTixPhoneBookRecord* entry = storage ? storage->findRecord(late.write.index, !late.write.erase) : nullptr;
    if (!entry)
        return true;
    if (!late.write.erase)
        takeWritten(*entry, late.write);
    else if (entry->getEditedNumber().empty() && entry->getEditedText().empty())
        storage->removeRecord(entry);
    else {
        // Filled again meanwhile: the device holds nothing there now.
        entry->setDeviceNumber(std::string());
        entry->setDeviceText(std::string());
    }
    // Taken after all: the pause its refusal started is over.
    if (late.paused && pauseState == 1 && pauseStart == late.pausedAt)
        pauseState = 2;
    return true;
}

void VPerifPhonebook::takeError(uint32_t now, const std::string& line, bool incorrectPassword)
{
    switch (step) {
    case stepWrite:
        // A card asking for its PIN (the device restarted) refuses every
        // write, no fault of the entry's: it waits out the pause uncounted,
        // so that a move's new position is not given up for it.
        if (ownWrite.active && VPerifActive::IsLockedCardResult(line + "\r\n")) {
            ownWrite.active = false;
            startPause(now);
            break;
        }
        if (ownWrite.active) {
            refuseOwnWrite(now, line);
            break;
        }
        // A refused write typed in the terminal waits too.
        startPause(now);
        break;
    case stepStorages:
    case stepSelected:
    case stepRange:
    case stepRead:
        startPause(now);
        break;
    case stepSelect:
        for (int i = incorrectPassword ? 3 : 1; i > 0; --i)
            phonebook->storageFailed(textArg, line);
        // The memory the user chose waits out the pause before it is asked
        // for again: a memory the card locks (FD without PIN2) is not
        // asked for twice a second while it stays chosen.
        if (selectingWanted)
            startPause(now);
        break;
    case stepLimits: {
        // A busy card is asked again after the pause; a memory the device
        // does not let be written is read-only at once. A plain "ERROR"
        // says so only where the device gives no coded errors: otherwise
        // it is a passing refusal.
        const bool plain = line == "ERROR" && modem().cmee().getMode() >= 1;
        if ((plain || !HandlerText::SaysNotAllowed(line)) && ++limitsRefusals < LimitsTries) {
            startPause(now);
            break;
        }
        limitsRefusals = 0;
        phonebook->setWriteLimits(-1, -1, 0, 0, line);
        break;
    }
    default:
        break;
    }
}
