#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/modemsim/at_command.h"
#include "tests/modemsim/command_registry.h"

// Fault switches: how the device misbehaves for the commands a switch
// names. All are off unless a profile ([faults] section), a script line
// ("fault <switch>") or a test (TModemSim::AddFault) sets one.
//
// One switch as text:
//
//   <commands> <what> [<arguments>] [x<count>] [<percent>%] [after <ms>]
//
// <commands>:
//   *                 every command
//   +CPMS=            one form, as the [delays] keys name it: set "+CPMS=",
//                     read "+CPMS?", test "+CPMS=?", action "+CGMI", "D";
//                     "AT" names the bare "AT"
//   +CPMS="ME"*       a prefix of the command as written (upper case)
// <what>:
//   nofinal           the command runs; its final result never comes
//   noanswer          the command is echoed and nothing else comes: it does
//                     not run, no information line, no final result
//   late <ms>[-<ms>]  the command runs; its answer comes that much later
//                     (a range is drawn from the seeded generator); what the
//                     program sends meanwhile waits until it has come
//   lag <ms>[-<ms>]   as late, but the device echoes and takes the next
//                     command at once; answers still leave in order
//   bareok            the command does not run; it answers a bare OK
//   nochange          a set command answers OK and changes nothing (it does
//                     not run); other forms are left alone
//   noinfo            the command runs; its information lines are left out
//                     (a +CMGW that answers OK without "+CMGW: <index>")
//   slowcard [<ms> [<ms>]]  a listing (+CPBR=, +CMGL) is read off the card
//                     slot by slot: each line leaves when its slot is
//                     reached, the final result after the last slot; the
//                     first time is a phonebook slot's (40 ms), the second a
//                     message slot's (350 ms). Other commands are not named.
//   latefinal <ms>    the command runs; its final result comes that much
//                     after its information lines (the device is busy
//                     meanwhile: the next command waits)
//   answer <final>    the command does not run; it answers <final>: ERROR,
//                     +CME ERROR: <n>, +CMS ERROR: <n>, or a result code
//                     such as NO ANSWER, BUSY, NO CARRIER
// x<count>            the switch fires this many times, then it is spent
// <percent>%          it fires for that share of the commands it names
// after <ms>          (answer) the answer comes that much later
// for <ms>            the switch lasts that long from when it is set (device
//                     time), then it is spent: a fault for a span
//
// The data link of a call between linked devices (the bytes this device
// passes on to the other one, each piece as the program wrote it) takes
// switches of its own, named "link":
//   link delay <ms>[-<ms>]   each piece arrives that much later (a range is
//                            drawn per piece); pieces keep their order
//   link lose                a piece is lost (with a share: "link lose 3%")
//   link reorder <ms>        a piece is held back that much more, so that
//                            later ones overtake it (with a share)
//   link drop after <ms>     a data call's carrier drops that long after
//                            it connected: DCD falls, the device goes back
//                            to the command mode without a result code, and
//                            the other device hears nothing more
// Counts and shares work as above (a drop counts calls, the others pieces).
//
// Switches are tried in the order they were added; the first that fires
// shapes the command. Commands answered after a prompt (+CMGS, +CMGW) are
// shaped when their answer goes out.
namespace ModemSim {

struct TFaultSwitch {
    enum class TKind { NoFinal, NoAnswer, Late, Lag, BareOk, NoChange, NoInfo, Answer, SlowCard, LateFinal, LinkDelay, LinkLose, LinkReorder, LinkDrop };

    std::string commands;  // "*", a form key, or a prefix ending in "*"
    TKind kind = TKind::NoFinal;
    int lateMs = 0, lateMaxMs = 0;  // Late, LinkDelay: the range; Answer, LinkReorder, LinkDrop, LateFinal: the time;
                                    // SlowCard: a phonebook slot, a message slot
    TReply answer;                  // Answer: the final result
    int count = -1;                 // -1: for ever
    int percent = 100;
    int spanMs = -1;       // "for <ms>": -1 for ever
    int64_t untilMs = -1;  // set when the switch is added: it is spent from then on
    std::string text;  // the switch as written, for the transcript

    // Throws std::invalid_argument naming the text on a bad switch.
    static TFaultSwitch Parse(const std::string& text);
    bool Names(const TAtCommand& cmd) const;
    // The command does not run; the switch gives the whole answer.
    bool Replaces(const TAtCommand& cmd) const;
    // A switch of the data link, not of a command.
    bool OfLink() const { return kind >= TKind::LinkDelay; }
};

// What a fired switch does to one answer.
struct TFaultShape {
    bool replace = false;  // the command does not run: the answer is `reply`
    TReply reply;
    bool noFinal = false;
    bool noInfo = false;
    int lateMs = 0;
    bool overlap = false;  // the next command is taken while this answer is late
    int slotMs = 0;        // a listing's lines leave slot by slot
    int finalLateMs = 0;   // the final result leaves this long after the lines
    std::string note;  // for the transcript

    // Applies the shape to a reply the command gave.
    void Apply(TReply& out) const;
};

class TFaults {
public:
    explicit TFaults(uint32_t seed = 1) : random_(seed) {}

    // The device's clock, for switches that last a span (none: they last).
    void SetClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }
    void Add(TFaultSwitch fault);
    void Add(const std::string& text) { Add(TFaultSwitch::Parse(text)); }
    void Clear() { switches_.clear(); }
    void Seed(uint32_t seed) { random_.seed(seed); }
    bool Empty() const { return switches_.empty(); }

    // The first switch that fires for this command, counted down; none
    // when no switch names it or chance passed it by.
    std::optional<TFaultShape> Fire(const TAtCommand& cmd);
    // The data link: the first switch of this kind that fires, counted
    // down; its time (a drawn delay, the hold back, the drop) in ms.
    std::optional<int> FireLink(TFaultSwitch::TKind kind);

    // A command answered after its prompt keeps the shape it fired until
    // its answer goes out.
    std::optional<TFaultShape> deferred;

private:
    // Still in force: not counted down to 0 and within its span.
    bool Live(const TFaultSwitch& f) const;

    std::vector<TFaultSwitch> switches_;
    std::mt19937 random_;
    std::function<int64_t()> clock_;
};

}  // namespace ModemSim
