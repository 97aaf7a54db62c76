/*
 * Keeps one device memory's entries in a vector sorted by position index and finds them by binary
 * search, telling the model's observer before and after each row insert or removal so the view
 * stays in step. Used and read positions are kept as number-list strings, and the unread list is
 * recomputed whenever either changes. nextWrite scans entries from writeCursor, which only moves
 * back when an earlier entry changes or is removed. Moves between positions are held until their
 * new position is written or given up, or are found to form a round of moves waiting on each
 * other. The failure count stops at MaxFailures, and once there, reading and writing both stop.
 */
#include "phonebook/phonebook_storage.h"

#include <algorithm>

#include "foundation/tixutils_numberlist.h"
#include "phonebook/phonebook.h"
#include "phonebook/phonebook_observer.h"

namespace {

// Builds an interval for the number-list helpers: 3 and 7 give "3-7".
std::string Interval(int from, int to)
{
    return std::to_string(from) + "-" + std::to_string(to);
}

}  // namespace

VTixPhoneBookStorage::VTixPhoneBookStorage(VTixPhoneBook* model, const std::string& name)
    : model(model), name(name)
{
}

VTixPhoneBookStorage::~VTixPhoneBookStorage()
{
    // Popping from the back deletes the entries from the last to the first, without telling the
    // observer.
    while (!records.empty())
        records.pop_back();
}

bool VTixPhoneBookStorage::isDisplayed() const
{
    return model && model->getDisplayedStorage() == this;
}

VTixPhoneBookRecord* VTixPhoneBookStorage::recordAtPosition(int position) const
{
    // A position that is negative or past the end gives null rather than indexing out of range.
    if (position < 0 || position >= int(records.size()))
        return nullptr;
    return records[size_t(position)].get();
}

int VTixPhoneBookStorage::positionOf(const VTixPhoneBookRecord* entry) const
{
    if (!entry)
        return -1;
    // The binary search needs records sorted by index. The pointer check returns -1 for an entry
    // that has the same index but is not this storage's own.
    const auto it = std::lower_bound(records.begin(), records.end(), entry->getIndex(),
                                     [](const auto& r, int index) { return r->getIndex() < index; });
    if (it == records.end() || it->get() != entry)
        return -1;
    return int(it - records.begin());
}

VTixPhoneBookRecord* VTixPhoneBookStorage::existing(int index) const
{
    const auto it = std::lower_bound(records.begin(), records.end(), index,
                                     [](const auto& r, int i) { return r->getIndex() < i; });
    return it != records.end() && (*it)->getIndex() == index ? it->get() : nullptr;
}

VTixPhoneBookRecord* VTixPhoneBookStorage::findRecord(int index, bool create)
{
    const auto it = std::lower_bound(records.begin(), records.end(), index,
                                     [](const auto& r, int i) { return r->getIndex() < i; });
    if (it != records.end() && (*it)->getIndex() == index)
        return it->get();
    if (!create)
        return nullptr;
    // Where lower_bound stopped is the sorted insertion point: with indices 2, 5 and 9, index 6
    // goes to position 2.
    const int position = int(it - records.begin());
    VTixPhoneBookObserver* view = model ? model->getObserver() : nullptr;
    // The observer is told the row before the insert and rowChangeDone after it, so the view never
    // sees the list half changed.
    if (view)
        view->rowWillBeInserted(*this, position);
    auto entry = std::make_unique<VTixPhoneBookRecord>(this, index);
    VTixPhoneBookRecord* made = entry.get();
    records.insert(records.begin() + position, std::move(entry));
    if (view)
        view->rowChangeDone(*this);
    // This pulls writeCursor back to the new entry's position so the write scan reaches it, and
    // tells the model of the change.
    recordChanged(made);
    if (isDisplayed())
        model->refreshView();
    return made;
}

void VTixPhoneBookStorage::removeRecord(VTixPhoneBookRecord* entry)
{
    const int position = positionOf(entry);
    if (position < 0)
        return;
    VTixPhoneBookObserver* view = model ? model->getObserver() : nullptr;
    if (view)
        view->rowWillBeRemoved(*this, position);
    // The entry is moved out before the erase, so it is destroyed only after the view has finished
    // with the removal.
    std::unique_ptr<VTixPhoneBookRecord> gone = std::move(records[size_t(position)]);
    records.erase(records.begin() + position);
    // The cursor stays on the entry it was on.
    if (position < writeCursor)
        --writeCursor;
    if (view)
        view->rowChangeDone(*this);
    gone.reset();
    if (model)
        model->storageChanged(this);
    if (isDisplayed())
        model->refreshView();
}

void VTixPhoneBookStorage::recordChanged(VTixPhoneBookRecord* entry)
{
    const int position = positionOf(entry);
    if (position < 0)
        return;
    // A changed entry must be scanned again, so the cursor moves back to it: with the cursor at 4,
    // a change at position 2 sets it to 2.
    if (position < writeCursor)
        writeCursor = position;
    if (model) {
        if (VTixPhoneBookObserver* view = model->getObserver())
            view->rowChanged(*this, position);
        model->storageChanged(this);
    }
}

void VTixPhoneBookStorage::noteTextKept(int length)
{
    // Keeps the smallest positive cut seen, where 0 means none yet: lengths 14 then 10 keep 10,
    // and a later 20 is ignored.
    if (length > 0 && (seenTextCut == 0 || length < seenTextCut))
        seenTextCut = length;
}

int VTixPhoneBookStorage::keptTextLength() const
{
    // Gives the smaller of the stated length and the seen cut: stated 20 and cut 14 give 14, while
    // stated 0 (unknown) and cut 14 also give 14.
    if (seenTextCut > 0 && (maxTextLength <= 0 || seenTextCut < maxTextLength))
        return seenTextCut;
    return maxTextLength;
}

void VTixPhoneBookStorage::addUsedRange(int from, int to)
{
    usedRange = Tixutils::NumberListAdd(usedRange, Interval(from, to));
    // The unread list is recomputed on every add so that nextReadRange only reads it.
    unreadRange = Tixutils::NumberListSub(usedRange, readRange);
}

void VTixPhoneBookStorage::addReadRange(int from, int to)
{
    readRange = Tixutils::NumberListAdd(readRange, Interval(from, to));
    unreadRange = Tixutils::NumberListSub(usedRange, readRange);
}

bool VTixPhoneBookStorage::nextReadRange(int& first, int& last) const
{
    if (failures >= MaxFailures)
        return false;
    first = last = -1;
    // While the range is unknown, -1, -1 and true ask the caller to learn the range first.
    if (!rangeKnown)
        return true;
    int pos = 1;
    // Takes only the first interval of the unread list; once none is left, first stays below 0 and
    // reading ends.
    Tixutils::NumberListGetInterval(unreadRange, pos, first, last);
    return first >= 0;
}

bool VTixPhoneBookStorage::writableRange(int& first, int& last) const
{
    if (!limitsKnown)
        return false;
    first = last = -1;
    int pos = 1;
    Tixutils::NumberListGetInterval(usedRange, pos, first, last);
    // True only if the reader passed the end of the list after one interval: "1-250" gives 1, 250
    // and true, while "1-5,8" gives 1, 5 and false.
    return pos > int(usedRange.size());
}

bool VTixPhoneBookStorage::nextWrite(int& position)
{
    if (failures >= MaxFailures)
        return false;
    // One whose write the device may still take waits for its result, or
    // for the read that shows whether it took it.
    for (int i = int(records.size()) - 1; i >= writeCursor && i >= 0; --i)
        if (VTixPhoneBookRecord* entry = records[size_t(i)].get(); entry->isEmptyPending() &&
            !entry->isWriteUnseen() && !(model && model->writeAwaited(name, entry->getIndex())))
            removeRecord(entry);
    if (!limitsKnown) {
        position = -1;
        return true;
    }
    // An entry cleared in a memory the device does not let us write would
    // otherwise be deleted again and again; an edit waiting there ends
    // refused with the device's word, rather than wait for ever.
    if (readOnly) {
        // Each entry from the cursor on that still needs a write is given up with the device's
        // reason, and the cursor runs to the end.
        for (; writeCursor < int(records.size()); ++writeCursor)
            if (records[size_t(writeCursor)]->needsWrite())
                records[size_t(writeCursor)]->giveUp(readOnlyReason);
        return false;
    }
    // The cursor stays on an old position that waits for its entry's new
    // one: once that is written, the old one is cleared.
    bool held = false;
    // Once a held move is met, the cursor stops advancing, so the held entry is scanned again on
    // the next call.
    for (int at = writeCursor; at < int(records.size()); ++at) {
        VTixPhoneBookRecord* entry = records[size_t(at)].get();
        if (entry->needsWrite() && settleMove(*entry)) {
            held = true;
            continue;
        }
        if (!entry->needsWrite()) {
            if (!held)
                writeCursor = at + 1;
            continue;
        }
        int first = -1, last = -1;
        // The first entry that needs a write and is not held is chosen only inside the writable
        // range; otherwise it blocks the queue and -1 and false come back.
        if (writableRange(first, last) && entry->getIndex() >= first && entry->getIndex() <= last) {
            position = at;
            return true;
        }
        position = -1;
        return false;
    }
    return false;
}

VTixPhoneBookStorage::TMoveWait VTixPhoneBookStorage::moveWait(const VTixPhoneBookRecord& entry) const
{
    if (entry.getMovedTo() < 0)
        return mwNone;
    const VTixPhoneBookRecord* target = existing(entry.getMovedTo());
    // The target still has to be written, so the entry waits, unless following the moves leads
    // back to the entry itself, which makes a round.
    if (target && target->needsWrite())
        return moveRound(entry).empty() ? mwTarget : mwRound;
    // Taken at the new position (or the edit there gone): the old one is
    // free.
    if (!(target && target->isGivenUp() && target->isPending()))
        return mwArrived;
    return mwTargetGivenUp;
}

bool VTixPhoneBookStorage::settleMove(VTixPhoneBookRecord& entry)
{
    switch (moveWait(entry)) {
    case mwNone:
        return false;
    case mwTarget:
        return true;
    case mwArrived:
        entry.setMovedTo(-1);
        return false;
    case mwTargetGivenUp:
        // It stays at the old position, which the row shows again; what
        // was to be written over it there is given up too (the move stays
        // noted: that write waits for it should it be tried again).
        if (entry.getEditedNumber().empty() && entry.getEditedText().empty())
            entry.restoreEdits(entry.deviceNumber(), entry.getDeviceText());
        else
            entry.giveUpHeld();
        return false;
    case mwRound:
        // A write the device may still take could be the step that ends
        // the round; otherwise they would wait for each other for ever.
        if ((model && model->writeAwaited(name, -1)) || writeUnsettled())
            return true;
        for (VTixPhoneBookRecord* member : moveRound(entry))
            member->giveUpMoveRound();
        return false;
    }
    return false;
}

std::vector<VTixPhoneBookRecord*> VTixPhoneBookStorage::moveRound(const VTixPhoneBookRecord& entry) const
{
    // The round starts with the entry and follows each movedTo link while the next entry still
    // needs a write. Coming back to the entry closes the round, so 3→5 and 5→3 give {3, 5}. The
    // size guard ends a cycle that never passes through the entry.
    std::vector<VTixPhoneBookRecord*> round{existing(entry.getIndex())};
    for (VTixPhoneBookRecord* next = existing(entry.getMovedTo());
         next && next->needsWrite() && next->getMovedTo() >= 0 && round.size() <= records.size();
         next = existing(next->getMovedTo())) {
        if (next == &entry)
            return round;
        round.push_back(next);
    }
    return {};
}

void VTixPhoneBookStorage::writeTaken(VTixPhoneBookRecord& at, bool emptied)
{
    if (emptied) {
        // The user emptied the row after the write went, so its edits are cleared and it is no
        // longer pending.
        at.setEditedNumber(std::string());
        at.setEditedText(std::string());
        at.markPending(false);
    }
    const auto sameContent = [&](const VTixPhoneBookRecord& other) {
        return VTixPhoneBookRecord::DialDigits(other.deviceNumber()) ==
                   VTixPhoneBookRecord::DialDigits(at.deviceNumber()) &&
               other.getDeviceText() == at.getDeviceText();
    };
    for (const auto& record : records) {
        VTixPhoneBookRecord& from = *record;
        const int to = from.getMovedTo();
        // Only another entry that is moving and holds the same dial digits and text as the device
        // now holds here can be the source of this content.
        if (&from == &at || to < 0 || !sameContent(from))
            continue;
        // Moved here, or on from here (the row emptied again): the content
        // is safe here until the new position is written.
        if (to != at.getIndex()) {
            // A content moved on from here is only taken over when this row still needs a write
            // and is not already moving elsewhere.
            if (!at.needsWrite() || (at.getMovedTo() >= 0 && at.getMovedTo() != to))
                continue;
            at.setMovedTo(to);
        }
        from.setMovedTo(-1);
        recordChanged(&from);
        return;
    }
}

void VTixPhoneBookStorage::writeShown(VTixPhoneBookRecord& at, bool emptied)
{
    // A delete held leaves nothing to finish.
    const bool cut = at.mayHaveLostWrite();
    // Finishes the write only if it verified, may have been cut by a restart, and the device shows
    // content here.
    if (at.verifyWritten() && cut && !(at.deviceNumber().empty() && at.getDeviceText().empty()))
        writeTaken(at, emptied);
}

bool VTixPhoneBookStorage::writeUnsettled() const
{
    return std::ranges::any_of(records, [](const auto& r) {
        // A cut write still waits for its read-back, or an onward edit still needs writing.
        return (r->mayHaveLostWrite() && r->isReadBackDue()) || (r->getEdit().onward && r->needsWrite());
    });
}

int VTixPhoneBookStorage::firstFreeIndex(int index) const
{
    // Walks the sorted list and steps past entries that have edits: with edited entries at 1 and 2
    // and an entry at 4, starting at 1 gives 3.
    int candidate = index;
    for (const auto& entry : records) {
        if (entry->getIndex() < candidate)
            continue;
        if (entry->getIndex() > candidate)
            break;
        if (!entry->getEditedNumber().empty() || !entry->getEditedText().empty())
            ++candidate;
    }
    return candidate;
}

bool VTixPhoneBookStorage::isFull() const
{
    int first = -1, last = -1;
    // The memory is full when no free position is left from the first writable position up to the
    // last.
    return writableRange(first, last) && first >= 1 && firstFreeIndex(first) > last;
}

void VTixPhoneBookStorage::addFailure()
{
    // The count stops at MaxFailures, so one more failure after that changes nothing.
    if (failures < MaxFailures)
        ++failures;
}

void VTixPhoneBookStorage::addRefusedSelection(const std::string& reason)
{
    addFailure();
    if (refusedSelections < MaxFailures)
        ++refusedSelections;
    failureReason = reason;
}

void VTixPhoneBookStorage::resetFailures()
{
    // Clears both counts and the reason, so reading and writing can be tried again.
    failures = 0;
    refusedSelections = 0;
    failureReason.clear();
}
