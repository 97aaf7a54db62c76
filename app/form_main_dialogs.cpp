// The main window and its dialogs: the options the configuration file
// and the engine read and write, the options dialog's view of the main
// window, the about dialog and the window placements.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/app_info.h"
#include "app/form_about.h"
#include "app/form_main.h"
#include "app/form_options.h"
#include "app/radio_group.h"
#include "app/terminal.h"
#include "engine/perif_cpin.h"
#include "engine/uniset.h"
#include "platform/qt/qt_text.h"
#include "translation/forms/tixlanguage_forms.h"

using W = VMainWindowLink;

void TFormMain::createDialogs()
{
    // Each dialog is built only once, and later calls keep it. The language combo and the SCA
    // combo are bound right after the options dialog is created, so they are bound only once.
    if (!FormOptions) {
        FormOptions = new TFormOptions(this, this);
        VTixLanguageForms1->SetLangCombo(FormOptions->ComboLang);
        bindSCACombo();
    }
    if (!FormAbout) {
        FormAbout = new TFormAbout(VTixAppInfo1, this);
        // The about dialog looks up its texts through the three-argument getLangText, which passes
        // -1 on to the four-argument overload.
        FormAbout->SetTextLookup([this](const std::string& s, const std::string& k, const std::string& d) {
            return getLangText(s, k, d);
        });
    }
}

// ---- Options ------------------------------------------------------------------

QWidget* TFormMain::optionsControl(TControl Control) const
{
    // Before createDialogs has run, every control gets null. Controls not listed here also get
    // null.
    if (!FormOptions)
        return nullptr;
    switch (Control) {
    case W::RGroupAutom: return FormOptions->RGroupAutom;
    case W::RGroupAdvanced: return FormOptions->RGroupAdvanced;
    case W::EditOftenCSQ: return FormOptions->EditOftenCSQ;
    case W::EditPIN: return FormOptions->EditPIN;
    case W::BtnCPINAgain: return FormOptions->BtnCPINAgain;
    default: return nullptr;
    }
}

// Once the dialog exists, its radio groups hold the value. Before that, the copy kept in options
// is read instead.
int TFormMain::optionIndex(TControl Group)
{
    // Read by the engine on every tick.
    if (FormOptions)
        return (Group == W::RGroupAutom ? FormOptions->RGroupAutom : FormOptions->RGroupAdvanced)->ItemIndex();
    // Any control other than RGroupAutom reads the advanced value.
    return Group == W::RGroupAutom ? options.automation : options.advanced;
}

void TFormMain::setOptionIndex(TControl Group, int Index)
{
    // Without the dialog the cast gets null, so only options changes. With the dialog, the radio
    // group and options are both set, which keeps them in step.
    if (auto* group = qobject_cast<TRadioGroup*>(optionsControl(Group)))
        group->SetItemIndex(Index);
    (Group == W::RGroupAutom ? options.automation : options.advanced) = Index;
}

std::string TFormMain::optionText(TControl Edit)
{
    return editText(Edit);
}

void TFormMain::setOptionText(TControl Edit, const std::string& Text)
{
    setEditText(Edit, Text);
}

std::string TFormMain::myPhone()
{
    // As with the radio groups, the dialog's edit holds the value once it exists.
    if (FormOptions)
        return Platform::FromQString(FormOptions->EditMyPhone->text());
    return options.myPhone;
}

void TFormMain::setMyPhone(const std::string& Text)
{
    options.myPhone = Text;
    if (FormOptions) {
        const QString q = Platform::ToQString(Text);
        // The text is compared first, so an unchanged number is not set into the edit again.
        if (FormOptions->EditMyPhone->text() != q)
            FormOptions->EditMyPhone->setText(q);
    }
}

void TFormMain::applyOptions()
{
    if (FormOptions) {
        // With the dialog, its own click and change handlers apply the rules to the main window.
        FormOptions->RGroupAutomClick();
        FormOptions->RGroupAdvancedClick();
        FormOptions->EditMyPhoneChange();
        return;
    }
    // Without the dialog its rules in short: the check box only at a user
    // level above basic with automatics 2, and the own number.
    CheckRegul->setVisible(options.advanced >= 1 && options.automation == 2);
    LabelMyPhone->setText(Platform::ToQString(options.myPhone));
    // An empty own number hides its caption label.
    LabelLabMyPhone->setVisible(!options.myPhone.empty());
}

int TFormMain::optionAutomation()
{
    // Both go through optionIndex, so they read the dialog's live value once it exists.
    return optionIndex(W::RGroupAutom);
}

int TFormMain::userLevel()
{
    return optionIndex(W::RGroupAdvanced);
}

bool TFormMain::optionsDialogExists()
{
    return FormOptions != nullptr;
}

bool TFormMain::optionsDialogVisible()
{
    return FormOptions && FormOptions->isVisible();
}

void TFormMain::showOptionsDialog()
{
    // At the end of a session no one is there to fill it in.
    if (!FormOptions || sessionEnding)
        return;
    FormOptions->show();
    // raise and activateWindow bring an already open dialog to the front.
    FormOptions->raise();
    FormOptions->activateWindow();
}

// ---- The options dialog's view of the main window -----------------------------------

std::string TFormMain::getLangText(const std::string& Section, const std::string& Key, const std::string& Default)
{
    return getLangText(Section, Key, Default, -1);
}

int TFormMain::messageBox2(const std::string& Text, unsigned Flags)
{
    return VTixAppInfo1->MessageBox2(Text, Flags);
}

void TFormMain::setPIN(const std::string& pin)
{
    // Without the engine object the PIN is dropped, and nothing reports it.
    if (uniset)
        uniset->setPIN(pin);
}

void TFormMain::enterPinAgain()
{
    if (uniset)
        uniset->getHandlers().cpin().confirmPIN();
}

void TFormMain::setTerminalDebugWindowsVisible(bool value)
{
    if (VTixTerminal1)
        VTixTerminal1->SetDebugWindowsVisible(value);
}

// ---- About dialog ---------------------------------------------------------------------

void TFormMain::showAboutDialog()
{
    if (!FormAbout)
        return;
    FormAbout->show();
    FormAbout->raise();
    FormAbout->activateWindow();
}

void TFormMain::setAboutBranded(bool branded)
{
    if (FormAbout)
        FormAbout->branded = branded;
}

void TFormMain::refreshAboutTexts()
{
    if (FormAbout)
        FormAbout->refreshTexts();
}

// ---- Window placement ------------------------------------------------------------------

void TFormMain::loadPositions(bool firstShow)
{
    // The first show uses loadPositions' default arguments, and later calls pass false for both
    // flags.
    if (firstShow)
        VTixAppInfo1->loadPositions();
    else
        VTixAppInfo1->loadPositions(false, false);
}

void TFormMain::savePositions()
{
    VTixAppInfo1->savePositions();
}
