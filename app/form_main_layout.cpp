// The main window's controls and their layout, the translation component,
// the terminal and the binding of the events.
#include <QApplication>
#include <QAction>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "app/app_info.h"
#include "app/form_helpers.h"
#include "app/form_main.h"
#include "app/form_main_controls.h"
#include "app/terminal.h"
#include "engine/uniset.h"
#include "foundation/qt/dpi_fix.h"
#include "platform/qt/qt_text.h"
#include "serial/vtscomm32.h"
#include "translation/forms/tixlanguage_forms.h"
#include "translation/qt_translations.h"
#include "translation/tixlanguage.h"
#include "widgets/check_control.h"
#include "widgets/gauge.h"
#include "widgets/image.h"
#include "widgets/image_list.h"

using FormHelpers::Cz;
using FormHelpers::Label;
using FormHelpers::Named;
using Platform::FromQString;
using Platform::ToQString;

namespace {

VTixGauge* SignalGauge(QWidget* parent, const char* name, int max)
{
    auto* g = Named(new VTixGauge(parent), name);
    g->SetMaxValue(max);
    g->SetShowMaxValue(max);
    g->SetShowText(false);
    g->SetForeColor(clBtnFace);
    g->SetBackColor(clBtnFace);
    g->setFixedSize(180, 16);
    return g;
}

TIACheckControl* Lamp(QWidget* parent, const char* name, const char* text)
{
    auto* lamp = Named(new TIACheckControl(parent), name);
    lamp->SetStyle(iaccsStyleLamp);
    lamp->SetControlType(iacctReadOnly);
    lamp->SetCheckFieldColor1(clRed);
    lamp->SetCheckFieldColor2(clLime);
    lamp->SetText(text);
    // Sized by the layout from its size hint (its full size); the control's
    // own AutoSize would fight the layout.
    lamp->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lamp->SetEnabled(false);
    lamp->setFocusPolicy(Qt::NoFocus);
    return lamp;
}

}  // namespace

void TFormMain::setUpLanguage()
{
    VTixLanguage1 = new VTixLanguage(this);
    VTixLanguage1->setObjectName(QStringLiteral("VTixLanguage1"));
    VTixLanguage1->SetDefaultSection("Texts");
    VTixLanguage1->Translate = {vtl_tRichEdit, vtl_t_Charset, vtl_t_RichHTML};
    VTixLanguage1->ExceptionList = {"FormAbout.MemoAddress", "FormAbout.MemoContact"};
    VTixLanguage1->UseBuiltInTexts();
    VTixLanguageForms1 = new VTixLanguageForms(VTixLanguage1);
    VTixLanguageForms1->RegisterControlClass(
        "TIACheckControl", [](QObject* o) { return ToQString(static_cast<TIACheckControl*>(o)->Text()); },
        [](QObject* o, const QString& t) { static_cast<TIACheckControl*>(o)->SetText(FromQString(t)); });
    VTixLanguage1->Loaded();
    // Dialogs in the user's language.
    QtTranslations = std::make_unique<VTixQtTranslations>();
    QtTranslations->SelectLanguage(VTixLanguage1->GetCurrLanguageId());
}

void TFormMain::buildMenus()
{
    MainMenu1 = Named(new QMenuBar(this), "MainMenu1");
    setMenuBar(MainMenu1);
    MenuFile = Named(MainMenu1->addMenu(Cz("Soubor")), "MenuFile");
    ItemFileLoadAnyCfg = Named(MenuFile->addAction(Cz("Nahr\xE1t nastaven\xED")), "ItemFileLoadAnyCfg");
    ItemFileSavePCcfg = Named(MenuFile->addAction(Cz("Ulo\x9Eit nastaven\xED")), "ItemFileSavePCcfg");
    MenuFile->addSeparator();
    ItemFileExit = Named(MenuFile->addAction(Cz("E&xit")), "ItemFileExit");
    MenuOpt = Named(MainMenu1->addAction(Cz("Nastaven\xED")), "MenuOpt");
    MenuHelp = Named(MainMenu1->addMenu(Cz("N\xE1pov\xEC" "da")), "MenuHelp");
    MenuAbout = Named(MenuHelp->addAction(Cz("O aplikaci...")), "MenuAbout");
}

// Builds the port row: an editable port list, the connect button and the bold connection-state
// label. The list and the state label both have stretch 1, so they share the row's spare width.
void TFormMain::buildTopBar(QWidget* parent, QBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    LabelPort = Label(parent, "LabelPort", "Port:");
    ComboComm = Named(new QComboBox(parent), "ComboComm");
    ComboComm->setEditable(true);
    // NoInsert: a typed and confirmed name is not added to the list. bindEvents takes the
    // confirmed text itself as the port.
    ComboComm->setInsertPolicy(QComboBox::NoInsert);
    ComboComm->setMinimumContentsLength(10);
    ComboComm->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // At the window's smallest width the port list gives way, not the
    // port state beside it ("Port blocked" was cut).
    ComboComm->setMinimumWidth(DpiFix::DesignPixels(ComboComm, 60));
    // Ties the caption to the port list it labels.
    LabelPort->setBuddy(ComboComm);
    BtnDisCon = Named(new QPushButton(Cz("P\xF8ipojit"), parent), "BtnDisCon");
    BtnDisCon->setMinimumWidth(80);
    LabelComConn = Label(parent, "LabelComConn", "Spojen\xED:");
    LabelComm = Label(parent, "LabelComm", "");
    // The connection-state text starts empty and is shown in bold.
    QFont bold = LabelComm->font();
    bold.setBold(true);
    LabelComm->setFont(bold);
    row->addWidget(LabelPort);
    row->addWidget(ComboComm, 1);
    row->addWidget(BtnDisCon);
    row->addSpacing(12);
    row->addWidget(LabelComConn);
    row->addWidget(LabelComm, 1);
    into->addLayout(row);
}

// Creates the five tabs in their display order, then fills each one. The lambda makes a parentless
// page, which addTab reparents into the tab widget. The builders may run in any order, because
// every page already exists by then.
void TFormMain::buildPages()
{
    // Parented to centralWidget(), so a central widget must already be set. setUpTerminal docks
    // into PageControl1, so this method must run before it.
    PageControl1 = Named(new QTabWidget(centralWidget()), "PageControl1");
    PageControl1->setDocumentMode(false);
    auto page = [this](const char* name, const char* caption) {
        QWidget* w = Named(new QWidget, name);
        PageControl1->addTab(w, Cz(caption));
        return w;
    };
    SheetGeneral = page("SheetGeneral", "Obecn\xE9");
    SheetCalls = page("SheetCalls", "Vol\xE1n\xED");
    SheetSMS = page("SheetSMS", "SMS");
    SheetPhonebook = page("SheetPhonebook", "Seznam");
    SheetFiles = page("SheetFiles", "P\xF8" "enos soubor\xF9");
    buildGeneralPage();
    buildFilesPage();
    buildCallsPage();
    buildPhonebookPage();
    // SMS page
    buildSMSPage();
}

// Builds the device group as a two-column grid: captions in column 0, values in column 1. Only
// column 1 stretches. Below it, LayoutGeneralGroups has two equal-stretch columns that
// buildGeneralGroups fills. The final stretch keeps all groups at the top of the page.
void TFormMain::buildGeneralPage()
{
    auto* page = new QVBoxLayout(SheetGeneral);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(8);

    GroupDevice = Named(new QGroupBox(Cz("Za\xF8\xEDzen\xED"), SheetGeneral), "GroupDevice");
    auto* grid = new QGridLayout(GroupDevice);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(6);
    grid->setColumnStretch(1, 1);

    ShapeProgress = Named(new TFormMainShape(GroupDevice), "ShapeProgress");
    LabelDevice = Label(GroupDevice, "LabelDevice", "");
    QFont big = LabelDevice->font();
    big.setBold(true);
    // About 15 % larger than the label's font, e.g. 10 pt becomes 11.5 pt.
    big.setPointSizeF(big.pointSizeF() * 1.15);
    LabelDevice->setFont(big);
    LabelDevice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->setSpacing(8);
    deviceRow->addWidget(ShapeProgress, 0, Qt::AlignVCenter);
    deviceRow->addWidget(LabelDevice, 1);
    grid->addLayout(deviceRow, 0, 0, 1, 2);

    // Labels in the first column, their controls in the second.
    LabelLabMyPhone = Label(GroupDevice, "LabelLabMyPhone", "Moje telefonn\xED \xE8\xEDslo:");
    LabelMyPhone = Label(GroupDevice, "LabelMyPhone", "");
    LabelMyPhone->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Only the caption starts hidden; the value label beside it keeps its grid cell.
    LabelLabMyPhone->setVisible(false);
    grid->addWidget(LabelLabMyPhone, 1, 0);
    grid->addWidget(LabelMyPhone, 1, 1);

    LabelSigStr = Label(GroupDevice, "LabelSigStr", "S\xEDla sign\xE1lu:");
    // Scales of 0 to 31 and 0 to 7. Both gauges are left-aligned in their cells, so their fixed
    // width does not stretch with the column.
    GaugeSigStr = SignalGauge(GroupDevice, "GaugeSigStr", 31);
    LabelSigQual = Label(GroupDevice, "LabelSigQual", "Kvalita sign\xE1lu:");
    GaugeSigQual = SignalGauge(GroupDevice, "GaugeSigQual", 7);
    grid->addWidget(LabelSigStr, 2, 0);
    grid->addWidget(GaugeSigStr, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(LabelSigQual, 3, 0);
    grid->addWidget(GaugeSigQual, 3, 1, Qt::AlignLeft | Qt::AlignVCenter);

    LabelOperator = Label(GroupDevice, "LabelOperator", "Oper\xE1tor:");
    ComboOperator = Named(new TOwnerDrawComboBox(GroupDevice), "ComboOperator");
    ComboOperator->setMinimumContentsLength(12);
    // Rows are at least 19 px high, or the font height plus 4 if that is larger. For example, a 17
    // px font gives 21 px rows.
    ComboOperator->SetItemHeight(std::max(19, ComboOperator->fontMetrics().height() + 4));
    LabelOperator->setBuddy(ComboOperator);
    BtnQueryOp = Named(new QPushButton(Cz("Zjistit"), GroupDevice), "BtnQueryOp");
    // Starts disabled. The engine can enable it through setEnabled, which maps W::BtnQueryOp to
    // this button.
    BtnQueryOp->setEnabled(false);
    auto* operatorRow = new QHBoxLayout;
    operatorRow->setSpacing(6);
    // The width cap, together with the row's trailing stretch, keeps the list from filling the
    // whole column. The button stays next to the list.
    ComboOperator->setMaximumWidth(320);
    operatorRow->addWidget(ComboOperator, 1);
    operatorRow->addWidget(BtnQueryOp);
    operatorRow->addStretch(0);
    grid->addWidget(LabelOperator, 4, 0);
    grid->addLayout(operatorRow, 4, 1);

    CheckTestSignal = Named(new QCheckBox(Cz("Aktualizovat hodnoty"), GroupDevice), "CheckTestSignal");
    CheckTestSignal->setToolTip(Cz("Periodicky ov\xEC\xF8ovat aktu\xE1ln\xED hodnoty"));
    CheckTestSignal->setChecked(true);
    CheckRegul = Named(new QCheckBox(Cz("Automatika"), GroupDevice), "CheckRegul");
    // Hidden at start; setVisible(W::CheckRegul) can show it.
    CheckRegul->setVisible(false);
    auto* checks = new QHBoxLayout;
    checks->setSpacing(16);
    checks->addWidget(CheckTestSignal);
    checks->addWidget(CheckRegul);
    checks->addStretch(1);
    grid->addLayout(checks, 5, 0, 1, 2);

    page->addWidget(GroupDevice);
    // Must exist before buildGeneralGroups, which places the clock, alarm, power and battery
    // groups into it.
    LayoutGeneralGroups = new QGridLayout;
    LayoutGeneralGroups->setSpacing(8);
    LayoutGeneralGroups->setColumnStretch(0, 1);
    LayoutGeneralGroups->setColumnStretch(1, 1);
    page->addLayout(LayoutGeneralGroups);
    page->addStretch(1);
    buildGeneralGroups();
}

// Builds the bottom row: the DCD and Ring lamps and the ring picture, then a stretch that pushes
// them to the left. RingImageList must already be filled, since its pointer is handed to the
// picture here.
void TFormMain::buildBottomBar(QWidget* parent, QBoxLayout* into)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    CheckDCD = Lamp(parent, "CheckDCD", "DCD");
    CheckRing = Lamp(parent, "CheckRing", "Ring");
    ImageRing = Named(new VTixImage(parent), "ImageRing");
    ImageRing->SetImageList(RingImageList.get());
    ImageRing->SetImageIndex(0);
    ImageRing->SetStretch(false);
    ImageRing->setFixedSize(16, 16);
    row->addWidget(CheckDCD);
    row->addWidget(CheckRing);
    row->addWidget(ImageRing);
    // The ring picture keeps its place while it blinks.
    QSizePolicy keep = ImageRing->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ImageRing->setSizePolicy(keep);
    // Starts hidden. Thanks to the retained size, the row does not shift when the picture appears.
    ImageRing->setVisible(false);
    row->addStretch(1);
    into->addLayout(row);
}

// Creates three status panels. Panel 0 is a normal widget with stretch 1 that takes the free width
// on the left. Panels 1 and 2 are permanent widgets on the right, at least 130 and 170 px wide.
// StatusPanels holds them at indexes 0 to 2, which setStatusPanel relies on.
void TFormMain::buildStatusBar()
{
    StatusBar1 = Named(new QStatusBar(this), "StatusBar1");
    setStatusBar(StatusBar1);
    const char* names[3] = {"StatusPanel0", "StatusPanel1", "StatusPanel2"};
    const int widths[3] = {0, 130, 170};
    for (int i = 0; i < 3; ++i) {
        auto* panel = Named(new QLabel(StatusBar1), names[i]);
        panel->setMinimumWidth(widths[i]);
        // Plain text: strings from setStatusPanel are never read as rich text.
        panel->setTextFormat(Qt::PlainText);
        panel->setContentsMargins(4, 0, 4, 0);
        StatusPanels[size_t(i)] = panel;
        if (i == 0)
            StatusBar1->addWidget(panel, 1);
        else
            StatusBar1->addPermanentWidget(panel);
    }
}

// The terminal asks getLangText for its texts and docks into PageControl1, so buildPages must have
// run first. Data the user sends goes to VTixTerminal1TermSendData. Drops on the page control go
// to PageControl1DockDrop.
void TFormMain::setUpTerminal()
{
    VTixTerminal1 = new VTixTerminal(this, "VTixTerminal1");
    VTixTerminal1->SetCaption("Termin\xE1l");
    VTixTerminal1->SetTextLookup([this](const std::string& s, const std::string& k, const std::string& d) {
        return getLangText(s, k, d);
    });
    VTixTerminal1->SetParentPageControl(PageControl1);
    VTixTerminal1->SetDocked(true);
    VTixTerminal1->SetOnTermSendData([this](const char* data, int count) { VTixTerminal1TermSendData(data, count); });
    // Mode-change requests are accepted and ignored.
    VTixTerminal1->SetOnTermWantModeChange([](int) {});
    VTixTerminal1->SetOnPageControlDockDrop([this](QWidget* form) { PageControl1DockDrop(form); });
    VTixTerminal1->Loaded();
}

// Connects the menus, the top bar, the General page controls, the timer, the serial component and
// the language component to the form's handlers. It dereferences Timer1, VTSComm321, VTixLanguage1
// and VTixAppInfo1 without checks, so all four must already exist. It ends by applying the saved
// language and the current port state.
void TFormMain::bindEvents()
{
    connect(ItemFileLoadAnyCfg, &QAction::triggered, this, [this] { ItemFileLoadAnyCfgClick(); });
    connect(ItemFileSavePCcfg, &QAction::triggered, this, [this] { ItemFileSavePCcfgClick(); });
    connect(ItemFileExit, &QAction::triggered, this, [this] { ItemFileExitClick(); });
    connect(MenuOpt, &QAction::triggered, this, [this] { MenuOptClick(); });
    connect(MenuAbout, &QAction::triggered, this, [this] { MenuAboutClick(); });

    // A port name the user picked, or typed and confirmed (Enter, leaving
    // the field): a half-typed name is no port to open.
    connect(ComboComm, &QComboBox::activated, this, [this](int) { ComboCommChange(); });
    // Called when the user leaves the field or presses Enter. ComboCommChange runs only if the
    // text differs from the port the component already has, so focus leaving an unchanged field
    // does not reopen the port.
    connect(ComboComm->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        if (VTSComm321 && FromQString(ComboComm->currentText()) != VTSComm321->GetCommPort())
            ComboCommChange();
    });
    // Lets eventFilter see double-clicks on the list and on its edit field.
    ComboComm->installEventFilter(this);
    ComboComm->lineEdit()->installEventFilter(this);
    // What the user does anywhere in the program wakes a quiet engine.
    qApp->installEventFilter(this);
    connect(BtnDisCon, &QPushButton::clicked, this, [this] { BtnDisConClick(); });

    // Owner drawing: ComboOperatorDrawItem paints each item, and the edit part when editPart is
    // true.
    ComboOperator->OnDrawItem = [this](QPainter& p, int index, const QRect& r, bool editPart) {
        ComboOperatorDrawItem(p, index, r, editPart);
    };
    connect(ComboOperator, &QComboBox::activated, this, [this](int index) { ComboOperatorChange(index); });
    connect(BtnQueryOp, &QPushButton::clicked, this, [this] { BtnQueryOpClick(); });
    connect(CheckTestSignal, &QCheckBox::clicked, this, [this] { CheckTestSignalClick(); });
    // Both gauges take their paint colours from these callbacks; SignalGauge sets their own
    // colours to the button face.
    GaugeSigStr->OnGetColors = [this](VTixGauge*, VTixGaugePaintColors& c) { GaugeSigStrGetColors(c); };
    GaugeSigQual->OnGetColors = [this](VTixGauge*, VTixGaugePaintColors& c) { GaugeSigQualGetColors(c); };

    bindGeneralEvents();
    bindCallsEvents();
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    VTSComm321->SetReceiveDataEvent([this](VTixCommunicationComponent*, const char* buffer, uint16_t length) {
        VTSComm321ReceiveData(buffer, length);
    });
    VTSComm321->SetOnStateChange([this](VTixCommunicationComponent*, TCommState state) {
        VTSComm321StateChange(state);
    });
    VTSComm321->OnRing = [this](VTixCommunicationComponent*, bool state) { VTSComm321Ring(state); };
    VTSComm321->OnChangedRLSD = [this](VTixCommunicationComponent*, bool state) { VTSComm321ChangedRLSD(state); };
    VTSComm321->OnRequestHangup = [this](VTixCommunicationComponent*) { VTSComm321RequestHangup(); };

    VTixLanguage1->OnChangeLanguage = [this](VTixLanguage*) { VTixLanguage1ChangeLanguage(); };
    // Language name read from the Options\General key. The third argument is the default handed to
    // ReadRegistryString.
    VTixLanguage1->SetCurrLanguage(
        VTixAppInfo1->ReadRegistryString("Options\\General", "Language", "\xC8" "esky"));
    // Runs the state handler once with the current state, so the controls match the port before
    // any state change arrives.
    VTSComm321StateChange(VTSComm321->ConnectionState());
}

// Sees every event of the program, the tick's timer event too (hot: kept
// with the tick's code).
[[gnu::hot]] bool TFormMain::eventFilter(QObject* watched, QEvent* event)
{
    // User input wakes uniset, if one exists. A Show event writes a held text into the edit just
    // shown; checking that hiddenTexts is non-empty first keeps the check cheap. A double-click on
    // the port list or its edit calls ComboCommDblClick. Returning true consumes that event, so
    // the widget's own double-click handling does not run.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::Wheel:
        if (uniset)
            uniset->wake();
        break;
    case QEvent::Show:
        if (!hiddenTexts.empty())
            showHiddenText(watched);
        break;
    case QEvent::MouseButtonDblClick:
        if (watched == ComboComm || (ComboComm && watched == ComboComm->lineEdit())) {
            ComboCommDblClick();
            return true;
        }
        break;
    default:
        break;
    }
    // What QObject::eventFilter answers (QMainWindow has none of its own),
    // without a call out of the program for every event.
    return false;
}
