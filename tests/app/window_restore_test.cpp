// Where the main window comes back: made small, then maximised and
// closed, the next start shows it maximised, painted and laid out for its
// whole size, and un-maximising gives the small size that was saved. Run
// offscreen, and again in an X session with a window manager.
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QStatusBar>
#include <QTabWidget>
#include <algorithm>

#include "tests/app/main_window_fixture.h"
#include "tests/support/x_session.h"

using namespace MainWindowTest;

namespace {

struct WindowRestore : TMainWindowFixture {
    std::string Port() const { return root.path().toStdString() + "/no-such-port"; }
    void Start()
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram(Port()));
        // A window manager places the window in its own time.
        RunFor(300);
    }
    // The share of the window's pixels that the screen shows otherwise
    // than the window paints them now (black, stale or another size).
    double ShownOtherwise()
    {
        const QImage painted = w().grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QImage shown = w().screen()->grabWindow(w().winId()).toImage().convertToFormat(QImage::Format_RGB32);
        if (shown.size() != painted.size())
            return 1.0;
        qint64 differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                differing += shown.pixel(x, y) != painted.pixel(x, y);
        return double(differing) / double(shown.width() * shown.height());
    }
};

}  // namespace

TEST_F(WindowRestore, MadeSmallThenClosedMaximisedComesBackMaximisedForItsSize)
{
    ASSERT_NO_FATAL_FAILURE(RememberSettings("[General]\r\nCommPort=" + Port() + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(Start());
    const QSize small = w().minimumSize();
    ASSERT_EQ(small, QSize(400, 442));
    w().resize(small);
    ASSERT_TRUE(RunUntil([&] { return w().size() == small; }, 5000)) << w().width() << " x " << w().height();
    w().showMaximized();
    ASSERT_TRUE(RunUntil([&] { return w().isMaximized() && w().width() > small.width() + 200; }, 5000));
    RunFor(200);
    const QSize maximised = w().size();
    ASSERT_NO_FATAL_FAILURE(CloseProgram());

    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_TRUE(w().isMaximized());
    EXPECT_EQ(w().size(), maximised);
    // Laid out for that size: the pages as wide as the window less the
    // margins, the status bar across it.
    EXPECT_GE(w().PageControl1->width(), maximised.width() - 24) << w().PageControl1->width();
    EXPECT_EQ(w().centralWidget()->width(), maximised.width());
    EXPECT_EQ(w().statusBar()->width(), maximised.width());
    // And painted so on the screen.
    EXPECT_LT(ShownOtherwise(), 0.02);

    // Un-maximised: the size it had before it was maximised.
    w().showNormal();
    EXPECT_TRUE(RunUntil([&] { return !w().isMaximized() && w().size() == small; }, 5000))
        << w().width() << " x " << w().height();
    RunFor(200);
    EXPECT_EQ(w().size(), small);
    EXPECT_LE(w().PageControl1->width(), small.width());
    EXPECT_LT(ShownOtherwise(), 0.02);

    // Closed so, it comes back so.
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
    ASSERT_NO_FATAL_FAILURE(Start());
    EXPECT_FALSE(w().isMaximized());
    EXPECT_EQ(w().size(), small);
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
}

// Ten rounds of close maximised, start (every other one twice, never
// un-maximised between), un-maximise; then ten of close and start at
// normal size: the normal rectangle stays within a pixel of the first,
// frame and all (placed by its inner rectangle it climbed a title bar).
TEST_F(WindowRestore, NormalRectangleStaysOverTenRounds)
{
    ASSERT_NO_FATAL_FAILURE(RememberSettings("[General]\r\nCommPort=" + Port() + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(Start());
    for (const bool maximised : {true, false}) {
        w().move(160, 170);
        ASSERT_TRUE(RunUntil([&] { return w().pos() == QPoint(160, 170); }, 5000));
        const QRect first = w().frameGeometry();
        for (int round = 0; round < 10; ++round) {
            for (int start = 0; start <= int(maximised && round % 2 == 1); ++start) {
                w().setWindowState(maximised ? Qt::WindowMaximized : Qt::WindowNoState);
                ASSERT_TRUE(RunUntil([&] { return w().isMaximized() == maximised; }, 5000));
                RunFor(100);
                ASSERT_NO_FATAL_FAILURE(CloseProgram());
                ASSERT_NO_FATAL_FAILURE(Start());
            }
            w().showNormal();
            ASSERT_TRUE(RunUntil([&] { return w().frameSize() == first.size(); }, 5000));
            RunFor(200);
            const QRect r = w().frameGeometry();
            EXPECT_LE(std::max({std::abs(r.x() - first.x()), std::abs(r.y() - first.y()),
                                std::abs(r.width() - first.width()), std::abs(r.height() - first.height())}), 1)
                << round << ": " << r.x() << "," << r.y() << " " << r.width() << " x " << r.height();
        }
    }
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
}

TEST(WindowRestoreInX, AsOffscreen)
{
    ZELVITOR_EXPECT_PASSES_IN_X_SESSION("WindowRestore.*");
}
