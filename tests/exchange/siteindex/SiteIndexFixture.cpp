/*
 * Builds a database with one project, runs the program against it and offers helpers to add rows,
 * press buttons and handle files. Tests add their plots and trees through separate handles on
 * databasePath, then call startWithProject(), which goes through the menu and the project manager.
 * TearDown() takes the windows down before the main window.
 */
#include "SiteIndexFixture.h"

#include "exchange/siteindex/ExportWindow.h"
#include "exchange/siteindex/ImportWindow.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "support/ModalDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QListWidget>
#include <QPointer>

namespace kalto::test {

void SiteIndexTest::SetUp()
{
    ShellTest::SetUp();
    // A failed ASSERT in the base SetUp() returns only from that function, so it has to be checked
    // here.
    if (HasFatalFailure())
        return;
    // The path is set first because addProject() opens the database by it.
    databasePath = install.newUserDatabase(QStringLiteral("crew.mdb"));
    projectId = addProject(QStringLiteral("ABCDEFGHIJ"));
}

void SiteIndexTest::TearDown()
{
    // The windows are unloaded while the main window still exists.
    if (exchange::frmExport* window = exchange::LoadedTreeExport())
        window->unload();
    if (exchange::frmImport* window = exchange::LoadedSiteIndexImport())
        window->unload();
    // No event loop runs between tests, so objects waiting on deleteLater() are deleted here,
    // before the main window goes.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // This state outlives the window, so it is put back to its defaults for the next test.
    exchange::cardImports() = {};
    main.reset();
    ShellTest::TearDown();
}

qint64 SiteIndexTest::addProject(const QString& name, bool stemAnalysis)
{
    const db::DatabasePtr db = db::Database::open(databasePath);
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType, StemAnalysis) VALUES (?, 0, ?)",
                {name, stemAnalysis ? -1 : 0});
    // The last id belongs to the connection, so it is read from the handle that made the insert.
    return db->lastInsertId();
}

qint64 SiteIndexTest::addPlot(const QString& number, const QVariant& zone, qint64 project)
{
    const db::DatabasePtr db = db::Database::open(databasePath);
    // A project of 0 stands for the fixture's own.
    db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone) VALUES (?, ?, 0, ?)",
                {project ? project : projectId, number, zone});
    return db->lastInsertId();
}

void SiteIndexTest::addTree(qint64 plotId, qint64 key, const QVariant& species, const QVariant& age,
                            const QVariant& height, const QVariant& summary)
{
    const db::DatabasePtr db = db::Database::open(databasePath);
    // The caller chooses the key, so treeSiteIndex() can find the tree later.
    db->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeSpp, AgeBH, TotalHtCalc, SummaryDataFlag) "
                "VALUES (?, ?, ?, ?, ?, ?)",
                {key, plotId, species, age, height, summary});
}

void SiteIndexTest::startWithProject(const QString& name)
{
    MdiForm& w = start();
    letTimerRun();
    QApplication::setActiveWindow(&w);
    // Scripted before the menu is triggered, since the file dialog opens inside trigger().
    ui::TestScript script;
    script.answerFile(databasePath);
    w.mnuOpenDatabase()->trigger();
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    auto* list = manager->findChild<QListWidget*>(QStringLiteral("List1"));
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(items.size(), 1);
    manager->openProject(list->row(items.first()));
    // A failed ASSERT here ends only this helper; the calling test goes on unless it checks for
    // itself.
    ASSERT_EQ(gCurrentProjectName, name);
}

void SiteIndexTest::activateMainWindow()
{
    QApplication::setActiveWindow(main.get());
}

void SiteIndexTest::pressAccessKey(Qt::Key key, QAbstractButton* button)
{
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    // After a wait window or a box, the window system makes the main window
    // active again.
    activateMainWindow();
    // The key goes where a user's would, to the focused widget, or to the button's window when
    // nothing has focus.
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : button->window(), key, Qt::AltModifier);
    // An access key presses the button down at once and clicks it a moment later from a timer, so
    // it is still down here.
    EXPECT_TRUE(button->isDown()) << "the access key reached " << button->objectName().toStdString();
    // The click may close the window and delete the button with it.
    const QPointer<QAbstractButton> pressed(button);
    // Either the button's release or its deletion ends the wait, which lasts at most 2000 ms.
    EXPECT_TRUE(waitFor([pressed] { return !pressed || !pressed->isDown(); }, QStringLiteral("the click of the access key"),
                        2000));
}

QVariant SiteIndexTest::treeSiteIndex(qint64 key) const
{
    const db::DatabasePtr db = db::Database::open(databasePath);
    return db->scalar("SELECT TreeSiteIndex FROM tblMensuration WHERE MensurationID = ?", {key});
}

QByteArray SiteIndexTest::readFile(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

void SiteIndexTest::writeFile(const QString& path, const QByteArray& bytes) const
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

void SiteIndexTest::writeLines(const QString& path, int count, const std::function<QByteArray(int)>& line) const
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QByteArray block;
    for (int n = 0; n < count; ++n) {
        block += line(n) + "\r\n";
        // A block is written once it reaches 1 MiB, and the last line flushes what remains. Memory
        // use thus stays near one block plus one line, whatever the count.
        if (block.size() >= (1 << 20) || n + 1 == count) {
            ASSERT_EQ(file.write(block), block.size());
            block.clear();
        }
    }
}

qint64 SiteIndexTest::forEachLine(const QString& path, const std::function<void(qint64, const QByteArray&)>& each) const
{
    QFile file(path);
    // ASSERT cannot be used in a function that returns a value. An unopened file counts as at its
    // end, so the loop is skipped and 0 returned.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    qint64 n = 0;
    while (!file.atEnd()) {
        QByteArray line = file.readLine();
        // Strips every trailing CR and LF, so files with CR LF and LF ends give the same lines.
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Numbers start at 0: "x\r\ny" calls `each` with 0 and 1, and 2 is returned.
        each(n++, line);
    }
    return n;
}

}  // namespace kalto::test
