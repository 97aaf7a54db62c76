/*
 * Simulates a modem's AT interpreter. Received bytes pass through a character state machine that
 * echoes them and collects a line after "AT", and a CR or "A/" hands the line to ExecuteLine.
 * ExecuteLine splits it into commands, runs each one's registry handler after the alarm-mode,
 * PIN-lock and fault-switch checks, and queues framed lines and the final result in out_ by due
 * time. Pump writes what is due, batched or paced at a baud rate, then replays input held while
 * busy; NextPumpMs says when to pump next. answerFloor_ keeps answers in command order, and Clear
 * drops everything pending.
 */
#include "tests/modemsim/at_core.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "tests/modemsim/command_helpers.h"

namespace ModemSim {

namespace {

// Only 0x20 to 0x7E count, so control bytes and bytes from 0x80 up are not echoed in the idle
// state.
bool Printable(char c)
{
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F;
}

// What a device woken by its alarm from power-down still does.
bool AllowedInAlarmMode(const std::string& name)
{
    // Names as they come out of command splitting, e.g. "+CCLK"; any other command gets CME
    // NotAllowed while the device is in alarm mode.
    static const std::set<std::string> allowed = {"E", "V", "Q", "Z", "&F", "&W", "S", "I", "+CMEE", "+CALA",
                                                  "+CCLK", "^SMSO", "+CFUN", "^SBC", "+CBC", "+CGMI", "+CGMM",
                                                  "+CGMR", "+CGSN", "+GMI", "+GMM", "+GMR", "+GSN", "+IPR"};
    return allowed.count(name) != 0;
}

// What a device whose every other command waits for the PIN still does.
bool AllowedWhileLocked(const std::string& name)
{
    // Consulted only when the PIN lock applies; a command outside this list and outside the
    // device's keptWhileLocked list gets the SIM's PIN or PUK error.
    static const std::set<std::string> allowed = {"E",     "V",     "Q",      "Z",     "&F",    "&W",    "S",
                                                  "I",     "+CMEE", "+CPIN",  "+CGMI", "+CGMM", "+CGMR", "+CGSN",
                                                  "+GMI",  "+GMM",  "+GMR",   "+GSN",  "+CFUN", "^SMSO", "+IPR"};
    return allowed.count(name) != 0;
}

// Per-device additions to AllowedWhileLocked, searched linearly.
bool KeptWhileLocked(const TDevice& device, const std::string& name)
{
    return std::find(device.keptWhileLocked.begin(), device.keptWhileLocked.end(), name) !=
           device.keptWhileLocked.end();
}

// Numeric result codes, used when verbose results are off; "CONNECT 9600" matches by prefix and
// gives 1, and any text not listed maps to 4, the code ERROR also gets.
int NumericCode(const std::string& text)
{
    if (text.rfind("CONNECT", 0) == 0)
        return 1;
    if (text == "RING")
        return 2;
    if (text == "NO CARRIER")
        return 3;
    if (text == "NO DIALTONE")
        return 6;
    if (text == "BUSY")
        return 7;
    if (text == "NO ANSWER")
        return 8;
    return 4;
}

}  // namespace

TAtCore::TAtCore(TDevice& device, const TCommandRegistry& registry, TTranscript& transcript)
    : device_(device), registry_(registry), transcript_(transcript)
{
}

// Once any byte is held, every later byte is held too, so Pump can replay the input in order; the
// rest of the chunk from the first held byte is appended whole.
void TAtCore::Receive(const std::string& bytes, int64_t now)
{
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (Busy(now) || !held_.empty()) {
            held_.append(bytes, i, std::string::npos);
            return;
        }
        Process(bytes[i], now);
    }
}

void TAtCore::Echo(const std::string& bytes, int64_t now)
{
    // Echo is queued at now, so it lands after output due at or before now but ahead of answers
    // due later.
    if (device_.echo)
        Queue(now, bytes);
}

void TAtCore::Process(char c, int64_t now)
{
    // While a raw hook is installed, every byte goes to it and none reach the line parser.
    if (rawInput_) {
        // The hook may replace itself; keep it alive while it runs.
        TRawInput hook = rawInput_;
        // If the hook installed a replacement during the call, rawSerial_ differs afterwards, and
        // the new hook must not be cleared just because the old one returned false.
        const uint64_t serial = rawSerial_;
        if (!hook(c) && serial == rawSerial_)
            rawInput_ = nullptr;
        return;
    }
    // Registers S3 and S5 set the line terminator and the backspace character, so both follow the
    // device's register values.
    const char cr = static_cast<char>(device_.sreg[3]);
    const char bs = static_cast<char>(device_.sreg[5]);
    switch (state_) {
    case TInputState::Idle:
        // The "AT" start is case-insensitive, and echoed_ keeps the letters as typed so the
        // transcript shows them that way.
        if (c == 'A' || c == 'a') {
            state_ = TInputState::GotA;
            echoed_.assign(1, c);
            Echo(std::string(1, c), now);
        } else if (Printable(c))
            Echo(std::string(1, c), now);
        break;
    case TInputState::GotA:
        if (c == 'T' || c == 't') {
            state_ = TInputState::InLine;
            echoed_ += c;
            line_.clear();
            Echo(std::string(1, c), now);
        } else if (c == '/') {
            state_ = TInputState::Idle;
            Echo("/", now);
            echoed_ = "AT";
            ExecuteLine(lastLine_, now);
        } else if (c == 'A' || c == 'a') {
            echoed_.assign(1, c);
            Echo(std::string(1, c), now);
        } else {
            state_ = TInputState::Idle;
            // Anything else drops back to idle, though printable bytes and the backspace are still
            // echoed.
            if (Printable(c) || c == bs)
                Echo(std::string(1, c), now);
        }
        break;
    case TInputState::InLine:
        if (c == cr) {
            Echo(std::string(1, c), now);
            state_ = TInputState::Idle;
            // Saved before running so a later "A/" repeats it.
            lastLine_ = line_;
            ExecuteLine(lastLine_, now);
        } else if (c == bs) {
            Echo(std::string(1, c), now);
            // A backspace on an empty line is echoed but removes nothing.
            if (!line_.empty())
                line_.pop_back();
        } else if (Printable(c) ||
                   (static_cast<unsigned char>(c) >= 0x80 && UpperAscii(device_.charset) == "8859-1")) {
            // In an 8-bit set its bytes (a name's letters) are the line's too.
            // Over-long lines are kept short; the command then fails.
            if (line_.size() < 4096)
                line_ += c;
            // Bytes past the 4096 limit are still echoed though no longer stored; a 5000-byte line
            // keeps 4096 and then fails the size check in ExecuteLine.
            Echo(std::string(1, c), now);
        }
        break;
    }
}

// Works through one completed line. t is when the next answer may leave: it starts at now and is
// raised to at least answerFloor_, so a line typed while earlier answers wait answers after them.
void TAtCore::ExecuteLine(const std::string& line, int64_t now)
{
    // Logged before the listener or any handler runs, so even a line lost to a restart appears in
    // the transcript.
    transcript_.Add(TDirection::Command, echoed_ + line);
    if (lineListener_) {
        // A script step may restart the device as the line arrives: the
        // command is lost with everything the device held, unanswered.
        const uint64_t clears = clears_;
        // The listener may call Clear; a changed clears_ means the device restarted, and the line
        // gets no answer while answerFloor_ and busyUntil_ keep the values Clear set.
        lineListener_(echoed_ + line, now);
        if (clears != clears_)
            return;
    }

    TReply final;
    // Answers leave in the order of their commands, also when the device
    // took a command while an earlier answer was still late.
    int64_t t = now;
    bool dropFinal = false;
    bool overlap = false;
    // A deferred fault left over from an earlier prompt command is discarded when a new line
    // starts.
    device_.faults.deferred.reset();
    std::vector<TAtCommand> cmds;
    // Until errorUntil every line answers ERROR without running any of its commands.
    if (now < device_.errorUntil)
        final.Error();
    else if (line.size() >= 4096 || !SplitCommandLine(line, cmds))
        final.Error();
    else if (cmds.empty()) {
        // A bare "AT": only a switch for every command can touch it.
        TAtCommand bare;
        // Only a fault switch can affect a bare "AT"; with one, its delay is added and the answer
        // still stays at or after answerFloor_.
        if (std::optional<TFaultShape> fault = device_.faults.Fire(bare)) {
            device_.Host().Note(fault->note);
            fault->Apply(final);
            t = std::max(t + std::max(0, final.delayMs), answerFloor_);
            dropFinal = fault->noFinal;
            overlap = fault->overlap;
        }
    } else {
        for (const TAtCommand& cmd : cmds) {
            // An unknown name answers as unsupported by the profile and stops the rest of the
            // line; replies of the commands before it are already queued.
            const TCommandHandler* handler = registry_.Find(cmd.name);
            if (!handler) {
                Unsupported(final, device_.Profile());
                break;
            }
            TReply reply;
            std::optional<TFaultShape> fault = device_.faults.Fire(cmd);
            if (fault)
                device_.Host().Note(fault->note);
            // A replacing switch skips the handler, and Apply below produces the whole reply.
            if (fault && fault->replace) {
                // The switch answers in the command's place.
            } else if (device_.power == TPowerState::AlarmMode && !AllowedInAlarmMode(cmd.name))
                reply.Cme(Cme::NotAllowed);
            else if ((device_.Profile().pinLocksAll || device_.lockedAfterReset) && !AllowedWhileLocked(cmd.name) &&
                     !KeptWhileLocked(device_, cmd.name) &&
                     (device_.SimError() == Cme::SimPinRequired || device_.SimError() == Cme::SimPukRequired))
                reply.Cme(device_.SimError());
            else {
                // The handler fills reply through this context, which also gives it the device and
                // this core for any later output.
                TCommandContext ctx{device_, *this, cmd, reply};
                (*handler)(ctx);
            }
            // A command still waiting for input (no final result yet) carries its fault forward in
            // device_.faults.deferred instead of applying it now.
            if (fault && reply.final == TReply::TFinal::None && !fault->replace) {
                // Answered after its prompt: shaped when that answer goes out.
                device_.faults.deferred = std::move(fault);
                fault.reset();
            }
            if (fault) {
                fault->Apply(reply);
                dropFinal = dropFinal || fault->noFinal;
                overlap = overlap || fault->overlap;
            }
            // The delay is the reply's own plus any profile delay for the command's form, and a
            // negative total counts as zero.
            int delay = reply.delayMs;
            const auto& delays = device_.Profile().delays;
            const auto it = delays.find(cmd.FormKey());
            if (it != delays.end())
                delay += it->second;
            t = std::max(t + std::max(0, delay), answerFloor_);
            // A slow card: each line when its slot is reached, the rest of
            // the answer after the last slot.
            const int slotMs = fault ? fault->slotMs : 0;
            // With slotMs 50, firstSlot 1 and line slots 1 and 3, lines go out at t+50 and t+150,
            // and t then moves on by (3-1+1)*50 = 150; lines without a slot reuse the previous
            // line's time.
            int64_t lineAt = t;
            for (size_t i = 0; i < reply.lines.size(); ++i) {
                if (slotMs > 0 && i < reply.lineSlots.size() && reply.lineSlots[i] >= reply.firstSlot)
                    lineAt = t + int64_t(reply.lineSlots[i] - reply.firstSlot + 1) * slotMs;
                // Only the first info line gets the leading CRLF, and only in verbose mode.
                Queue(lineAt, FrameInfo(reply.lines[i], i == 0));
            }
            if (slotMs > 0 && reply.lastSlot >= reply.firstSlot)
                t += int64_t(reply.lastSlot - reply.firstSlot + 1) * slotMs;
            if (fault)
                t += fault->finalLateMs;
            // onDelivered is handed to the host to run t - now ms from now, that is, at this
            // command's answer time.
            if (reply.onDelivered)
                device_.Host().After(static_cast<int>(t - now), std::move(reply.onDelivered));
            // The first non-OK reply becomes the line's final result and ends the line; its info
            // lines are already queued, so they are cleared from final.
            if (reply.final != TReply::TFinal::Ok) {
                final = std::move(reply);
                final.lines.clear();
                break;
            }
        }
    }
    // With no final result nothing is queued now, though busyUntil_ still moves to t below.
    if (final.final == TReply::TFinal::None) {
        // The command answers later by itself (e.g. after the text at a "> " prompt).
    } else if (dropFinal) {
        device_.Host().Note("final result dropped by a fault switch");
    } else if (device_.dropFinals > 0) {
        --device_.dropFinals;
        device_.Host().Note("final result dropped");
    } else
        Queue(t, FrameFinal(final));
    // The next line's answers may not leave before this one's, and busyUntil_ holds further input
    // until t unless a switch asked for overlap, which lets input in at once.
    answerFloor_ = t;
    busyUntil_ = overlap ? now : t;
}

std::string TAtCore::FrameInfo(const std::string& line, bool first) const
{
    // With verbose results off, info lines have no leading CRLF.
    if (!device_.verbose)
        return line + "\r\n";
    return (first ? "\r\n" : "") + line + "\r\n";
}

std::string TAtCore::FrameFinal(const TReply& reply) const
{
    using F = TReply::TFinal;
    // Quiet mode suppresses every final result, errors included.
    if (reply.final == F::None || device_.quiet)
        return "";
    std::string text;
    int code = 0;
    switch (reply.final) {
    case F::Ok: text = "OK"; code = 0; break;
    case F::Error: text = "ERROR"; code = 4; break;
    case F::Cme:
        // cmee 0 turns CME errors into plain ERROR; cmee 1 gives the number, and cmee 2 the text
        // when Cme::Text knows the code, otherwise the number.
        if (device_.cmee == 0) {
            text = "ERROR";
            code = 4;
        } else {
            const char* verbose = device_.cmee == 2 ? Cme::Text(reply.code) : nullptr;
            const std::string err =
                "+CME ERROR: " + (verbose ? std::string(verbose) : std::to_string(reply.code));
            // CME and CMS errors stay text even with verbose off; only the other results become
            // numeric codes.
            return device_.verbose ? "\r\n" + err + "\r\n" : err + "\r\n";
        }
        break;
    case F::Cms: {
        const std::string err = "+CMS ERROR: " + std::to_string(reply.code);
        return device_.verbose ? "\r\n" + err + "\r\n" : err + "\r\n";
    }
    case F::Text: text = reply.finalText; code = NumericCode(text); break;
    case F::None: return "";
    }
    if (device_.verbose)
        return "\r\n" + text + "\r\n";
    // A non-verbose final is a number and CR, e.g. "0\r" for OK and "4\r" for ERROR.
    return std::to_string(code) + "\r";
}

void TAtCore::Unsolicited(const std::string& line, int64_t now)
{
    // Unsolicited lines are queued at now, so they can go out before answers whose due time is
    // later.
    Queue(now, device_.verbose ? "\r\n" + line + "\r\n" : line + "\r\n");
}

void TAtCore::SendRaw(const std::string& bytes, int64_t now)
{
    Queue(now, bytes);
}

void TAtCore::Queue(int64_t due, std::string bytes)
{
    if (bytes.empty())
        return;
    // upper_bound puts new bytes after every entry with the same due time, so equal-time output
    // keeps its insertion order.
    auto pos = std::upper_bound(out_.begin(), out_.end(), due,
                                [](int64_t d, const TOut& o) { return d < o.due; });
    out_.insert(pos, TOut{due, std::move(bytes)});
}

void TAtCore::Write(std::string bytes)
{
    // With no writer set, the bytes are dropped.
    if (writer_)
        writer_(bytes);
}

void TAtCore::Pump(int64_t now)
{
    std::string batch;  // unpaced output leaves in one write
    while (!out_.empty() && out_.front().due <= now) {
        TOut& front = out_.front();
        // Unpaced: everything already due is appended to one batch.
        if (paceBaud_ <= 0) {
            batch += front.bytes;
            out_.pop_front();
            continue;
        }
        // Ten bit times per character at paceBaud_; at 9600 baud that is about 1.04 ms.
        const double byteMs = 10000.0 / paceBaud_;
        // A line idle for a while, or a thread woken late, sends at most
        // 16 characters at once; a late wake-up must not cost the line its
        // rate (starting over from now would send one character per wake).
        if (nextByteAt_ < now - 16 * byteMs)
            nextByteAt_ = now - 16 * byteMs;
        if (nextByteAt_ > now)
            break;
        // Counts the bytes whose time has come: with nextByteAt_ 5 ms behind now at 9600 baud,
        // that is 1 + 4 = 5.
        const size_t can = 1 + static_cast<size_t>((now - nextByteAt_) / byteMs);
        const size_t k = std::min(can, front.bytes.size());
        Write(front.bytes.substr(0, k));
        nextByteAt_ += k * byteMs;
        // A partly sent entry keeps its remainder at the front and ends this pump, so later
        // entries never overtake it.
        if (k < front.bytes.size()) {
            front.bytes.erase(0, k);
            break;
        }
        out_.pop_front();
    }
    if (!batch.empty())
        Write(std::move(batch));
    // Held input is replayed only once no longer busy; any answers it queues go out on a later
    // Pump.
    if (!Busy(now) && !held_.empty()) {
        std::string input;
        input.swap(held_);
        Receive(input, now);
    }
}

int TAtCore::NextPumpMs(int64_t now) const
{
    // -1 means nothing is pending; otherwise the result is the smallest wait, never negative.
    int64_t wait = -1;
    auto consider = [&](int64_t ms) {
        ms = std::max<int64_t>(ms, 0);
        if (wait < 0 || ms < wait)
            wait = ms;
    };
    if (!out_.empty()) {
        if (out_.front().due > now)
            consider(out_.front().due - now);
        else if (paceBaud_ > 0) {
            const double byteMs = 10000.0 / paceBaud_;
            // Paced output that is already due waits until about seven more bytes can go, and at
            // least 1 ms: from an idle line at 9600 baud, ceil(7 × 1.04) = 8 ms.
            const double at = std::max(nextByteAt_, static_cast<double>(now)) + 7 * byteMs;
            consider(std::max<int64_t>(1, static_cast<int64_t>(std::ceil(at - now))));
        } else
            consider(0);
    }
    if (!held_.empty())
        consider(busyUntil_ - now);
    // Capped at 2^30 so the wait fits in an int.
    return static_cast<int>(std::min<int64_t>(wait, 1 << 30));
}

void TAtCore::Clear()
{
    // Bumping clears_ lets ExecuteLine notice a Clear made by its line listener.
    ++clears_;
    out_.clear();
    held_.clear();
    line_.clear();
    state_ = TInputState::Idle;
    busyUntil_ = 0;
    answerFloor_ = 0;
    // Any raw hook is dropped, while lastLine_ and echoed_ keep their values.
    rawInput_ = nullptr;
}

}  // namespace ModemSim
