// Writing a whole SIM phonebook (250 entries) to the simulated device at
// the program's line speed, through the phonebook page of the real window
// (offscreen), on the harness of the read benchmark
// (phonebook_bench_window.h). Two runs:
//   import   a file of 250 entries loaded into an empty SIM memory (TC35,
//            positions 1-250), as the import dialog's defaults load it,
//            from the load to the final result of the last read-back
//   delete   all 250 entries of a full SIM memory selected and deleted,
//            from the key to the final result of the last delete
// Measured, for each:
//   s         the time above (the simulator's transcript clock)
//   bound_s   250 x (500 ms, the link watcher's settling after every
//             answer, + op_ms)
//   op_ms     the simulator's mean time for one write (delete): the
//             command to its final result
//   ratio     s / bound_s
//   commands  phonebook commands the device saw in that time, reads
//             (AT+CPBR=) among them
// Run by hand: build-dir/bench/phonebook_import_bench
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <string>
#include <vector>

#include "bench/phonebook_bench_window.h"
#include "phonebook/phonebook.h"

namespace {

constexpr int Entries = 250;
constexpr double SettleMs = 500;

std::string Three(int i)
{
    return std::to_string(1000 + i).substr(1);
}

// The SIM memory empty, or full of 250 entries.
ModemSim::TSimOptions Sim(bool full)
{
    ModemSim::TSimOptions options = Bench::PacedTc35();
    ModemSim::TPhonebookMemory* sm = options.profile.phonebooks.Find("SM");
    sm->entries.clear();
    for (int i = 1; full && i <= Entries; ++i)
        sm->entries[i] = {"420777000" + Three(i), 145, ModemSim::Utf8ToUtf16("Kontakt \xC4\x8D." + Three(i))};
    return options;
}

// What the device saw from `fromMs` on: the time of the last final result
// of the phonebook, the mean time of the commands starting with `op` to
// their final result, the phonebook commands and the reads among them.
struct TRun {
    int64_t endMs = -1;
    double opMs = 0;
    int commands = 0, reads = 0;
};

TRun Measure(const ModemSim::TTranscript& transcript, int64_t fromMs, const std::string& op)
{
    TRun run;
    int ops = 0;
    int64_t opStart = -1, sentAt = -1;
    bool phonebook = false;
    std::string answer;
    for (const auto& e : transcript.Entries()) {
        if (e.ms < fromMs)
            continue;
        if (e.direction == ModemSim::TDirection::Command) {
            phonebook = e.data.rfind("AT+CPB", 0) == 0;
            run.commands += phonebook;
            run.reads += e.data.rfind("AT+CPBR=", 0) == 0;
            opStart = e.data.rfind(op, 0) == 0 ? e.ms : -1;
            sentAt = e.ms;
            answer.clear();
        } else if (e.direction == ModemSim::TDirection::Sent && sentAt >= 0) {
            answer += e.data;
            if (answer.find("OK\r\n") == std::string::npos && answer.find("ERROR") == std::string::npos)
                continue;
            if (phonebook)
                run.endMs = e.ms;
            if (opStart >= 0) {
                run.opMs += double(e.ms - opStart);
                ++ops;
            }
            sentAt = opStart = -1;
        }
    }
    run.opMs = ops ? run.opMs / ops : 0;
    return run;
}

void Report(benchmark::State& state, const TRun& run, int64_t fromMs)
{
    const double seconds = run.endMs >= 0 ? (run.endMs - fromMs) / 1000.0 : -1;
    const double bound = Entries * (SettleMs + run.opMs) / 1000.0;
    state.counters["s"] = seconds;
    state.counters["bound_s"] = bound;
    state.counters["op_ms"] = run.opMs;
    state.counters["ratio"] = seconds / bound;
    state.counters["commands"] = run.commands;
    state.counters["reads"] = run.reads;
}

// The simulator started, the window on it, every memory read.
bool Started(benchmark::State& state, ModemSim::TModemSim& sim, Bench::TPhonebookBenchWindow& bench)
{
    if (!sim.Start()) {
        state.SkipWithError("the simulator did not start");
        return false;
    }
    if (!bench.open(sim)) {
        state.SkipWithError("the port did not open");
        return false;
    }
    if (!bench.runUntil([&] { return bench.phonebookIdle(); }, 180000)) {
        state.SkipWithError("the phonebook was not read");
        return false;
    }
    return true;
}

int64_t Mark(ModemSim::TModemSim& sim, const std::string& what)
{
    sim.Transcript().Add(ModemSim::TDirection::Event, what);
    return sim.Transcript().Entries().back().ms;
}

// Until the phonebook is idle again: the counters from the mark `from` on.
void Finish(benchmark::State& state, ModemSim::TModemSim& sim, Bench::TPhonebookBenchWindow& bench, int64_t from,
            const char* unended)
{
    if (bench.runUntil([&] { return bench.phonebookIdle(); }, 600000))
        Report(state, Measure(sim.Transcript(), from, "AT+CPBW="), from);
    else
        state.SkipWithError(unended);
    bench.close();
    sim.Stop();
}

void BM_ImportOf250IntoAnEmptySim(benchmark::State& state)
{
    for (auto _ : state) {
        ModemSim::TModemSim sim(Sim(false));
        Bench::TPhonebookBenchWindow bench;
        if (!Started(state, sim, bench))
            return;
        QTemporaryDir dir;
        const std::string path = dir.filePath("import.txt").toStdString();
        std::string file = "[SM]\r\n";
        for (int i = 1; i <= Entries; ++i)
            file += std::to_string(i) + ",\"+420777000" + Three(i) + "\",\"Kontakt \xE8." + Three(i) + "\"\r\n";
        FILE* out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(file.data(), 1, file.size(), out) != file.size() || std::fclose(out) != 0) {
            state.SkipWithError("the file was not written");
            return;
        }
        // The window's two passes: the memories of the file, then the load.
        VTixPhoneBook& model = bench.phonebook().getPhonebook();
        const int64_t from = Mark(sim, "import loaded");
        std::vector<std::string> memories;
        model.loadFromFile(path, false, false, memories, false);
        if (memories != std::vector<std::string>{"SM"} ||
            !model.loadFromFile(path, false, false, memories, true).empty()) {
            state.SkipWithError("the file was not loaded");
            return;
        }
        Finish(state, sim, bench, from, "the import did not end");
    }
}
BENCHMARK(BM_ImportOf250IntoAnEmptySim)->Unit(benchmark::kSecond)->Iterations(1);

void BM_DeleteAllOf250(benchmark::State& state)
{
    for (auto _ : state) {
        ModemSim::TModemSim sim(Sim(true));
        Bench::TPhonebookBenchWindow bench;
        if (!Started(state, sim, bench))
            return;
        VTixPhoneBook& model = bench.phonebook().getPhonebook();
        model.setDisplayedStorage("SM");
        std::vector<int> rows;
        for (int row = 0; row < Entries; ++row)
            rows.push_back(row);
        const int64_t from = Mark(sim, "delete pressed");
        model.treeKeyUp(VTixPhoneBook::vkDelete, 0, rows, 0);
        Finish(state, sim, bench, from, "the deletes did not end");
    }
}
BENCHMARK(BM_DeleteAllOf250)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
