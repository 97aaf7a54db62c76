// The phonebook benchmarks' harness: the real main window (offscreen) in a
// home of its own, its port opened at 115200 baud on a simulated device
// that paces its output at the program's line speed. The handler's 10 s
// pause before reading is passed by the tick clock.
#pragma once
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "app/app_info.h"
#include "app/form_main.h"
#include "engine/uniset.h"
#include "platform/tick.h"
#include "serial/vtscomm32.h"
#include "tests/modemsim/modem_sim.h"
#include "tests/support/event_loop.h"
#include "tests/support/phonebook_pause.h"

namespace Bench {

constexpr int PhonebookBaud = 115200;

// The TC35 at the program's line speed.
inline ModemSim::TSimOptions PacedTc35()
{
    ModemSim::TSimOptions options;
    options.profile = ModemSim::TProfile::Builtin("tc35");
    options.paceBaud = -1;
    return options;
}

class TPhonebookBenchWindow {
public:
    TPhonebookBenchWindow()
    {
        ::setenv("HOME", home.path().toLocal8Bit().constData(), 1);
        ::setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, home.path());
        Platform::SetTickOffset(0);
        form = std::make_unique<TFormMain>();
        FormMain = form.get();
        form->VTixAppInfo1->SetInhibitApplRunning(true);
        form->VTixAppInfo1->SetMessageBoxResponder([](const std::string&, const std::string&, unsigned) { return 7; });
        form->createDialogs();
        form->show();
        form->PageControl1->setCurrentWidget(form->SheetPhonebook);
    }
    ~TPhonebookBenchWindow() { close(); }
    TPhonebookBenchWindow(const TPhonebookBenchWindow&) = delete;
    TPhonebookBenchWindow& operator=(const TPhonebookBenchWindow&) = delete;

    // Opens the port on the simulator and starts the tick; false when the
    // port does not open.
    bool open(ModemSim::TModemSim& sim)
    {
        form->VTSComm321->SetCommPort(sim.PtyPath());
        form->VTSComm321->SetBaudRateInt(PhonebookBaud);
        if (!form->VTSComm321->StartComm())
            return false;
        form->Timer1->start();
        return true;
    }
    // Runs the window until `cond` holds; false on time-out.
    bool runUntil(const std::function<bool()>& cond, int timeoutMs)
    {
        return TestSupport::ProcessUntil(
            [&] {
                if (form->uniset)
                    TestSupport::PassPhonebookPause(form->uniset->getHandlers());
                return cond();
            },
            timeoutMs);
    }
    // The phonebook handler has nothing left to do (the engine started).
    bool phonebookIdle()
    {
        return form->uniset && form->uniset->getState() == 0 && phonebook().isReady() && !phonebook().isBusy();
    }
    VPerifPhonebook& phonebook() { return form->uniset->getHandlers().phonebook(); }
    TFormMain& window() { return *form; }
    // The window closed (before the simulator stops).
    void close()
    {
        form.reset();
        FormMain = nullptr;
        Platform::SetTickOffset(0);
    }

private:
    QTemporaryDir home;
    std::unique_ptr<TFormMain> form;
};

}  // namespace Bench
