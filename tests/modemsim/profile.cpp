/*
 * Builds device profiles for the simulator in two ways: named built-in profiles that change fields
 * of a default TProfile, and a text format made of sections and key = value lines. Parse starts
 * from the default built-in profile and reads one line at a time. It routes each line by the
 * current section ([script], [sms], [faults], [delays] or none) and then by key; a "base" key
 * swaps in another built-in profile. Each malformed line throws std::invalid_argument through Bad,
 * with its line number. After the last line the SMS messages are checked against the memories, and
 * Load only reads a file whole and hands it to Parse.
 */
#include "tests/modemsim/profile.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "tests/modemsim/at_command.h"
#include "tests/modemsim/faults.h"
#include "tests/modemsim/replay_profiles.h"
#include "tests/modemsim/sms_state.h"

namespace ModemSim {

namespace {

// Builtin gives every hand-written profile this list, called with true, before any model-specific
// field changes.
std::vector<TOperatorInfo> CzechNetworks(bool withForbidden)
{
    std::vector<TOperatorInfo> ops = {
        {2, "T-Mobile CZ", "TMO CZ", "23001"},
        {1, "Vodafone CZ", "VF CZ", "23003"},
    };
    // Status 3 is appended after the two others, so the list has 2 entries without the flag and 3
    // with it.
    if (withForbidden)
        ops.push_back({3, "O2 - CZ", "O2 CZ", "23002"});
    return ops;
}

// An all-space or empty input gives an empty string. The cast to unsigned char keeps bytes above
// 127 from reaching isspace as negative values.
std::string Trim(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Every profile error ends here with the prefix "profile line N: ". Being noreturn lets callers
// such as Flag end without a return statement.
[[noreturn]] void Bad(int line, const std::string& what)
{
    throw std::invalid_argument("profile line " + std::to_string(line) + ": " + what);
}

// The whole string must be consumed: for "12x", stoll stops at 2 of 3 characters and Bad is
// called. stoll's own exceptions (no digits, out of range) are turned into Bad as well. In base
// 16, as used for lac and cell, a leading "0x" is also accepted by stoll.
long long Number(const std::string& v, int line, int base = 10)
{
    if (v.empty())
        Bad(line, "number expected");
    size_t used = 0;
    long long n = 0;
    try {
        n = std::stoll(v, &used, base);
    } catch (const std::exception&) {
        Bad(line, "not a number: " + v);
    }
    if (used != v.size())
        Bad(line, "not a number: " + v);
    return n;
}

// Case-insensitive through Lower, with four spellings each way. Anything else throws, so there is
// no default value.
bool Flag(const std::string& v, int line)
{
    const std::string l = Lower(v);
    if (l == "1" || l == "yes" || l == "true" || l == "on")
        return true;
    if (l == "0" || l == "no" || l == "false" || l == "off")
        return false;
    Bad(line, "yes or no expected: " + v);
}

// status,"long","short","numeric" (or status,"long","numeric").
TOperatorInfo ParseOperator(const std::string& v, int line)
{
    // Splits on commas outside double quotes and drops the quote characters. For example, 2,"Big,
    // Net","BN","23001" gives the parts 2 / Big, Net / BN / 23001. Trimming happens after the
    // quotes are removed, so spaces inside the quotes at either edge are lost too.
    std::vector<std::string> parts;
    std::string cur;
    bool quoted = false;
    for (char c : v) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted) {
            parts.push_back(Trim(cur));
            cur.clear();
        } else
            cur += c;
    }
    parts.push_back(Trim(cur));
    // An unbalanced quote or a wrong part count is rejected. In the three-part form the third part
    // is the numeric code and shortName keeps its default.
    if (quoted || (parts.size() != 3 && parts.size() != 4))
        Bad(line, "operator: status,\"long\",\"short\",\"numeric\" expected");
    TOperatorInfo op;
    op.status = static_cast<int>(Number(parts[0], line));
    op.longName = parts[1];
    if (parts.size() == 4) {
        op.shortName = parts[2];
        op.numeric = parts[3];
    } else
        op.numeric = parts[2];
    return op;
}

// ---- SMS memories and messages

// The three messages a TC35 holds on its card: a read and an unread
// DELIVER ("hello" from +420777123456 and from "Banka") and an unsent
// SUBMIT ("Ahoj" to +420777123456, valid 3 days).
std::vector<TProfile::TSmsEntry> Tc35Messages()
{
    // Each entry is memory, index, stat and hex PDU, in the order ParseSmsLine builds them. With
    // the default memories they must still pass CheckSmsMessages when a file keeps them.
    return {
        {"SM", 1, 1, "0791246030500200040C9124707721436500004230513154034005E8329BFD06"},
        {"SM", 2, 0, "07912460305002000409D0C2B07B1D0600004230513154034005E8329BFD06"},
        {"SM", 3, 2, "0011000C912470772143650000A90441F45B0D"},
    };
}

// Accepts 1 to 8 ASCII letters or digits. It is called after UpperAscii, so case never makes two
// names differ.
bool MemoryName(const std::string& name)
{
    if (name.empty() || name.size() > 8)
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    return true;
}

// "SM/30,ME/100"
std::vector<TProfile::TSmsMemorySpec> ParseSmsMemories(const std::string& v, int line)
{
    // Each comma item is NAME/capacity and the name is uppercased. That makes "sm/5,SM/9" a
    // duplicate and an error. An empty value yields no item and so fails the check at the end.
    std::vector<TProfile::TSmsMemorySpec> out;
    std::istringstream in(v);
    std::string item;
    while (std::getline(in, item, ',')) {
        item = Trim(item);
        const size_t slash = item.find('/');
        TProfile::TSmsMemorySpec spec;
        spec.name = UpperAscii(Trim(item.substr(0, slash)));
        // Without a slash, substr(0, npos) took the whole item as the name. This check throws
        // before the capacity substr is reached.
        if (slash == std::string::npos || !MemoryName(spec.name))
            Bad(line, "sms_memories: NAME/capacity items expected: " + item);
        spec.total = static_cast<int>(Number(Trim(item.substr(slash + 1)), line));
        if (spec.total < 1 || spec.total > 1000)
            Bad(line, "sms_memories: capacity 1 to 1000 expected: " + item);
        for (const auto& other : out)
            if (other.name == spec.name)
                Bad(line, "sms_memories: " + spec.name + " twice");
        out.push_back(spec);
    }
    if (out.empty())
        Bad(line, "sms_memories: at least one memory expected");
    return out;
}

// "<mem> <index> <stat> <PDU>"
TProfile::TSmsEntry ParseSmsLine(const std::string& v, int line)
{
    // Exactly four whitespace-separated tokens are needed. Fewer leave pdu empty, and a fifth
    // fills more; both are rejected.
    std::istringstream in(v);
    std::string memory, index, stat, pdu, more;
    in >> memory >> index >> stat >> pdu >> more;
    if (pdu.empty() || !more.empty())
        Bad(line, "sms: <memory> <index> <stat> <PDU> expected");
    // Memory and PDU are uppercased, so "sm" matches "SM" in sms_memories. The index is not
    // range-checked here; CheckSmsMessages does that once the whole file is read.
    TProfile::TSmsEntry e{UpperAscii(memory), static_cast<int>(Number(index, line)),
                          static_cast<int>(Number(stat, line)), UpperAscii(pdu)};
    if (e.stat < 0 || e.stat > 3)
        Bad(line, "sms: stat 0 to 3 expected");
    if (SmsTpduLength(e.pdu) < 1)
        Bad(line, "sms: not a PDU in hex: " + pdu);
    return e;
}

// Every message in a memory the profile has, within its capacity, once.
void CheckSmsMessages(const TProfile& p)
{
    // Runs after the whole text, so [sms] may come before or after sms_memories or a base line.
    // With SM/30, a message at SM 31 or at SM 0 fails, as does a second SM 1. A message in a
    // memory the profile lacks fails too.
    std::set<std::pair<std::string, int>> seen;
    for (const auto& e : p.smsMessages) {
        const std::string where = e.memory + " " + std::to_string(e.index);
        const auto mem = std::find_if(p.smsMemories.begin(), p.smsMemories.end(),
                                      [&](const TProfile::TSmsMemorySpec& m) { return m.name == e.memory; });
        if (mem == p.smsMemories.end() || e.index < 1 || e.index > mem->total)
            throw std::invalid_argument("profile: sms message " + where + " is outside sms_memories");
        if (!seen.emplace(e.memory, e.index).second)
            throw std::invalid_argument("profile: sms message " + where + " given twice");
    }
}

}  // namespace

// The seven hand-written names come first, then the replay names in the order ReplayProfileNames
// returns them.
std::vector<std::string> TProfile::BuiltinNames()
{
    std::vector<std::string> names = {"tc35", "m20", "mc35i", "gm22", "t10s", "wavecom", "generic"};
    for (const std::string& name : ReplayProfileNames())
        names.push_back(name);
    return names;
}

TProfile TProfile::Builtin(const std::string& rawName)
{
    // Lowercased, so "TC35" and "tc35" select the same branch, and p.name is the lowercased form.
    // The hand-written branches are tested before IsReplayProfile, so they win if a replay name
    // matches one.
    const std::string name = Lower(rawName);
    TProfile p;
    p.name = name;
    p.operators = CzechNetworks(true);
    // This branch changes nothing but the messages. It is therefore the plain TProfile defaults
    // plus the shared operator list, and Parse starts from it.
    if (name == "tc35") {
        // Siemens TC35 module: autobauding, cyclic sleep modes, ^SMSO,
        // ^SBC instead of +CBC, alarm; three messages on its card.
        p.smsMessages = Tc35Messages();
        return p;
    }
    if (name == "mc35i") {
        // A Siemens device the program does not know by model.
        p.model = "MC35i";
        p.revision = "REVISION 02.04";
        p.imei = "351000000000002";
        p.cfunTest = "+CFUN: (0,1,5,6,7,8,9),(0,1)";
        p.gprs = true;
        return p;
    }
    if (name == "m20") {
        // Older Siemens M20: fixed at 9600 baud, no +CFUN, +CREG without
        // location, network list without short names, +CBC, no alarm, and
        // the card asks for its PIN.
        p.model = "M20";
        p.revision = "REVISION 06.03";
        p.imei = "449000000000003";
        p.baud = 9600;
        p.cfunTest = "ERROR";
        p.calaTest = "ERROR";
        p.cbcTest = "+CBC: (0-3),(0-100)";
        p.sbcTest = "ERROR";
        p.cscsTest = "+CSCS: (\"GSM\",\"IRA\")";
        p.cregModes = "0-1";
        p.copsShortNames = false;
        p.sim = TSimCard::Pin;
        p.pin = "0000";
        p.batteryLevel = 100;
        return p;
    }
    if (name == "gm22") {
        // Ericsson GM22 module: location and cell byte-swapped in +CREG,
        // no ^SMSO, no alarm, no ^SBC.
        p.manufacturer = "ERICSSON";
        p.model = "1130202 GM22";
        p.revision = "R2A/3";
        p.imei = "520000000000004";
        p.cfunTest = "+CFUN: (0,1,4)";
        p.smsoTest = "ERROR";
        p.calaTest = "ERROR";
        p.cbcTest = "+CBC: (0-3),(0-100)";
        p.sbcTest = "ERROR";
        p.cscsTest = "+CSCS: (\"8859-1\",\"IRA\",\"GSM\",\"UCS2\")";
        p.siemensUrcs = false;
        p.sleepOnCfun0 = false;
        p.ericssonLocation = true;
        p.blockedAsCpin = true;
        p.ecam = true;
        p.chargerStatus = 1;
        p.batteryLevel = 100;
        return p;
    }
    if (name == "t10s") {
        // Ericsson T10s phone: reports its model as a product number, fixed
        // at 9600 baud, +CFUN only for full and radio off, alarm with text.
        p.manufacturer = "ERICSSON";
        p.model = "1101001";
        p.revision = "980313 1316 PRGCXC125101";
        p.imei = "520000000000005";
        p.baud = 9600;
        p.cfunTest = "+CFUN: (1,4)";
        p.smsoTest = "ERROR";
        p.calaTest = "+CALA: (1-3),(0)";
        p.cbcTest = "+CBC: (0-2),(0-100)";
        p.sbcTest = "ERROR";
        p.cscsTest = "+CSCS: (\"8859-1\",\"IRA\",\"GSM\")";
        p.siemensUrcs = false;
        p.ericssonLocation = true;
        p.blockedAsCpin = true;
        p.ecam = true;
        p.batteryLevel = 60;
        return p;
    }
    if (name == "wavecom") {
        // A maker the program does not know; its clock shows a time zone.
        p.manufacturer = "WAVECOM MODEM";
        p.model = "MULTIBAND  900E  1800";
        p.revision = "640b09gg.Q2406B 1266500 070703 17:06";
        p.imei = "330000000000006";
        p.cfunTest = "+CFUN: (0,1)";
        p.smsoTest = "ERROR";
        p.sleepOnCfun0 = false;
        p.calaTest = "+CALA: (0-7)";
        p.cbcTest = "ERROR";
        p.sbcTest = "ERROR";
        p.siemensUrcs = false;
        p.gprs = true;
        p.clockZone = "+04";
        return p;
    }
    if (name == "generic") {
        // A plain device of TS 27.007: +CBC, no ^SMSO, ^SBC, alarm or
        // Siemens start-up lines, +CFUN 4 for radio off.
        p.manufacturer = "GENERIC";
        p.model = "GSM MODEM";
        p.revision = "1.0";
        p.imei = "350000000000007";
        p.cfunTest = "+CFUN: (0,1,4),(0,1)";
        p.smsoTest = "ERROR";
        p.sleepOnCfun0 = false;
        p.calaTest = "ERROR";
        p.cbcTest = "+CBC: (0-5),(0-100)";
        p.sbcTest = "ERROR";
        p.siemensUrcs = false;
        return p;
    }
    if (IsReplayProfile(name))
        return ReplayProfile(name);
    // The message carries the name as given, not lowercased.
    throw std::invalid_argument("unknown profile: " + rawName);
}

const TOperatorInfo* TProfile::FindOperator(const std::string& numeric) const
{
    // Linear search that returns the first entry with that numeric code, or nullptr. The pointer
    // points into operators and is invalid once that vector changes.
    for (const auto& op : operators)
        if (op.numeric == numeric)
            return &op;
    return nullptr;
}

TProfile TProfile::Parse(const std::string& text)
{
    // Starting from the default built-in means a file only lists differences. The name stays
    // "custom" unless a name key or a base line changes it.
    TProfile p = Builtin("tc35");
    p.name = "custom";
    std::istringstream in(text);
    std::string raw;
    std::string section;
    int lineNo = 0;
    // The first operator line or [sms] header clears the inherited list; later ones append to it.
    bool operatorsReplaced = false;
    bool smsReplaced = false;
    using Setter = std::function<void(const std::string&, int)>;
    // Each factory returns a setter bound by reference to a field of p. Assigning p in the base
    // branch keeps the same object, so the references stay valid.
    auto str = [&](std::string& field) -> Setter {
        return [&field](const std::string& v, int) { field = v; };
    };
    auto num = [&](int& field) -> Setter {
        return [&field](const std::string& v, int l) { field = static_cast<int>(Number(v, l)); };
    };
    auto hex = [&](int& field) -> Setter {
        return [&field](const std::string& v, int l) { field = static_cast<int>(Number(v, l, 16)); };
    };
    auto flag = [&](bool& field) -> Setter {
        return [&field](const std::string& v, int l) { field = Flag(v, l); };
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // Removing a trailing CR lets CRLF files parse like LF files.
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const std::string line = Trim(raw);
        // Comments are whole lines starting with # or ; after trimming. A # later in a line is
        // part of the value.
        if (line.empty() || line[0] == '#' || line[0] == ';')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // Any section name other than script, sms, faults or delays, including "[]", is read
            // as ordinary key = value lines.
            section = Lower(Trim(line.substr(1, line.size() - 2)));
            if (section == "sms" && !smsReplaced) {
                p.smsMessages.clear();  // the file's messages replace the built-in ones
                smsReplaced = true;
            }
            continue;
        }
        if (section == "script") {
            p.script.push_back(line);
            continue;
        }
        if (section == "sms") {
            p.smsMessages.push_back(ParseSmsLine(line, lineNo));
            continue;
        }
        if (section == "faults") {
            // The fault is parsed only to validate it, and its error gets this line number. The
            // text itself is stored for later use.
            try {
                TFaultSwitch::Parse(line);
            } catch (const std::invalid_argument& e) {
                Bad(lineNo, e.what());
            }
            p.faults.push_back(line);
            continue;
        }
        // Delay keys may contain '=', so the last one splits. For example, "AT+CPMS=? = 200" gives
        // the key AT+CPMS=? and 200. Elsewhere the first '=' splits, so values may contain '='.
        const size_t eq = section == "delays" ? line.rfind('=') : line.find('=');
        if (eq == std::string::npos)
            Bad(lineNo, "key = value expected");
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (section == "delays") {
            // Keys are uppercased, and a later line for the same key overwrites an earlier one.
            p.delays[UpperAscii(key)] = static_cast<int>(Number(value, lineNo));
            continue;
        }
        const std::string k = Lower(key);
        if (k == "base") {
            // The base replaces the whole profile, so other keys set earlier in the file (name,
            // model, operators) are lost; a base line belongs first. Script, faults, delays and
            // file messages read so far are kept.
            const std::vector<std::string> script = p.script;
            const std::vector<std::string> faults = p.faults;
            const auto delays = p.delays;
            const auto messages = p.smsMessages;
            try {
                p = Builtin(value);
            } catch (const std::invalid_argument& e) {
                Bad(lineNo, e.what());
            }
            // Without an [sms] section the base's own messages stay.
            if (smsReplaced)
                p.smsMessages = messages;
            p.script = script;
            // The file's faults go after the base's own. map::insert keeps the base's value when
            // both have the same delay key.
            p.faults.insert(p.faults.end(), faults.begin(), faults.end());
            p.delays.insert(delays.begin(), delays.end());
            continue;
        }
        if (k == "operator") {
            // operatorsReplaced stays true after a base line, so operator lines after it append to
            // the base's list.
            if (!operatorsReplaced)
                p.operators.clear();
            operatorsReplaced = true;
            p.operators.push_back(ParseOperator(value, lineNo));
            continue;
        }
        if (k == "sim") {
            // Case-insensitive, and "none" is a second spelling for nocard.
            const std::string v = Lower(value);
            if (v == "ready")
                p.sim = TSimCard::Ready;
            else if (v == "pin")
                p.sim = TSimCard::Pin;
            else if (v == "puk")
                p.sim = TSimCard::Puk;
            else if (v == "blocked")
                p.sim = TSimCard::Blocked;
            else if (v == "nocard" || v == "none")
                p.sim = TSimCard::NoCard;
            else
                Bad(lineNo, "sim: ready, pin, puk, blocked or nocard expected");
            continue;
        }
        if (k == "sms_memories") {
            p.smsMemories = ParseSmsMemories(value, lineNo);
            continue;
        }
        // Phonebook memories
        try {
            // The phonebook set claims the keys it knows and returns false for others. Its
            // invalid_argument is given this line number.
            if (p.phonebooks.TakeProfileLine(k, value))
                continue;
        } catch (const std::invalid_argument& e) {
            Bad(lineNo, e.what());
        }
        if (k == "clock_offset") {
            // Given in seconds and stored in milliseconds; for example, -3600 becomes -3600000.
            p.clockOffsetMs = Number(value, lineNo) * 1000;
            continue;
        }
        // The map is rebuilt for each key line. lac and cell are hex, so "1A2B" becomes 6699.
        const std::map<std::string, Setter> setters = {
            {"name", str(p.name)},
            {"manufacturer", str(p.manufacturer)},
            {"model", str(p.model)},
            {"revision", str(p.revision)},
            {"imei", str(p.imei)},
            {"imsi", str(p.imsi)},
            {"baud", num(p.baud)},
            {"cfun_test", str(p.cfunTest)},
            {"smso_test", str(p.smsoTest)},
            {"cpin_test", str(p.cpinTest)},
            {"cclk_test", str(p.cclkTest)},
            {"cala_test", str(p.calaTest)},
            {"cala_keeps_text", flag(p.calaKeepsText)},
            {"cbc_test", str(p.cbcTest)},
            {"sbc_test", str(p.sbcTest)},
            {"cscs_test", str(p.cscsTest)},
            {"creg_modes", str(p.cregModes)},
            {"cops_short_names", flag(p.copsShortNames)},
            {"gprs", flag(p.gprs)},
            {"siemens_urcs", flag(p.siemensUrcs)},
            {"ericsson_location", flag(p.ericssonLocation)},
            {"blocked_as_cpin", flag(p.blockedAsCpin)},
            {"power_on_by_dtr", flag(p.powerOnByDtr)},
            {"sleep_on_cfun0", flag(p.sleepOnCfun0)},
            {"clock_zone", str(p.clockZone)},
            {"pin", str(p.pin)},
            {"puk", str(p.puk)},
            {"pin_attempts", num(p.pinAttempts)},
            {"puk_attempts", num(p.pukAttempts)},
            {"sim_busy_ms", num(p.simBusyMs)},
            {"pin_locks_all", flag(p.pinLocksAll)},
            {"home_operator", str(p.homeOperator)},
            {"roaming", flag(p.roaming)},
            {"lac", hex(p.lac)},
            {"cell", hex(p.cellId)},
            {"register_ms", num(p.registerMs)},
            {"search_ms", num(p.searchMs)},
            {"select_ms", num(p.selectMs)},
            {"rssi", num(p.rssi)},
            {"ber", num(p.ber)},
            {"charger_status", num(p.chargerStatus)},
            {"battery_level", num(p.batteryLevel)},
            {"consumption", num(p.consumption)},
            {"cnmi_test", str(p.cnmiTest)},
            {"sms_centre", str(p.smsCentre)},
            {"cpms_all_three", flag(p.cpmsAllThree)},
            {"cpms_read_two", flag(p.cpmsReadTwo)},
            {"ucs2_names_hex8", flag(p.ucs2NamesHex8)},
            {"phonebook_name_cut", num(p.phonebookNameCut)},
            // Calls
            {"own_number", str(p.ownNumber)},
            {"ecam", flag(p.ecam)},
            {"ring_out_ms", num(p.ringOutMs)},
            {"ring_out_result", str(p.ringOutResult)},
            {"fault_seed",
             [&p](const std::string& v, int l) { p.faultSeed = static_cast<uint32_t>(Number(v, l)); }},
        };
        const auto it = setters.find(k);
        // The error shows the key in its original case.
        if (it == setters.end())
            Bad(lineNo, "unknown key: " + key);
        it->second(value, lineNo);
    }
    CheckSmsMessages(p);
    return p;
}

TProfile TProfile::Load(const std::string& path)
{
    // Binary mode passes the bytes through unchanged; Parse itself handles CR LF. An unreadable
    // file throws the same exception type as a parse error.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::invalid_argument("cannot read profile file: " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str());
}

}  // namespace ModemSim
