#include "tests/engine/dialect_meanings.h"

#include <map>

#include "platform/codepage.h"

namespace DialectMeanings {

namespace {
using TTable = std::map<std::pair<std::string, int>, std::string>;
// The 350 characters of an over-long model line.
std::string LongModel()
{
    std::string s;
    for (int i = 0; i < 35; ++i)
        s += "0123456789";
    return s;
}
const TTable& Table()
{
    static const TTable table = [] {
        TTable t;
        auto add = [&t](const std::string& command, const std::vector<std::string>& meanings) {
            for (size_t i = 0; i < meanings.size(); ++i)
                t[{command, int(i)}] = meanings[i];
        };
        // maker code (hex) and name; a line of another command's report is no answer, quotes are no part of
        // the name.
        add("AT+CGMI", {
                   "1000 SIEMENS",
                   "F000 Sony Ericsson",
                   "F000 Nokia",
                   "F000 huawei",
                   "F000 Marvell",
                   "F000 Sony Ericsson",
                   "F000 huawei",
                   "F000 Sierra Wireless, Inc.",
                   "F000 ZTE INCORPORATED",
                   "F000 Option N.V."});
        // the model name, without the +CGMM: prefix and quotes.
        add("AT+CGMM", {
                   "Nokia 5210",
                   "AAB-1022041-BV",
                   LongModel(),
                   "MC35i",
                   "AAD-3022071-BV",
                   "E173",
                   "E1750",
                   "E169",
                   "GTM382",
                   "LINUX"});
        // the card's state: quoted or without its prefix alike; no answer at all tells none.
        add("AT+CPIN?", {
                   "READY",
                   "SIM PIN",
                   "SIM PUK",
                   "none"});
        // setting, state, location area and cell (hex; - not known): a location the device sends whatever its
        // setting, the access technology after it, unquoted hex, leading zeros, no blank after the colon; a
        // field that cannot be read is not known.
        add("AT+CREG?", {
                   "0 1 5E25 605F",
                   "2 1 4CA 81DE445",
                   "0 1 5E25 605F",
                   "2 5 2AF5 B88E350",
                   "0 0 - -",
                   "- - - -",
                   "2 1 - 605F",
                   "2 1 B 100701",
                   "2 1 5E25 -",
                   "2 1 CE00 1CEAD8F",
                   "2 1 8BE3 2BAF",
                   "2 0 0 0",
                   "2 1 8BE3 2BAF",
                   "1 1 84CD D30173",
                   "2 1 18D8 FFFF",
                   "2 1 - 2715",
                   "2 1 5D4 1BC7511"});
        // mode, format and the operator's name in that format; the access technology after it changes
        // nothing.
        add("AT+COPS?", {
                   "0 0 Telekom.de",
                   "0 2 26201",
                   "1 0 CHINA MOBILE",
                   "1 0 CHINA MOBILE",
                   "1 2 46000"});
        // rssi and ber.
        add("AT+CSQ", {
                   "17 99"});
        // the device's date and time and its zone, quoted or not, blanks after the colon.
        add("AT+CCLK?", {
                   "2024-11-14 01:06 +36",
                   "2014-08-05 04:00 +40",
                   "2015-02-28 20:30 -32",
                   "2017-07-26 11:42 +01",
                   "2015-02-28 20:30 -32"});
        // the SMS centre with its type; a device in UCS2 gives it as hex, quoted or not.
        add("AT+CSCA?", {
                   "+97254120032 145",
                   "+79168999100 145",
                   "+6281100000 145",
                   "+447802092035 145",
                   " 129"});
        // the values the program sets: the first preferred value each group offers (mode 2 3 1 0, mt 1 3 2 0,
        // bm 1 3 2 0, ds 1 0, bfr 0 1); a refusal sets none.
        add("AT+CNMI=?", {
                   "2,1,2,1,0",
                   "2,1,0,1,0",
                   "2,1,1,1,0",
                   "2,1,2,0,1",
                   "2,1,2,1,0",
                   "2,1,2,1,0",
                   "?,?,?,?,?"});
        // the memories the program lists: those of the first group (memory 1, the one messages are read
        // from), quoted or not, with or without parentheses (three groups alike then); MT (SIM and phone
        // memory together) only where SM and ME are not both listed, and then instead of them.
        add("AT+CPMS=?", {
                   "SM,ME,SM_P,ME_P",
                   "SM,ME",
                   "SM,ME",
                   "",
                   "SM",
                   "ME,SR",
                   "SM,ME",
                   "ME,SM,SR",
                   "",
                   "MT",
                   "ME",
                   "",
                   "SM,BM,ME,SR",
                   // more-answers.json: the lists inside one more pair; the Motorola's list from a
                   // device whose maker is not known to keep folders: every memory it offers.
                   "SM,BM,SR",
                   "ME,SM,IM,OM,BM,DM"});
        // the three memories with their used and total counts.
        add("AT+CPMS?", {
                   "ME/0/1000 ME/0/1000 ME/0/1000",
                   "MT/0/100 MT/0/100 MT/0/100"});
        // the switch was taken: memory 1's counts are asked anew with AT+CPMS?, no count is taken for a
        // memory's name; a refusal leaves memory 1 as it was.
        add("AT+CPMS=", {
                   "done SM/-",
                   "done SM/-",
                   "done SM/-",
                   "done SM/-",
                   "done SM/1",
                   "done SM/-"});
        // each listed message under memory 1 with its own index (0 included) and state; a PDU that is not
        // whole hex cannot be read.
        add("AT+CMGL=4", {
                   "SM:0:Read",
                   "SM:17:ReadFailed"});
        // the message read: its stat, from the header however many fields it has (stat,alpha,length /
        // stat,length / index,stat,alpha,length); with no stat given, a received message read is read.
        add("AT+CMGR=", {
                   "SM:5:Unread",
                   "SM:5:Unread",
                   "SM:5:Read",
                   "SM:5:Read",
                   "SM:5:Read"});
        // the phonebook memories.
        add("AT+CPBS=?", {
                   "SM,EN,ON",
                   "SM,DC,FD,LD,MC,ME,RC,EN,ON"});
        // the memory selected.
        add("AT+CPBS?", {
                   "ON",
                   "ON"});
        // positions, number length, text length.
        add("AT+CPBR=?", {
                   "1 40 20",
                   "1-3 20 14"});
        // index|number|name: a device in UCS2 gives names as hex; an entry without a number keeps its name; a
        // number of other bytes than a dial string's cannot be read (?); fields after the name, or one before
        // the number, change neither; a Motorola in UCS2 gives the hex of its 8-bit text.
        add("AT+CPBR=", {
                   "16||Steve  Vinson",
                   "241|?|O2 AsistZahr",
                   "81|#121#|My Tempo",
                   "6||Stanley Paul",
                   "1|+60122256476|",
                   "1|+31234657899|Mama GSM",
                   "12|0212345678|Lekarna U Lipy 17, Brno"});
        // the fun values of the first group.
        add("AT+CFUN=?", {
                   "0-1,4-6"});
        // a refusal like ERROR.
        add("(any command the device does not know)", {
                   "ended refused"});
        return t;
    }();
    return table;
}

}  // namespace

const std::string* Of(const std::string& command, int position)
{
    const auto it = Table().find({command, position});
    return it == Table().end() ? nullptr : &it->second;
}

std::vector<std::pair<std::string, int>> Keys()
{
    std::vector<std::pair<std::string, int>> keys;
    for (const auto& [key, meaning] : Table())
        keys.push_back(key);
    return keys;
}

std::string ShownInCodePage(const std::string& utf8)
{
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = static_cast<unsigned char>(utf8[i]);
        if (!Platform::DecodeUtf8At(utf8, i, c))
            ++i;
        if (c == U'\u00A3') {
            out += '\xA3';
            continue;
        }
        const int b = Platform::UnicodeToAnsiChar(c, Platform::SystemCodePage());
        out += b < 0 ? '?' : char(b);
    }
    return out;
}

}  // namespace DialectMeanings
