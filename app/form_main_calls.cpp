// The calls page: the eight call rows the call handler fills, the answer
// and hang-up buttons, the outgoing-call group, the other station of a
// data call, and the hidden test controls that feed hand-made input into
// the receive path.
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "app/form_helpers.h"
#include "app/form_main.h"
#include "app/radio_group.h"
#include "engine/perif_calls.h"
#include "engine/uniset.h"
#include "foundation/qt/dpi_fix.h"
#include "platform/qt/qt_text.h"
#include "platform/tick.h"
#include "serial/vtscomm32.h"
#include "widgets/image.h"
#include "widgets/image_list.h"
#include "widgets/widget_pictures.h"

using FormHelpers::Button;
using FormHelpers::Cz;
using FormHelpers::Label;
using FormHelpers::Named;
using Platform::FromQString;
using Platform::ToQString;

namespace {

// The rows' column positions and widths, and their height and spacing,
// as designed (scaled for the font, pictures excepted).
constexpr int RowLeft[5] = {8, 24, 48, 72, 232};
// Columns 3 and 4 end at 72+152=224 and 232+152=384 design units; the spacer in buildCallsPage
// reserves room up to that right edge.
constexpr int RowWidth[5] = {16, 16, 16, 152, 152};
constexpr int RowHeight = 16;
// Controls are RowHeight tall and rows RowPitch apart, leaving a 4-unit gap. Row i's top is RowTop
// + i*RowPitch, so row 3 sits at 64 units before scaling.
constexpr int RowPitch = 20;
constexpr int RowTop = 4;

// Every text column of a row uses this label: left-aligned, transparent over the page, and plain
// text, so numbers and states are never read as markup.
QLabel* RowLabel(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    l->setAttribute(Qt::WA_TranslucentBackground);
    l->setTextFormat(Qt::PlainText);
    return l;
}

}  // namespace

void TFormMain::buildCallsPage()
{
    // The image lists are built before any row exists because createCallRows hands them to each
    // row's images through get().
    ImageListCallStates = Widgets::MakeCallStateImageList();
    ImageListCallTypes = Widgets::MakeCallTypeImageList();

    auto* page = new QVBoxLayout(SheetCalls);
    page->setContentsMargins(8, 4, 8, 8);
    page->setSpacing(6);
    // The call rows stand above the layout, at fixed places that it keeps
    // free.
    const DpiFix::TTextScale scale = DpiFix::DesignScaleOf(SheetCalls);
    // The width is the last column's right edge (384 units, scaled) less the page's left margin of
    // 8. The height is RowTop plus eight pitches (164 units, scaled), so eight rows fit above
    // everything the layout places.
    page->addSpacerItem(new QSpacerItem(DpiFix::Scaled(RowLeft[4] + RowWidth[4], scale) - 8,
                                        DpiFix::Scaled(RowTop + 8 * RowPitch, scale), QSizePolicy::Fixed,
                                        QSizePolicy::Fixed));
    // The stretch pushes the call group, the buttons and the test row to the bottom of the page,
    // below the reserved rows.
    page->addStretch(1);

    GroupBoxCall = Named(new QGroupBox(Cz("Odchoz\xED vol\xE1n\xED"), SheetCalls), "GroupBoxCall");
    auto* group = new QHBoxLayout(GroupBoxCall);
    group->setContentsMargins(8, 4, 8, 4);
    group->setSpacing(8);
    LabelOutPhone = Label(GroupBoxCall, "LabelOutPhone", "Telefonn\xED \xE8\xEDslo:");
    LabelOutPhone->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    EditNumber = Named(new QLineEdit(GroupBoxCall), "EditNumber");
    EditNumber->setMinimumWidth(137);
    // With the buddy set, the label's mnemonic moves focus to the number field.
    LabelOutPhone->setBuddy(EditNumber);
    RGroupCallType = Named(new TRadioGroup(Cz("Typ"), GroupBoxCall), "RGroupCallType");
    RGroupCallType->SetColumns(2);
    RGroupCallType->SetItems({Cz("hlas"), Cz("data")});
    // Item 0 starts selected; BtnATDdataClick passes true to dial only for index 0.
    RGroupCallType->SetItemIndex(0);
    BtnATDdata = Button(GroupBoxCall, "BtnATDdata", "Spojit");
    group->addWidget(LabelOutPhone);
    group->addWidget(EditNumber, 1);
    group->addWidget(RGroupCallType);
    group->addWidget(BtnATDdata);
    page->addWidget(GroupBoxCall);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(7);
    BtnCHUP = Button(SheetCalls, "BtnCHUP", "AT+CHUP");
    // These buttons start hidden or disabled, and their click handlers still check the connection
    // themselves before acting.
    BtnCHUP->setVisible(false);
    BtnATH = Button(SheetCalls, "BtnATH", "Zav\xECsit");
    BtnATH->setEnabled(false);
    BtnATA = Button(SheetCalls, "BtnATA", "P\xF8ijmout");
    BtnATA->setEnabled(false);
    LabelLabTheOther = Label(SheetCalls, "LabelLabTheOther", "Protikus:");
    LabelLabTheOther->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LabelLabTheOther->setMinimumWidth(81);
    LabelLabTheOther->setVisible(false);
    LabelTheOther = Label(SheetCalls, "LabelTheOther", "");
    LabelTheOther->setMinimumWidth(129);
    LabelTheOther->setTextFormat(Qt::PlainText);
    // The other station's number is plain text and selectable with the mouse, so it can be copied.
    LabelTheOther->setTextInteractionFlags(Qt::TextSelectableByMouse);
    buttons->addWidget(BtnCHUP);
    buttons->addWidget(BtnATH);
    buttons->addWidget(BtnATA);
    buttons->addStretch(1);
    buttons->addWidget(LabelLabTheOther);
    buttons->addWidget(LabelTheOther);
    page->addLayout(buttons);

    // Test controls, shown only to the most advanced user.
    auto* test = new QHBoxLayout;
    test->setSpacing(6);
    // The field starts with sample hex bytes. Button3 parses it as hex, while Button1 and Button2
    // pass its text as typed.
    Edit1 = Named(new QLineEdit(QStringLiteral("00 12 01 01 50 00 01 FF 02 00"), SheetCalls), "Edit1");
    Button1 = Named(new QPushButton(QStringLiteral("CR LF"), SheetCalls), "Button1");
    Button2 = Named(new QPushButton(QStringLiteral("CR CR LF"), SheetCalls), "Button2");
    Button3 = Named(new QPushButton(QStringLiteral("BinD"), SheetCalls), "Button3");
    for (QWidget* w : {static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Button1), static_cast<QWidget*>(Button2),
                       static_cast<QWidget*>(Button3)}) {
        w->setVisible(false);
        // Only the field stretches; the three buttons keep their natural width.
        test->addWidget(w, w == Edit1 ? 1 : 0);
    }
    page->addLayout(test);
    // This runs last, once all of SheetCalls' children exist. createCallRows places its rows on
    // ScrollCalls->widget(), so this page must be built first.
    ScrollCalls = FormHelpers::ScrollingPage(SheetCalls, "ScrollCalls", "PanelCalls");
}

void TFormMain::bindCallsEvents()
{
    // Each connection has this as its context, so Qt drops it when the form is destroyed.
    connect(BtnATA, &QPushButton::clicked, this, [this] { BtnATAClick(); });
    connect(BtnATH, &QPushButton::clicked, this, [this] { BtnATHClick(); });
    connect(BtnCHUP, &QPushButton::clicked, this, [this] { BtnCHUPClick(); });
    connect(BtnATDdata, &QPushButton::clicked, this, [this] { BtnATDdataClick(); });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
    connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
    // The radio group's callback ignores the sender and only records the new type.
    RGroupCallType->SetOnClick([this](QObject*) { RGroupCallTypeClick(); });
}

// ---- Call rows -----------------------------------------------------------------

void TFormMain::createCallRows()
{
    // Rows go on the scroll area's inner widget at absolute positions, not into the layout, and
    // sit over the spacer left for them.
    QWidget* panel = ScrollCalls->widget();
    const DpiFix::TTextScale scale = DpiFix::DesignScaleOf(panel);
    for (size_t i = 0; i < callRows.size(); ++i) {
        TCallRowControls& row = callRows[i];
        // A row whose index label exists was built earlier, so calling this again only fills in
        // rows still missing.
        if (row.labelIndex)
            continue;
        const int top = DpiFix::Scaled(RowTop + int(i) * RowPitch, scale);
        auto image = [&](TImageList* list) {
            auto* img = new VTixImage(panel);
            img->SetImageList(list);
            img->SetImageIndex(-1);
            img->SetStretch(false);
            img->setAttribute(Qt::WA_TranslucentBackground);
            return img;
        };
        // Row 0 shows "?" and every other row shows its own index; row 5, for example, shows "5".
        row.labelIndex = RowLabel(panel, i == 0 ? QStringLiteral("?") : QString::number(i));
        row.imageState = image(ImageListCallStates.get());
        row.imageType = image(ImageListCallTypes.get());
        row.labelNumber = RowLabel(panel, QString());
        row.labelState = RowLabel(panel, QString());
        QWidget* controls[5] = {row.labelIndex, row.imageState, row.imageType, row.labelNumber, row.labelState};
        // The two picture columns keep their design width and height because the pictures are not
        // scaled; only their left edge follows the scale.
        const bool picture[5] = {false, true, true, false, false};
        for (int c = 0; c < 5; ++c) {
            const int left = DpiFix::Scaled(RowLeft[c], scale);
            if (picture[c])
                controls[c]->setGeometry(left, top, RowWidth[c], RowHeight);
            else
                controls[c]->setGeometry(left, top, DpiFix::Scaled(RowWidth[c], scale), DpiFix::Scaled(RowHeight, scale));
            // show() is needed because a child added to a parent that is already visible is not
            // shown by Qt on its own.
            controls[c]->show();
        }
    }
}

void TFormMain::showCallRow(int Index, int StatePicture, int TypePicture, const std::string& NumberText,
                            const std::string& StateText)
{
    // Out-of-range indexes and rows that createCallRows has not built yet are ignored, so a call
    // before the rows exist does nothing.
    if (Index < 0 || size_t(Index) >= callRows.size() || !callRows[size_t(Index)].labelIndex)
        return;
    TCallRowControls& row = callRows[size_t(Index)];
    row.imageState->SetImageIndex(StatePicture);
    row.imageType->SetImageIndex(TypePicture);
    const QString number = ToQString(NumberText);
    // Text is set only when it differs, so an unchanged update does not make the label repaint.
    if (row.labelNumber->text() != number)
        row.labelNumber->setText(number);
    const QString state = ToQString(StateText);
    if (row.labelState->text() != state)
        row.labelState->setText(state);
}

// ---- Buttons -----------------------------------------------------------------

void TFormMain::BtnATAClick()
{
    // This works only while ringing. It sets a flag on the calls handler and sends nothing itself.
    if (uniset && ringing)
        uniset->getHandlers().calls().setAnswerPending(true);
}

void TFormMain::BtnATHClick()
{
    if (!uniset || !uniset->portConnected())
        return;
    VPerifCalls& calls = uniset->getHandlers().calls();
    // The pending answer is cleared along with the hang-up mark, so an earlier Answer click does
    // not stay set.
    calls.markForHangup();
    calls.setAnswerPending(false);
}

void TFormMain::BtnCHUPClick()
{
    // Only where the device takes a command line.
    if (!uniset || !uniset->portConnected() || uniset->getMode() != 0)
        return;
    // The command is sent at once with the current tick, and the pending answer is cleared as in
    // BtnATHClick.
    uniset->sendLine(Platform::GetTickCount(), "AT+CHUP", -1);
    uniset->getHandlers().calls().setAnswerPending(false);
}

void TFormMain::BtnATDdataClick()
{
    if (!uniset)
        return;
    VPerifCalls& calls = uniset->getHandlers().calls();
    // The first radio item gives true and any other gives false. The number is passed exactly as
    // typed, even when empty.
    calls.dial(Platform::GetTickCount(), RGroupCallType->ItemIndex() == 0, FromQString(EditNumber->text()));
    calls.setAnswerPending(false);
}

void TFormMain::RGroupCallTypeClick()
{
    callType = RGroupCallType->ItemIndex();
    // Clearing configClean makes FormCloseQuery offer to save the new type.
    configClean = false;
}

void TFormMain::showCallType()
{
    // This pushes callType back into the radio group; readConfigFile calls it right after reading
    // the value.
    RGroupCallType->SetItemIndex(callType);
}

// ---- Test controls -------------------------------------------------------------

namespace {

// Bytes handed to the receive handler as one receive event.
void Received(TFormMain& w, const std::string& bytes)
{
    // Longer input is cut to UINT16_MAX bytes, the most the uint16_t length can carry.
    w.VTSComm321ReceiveData(bytes.data(), uint16_t(std::min<size_t>(bytes.size(), UINT16_MAX)));
}

}  // namespace

void TFormMain::Button1Click()
{
    Received(*this, FromQString(Edit1->text()));
    // The field's text and the line end arrive as two separate receive events.
    Received(*this, "\r\n");
}

void TFormMain::Button2Click()
{
    Received(*this, FromQString(Edit1->text()));
    // This works like Button1 but ends with an extra CR before the LF.
    Received(*this, "\r\r\n");
}

void TFormMain::Button3Click()
{
    const std::string text = FromQString(Edit1->text());
    std::string bytes;
    unsigned value = 0;
    int used = 0;
    // Each sscanf skips spaces and reads one or two hex digits, and %n tells how far to advance.
    // Parsing stops at the first token that is not hex, so "01 02 zz 03" yields only 01 02.
    for (const char* p = text.c_str(); std::sscanf(p, "%02x%n", &value, &used) == 1; p += used)
        bytes += char(value);
    // When nothing was parsed, no frame is sent; otherwise the length byte would be computed from
    // a size of zero.
    if (bytes.empty())
        return;
    std::string frame;
    frame += char(0x80);
    // The length byte is one less than the payload size, so a 10-byte payload gives 9.
    frame += char(bytes.size() - 1);
    frame += char(0xA0);
    frame += char(0xB0);
    frame += bytes;
    // The checksum starts at 1 and adds every frame byte, keeping the low 8 bits. For payload 01
    // 02, the frame 80 01 A0 B0 01 02 plus 1 sums to 469, which gives D5.
    unsigned sum = 1;
    for (const char c : frame)
        sum += uint8_t(c);
    frame += char(sum & 0xFF);
    Received(*this, frame);
}
