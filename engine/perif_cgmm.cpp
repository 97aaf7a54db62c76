/*
 * Turns the device's answer to "AT+CGMM" into a model code and a model text, decoded by the maker
 * code that the CGMI handler holds. Its tick asks only once the device answers, runs at full power
 * and the maker handler is resolved. The maker therefore must be known before a model is decoded,
 * and makerChanged decodes a text kept as unknown again once the maker changes. The owner is told
 * only when the code or the text actually changes.
 */
#include "engine/perif_cgmm.h"

#include "engine/perif_active.h"
#include "engine/perif_cgmi.h"
#include "engine/perif_modem.h"
#include "engine/perif_power.h"
#include "engine/uniset.h"
#include "foundation/tixutils_text.h"
#include "foundation/utils.h"

namespace {

// Ends with `tail` and is longer than it (case-sensitive).
bool EndsWithLonger(const std::string& text, const std::string& tail)
{
    // Equal length does not count, so "M35" alone does not match "M35", but "TM35" does.
    return text.size() > tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

VPerifCGMM::VPerifCGMM(VUniSET* owner) : VPerifIdentity(owner, "AT+CGMM", "+CGMM: ", false) {}

int VPerifCGMM::getCode() const { return modelCode; }
int VPerifCGMM::getModel() const { return modelCode; }
const std::string& VPerifCGMM::getText() const { return modelText; }

bool VPerifCGMM::isIdentified() const
{
    return modelCode != 0x000 && modelCode != 0x00E && !isBusy();
}

void VPerifCGMM::makerChanged()
{
    if (modelCode == 0x00F)
        setValue(modelText, 2);
}

void VPerifCGMM::setValue(const std::string& text, int kind)
{
    // Kind 0 leaves code 0 and an empty text; kind 1 gives 0x00E and an empty text; any other kind
    // decodes the trimmed text.
    int code = 0x000;
    std::string value;
    if (kind == 1) {
        code = 0x00E;
    } else if (kind != 0) {
        value = Tixutils::TrimControls(text);
        code = 0x00F;
        switch (modem().cgmi().getCode()) {
        case 0x1000:
            if (value == "M1")
                code = 0x101;
            else if (value == "M20")
                code = 0x102;
            else if (value == "A1")
                code = 0x202;
            else if (value == "A20")
                code = 0x203;
            else if (value == "TC35")
                code = 0x301;
            else if (EndsWithLonger(value, "M35")) {
                // A suffix match also replaces the kept text with the canonical name, e.g. "TM35"
                // is kept as "M35" with code 0x302.
                code = 0x302;
                value = "M35";
            }
            break;
        case 0x2000: {
            static const struct {
                const char* tail;
                int code;
            } ericsson[] = {{"GM12", 0x101}, {"GM22", 0x102}, {"GM25", 0x103}, {"T39m", 0x202}};
            bool found = false;
            // The table is tried in order and the first suffix that matches wins, e.g. "XGM22"
            // gives 0x102 and the text "GM22".
            for (const auto& e : ericsson)
                if (EndsWithLonger(value, e.tail)) {
                    code = e.code;
                    value = e.tail;
                    found = true;
                    break;
                }
            // The all-digit name is matched exactly, and only when no suffix in the table matched.
            if (!found && value == "1101001") {
                code = 0x201;
                value = "T10s";
            }
            break;
        }
        case 0xE000:
            code = 0x00E;
            break;
        default:
            // Untested and unknown makers: a model the program does not know.
            break;
        }
    }
    // Nothing changed: the owner's modelChanged is not called.
    if (code == modelCode && value == modelText)
        return;
    modelCode = code;
    modelText = value;
    owner->modelChanged();
}

void VPerifCGMM::tick(uint32_t now)
{
    VPerifModem& m = modem();
    if (!m.active().isAnswering() || !m.power().isFullPower() || !m.cgmi().isResolved())
        return;
    askWhenDue(now, true);
}
