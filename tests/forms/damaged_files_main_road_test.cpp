// Damaged files chosen in the real windows while a form holds a value being
// typed: opening a truncated file of the older releases as a database and
// importing a damaged .xls workbook each end in a message; the program, its
// form and the typed value go on.

#include "forms/main_road_fixture.h"
#include "support/ModalDialog.h"
#include "forms/soil/SoilForm.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

using DamagedFilesMainRoad = MainRoadTest;

// The soil form is opened and filled first, so both failures happen with a typed value waiting in
// it. The two damaged files are then chosen one after the other in the same running program, and
// the checks at the end cover what both left behind.
TEST_F(DamagedFilesMainRoad, ADamagedFileEndsInAMessageAndTheTypedValueStays)
{
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());
    QTest::mouseClick(w.cmdSoil(), Qt::LeftButton);
    soil::SoilForm* soil = soil::LoadedSoilForm();
    ASSERT_NE(soil, nullptr);
    // Label2 going out of sight is the sign that the lists are filled, and the typing waits for
    // it.
    ASSERT_TRUE(QTest::qWaitFor([soil] { return !soil->Label2()->isVisible(); }, kalto::test::kStateBoundMs)) << "the lists are filled";
    QTest::mouseClick(soil->txtSurveyor(), Qt::LeftButton);
    QTest::keyClicks(soil->txtSurveyor(), QStringLiteral("Kim"));
    ASSERT_EQ(soil->txtSurveyor()->text(), "Kim");

    // The copy's path serves twice: as the answer to the file dialog and as the name expected in
    // the message.
    const QString jet = install.path(QStringLiteral("runaway.mdb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/hostile/jet-truncated-runaway.mdb"), jet));
    {
        // Both answers are queued before the trigger, which returns only after the dialogs have
        // been shown. shown()[0] is the file dialog and shown()[1] the message.
        ui::TestScript script;
        script.answerFile(jet).answerMsgBox(ui::vbOK);
        w.mnuOpenDatabase()->trigger();
        ASSERT_EQ(script.shown().size(), 2u);
        // Only the start is compared, so the cause given after the colon may vary.
        EXPECT_TRUE(script.shown()[1].text.startsWith(QStringLiteral("The database %1 is damaged: ").arg(jet)))
            << script.shown()[1].text.toStdString();
    }
    EXPECT_EQ(gUserDatabase->path(), db::Database::open(path)->path()) << "the open database stays open";

    const QString xls = install.path(QStringLiteral("damaged.xls"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/hostile/xls-segfault.xls"), xls));
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    {
        ui::TestScript script;
        script.answerFile(xls).answerMsgBox(ui::vbOK);
        manager->findChild<QPushButton*>(QStringLiteral("cmdImportExcel"))->click();
        ASSERT_EQ(script.shown().size(), 2u) << "the file dialog, then the one box naming the cause";
        EXPECT_EQ(script.shown()[1].text,
                  QStringLiteral("The workbook %1 cannot be read: the file is damaged.\r\nNothing was imported.").arg(xls));
    }

    EXPECT_TRUE(soil->isVisible()) << "the form is still open";
    EXPECT_EQ(soil->txtSurveyor()->text(), "Kim") << "the typed value is still in its box";
    // One row is the project the database began with; a second could only come from the workbook.
    EXPECT_EQ(gUserDatabase->scalar(QStringLiteral("SELECT count(*) FROM tblProjectManager")).toInt(), 1)
        << "nothing was imported";
}
