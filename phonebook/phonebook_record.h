#pragma once
#include <string>

class VTixPhoneBookStorage;

// One phonebook entry of a memory: its position, its number and text as
// the device holds them, and as the user edited them. An edit is kept
// until it is committed (markPending); the handler then writes it and,
// once the device took it, sets the device values to what it wrote, which
// clears the modified marks and the pending mark.
//
// Numbers are texts as Tixutils::GsmNumberType2Phone writes them: digits,
// "+" in front for the international type 145, ",type" behind another
// type. Texts are code page bytes, kept as the device sent them.
//
// Entries belong to their memory, which creates and deletes them
// (VTixPhoneBookStorage::getRecord, removeRecord).
class VTixPhoneBookRecord {
public:
    // The row where the user types a new entry: after every real position.
    static constexpr int NewEntryIndex = 10000;
    // Writes the device may refuse (or leave unanswered) before the entry
    // is given up: a device that refuses a value keeps refusing it, and
    // the later entries of the memory would wait behind it for ever.
    static constexpr int MaxWriteRefusals = 3;

    // What an edited number is checked for.
    enum TNumberCheck {
        ncGood,
        ncBadCharacters,  // letters, ";", quotes, ...: no dial string has them
        ncTooLong         // more digits than the memory takes
    };
    // Checks a number as typed: digits, "*", "#", a leading "+", blanks
    // and "-" between them, and a type after a comma. `maxLength` counts
    // the digits that go to the device (0: no limit).
    static TNumberCheck CheckNumber(const std::string& text, int maxLength);
    // The digits of a number as the device is sent them: the blanks and
    // "-" that only group them for the eye left out.
    static std::string DialDigits(const std::string& digits);

    // Why an entry was given up unwritten.
    enum TGiveUp {
        guRefused,   // the device refused its writes (or left them unanswered)
        guHeld,      // its position still holds the entry whose move away was given up
        guMoveRound, // its move and others waited for each other's positions
        guNotKept    // the device took it twice and a read found it held neither
    };
    // A name as the device sent it: the text it shows as, the bytes and
    // the set the device was in then.
    struct TCarried {
        bool known = false;
        std::string text, raw, set;
    };
    // The entry's pending part: all the user made of it and what became of
    // it so far, beside what the device holds. A device set up anew keeps
    // it aside whole (VTixPhoneBook::clear) and gives it back to the entry
    // read again, so nothing an entry holds is left out.
    // A write the device took (OK) and that no read has shown yet: the
    // read-back it owes. What was written: `text` in the form the device
    // keeps it (folded to its set, cut to the length it keeps), `typed` as
    // edited, which goes again where the write was lost; what the position
    // held before. `ucs2`: the name went in UCS2 and comes back in it;
    // `asked`: its read went since the write or the last restart.
    // `restartSince`: the device may have restarted since, and lost it;
    // `again`: written a second time after the device was found not to
    // hold it.
    struct TWritten {
        bool owed = false;
        bool restartSince = false;
        bool again = false;
        bool ucs2 = false;
        bool asked = false;
        std::string number, text, typed;
        std::string formerNumber, formerText;
    };
    struct TEdit {
        std::string number;  // as edited (the device's while not modified)
        std::string text;
        bool numberModified = false;
        bool textModified = false;
        // Committed: waits to be written.
        bool pending = false;
        // Moved away to this position (-1 none): the old position is
        // cleared only once the device took the entry there.
        int movedTo = -1;
        // The name of the entry moved here, as the device sent it.
        TCarried carried;
        // Writes the device refused (or left unanswered), its last word,
        // and why the entry was given up.
        int refusals = 0;
        std::string refusalText;
        // The last write, until a read shows the device holds it.
        TWritten written;
        TGiveUp cause = guRefused;
        // Written again where a restart lost the write after the row was
        // emptied (its content moved on): once the device holds it, the
        // row is emptied again and the move goes on.
        bool onward = false;
        // Emptied and committed: its content moved on, or deleted.
        bool emptied() const { return pending && number.empty() && text.empty(); }
    };

    VTixPhoneBookRecord(VTixPhoneBookStorage* storage, int index);
    VTixPhoneBookRecord(const VTixPhoneBookRecord&) = delete;
    VTixPhoneBookRecord& operator=(const VTixPhoneBookRecord&) = delete;
    virtual ~VTixPhoneBookRecord();

    // Committed and modified, and not given up: the handler is to write
    // (or delete) it.
    virtual bool needsWrite() const;
    // Committed with nothing in it and not the new-entry row: an entry
    // that never reached the device and was given up (dropped unwritten).
    virtual bool isEmptyPending() const;
    // Commits the edits. Without `force` nothing happens while nothing is
    // modified; with it the entry stays pending even so.
    virtual void markPending(bool force);
    virtual bool belongsTo(const VTixPhoneBookStorage* memory) const;

    // ---- Device values ------------------------------------------------
    const std::string& deviceNumber() const { return deviceNumberText; }
    // The device number's digits (without "+") and type byte (0 when empty).
    std::string deviceDigits() const;
    int deviceType() const;
    const std::string& getDeviceText() const { return deviceText; }
    void setDeviceNumber(const std::string& text);
    // Digits as the device lists them (type 129 until setDeviceType).
    void setDeviceDigits(const std::string& digits);
    void setDeviceType(int type);
    // Clears the raw text.
    void setDeviceText(const std::string& text);
    // The text exactly as the device sent it, and the character set the
    // device was in then ("" not known; UCS2 unless named): a name the user
    // did not edit goes back in this form while the device is in that set,
    // so an edit of the number keeps letters the code page lacks (UCS2
    // ones show as "?") and bytes of the device's own set. Set after
    // setDeviceText.
    void setDeviceRawText(const std::string& raw, const std::string& set = "UCS2");
    const std::string& getDeviceRawText() const { return deviceRawText; }
    // The edited name in the form the device sent it (the entry's own name
    // not edited, or the name of the entry moved here) and the set the
    // device was in then; false for a name edited, or not from the device.
    bool editedTextAsSent(std::string& raw, std::string& set) const;
    // A move: the entry takes the name of `from` as the device sent it,
    // kept while its edited name stays that name. After setEditedText.
    void carryTextFrom(const VTixPhoneBookRecord& from);
    // The device gave a number that is no dial string (other bytes): the
    // entry keeps no number and shows that it could not be read. An edit
    // of its name alone is not written: written without a number, the
    // entry would be deleted on the device.
    void setNumberUnreadable(bool unreadable);
    bool isNumberUnreadable() const { return numberUnreadable; }

    // ---- Edited values ------------------------------------------------
    // False when the number is refused (the edited number stays): a text
    // Tixutils::GsmPhone2NumberType rejects or CheckNumber finds bad. The
    // number is kept as typed, its grouping blanks included.
    bool setEditedNumber(const std::string& text);
    // A text other than the device text loses its control characters
    // (no line of the phonebook file could hold them) and is cut to the
    // memory's text length; double quotes stay: only the write command
    // leaves them out.
    void setEditedText(const std::string& text);
    // Back to edits the entry held before (a load that emptied it skipped
    // its line): taken as they were, unchecked.
    void restoreEdits(const std::string& number, const std::string& text);
    const std::string& getEditedNumber() const { return edit.number; }
    const std::string& getEditedText() const { return edit.text; }

    // ---- The pending part as a whole ---------------------------------------
    const TEdit& getEdit() const { return edit; }
    // Takes an edit kept aside for a device set up anew: everything as it
    // was, its refusals forgotten (that device may take what the last one
    // refused), measured against what the device holds now. A row emptied
    // and committed (its content moved on, or deleted) stays so, whatever
    // the device holds there now.
    void takeKeptEdit(const TEdit& kept);

    VTixPhoneBookStorage* getStorage() const { return storage; }
    int getIndex() const { return index; }
    bool isPending() const { return edit.pending; }
    bool isNumberModified() const { return edit.numberModified; }
    bool isTextModified() const { return edit.textModified; }

    // ---- Writes to be seen on the device ------------------------------------
    // The device took a write of `number` and the name `typed` (its OK
    // came), keeping the name as `held`; `ucs2`: it went in UCS2. Noted
    // before the device values become what was written. A read shows
    // whether the device holds it (a device that restarted may not).
    void noteWritten(const std::string& number, const std::string& typed, const std::string& held, bool ucs2);
    bool isWriteUnseen() const { return edit.written.owed; }
    // The write is still to be read back: no read of it went since it was
    // taken, or since the last restart.
    bool isReadBackDue() const { return edit.written.owed && !edit.written.asked; }
    bool readBackWantsUcs2() const { return edit.written.ucs2; }
    // Its read went (a read refused or left unanswered is not repeated
    // unless the device restarts), or none is to go.
    void noteReadBackAsked();
    // The device may have restarted: a write not yet seen may be lost,
    // and is read back again.
    void noteRestart();
    bool mayHaveLostWrite() const { return edit.written.owed && edit.written.restartSince; }
    // The device values are what a read found: the write counts as seen.
    // Where the device may have restarted since, a write found missing
    // (the position empty, or holding what it held before where that is
    // not what the device keeps of the write) is committed again as
    // typed, once (onward where the row was emptied meanwhile); missing a
    // second time, it is given up (guNotKept). Any other values, a number
    // as written with its name kept shorter or converted included, count
    // as written. True when the device holds a write that was owed.
    bool verifyWritten();
    // A write a restart may have swallowed cannot be read back (its memory
    // refuses to be selected): what the device holds is not known, the
    // entry shows what it held before and the write as an edit given up
    // with `text`, the device's words.
    void giveUpUnseen(const std::string& text);

    // ---- Moves ------------------------------------------------------------
    // Moved away to position `index` of the memory (-1: none): the old
    // position is cleared only once the device took the entry there, and
    // not at all when that write is given up.
    void setMovedTo(int index) { edit.movedTo = index; }
    int getMovedTo() const { return edit.movedTo; }

    // ---- Refused writes -------------------------------------------------
    // The device refused a write of this entry (or left it unanswered);
    // `text` is what it said. MaxWriteRefusals of them give the entry up:
    // it is not written again until it is edited anew.
    void noteRefusal(const std::string& text);
    // Refused for good (a memory the device does not let be written).
    void giveUp(const std::string& text);
    // Given up unwritten: the position still holds the entry that was to
    // leave it, and that entry's move was given up.
    void giveUpHeld();
    // Given up with the moves it waited for in a round, each waiting for
    // the next one's position: back to what the device holds, which the
    // row shows, noting why until the entry is edited anew.
    void giveUpMoveRound();
    // A new edit: the next commit writes the entry again.
    void clearRefusals();
    int getRefusals() const { return edit.refusals; }
    bool isGivenUp() const { return edit.refusals >= MaxWriteRefusals; }
    // Why it was given up (guRefused while it was not).
    TGiveUp getGiveUpCause() const { return isGivenUp() ? edit.cause : guRefused; }
    // The device's word on the last refused write, "" when none.
    const std::string& getRefusalText() const { return edit.refusalText; }

private:
    // The device number's digits and type byte.
    void splitDeviceNumber(std::string& digits, int& type) const;
    // The read-back owed changed: the model is told.
    void readBackChanged();
    // Edited values follow the device values where not modified; the
    // marks clear where they became equal; the memory is told.
    void syncEdits();

    VTixPhoneBookStorage* storage;
    std::string deviceNumberText;
    std::string deviceText;
    std::string deviceRawText;
    std::string deviceRawSet;
    bool deviceRawKnown = false;
    TEdit edit;
    int index;
    bool numberUnreadable = false;
};
