// The General page's clock, alarm, power and battery groups on the real
// main window, the engine fed line by line: the clock write line, blue
// marks, the alarm edits and their write button, power items to modes,
// gauge colours, captions, languages and the page's columns.
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTabWidget>

#include "app/form_main_general.h"
#include "engine/perif_cala.h"
#include "engine/perif_cclk.h"
#include "engine/perif_power.h"
#include "engine/uniset.h"
#include "foundation/tixutils_datetime.h"
#include "platform/qt/qt_text.h"
#include "tests/app/main_window_fixture.h"
#include "translation/tixlanguage.h"
#include "widgets/check_control.h"
#include "widgets/gauge.h"
#include "widgets/image.h"
#include "widgets/image_list.h"

using namespace MainWindowTest;
using Platform::FromQString;
using Platform::ToQString;
using W = VMainWindowLink;

namespace {

// Builds a date-time by adding the encoded date to the encoded time of day, so At(2024, 3, 5, 14,
// 7, 9) is 5.3.2024 plus 14:07:09. The Try results are not checked, so a part that fails to encode
// adds 0.
Tixutils::TDateTime At(int y, int mo, int d, int h, int mi, int s, int ms = 0)
{
    Tixutils::TDateTime date = 0, time = 0;
    Tixutils::TryEncodeDate(y, mo, d, date);
    Tixutils::TryEncodeTime(h, mi, s, ms, time);
    return date + time;
}

// Drives the real main window by hand. Received lines go in through the serial receive handler,
// and what the engine sent is read from its transmit buffer, so no port or timer is needed.
struct GeneralPage : TMainWindowFixture {

    void TearDown() override
    {
        // The PC clock is reset before the base teardown so that a time frozen by PcTime does not
        // carry into the next test.
        Tixutils::SetNowFunction({});
        TMainWindowFixture::TearDown();
    }
    // The window with its engine on a closed port: nothing runs by
    // itself, the test hands the engine its lines.
    void MakeWithEngine()
    {
        // Made without starting, then given an engine. The assertion fails the test if
        // createEngine left uniset empty, since every helper below goes through it.
        Make(false);
        w().createEngine();
        ASSERT_TRUE(w().uniset);
    }
    void PcTime(Tixutils::TDateTime t)
    {
        // Freezes the PC's now at t. The lambda holds its own copy, so each call replaces the
        // earlier time.
        Tixutils::SetNowFunction([t] { return t; });
    }
    void Receive(const std::string& line)
    {
        // Each line gets CRLF appended, as the device ends its lines, and its length is passed as
        // uint16_t.
        const std::string bytes = line + "\r\n";
        w().VTSComm321ReceiveData(bytes.data(), uint16_t(bytes.size()));
    }
    // The line the engine wrote last, without its CR.
    std::string Sent()
    {
        // The view is copied into a string. Exactly one trailing CR is removed, so "AT+CCLK?\r"
        // gives "AT+CCLK?". An empty buffer gives an empty string.
        std::string tx(w().uniset->getTxBuffer().view());
        if (!tx.empty() && tx.back() == '\r')
            tx.pop_back();
        return tx;
    }
    // The Czech UTF-8 literal goes through Cz and ToQString, so accented text reaches the edit as
    // the program's own conversions would produce it.
    static void Type(QLineEdit* edit, const char* czechUtf8) { edit->setText(ToQString(Cz(czechUtf8))); }
    // Black means the Active Text role is exactly RGB 0,0,0. The tests use it as the counterpart
    // of the fixture's Blue mark.
    static bool Black(QLineEdit* edit) { return edit->palette().color(QPalette::Active, QPalette::Text) == QColor(0, 0, 0); }
    static void Focus(QWidget* w)
    {
        // A FocusIn event is delivered directly and synchronously. The widget's focus-in handling
        // therefore runs without the window being shown or activated, which lets a test tell
        // entering an edit from editing it.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &in);
    }
    // Both shortcuts need an engine: without uniset they dereference null, so they are used only
    // after MakeWithEngine.
    VPerifCALA& cala() { return w().uniset->getHandlers().cala(); }
    VPerifPower& power() { return w().uniset->getHandlers().power(); }
    // The device answers a read of its alarm.
    void AlarmRead(const std::string& info)
    {
        // Replays the full exchange the engine sees for a read: its own echo (carrying a CR before
        // the appended CRLF), the +CALA info line, then OK.
        Receive("AT+CALA?\r");
        Receive(info);
        Receive("OK");
    }
    VTixGaugePaintColors Colors(void (TFormMain::*event)(VTixGaugePaintColors&))
    {
        VTixGaugePaintColors c;
        // Each field is preset to a distinct made-up colour before the paint event runs. A field
        // that still holds its preset afterwards shows that the handler left it to the gauge, as
        // the frame checks and the unknown-signal check rely on.
        c.ForeColor = 0x123456, c.BackColor = 0x654321, c.FrameColor = 0x505050, c.FontColor = 0x111111;
        (w().*event)(c);
        return c;
    }
};

}  // namespace

// ---- The form -----------------------------------------------------------------------

TEST_F(GeneralPage, GroupsCarryTheirNamesCzechTextsAndDesignStates)
{
    // No engine is created, so every control is still in its design state.
    Make(false);
    // Each row pairs a widget pointer with its expected objectName and its design text in Czech.
    struct {
        QWidget* w;
        const char* name;
        const char* text;
    } const controls[] = {
        {w().GroupCCLK, "GroupCCLK", "Hodiny reálného času"},
        {w().BtnCCLKWrite, "BtnCCLKWrite", "Zapsat"},
        {w().BtnCCLKAsk, "BtnCCLKAsk", "Obnovit"},
        {w().BtnCCLKCurrent, "BtnCCLKCurrent", "Čas z PC"},
        {w().GroupCALA, "GroupCALA", "Alarm"},
        {w().BtnCALAWrite, "BtnCALAWrite", "Zapsat"},
        {w().BtnCALACancel, "BtnCALACancel", "Zrušit"},
        {w().GroupPowerMode, "GroupPowerMode", "Spotřeba"},
        {w().GroupCBC, "GroupCBC", "Napáječ"},
        {w().EditCCLKofs, "EditCCLKofs", "-99h 99m 99s"},
        {w().EditCALAofs, "EditCALAofs", "-99h 99m 99s"},
        {w().EditCALAtext, "EditCALAtext", "0123456789ABCDEF"},
        {w().LabelCCLKofs, "LabelCCLKofs", "Posun:"},
        {w().LabelBattery, "LabelBattery", "Baterie:"},
        {w().LabelConsumption, "LabelConsumption", "Odběr:"},
    };
    // For each row: the pointer is set, the objectName matches, and a search by that name from the
    // window finds that same widget.
    for (const auto& c : controls) {
        ASSERT_NE(c.w, nullptr) << c.name;
        EXPECT_EQ(c.w->objectName().toStdString(), c.name);
        EXPECT_EQ(w().findChild<QWidget*>(c.name), c.w) << c.name;
        std::string text;
        // The text is read from whichever accessor the widget type has. A widget of none of these
        // types would be compared as an empty string.
        if (auto* g = qobject_cast<QGroupBox*>(c.w))
            text = FromQString(g->title());
        else if (auto* b = qobject_cast<QPushButton*>(c.w))
            text = FromQString(b->text());
        else if (auto* e = qobject_cast<QLineEdit*>(c.w))
            text = FromQString(e->text());
        else if (auto* l = qobject_cast<QLabel*>(c.w))
            text = FromQString(l->text());
        // The expected text goes through Cz, the same conversion the form's texts go through.
        EXPECT_EQ(text, Cz(c.text)) << c.name;
    }
    // These controls have no fixed design text, so only their existence is checked.
    for (const char* name : {"EditCCLKtime", "EditCALAtime", "ProgressBatt", "ProgressConsumption", "LabelCBCCharger",
                             "ImageCBC"})
        EXPECT_NE(w().findChild<QWidget*>(name), nullptr) << name;

    // The power items: select items of group 0, tags 0..3.
    const TIACheckControl* items[] = {w().CheckPowerNormal, w().CheckPowerSleep, w().CheckPowerAlarmed,
                                      w().CheckPowerDown};
    // Captions are listed in tag order, because the loop index stands for both the expected tag
    // and the caption.
    const char* captions[] = {"Normální", "Spánek", "Odhlášený", "Vypnutý"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(items[i]->Tag(), i);
        EXPECT_EQ(items[i]->ControlType(), iacctSelect);
        EXPECT_EQ(items[i]->Style(), iaccsStyleWin);
        EXPECT_EQ(items[i]->GroupIndex(), 0u);
        EXPECT_EQ(items[i]->Text(), Cz(captions[i]));
        EXPECT_EQ(items[i]->parentWidget(), w().GroupPowerMode);
    }
    // The item for the alarmed mode starts disabled at design time, while the normal-mode item is
    // enabled.
    EXPECT_FALSE(w().CheckPowerAlarmed->isEnabled());
    EXPECT_TRUE(w().CheckPowerNormal->isEnabled());

    // Design states and values.
    EXPECT_FALSE(w().EditCCLKtime->isEnabled());
    // The alarm group is off at design time. WA_ForceDisabled shows the time edit was disabled on
    // its own as well, not just through its group.
    EXPECT_FALSE(w().GroupCALA->isEnabled());
    EXPECT_TRUE(w().EditCALAtime->testAttribute(Qt::WA_ForceDisabled));
    // 16 matches the length of the sample design text "0123456789ABCDEF".
    EXPECT_EQ(w().EditCALAtext->maxLength(), 16);
    // The design colours match the high-charge case of the colour test for the battery and the
    // high-current case for consumption.
    EXPECT_EQ(w().ProgressBatt->Units(), " %");
    EXPECT_EQ(w().ProgressBatt->ForeColor(), clLime);
    EXPECT_EQ(w().ProgressBatt->BackColor(), clGreen);
    EXPECT_EQ(w().ProgressBatt->FontColor(), clPurple);
    EXPECT_EQ(w().ProgressConsumption->Units(), " mA");
    EXPECT_EQ(w().ProgressConsumption->ForeColor(), clRed);
    EXPECT_EQ(w().ProgressConsumption->BackColor(), clMaroon);
    EXPECT_EQ(w().ProgressConsumption->FontColor(), clNavy);
    ASSERT_NE(w().ImageCBC->ImageList(), nullptr);
    // Holds one image for each charger state the image index can select.
    EXPECT_EQ(w().ImageCBC->ImageList()->Count(), 7) << "a picture for each charger state";
}

TEST_F(GeneralPage, TheEngineWritesTheRealControls)
{
    // The engine's handlers write their initial unknown states into the controls as soon as it is
    // created.
    MakeWithEngine();
    // The handlers start with the clock and alarm unknown: groups off,
    // edits emptied, captions grey.
    EXPECT_FALSE(w().GroupCCLK->isEnabled());
    EXPECT_FALSE(w().BtnCCLKWrite->isEnabled());
    EXPECT_TRUE(w().EditCCLKofs->text().isEmpty());
    EXPECT_TRUE(w().EditCALAtext->text().isEmpty());
    EXPECT_FALSE(w().GroupCBC->isEnabled());
    // Reading the caption colour needs the form's own group box type, which the cast assumes
    // GroupCCLK is.
    EXPECT_EQ(static_cast<TFormMainGroupBox*>(w().GroupCCLK)->CaptionColor(), clGrayText);
    // The power items are also checked through the link interface's ids, and they agree with the
    // design states.
    EXPECT_TRUE(w().isEnabled(W::CheckPowerNormal));
    EXPECT_FALSE(w().isEnabled(W::CheckPowerAlarmed));

    // A caption colour is the caption's alone: the children keep theirs.
    const QColor labelText = w().LabelCALAtime->palette().color(QPalette::WindowText);
    // Only the caption changes colour. The label's WindowText and the two groups' buttons,
    // compared with each other, keep what they had.
    w().setFontColor(W::GroupCALA, clRed);
    EXPECT_EQ(static_cast<TFormMainGroupBox*>(w().GroupCALA)->CaptionColor(), clRed);
    EXPECT_EQ(w().LabelCALAtime->palette().color(QPalette::WindowText), labelText);
    EXPECT_EQ(w().BtnCALAWrite->palette(), w().BtnCCLKWrite->palette());

    // A clock answer turns the group on and fills the offset.
    PcTime(At(2024, 3, 5, 14, 7, 9));
    // The device is 15:07:09 against the PC's 14:07:09, so the offset edit shows 3600 s as "1h".
    // The "+04" is kept as the zone suffix.
    Receive("+CCLK: \"24/03/05,15:07:09+04\"");
    EXPECT_TRUE(w().GroupCCLK->isEnabled());
    EXPECT_TRUE(w().BtnCCLKCurrent->isEnabled());
    EXPECT_EQ(FromQString(w().EditCCLKofs->text()), "1h");
    EXPECT_EQ(static_cast<TFormMainGroupBox*>(w().GroupCCLK)->CaptionColor(), clWindowText);
    // The time edit is filled on a tick, not on the answer itself. It shows day.month.year without
    // leading zeros.
    w().uniset->tick(Platform::GetTickCount());
    EXPECT_EQ(FromQString(w().EditCCLKtime->text()), "5.3.2024 15:07:09");
}

// ---- Clock ----------------------------------------------------------------------------

TEST_F(GeneralPage, ClockWriteIsPcTimePlusTheOffsetWithTheZoneSuffix)
{
    MakeWithEngine();
    PcTime(At(2024, 3, 5, 14, 7, 9));
    Receive("+CCLK: \"24/03/05,14:07:09+04\"");
    ASSERT_EQ(w().uniset->getHandlers().cclk().timeZoneSuffix(), "+04");

    // -1h 30m is -5400 s, so 14:07:09 becomes 12:37:09, with "+04" appended after the seconds.
    w().EditCCLKofs->setText("-1h 30m");
    EXPECT_TRUE(Black(w().EditCCLKofs));
    w().BtnCCLKWrite->click();
    EXPECT_EQ(Sent(), "AT+CCLK=\"24/03/05,12:37:09+04\"");

    // The milliseconds are dropped, not rounded.
    PcTime(At(2024, 3, 5, 14, 7, 9, 999));
    // The PC time is 14:07:09.999, yet the written seconds stay at 09.
    w().BtnCCLKWrite->click();
    EXPECT_EQ(Sent(), "AT+CCLK=\"24/03/05,12:37:09+04\"");

    // "Čas z PC": the offset becomes "0s", the PC's time is written.
    w().BtnCCLKCurrent->click();
    // "Čas z PC" resets the offset edit and writes at once, with no separate press of "Zapsat".
    EXPECT_EQ(FromQString(w().EditCCLKofs->text()), "0s");
    EXPECT_EQ(Sent(), "AT+CCLK=\"24/03/05,14:07:09+04\"");

    // Across midnight and the year; a number without a letter after
    // minutes counts as seconds.
    PcTime(At(1999, 12, 31, 23, 59, 0));
    // 23:59:00 plus 90 s crosses into 2000-01-01 00:00:30, and the year is written as two digits,
    // "00".
    w().EditCCLKofs->setText("1m 30");
    EXPECT_TRUE(Black(w().EditCCLKofs));
    w().BtnCCLKWrite->click();
    EXPECT_EQ(Sent(), "AT+CCLK=\"00/01/01,00:00:30+04\"");

    // "Obnovit" asks the device.
    w().BtnCCLKAsk->click();
    // "Obnovit" only sends the query; the answer would arrive through Receive.
    EXPECT_EQ(Sent(), "AT+CCLK?");
}

TEST_F(GeneralPage, AnOffsetThatDoesNotReadIsBlueAndStillWritten)
{
    MakeWithEngine();
    PcTime(At(2024, 3, 5, 14, 7, 9));
    // A clock without a time zone: no suffix.
    Receive("+CCLK: \"24/03/05,14:07:09\"");
    ASSERT_TRUE(w().BtnCCLKWrite->isEnabled());
    // "1h 30" is marked as not readable, yet the write still uses 3630 s: 14:07:09 plus 1:00:30
    // gives 15:07:39. Compare "1m 30", which reads cleanly.
    w().EditCCLKofs->setText("1h 30");
    EXPECT_TRUE(Blue(w().EditCCLKofs));
    w().BtnCCLKWrite->click();
    EXPECT_EQ(Sent(), "AT+CCLK=\"24/03/05,15:07:39\"") << "3630 s";
    w().EditCCLKofs->setText("2d");
    EXPECT_TRUE(Black(w().EditCCLKofs));
    // A letter the offset parser does not accept here turns the edit blue, and a valid offset
    // afterwards turns it back to black.
    w().EditCCLKofs->setText("1R");
    EXPECT_TRUE(Blue(w().EditCCLKofs)) << "years are no unit here";
    w().EditCCLKofs->setText("-1h 30m");
    EXPECT_TRUE(Black(w().EditCCLKofs));
}

TEST_F(GeneralPage, WithoutAnEngineOnlyTheOffsetIsMarked)
{
    // Without an engine, only the offset marking works; every other handler must just return.
    Make(false);
    ASSERT_FALSE(w().uniset);
    w().EditCCLKofs->setText("abc");
    EXPECT_TRUE(Blue(w().EditCCLKofs));
    w().EditCCLKofs->setText("5m");
    EXPECT_TRUE(Black(w().EditCCLKofs));
    // Nothing to send with, nothing to hand the alarm to: no crash.
    w().BtnCCLKWrite->click();
    // The handlers are called directly rather than through buttons, so they run even where a
    // disabled button would ignore a click.
    w().BtnCCLKAskClick();
    w().BtnCCLKCurrentClick();
    w().BtnCALAWriteClick();
    w().BtnCALACancelClick();
    w().CheckPowerXClick(w().CheckPowerSleep);
    w().EditCALAtextChange();
    // Cancel still writes "-1d" into the duration edit when no engine is present.
    EXPECT_EQ(FromQString(w().EditCALAofs->text()), "-1d");
}

// ---- Alarm ----------------------------------------------------------------------------

TEST_F(GeneralPage, AlarmTextIsBlueUntilItEqualsTheDevicesText)
{
    MakeWithEngine();
    PcTime(At(2024, 3, 5, 14, 0, 0));
    // With the PC at 14:00, the alarm at 16:00 shows as "2h". The time is written day.month.year,
    // the device's yy/MM/dd turned around.
    AlarmRead("+CALA: \"24/03/05,16:00:00\",0,0,\"Vstavat\"");
    ASSERT_EQ(cala().getState(), 2);
    EXPECT_TRUE(w().GroupCALA->isEnabled());
    EXPECT_EQ(FromQString(w().EditCALAtime->text()), "5.3.2024 16:00:00");
    EXPECT_EQ(FromQString(w().EditCALAofs->text()), "2h");
    EXPECT_EQ(FromQString(w().EditCALAtext->text()), "Vstavat");
    EXPECT_TRUE(Black(w().EditCALAtext));

    // The text is compared exactly with the device's text: accents, an added character or a
    // different letter case all mark it blue.
    Type(w().EditCALAtext, "Vstávat!");
    EXPECT_TRUE(Blue(w().EditCALAtext));
    Type(w().EditCALAtext, "vstavat");
    EXPECT_TRUE(Blue(w().EditCALAtext)) << "letter case counts";
    Type(w().EditCALAtext, "Vstavat");
    EXPECT_TRUE(Black(w().EditCALAtext));
}

TEST_F(GeneralPage, CancelPutsADayInThePastAndRequestsTheWrite)
{
    MakeWithEngine();
    PcTime(At(2024, 3, 5, 14, 0, 0));
    // Set up with a readable alarm two hours ahead and its text, so the write button starts
    // enabled and no write is pending.
    AlarmRead("+CALA: \"24/03/05,16:00:00\",0,0,\"Vstavat\"");
    ASSERT_TRUE(w().BtnCALAWrite->isEnabled());
    ASSERT_FALSE(cala().isWriteRequested());

    w().BtnCALACancel->click();
    // -1d is -86400 s, and the duration now leads the time edit.
    EXPECT_EQ(FromQString(w().EditCALAofs->text()), "-1d");
    EXPECT_EQ(cala().getRelSeconds(), -86400);
    EXPECT_TRUE(cala().relativeLeads());
    // The button turns off because a past alarm with a text does not qualify, yet Cancel requests
    // the write anyway.
    EXPECT_FALSE(w().BtnCALAWrite->isEnabled()) << "a past alarm with a text";
    EXPECT_TRUE(cala().isWriteRequested()) << "requested all the same";
    // The time edit follows the duration.
    EXPECT_EQ(FromQString(w().EditCALAtime->text()), "4.3.2024 14:00:00");

    // Pressed again with the same text in the edit: still a request.
    cala().requestWrite();
    Receive("AT+CALA=\"24/03/04,14:00:00\",0,0\r");
    Receive("OK");
    ASSERT_FALSE(cala().isWriteRequested());
    // "-1d" is already in the edit, so setting it again changes nothing, yet Cancel still raises a
    // request.
    w().BtnCALACancel->click();
    EXPECT_TRUE(cala().isWriteRequested());
    EXPECT_EQ(cala().getRelSeconds(), -86400);
}

TEST_F(GeneralPage, TheWriteButtonFollowsTheDurationAndTheText)
{
    MakeWithEngine();
    PcTime(At(2024, 3, 5, 14, 0, 0));
    AlarmRead("+CALA: \"24/03/05,16:00:00\",0,0,\"Vstavat\"");

    // With a text present, the duration must be at least 1 s for the button to enable: -5m, 0s and
    // -1s turn it off, 1s turns it on.
    w().EditCALAofs->setText("-5m");
    EXPECT_FALSE(w().BtnCALAWrite->isEnabled());
    // An empty text may be written at any time (it clears the text).
    w().EditCALAtext->setText("");
    EXPECT_TRUE(w().BtnCALAWrite->isEnabled());
    w().EditCALAofs->setText("0s");
    EXPECT_TRUE(w().BtnCALAWrite->isEnabled());
    w().EditCALAtext->setText("x");
    EXPECT_FALSE(w().BtnCALAWrite->isEnabled());
    w().EditCALAofs->setText("1s");
    EXPECT_TRUE(w().BtnCALAWrite->isEnabled());
    w().EditCALAofs->setText("-1s");
    EXPECT_FALSE(w().BtnCALAWrite->isEnabled());
    // A duration that does not read (it leads) writes nothing.
    w().EditCALAofs->setText("1h 30");
    EXPECT_TRUE(Blue(w().EditCALAofs));
    EXPECT_FALSE(w().BtnCALAWrite->isEnabled());
    w().EditCALAofs->setText("1h");
    EXPECT_TRUE(w().BtnCALAWrite->isEnabled());
    w().EditCALAofs->setText("1h 30");
    EXPECT_FALSE(w().BtnCALAWrite->isEnabled());
    w().EditCALAofs->setText("1h");
    // The write button asks the handler.
    w().BtnCALAWrite->click();
    EXPECT_TRUE(cala().isWriteRequested());
}

TEST_F(GeneralPage, AlarmEditsLeadWhenEditedAndDoNotFeedTheHandlersValuesBack)
{
    MakeWithEngine();
    PcTime(At(2024, 3, 5, 14, 0, 0));
    // The read alarm has an empty text, so the text plays no part in this test.
    AlarmRead("+CALA: \"24/03/05,16:00:00\",0,0,\"\"");

    // Focusing the duration edit alone does not hand it the lead.
    Focus(w().EditCALAofs);
    EXPECT_FALSE(cala().relativeLeads()) << "entered, not edited";

    // A typed day-month-year time: the duration follows, and the
    // handler's own writing of it does not make the duration lead.
    w().EditCALAtime->setText("6.3.2024 14:00:30");
    EXPECT_TRUE(Black(w().EditCALAtime));
    EXPECT_EQ(cala().getRelSeconds(), 86430);
    EXPECT_FALSE(cala().relativeLeads());
    EXPECT_EQ(FromQString(w().EditCALAofs->text()), "1d 30s");
    w().uniset->tick(Platform::GetTickCount());
    EXPECT_FALSE(cala().relativeLeads());
    // Slashes, as the English texts write it.
    w().EditCALAtime->setText("06/03/2024 15:00:00");
    EXPECT_EQ(cala().getRelSeconds(), 90000);

    // A time that does not read is blue; the duration edit leads no more.
    w().EditCALAofs->setText("2h");
    EXPECT_TRUE(cala().relativeLeads());
    EXPECT_EQ(FromQString(w().EditCALAtime->text()), "5.3.2024 16:00:00") << "written by the handler";
    EXPECT_TRUE(cala().relativeLeads()) << "the handler's write is not fed back";
    // An unreadable time still takes the lead from the duration, and the last good 7200 s is kept.
    w().EditCALAtime->setText("tomorrow");
    EXPECT_TRUE(Blue(w().EditCALAtime));
    EXPECT_FALSE(cala().relativeLeads());
    EXPECT_EQ(cala().getRelSeconds(), 7200) << "kept";
    // An unreadable duration takes the lead back in the same way, again keeping 7200 s.
    w().EditCALAofs->setText("nonsense");
    EXPECT_TRUE(Blue(w().EditCALAofs));
    EXPECT_TRUE(cala().relativeLeads());
    EXPECT_EQ(cala().getRelSeconds(), 7200);
}

TEST_F(GeneralPage, AlarmTextsShownLateAreTheHandlersNotTheUsers)
{
    MakeWithEngine();
    w().resize(800, 600);
    // The window is shown, so that whether the General page is visible decides when its edits are
    // refreshed.
    w().show();
    w().PageControl1->setCurrentWidget(w().SheetGeneral);
    PcTime(At(2024, 3, 5, 14, 0, 0));
    AlarmRead("+CALA: \"24/03/05,16:00:00\",0,0,\"\"");
    ASSERT_EQ(FromQString(w().EditCALAofs->text()), "2h");

    // Behind another page the time left runs on; the edits show it later.
    w().PageControl1->setCurrentWidget(w().SheetCalls);
    const uint32_t t0 = Platform::GetTickCount();
    for (int second = 1; second <= 3; ++second) {
        PcTime(At(2024, 3, 5, 14, 0, second));
        w().uniset->tick(t0 + 1100 * uint32_t(second));
    }
    // 7200 - 3 = 7197 s in the handler, but the hidden edit still shows "2h".
    EXPECT_EQ(cala().getRelSeconds(), 7197);
    EXPECT_EQ(FromQString(w().EditCALAofs->text()), "2h") << "held back";
    // Shown a minute later: neither the mode nor the alarm moves.
    PcTime(At(2024, 3, 5, 14, 1, 3));
    w().PageControl1->setCurrentWidget(w().SheetGeneral);
    EXPECT_EQ(FromQString(w().EditCALAofs->text()), "1h 59m 57s");
    EXPECT_FALSE(cala().relativeLeads());
    EXPECT_EQ(cala().getRelSeconds(), 7197);
    EXPECT_EQ(FromQString(w().EditCALAtime->text()), "5.3.2024 16:00:00");
}

// ---- Power ------------------------------------------------------------------------------

TEST_F(GeneralPage, PowerItemsWantModesByTheirTags)
{
    MakeWithEngine();
    // No mode is wanted until an item is chosen.
    ASSERT_EQ(power().getWantedMode(), 0);
    // "Normální" clicked (the click event the item raises).
    TIACheckControl* normal = w().CheckPowerNormal;
    // The click is raised through the item's OnClick callback, as the control itself would do it.
    ASSERT_TRUE(normal->OnClick);
    normal->OnClick(normal);
    EXPECT_EQ(power().getWantedMode(), 1);
    EXPECT_TRUE(normal->Checked());

    // Tags 1, 2, 3 and 0 map to modes 3, 7, 5 and 1. The list ends on Normal, so every item is
    // both chosen and cleared at least once.
    const std::pair<TIACheckControl*, int> expected[] = {
        {w().CheckPowerSleep, 3}, {w().CheckPowerAlarmed, 7}, {w().CheckPowerDown, 5}, {w().CheckPowerNormal, 1}};
    for (const auto& [item, mode] : expected) {
        w().CheckPowerXClick(item);
        EXPECT_EQ(power().getWantedMode(), mode) << item->objectName().toStdString();
        // The wanted item is checked, the others not.
        for (TIACheckControl* other : {w().CheckPowerNormal, w().CheckPowerSleep, w().CheckPowerAlarmed,
                                       w().CheckPowerDown})
            EXPECT_EQ(other->Checked(), other == item) << other->objectName().toStdString();
    }

    // The item already wanted: nothing is redrawn.
    w().CheckPowerXClick(w().CheckPowerSleep);
    // The field colour is set by hand after Sleep is already wanted. It survives a second click,
    // which shows that choosing the wanted item again changes nothing.
    w().CheckPowerSleep->SetCheckFieldColor2(clRed);
    w().CheckPowerXClick(w().CheckPowerSleep);
    EXPECT_EQ(power().getWantedMode(), 3);
    EXPECT_EQ(w().CheckPowerSleep->CheckFieldColor2(), clRed);

    // Another tag is no power item.
    TIACheckControl stray(w().GroupPowerMode);
    // Tags 4 and -1 fall outside 0..3, and the wanted mode stays at 3.
    stray.SetTag(4);
    w().CheckPowerXClick(&stray);
    stray.SetTag(-1);
    w().CheckPowerXClick(&stray);
    EXPECT_EQ(power().getWantedMode(), 3);
}

// ---- Gauges -----------------------------------------------------------------------------

TEST_F(GeneralPage, BatteryAndConsumptionColoursByValue)
{
    Make(false);
    // With no engine, the group and gauges are enabled by hand, and the consumption scale is set
    // to 5000 as the device run shows it.
    w().GroupCBC->setEnabled(true);
    w().ProgressBatt->setEnabled(true);
    w().ProgressConsumption->setEnabled(true);
    w().ProgressConsumption->SetMaxValue(5000);
    struct Case {
        int value;
        TColor fore, back, text;
    };
    // Battery colours: up to 20 red, 21 to 60 yellow, 61 and above lime. Each band's background
    // and text colour change together with it.
    for (const Case& c : {Case{0, clRed, clMaroon, clNavy}, Case{20, clRed, clMaroon, clNavy},
                          Case{21, clYellow, clOlive, clBlue}, Case{60, clYellow, clOlive, clBlue},
                          Case{61, clLime, clGreen, clPurple}, Case{100, clLime, clGreen, clPurple}}) {
        w().ProgressBatt->SetProgress(c.value);
        const VTixGaugePaintColors k = Colors(&TFormMain::ProgressBattGetColors);
        EXPECT_EQ(k.ForeColor, c.fore) << "battery " << c.value;
        EXPECT_EQ(k.BackColor, c.back) << "battery " << c.value;
        EXPECT_EQ(k.FontColor, c.text) << "battery " << c.value;
        // The frame keeps the preset sentinel, so the battery event never sets it while enabled.
        EXPECT_EQ(k.FrameColor, TColor(0x505050)) << "the frame is the gauge's";
    }
    // Consumption runs the other way: up to 20 lime, 21 to 600 yellow, 601 and above red.
    for (const Case& c : {Case{0, clLime, clGreen, clPurple}, Case{20, clLime, clGreen, clPurple},
                          Case{21, clYellow, clOlive, clBlue}, Case{600, clYellow, clOlive, clBlue},
                          Case{601, clRed, clMaroon, clNavy}, Case{5000, clRed, clMaroon, clNavy}}) {
        w().ProgressConsumption->SetProgress(c.value);
        const VTixGaugePaintColors k = Colors(&TFormMain::ProgressConsumptionGetColors);
        EXPECT_EQ(k.ForeColor, c.fore) << "consumption " << c.value;
        EXPECT_EQ(k.BackColor, c.back) << "consumption " << c.value;
        EXPECT_EQ(k.FontColor, c.text) << "consumption " << c.value;
    }

    // Disabled gauge, or disabled group: grey frame, button face, no text.
    auto greyed = [](const VTixGaugePaintColors& k) {
        return k.FrameColor == clGray && k.ForeColor == clBtnFace && k.BackColor == clBtnFace &&
               k.FontColor == clNone;
    };
    // Disabling one gauge greys only that gauge, while disabling the group greys both.
    w().ProgressBatt->setEnabled(false);
    EXPECT_TRUE(greyed(Colors(&TFormMain::ProgressBattGetColors)));
    EXPECT_FALSE(greyed(Colors(&TFormMain::ProgressConsumptionGetColors)));
    w().ProgressBatt->setEnabled(true);
    w().GroupCBC->setEnabled(false);
    EXPECT_TRUE(greyed(Colors(&TFormMain::ProgressBattGetColors)));
    EXPECT_TRUE(greyed(Colors(&TFormMain::ProgressConsumptionGetColors)));

    // Painted: a disabled gauge shows the button face and no text.
    w().show();
    // The group is still disabled here, so the grabbed picture should show the greyed gauge.
    RunFor(50);
    const QImage picture = w().ProgressBatt->grab().toImage();
    const QColor face = Platform::ToQColor(clBtnFace);
    // The centre pixel has the button face colour. More grey pixels than one row's width indicate
    // a frame drawn around the gauge.
    EXPECT_EQ(picture.pixelColor(picture.width() / 2, picture.height() / 2), face);
    int frame = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            frame += picture.pixelColor(x, y) == Platform::ToQColor(clGray);
    EXPECT_GT(frame, picture.width()) << "a grey frame";
}

TEST_F(GeneralPage, SignalGaugeColoursByValue)
{
    // Signal values come in through +CSQ answers handled by the engine, not set on the gauge
    // directly.
    MakeWithEngine();
    struct Case {
        int rssi;
        TColor fore, back;
    };
    // Strength bands: 0 to 5 red, 6 to 25 yellow, 26 to 31 lime.
    for (const Case& c : {Case{0, clRed, clMaroon}, Case{5, clRed, clMaroon}, Case{6, clYellow, clOlive},
                          Case{25, clYellow, clOlive}, Case{26, clLime, clGreen}, Case{31, clLime, clGreen}}) {
        Receive("+CSQ: " + std::to_string(c.rssi) + ",0");
        ASSERT_EQ(w().GaugeSigStr->Progress(), c.rssi);
        const VTixGaugePaintColors k = Colors(&TFormMain::GaugeSigStrGetColors);
        EXPECT_EQ(k.ForeColor, c.fore) << "strength " << c.rssi;
        EXPECT_EQ(k.BackColor, c.back) << "strength " << c.rssi;
    }
    // Quality: the gauge shows 7 minus the bit-error rate.
    struct Q {
        int ber;
        TColor fore, back;
    };
    // A bit-error rate b gives the gauge 7 - b, so rates of 7 and 6 (values 0 and 1) are red, 5 to
    // 2 yellow, and 1 and 0 (values 6 and 7) lime.
    for (const Q& q : {Q{7, clRed, clMaroon}, Q{6, clRed, clMaroon}, Q{5, clYellow, clOlive}, Q{2, clYellow, clOlive},
                       Q{1, clLime, clGreen}, Q{0, clLime, clGreen}}) {
        Receive("+CSQ: 20," + std::to_string(q.ber));
        ASSERT_EQ(w().GaugeSigQual->Progress(), 7 - q.ber);
        const VTixGaugePaintColors k = Colors(&TFormMain::GaugeSigQualGetColors);
        EXPECT_EQ(k.ForeColor, q.fore) << "quality " << 7 - q.ber;
        EXPECT_EQ(k.BackColor, q.back) << "quality " << 7 - q.ber;
    }
    // Unknown: the empty part is the button face, the filled part the gauge's.
    Receive("+CSQ: 99,99");
    VTixGaugePaintColors k = Colors(&TFormMain::GaugeSigStrGetColors);
    EXPECT_EQ(k.BackColor, clBtnFace);
    EXPECT_EQ(k.ForeColor, TColor(0x123456));
}

// ---- Port lines ---------------------------------------------------------------------------

TEST_F(GeneralPage, TheCarrierLampIgnoresDsr)
{
    Make(false);
    // The simulator is started with its lines passed through, so the carrier and DSR reach the
    // window's lamp.
    StartSim(ModemSim::TProfile::Builtin("tc35"), true);
    OpenOnSim();
    sim->SetCarrier(true);
    // tick runs on every poll, because the lamp is refreshed only there.
    ASSERT_TRUE(RunUntil([&] { w().tick(); return w().CheckDCD->Checked(); }, 5000));
    // DSR falls and rises while the carrier stays: the lamp stays on.
    sim->ModemLines().SetDeviceLines(Serial::MS_RLSD_ON);
    RunFor(200);
    w().tick();
    EXPECT_TRUE(w().CheckDCD->Checked());
    sim->ModemLines().SetDeviceLines(Serial::MS_RLSD_ON | Serial::MS_DSR_ON);
    RunFor(200);
    w().tick();
    EXPECT_TRUE(w().CheckDCD->Checked());
    // DSR on without a carrier: off.
    sim->ModemLines().SetDeviceLines(Serial::MS_DSR_ON);
    ASSERT_TRUE(RunUntil([&] { w().tick(); return !w().CheckDCD->Checked(); }, 5000));
    RunFor(200);
    w().tick();
    EXPECT_FALSE(w().CheckDCD->Checked());
}

// ---- Languages and layout ------------------------------------------------------------------

TEST_F(GeneralPage, EnglishTextsAndAlignedCaptions)
{
    Make(false);
    w().VTixLanguage1->SetCurrLanguage("English");
    RunFor(100);
    // The group title is trimmed because the caption may carry padding around its text.
    EXPECT_EQ(FromQString(w().GroupCCLK->title().trimmed()), "Real-time clock");
    EXPECT_EQ(FromQString(w().LabelCCLKofs->text()), "Offset:");
    EXPECT_EQ(FromQString(w().LabelCALAofs->text()), "In:");
    EXPECT_EQ(FromQString(w().LabelConsumption->text()), "Current:");
    EXPECT_EQ(w().CheckPowerSleep->Text(), "Sleep");
    // The offset tooltip includes "-1h 30m" as an example of the duration syntax.
    EXPECT_NE(FromQString(w().EditCCLKofs->toolTip()).find("-1h 30m"), std::string::npos);

    w().resize(640, 600);
    w().PageControl1->setCurrentWidget(w().SheetGeneral);
    w().show();
    RunFor(200);
    // The edits and gauges of the three groups start at one column.
    const int x = w().EditCCLKofs->x();
    EXPECT_EQ(w().EditCALAofs->x(), x);
    EXPECT_EQ(w().ProgressBatt->x(), x);
    w().VTixLanguage1->SetCurrLanguage(Cz("Česky"));
    RunFor(200);
    EXPECT_EQ(FromQString(w().LabelCCLKofs->text()), "Posun:");
    EXPECT_EQ(w().EditCALAofs->x(), w().EditCCLKofs->x());
    EXPECT_EQ(w().ProgressBatt->x(), w().EditCCLKofs->x());
}

TEST_F(GeneralPage, TwoColumnsWhenThereIsRoomOneOtherwise)
{
    Make(false);
    // At 640 px wide, the clock and alarm groups sit side by side, and the power and battery
    // groups share one row below them.
    w().resize(640, 600);
    w().PageControl1->setCurrentWidget(w().SheetGeneral);
    w().show();
    RunFor(200);
    EXPECT_EQ(w().GroupCCLK->y(), w().GroupCALA->y());
    EXPECT_EQ(w().GroupPowerMode->y(), w().GroupCBC->y());
    EXPECT_GT(w().GroupCALA->x(), w().GroupCCLK->x());

    // At the minimum size the four groups stack in one column, and the page's content is no wider
    // than the scroll viewport.
    w().resize(w().minimumSize());
    RunFor(200);
    EXPECT_EQ(w().GroupCALA->x(), w().GroupCCLK->x());
    EXPECT_GT(w().GroupCALA->y(), w().GroupCCLK->y());
    EXPECT_GT(w().GroupPowerMode->y(), w().GroupCALA->y());
    EXPECT_GT(w().GroupCBC->y(), w().GroupPowerMode->y());
    EXPECT_LE(w().ScrollGeneral->widget()->width(), w().ScrollGeneral->viewport()->width());

    // At 700 px the two columns return.
    w().resize(700, 600);
    RunFor(200);
    EXPECT_EQ(w().GroupCCLK->y(), w().GroupCALA->y());
}
