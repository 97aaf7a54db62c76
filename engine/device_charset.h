#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The character set the device shows and takes texts in (AT+CSCS of
// 3GPP TS 27.007): phonebook names, the SMS centre and operator names. The
// program learns it from every AT+CSCS command it sees go out and its
// answer, whoever sent it (a handler, or the user in the terminal), so
// the handlers that read those texts share one view of it. A device left
// in "UCS2" gives every text as hex, four digits a character.
//
// Data are held in the system code page (cp1250): a text read in UCS2 is
// converted to it (a letter the page lacks becomes "?"), a text written in
// UCS2 from it.
class VDeviceCharset {
public:
    // A new connection: nothing known.
    void reset();
    // The line the engine just wrote (with its CR).
    void onCommandSent(std::string_view line);
    // A received line (with its CR LF).
    void onResponse(std::string_view line);

    // The set the device is in, upper case ("GSM", "IRA", "UCS2", ...); ""
    // while not known.
    const std::string& current() const { return current_; }
    bool currentKnown() const { return !current_.empty(); }
    // The device answered "AT+CSCS?" with an error: it will not tell.
    bool currentRefused() const { return currentRefused_; }
    // The sets "AT+CSCS=?" listed, upper case; known once answered.
    bool offeredKnown() const { return offeredKnown_; }
    bool offeredRefused() const { return offeredRefused_; }
    bool offers(const std::string& name) const;
    bool ucs2() const { return current_ == "UCS2"; }
    // Worth asking: neither known nor refused.
    bool currentAskable() const { return !currentKnown() && !currentRefused_; }
    bool offeredAskable() const { return !offeredKnown_ && !offeredRefused_; }
    // The device may have restarted (in its default set): the set is not
    // known any more and worth asking again. What it offers stays.
    void forgetCurrent()
    {
        current_.clear();
        currentRefused_ = false;
        forgotten_ = true;
    }
    // Forgotten so, and not known or refused since: any text waits for
    // the set to be asked.
    bool forgotten() const { return forgotten_ && currentAskable(); }
    // Told that asking is given up (the device never answers): as refused.
    void giveUpCurrent() { currentRefused_ = true; }
    void giveUpOffered() { offeredRefused_ = true; }

    // A text as the device gave it, in the system code page: decoded from
    // UCS2 when the device is in UCS2 and the text is UCS2, else as it is.
    std::string textFromDevice(const std::string& raw) const;
    // A number: decoded only where that gives a dial string (devices that
    // keep numbers plain in UCS2 send digits, which would decode to other
    // letters).
    std::string numberFromDevice(const std::string& raw) const;
    // A text to send: UCS2 hex when the device is in UCS2, else with its
    // letters beyond ASCII folded to their plain forms (a 7-bit set keeps
    // "Cenek" of "Čeněk", where code page bytes would lose the letters).
    std::string textToDevice(const std::string& text) const;
    // What the device holds of a text sent with textToDevice, in the
    // system code page.
    std::string textHeld(const std::string& text) const;

    // Hex in groups of four, nothing else: what a UCS2 text looks like.
    static bool LooksLikeUcs2(std::string_view raw);
    // The same for a number, and it decodes to a dial string (plain digits
    // decode to other letters: "4206..." is U+4206).
    static bool LooksLikeUcs2Number(std::string_view raw);
    // UCS2 hex to the system code page; false when it is not UCS2 hex.
    static bool DecodeUcs2(std::string_view hex, std::string& text);
    // Hex of 8-bit (Latin-1) text, a NUL ending it, to the system code
    // page (a form some devices give names in while in UCS2); false when
    // it is not hex in pairs.
    static bool DecodeHex8(std::string_view hex, std::string& text);
    // A text from the system code page in that form: its Latin-1 letters
    // as they are, any other folded to its plain letter, the NUL closing.
    static std::string EncodeHex8(const std::string& text);
    static std::string EncodeUcs2(const std::string& text);
    // Digits, "+" in front, "*", "#", the pause and wild characters a phone
    // number may hold, and blanks and "-" that group its digits.
    static bool IsDialString(std::string_view text);
    // The text holds a byte the 7-bit sets do not (a letter beyond ASCII).
    static bool BeyondAscii(std::string_view text);

private:
    enum TAsked { askNone, askCurrent, askOffered, askSet };
    TAsked asked = askNone;
    std::string setTo;
    std::string current_;
    std::vector<std::string> offered_;
    bool offeredKnown_ = false;
    bool currentRefused_ = false;
    bool offeredRefused_ = false;
    bool forgotten_ = false;
};
