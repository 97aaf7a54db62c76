// The file-transfer page: the list of files to send with its buttons, and
// the list of files received with the save button, bound to the engine's
// file lists; and the hidden test buttons that make a data call by hand.
#include <QBoxLayout>
#include <QCheckBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <sys/stat.h>

#include "app/form_helpers.h"
#include "app/form_main.h"
#include "app/list_view_binding.h"
#include "calls/list_item_file.h"
#include "engine/perif_calls.h"
#include "engine/uniset.h"
#include "foundation/qt/dpi_fix.h"
#include "foundation/tixutils_format.h"
#include "platform/codepage.h"
#include "platform/qt/qt_text.h"

using FormHelpers::Cz;
using FormHelpers::Label;
using FormHelpers::Named;
using Platform::FromQString;

namespace {

// A report list with the columns "Soubor", "Délka", "Stav" and the last one.
TListViewBinding* FileList(QWidget* parent, const char* name, const char* lastColumn)
{
    auto* view = Named(new QTreeView(parent), name);
    // Both lists share the first three column titles, and only the last column's title differs.
    auto* binding = new TListViewBinding(
        view, {Cz("Soubor"), Cz("D\xE9lka"), Cz("Stav"), Cz(lastColumn)});
    view->header()->setStretchLastSection(true);
    // The first column is designed at 260 pixels, and DpiFix scales that to the header's screen.
    view->setColumnWidth(0, DpiFix::DesignColumnWidth(view->header(), 0, 260));
    return binding;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text)
{
    auto* b = Named(new QPushButton(Cz(text), parent), name);
    // The minimum width is 75 design pixels, scaled the same way.
    b->setMinimumWidth(DpiFix::DesignPixels(b, 75));
    return b;
}

}  // namespace

void TFormMain::buildFilesPage()
{
    auto* page = new QVBoxLayout(SheetFiles);
    page->setContentsMargins(8, 8, 8, 8);
    page->setSpacing(6);
    ListFilesOutBinding = FileList(SheetFiles, "ListFilesOut", "C\xEDl");
    ListFilesInBinding = FileList(SheetFiles, "ListFilesIn", "Zdroj");
    ListFilesOut = ListFilesOutBinding->view();
    ListFilesIn = ListFilesInBinding->view();
    // The labels are made after the views because each label is given its list.
    LabelFilesSend = Label(SheetFiles, "LabelFilesSend", "K odesl\xE1n\xED", ListFilesOut);
    LabelFilesRecv = Label(SheetFiles, "LabelFilesRecv", "P\xF8ijat\xE9", ListFilesIn);

    BtnSendFiles = Button(SheetFiles, "BtnSendFiles", "Odeslat");
    CheckHideSent = Named(new QCheckBox(Cz("Skr\xFDt odeslan\xE9"), SheetFiles), "CheckHideSent");
    // Checked by default; its state is passed to walkSendList on each send.
    CheckHideSent->setChecked(true);
    BtnFilesNew = Button(SheetFiles, "BtnFilesNew", "P\xF8idat...");
    BtnFilesDel = Button(SheetFiles, "BtnFilesDel", "Odebrat");
    BtnSaveFile = Button(SheetFiles, "BtnSaveFile", "Ulo\x9Eit");
    BtnTestSrc = Button(SheetFiles, "BtnTestSrc", "Src");
    BtnTestDst = Button(SheetFiles, "BtnTestDst", "Dst");
    // The test buttons are built and connected but start hidden.
    BtnTestSrc->setVisible(false);
    BtnTestDst->setVisible(false);

    page->addWidget(LabelFilesSend);
    // Both lists have stretch 1, so they share any extra height equally.
    page->addWidget(ListFilesOut, 1);
    auto* sendRow = new QHBoxLayout;
    sendRow->addWidget(BtnSendFiles);
    sendRow->addWidget(CheckHideSent);
    sendRow->addStretch(1);
    sendRow->addWidget(BtnFilesNew);
    sendRow->addWidget(BtnFilesDel);
    page->addLayout(sendRow);
    page->addWidget(LabelFilesRecv);
    page->addWidget(ListFilesIn, 1);
    auto* receivedRow = new QHBoxLayout;
    receivedRow->addWidget(BtnTestSrc);
    receivedRow->addWidget(BtnTestDst);
    receivedRow->addStretch(1);
    receivedRow->addWidget(BtnSaveFile);
    page->addLayout(receivedRow);
    ScrollFiles = FormHelpers::ScrollingPage(SheetFiles, "ScrollFiles", "PanelFiles");

    OpenDialogFiles = {"OpenDialogFiles", "Soubory k odesl\xE1n\xED", "", "", "", "", false};
    // The open dialog lets the user choose several files at once.
    OpenDialogFiles.several = true;
    // Saving never writes over a file (the row refuses it), so the dialog
    // does not ask about one either.
    SaveDialogFile = {"SaveDialogFile", "P\xF8ijat\xFD soubor", "", "", "", "", true};
    SaveDialogFile.confirmOverwrite = false;
    // BtnFilesNewClick calls the dialog only through this function object.
    RunFilesDialog = [this](TFileDialogSetup& setup, std::vector<std::string>& chosen) {
        return runFilesDialog(setup, chosen);
    };

    connect(BtnFilesNew, &QPushButton::clicked, this, [this] { BtnFilesNewClick(); });
    connect(BtnFilesDel, &QPushButton::clicked, this, [this] { BtnFilesDelClick(); });
    connect(BtnSendFiles, &QPushButton::clicked, this, [this] { BtnSendFilesClick(); });
    connect(BtnSaveFile, &QPushButton::clicked, this, [this] { BtnSaveFileClick(); });
    connect(BtnTestSrc, &QPushButton::clicked, this, [this] { BtnTestSrcClick(); });
    connect(BtnTestDst, &QPushButton::clicked, this, [this] { BtnTestDstClick(); });
}

void TFormMain::bindFileList(TControl List, VListViewModel* Model)
{
    // A binding not yet built, or any other control, is ignored.
    if (List == VMainWindowLink::ListFilesOut && ListFilesOutBinding)
        ListFilesOutBinding->bind(Model);
    else if (List == VMainWindowLink::ListFilesIn && ListFilesInBinding)
        ListFilesInBinding->bind(Model);
}

std::string TFormMain::tempFolder() { return tempDir; }

int TFormMain::SelectedRow(QTreeView* view)
{
    // -1 means no view, no model, no selection model or no selected row. With several rows
    // selected, the first one the selection model reports is used.
    if (!view || !view->model() || !view->selectionModel())
        return -1;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.constFirst().row();
}

void TFormMain::BtnFilesNewClick()
{
    std::vector<std::string> chosen;
    // Nothing is added without the engine or a dialog function, or when the dialog returns false.
    if (!uniset || !RunFilesDialog || !RunFilesDialog(OpenDialogFiles, chosen))
        return;
    const std::string number = FromQString(EditNumber->text());
    // The files go in from the last chosen to the first. Each one gets the number in EditNumber at
    // the time of the click.
    for (auto it = chosen.rbegin(); it != chosen.rend(); ++it)
        uniset->addSendFile(*it, number);
}

void TFormMain::BtnFilesDelClick()
{
    const int row = SelectedRow(ListFilesOut);
    // With no selection the click does nothing.
    if (uniset && row >= 0)
        uniset->removeSendFile(row);
}

void TFormMain::BtnSendFilesClick()
{
    if (uniset)
        uniset->walkSendList(CheckHideSent->isChecked());
}

void TFormMain::BtnSaveFileClick()
{
    const int row = SelectedRow(ListFilesIn);
    // An item the engine cannot find for the row ends the click.
    VListItemFile* item = uniset && row >= 0 ? uniset->receivedItemOf(row) : nullptr;
    if (!item)
        return;
    // The save dialog opens in the folder of the received file's path, with its file name filled
    // in.
    SaveDialogFile.initialDir = ExtractFilePath(item->getPath());
    SaveDialogFile.fileName = ExtractFileName(item->getPath());
    std::string target;
    // A cancelled dialog or an empty target ends the click without a message.
    if (!RunFileDialog || !RunFileDialog(SaveDialogFile, target) || target.empty())
        return;
    // The row takes the target as its path only once it saved there.
    if (item->save(target))
        return;
    struct stat st {};
    // After a failed save, lstat decides which message is shown. It does not follow symbolic
    // links, so even a link whose target is gone counts as existing.
    const bool exists = ::lstat(target.c_str(), &st) == 0;
    // The UTF-8 path is converted to the system code page for the message box, and SafePrintf puts
    // it in place of %1.
    const std::string shown = Platform::Utf8ToAnsi(target, Platform::SystemCodePage());
    const std::string message =
        exists ? text("FileExists", "Soubor \"%1\" ji\x9E existuje.")
               : text("FileNotSaved", "Soubor \"%1\" se nepoda\xF8ilo ulo\x9Eit.");
    messageBox2(Tixutils::SafePrintf(message, {shown}), VMainWindowLink::MB_ICONEXCLAMATION);
}

void TFormMain::BtnTestSrcClick()
{
    if (!uniset)
        return;
    // Both test buttons prepare call row 0 with the number from EditNumber and the same type,
    // state and mode. Src marks the call outgoing on both sides.
    VCall& row = uniset->getHandlers().calls().row(0);
    row.outgoing = true;
    row.remote.outgoing = true;
    row.number = FromQString(EditNumber->text());
    row.setType(2);
    row.setState(3);
    uniset->setMode(3);
}

void TFormMain::BtnTestDstClick()
{
    if (!uniset)
        return;
    VCall& row = uniset->getHandlers().calls().row(0);
    // Dst marks only the remote side incoming and leaves row.outgoing as it was.
    row.remote.outgoing = false;
    row.number = FromQString(EditNumber->text());
    row.setType(2);
    row.setState(3);
    uniset->setMode(3);
}
