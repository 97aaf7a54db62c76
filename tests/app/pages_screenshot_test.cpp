// Every page of the main window and the dialogs, in Czech and in English,
// at the smallest window size and at 1600 x 1000, for the basic user and
// in test mode (every control shown), on the simulated device with data
// in letters of both code pages: no control lies over another and no
// caption, button text or label is cut (LayoutChecks), the SMS list's
// first rows read whole, and a page resized while hidden fits when shown
// again; pictures of each go to the build folder's
// "screenshots" (or $ZELVITOR_SCREENSHOTS) for a look by eye.
// scripts/screenshots.sh runs this in an X session with a window manager,
// where the pictures show the window as the screen does, frame and all.
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/form_about.h"
#include "app/form_options.h"
#include "app/radio_group.h"
#include "app/sms_memo.h"
#include "engine/perif_phonebook.h"
#include "phonebook/ui/form_import_pb.h"
#include "sms/sms_list.h"
#include "sms/sms_list_model.h"
#include "phonebook/phonebook_item_model.h"
#include "phonebook/ui/mf_edit.h"
#include "phonebook/ui/virtual_string_tree_ex.h"
#include "tests/app/layout_checks.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/input_devices.h"
#include "tests/support/x_session.h"
#include "translation/tixlanguage.h"
#include "widgets/gauge.h"

using namespace MainWindowTest;

namespace {

// A DELIVER in UCS2 from +420777123456: "Příliš žluťoučký kůň úpěl ďábelské
// ódy" (as gammu builds it).
const char kCzechDeliver[] =
    "0791246030500200000C912470772143650008423051315403004C0050015900ED006C006901610020017E006C00750165"
    "006F0075010D006B00FD0020006B016F0148002000FA0070011B006C0020010F00E100620065006C0073006B00E9002000"
    "F300640079";

struct PagesScreenshot : TMainWindowFixture {
    QString dir = std::getenv("ZELVITOR_SCREENSHOTS") ? QString::fromLocal8Bit(std::getenv("ZELVITOR_SCREENSHOTS"))
                                                       : QStringLiteral(ZELVITOR_TEST_BUILD_DIR) + "/screenshots";
    // A window as the screen shows it (with its frame in an X session),
    // any other widget as it paints itself.
    bool Save(QWidget* widget, const QString& name)
    {
        QPixmap picture = widget->grab();
        if (TestSupport::OnXServer() && widget->isWindow())
            picture = widget->screen()->grabWindow(0, widget->frameGeometry().x(), widget->frameGeometry().y(),
                                                   widget->frameGeometry().width(),
                                                   widget->frameGeometry().height());
        return picture.save(dir + "/" + name + ".png");
    }
    // The user level of the options dialog, applied as a click does.
    void Level(int level)
    {
        FormOptions->RGroupAdvanced->SetItemIndex(level);
        FormOptions->RGroupAdvancedClick();
    }
    void Language(const std::string& language)
    {
        w().VTixLanguage1->SetCurrLanguage(language == "cs" ? Cz("Česky") : "English");
    }
    // The window resized as the user does, and settled.
    void Size(QSize size)
    {
        // On a desktop the whole window stays on the screen.
        if (TestSupport::OnXServer())
            w().move(0, 0);
        w().resize(size);
        ASSERT_TRUE(RunUntil([&] { return w().size() == size; }, 5000))
            << w().width() << " x " << w().height() << " for " << size.width() << " x " << size.height();
        RunFor(100);
    }
    // The layout's faults, for the message of a failed check.
    std::string Faults(QWidget* window) { return LayoutChecks::Joined(LayoutChecks::Check(window)); }
};

}  // namespace

TEST_F(PagesScreenshot, EveryPageAndDialogLaidOutInBothLanguagesAtBothSizes)
{
    TestSupport::AppWithDevices();
    QDir().mkpath(dir);
    ModemSim::TProfile profile = ModemSim::TProfile::Builtin("tc35");
    profile.phonebooks.Find("SM")->entries[3] = {"604000003", 129, u"Eva"};
    StartSim(profile);
    ASSERT_NO_FATAL_FAILURE(StartOnSim(QSize(640, 600), "[Project]\r\nMyPhone=+420 601 234 567\r\n"));
    ASSERT_NO_FATAL_FAILURE(WaitUntilReady());
    ASSERT_TRUE(RunUntil([&] { return w().GaugeSigStr->Progress() > 0 && w().SMSListModel->rowCount() >= 3; }, 30000));

    // Data in Czech letters and file names outside ASCII.
    VTixSMSList& list = *w().VSMSList1;
    list.smsDoesExist("SM", 9)->SetState(VTixSMS_stateSIMRecvRead);
    list.setPDUtext("SM", 9, 0, kCzechDeliver, false);
    w().BtnSMSNew->click();
    w().MemoSMS->SetMemoText(QStringLiteral("Cena: 5 € [akce] {do pátku}"));
    w().EditSMStel->setText(QStringLiteral("+420 777 123 456"));
    const std::string file = home + "/příliš žluťoučký.txt";
    WriteFile(file, std::string(2048, 'x'));
    w().uniset->addSendFile(file, "+420601000002");
    w().uniset->addSendFile(home + "/chybí.txt", "+420601000002");
    RunFor(200);

    const QSize smallest = w().minimumSize();
    ASSERT_EQ(smallest, QSize(400, 442));
    // The basic user (the SMS states as text), then test mode (every
    // control of every page shown).
    for (const int level : {0, 2}) {
        Level(level);
        for (const QSize size : {smallest, QSize(1600, 1000)}) {
            ASSERT_NO_FATAL_FAILURE(Size(size));
            for (const std::string language : {"cs", "en"}) {
                Language(language);
                RunFor(100);
                if (level == 0) {
                    // Clock and alarm in the language's date format at once.
                    w().PageControl1->setCurrentWidget(w().SheetGeneral);
                    RunFor(50);
                    const QChar separator = QLatin1Char(language == "cs" ? '.' : '/');
                    EXPECT_TRUE(w().EditCCLKtime->text().contains(separator)) << w().EditCCLKtime->text().toStdString();
                    EXPECT_TRUE(w().EditCALAtime->text().contains(separator)) << w().EditCALAtime->text().toStdString();
                }
                for (int page = 0; page < w().PageControl1->count(); ++page) {
                    w().PageControl1->setCurrentIndex(page);
                    RunFor(150);
                    const QString name = QStringLiteral("page_%1_%2_%3x%4%5")
                                             .arg(w().PageControl1->widget(page)->objectName(),
                                                  QString::fromStdString(language))
                                             .arg(size.width())
                                             .arg(size.height())
                                             .arg(level == 2 ? QStringLiteral("_testmode") : QString());
                    EXPECT_TRUE(Save(&w(), name)) << name.toStdString();
                    EXPECT_EQ(w().size(), size);
                    EXPECT_TRUE(LayoutChecks::Check(&w()).empty()) << name.toStdString() << Faults(&w());
                }
                if (level == 0) {
                    // The first rows of the SMS list read whole: place and state.
                    w().PageControl1->setCurrentWidget(w().SheetSMS);
                    RunFor(50);
                    QTreeView* view = w().ListSMSs;
                    const VTixSMSListModel& model = *w().SMSListModel;
                    EXPECT_EQ(model.data(model.index(0, 0)).toString(), QStringLiteral("1: SM"));
                    EXPECT_EQ(model.data(model.index(1, 1)).toString(),
                              language == "cs" ? QStringLiteral("Přijatá") : QStringLiteral("Received"));
                    for (int row = 0; row < 3; ++row)
                        for (int column = 0; column < 2; ++column) {
                            const QModelIndex index = model.index(row, column);
                            QStyleOptionViewItem option;
                            option.initFrom(view);
                            option.decorationSize = view->iconSize();
                            const int need = view->itemDelegate()->sizeHint(option, index).width();
                            EXPECT_GE(view->visualRect(index).width(), need)
                                << language << " row " << row << " \"" << index.data().toString().toStdString()
                                << "\"";
                        }
                }
            }
        }
    }
    Level(1);

    // A phonebook cell being edited: the editor covers the cell's text.
    ASSERT_NO_FATAL_FAILURE(Size(QSize(640, 600)));
    w().PageControl1->setCurrentWidget(w().SheetPhonebook);
    RunFor(100);
    const QModelIndex name = w().VTPhonebookModel->index(1, 2);
    w().VTPhonebook->setCurrentIndex(name);
    TestSupport::KeyClick(w().VTPhonebook, Qt::Key_F2);
    RunFor(50);
    ASSERT_TRUE(w().MFEdit1->isVisible());
    EXPECT_TRUE(Save(w().VTPhonebook, QStringLiteral("phonebook_cell_editor")));
    const QRect cell = w().VTPhonebook->visualRect(name);
    EXPECT_EQ(w().MFEdit1->geometry().top(), cell.top());
    EXPECT_EQ(w().MFEdit1->geometry().height(), cell.height());
    TestSupport::KeyClick(w().MFEdit1, Qt::Key_Escape);

    // The dialogs in both languages, at their smallest and, where they can
    // grow, at 1600 x 1000.
    TFormImportPB import(&w(), [this](const std::string& s, const std::string& k, const std::string& d) {
        return w().getLangText(s, k, d, -1);
    });
    import.StoragesInFile = {"SM", "ME", "FD"};
    for (const std::string language : {"cs", "en"}) {
        Language(language);
        w().VTixLanguage1->UpdateAllTexts(&import);
        for (QWidget* dialog : {static_cast<QWidget*>(FormOptions), static_cast<QWidget*>(FormAbout),
                                static_cast<QWidget*>(&import)}) {
            dialog->show();
            RunFor(100);
            const QString name = QStringLiteral("dialog_%1_%2").arg(dialog->objectName(), QString::fromStdString(language));
            std::vector<QSize> sizes{dialog->minimumSizeHint().expandedTo(dialog->minimumSize())};
            if (dialog->minimumSize() != dialog->maximumSize())
                sizes.push_back(QSize(1600, 1000).boundedTo(dialog->maximumSize()));
            for (const QSize size : sizes) {
                dialog->resize(size);
                RunFor(100);
                EXPECT_TRUE(LayoutChecks::Check(dialog).empty()) << name.toStdString() << " at " << size.width()
                                                                 << " x " << size.height() << Faults(dialog);
            }
            EXPECT_TRUE(Save(dialog, name));
            dialog->hide();
        }
    }
    w().configClean = true;
    w().close();
    ASSERT_TRUE(RunUntil([&] { return w().closeDone; }, 10000));
}

// Every page shown after the window was made smallest while it was hidden
// (maximised with the page in front first), in both languages; with no
// device the port state is the longest one, "Port blocked".
TEST_F(PagesScreenshot, APageResizedWhileHiddenFitsWhenShown)
{
    ASSERT_NO_FATAL_FAILURE(RememberSettings("[General]\r\nCommPort=" + root.path().toStdString() + "/none\r\n"));
    ASSERT_NO_FATAL_FAILURE(StartProgram(root.path().toStdString() + "/none"));
    QTabWidget* pages = w().PageControl1;
    for (const std::string language : {"cs", "en"})
        for (int page = 0; page < pages->count(); ++page) {
            Language(language);
            w().showMaximized();
            pages->setCurrentIndex(page);
            RunFor(100);
            pages->setCurrentIndex((page + 1) % pages->count());
            w().showNormal();
            ASSERT_NO_FATAL_FAILURE(Size(w().minimumSize()));
            pages->setCurrentIndex(page);
            EXPECT_TRUE(LayoutChecks::Check(&w()).empty()) << language << " page " << page << Faults(&w());
        }
}
