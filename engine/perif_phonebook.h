#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/perif.h"
#include "engine/unanswered_limit.h"

class VTixPhoneBook;
class VTixPhoneBookRecord;

// The phonebook handler, last of the handlers: keeps the phonebook model
// in step with the device's memories (AT+CPBS, AT+CPBR, AT+CPBW). It
// learns which memories the device has and which is selected, then, ten
// seconds later, asks each memory for its positions and lengths, reads its
// entries in whole intervals, asks for its write limits, writes what the
// user changed and deletes what the user cleared; the other memories
// follow, each selected in turn, and at last the device is switched to the
// memory the user chose. Every tick sends at most one command.
//
// It owns the model; the window reaches the model through it. Whenever
// the memory list changes it lays out the window's memory selector and
// memory tabs.
class VPerifPhonebook : public VPerif {
public:
    // Wait for the answer to a command; a read waits ReadBaseMs plus
    // ReadEntryMs for each entry asked for.
    static constexpr uint32_t AnswerMs = 700;
    static constexpr uint32_t ReadBaseMs = 1000;
    static constexpr uint32_t ReadEntryMs = 300;
    // Longest wait for a read's answer (a typed read of a huge interval).
    static constexpr uint32_t MaxAnswerMs = 0x7FFFFFFF;
    // The wait for the answer of a read of first..last (one entry at least).
    static uint32_t ReadWaitMs(int64_t first, int64_t last);
    // Pause before reading and writing, and after an error.
    static constexpr uint32_t PauseMs = 10000;
    // A memory whose write limits the device refuses this often in a row
    // counts as read-only; a single refusal (a busy card) must not leave
    // every edit of the memory unwritten.
    static constexpr int LimitsTries = 3;
    // Own commands in a row left without a result (no answer in time, or
    // another line went out while they waited) before the memory they were
    // about is given up; the memory list and the selected memory are then
    // asked again after TUnansweredLimit::PauseMs.
    static constexpr int MaxUnanswered = TUnansweredLimit::MaxSends;
    // Values of `step`: the own command outstanding.
    enum TStep : int {
        stepStorages = 0,     // AT+CPBS=?
        stepSelect = 1,       // AT+CPBS="%s"
        stepSelected = 2,     // AT+CPBS?
        stepRange = 3,        // AT+CPBR=?
        stepRead = 4,         // AT+CPBR=%d / AT+CPBR=%d,%d
        stepLimits = 5,       // AT+CPBW=?
        stepWrite = 6,        // AT+CPBW=%d / AT+CPBW=%d,"%s",%d,"%s"
        stepNone = 7,
        stepCharset = 8       // AT+CSCS?, AT+CSCS=?, AT+CSCS="%s" of the handler's own
    };

    explicit VPerifPhonebook(VUniSET* owner);
    ~VPerifPhonebook() override;

    void start(uint32_t now) override;
    void tick(uint32_t now) override;
    void restart(uint32_t now) override;
    void reset(uint32_t now) override;
    void onResponse(uint32_t now) override;
    void onCommandSent(uint32_t now) override;
    bool isBusy() const override;

    // Takes a command from the text after "AT+CPB" (sent or echoed).
    virtual void classifyCommand(uint32_t now, const std::string& text);
    // The device may have restarted (whatever the user answers about it):
    // the memory it is in is asked again before the next command of a
    // memory, and read-backs owed go to their memory again.
    void deviceMayHaveRestarted();
    // Nothing left to read or write, and the device on the wanted memory.
    virtual bool isReady();

    // The model's memory list changed: selector items and tabs anew.
    void layoutStorageTabs(VTixPhoneBook& model);
    // Name of the memory selected on the device, "" when none.
    std::string currentStorageName() const;
    // A selector item's or a tab's text from the window.
    void setWantedStorage(const std::string& text);
    void setDisplayedStorage(const std::string& text);

    VTixPhoneBook& getPhonebook() { return *phonebook; }
    const VTixPhoneBook& getPhonebook() const { return *phonebook; }
    int getStep() const { return step; }
    int getArgCount() const { return argCount; }
    int getFirstArg() const { return firstArg; }
    int getSecondArg() const { return secondArg; }
    const std::string& getTextArg() const { return textArg; }
    const std::string& getNumberArg() const { return numberArg; }
    uint32_t getPauseStart() const { return pauseStart; }
    // Milliseconds until the running pause is over (0: none runs).
    uint32_t pauseLeft(uint32_t now) const;

private:
    // How long the outstanding command may wait for its answer.
    uint32_t answerLimit() const;
    // Picks and sends the next command; false when none was sent.
    bool choose(uint32_t now);
    // What a part of the choice came to: nothing of its kind to do (the
    // next part chooses), a command sent, or something to do that holds
    // everything after it back without a command now.
    enum TChoice { cNone, cSent, cHeld };
    // The memory list, the memory the device is in, the pause before the
    // first read, and names read before the device's set was known.
    TChoice chooseSetUp(uint32_t now, const std::string& device);
    // What to read next: in the memory the device is in (`here`), or a
    // memory to select that has something to read.
    TChoice chooseRead(uint32_t now, const std::string& device, bool here);
    // What to write next, likewise: the entry (or the write limits first),
    // or a memory to select that has something to write.
    TChoice chooseWrite(uint32_t now, const std::string& device, bool here);
    // A data call for waiting files is due.
    bool dialGoesFirst() const;
    // The memory the user chose, once nothing else is left to do.
    bool selectWanted(uint32_t now, const std::string& device);
    // Sends the line, with a memory name as AT+CPBS="%s"; `wanted`: the
    // memory the user chose, nothing else to do.
    void selectStorage(uint32_t now, const std::string& name, bool wanted = false);
    void startPause(uint32_t now);
    // The pause runs; it ends for good once seen over.
    bool pauseHolds(uint32_t now);
    // The selector shows the memory if it shows none; the memory is then
    // the wanted one, as a click on the item would make it.
    void selectItemIfNone(const std::string& name);
    void selectItem(const std::string& name);
    // "The device did not answer", for an entry or a memory given up.
    std::string noAnswerText();
    // The memory the device says is selected.
    void takeSelected(const std::string& name);
    void takeStorageList(std::string rest);
    void takeIndexRange(std::string rest);
    void takeEntry(std::string rest);
    // The name of an entry as read: `text` in the code page, `rawText` as
    // the device sent it, to be kept where the text does not give it back.
    void takeEntryText(VTixPhoneBookRecord& entry, const std::string& text, const std::string& rawText,
                       bool keepRaw);
    // The device holds nothing at the entry's position (a read gave none,
    // or "NO ENTRY"): the entry goes, unless it holds a write the device
    // took and may have lost with a restart, which is written again.
    void heldNothing(VTixPhoneBookRecord& entry);
    // A read of first..last of the device memory ended: the entries with
    // a write to be seen that it did not give hold nothing.
    void unseenInRead(int first, int last);
    void takeWriteLimits(std::string rest);
    // Names are read, and names with letters beyond ASCII written, in
    // UCS2 where the device offers it (borrowed from the device's set
    // switch): in any other set the device sends "?" for every letter the
    // set lacks. Found out and set first; true when a command went out
    // for it.
    bool charsetForNames(uint32_t now);
    // The name of the entry to write is to go back as the device sent it
    // (not edited): that form and the set the device was in then.
    bool nameAsSent(int index, std::string& raw, std::string& set) const;
    // The device is in that set (a name read in it goes back as it came).
    bool inSetOf(const std::string& set) const;
    // The name to write wants the device in UCS2 first: letters beyond
    // ASCII typed, or a name that goes back as the device sent it in UCS2.
    bool nameNeedsUcs2(int index, const std::string& text) const;
    // Texts read while the device's set was not known, once it is.
    bool charsetForRead(uint32_t now);
    // A device of a maker whose UCS2 names are no UCS2: its names stay in
    // its own set.
    bool namesInOwnSet() const;
    // An edited name as it goes to the device, and what the device holds
    // of it: in UCS2 such a maker's device takes the hex of its 8-bit
    // text, as it sends it (real UCS2 would end at its first NUL byte).
    std::string nameToDevice(const std::string& text) const;
    std::string nameHeld(const std::string& text) const;
    // A name as the device sent it (`quoted`: between double quotes), in
    // the system code page; `keepRaw` tells that the code page cannot
    // hold it as sent, so it goes back as it came while not edited.
    std::string nameFromDevice(const std::string& raw, bool quoted, bool& keepRaw) const;
    // Nothing more to read or write: UCS2 given back, and the device back
    // in its own set unless another handler borrows it; true when a
    // command went out for it.
    bool restoreCharset(uint32_t now);
    // Sends a command of the set switch as the handler's own; false for "".
    bool sendCharset(uint32_t now, const std::string& command);
    // The next run of written positions read back (the model keeps which
    // writes owe it: a device may keep less than it was sent, letters its
    // set lacks, a name cut short, and the row shows what it really
    // holds); true when a command went out for it.
    bool readBackRun(uint32_t now, const std::string& device);
    void takeOk();
    // `line`: the error result as the device gave it.
    void takeError(uint32_t now, const std::string& line, bool incorrectPassword);
    // Sends one of the handler's own writes or deletes of an entry.
    void sendWrite(uint32_t now, int index, const std::string& number, int type, const std::string& text);
    // ---- Late answers ------------------------------------------------------
    // An answer the device gives a line of the handler's own after its wait
    // was over (the command guard names the line it answers) is taken by
    // that line: write limits, an index range, a write's result.
    // The line being broadcast, when it is such an answer; true when taken.
    bool takeLateAnswer(const std::string& line);
    // The guard's last late result, which no handler is shown, once.
    void takeLateResult();
    // `line` (with its line end) answers `of`.
    bool takeLate(const std::string& of, const std::string& line);
    // The device may still answer a write of the handler's own to that
    // position of the memory (-1: any): it is on the line, or its result
    // is late and the device has not given it; or a read of it is on the
    // line.
    bool writeAwaited(const std::string& storage, int index) const;
    // The device refused the own write outstanding (or left it
    // unanswered), saying `text`: the entry notes it; short of giving the
    // entry up the pause runs before it is sent again (true: it started).
    bool refuseOwnWrite(uint32_t now, const std::string& text);
    // The own command outstanding got no result in time, or none at all:
    // MaxUnanswered in a row give it up (true).
    bool noteUnanswered(uint32_t now);

    int step = stepNone;
    std::string textArg;
    std::string numberArg;
    int firstArg = 0;
    int secondArg = 0;
    int argCount = 0;
    // Refusals of AT+CPBW=? in a row, in the memory selected.
    int limitsRefusals = 0;
    // The selection outstanding is of the memory the user chose.
    bool selectingWanted = false;
    // Own commands left without a result, in a row; whether the one
    // outstanding got what it asked for.
    TUnansweredLimit unanswered;
    bool answerCame = false;
    uint32_t pauseStart = 0;
    // 0 never started, 1 running, 2 over.
    int pauseState = 0;
    // The handler's own write outstanding: the entry's edited values as
    // they were when it was sent. Once the device took it they are what
    // the entry holds as the device's, whatever the device echoed (a
    // device may drop or convert what its character set lacks; its next
    // read shows what it really keeps).
    // `text` is what the device holds of the name (folded for a 7-bit
    // set), `typed` the edited name it was made of; `asSent`: the name went
    // as the device had sent it, `raw` in the set `set`.
    // `line`: the line as sent, upper case (as the command guard names
    // it); `storage`: the memory it went to; `erase`: a delete; `ucs2`: the
    // device was in UCS2 (its read-back goes in it too).
    struct TOwnWrite {
        bool active = false;
        int index = -1;
        std::string number;
        std::string text;
        std::string typed;
        bool asSent = false;
        std::string raw, set;
        std::string line, storage;
        bool erase = false;
        bool ucs2 = false;
    };
    TOwnWrite ownWrite;
    // The device took the own write: the entry holds what was written.
    void takeWritten(VTixPhoneBookRecord& entry, const TOwnWrite& write);
    // Own writes left unanswered, newest last (as many as the guard keeps
    // lines): a late result still tells what became of them. `paused`:
    // their refusal started the pause, at `pausedAt`.
    struct TLateWrite {
        TOwnWrite write;
        bool paused = false;
        uint32_t pausedAt = 0;
    };
    static constexpr size_t MaxLateWrites = 8;
    std::vector<TLateWrite> lateWrites;
    // The device may have restarted: the writes whose result never came (the
    // one on the line included) may have been taken or not; their entries
    // have them read back.
    void lateWritesUnseen();
    // The memory given up for want of an answer to its range or write
    // limits, and that line: a late answer takes it back.
    std::string askGivenUp, askGivenUpLine;
    // The guard's late results seen.
    unsigned lateSeen = 0;
    // Set while the handler sends a write of its own.
    bool sendingOwnWrite = false;
    // A memory whose selection went unanswered MaxUnanswered times: the
    // next "+CPBS: " answer tells whether the device switched to it.
    std::string unconfirmedSelect;
    // Entries read as hex while the set was not known: decoded once it is.
    struct TUndecided {
        std::string storage;
        int index = -1;
        std::string number, text;
        bool quoted = true;
    };
    std::vector<TUndecided> undecided;
    std::unique_ptr<VTixPhoneBook> phonebook;
    // The selector items last laid out.
    std::vector<std::string> storageItems;
    std::vector<std::string> storageTabs;
};
