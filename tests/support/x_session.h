#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <string>

// A test that runs again in a real X server with a window manager (Xvfb
// and openbox through scripts/x-session.sh): the same test program, only
// the tests named, on Qt's xcb platform. Window managers place, frame and
// maximise windows in their own time; the offscreen platform does it at
// once, so some faults show only there.
namespace TestSupport {

struct TXSessionRun {
    bool ran = false;    // false: no X session here (the reason in output)
    bool passed = false;
    std::string output;  // what the run wrote, for a failure message
};

// The program file of this test process.
inline std::string ThisProgram()
{
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return n > 0 ? std::string(path, size_t(n)) : std::string();
}

// Bounded: a hung window system ends the run after two minutes.
inline TXSessionRun RunInXSession(const std::string& gtestFilter, const std::string& screen = "1280x900")
{
    TXSessionRun run;
    const std::string cmd = "timeout 120 '" ZELVITOR_SOURCE_DIR "/scripts/x-session.sh' -s " + screen + " '" +
                            ThisProgram() + "' '--gtest_filter=" + gtestFilter + "' 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) {
        run.output = "cannot start " + cmd;
        return run;
    }
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
        run.output.append(buf, n);
    const int status = ::pclose(p);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 77)  // x-session.sh: no Xvfb or no window manager
        return run;
    run.ran = true;
    // A filter that matched nothing runs nothing and passes: not a pass.
    run.passed = code == 0 && run.output.find("[  PASSED  ] 0 tests") == std::string::npos &&
                 run.output.find("[  PASSED  ]") != std::string::npos;
    return run;
}

// Whether this process runs on a real window system (not offscreen).
inline bool OnXServer()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform && std::string(platform).rfind("xcb", 0) == 0;
}

}  // namespace TestSupport

// Runs the named tests of this program in an X session; skipped with the
// reason where there is none.
#define ZELVITOR_EXPECT_PASSES_IN_X_SESSION(filter)                                           \
    do {                                                                                      \
        if (TestSupport::OnXServer())                                                         \
            GTEST_SKIP() << "already in an X session";                                       \
        const TestSupport::TXSessionRun xrun = TestSupport::RunInXSession(filter);            \
        if (!xrun.ran)                                                                        \
            GTEST_SKIP() << "no X session here: " << xrun.output;                             \
        EXPECT_TRUE(xrun.passed) << xrun.output;                                              \
    } while (0)
