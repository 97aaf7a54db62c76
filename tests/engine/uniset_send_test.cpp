/*
 * Unit tests for VUniSET's sending side, run against recording fakes. Each test drives the engine
 * through sendLine, sendData or sendFrame. It then checks what reached the port, the terminal
 * window, the message boxes and the probe log that every handler slot writes to as
 * "slot:event:payload". Later tests cover the SMS text prompt, the escape guard time in mode 3,
 * idle timing across the tick wrap, frame layout and limits, and mode changes, restart and reset.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/uniset.h"
#include "tests/engine/probe_handlers.h"
#include "tests/engine/recording_port.h"
#include "tests/engine/recording_window.h"

namespace {

// gtest builds a new fixture for each TEST_F, so the port, window, engine and log start empty in
// every test.
struct Send : ::testing::Test {
    TByteSinkPort port;
    TRecordingWindow window;
    // Declared after port and window so both already exist when the engine is constructed with
    // their addresses; reordering these members would hand it pointers to objects not yet
    // constructed.
    VUniSET engine{&port, &window};
    std::vector<std::string> log;

    // Probes go into every handler slot before any test code runs, so events from the very first
    // call are logged.
    void SetUp() override { InstallProbes(engine, log); }
    // Copies the engine's transmit buffer into a string so tests can compare it with plain
    // literals.
    std::string tx() const { return std::string(engine.getTxBuffer().view()); }
};

}  // namespace

TEST_F(Send, LineGetsCrAndEveryHandlerSeesIt)
{
    // A length of -1 makes the engine take the text up to its terminating NUL; the tick 100 is
    // checked at the end as the last send time.
    engine.sendLine(100, "AT", -1);
    EXPECT_EQ(port.written, "AT\r");
    ASSERT_EQ(window.terminal.size(), 1u);
    EXPECT_EQ(window.terminal[0].bytes, "AT\r");
    EXPECT_FALSE(window.terminal[0].binary);
    auto sent = LogOf(log, "onCommandSent");
    // One onCommandSent per slot, and the loop below checks they came in slot order 0, 1, 2 and so
    // on, each with the CR already appended.
    ASSERT_EQ(sent.size(), size_t(VPerifModem::HandlerCount));
    for (size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(sent[i], std::to_string(i) + ":onCommandSent:AT\r");
    EXPECT_EQ(engine.getLastSendTick(), 100u);
}

TEST_F(Send, ExplicitLengthTakesThatManyBytes)
{
    // Six bytes are "AT+CSQ"; the rest, including the embedded CR, is ignored and the engine
    // appends its own CR.
    engine.sendLine(1, "AT+CSQ\rjunk", 6);
    EXPECT_EQ(port.written, "AT+CSQ\r");
}

TEST_F(Send, LongLinesArriveWhole)
{
    // The lengths straddle 400 to show that neither the port write nor the transmit buffer is cut
    // at that size; 5000 is far past it.
    for (int n : {399, 400, 401, 5000}) {
        // The sink accumulates across iterations, so it is emptied before each length.
        port.written.clear();
        const std::string text(size_t(n), 'A');
        engine.sendLine(1, text.c_str(), -1);
        EXPECT_EQ(port.written, text + "\r") << n;
        EXPECT_EQ(tx(), text + "\r") << n;
    }
}

TEST_F(Send, NullLineWritesNothingAndTellsNobody)
{
    // A null line only produces an error message box: no bytes are written and no handler is
    // notified.
    engine.sendLine(1, nullptr, -1);
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(LogOf(log, "onCommandSent").empty());
    ASSERT_EQ(window.messages.size(), 1u);
    EXPECT_EQ(window.messages[0].text, "VUniSET::sendLine: line=NULL");
    EXPECT_EQ(window.messages[0].caption, "Error");
    EXPECT_EQ(window.messages[0].flags, VMainWindowLink::MB_ICONERROR);
}

TEST_F(Send, RawDataIsNotASentLine)
{
    // Two raw bytes, the first a NUL, sent at tick 5; the explicit length lets the NUL through,
    // and the call returns true.
    EXPECT_TRUE(engine.sendData("\0\x1B", 2, 5));
    EXPECT_EQ(port.written, std::string("\0\x1B", 2));
    // sendData is not a command line, so no CR is added and no handler hears onCommandSent, yet
    // the bytes still become the transmit buffer.
    EXPECT_TRUE(LogOf(log, "onCommandSent").empty());
    EXPECT_EQ(tx(), std::string("\0\x1B", 2));
}

TEST_F(Send, ClosedPortLosesBytesButHandlersStillSeeTheLine)
{
    // With the sink closed, writes vanish, but the engine still logs the line to the terminal and
    // notifies every slot.
    port.open = false;
    engine.sendLine(1, "AT", -1);
    EXPECT_TRUE(port.written.empty());
    EXPECT_EQ(LogOf(log, "onCommandSent").size(), size_t(VPerifModem::HandlerCount));
    EXPECT_EQ(window.terminal.size(), 1u);
}

TEST_F(Send, SmsTextCollectsUntilCtrlZ)
{
    // Feeding the "> " prompt fills the receive buffer, which ending the SMS text must empty
    // (checked below).
    for (char c : std::string("> "))
        engine.receivedByte(1, uint8_t(c));
    engine.beginSmsText();
    // Mode 2 is the state beginSmsText enters, and the transmit buffer starts empty for the text.
    EXPECT_EQ(engine.getMode(), 2);
    EXPECT_TRUE(engine.getTxBuffer().isEmpty());
    // In mode 2 chunks are appended rather than replacing the buffer, and no end is reported until
    // Ctrl-Z arrives.
    engine.sendData("Hel", 3, 2);
    engine.sendData("lo", 2, 3);
    EXPECT_EQ(engine.getMode(), 2);
    EXPECT_TRUE(LogOf(log, "onSmsPromptEnd").empty());
    engine.sendData("\x1A", 1, 4);
    EXPECT_EQ(tx(), "Hello\x1A");
    EXPECT_EQ(engine.getMode(), 0);
    auto ends = LogOf(log, "onSmsPromptEnd");
    ASSERT_EQ(ends.size(), size_t(VPerifModem::HandlerCount));
    // Ctrl-Z ends the text with result 0, seen here in slot 13 as in every other slot.
    EXPECT_EQ(ends[13], "13:onSmsPromptEnd:0");
    EXPECT_TRUE(engine.getRxBuffer().isEmpty());  // the prompt is gone
    // The next write replaces the buffer again.
    engine.sendData("AT", 2, 5);
    EXPECT_EQ(tx(), "AT");
}

TEST_F(Send, SmsTextCancelledByEscOrCr)
{
    // ESC and CR both end the text with result 1 instead of 0; both cases share one fixture, so
    // the log is cleared each round.
    for (const char* end : {"\x1B", "\r"}) {
        log.clear();
        engine.beginSmsText();
        engine.sendData("abc", 3, 1);
        engine.sendData(end, 1, 2);
        EXPECT_EQ(engine.getMode(), 0) << int(end[0]);
        auto ends = LogOf(log, "onSmsPromptEnd");
        ASSERT_EQ(ends.size(), size_t(VPerifModem::HandlerCount));
        EXPECT_EQ(ends[0], "0:onSmsPromptEnd:1");
    }
}

TEST_F(Send, EscapeNeedsAGuardTimeBefore)
{
    // The guard-time check applies in mode 3; compare the command-mode test below, where pluses
    // are plain data.
    engine.setMode(3);
    engine.sendData("x", 1, 10000);
    // 1001 ms after the write at 10000 is more than the 1000 ms guard, so the escape is pending
    // and the terminal entry is marked binary.
    engine.sendData("+++", 3, 11001);
    EXPECT_TRUE(engine.isEscapePending());
    EXPECT_TRUE(window.terminal.back().binary);
    engine.sendData("y", 1, 11002);
    EXPECT_FALSE(engine.isEscapePending());  // any later write clears it
    engine.sendData("+++", 3, 12001);  // 999 ms after the last write
    EXPECT_FALSE(engine.isEscapePending());
    // Four pluses are not the escape sequence, and this write also moves the last-write time to
    // 20000.
    engine.sendData("++++", 4, 20000);
    EXPECT_FALSE(engine.isEscapePending());
    // 1000 ms is not enough; the gap must exceed it.
    engine.sendData("+++", 3, 20000 + 1000);  // exactly 1000 ms
    EXPECT_FALSE(engine.isEscapePending());
    // Across the wrap of the tick.
    engine.sendData("z", 1, 0xFFFFFE00u);
    // 0xFFFFFE00 is 512 below the 32-bit wrap, so the sum wraps to 489; the gap still counts as
    // 1001 ms, which holds only if the difference is taken in unsigned arithmetic.
    engine.sendData("+++", 3, 0xFFFFFE00u + 1001);
    EXPECT_TRUE(engine.isEscapePending());
}

TEST_F(Send, PlusesInCommandModeAreJustData)
{
    engine.sendData("+++", 3, 50000);
    EXPECT_FALSE(engine.isEscapePending());
    EXPECT_EQ(port.written, "+++");
}

TEST_F(Send, IdleElapsedCountsFromTheLastWrite)
{
    // 0xFFFFFF00 is 256 below the wrap, so +500 wraps to 244 and +501 to 245; idleElapsed is true
    // only once strictly more than 500 ms have passed, wrap included.
    engine.sendData("a", 1, 0xFFFFFF00u);
    EXPECT_FALSE(engine.idleElapsed(500, 0xFFFFFF00u + 500));
    EXPECT_TRUE(engine.idleElapsed(500, 0xFFFFFF00u + 501));
}

TEST_F(Send, FrameWithoutData)
{
    engine.setMode(3);
    // An empty frame takes a null pointer with length 0 and comes out six bytes long: five bytes
    // before the data and one after, with the frame type 0x41 at index 4.
    EXPECT_TRUE(engine.sendFrame(7, 0x41, nullptr, 0));
    EXPECT_EQ(port.written, std::string("\x80\x00\xB0\xA0\x41\x12", 6));
    EXPECT_TRUE(window.terminal.back().binary);
    auto sent = LogOf(log, "onFrameSent");
    ASSERT_EQ(sent.size(), size_t(VPerifModem::HandlerCount));
    EXPECT_EQ(engine.getTxBuffer().at(4), 0x41);
}

TEST_F(Send, FrameLayoutAndSum)
{
    // Each byte is i*7 truncated to char, so the payload differs from position to position.
    std::string data(300, '\0');
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    engine.sendFrame(1, 0x42, data.data(), int(data.size()));
    ASSERT_EQ(port.written.size(), 306u);
    EXPECT_EQ(uint8_t(port.written[0]), 0x81);
    // 300 is 0x12C, and the first two bytes 0x81 and 0x2C agree with 0x80 plus the high byte,
    // followed by the low byte.
    EXPECT_EQ(uint8_t(port.written[1]), 0x2C);
    EXPECT_EQ(port.written.substr(5, 300), data);
    // The last byte is the low byte of 1 plus the sum of all 305 bytes before it, payload
    // included.
    unsigned sum = 1;
    for (size_t i = 0; i < 305; ++i)
        sum += uint8_t(port.written[i]);
    EXPECT_EQ(uint8_t(port.written[305]), sum & 0xFF);
}

TEST_F(Send, FramesUpToTheLimitOnly)
{
    std::string data(VUniSET::MaxFrameData + 1, 'd');
    // Three calls are rejected: one byte over MaxFrameData, a negative length, and a null pointer
    // with a non-zero length; none of them writes or notifies.
    EXPECT_FALSE(engine.sendFrame(1, 0x42, data.data(), VUniSET::MaxFrameData + 1));
    EXPECT_FALSE(engine.sendFrame(1, 0x42, data.data(), -1));
    EXPECT_FALSE(engine.sendFrame(1, 0x42, nullptr, 5));
    EXPECT_TRUE(port.written.empty());
    EXPECT_TRUE(LogOf(log, "onFrameSent").empty());
    // Exactly MaxFrameData bytes are accepted and yield MaxFrameData + 6 bytes on the wire.
    EXPECT_TRUE(engine.sendFrame(1, 0x42, data.data(), VUniSET::MaxFrameData));
    ASSERT_EQ(port.written.size(), size_t(VUniSET::MaxFrameData + 6));
    EXPECT_EQ(uint8_t(port.written[0]), 0x88);
    EXPECT_EQ(uint8_t(port.written[1]), 0x16);
}

TEST_F(Send, FrameSentByOneEngineIsReceivedByAnother)
{
    engine.setMode(3);
    engine.sendFrame(1, 0x43, "payload", 7);
    TRecordingWindow otherWindow;
    // A second engine with a null port only has to receive; it is put in the same mode 3 as the
    // sender.
    VUniSET other(nullptr, &otherWindow);
    std::vector<std::string> otherLog;
    InstallProbes(other, otherLog);
    other.setMode(3);
    bool done = false;
    for (char c : port.written)
        done = other.receivedByte(2, uint8_t(c));
    EXPECT_TRUE(done);
    auto frames = LogOf(otherLog, "onFrame");
    ASSERT_EQ(frames.size(), size_t(VPerifModem::HandlerCount));
    // The receiving handler gets the whole frame exactly as it was sent, sum byte included.
    EXPECT_EQ(frames[0], "0:onFrame:" + port.written);
}

TEST_F(Send, ModeChangesFlushTheTerminalAndResetTheRecogniser)
{
    engine.setMode(3);
    // A partial "NO CA" leaves the recogniser mid-match, and the next setMode must discard that.
    for (char c : std::string("\r\nNO CA"))
        engine.receivedByte(1, uint8_t(c));
    EXPECT_NE(engine.getRecogniser(), 0);
    // Counted before the call so the single flush caused by setMode(3) can be checked.
    const int flushes = window.flushCount;
    engine.setMode(3);
    // A new call starts at a line's start; the command mode has no state.
    EXPECT_EQ(engine.getRecogniser(), 2);
    EXPECT_EQ(window.flushCount, flushes + 1);
    engine.setMode(0);
    EXPECT_EQ(engine.getRecogniser(), 0);
}

TEST_F(Send, RestartAndResetReturnToCommandMode)
{
    // restart and resetAll each bring mode 3 back to 0 and notify every slot under its own probe
    // name.
    engine.setMode(3);
    engine.restart(1);
    EXPECT_EQ(engine.getMode(), 0);
    EXPECT_EQ(LogOf(log, "restart").size(), size_t(VPerifModem::HandlerCount));
    // expectPduLine sits between the two calls, and resetAll must still return the engine to mode
    // 0 after it.
    engine.expectPduLine();
    engine.resetAll(2);
    EXPECT_EQ(engine.getMode(), 0);
    EXPECT_EQ(LogOf(log, "reset").size(), size_t(VPerifModem::HandlerCount));
}
