// Random and adversarial bytes through the receive path in every mode; run
// under the sanitizer build as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "engine/perif.h"
#include "engine/uniset.h"
#include "tests/engine/probe_handlers.h"
#include "tests/engine/recording_window.h"

namespace {

// Feeds the engine long runs of random bytes mixed with modem tokens. After every byte it checks
// that the mode, recogniser and receive buffer stay in range, and after every round that each
// reported frame has a correct checksum; at the end it checks that the engine still parses an
// ordinary reply. A second test streams bytes that never contain a line feed, and a third feeds
// random texts to chooseSupported with guard slots behind the output. The two Tokens entries built
// with std::string constructors keep their zero bytes, which a plain literal would stop at.
const std::string Tokens[] = {"\r\n", "\r", "\n", "OK", "NO CARRIER", "NO DIALTONE", "0", "3", "6",
                              "+++", "+", "> ", "+CSQ: 15,99", "+CSQ: 99999999999,-5", "+CME ERROR: ",
                              "\x1A", "\x1B", std::string(1, '\0'), std::string("\x80\x00\xB0\xA0", 4),
                              "\x8F\xFF", "\x85", "\xB0", "\xA0"};

std::string RandomChunk(std::mt19937& rng)
{
    std::string s;
    // Makes between one and eight parts. Each part is, with equal odds, up to 15 random bytes, a
    // byte from 0x80 to 0x8F followed by any byte, or one token; the token case takes two of the
    // four draws through default.
    const int parts = int(rng() % 8) + 1;
    for (int i = 0; i < parts; ++i) {
        switch (rng() % 4) {
        case 0: {
            const int n = int(rng() % 16);
            for (int k = 0; k < n; ++k)
                s += char(rng() & 0xFF);
            break;
        }
        case 1:
            s += char(0x80 | (rng() & 0x0F));
            s += char(rng() & 0xFF);
            break;
        default:
            // The size ratio gives the 23 entries of Tokens, so every token can be picked.
            s += Tokens[rng() % (sizeof Tokens / sizeof Tokens[0])];
            break;
        }
    }
    return s;
}

// A frame passes when it has at least six bytes and its last byte equals the low byte of 1 plus
// all the bytes before it; for the bytes 1, 2, 3, 4, 5 the sum is 16, so a sixth byte of 16
// passes.
bool SumIsRight(const std::string& frame)
{
    if (frame.size() < 6)
        return false;
    unsigned sum = 1;
    for (size_t i = 0; i + 1 < frame.size(); ++i)
        sum += uint8_t(frame[i]);
    return uint8_t(sum) == uint8_t(frame.back());
}

}  // namespace

TEST(ReceiveRobustness, RandomBytesInEveryMode)
{
    std::mt19937 rng(20240611u);
    // Each of the four modes 0 to 3 gets a fresh window, engine and probe log, so no state carries
    // over from one mode to the next.
    for (int startMode = 0; startMode <= 3; ++startMode) {
        TRecordingWindow window;
        VUniSET engine(nullptr, &window);
        std::vector<std::string> log;
        InstallProbes(engine, log);
        uint32_t now = 0xFFF00000u;  // crosses the wrap of the tick on the way
        for (int round = 0; round < 50000; ++round) {
            // Keep to the mode under test most of the time.
            if (engine.getMode() != startMode && rng() % 4 == 0) {
                // Modes 1 and 2 are entered through expectPduLine and beginSmsText, the others
                // through setMode; because of the one-in-four draw, the engine may stay in another
                // mode for a few rounds.
                if (startMode == 1) {
                    engine.expectPduLine();
                } else if (startMode == 2) {
                    engine.beginSmsText();
                } else {
                    engine.setMode(startMode);
                }
            }
            const std::string chunk = RandomChunk(rng);
            for (char c : chunk) {
                engine.receivedByte(now, uint8_t(c));
                // Checked after each single byte so a bad state is caught at the byte that caused
                // it; in mode 3 the buffer must also keep within a second limit.
                ASSERT_GE(engine.getMode(), 0);
                ASSERT_LE(engine.getMode(), 3);
                ASSERT_GE(engine.getRecogniser(), 0);
                ASSERT_LE(engine.getRecogniser(), 28);
                ASSERT_LE(engine.getRxBuffer().length(), VUniSET::MaxLineLength);
                if (engine.getMode() == 3) {
                    ASSERT_LE(engine.getRxBuffer().length(), 4101u);
                }
            }
            // Each round adds 0 to 1499 ticks, about 750 on average, so the clock starting 1048576
            // below 2^32 wraps after roughly 1400 of the 50000 rounds.
            now += rng() % 1500;
            // Each of the first four values of the 1-in-16 draw picks one action: run a tick, send
            // +++, send a random frame with a random byte as its first argument, or send back the
            // chunk just received; the other 12 values do nothing.
            switch (rng() % 16) {
            case 0:
                engine.tick(now);
                break;
            case 1:
                engine.sendData("+++", 3, now);
                break;
            case 2: {
                const std::string data = RandomChunk(rng);
                engine.sendFrame(now, uint8_t(rng()), data.data(), int(data.size()));
                break;
            }
            case 3:
                engine.sendData(chunk.data(), int(chunk.size()), now);
                break;
            default:
                break;
            }
            // Log entries read like 17:onResponse:OK\r\n, so the text after the second colon is
            // the frame handed to onFrame; the log is cleared every round so each frame is checked
            // only once.
            for (const auto& e : LogOf(log, "onFrame"))
                ASSERT_TRUE(SumIsRight(e.substr(e.find(':', e.find(':') + 1) + 1)));
            log.clear();
        }
        // Whatever came before, the engine takes the answer to the next
        // command (a result still owed to a command ended by quiet goes
        // before the next command's echo).
        engine.setMode(0);
        // The reply fed below starts with blank lines, then the echo of AT, then OK; only the last
        // onResponse entry is compared, so responses that earlier bytes produce do not fail the
        // test.
        engine.sendLine(now, "AT", -1);
        log.clear();
        for (char c : std::string("\r\n\r\nAT\r\r\nOK\r\n"))
            engine.receivedByte(now, uint8_t(c));
        auto lines = LogOf(log, "onResponse");
        ASSERT_FALSE(lines.empty()) << startMode;
        EXPECT_EQ(lines.back(), "17:onResponse:OK\r\n") << startMode;
    }
}

TEST(ReceiveRobustness, LongStreamsWithoutLineEnds)
{
    TRecordingWindow window;
    VUniSET engine(nullptr, &window);
    std::mt19937 rng(7u);
    // Line feeds are turned into n so no line can end, while carriage returns may still occur;
    // three times MaxLineLength bytes would pass the limit several times over if the buffer were
    // not capped.
    for (int i = 0; i < 3 * int(VUniSET::MaxLineLength); ++i) {
        uint8_t b = uint8_t(rng() & 0xFF);
        if (b == '\n')
            b = 'n';
        engine.receivedByte(1, b);
        ASSERT_LE(engine.getRxBuffer().length(), VUniSET::MaxLineLength);
    }
}

TEST(ReceiveRobustness, RangeChooserOnRandomTexts)
{
    // A VPerif subclass that only overrides isBusy to report false, which is enough to call
    // chooseSupported directly.
    class Plain : public VPerif {
    public:
        using VPerif::VPerif;
        bool isBusy() const override { return false; }
    } h(nullptr);
    std::mt19937 rng(99u);
    // 19 characters of brackets, digits, separators, a quote, signs and x; the size minus one
    // leaves out the closing zero.
    const char alphabet[] = "()-,0123456789 \"+-x";
    for (int i = 0; i < 20000; ++i) {
        std::string text;
        const int n = int(rng() % 40);
        for (int k = 0; k < n; ++k)
            text += alphabet[rng() % (sizeof alphabet - 1)];
        std::vector<int> prefs;
        // Up to seven preferences from -1 to 3, then a span of 0 to 5 slots and a groups value
        // from -1 to 6.
        const int np = int(rng() % 8);
        for (int k = 0; k < np; ++k)
            prefs.push_back(int(rng() % 5) - 1);
        const size_t size = rng() % 6;
        const int groups = int(rng() % 8) - 1;
        // Nothing is written past the array given.
        std::vector<int> chosen(size + 2, -99);
        // The span covers only the first size slots, and the two extra -99 slots behind it must
        // come back unchanged; a size of 0 passes an empty span.
        h.chooseSupported(text, prefs, std::span<int>(chosen.data(), size), groups);
        for (size_t k = size; k < chosen.size(); ++k)
            ASSERT_EQ(chosen[k], -99) << text;
    }
}
