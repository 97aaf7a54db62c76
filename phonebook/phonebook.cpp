/*
 * Keeps the device's memories as owned storages in the order they were first named, and tracks the
 * device memory and the displayed memory by pointer and the wanted memory by name. Every lookup by
 * name upper-cases the code, and storageByName creates a missing memory, announcing it and pulling
 * the write cursor back. The handler polls nextReadRange, nextWrite and nextReadBack, then reports
 * answers through setIndexRange, setWriteLimits, rangeRead and storageFailed, all of which act on
 * the current device memory or a named one. clear moves unwritten edits into keptEdits, and
 * rangeRead puts them back once the device memory has nothing left to read.
 */
#include "phonebook/phonebook.h"

#include <algorithm>

#include "foundation/tixutils_gsm.h"
#include "foundation/tixutils_text.h"
#include "phonebook/phonebook_observer.h"

namespace {

// Memory codes are ASCII: only ASCII letters change.
void UpperCodeInPlace(std::string& text)
{
    // Bytes outside 'a'..'z' pass unchanged, so multi-byte UTF-8 text is never altered.
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
}

// Takes its argument by value, so the caller's string keeps its case.
std::string UpperCode(std::string text)
{
    UpperCodeInPlace(text);
    return text;
}

}  // namespace

VTixPhoneBook::VTixPhoneBook()
{
    // With no memories yet, keepEditsAside finds nothing, and both setters return early because ""
    // matches the empty state.
    clear();
}

VTixPhoneBook::~VTixPhoneBook()
{
    // The handlers are dropped first, so the teardown below notifies no outside code;
    // attachObserver still sends phonebookDetached to the view.
    OnStoragesChanged = nullptr;
    OnDeviceStorageChanged = nullptr;
    attachObserver(nullptr);
    // The raw pointers are nulled before the storages they point into are destroyed.
    deviceStorage = nullptr;
    displayedStorage = nullptr;
    // pop_back destroys the memories last to first without going through removeStorage, so no
    // cursor moves and no notices are sent.
    while (!storages.empty())
        storages.pop_back();
}

VTixPhoneBookStorage* VTixPhoneBook::storageAt(int position) const
{
    // An out-of-range position gives nullptr rather than failing.
    if (position < 0 || position >= int(storages.size()))
        return nullptr;
    return storages[size_t(position)].get();
}

int VTixPhoneBook::positionOf(const VTixPhoneBookStorage* storage) const
{
    // Searches by identity, so nullptr or a foreign pointer gives -1.
    for (size_t i = 0; i < storages.size(); ++i)
        if (storages[i].get() == storage)
            return int(i);
    return -1;
}

void VTixPhoneBook::fireStoragesChanged()
{
    if (OnStoragesChanged)
        OnStoragesChanged(*this);
}

void VTixPhoneBook::fireDeviceStorageChanged()
{
    if (OnDeviceStorageChanged)
        OnDeviceStorageChanged(*this);
}

void VTixPhoneBook::removeStorage(VTixPhoneBookStorage* storage)
{
    const int position = positionOf(storage);
    if (position < 0)
        return;
    // The memory is moved out before the erase, so it stays alive for the checks below and is
    // destroyed only after fireStoragesChanged.
    std::unique_ptr<VTixPhoneBookStorage> gone = std::move(storages[size_t(position)]);
    storages.erase(storages.begin() + position);
    // The cursor stays on the memory it was on.
    if (position < writeCursor)
        --writeCursor;
    if (gone->getName() == wantedStorage)
        setWantedStorage("");
    // Only the pointer is cleared; no device-storage notice is fired here.
    if (deviceStorage == gone.get())
        deviceStorage = nullptr;
    if (displayedStorage == gone.get()) {
        // With "", storageByName finds nothing, so the view is told there is no displayed memory.
        setDisplayedStorage("");
        refreshView();
    }
    fireStoragesChanged();
}

void VTixPhoneBook::setWantedStorage(const std::string& text)
{
    // The whole text is upper-cased before the code is cut from it, so "sm (SIM karta)" yields
    // "SM".
    std::string rest = UpperCode(text);
    wantedStorage = Tixutils::CutString(rest);
}

std::string VTixPhoneBook::displayedStorageName() const
{
    return displayedStorage ? displayedStorage->getName() : std::string();
}

void VTixPhoneBook::setDisplayedStorage(const std::string& name)
{
    const std::string code = UpperCode(name);
    // An unchanged name returns before storageByName could create anything and before the view is
    // told.
    if (code == displayedStorageName())
        return;
    // This may create the memory, which fires OnStoragesChanged before the observer hears of it.
    displayedStorage = storageByName(code);
    if (observer)
        observer->displayedStorageReplaced(displayedStorage);
    refreshView();
}

void VTixPhoneBook::attachObserver(VTixPhoneBookObserver* view)
{
    // Re-attaching the same view sends no detach notice; the old view is unhooked before it is
    // told, so calls made from phonebookDetached do not reach it through the model.
    if (observer && observer != view) {
        VTixPhoneBookObserver* old = observer;
        observer = nullptr;
        old->phonebookDetached(*this);
    }
    observer = view;
    if (observer)
        observer->displayedStorageReplaced(displayedStorage);
    refreshView();
}

void VTixPhoneBook::refreshView()
{
    focusIndex = -1;
}

void VTixPhoneBook::setDeviceStorage(const std::string& name)
{
    // "" gives nullptr, leaving the model without a device memory.
    VTixPhoneBookStorage* storage = storageByName(name);
    if (storage == deviceStorage)
        return;
    deviceStorage = storage;
    // Only the memory that becomes the device memory starts its failure count anew.
    if (storage)
        storage->resetFailures();
    fireDeviceStorageChanged();
}

VTixPhoneBookStorage* VTixPhoneBook::storageByName(const std::string& name)
{
    if (name.empty())
        return nullptr;
    const std::string code = UpperCode(name);
    for (const auto& storage : storages)
        if (storage->getName() == code)
            return storage.get();
    // A new memory goes at the end; storageChanged then moves the write cursor only when it
    // already points past that position.
    storages.push_back(std::make_unique<VTixPhoneBookStorage>(this, code));
    VTixPhoneBookStorage* made = storages.back().get();
    fireStoragesChanged();
    storageChanged(made);
    return made;
}

int VTixPhoneBook::storageIndex(const std::string& name)
{
    // "" gives nullptr, and positionOf turns that into -1.
    return positionOf(storageByName(name));
}

void VTixPhoneBook::storageChanged(const VTixPhoneBookStorage* storage)
{
    // Entries removed or added.
    readBackScan = true;
    const int position = positionOf(storage);
    // For example, a cursor of 4 and a change in memory 2 give a cursor of 2, so the next write
    // scan looks at memory 2 again.
    if (position >= 0 && position < writeCursor)
        writeCursor = position;
}

VTixPhoneBookRecord* VTixPhoneBook::recordAt(int index)
{
    return deviceStorage ? deviceStorage->getRecord(index) : nullptr;
}

void VTixPhoneBook::addUsedRange(int from, int to)
{
    if (deviceStorage)
        deviceStorage->addUsedRange(from, to);
}

void VTixPhoneBook::clear()
{
    // forgetAtClear lasts for one clear: it skips keeping edits aside once and then resets.
    if (forgetAtClear)
        forgetAtClear = false;
    else
        keepEditsAside();
    // The memory the user chose stays chosen: the device set up anew is
    // switched to it again.
    const std::string wanted = wantedStorage;
    // Each removeStorage clears wantedStorage when it names the memory removed, which is why the
    // name is saved above and restored below.
    while (!storages.empty())
        removeStorage(storages.back().get());
    writeCursor = 0;
    wantedStorage = wanted;
    // With the list empty, both pointers are already null, so these calls return early and fire
    // nothing.
    setDeviceStorage("");
    setDisplayedStorage("");
    storagesKnown = false;
    // Makes the next isReadBackDue recompute, which gives false now that no entries are left.
    readBackScan = true;
    fireStoragesChanged();
    focusIndex = -1;
}

bool VTixPhoneBook::nextReadRange(std::string& name, int& first, int& last)
{
    // Asked on every tick: the name is upper-cased where it lies.
    UpperCodeInPlace(name);
    // With "", memories are tried in list order, and the first one with a range names the answer.
    if (name.empty()) {
        for (const auto& storage : storages)
            if (storage->nextReadRange(first, last)) {
                name = storage->getName();
                return true;
            }
        return false;
    }
    // A non-empty name always gives a memory here, because a missing one is created.
    VTixPhoneBookStorage* storage = storageByName(name);
    // A memory given up has nothing to ask, not even its range.
    if (storage->isRangeKnown() || storage->getFailures() >= VTixPhoneBookStorage::MaxFailures)
        return storage->nextReadRange(first, last);
    // -1, -1 with true asks the handler to find the memory's index range first.
    first = last = -1;
    name = storage->getName();
    return true;
}

void VTixPhoneBook::takeWrite(const VTixPhoneBookStorage& storage, int position, int& index,
                              std::string& number, int& type, std::string& text)
{
    // A negative position sets only index; number, type and text keep their old values.
    if (position < 0) {
        index = -1;
        return;
    }
    const VTixPhoneBookRecord* entry = storage.recordAtPosition(position);
    index = entry->getIndex();
    std::string digits;
    // Splits the stored number into its digits and its type, and DialDigits then drops the
    // grouping characters.
    Tixutils::GsmPhone2NumberType(entry->getEditedNumber(), digits, type);
    number = VTixPhoneBookRecord::DialDigits(digits);
    text = entry->getEditedText();
}

bool VTixPhoneBook::nextWrite(std::string& name, int& index, std::string& number, int& type,
                              std::string& text)
{
    // Asked on every tick: the name is upper-cased where it lies.
    UpperCodeInPlace(name);
    if (name.empty()) {
        // Memories below writeCursor are known to have nothing to write, so the scan starts at the
        // cursor.
        for (int i = writeCursor; i < int(storages.size()); ++i) {
            VTixPhoneBookStorage& storage = *storages[size_t(i)];
            int position = 0;
            if (storage.nextWrite(position)) {
                name = storage.getName();
                takeWrite(storage, position, index, number, type, text);
                return true;
            }
            // Nothing to write there (not even behind a blocked entry).
            if (position == 0 && i == writeCursor)
                writeCursor = i + 1;
        }
        return false;
    }
    VTixPhoneBookStorage* storage = storageByName(name);
    // The name is rewritten to the stored upper-case code even when false is returned.
    name = storage->getName();
    if (storage->getFailures() >= VTixPhoneBookStorage::MaxFailures)
        return false;
    // -1 with true asks the handler to fetch the memory's write limits first.
    if (!storage->isLimitsKnown()) {
        index = -1;
        return true;
    }
    int position = 0;
    if (!storage->nextWrite(position))
        return false;
    takeWrite(*storage, position, index, number, type, text);
    return true;
}

void VTixPhoneBook::setIndexRange(int first, int last, int numberLength, int textLength)
{
    if (!deviceStorage)
        return;
    // The reported interval is also recorded as used.
    deviceStorage->addUsedRange(first, last);
    deviceStorage->rangeKnown = true;
    deviceStorage->maxNumberLength = numberLength;
    deviceStorage->maxTextLength = textLength;
}

void VTixPhoneBook::setWriteLimits(int first, int last, int numberLength, int textLength, const std::string& refusal)
{
    VTixPhoneBookStorage* storage = deviceStorage;
    if (!storage)
        return;
    // For example, 1..250 makes the memory writable, while 1..1 or 0..100 makes it read-only.
    // Turning writable again creates the new-entry row through getRecord.
    if (first < last && first >= 1) {
        if (storage->readOnly) {
            storage->readOnly = false;
            storage->getRecord(VTixPhoneBookRecord::NewEntryIndex);
        }
        storage->maxNumberLength = numberLength;
        storage->maxTextLength = textLength;
    } else {
        // The read-only branch keeps the earlier length limits unchanged.
        storage->readOnly = true;
        storage->readOnlyReason = refusal;
    }
    storage->limitsKnown = true;
}

void VTixPhoneBook::rangeRead(int from, int to)
{
    if (!deviceStorage)
        return;
    deviceStorage->addReadRange(from, to);
    int first = -1, last = -1;
    // Kept edits go back only once the device memory reports no range left to read. first and last
    // are only scratch values here.
    if (!keptEdits.empty() && !deviceStorage->nextReadRange(first, last))
        putBackEdits(*deviceStorage);
}

void VTixPhoneBook::forgetEdits(bool atNextClear)
{
    keptEdits.clear();
    // Kept edits are dropped now; with atNextClear, the next clear also keeps nothing aside.
    forgetAtClear = atNextClear;
}

int VTixPhoneBook::keptEditCount() const
{
    return int(std::count_if(keptEdits.begin(), keptEdits.end(), [](const TKeptEdit& kept) {
        // Edits kept only so that an unseen write can be checked have neither flag set, so they
        // are not counted.
        return kept.edit.numberModified || kept.edit.textModified;
    }));
}

void VTixPhoneBook::deviceRestarted()
{
    for (const auto& storage : storages)
        for (int i = 0; i < storage->recordCount(); ++i)
            storage->recordAtPosition(i)->noteRestart();
}

bool VTixPhoneBook::nextReadBack(const std::string& device, TReadBack& run)
{
    // An exact match on the upper-cased name, with no creation. here may be null, in which case
    // the storage && test skips that first slot.
    const std::string code = UpperCode(device);
    VTixPhoneBookStorage* here = nullptr;
    for (const auto& storage : storages)
        if (storage->getName() == code)
            here = storage.get();
    // The memory the device is in first; in any other only what a restart
    // may have swallowed is worth selecting it again.
    std::vector<VTixPhoneBookStorage*> order{here};
    for (const auto& storage : storages)
        if (storage.get() != here)
            order.push_back(storage.get());
    for (VTixPhoneBookStorage* storage : order) {
        for (int i = 0; storage && i < storage->recordCount(); ++i) {
            VTixPhoneBookRecord* entry = storage->recordAtPosition(i);
            if (!entry->isReadBackDue())
                continue;
            // Due entries outside the device memory with no write that may have been lost are
            // marked as asked, so they stop being due.
            if (storage != here && !entry->mayHaveLostWrite()) {
                entry->noteReadBackAsked();
                continue;
            }
            // A run starts at the first due entry and ends at the first due index that does not
            // follow run.last. For example, due entries at 5, 6 and 8 give the run 5..6.
            if (run.storage.empty())
                run = {storage->getName(), entry->getIndex(), entry->getIndex(), storage != here, false};
            else if (entry->getIndex() != run.last + 1)
                break;
            run.last = entry->getIndex();
            // One entry that wants UCS2 makes the whole run read in UCS2.
            run.ucs2 = run.ucs2 || entry->readBackWantsUcs2();
        }
        // The first memory in the order that yields a run is the answer.
        if (!run.storage.empty())
            return true;
    }
    return false;
}

bool VTixPhoneBook::isReadBackDue() const
{
    // The cached answer is used until readBackChanged, storageChanged or clear sets readBackScan
    // again.
    if (!readBackScan)
        return readBackDue;
    readBackScan = false;
    readBackDue = false;
    for (const auto& storage : storages)
        for (int i = 0; i < storage->recordCount() && !readBackDue; ++i)
            readBackDue = storage->recordAtPosition(i)->isReadBackDue();
    return readBackDue;
}

void VTixPhoneBook::readBackSent(const TReadBack& run)
{
    // Only entries of the named memory whose index lies in run.first..run.last are marked.
    for (const auto& storage : storages)
        for (int i = 0; storage->getName() == run.storage && i < storage->recordCount(); ++i)
            if (VTixPhoneBookRecord* entry = storage->recordAtPosition(i);
                entry->getIndex() >= run.first && entry->getIndex() <= run.last)
                entry->noteReadBackAsked();
}

void VTixPhoneBook::giveUpReadBacks(const std::string& storage, const std::string& reason)
{
    // Only due entries of the named memory are given up.
    for (const auto& memory : storages)
        for (int i = 0; memory->getName() == storage && i < memory->recordCount(); ++i)
            if (VTixPhoneBookRecord* entry = memory->recordAtPosition(i); entry->isReadBackDue())
                entry->giveUpUnseen(reason);
}

void VTixPhoneBook::keepEditsAside()
{
    // A clear is a device set up anew: what it took may be lost.
    deviceRestarted();
    for (const auto& storage : storages)
        for (int i = 0; i < storage->recordCount(); ++i) {
            const VTixPhoneBookRecord* entry = storage->recordAtPosition(i);
            // Given up too: the device set up anew may take what it refused
            // (or never answered) before; a fresh entry is tried again. A
            // write taken and not yet seen may have been lost with the set-up.
            if (entry->isNumberModified() || entry->isTextModified() || entry->isWriteUnseen())
                keptEdits.push_back({storage->getName(), entry->getIndex(), entry->getEdit()});
        }
}

void VTixPhoneBook::putBackEdits(VTixPhoneBookStorage& storage)
{
    // Every kept edit of the memory back on its entry first: a write is
    // judged with the moves it may finish in place.
    struct TBack {
        VTixPhoneBookRecord* entry;
        bool emptied;
    };
    std::vector<TBack> back;
    std::vector<TKeptEdit> others;
    for (TKeptEdit& kept : keptEdits) {
        if (kept.storage != storage.getName()) {
            others.push_back(std::move(kept));
            continue;
        }
        // getRecord brings back the entry at that index, creating it when missing.
        VTixPhoneBookRecord* entry = storage.getRecord(kept.index);
        entry->takeKeptEdit(kept.edit);
        back.push_back({entry, kept.edit.emptied()});
    }
    // Kept edits of other memories stay aside until their own memory is read whole.
    keptEdits = std::move(others);
    // What the new read shows of each write decides it, as a read after
    // a restart without a set-up does: held, it is done and the moves go
    // on; not held, it goes again.
    for (const TBack& b : back)
        storage.writeShown(*b.entry, b.emptied);
    // Equal to what the device holds now: nothing left to write (and no
    // row for a position the device no longer holds).
    for (const TBack& b : back)
        if (!b.entry->isNumberModified() && !b.entry->isTextModified() && b.entry->deviceNumber().empty() &&
            b.entry->getDeviceText().empty() && b.entry->getIndex() != VTixPhoneBookRecord::NewEntryIndex)
            storage.removeRecord(b.entry);
}

void VTixPhoneBook::storageFailed(const std::string& name, const std::string& reason)
{
    // storageIndex creates a missing memory, so a failure is recorded even for a new name; "" is
    // ignored.
    if (storageIndex(name) < 0)
        return;
    storageByName(name)->addRefusedSelection(reason);
}

int VTixPhoneBook::fillStorageList(std::vector<std::string>& lines, const std::string& name,
                                   bool withDescriptions) const
{
    lines.resize(storages.size());
    int found = -1;
    for (size_t i = 0; i < storages.size(); ++i) {
        const std::string& code = storages[i]->getName();
        // The description is the language text "Storage_<code>" in section Phonebook, so "SM"
        // gives "SM (<text>)", or "SM (?)" without a language.
        lines[i] = withDescriptions ? code + " (" + getText("Storage_" + code, "?") + ")" : code;
        // This compares against the stored code as-is, so `name` must already be upper-case to be
        // found.
        if (code == name)
            found = int(i);
    }
    return found;
}

std::string VTixPhoneBook::getText(const std::string& key, const std::string& def) const
{
    return getText(Section, key, def);
}

std::string VTixPhoneBook::getText(const std::string& section, const std::string& key, const std::string& def) const
{
    // Without a language function, the default is returned.
    return language ? language(section, key, def) : def;
}

int VTixPhoneBook::waitingWrites() const
{
    int count = 0;
    for (const auto& storage : storages) {
        // A memory given up after failures counts: its edits go once it is
        // the device's memory again.
        if (storage->isLimitsKnown() && storage->isReadOnly())
            continue;
        int first = -1, last = -1;
        // When writableRange reports a range, entries outside it are not counted.
        const bool ranged = storage->writableRange(first, last);
        for (int i = 0; i < storage->recordCount(); ++i) {
            const VTixPhoneBookRecord& entry = *storage->recordAtPosition(i);
            // Entries that need no write, empty pending entries and the new-entry row are not
            // counted.
            if (!entry.needsWrite() || entry.isEmptyPending() ||
                entry.getIndex() == VTixPhoneBookRecord::NewEntryIndex)
                continue;
            if (ranged && (entry.getIndex() < first || entry.getIndex() > last))
                continue;
            ++count;
        }
    }
    return count;
}
