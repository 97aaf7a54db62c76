/*
 * Gives engine code the component names of the window controls it addresses by enum value, and
 * maps power-mode tags to the four power check items.
 */
#include "engine/main_window_link.h"

namespace {

// The names stand in TControl order and are indexed by the enum value, so a new control needs its
// name at the same place.
const char* const ControlNames[VMainWindowLink::ControlCount] = {
    "LabelDevice",      "ShapeProgress",   "GaugeSigStr",       "GaugeSigQual",
    "LabelSigQual",     "CheckRegul",      "CheckTestSignal",   "ComboOperator",
    "BtnQueryOp",       "ListFilesOut",    "ListFilesIn",       "GroupPowerMode",
    "CheckPowerNormal", "CheckPowerSleep", "CheckPowerAlarmed", "CheckPowerDown",
    "GroupCCLK",        "EditCCLKtime",    "EditCCLKofs",       "BtnCCLKWrite",
    "BtnCCLKAsk",       "BtnCCLKCurrent",  "GroupCALA",         "EditCALAtime",
    "EditCALAofs",      "EditCALAtext",    "BtnCALAWrite",      "BtnCALACancel",
    "GroupCBC",         "ProgressBatt",    "ProgressConsumption", "LabelBattery",
    "LabelCBCCharger",  "ImageCBC",        "RGroupAutom",       "RGroupAdvanced",
    "EditOftenCSQ",     "EditPIN",         "BtnCPINAgain",
    // Phonebook page
    "CheckPhonebookActive", "RGroupPBStorage", "TabsPBStorages",
    // Calls page
    "BtnATA",           "BtnATH",          "BtnCHUP",           "LabelTheOther",
    "LabelLabTheOther",
    // Alarm group
    "LabelCALArefusal",
};

}  // namespace

const char* VMainWindowLink::ControlName(TControl Control)
{
    // Values out of range, ControlCount included, give "".
    if (Control < 0 || Control >= ControlCount)
        return "";
    return ControlNames[Control];
}

VMainWindowLink::TControl VMainWindowLink::PowerItemOfTag(int Tag)
{
    if (Tag < 0 || Tag > 3)
        return ControlCount;
    // Relies on the four power items being consecutive in TControl: tag 2 gives CheckPowerAlarmed.
    return TControl(CheckPowerNormal + Tag);
}
