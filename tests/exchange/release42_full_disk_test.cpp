// "Export Kalto 4.2" onto a disk without room: the older release's first
// sentence for a template that could not be copied stays, and the real
// cause follows it in a whole sentence naming the file and the disk; where
// the template fits but the projects do not, the box names the file, the
// disk and the cause too. Nothing is left on the disk.
#include "OlderReleaseFixture.h"
#include "support/SmallDisk.h"

#include <QDir>

using namespace kalto;
using namespace kalto::test;

namespace {

class Release42FullDisk : public OlderReleaseTest {
protected:
    // Clicks "Export Kalto 4.2" with `script` answering, until it has ended.
    void pressExport(frmProjectManager* manager, ui::TestScript& script)
    {
        QTest::mouseClick(button(manager, "cmdExport4"), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.pendingAnswers() == 0; }, kalto::test::kStateBoundMs))
            << "the export did not end";
        EXPECT_EQ(script.failures(), 0);
    }
};

}  // namespace

TEST_F(Release42FullDisk, TheBoxNamesTheFileTheDiskAndTheCause)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        const qint64 project = addProject(*user, "First");
        // Far more than the template: the projects fill a disk it fits on.
        for (int i = 0; i < 40; ++i)
            insertRow(*user, "tblPlotData",
                      {{"ProjectID", project}, {"PlotNumber", QStringLiteral("P%1").arg(i)}, {"Orlanti", 0},
                       {"SiteNotes", QString(4000, u'n')}},
                      10 + i);
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const qint64 templateBytes = QFileInfo(install.systemFolder() + "Template4.mdb").size();
    struct Case {
        const char* what;
        qint64 diskBytes;
        QString said;  // {file} the chosen file, {work} the file written first, {folder} its folder
    };
    const Case cases[] = {
        {"a disk the template does not fit on", templateBytes / 2,
         "There is a database open. Please make sure Access is closed\n\nThe file {file} could not be written: there is "
         "not enough space left on the disk that holds its folder {folder}."},
        {"a disk the template fits on, but not the projects", templateBytes + 64 * 1024,
         "The database could not be exported; nothing was written to {file}.\n\nThe database {work} could not be "
         "written: there is not enough space left on the disk that holds its folder {folder}."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SmallDisk disk(c.diskBytes);
        if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
        const QString target = disk.filePath("to42.mdb");
        ui::TestScript script;
        script.answerFile(target).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        pressExport(manager, script);
        const auto shown = messages(script);
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back().text.toStdString(),
                  QString(c.said)
                      .replace("{file}", target)
                      .replace("{work}", disk.filePath(".to42.mdb.kalto-new"))
                      .replace("{folder}", QDir::cleanPath(disk.path()))
                      .toStdString());
        EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), QStringList()) << "nothing left on the disk";
    }
}
