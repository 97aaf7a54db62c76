#include "phonebook/phonebook_record.h"

#include <string_view>

#include "foundation/tixutils_gsm.h"
#include "foundation/tixutils_text.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_storage.h"

namespace {

bool IsControl(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return b < 0x20 || b == 0x7F;
}

// Blanks and dashes group the digits of a typed number for the eye.
bool IsGrouping(char c)
{
    return c == ' ' || c == '-';
}

bool IsDialDigit(char c)
{
    return (c >= '0' && c <= '9') || c == '*' || c == '#';
}

// The number as shown and saved: as GsmNumberType2Phone writes it, except
// that grouping blanks get no quotes around the number (it holds no
// comma, which is what the quotes are for).
std::string ShownNumber(const std::string& digits, int type)
{
    std::string text = Tixutils::GsmNumberType2Phone(digits, type);
    if (!text.empty() && text[0] == '"') {
        const size_t close = text.find('"', 1);
        if (close != std::string::npos) {
            text.erase(close, 1);
            text.erase(0, 1);
        }
    }
    return text;
}

}  // namespace

VTixPhoneBookRecord::TNumberCheck VTixPhoneBookRecord::CheckNumber(const std::string& text, int maxLength)
{
    std::string digits;
    int type = 0;
    if (!Tixutils::GsmPhone2NumberType(text, digits, type))
        return ncBadCharacters;
    size_t dialed = 0;
    for (char c : digits) {
        if (IsDialDigit(c))
            ++dialed;
        else if (!IsGrouping(c))
            return ncBadCharacters;
    }
    // "+" or "-" alone is no number (and no way to clear one).
    if (dialed == 0 && !Tixutils::TrimControls(text).empty())
        return ncBadCharacters;
    return maxLength > 0 && dialed > size_t(maxLength) ? ncTooLong : ncGood;
}

std::string VTixPhoneBookRecord::DialDigits(const std::string& digits)
{
    std::string out;
    out.reserve(digits.size());
    for (char c : digits)
        if (!IsGrouping(c))
            out += c;
    return out;
}

VTixPhoneBookRecord::VTixPhoneBookRecord(VTixPhoneBookStorage* storage, int index)
    : storage(storage), index(index)
{
}

VTixPhoneBookRecord::~VTixPhoneBookRecord() = default;

bool VTixPhoneBookRecord::needsWrite() const
{
    if (numberUnreadable && edit.number.empty() && !edit.text.empty())
        return false;
    return edit.pending && (edit.numberModified || edit.textModified) && !isGivenUp();
}

void VTixPhoneBookRecord::setNumberUnreadable(bool unreadable)
{
    if (numberUnreadable == unreadable)
        return;
    numberUnreadable = unreadable;
    if (storage)
        storage->recordChanged(this);
}

bool VTixPhoneBookRecord::isEmptyPending() const
{
    return edit.pending && deviceNumberText.empty() && deviceText.empty() && edit.number.empty() &&
           edit.text.empty() && index != NewEntryIndex;
}

void VTixPhoneBookRecord::markPending(bool force)
{
    if (!edit.numberModified && !edit.textModified && !force)
        return;
    if (!edit.pending) {
        edit.pending = true;
        syncEdits();
    }
    if (force)
        edit.pending = true;
}

bool VTixPhoneBookRecord::belongsTo(const VTixPhoneBookStorage* memory) const
{
    return storage == memory;
}

void VTixPhoneBookRecord::splitDeviceNumber(std::string& digits, int& type) const
{
    type = 0;
    Tixutils::GsmPhone2NumberType(deviceNumberText, digits, type);
}

std::string VTixPhoneBookRecord::deviceDigits() const
{
    std::string digits;
    int type;
    splitDeviceNumber(digits, type);
    return digits;
}

int VTixPhoneBookRecord::deviceType() const
{
    std::string digits;
    int type;
    splitDeviceNumber(digits, type);
    return type;
}

void VTixPhoneBookRecord::setDeviceNumber(const std::string& text)
{
    if (text == deviceNumberText)
        return;
    deviceNumberText = text;
    syncEdits();
}

void VTixPhoneBookRecord::setDeviceDigits(const std::string& digits)
{
    if (digits != deviceDigits())
        setDeviceNumber(Tixutils::GsmNumberType2Phone(digits, 0));
}

void VTixPhoneBookRecord::setDeviceType(int type)
{
    if (type != deviceType())
        setDeviceNumber(Tixutils::GsmNumberType2Phone(deviceDigits(), type));
}

void VTixPhoneBookRecord::setDeviceText(const std::string& text)
{
    deviceRawText.clear();
    deviceRawSet.clear();
    deviceRawKnown = false;
    if (text == deviceText)
        return;
    deviceText = text;
    syncEdits();
}

void VTixPhoneBookRecord::setDeviceRawText(const std::string& raw, const std::string& set)
{
    deviceRawText = raw;
    deviceRawSet = set;
    deviceRawKnown = true;
}

bool VTixPhoneBookRecord::editedTextAsSent(std::string& raw, std::string& set) const
{
    if (!edit.textModified && deviceRawKnown) {
        raw = deviceRawText;
        set = deviceRawSet;
        return true;
    }
    const TCarried& carried = edit.carried;
    if (edit.textModified && carried.known && edit.text == carried.text) {
        raw = carried.raw;
        set = carried.set;
        return true;
    }
    return false;
}

void VTixPhoneBookRecord::carryTextFrom(const VTixPhoneBookRecord& from)
{
    TCarried& carried = edit.carried;
    carried.known = from.editedTextAsSent(carried.raw, carried.set);
    carried.text = from.getEditedText();
}

bool VTixPhoneBookRecord::setEditedNumber(const std::string& text)
{
    if (text == edit.number)
        return true;
    // The device would refuse a longer number or a character no dial
    // string has for ever, and every later write of the memory would wait
    // behind it.
    if (CheckNumber(text, storage ? storage->getMaxNumberLength() : 0) != ncGood)
        return false;
    std::string digits;
    int type = 0;
    Tixutils::GsmPhone2NumberType(text, digits, type);
    std::string shown = ShownNumber(digits, type);
    if (shown != edit.number) {
        clearRefusals();
        edit.onward = false;
    }
    edit.number = std::move(shown);
    edit.numberModified = true;
    syncEdits();
    return true;
}

void VTixPhoneBookRecord::setEditedText(const std::string& text)
{
    // The device's own text is taken as it is, so that a list saved from
    // the device loads back unmodified.
    std::string clean;
    if (text == deviceText) {
        clean = text;
    } else {
        clean.reserve(text.size());
        for (char c : text)
            if (!IsControl(c))
                clean += c;
        const int maxLength = storage ? storage->getMaxTextLength() : 0;
        if (maxLength > 0 && clean.size() > size_t(maxLength))
            clean.resize(size_t(maxLength));
    }
    if (clean == edit.text)
        return;
    clearRefusals();
    edit.onward = false;
    edit.text = std::move(clean);
    edit.textModified = true;
    syncEdits();
}

void VTixPhoneBookRecord::restoreEdits(const std::string& number, const std::string& text)
{
    edit.number = number;
    edit.text = text;
    edit.numberModified = number != deviceNumberText;
    edit.textModified = text != deviceText;
    syncEdits();
}

void VTixPhoneBookRecord::takeKeptEdit(const TEdit& kept)
{
    edit = kept;
    readBackChanged();
    edit.refusals = 0;
    edit.refusalText.clear();
    edit.cause = guRefused;
    // A row emptied stays so against what the device holds now; forced
    // where that is nothing too (dropped, unless a write owed there is
    // found missing).
    const bool emptied = kept.emptied();
    if (emptied) {
        edit.numberModified = !deviceNumberText.empty();
        edit.textModified = !deviceText.empty();
    }
    syncEdits();
    edit.pending = edit.pending || emptied;
}

void VTixPhoneBookRecord::noteWritten(const std::string& number, const std::string& typed, const std::string& held,
                                      bool ucs2)
{
    TWritten& w = edit.written;
    w = {.owed = true, .again = w.again, .ucs2 = ucs2, .number = number, .text = held, .typed = typed,
         .formerNumber = deviceNumberText, .formerText = deviceText};
    readBackChanged();
}

void VTixPhoneBookRecord::noteReadBackAsked()
{
    edit.written.asked = true;
    readBackChanged();
}

void VTixPhoneBookRecord::readBackChanged()
{
    if (storage && storage->getModel())
        storage->getModel()->readBackChanged();
}

void VTixPhoneBookRecord::noteRestart()
{
    if (!edit.written.owed)
        return;
    edit.written.restartSince = true;
    edit.written.asked = false;
    readBackChanged();
}

bool VTixPhoneBookRecord::verifyWritten()
{
    if (!edit.written.owed)
        return false;
    const TWritten w = edit.written;
    edit.written = {};
    readBackChanged();
    const auto sameNumber = [](const std::string& a, const std::string& b) { return DialDigits(a) == DialDigits(b); };
    if (!w.restartSince) {
        // Kept shorter with no restart between: the device cuts names
        // (blanks it drops at the end are no cut).
        const std::string_view whole = w.text, kept = deviceText;
        if (storage && sameNumber(deviceNumberText, w.number) && kept.size() < whole.size() &&
            whole.starts_with(kept) && whole.find_first_not_of(' ', kept.size()) != std::string_view::npos)
            storage->noteTextKept(int(kept.size()));
        return true;
    }
    // Missing: the position empty, or holding what it held before (where
    // that differs from what the device keeps of the write: a name it
    // folds or cuts to what it held is no loss).
    const bool empty = deviceNumberText.empty() && deviceText.empty() && !w.number.empty();
    const bool former = deviceNumberText == w.formerNumber && deviceText == w.formerText &&
                        !(sameNumber(w.formerNumber, w.number) && w.formerText == w.text);
    // Otherwise written, in whatever form the device keeps it; or edited
    // anew since, and that edit goes as it is.
    if (!(empty || former))
        return true;
    if (edit.numberModified || edit.textModified)
        return false;
    const bool onward = edit.emptied();
    restoreEdits(w.number, w.typed);
    markPending(false);
    edit.onward = onward;
    if (!w.again) {
        edit.written.again = true;
        return false;
    }
    giveUp(std::string());
    edit.cause = guNotKept;
    return false;
}

void VTixPhoneBookRecord::giveUpUnseen(const std::string& text)
{
    const TWritten w = edit.written;
    edit.written = {};
    readBackChanged();
    if (!edit.numberModified && !edit.textModified) {
        deviceNumberText = w.formerNumber;
        setDeviceText(w.formerText);
        restoreEdits(w.number, w.typed);
    }
    markPending(false);
    giveUp(text);
}

void VTixPhoneBookRecord::noteRefusal(const std::string& text)
{
    if (edit.refusals < MaxWriteRefusals)
        ++edit.refusals;
    edit.refusalText = text;
    edit.cause = guRefused;
    if (storage)
        storage->recordChanged(this);
}

void VTixPhoneBookRecord::giveUp(const std::string& text)
{
    edit.refusals = MaxWriteRefusals - 1;
    noteRefusal(text);
}

void VTixPhoneBookRecord::giveUpHeld()
{
    giveUp(std::string());
    edit.cause = guHeld;
}

void VTixPhoneBookRecord::giveUpMoveRound()
{
    restoreEdits(deviceNumberText, deviceText);
    edit.refusals = MaxWriteRefusals;
    edit.cause = guMoveRound;
    if (storage)
        storage->recordChanged(this);
}

void VTixPhoneBookRecord::clearRefusals()
{
    if (edit.refusals == 0 && edit.refusalText.empty() && edit.cause == guRefused)
        return;
    edit.refusals = 0;
    edit.refusalText.clear();
    edit.cause = guRefused;
    if (storage)
        storage->recordChanged(this);
}

void VTixPhoneBookRecord::syncEdits()
{
    if (!edit.numberModified)
        edit.number = deviceNumberText;
    else if (edit.number == deviceNumberText)
        edit.numberModified = false;
    if (!edit.textModified)
        edit.text = deviceText;
    else if (edit.text == deviceText)
        edit.textModified = false;
    // The device's own name rules again.
    if (!edit.textModified)
        edit.carried.known = false;
    // Nothing left to write: no move waits on it, nothing was refused.
    if (!edit.numberModified && !edit.textModified) {
        edit.pending = false;
        edit.movedTo = -1;
        edit.onward = false;
        edit.refusals = 0;
        edit.refusalText.clear();
        edit.cause = guRefused;
    }
    if (storage)
        storage->recordChanged(this);
}
