/*
 * Tests VTixTerminal and its form inside a main window whose tab widget the terminal can dock
 * into. The fixture builds that window with one "General" page and a terminal owned by it. It
 * records every byte block the terminal sends. Each test sets the properties it needs and then
 * calls load(), which sets the page control, docked state and visibility, calls Loaded() and shows
 * the owner. The form's controls are then found by object name, and the tests check their
 * geometry, docking, close actions, the mode group, keys, focus, window flags and the visibility
 * of a docked page.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <csignal>
#include <memory>
#include <sys/resource.h>

#include "app/terminal.h"
#include "app/terminal_form.h"
#include "platform/qt/qt_text.h"
#include "tests/app/key_helpers.h"
#include "tests/support/qt_app.h"

using namespace KeyHelpers;

namespace {

// Each test gets a fresh owner window and terminal. The sent vector collects the data handed to
// the send callback, one string per call.
struct Fixture : ::testing::Test {
    void SetUp() override
    {
        AppWithDevices();
        owner = std::make_unique<QMainWindow>();
        owner->setObjectName("FormMain");
        pages = new QTabWidget(owner.get());
        pages->setObjectName("PageControl1");
        // The "General" page is index 0, so a docked terminal's form becomes index 1, which is
        // what the docking and tab-drag tests index.
        pages->addTab(new QWidget, "General");
        owner->setCentralWidget(pages);
        owner->resize(600, 500);
        term = std::make_unique<VTixTerminal>(owner.get());
        // The string is built from the pointer and the count n, so embedded zero bytes such as the
        // "\0\x1B" wake-up pair are kept whole.
        term->SetOnTermSendData([this](const char* d, int n) { sent.emplace_back(d, size_t(n)); });
    }
    void TearDown() override
    {
        // The terminal is destroyed while the owner window it was built with still exists.
        term.reset();
        owner.reset();
    }
    // The properties come first and Loaded() after them. Tests that need other properties (hex
    // line, taskbar, on-top) set them before calling this.
    void load(bool docked)
    {
        term->SetParentPageControl(pages);
        term->SetDocked(docked);
        term->SetVisible(true);
        term->Loaded();
        owner->show();
    }
    template <class T>
    T* control(const char* suffix)
    {
        // The names are the component name plus a suffix, so after SetName the prefix
        // "VTixTerminal1" no longer finds them.
        return term->Form()->findChild<T*>(QString("VTixTerminal1") + suffix);
    }
    QLineEdit* line() { return control<QLineEdit>("_ManualLine"); }
    QLineEdit* hex() { return control<QLineEdit>("_HexManualLine"); }
    QPlainTextEdit* pane() { return control<QPlainTextEdit>("_RichEdit"); }

    std::unique_ptr<QMainWindow> owner;
    QTabWidget* pages = nullptr;
    std::unique_ptr<VTixTerminal> term;
    std::vector<std::string> sent;
};

using TerminalWindow = Fixture;
using TerminalInput = Fixture;
using TerminalOutput = Fixture;

}  // namespace

TEST_F(TerminalWindow, ControlsCarryTheComponentsNameAndDesignedPlaces)
{
    ASSERT_NE(term->Form(), nullptr);
    EXPECT_EQ(term->Form()->objectName(), "VTixTerminal1_Form");
    EXPECT_EQ(term->Form()->windowTitle(), QString::fromUtf8("Terminál"));
    // The designed places (96 pixels per inch, a 13-pixel font), scaled
    // for this font: at least by its height, across as far as the buttons'
    // texts need.
    auto* form = static_cast<VTixTerminalForm*>(term->Form());
    const DpiFix::TTextScale x = form->ScaleX(), y = form->ScaleY();
    const DpiFix::TTextScale font = DpiFix::DesignScaleOf(form);
    // The scales are compared as fractions h/r without dividing: x.h/x.r >= font.h/font.r, so the
    // horizontal scale is at least the font's.
    EXPECT_GE(x.h * font.r, font.h * x.r);
    EXPECT_GE(y.h * font.r, font.h * y.r);
    auto place = [&](int left, int top, int width, int height, QPoint grown = QPoint()) {
        // Both edges are scaled and the size is their difference, so a rounded width or height
        // never drifts from the scaled far edge, and controls that touch in the design still
        // touch.
        const int l = DpiFix::Scaled(left, x), t = DpiFix::Scaled(top, y);
        return QRect(l, t, DpiFix::Scaled(left + width, x) - l, DpiFix::Scaled(top + height, y) - t)
            .translated(grown);
    };
    const QSize design = form->ScaledDesignSize();
    load(false);
    form->resize(design);
    // The pane ends 2 (scaled) pixels above the text line.
    QRect pane = place(0, 0, 398, 357);
    // QRect::bottom() is top + height - 1, hence the extra -1: the pane's last row lies exactly
    // the scaled 2-pixel gap above the text line's top.
    pane.setBottom(place(2, 358, 396, 21).top() - DpiFix::Scaled(2, y) - 1);
    EXPECT_EQ(this->pane()->geometry(), pane);
    EXPECT_EQ(line()->geometry(), place(2, 358, 396, 21));
    EXPECT_EQ(control<QPushButton>("_SendLinebutton")->geometry(), place(96, 388, 75, 25));
    EXPECT_EQ(control<QPushButton>("_BtnDirect")->text(), QString::fromUtf8("Přímo"));
    EXPECT_EQ(control<QPushButton>("_BtnUndock")->geometry(), place(176, 420, 75, 25));
    EXPECT_EQ(control<QLineEdit>("_DebugOutTime")->geometry(), place(258, 421, 140, 21));
    EXPECT_EQ(control<QGroupBox>("_RGroupMode")->title(), QString::fromUtf8("Režim"));
    EXPECT_EQ(control<QPushButton>("_SendLinebutton")->toolTip(), QString::fromUtf8("Odeslat s odřádkováním"));
    for (const char* b : {"_SendLinebutton", "_BtnDirect", "_Clear", "_BtnUndock"}) {
        QPushButton* button = control<QPushButton>(b);
        // Every button must be at least as wide as its size hint, so its text is not cut off at
        // this font.
        EXPECT_GE(button->width(), button->sizeHint().width()) << b;
        EXPECT_GE(button->height(), button->minimumSizeHint().height()) << b;
    }
    // Anchors: wider and taller, the pane grows, the buttons keep to the bottom left.
    term->Form()->resize(design + QSize(100, 100));
    // Growing the form by 100 in both directions grows the pane by exactly 100 each way, with its
    // origin fixed.
    EXPECT_EQ(this->pane()->geometry(), pane.adjusted(0, 0, 100, 100));
    EXPECT_EQ(control<QPushButton>("_Clear")->geometry(), place(96, 420, 75, 25, QPoint(0, 100)));
    // This time field moves down with the bottom edge and also widens by 100, so it is anchored on
    // the right as well.
    EXPECT_EQ(control<QLineEdit>("_DebugInTime")->geometry(), place(258, 389, 140, 21, QPoint(0, 100)).adjusted(0, 0, 100, 0));
    // Lower than the design: the pane has no height left, nothing lies over
    // another control.
    term->Form()->resize(design.width(), design.height() / 4);
    EXPECT_GE(this->pane()->height(), 0);
    EXPECT_LE(this->pane()->geometry().bottom(), line()->geometry().top());
    term->SetName("Other");
    // The form's object name follows the component name with the suffix "_Form".
    EXPECT_EQ(term->Form()->objectName(), "Other_Form");
}

TEST_F(TerminalWindow, HexLineShownMovesTheTextLineUp)
{
    term->SetShowHexEdit(true);
    load(false);
    auto* form = static_cast<VTixTerminalForm*>(term->Form());
    form->resize(form->ScaledDesignSize());
    EXPECT_TRUE(hex()->isVisible());
    const QRect h = hex()->geometry();
    const int gap = DpiFix::Scaled(2, form->ScaleY());
    // With the hex line shown, the text line sits one hex-line height plus the gap above it.
    EXPECT_EQ(line()->geometry(), h.translated(0, -h.height() - gap));
    EXPECT_EQ(pane()->geometry().bottom(), line()->geometry().top() - gap - 1);
    EXPECT_EQ(pane()->geometry().top(), 0);
}

TEST_F(TerminalWindow, DocksIntoThePageControlAndFloatsAgain)
{
    int drops = 0;
    // The callback runs once for each docking and receives the form; the counter checks the
    // initial dock here and the dock on close later.
    term->SetOnPageControlDockDrop([&](QWidget* f) {
        ++drops;
        EXPECT_TRUE(term->FormIs(f));
    });
    load(true);
    EXPECT_TRUE(term->GetDocked());
    ASSERT_EQ(pages->count(), 2);
    EXPECT_EQ(pages->widget(1), term->Form());
    EXPECT_EQ(drops, 1);
    auto* undock = control<QPushButton>("_BtnUndock");
    EXPECT_TRUE(undock->isEnabled());

    // Set while docked, this width takes effect when the form floats, as checked after the click.
    term->SetFormWidth(420);  // docked: the size it floats with
    undock->click();
    EXPECT_FALSE(term->GetDocked());
    EXPECT_EQ(pages->count(), 1);
    EXPECT_TRUE(term->Form()->isWindow());
    EXPECT_TRUE(term->Form()->isVisible());
    EXPECT_FALSE(undock->isEnabled());
    EXPECT_EQ(term->Form()->width(), 420);
    EXPECT_EQ(term->Form()->pos(), QPoint(500, 300));

    // Moving the floating window is remembered.
    term->Form()->move(120, 80);
    EXPECT_EQ(term->GetFormLeft(), 120);
    EXPECT_EQ(term->GetFormTop(), 80);

    // Closing it docks it back (trmcaDock) and keeps it open.
    EXPECT_FALSE(term->Form()->close());
    EXPECT_TRUE(term->GetDocked());
    EXPECT_EQ(pages->count(), 2);
    EXPECT_EQ(drops, 2);
    EXPECT_TRUE(undock->isEnabled());
    // Docking remembered where it floated.
    EXPECT_EQ(term->GetFormLeft(), 120);

    term->SetDocked(false);
    // Floating again uses the position remembered from the move before docking.
    EXPECT_EQ(term->Form()->pos(), QPoint(120, 80));
}

TEST_F(TerminalWindow, DraggingTheTabOutFloatsTheWindow)
{
    load(true);
    pages->setCurrentIndex(1);
    QTabBar* bar = pages->tabBar();
    const QPoint inTab = bar->tabRect(1).center();
    SendMouseEvent(bar, QEvent::MouseButtonPress, inTab, Qt::LeftButton, Qt::LeftButton);
    // A press in the terminal's tab followed by a 200-pixel drag downward with the left button
    // held pulls the tab out into a window.
    SendMouseEvent(bar, QEvent::MouseMove, inTab + QPoint(0, 200), Qt::NoButton, Qt::LeftButton);
    EXPECT_FALSE(term->GetDocked());
    EXPECT_EQ(pages->count(), 1);
    EXPECT_TRUE(term->Form()->isWindow());
    // A press on another tab drags nothing.
    term->SetDocked(true);
    const QPoint other = bar->tabRect(0).center();
    SendMouseEvent(bar, QEvent::MouseButtonPress, other, Qt::LeftButton, Qt::LeftButton);
    SendMouseEvent(bar, QEvent::MouseMove, other + QPoint(0, 200), Qt::NoButton, Qt::LeftButton);
    EXPECT_TRUE(term->GetDocked());
}

TEST_F(TerminalWindow, CloseActions)
{
    load(false);
    term->SetTermCloseAction(trmcaHide);
    // With the hide action the close hides the form and clears the Visible property.
    term->Form()->close();
    EXPECT_FALSE(term->Form()->isVisible());
    EXPECT_FALSE(term->GetVisible());

    term->SetVisible(true);
    term->SetTermCloseAction(trmcaFree);
    term->Form()->close();
    // The free action destroys the form through a deferred delete; flushing the posted
    // DeferredDelete events makes Form() return null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(term->Form(), nullptr);
    // Without a window everything is quietly nothing.
    term->addLine("OK", VTixTerminal_ltInLine);
    term->SetDocked(true);
    term->SendLineButtonClick();
    EXPECT_FALSE(term->Focused());
    EXPECT_TRUE(sent.empty());
}

TEST_F(TerminalWindow, ModeGroupAsksTheOwner)
{
    load(false);
    auto* group = control<QGroupBox>("_RGroupMode");
    // With no mode items the group stays hidden; SetModeItems shows it.
    EXPECT_FALSE(group->isVisible());
    std::vector<int> asked;
    term->SetOnTermWantModeChange([&](int i) { asked.push_back(i); });
    term->SetModeItems({"AT", "Data"});
    EXPECT_TRUE(group->isVisible());
    EXPECT_EQ(term->GetModeIndex(), 0);  // none selected: the first
    auto buttons = group->findChildren<QRadioButton*>();
    ASSERT_EQ(buttons.size(), 2);
    buttons[1]->click();
    // A click only reports the wanted index to the owner; the selection stays at 0 until the owner
    // sets it.
    EXPECT_EQ(asked, std::vector<int>{1});
    EXPECT_EQ(term->GetModeIndex(), 0);  // not accepted
    term->SetModeIndex(7);
    // 7 is past the last of two items and is clamped to index 1, while a negative index means none
    // (-1).
    EXPECT_EQ(term->GetModeIndex(), 1);  // clamped
    term->SetModeIndex(-5);
    EXPECT_EQ(term->GetModeIndex(), -1);
}

TEST_F(TerminalInput, TypingAtAndEnterSendsAtCr)
{
    load(true);
    pages->setCurrentIndex(1);
    line()->setFocus();
    KeyClicks(line(), "AT");
    // The hex line mirrors the text: each byte as two hex digits and a space, so "AT" becomes "41
    // 54 ".
    EXPECT_EQ(hex()->text(), "41 54 ");
    KeyClick(line(), Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "AT\r");
    EXPECT_TRUE(line()->text().isEmpty());
    // After Enter both lines are empty.
    EXPECT_TRUE(hex()->text().isEmpty());
}

TEST_F(TerminalInput, LinesMirrorEachOther)
{
    load(false);
    line()->setText(QString("AT\r"));
    EXPECT_EQ(hex()->text(), "41 54 0D ");
    hex()->setText("41 54 2B 43 53 51 3F");
    EXPECT_EQ(line()->text(), "AT+CSQ?");
    hex()->setText("x 4");  // others stand for themselves, a lone digit is a byte
    EXPECT_EQ(line()->text(), QString("x\x04"));
    // Characters are mapped to bytes through code page 1250, so ž shows as its single byte 9E, not
    // as its Unicode value.
    line()->setText(Platform::ToQString(std::string("\x9E", 1), 1250));  // ž in cp1250
    EXPECT_EQ(hex()->text(), "9E ");
}

TEST_F(TerminalInput, CtrlZIsSubNotUndoAndEscIsSent)
{
    load(false);
    KeyClicks(line(), "AT");
    // Ctrl+Z sends the line with byte 0x1A appended and no CR.
    KeyClick(line(), Qt::Key_Z, Qt::ControlModifier);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "AT\x1A");  // no CR
    KeyClicks(line(), "x");
    // Esc sends the line with 0x1B appended, and the window stays open.
    KeyClick(line(), Qt::Key_Escape);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], "x\x1B");
    EXPECT_TRUE(term->Form()->isVisible());  // Esc does not close the window
    // The pending line end is used once.
    KeyClicks(line(), "y");
    // After the Ctrl+Z and Esc sends, Enter again adds CR.
    KeyClick(line(), Qt::Key_Enter);
    EXPECT_EQ(sent.back(), "y\r");
    // Ctrl+A is the byte 1 in the line, not select-all.
    KeyClick(line(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(line()->text(), QString("\x01"));
}

TEST_F(TerminalInput, HexLineKeys)
{
    term->SetShowHexEdit(true);
    load(false);
    hex()->setFocus();
    KeyClicks(hex(), "41 54");
    KeyClick(hex(), Qt::Key_Return);  // direct: no line end
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "AT");
    KeyClicks(hex(), "41");
    KeyClick(hex(), Qt::Key_Escape);  // empties, sends nothing
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_TRUE(hex()->text().isEmpty());
    EXPECT_TRUE(line()->text().isEmpty());
}

TEST_F(TerminalInput, KeysInThePaneAndButtonsGoToTheTextLine)
{
    load(false);
    // Keys typed in the output pane land in the text line.
    KeyClicks(pane(), "AT");
    EXPECT_EQ(line()->text(), "AT");
    auto* direct = control<QPushButton>("_BtnDirect");
    // Keys typed on a button also go to the text line, and Return there sends the line with CR.
    KeyClicks(direct, "I");
    EXPECT_EQ(line()->text(), "ATI");
    KeyClick(direct, Qt::Key_Return);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "ATI\r");
    // The buttons themselves.
    line()->setText("AT");
    direct->click();
    EXPECT_EQ(sent.back(), "AT");
    // With no callback, a click on the send button still empties the line.
    term->SetOnTermSendData(nullptr);
    line()->setText("lost");
    control<QPushButton>("_SendLinebutton")->click();
    EXPECT_TRUE(line()->text().isEmpty());  // cleared even with nobody to send to
}

TEST_F(TerminalInput, FocusedFollowsTheKeyboardFocus)
{
    load(false);
    term->Form()->activateWindow();
    line()->setFocus();
    QCoreApplication::processEvents();
    // Offscreen or window-manager-free runs may never give keyboard focus, so the test is skipped
    // there.
    if (QApplication::focusWidget() != line())
        GTEST_SKIP() << "the platform gives no focus";
    EXPECT_TRUE(term->Focused());
    owner->activateWindow();
    pages->setFocus();
    QCoreApplication::processEvents();
    // The negative check only holds if the pages really took focus.
    if (QApplication::focusWidget() == pages) {
        EXPECT_FALSE(term->Focused());
    }
}

TEST_F(TerminalWindow, FloatingWindowFlagsFollowTaskbarAndOnTop)
{
    term->SetShowOnTaskbar(true);
    term->SetFormOnTop(true);
    load(false);
    EXPECT_EQ(term->Form()->parentWidget(), nullptr);  // a taskbar button of its own
    EXPECT_TRUE(term->Form()->windowFlags() & Qt::WindowStaysOnTopHint);
    term->SetShowOnTaskbar(false);
    // Turning the taskbar option off reparents the floating form to the owner, and it stays a
    // visible top-level window.
    EXPECT_EQ(term->Form()->parentWidget(), owner.get());  // the owner's window
    EXPECT_TRUE(term->Form()->isWindow());
    EXPECT_TRUE(term->Form()->isVisible());
    term->SetFormOnTop(false);
    EXPECT_FALSE(term->Form()->windowFlags() & Qt::WindowStaysOnTopHint);
    // Docked, the flags wait for the next float.
    term->SetDocked(true);
    EXPECT_FALSE(term->Form()->isWindow());
    term->SetVisible(false);
    // When docked, hiding hides the terminal's tab rather than removing it from the tab widget.
    EXPECT_FALSE(pages->isTabVisible(pages->indexOf(term->Form())));
    term->SetVisible(true);
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(term->Form())));
}

TEST_F(TerminalWindow, DockedTerminalNeverCoversTheCurrentPage)
{
    load(true);
    QApplication::processEvents();
    ASSERT_EQ(pages->count(), 2);
    QWidget* general = pages->widget(0);
    ASSERT_EQ(pages->currentWidget(), general);
    // The form is docked on a page that is not current, so it is not visible.
    EXPECT_FALSE(term->Form()->isVisible());
    term->SetVisible(true);  // shown again while another page is current
    // SetVisible(true) does not bring the docked page over the current one.
    EXPECT_FALSE(term->Form()->isVisible());
    EXPECT_TRUE(general->isVisible());
    pages->setCurrentWidget(term->Form());
    // Only making its tab current shows the form and hides the general page.
    EXPECT_TRUE(term->Form()->isVisible());
    EXPECT_FALSE(general->isVisible());
}
