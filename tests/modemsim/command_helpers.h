#pragma once
#include <string>
#include <vector>

#include "tests/modemsim/command_registry.h"
#include "tests/modemsim/profile.h"

// Small pieces the command families share.
namespace ModemSim {

// A profile test answer of "ERROR" marks a command the device lacks: every
// form of it answers ERROR (or the profile's own word for it). Returns
// true (and sets the reply) then.
bool Absent(TCommandContext& ctx, const std::string& testAnswer);
// The final result of a command the device lacks: ERROR, or the profile's
// unsupportedFinal.
void Unsupported(TReply& reply, const TProfile& profile);
// The test form: the profile's answer line, or a bare OK when it is empty.
void AnswerTest(TCommandContext& ctx, const std::string& testAnswer);
// The opening of a command with a profile test answer: ERROR for an absent
// command, the answer for the test form. True when that answered it.
bool AbsentOrTest(TCommandContext& ctx, const std::string& testAnswer);
// The command's optional number (none: 0) in lo..hi; false, with ERROR
// set, otherwise.
bool OptionalInt(TCommandContext& ctx, int lo, int hi, int& value);
// The numbers of the first parenthesised list of a test answer, e.g.
// "+CFUN: (0,1,5-8),(0,1)" gives 0 1 5 6 7 8; "0-2" gives 0 1 2.
std::vector<int> FirstNumberList(const std::string& testAnswer);
bool ListContains(const std::vector<int>& list, int value);
// Set-command parameters; false (and ERROR set) when they do not parse.
bool Params(TCommandContext& ctx, std::vector<std::string>& items, std::vector<bool>* quoted = nullptr);
std::string Quote(const std::string& s);
// The texts between pairs of double quotes ("(\"GSM\",\"UCS2\")" gives
// GSM, UCS2).
std::vector<std::string> QuotedNames(const std::string& text);
// A hex digit's value, -1 for another character.
int HexDigit(char c);

class TDevice;
// A text as the device shows it in its +CSCS set: "UCS2" as four hex
// digits per UTF-16 unit, "8859-1" as Latin-1, the others as ASCII ("?"
// for what a set lacks).
std::string EncodeDeviceText(const TDevice& dev, const std::u16string& text);
// A text the program wrote in that set; false for one the set cannot hold
// (UCS2 that is not hex in groups of four). The command line takes 7-bit
// characters only, so a text written in another set than UCS2 is ASCII.
bool DecodeDeviceText(const TDevice& dev, const std::string& text, std::u16string& out);

}  // namespace ModemSim
