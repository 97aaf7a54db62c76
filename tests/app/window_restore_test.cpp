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

// Ten rounds of closing and starting, maximised and at normal size: the
// normal rectangle comes back where it was saved each time, frame and all
// (a window placed by its inner rectangle climbs by its title bar a round).
TEST_F(WindowRestore, NormalRectangleStaysOverTenRounds)
{
    ASSERT_NO_FATAL_FAILURE(RememberSettings("[General]\r\nCommPort=" + Port() + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(Start());
    const QRect placed(QPoint(160, 170), QSize(640, 600));
    for (const bool maximised : {true, false}) {
        w().showNormal();
        w().move(placed.topLeft());
        w().resize(placed.size());
        ASSERT_TRUE(RunUntil([&] { return w().pos() == placed.topLeft() && w().size() == placed.size(); }, 5000))
            << w().x() << "," << w().y() << " " << w().width() << " x " << w().height();
        RunFor(200);
        const QRect first = w().frameGeometry();
        for (int round = 0; round < 10; ++round) {
            if (maximised) {
                w().showMaximized();
                ASSERT_TRUE(RunUntil([&] { return w().isMaximized() && w().width() > first.width(); }, 5000));
                RunFor(100);
            }
            ASSERT_NO_FATAL_FAILURE(CloseProgram());
            ASSERT_NO_FATAL_FAILURE(Start());
            if (maximised && round % 2 == 1) {
                // Closed again without ever showing its normal size.
                RunFor(100);
                ASSERT_NO_FATAL_FAILURE(CloseProgram());
                ASSERT_NO_FATAL_FAILURE(Start());
            }
            if (maximised) {
                EXPECT_TRUE(w().isMaximized()) << "round " << round;
                w().showNormal();
                ASSERT_TRUE(RunUntil([&] { return !w().isMaximized() && w().width() < first.width() + 20; }, 5000));
                RunFor(200);
            }
            // Within a pixel of the first, frame and inner size.
            const QRect normal = w().frameGeometry();
            EXPECT_LE(std::max({std::abs(normal.x() - first.x()), std::abs(normal.y() - first.y()),
                                std::abs(normal.width() - first.width()), std::abs(normal.height() - first.height())}),
                      1)
                << (maximised ? "maximised" : "normal") << " round " << round << ": " << normal.x() << ","
                << normal.y() << " " << normal.width() << " x " << normal.height() << ", first " << first.x()
                << "," << first.y();
        }
    }
    ASSERT_NO_FATAL_FAILURE(CloseProgram());
}

TEST(WindowRestoreInX, AsOffscreen)
{
    ZELVITOR_EXPECT_PASSES_IN_X_SESSION("WindowRestore.*");
}
