#pragma once
#include <map>
#include <optional>
#include <tuple>
#include <string>
#include <utility>
#include <vector>

// The recorded answers of real devices (tests/data/dialects/real-answers.json,
// and more-answers.json beside it):
// every answer per command, six device profiles built from them and the
// SMS messages those hold with what each means. Strings of the file hold
// bytes where they are device output (a character below U+0100 is that
// byte) and UTF-8 where they are meanings (a sender, a text, a name).
namespace ModemSim {

// Information lines and the final result of one answer.
struct TRecordedLines {
    std::vector<std::string> lines;     // bytes, without CR LF
    std::optional<std::string> final;   // nullopt: the device sent none
};

// One answer of by_command.
struct TCorpusAnswer : TRecordedLines {
    std::string command;  // the key, e.g. "AT+CREG?"
    int position = 0;     // its place among the answers to that command
    std::string device, src;
};

// What a PDU of "messages" means.
struct TCorpusMessage {
    std::string pdu;     // hex
    std::string number;  // UTF-8
    std::optional<std::string> text;  // UTF-8; nullopt: no text (binary)
    std::string kind;    // "deliver", "wap-push (8-bit, UDH)", ...
};

// An answer of a device profile; `lines` may hold "{creg_n}" (a template).
struct TDeviceAnswer : TRecordedLines {
    std::string cmd;  // "AT+CPMS=?"
    bool isTemplate = false;
};

struct TDevicePhonebookMemory {
    int max = 0;  // 0: not given
    std::vector<std::pair<int, std::string>> entries;  // asked index, the recorded line
    // What the entries mean: index, number (nullopt: not readable), name (UTF-8).
    struct TExpect {
        int index = 0;
        std::optional<std::string> number;
        std::string name;
    };
    std::vector<TExpect> expect;
};

struct TCorpusDevice {
    std::string name;     // "siemens-mc35i"
    std::string profile;  // the plain profile it builds on
    std::string pinState; // "SIM PIN", or empty
    // The other keys of "profile_set": lines of a profile text
    // ("cpms_all_three = 1"), habits of the device its answers show.
    std::vector<std::string> profileLines;
    std::vector<TDeviceAnswer> answers;
    std::string charset;          // the set the device was left in, "" not said
    std::string unsupportedFinal; // instead of ERROR, "" not said
    // SMS: memories in the order they are given, each with its messages
    // (index, stat, message id); totals and the selected memories.
    std::vector<std::pair<std::string, std::vector<std::tuple<int, int, std::string>>>> smsStore;
    std::map<std::string, int> smsTotal;
    std::vector<std::string> smsMemState;
    // Memories that are folders of another: folder -> memory.
    std::map<std::string, std::string> smsFolders;
    // Phonebook: the memory list answer, the memory selected at start.
    std::string phonebookList;
    std::string phonebookSelected;
    std::vector<std::pair<std::string, TDevicePhonebookMemory>> phonebook;
};

class TDialectCorpus {
public:
    // The repository's file, read once; throws std::runtime_error when it
    // cannot be read.
    static const TDialectCorpus& Get();
    static TDialectCorpus Load(const std::string& path);
    // Adds another file's answers (numbered on after those to the same
    // command), messages and devices.
    void Merge(TDialectCorpus more);
    static std::string DefaultPath();

    std::vector<TCorpusAnswer> answers;
    std::map<std::string, TCorpusMessage> messages;
    std::vector<TCorpusDevice> devices;

    const TCorpusDevice* Device(const std::string& name) const;
};

}  // namespace ModemSim
