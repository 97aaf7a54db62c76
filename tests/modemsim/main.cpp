// zelvitor-modemsim: a simulated GSM device on a pseudo-terminal, for trying
// the program or other AT clients by hand. Prints the pty path, then runs
// until interrupted or until its script makes the device disappear. With
// a second device (-2) the two can call each other: each prints its pty
// path, on a line of its own.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <unistd.h>

#include "tests/modemsim/modem_sim.h"

namespace {

// Written only by the signal handler and read by the main loop; sig_atomic_t keeps that access
// well defined.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

void Usage()
{
    std::cerr << "usage: zelvitor-modemsim [options]\n"
                 "  -p, --profile NAME      built-in profile (default tc35)\n"
                 "  -f, --profile-file PATH profile text file\n"
                 "  -b, --pace BAUD         pace output at BAUD (\"line\": at the program's speed)\n"
                 "  -t, --transcript PATH   write the transcript there when done\n"
                 "  -2, --second PROFILE    a second device (profile file or built-in name)\n"
                 "                          that the first calls and is called by; numbers\n"
                 "                          +420601000001 and +420601000002; its transcript\n"
                 "                          goes beside the first's, \"-2\" added\n"
                 "  -l, --link PATH         make PATH a symbolic link to the pty\n"
                 "  -v, --verbose           print the transcript as it grows (stderr)\n"
                 "  -L, --list              list the built-in profiles\n";
}

}  // namespace

// Parses options into a TSimOptions, builds one or two devices and starts them. It prints their
// pty paths, then polls every 100 ms until a signal arrives or a device disappears.
int main(int argc, char** argv)
{
    ModemSim::TSimOptions options;
    std::string transcriptPath, linkPath;
    std::unique_ptr<ModemSim::TProfile> second;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the option's argument; a missing one prints the usage and exits with status 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                Usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // Loading a profile can throw on an unknown name or an unreadable file; that becomes a
        // message and exit status 2.
        try {
            if (arg == "-p" || arg == "--profile")
                options.profile = ModemSim::TProfile::Builtin(value());
            else if (arg == "-f" || arg == "--profile-file")
                options.profile = ModemSim::TProfile::Load(value());
            else if (arg == "-b" || arg == "--pace") {
                const std::string v = value();
                // "line" stores -1, which the simulator treats as pacing at the program's own
                // speed. A non-numeric value gives 0 through atoi, which means no pacing.
                options.paceBaud = v == "line" ? -1 : std::atoi(v.c_str());
            } else if (arg == "-2" || arg == "--second") {
                // A profile file where one is there, else a built-in name.
                const std::string v = value();
                second = std::make_unique<ModemSim::TProfile>(
                    ::access(v.c_str(), F_OK) == 0 ? ModemSim::TProfile::Load(v) : ModemSim::TProfile::Builtin(v));
            } else if (arg == "-t" || arg == "--transcript")
                transcriptPath = value();
            else if (arg == "-l" || arg == "--link")
                linkPath = value();
            else if (arg == "-v" || arg == "--verbose")
                verbose = true;
            else if (arg == "-L" || arg == "--list") {
                for (const auto& name : ModemSim::TProfile::BuiltinNames()) {
                    const auto p = ModemSim::TProfile::Builtin(name);
                    std::cout << name << ": " << p.manufacturer << " " << p.model << "\n";
                }
                // --list exits right after printing, so any later options are ignored.
                return 0;
            } else {
                Usage();
                return 2;
            }
        } catch (const std::exception& e) {
            std::cerr << "zelvitor-modemsim: " << e.what() << "\n";
            return 2;
        }
    }

    std::unique_ptr<ModemSim::TModemSim> other;
    if (second) {
        // Two stations that reach each other by these numbers.
        if (options.profile.ownNumber.empty())
            options.profile.ownNumber = "+420601000001";
        // The second device copies every other option of the first, pacing included.
        ModemSim::TSimOptions otherOptions = options;
        otherOptions.profile = *second;
        // A number equal to the first's would register both stations under one number in Link, so
        // the second device gets its own.
        if (otherOptions.profile.ownNumber.empty() || otherOptions.profile.ownNumber == options.profile.ownNumber)
            otherOptions.profile.ownNumber = "+420601000002";
        other = std::make_unique<ModemSim::TModemSim>(otherOptions);
    }
    ModemSim::TModemSim sim(options);
    // Linking comes before Start, because Start hands the shared link to each device.
    if (other)
        ModemSim::TModemSim::Link(sim, *other);
    std::string error;
    // If the first device starts and the second fails, returning runs sim's destructor, which
    // stops it.
    if (!sim.Start(&error) || (other && !other->Start(&error))) {
        std::cerr << "zelvitor-modemsim: " << error << "\n";
        return 1;
    }
    // Any old file or link at the path is removed first so symlink can create it; a failure is
    // reported but does not end the run.
    if (!linkPath.empty()) {
        ::unlink(linkPath.c_str());
        if (::symlink(sim.PtyPath().c_str(), linkPath.c_str()) != 0)
            std::cerr << "zelvitor-modemsim: cannot link " << linkPath << ": " << std::strerror(errno) << "\n";
    }
    std::cout << sim.PtyPath() << std::endl;
    if (other)
        std::cout << other->PtyPath() << std::endl;

    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    // SIGHUP also ends the loop, so closing the terminal still writes the transcripts.
    std::signal(SIGHUP, OnSignal);
    size_t shown = 0;
    while (!g_stop && !sim.Disappeared() && !(other && other->Disappeared())) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (verbose) {
            // Entries is fetched whole each turn; shown counts what has already been printed, so
            // only new entries are written.
            const auto entries = sim.Transcript().Entries();
            for (; shown < entries.size(); ++shown) {
                const auto& e = entries[shown];
                static const char* names[] = {"<-", "->", "CMD", "DROP", "EV"};
                // The label is picked by the direction's integer value, so names follows
                // TDirection's order.
                std::fprintf(stderr, "%9.3f %-4s %s\n", e.ms / 1000.0, names[static_cast<int>(e.direction)],
                             ModemSim::TTranscript::Escape(e.data).c_str());
            }
        }
    }
    // Both devices stop before the transcripts are written, so no entries are added while writing.
    sim.Stop();
    if (other)
        other->Stop();
    if (!linkPath.empty())
        ::unlink(linkPath.c_str());
    if (!transcriptPath.empty()) {
        std::ofstream out(transcriptPath, std::ios::binary);
        out << sim.Transcript().ToText();
    }
    if (!transcriptPath.empty() && other) {
        // "modem.txt" -> "modem-2.txt"
        const size_t dot = transcriptPath.rfind('.');
        const size_t slash = transcriptPath.rfind('/');
        const bool suffix = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        std::ofstream out(std::string(transcriptPath).insert(suffix ? dot : transcriptPath.size(), "-2"),
                          std::ios::binary);
        out << other->Transcript().ToText();
    }
    return 0;
}
