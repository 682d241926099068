#pragma once
// The whole program on the road a user takes: started as a user starts it,
// a database opened through "&Open Database" and a project by a double
// click in the project manager.

#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/ShellFixture.h"

#include <QApplication>
#include <QListWidget>
#include <QMouseEvent>
#include <QTest>

namespace kalto::test {

// A double click as the window system delivers it: a click, then a second
// press followed by the double click itself, then the release.
inline void doubleClick(QWidget* w, QPoint at)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(w, &dbl);
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

class MainRoadTest : public ShellTest {
protected:
    // A database of this release with one project of twelve plots, numbered
    // prefix01 to prefix12.
    QString databaseWithTwelvePlots(const QString& file, const QString& project, const QString& prefix)
    {
        const QString path = install.newUserDatabase(file);
        const db::DatabasePtr db = db::Database::open(path);
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES (?, 0)"), {project});
        const qint64 id = db->lastInsertId();
        for (int i = 1; i <= 12; ++i)
            db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, 0)"),
                        {id, prefix + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'))});
        return path;
    }

    // Opens the database through "&Open Database" and the project by a
    // double click; boxes holds the answers for what the open command shows
    // after the file dialog (kept in shownWhileOpening).
    void openProject(MdiForm& w, const QString& path, const QString& project, int boxes = 0)
    {
        {
            ui::TestScript script;
            script.answerFile(path);
            for (int i = 0; i < boxes; ++i)
                script.answerMsgBox(ui::vbOK);
            w.mnuOpenDatabase()->trigger();
            shownWhileOpening = script.shown();
        }
        frmProjectManager* manager = ProjectManagerWindow();
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(manager->isVisible());
        auto* list = manager->findChild<QListWidget*>(QStringLiteral("List1"));
        ASSERT_NE(list, nullptr);
        const QList<QListWidgetItem*> items = list->findItems(project, Qt::MatchContains);
        ASSERT_EQ(items.size(), 1);
        doubleClick(list->viewport(), list->visualItemRect(items.first()).center());
        ASSERT_NE(gCurrentProjectID, 0);
        // The offscreen platform does not hand the activation back after the
        // project manager's wait window; the user's click on the main window does.
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }

    std::vector<ui::ShownBox> shownWhileOpening;
};

}  // namespace kalto::test
