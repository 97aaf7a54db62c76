#pragma once
#include <memory>
#include <string>
#include <vector>

#include "phonebook/phonebook_record.h"

class VTixPhoneBook;

// One phonebook memory of the device ("SM", "ME", "FD", ...): its entries
// sorted by position, the positions it has and those already read (number
// lists such as "1-5,8"), what is known of its write limits, and how
// often selecting it failed. It owns its entries. A memory starts
// read-only with nothing known.
class VTixPhoneBookStorage {
public:
    // Selections that may fail before the memory is given up.
    static constexpr int MaxFailures = 3;

    VTixPhoneBookStorage(VTixPhoneBook* model, const std::string& name);
    VTixPhoneBookStorage(const VTixPhoneBookStorage&) = delete;
    VTixPhoneBookStorage& operator=(const VTixPhoneBookStorage&) = delete;
    // Deletes the entries from the last to the first, without notices: a
    // memory is deleted only once it has left the model.
    virtual ~VTixPhoneBookStorage();

    // Deletes the entry (it leaves the list and the view).
    virtual void removeRecord(VTixPhoneBookRecord* entry);
    // The next interval to read: -1, -1 and true while the range is not
    // known; false when all is read or the memory was given up.
    virtual bool nextReadRange(int& first, int& last) const;
    // The position of the next entry to write. Drops the given-up entries
    // first. -1 and true while the write limits are not known; false when
    // nothing is to be written, or -1 and false while an entry outside the
    // writable range heads the queue. Nothing is written to a read-only
    // or given-up memory. An entry moved away is passed over while its new
    // position waits to be written.
    virtual bool nextWrite(int& position);
    virtual void addFailure();
    virtual void resetFailures();

    // The entry at `index`; missing: none, or with `create` a new one at
    // its sorted place.
    VTixPhoneBookRecord* findRecord(int index, bool create);
    VTixPhoneBookRecord* getRecord(int index) { return findRecord(index, true); }
    // An entry changed: the write scan and the view are told.
    void recordChanged(VTixPhoneBookRecord* entry);
    void addUsedRange(int from, int to);
    void addReadRange(int from, int to);
    // The first interval of the used positions; true when they are that
    // one interval (or none: -1, -1). False, first and last untouched,
    // while the write limits are not known.
    bool writableRange(int& first, int& last) const;
    // The first position from `index` that holds no entry with content.
    int firstFreeIndex(int index) const;
    // Every writable position holds an entry with content.
    bool isFull() const;
    // The device took a write of `at`, which holds what was written now;
    // `emptied`: the user emptied the row after the write went (moved its
    // content on, or deleted it), which stays to be done. A move whose
    // content the device now holds there is over: the old position is
    // free, and `at` keeps the content until the move's new position is
    // written.
    void writeTaken(VTixPhoneBookRecord& at, bool emptied);
    // A read showed what the device holds at `at` (its device values are
    // what it read): a write it owed is settled there. Held where a
    // restart may have cut its result, it is taken as its OK would have
    // been (writeTaken, `emptied` as there); not held, it goes again, and
    // a second loss gives it up (VTixPhoneBookRecord::verifyWritten).
    void writeShown(VTixPhoneBookRecord& at, bool emptied);

    // Position of an entry in the sorted list, -1 when not there.
    int positionOf(const VTixPhoneBookRecord* entry) const;
    int recordCount() const { return int(records.size()); }
    VTixPhoneBookRecord* recordAtPosition(int position) const;

    VTixPhoneBook* getModel() const { return model; }
    const std::string& getName() const { return name; }
    const std::string& getUsedRange() const { return usedRange; }
    const std::string& getReadRange() const { return readRange; }
    int getWriteCursor() const { return writeCursor; }
    int getFailures() const { return failures; }
    // Selecting the memory failed (a failure of its own, counted with
    // the others): how often, and what the device said the last time.
    void addRefusedSelection(const std::string& reason);
    int getRefusedSelections() const { return refusedSelections; }
    const std::string& getFailureReason() const { return failureReason; }
    bool isReadOnly() const { return readOnly; }
    bool isRangeKnown() const { return rangeKnown; }
    bool isLimitsKnown() const { return limitsKnown; }
    int getMaxTextLength() const { return maxTextLength; }
    // A read-back showed a name written longer kept to `length` letters:
    // the device cuts names it takes without a word (its stated length
    // says more).
    void noteTextKept(int length);
    // The letters of a name the device keeps: the stated length, or less
    // where it was seen to cut; 0 not known.
    int keptTextLength() const;
    int getMaxNumberLength() const { return maxNumberLength; }

private:
    friend class VTixPhoneBook;

    bool isDisplayed() const;
    // The entry at `index`, none when missing.
    VTixPhoneBookRecord* existing(int index) const;
    // What a move away from the entry waits for: nothing (no move), the
    // write of its new position, nothing any more (written there, or the
    // edit there gone), the write there given up, or moves in a round,
    // each waiting for the next one's position. Only answers.
    enum TMoveWait { mwNone, mwTarget, mwArrived, mwTargetGivenUp, mwRound };
    TMoveWait moveWait(const VTixPhoneBookRecord& entry) const;
    // Acts on what the entry's move waits for, where the writes are
    // chosen; true while it holds the entry back. Once its new position
    // is written the old one is free; once that write is given up, the
    // entry keeps its place: its edits back to the device's, or, when
    // another entry was to be written over it, that write given up too.
    // Moves in a round are given up together, each entry back where the
    // device holds it, unless the device may still answer a write of the
    // memory, or a read is to show whether it took one a restart cut, or
    // one it lost goes again: that write may be one of theirs, and the
    // round is judged once it is known.
    bool settleMove(VTixPhoneBookRecord& entry);
    // A write a restart may have cut waits for the read that shows it, or
    // for its write again where the device did not hold it.
    bool writeUnsettled() const;
    // The entries whose moves, from the entry's on, each wait for the next
    // one's new position and come back to it; none when they end.
    std::vector<VTixPhoneBookRecord*> moveRound(const VTixPhoneBookRecord& entry) const;

    VTixPhoneBook* model;
    std::string usedRange;
    std::string readRange;
    // usedRange less readRange, kept so that asking costs no allocation.
    std::string unreadRange;
    int writeCursor = 0;
    int failures = 0;
    int refusedSelections = 0;
    std::string failureReason;
    bool readOnly = true;
    // What the device said when it did not let the memory be written.
    std::string readOnlyReason;
    bool rangeKnown = false;
    bool limitsKnown = false;
    int maxTextLength = 0;
    int maxNumberLength = 0;
    int seenTextCut = 0;
    std::vector<std::unique_ptr<VTixPhoneBookRecord>> records;
    std::string name;
};
