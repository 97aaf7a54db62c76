// Every recorded answer of real devices (tests/data/dialects): fed to the
// handler that reads it, over an engine with a byte sink, right after the
// command went out; what the program takes from it is checked against what
// the answer means (the standard, the corpus's messages, python-gammu for
// PDUs the corpus does not explain).
#include <gtest/gtest.h>

#include <QDateTime>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/perif_cclk.h"
#include "engine/perif_cgmi.h"
#include "engine/perif_cgmm.h"
#include "engine/perif_cops.h"
#include "engine/perif_cpin.h"
#include "engine/perif_creg.h"
#include "engine/perif_csq.h"
#include "engine/perif_phonebook.h"
#include "engine/perif_power.h"
#include "engine/perif_smss.h"
#include "foundation/tixutils_datetime.h"
#include "phonebook/phonebook.h"
#include "platform/codepage.h"
#include "tests/engine/dialect_meanings.h"
#include "tests/engine/handler_rig.h"
#include "tests/engine/settled_handlers.h"
#include "tests/modemsim/dialect_corpus.h"
#include "tests/support/files.h"
#include "tests/support/gammu.h"

using ModemSim::TCorpusAnswer;
using ModemSim::TDialectCorpus;

namespace ModemSim {
// The answer by its place and source, in a failing test's message.
void PrintTo(const TCorpusAnswer& a, std::ostream* os)
{
    *os << a.command << " #" << a.position << " (" << a.src << ")";
}
}  // namespace ModemSim

namespace {

// Formats a value as upper-case hex without leading zeros, or "-" for any negative value; for
// example 0x5E25 gives "5E25" and -1 gives "-", which is how the CREG meanings write a location
// area or cell that is not known.
std::string Hex(int v)
{
    if (v < 0)
        return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%X", unsigned(v));
    return buf;
}

// Only -1 becomes "-"; any other negative value is printed as a number, so -2 gives "-2".
std::string Int(int v)
{
    return v == -1 ? "-" : std::to_string(v);
}

// The rig with the command just sent: every handler took it as sent.
struct TFed {
    THandlerRig rig;
    // Declared after rig, so it is bound only once rig is built; the member order keeps the
    // reference valid.
    VPerifModem& m = rig.modem;

    // keepSlot is passed on to InstallSettledStartup; each reader passes the slot of the handler
    // it tests, or the default -1.
    explicit TFed(int keepSlot = -1) { InstallSettledStartup(rig.engine, keepSlot); }
    void send(const std::string& command)
    {
        // The line goes out at the rig's current time and is then marked sent, so whatever is fed
        // next arrives as the answer to this command.
        rig.engine.sendLine(rig.now, command.c_str(), int(command.size()));
        rig.sent();
    }
    // The device's answer: its lines, then its final result (a final that
    // is the last line itself comes once).
    void answer(const TCorpusAnswer& a)
    {
        // Every recorded line is fed with its CR LF restored.
        for (const std::string& line : a.lines)
            rig.line(line + "\r\n");
        // The final result is fed only when it is not already the last line; lines {"+CPIN:
        // READY","OK"} with final "OK" feed OK once, while an empty answer with final "ERROR"
        // feeds just ERROR.
        if (a.final && (a.lines.empty() || a.lines.back() != *a.final))
            rig.line(*a.final + "\r\n");
    }
    // A command with a plain answer.
    void exchange(const std::string& command, const std::vector<std::string>& lines)
    {
        send(command);
        for (const std::string& line : lines)
            rig.line(line + "\r\n");
        // Every exchange ends in OK, so the handler takes these set-up answers as accepted.
        rig.line("OK\r\n");
    }
    // Ticks the handler until it asks the device's character set, which
    // is answered with `charset`, and once more to take the answer; the
    // rest it sends is left unanswered.
    template <typename THandler>
    void answerCharset(THandler& handler, const std::string& charset)
    {
        // At most 100 turns of 800 each; if the handler never asks AT+CSCS?, nothing is answered
        // and the function returns silently.
        for (int i = 0; i < 100; ++i) {
            const std::string out = rig.turn(800, handler);
            if (out == "AT+CSCS?\r") {
                rig.line("+CSCS: \"" + charset + "\"\r\nOK\r\n");
                // One more turn lets the handler take the answered character set before the reader
                // looks at its values.
                rig.turn(800, handler);
                return;
            }
        }
    }
};

// What the answer said the device's character set is, for the answers that
// name one.
std::string CharsetOf(const TCorpusAnswer& a)
{
    // Only two results: any device description that contains "UCS2" gives UCS2, and every other
    // gives GSM.
    return a.device.find("UCS2") != std::string::npos ? "UCS2" : "GSM";
}

// ---- What the program takes, per command ---------------------------------------

std::string ReadCgmi(const TCorpusAnswer& a)
{
    TFed f(VPerifModem::hCGMI);
    f.send("AT+CGMI");
    f.answer(a);
    // The code goes through Hex and the name follows it after a blank; a code of 0x1000 with the
    // name SIEMENS reads "1000 SIEMENS".
    return Hex(f.m.cgmi().getCode()) + " " + f.m.cgmi().getText();
}

std::string ReadCgmm(const TCorpusAnswer& a)
{
    TFed f(VPerifModem::hCGMM);
    f.send("AT+CGMM");
    f.answer(a);
    return f.m.cgmm().getText();
}

std::string ReadCpin(const TCorpusAnswer& a)
{
    TFed f(VPerifModem::hCPIN);
    // The PIN handler is started before the query, so the answer finds it waiting.
    f.m.cpin().start(f.rig.now);
    f.send("AT+CPIN?");
    f.answer(a);
    // The handler's step after the answer is mapped to the meaning's words; any step not listed
    // reads as "none".
    switch (f.m.cpin().getStep()) {
    case 14: return "READY";
    case 2: case 7: return "SIM PIN";
    case 4: case 9: return "SIM PUK";
    default: return "none";
    }
}

std::string ReadCreg(const TCorpusAnswer& a)
{
    TFed f(VPerifModem::hCREG);
    f.send("AT+CREG?");
    f.answer(a);
    VPerifCREG& c = f.m.creg();
    // Mode and state go through Int, area and cell through Hex, so an answer can read "2 1 4CA
    // 81DE445", or "- - - -" when nothing was taken.
    return Int(c.getMode()) + " " + Int(c.getStat()) + " " + Hex(c.getLac()) + " " + Hex(c.getCell());
}

std::string ReadCops(const TCorpusAnswer& a)
{
    TFed f;
    f.send("AT+COPS?");
    f.answer(a);
    VPerifCOPS& c = f.m.cops();
    // The name is taken in the format the device reported: 2 gives the numeric name, 1 the short
    // one and any other format the long one, for example "0 2 26201".
    const std::string name = c.getFormat() == 2   ? c.getCurrentNumeric()
                             : c.getFormat() == 1 ? c.getCurrentShort()
                                                  : c.getCurrentLong();
    return Int(c.getMode()) + " " + Int(c.getFormat()) + " " + name;
}

std::string ReadCsq(const TCorpusAnswer& a)
{
    TFed f;
    f.send("AT+CSQ");
    f.answer(a);
    // Both start at -1, which Int prints as "-".
    int rssi = -1, ber = -1;
    f.m.csq().getValues(rssi, ber);
    return Int(rssi) + " " + Int(ber);
}

// The device time as read (the PC's clock plus the offset, to the second;
// a second may pass while the test runs) and the zone.
std::string ReadCclk(const TCorpusAnswer& a)
{
    TFed f;
    f.send("AT+CCLK?");
    f.answer(a);
    VPerifCCLK& c = f.m.cclk();
    // Any state other than 2 reads as "none", and no time is formed.
    if (c.getState() != 2)
        return "none";
    // The handler holds an offset in seconds from the PC's clock, so the device's time is rebuilt
    // by adding it to the current time and printed to the minute.
    const QDateTime device = QDateTime::currentDateTime().addSecs(c.getOffset());
    return device.toString("yyyy-MM-dd hh:mm").toStdString() + " " + c.getZoneSuffix();
}

std::string ReadCsca(const TCorpusAnswer& a)
{
    TFed f;
    VPerifSMSs& s = f.m.smss();
    f.send("AT+CSCA?");
    f.answer(a);
    // The centre's answer is fed first; the handler is then ticked until it asks the character
    // set, which is answered as the corpus device had it.
    f.answerCharset(s, CharsetOf(a));
    const std::string number = s.getDeviceSCA();
    // A plus is added only when the type is 145 and the number lacks one; "97254120032" of type
    // 145 gives "+97254120032 145", and an empty number of type 129 gives " 129".
    const bool plus = s.getDeviceSCAType() == 145 && !number.empty() && number[0] != '+';
    return (plus ? "+" : "") + number + " " + std::to_string(s.getDeviceSCAType());
}

std::string ReadCnmiTest(const TCorpusAnswer& a)
{
    TFed f;
    f.send("AT+CNMI=?");
    f.answer(a);
    std::string out;
    for (int k = 0; k < VPerifSMSs::CnmiCount; ++k) {
        const int v = f.m.smss().getCnmi(k);
        // Each value is printed as the meaning writes it: v <= -997 gives v + 1000 (-998 prints
        // "2"), -1 gives "?", -2 gives "-", and any other value gives "/".
        out += (k ? "," : "") + (v <= -997 ? std::to_string(v + 1000) : v == -1 ? "?" : v == -2 ? "-" : "/");
    }
    return out;
}

// The memories the program lists, in order.
std::string Listed(VTixSMSList& list)
{
    std::string out;
    // The names are joined by commas in the list's own order.
    for (int i = 0; i < list.getStorageCount(); ++i)
        out += (out.empty() ? "" : ",") + list.getStorage(i)->GetName();
    return out;
}

std::string ReadCpmsTest(const TCorpusAnswer& a)
{
    TFed f;
    f.send("AT+CPMS=?");
    f.answer(a);
    return Listed(f.rig.window.smsListOwned);
}

std::string ReadCpmsRead(const TCorpusAnswer& a)
{
    TFed f;
    f.send("AT+CPMS?");
    f.answer(a);
    VPerifSMSs& s = f.m.smss();
    std::string out;
    // Each of the three memories reads as name/used/total, for example "ME/0/1000".
    for (int k = 0; k < 3; ++k)
        out += (k ? " " : "") + s.getMem(k) + "/" + Int(s.getUsed(k)) + "/" + Int(s.getTotal(k));
    return out;
}

// A switch: memory 1 was SM with its counts; the device took the switch.
std::string ReadCpmsSet(const TCorpusAnswer& a)
{
    TFed f;
    VPerifSMSs& s = f.m.smss();
    // Memory 1 is first set to SM with 1 used of 30, so the result shows whether the switch answer
    // left the name and the count as they were; "done SM/-" means nothing is waiting, memory 1 is
    // SM and its used count is -1.
    f.exchange("AT+CPMS?", {"+CPMS: \"SM\",1,30,\"SM\",1,30,\"SM\",1,30"});
    f.send("AT+CPMS=\"ME\",\"ME\"");
    f.answer(a);
    return std::string(s.isBusy() ? "waiting" : "done") + " " + s.getMem(0) + "/" + Int(s.getUsed(0));
}

// ---- Messages --------------------------------------------------------------------

struct TPduMeaning {
    // Only true when the corpus or python-gammu could read the PDU; the other fields are empty
    // otherwise.
    bool readable = false;
    std::string type, number, text;  // UTF-8
    bool hasText = false;
};

std::map<std::string, TPduMeaning>& OracleCache()
{
    // The cache lives for the whole test program and is keyed by the exact PDU string, so
    // python-gammu runs once per distinct PDU.
    static std::map<std::string, TPduMeaning> cache;
    return cache;
}

std::string Upper(std::string s)
{
    // Each byte is cast to unsigned char before std::toupper, because a negative char is out of
    // its range.
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string Unhex(const std::string& hex)
{
    std::string out;
    // Two hex digits make each byte and a trailing odd digit is dropped; "4F32" gives "O2", and
    // std::stoi throws on a pair that is not hex.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += char(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

// A PDU the test could not check (python-gammu missing), "" none.
std::string& PduUnchecked()
{
    // Cleared before each answer is read, so it names only a PDU of the current answer.
    static std::string pdu;
    return pdu;
}

// The corpus's meaning of a PDU, else python-gammu's; false when neither
// can tell (python-gammu missing).
bool MeaningOf(const std::string& pdu, TPduMeaning& meaning)
{
    // The corpus's own messages are tried first, compared without regard to case; a match is
    // always readable.
    for (const auto& [id, m] : TDialectCorpus::Get().messages)
        if (Upper(m.pdu) == Upper(pdu)) {
            meaning.readable = true;
            meaning.number = m.number;
            meaning.hasText = m.text.has_value();
            meaning.text = m.text.value_or("");
            return true;
        }
    auto& cache = OracleCache();
    if (!cache.count(pdu)) {
        TestSupport::TempDir dir("pdus");
        std::ofstream(dir.File("in")) << pdu << "\n";
        const std::string out = TestSupport::CommandOutput("/usr/bin/python3 " + std::string(ZELVITOR_SOURCE_DIR) +
                                                           "/tests/engine/dialect_pdus.py '" + dir.File("in") + "'");
        // With no python-gammu or no output, nothing is cached, so the script is run again for the
        // same PDU later.
        if (out.rfind("NOGAMMU", 0) == 0 || out.empty())
            return false;
        TPduMeaning m;
        std::istringstream fields(out);
        std::string status, number, text;
        fields >> status;
        // The script prints a status, then type, number and text as whitespace-separated words;
        // any status other than "ok" leaves the meaning unreadable with empty fields.
        m.readable = status == "ok";
        if (m.readable) {
            fields >> m.type >> number >> text;
            m.number = number == "-" ? "" : Unhex(number);
            // Number and text come as hex of UTF-8; "-" or a missing word means none.
            m.hasText = !text.empty() && text != "-";
            m.text = m.hasText ? Unhex(text) : "";
        }
        cache[pdu] = m;
    }
    meaning = cache[pdu];
    return true;
}

const char* StateName(VTixSMS_textSMSstates state)
{
    // States not listed here read as "Other".
    switch (state) {
    case VTixSMS_state_Unknown: return "Unknown";
    case VTixSMS_state_ReadFailed: return "ReadFailed";
    case VTixSMS_stateSIMRecvUnread: return "Unread";
    case VTixSMS_stateSIMRecvRead: return "Read";
    case VTixSMS_stateSIMUnsent: return "Unsent";
    case VTixSMS_stateSIMSent: return "Sent";
    default: return "Other";
    }
}

// The records: storage, index and state; each PDU the answer holds is
// checked against its meaning.
std::string Records(TFed& f, const TCorpusAnswer& a)
{
    VTixSMSList& list = f.rig.window.smsListOwned;
    std::vector<std::string> pdus;
    // Every non-empty line that does not start with '+' is taken as a PDU, and the i-th record is
    // checked against the i-th PDU in order.
    for (const std::string& line : a.lines)
        if (!line.empty() && line[0] != '+')
            pdus.push_back(line);
    std::string out;
    for (int i = 0; i < list.getSMSCount(); ++i) {
        VTixSMSRecord* sms = list.getSMS(i);
        out += (out.empty() ? "" : " ") + sms->GetStorage() + ":" + std::to_string(sms->GetIndex()) + ":" +
               StateName(sms->GetState());
        // Records beyond the PDUs found keep only their storage, index and state.
        if (size_t(i) >= pdus.size())
            continue;
        TPduMeaning meaning;
        if (!MeaningOf(pdus[size_t(i)], meaning)) {
            // The summary is still compared; the test is skipped only after that comparison.
            PduUnchecked() = pdus[size_t(i)];
            continue;
        }
        SCOPED_TRACE("PDU " + pdus[size_t(i)]);
        if (!meaning.readable) {
            // A PDU its meaning cannot read must leave the row in the failed state.
            EXPECT_EQ(sms->GetState(), VTixSMS_state_ReadFailed) << "gammu cannot read it either";
            continue;
        }
        // The number is turned from the code page to UTF-8 before it is compared with the
        // meaning's number.
        EXPECT_EQ(Platform::AnsiToUtf8(sms->GetUserNumber(), Platform::SystemCodePage()), meaning.number);
        if (meaning.hasText) {
            EXPECT_EQ(sms->GetText(), DialectMeanings::ShownInCodePage(meaning.text));
        }
    }
    return out;
}

std::string ReadCmgl(const TCorpusAnswer& a)
{
    TFed f;
    // Memory 1 is set to SM first so the listed messages land under SM, as in "SM:0:Read".
    f.exchange("AT+CPMS?", {"+CPMS: \"SM\",2,30,\"SM\",2,30,\"SM\",2,30"});
    f.send("AT+CMGL=4");
    f.answer(a);
    return Records(f, a);
}

std::string ReadCmgr(const TCorpusAnswer& a)
{
    TFed f;
    f.exchange("AT+CPMS?", {"+CPMS: \"SM\",2,30,\"SM\",2,30,\"SM\",2,30"});
    // A read of SM 5 is asked for first, so the answer to AT+CMGR=5 has a row to fill.
    f.rig.window.smsListOwned.wantRead("SM", 5);
    f.send("AT+CMGR=5");
    f.answer(a);
    return Records(f, a);
}

// ---- Phonebook -----------------------------------------------------------------------

std::string ReadCpbsTest(const TCorpusAnswer& a)
{
    TFed f;
    f.send("AT+CPBS=?");
    f.answer(a);
    const VTixPhoneBook& book = f.m.phonebook().getPhonebook();
    std::string out;
    // The phonebook memories, joined by commas in the phonebook's order.
    for (int i = 0; i < book.storageCount(); ++i)
        out += (out.empty() ? "" : ",") + book.storageAt(i)->getName();
    return out;
}

std::string ReadCpbsRead(const TCorpusAnswer& a)
{
    TFed f;
    f.send("AT+CPBS?");
    f.answer(a);
    return f.m.phonebook().currentStorageName();
}

std::string ReadCpbrTest(const TCorpusAnswer& a)
{
    TFed f;
    // SM is selected with 1 used of 250 before the test command, so its limits have a storage to
    // go to.
    f.exchange("AT+CPBS?", {"+CPBS: \"SM\",1,250"});
    f.send("AT+CPBR=?");
    f.answer(a);
    const VTixPhoneBookStorage* sm = f.m.phonebook().getPhonebook().getDeviceStorage();
    // Range, number length and text length separated by blanks, for example "1-3 20 14".
    return sm->getUsedRange() + " " + std::to_string(sm->getMaxNumberLength()) + " " +
           std::to_string(sm->getMaxTextLength());
}

std::string ReadCpbr(const TCorpusAnswer& a)
{
    // The maker first where its names have a form of their own.
    const bool motorola = a.device.find("Motorola") != std::string::npos;
    // For a Motorola the CGMI handler is kept and given a Motorola maker line first, so its names
    // are read in the form that maker gives them.
    TFed f(motorola ? VPerifModem::hCGMI : -1);
    if (motorola)
        f.exchange("AT+CGMI", {"Motorola CE, Copyright 2000"});
    VPerifPhonebook& pb = f.m.phonebook();
    // The memories, the selection and the ranges are answered in turn, so the read of 1 to 250
    // follows the same order as a start.
    f.exchange("AT+CPBS=?", {"+CPBS: (\"SM\")"});
    f.exchange("AT+CPBS?", {"+CPBS: \"SM\",1,250"});
    f.exchange("AT+CPBR=?", {"+CPBR: (1-250),40,20"});
    f.send("AT+CPBR=1,250");
    f.answer(a);
    f.answerCharset(pb, CharsetOf(a));
    const VTixPhoneBookStorage* sm = pb.getPhonebook().getDeviceStorage();
    std::string out;
    for (int i = 0; i < sm->recordCount(); ++i) {
        const VTixPhoneBookRecord* e = sm->recordAtPosition(i);
        // The placeholder row for a new entry is not a device entry and is left out.
        if (e->getIndex() == VTixPhoneBookRecord::NewEntryIndex)
            continue;
        out += (out.empty() ? "" : " ") + std::to_string(e->getIndex()) + "|" +
               (e->isNumberUnreadable() ? "?" : e->deviceNumber()) + "|" + e->getDeviceText();
    }
    return out;
}

std::string ReadCfunTest(const TCorpusAnswer& a)
{
    TFed f(VPerifModem::hPower);
    f.send("AT+CFUN=?");
    f.answer(a);
    return f.m.power().getFunRange();
}

// An unknown command: the power handler's probe of AT^SMSO.
std::string ReadUnknown(const TCorpusAnswer& a)
{
    TFed f(VPerifModem::hPower);
    // AT^SMSO=? stands for a command the device does not know, because the power handler probes
    // it.
    f.send("AT^SMSO=?");
    f.answer(a);
    VPerifPower& p = f.m.power();
    // "ended" when nothing is pending, and "refused" only when the handler's SMSO support is 2.
    return std::string(p.getPending() == VPerifPower::pkNone ? "ended" : "waiting") + " " +
           (p.getSmsoSupport() == 2 ? "refused" : "not refused");
}

const std::map<std::string, std::function<std::string(const TCorpusAnswer&)>>& Readers()
{
    // The keys are the corpus's command strings as written; an answer whose command has no key
    // fails the test.
    static const std::map<std::string, std::function<std::string(const TCorpusAnswer&)>> readers = {
        {"AT+CGMI", ReadCgmi},        {"AT+CGMM", ReadCgmm},          {"AT+CPIN?", ReadCpin},
        {"AT+CREG?", ReadCreg},       {"AT+COPS?", ReadCops},         {"AT+CSQ", ReadCsq},
        {"AT+CCLK?", ReadCclk},       {"AT+CSCA?", ReadCsca},         {"AT+CNMI=?", ReadCnmiTest},
        {"AT+CPMS=?", ReadCpmsTest},  {"AT+CPMS?", ReadCpmsRead},     {"AT+CPMS=", ReadCpmsSet},
        {"AT+CMGL=4", ReadCmgl},      {"AT+CMGR=", ReadCmgr},         {"AT+CPBS=?", ReadCpbsTest},
        {"AT+CPBS?", ReadCpbsRead},   {"AT+CPBR=?", ReadCpbrTest},    {"AT+CPBR=", ReadCpbr},
        {"AT+CFUN=?", ReadCfunTest},  {"(any command the device does not know)", ReadUnknown},
    };
    return readers;
}

// ---- The table ----------------------------------------------------------------------

std::string TestName(const ::testing::TestParamInfo<TCorpusAnswer>& info)
{
    std::string name;
    // Command, position and source are joined and every character that is not a letter or digit
    // becomes '_', because test names allow only those.
    for (char c : info.param.command + "_" + std::to_string(info.param.position) + "_" + info.param.src)
        name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    return name;
}

class DialectAnswers : public ::testing::TestWithParam<TCorpusAnswer> {};

}  // namespace

TEST_P(DialectAnswers, AreReadAsTheyMean)
{
    const TCorpusAnswer& a = GetParam();
    SCOPED_TRACE(a.device + " (" + a.src + ")");
    const auto reader = Readers().find(a.command);
    ASSERT_NE(reader, Readers().end()) << "no reader for " << a.command;
    const std::string* meant = DialectMeanings::Of(a.command, a.position);
    ASSERT_NE(meant, nullptr) << "no meaning written for " << a.command << " #" << a.position;
    // Cleared first so a skip reflects only this answer's PDUs.
    PduUnchecked().clear();
    // The program's reading must equal the meaning written for this command and position.
    EXPECT_EQ(reader->second(a), *meant);
    // The comparison above is made first; the skip only reports that a PDU had no meaning to check
    // against.
    if (!PduUnchecked().empty())
        GTEST_SKIP() << "python3-gammu is missing (Debian's loads in /usr/bin/python3): the PDU " << PduUnchecked()
                     << " was not checked";
}

INSTANTIATE_TEST_SUITE_P(Corpus, DialectAnswers, ::testing::ValuesIn(TDialectCorpus::Get().answers), TestName);

// Every meaning written belongs to an answer of the corpus: none is left
// over from an answer that is gone.
TEST(DialectMeanings, EachBelongsToAnAnswer)
{
    // Each written meaning must match an answer's command and position, searched over every answer
    // of the corpus.
    for (const auto& [command, position] : DialectMeanings::Keys()) {
        bool found = false;
        for (const TCorpusAnswer& a : TDialectCorpus::Get().answers)
            found = found || (a.command == command && a.position == position);
        EXPECT_TRUE(found) << command << " #" << position;
    }
}
