// The end of the user's session: SIGTERM, SIGINT and SIGHUP (through a
// pipe, so the work runs on the main thread) and the session manager's
// request to save. Either way no one is left to answer: open questions and
// dialogs go as cancelled, the staged close runs with its forced port
// close, and the wait for it is bounded.
#include <QApplication>
#include <QDialog>
#include <QSessionManager>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

#include "app/app_info.h"
#include "app/form_main.h"
#include "foundation/utils.h"
#include "platform/tick.h"

namespace {

int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // A full pipe already holds a wake-up; nothing is lost.
    [[maybe_unused]] const ssize_t n = ::write(SignalPipe[1], &byte, 1);
    errno = saved;
}

}  // namespace

bool TFormMain::InstallTerminationSignals()
{
    if (SignalPipe[0] >= 0)
        return true;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    SignalPipe[0] = fds[0];
    SignalPipe[1] = fds[1];
    struct sigaction sa {};
    sa.sa_handler = OnTerminationSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    const bool ok = ::sigaction(SIGTERM, &sa, nullptr) == 0 && ::sigaction(SIGINT, &sa, nullptr) == 0 &&
                    ::sigaction(SIGHUP, &sa, nullptr) == 0;
    return ok;
}

void TFormMain::setUpSessionHandling()
{
    if (SignalPipe[0] >= 0) {
        signalNotifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, this);
        connect(signalNotifier, &QSocketNotifier::activated, this, [this] { terminationSignalArrived(); });
    }
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(app, &QGuiApplication::commitDataRequest, this,
                [this](QSessionManager& manager) { commitDataRequest(manager); }, Qt::DirectConnection);
}

void TFormMain::removeSessionHandling()
{
    if (signalNotifier) {
        signalNotifier->setEnabled(false);
        signalNotifier->deleteLater();
        signalNotifier = nullptr;
    }
    if (auto* app = QCoreApplication::instance())
        disconnect(app, nullptr, this, nullptr);
}

void TFormMain::terminationSignalArrived()
{
    char buffer[16];
    while (::read(SignalPipe[0], buffer, sizeof buffer) > 0) {
    }
    endSession();
}

void TFormMain::commitDataRequest(QSessionManager& manager)
{
    if (closeDone)
        return;
    if (!configClean && !closeQueryAsked && !closeQueryBusy && manager.allowsInteraction()) {
        closeQueryAsked = closeQueryBusy = true;
        const int answer = VTixAppInfo1->MessageBox2(confirmSaveQuestion(), MsgBox::MB_YESNOCANCEL);
        closeQueryBusy = false;
        manager.release();
        if (answer == MsgBox::IDCANCEL) {
            closeQueryAsked = false;
            manager.cancel();
            return;
        }
        if (answer == MsgBox::IDYES) {
            if (!saveConfig(configFileName)) {
                closeQueryAsked = false;
                manager.cancel();
                return;
            }
        } else {
            configClean = true;
        }
    }
    endSession();
    // The session manager goes on once the window has closed; from within
    // a nested loop the close ends only once that loop has returned.
    if (!withinNestedLoop())
        runCloseToEnd(SessionCloseLimit);
}

void TFormMain::endSession()
{
    if (closeDone)
        return;
    // No one is there to answer: what is open goes as cancelled (the save
    // question at closing counts as "No"), and nothing is asked any more.
    VTixAppInfo1->EndQuestions();
    closeModalWidgets();
    if (sessionEnding)
        return;
    sessionEnding = true;
    if (!closeQueryBusy && !closeQueryAsked) {
        closeQueryAsked = true;
        configClean = true;
    }
    QTimer::singleShot(SessionCloseLimit, this, [this] { endSessionOverdue(); });
    // A save question on screen goes on with the close it was asked for.
    if (!closeQueryBusy)
        beginSessionClose();
}

void TFormMain::beginSessionClose()
{
    if (closeDone || closing)
        return;
    // The staged close begins while the window is shown, but not under a
    // question or dialog that has yet to return into the code that opened
    // it: the engine is told to finish once that code is done.
    if (withinNestedLoop()) {
        QTimer::singleShot(10, this, [this] { beginSessionClose(); });
        return;
    }
    close();
}

void TFormMain::closeModalWidgets()
{
    // Bounded: a widget that will not go is left.
    for (int i = 0; i < 16; ++i) {
        QWidget* open = QApplication::activePopupWidget();
        if (!open)
            open = QApplication::activeModalWidget();
        if (!open)
            return;
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else
            open->close();
    }
}

bool TFormMain::withinNestedLoop() const
{
    return QThread::currentThread()->loopLevel() > outerLoopLevel;
}

void TFormMain::endSessionOverdue()
{
    if (closeDone)
        return;
    VTixAppInfo1->EndQuestions();
    closeModalWidgets();
    if (withinNestedLoop()) {
        // Code waiting in a nested loop may still use the engine: every
        // loop ends, and the window (and the engine with it) goes once
        // they have returned.
        QCoreApplication::exit(0);
        return;
    }
    closeFinished();  // the engine never finished: go all the same
    close();
    QCoreApplication::quit();
}

void TFormMain::runCloseToEnd(uint32_t limit)
{
    const uint32_t start = Platform::GetTickCount();
    while (!closeDone && !Utils::IsTickElapsed(start, limit, Platform::GetTickCount())) {
        if (!tickGuard)
            tick();
        else if (closing)
            close();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (!closeDone)
            QThread::msleep(5);
    }
    if (!closeDone)
        endSessionOverdue();
}
