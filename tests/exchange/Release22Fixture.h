#pragma once
// Release-2.2 sources made by the tests, staged into a user database of the
// test's own, and the upgrade wizard driven as a user drives it.
#include "OlderReleaseFixture.h"

#include "exchange/projects/Release22Staging.h"
#include "exchange/projects/UpgradeWizard.h"
#include "platform/ui/DataGrid.h"
#include "projects/Linking.h"
#include "support/Release22Layout.h"

#include <QLabel>
#include <QTableView>

namespace kalto::test {

// One plot row of the file with the values the tests read back.
inline void addRelease22Plot(db::Database& db, const QString& project, const QString& plot, const QVariantMap& more = {})
{
    QVariantMap values{{"ProjectName", project}, {"Plotnumber", plot}};
    for (auto it = more.begin(); it != more.end(); ++it) values.insert(it.key(), it.value());
    AddRelease22Row(db, "EntryDat_Env", values);
}

class Release22Test : public OlderReleaseTest {
protected:
    // A 2.2 file at `name` filled by `fill`.
    QString makeRelease22(const QString& name, const std::function<void(db::Database&)>& fill,
                          const QString& without = {}, const QString& withoutColumn = {})
    {
        const QString file = install.path(name);
        const db::DatabasePtr db = MakeRelease22Database(file, without, withoutColumn);
        fill(*db);
        db->close();
        return file;
    }

    // The file linked into `user` and staged, as the import does before it
    // shows the wizard.
    static void stage(db::Database& user, const QString& file)
    {
        DetachTables(user);
        AttachTables(user, file);
        db::Transaction tx(user);
        exchange::StageRelease22(user);
        tx.commit();
    }

    // "Import Kalto &2.2" pressed by its access key with `script` answering;
    // whether the import ended having taken every answer.
    bool pressImportK2(frmProjectManager* manager, ui::TestScript& script)
    {
        QApplication::setActiveWindow(main.get());
        projectList(manager)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(projectList(manager), Qt::Key_2, Qt::AltModifier);
        return waitFor([&] { return script.pendingAnswers() == 0 && button(manager, "cmdImportK2")->isEnabled(); },
                       "the import to take every answer", kModalBoundMs);
    }

    // Presses "Import Kalto &2.2" on the manager and runs `drive` on the
    // wizard, which is to be closed when it returns.
    void importThroughWizard(frmProjectManager* manager, ui::TestScript& script,
                             const std::function<void(exchange::frmUpgrade&)>& drive)
    {
        auto done = std::make_shared<bool>(false);
        whenModal<exchange::frmUpgrade>([&, done](exchange::frmUpgrade* w) {
            QApplication::setActiveWindow(w);
            drive(*w);
            *done = true;
            if (w->isVisible()) {
                ADD_FAILURE() << "the wizard is still open";
                w->reject();
            }
        });
        QApplication::setActiveWindow(main.get());
        projectList(manager)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(projectList(manager), Qt::Key_2, Qt::AltModifier);
        EXPECT_TRUE(waitFor([&] { return *done && button(manager, "cmdImportK2")->isEnabled(); }, "the import to end",
                            kModalBoundMs));
        EXPECT_EQ(script.pendingAnswers(), 0);
    }

    static QStringList texts(db::Database& db, const QString& sql)
    {
        QStringList values;
        for (const db::Row& row : db.query(sql))
            values << (row[0].isNull() ? QStringLiteral("<null>") : row[0].toString());
        return values;
    }

    static QPushButton* wizardButton(exchange::frmUpgrade& w, const char* name)
    {
        return w.findChild<QPushButton*>(QLatin1String(name));
    }
    static QLabel* wizardLabel(exchange::frmUpgrade& w) { return w.findChild<QLabel*>("Label1"); }
    static ui::DataGrid* wizardGrid(exchange::frmUpgrade& w) { return w.findChild<ui::DataGrid*>("SSDBGrid1"); }

    static void click(QPushButton* button)
    {
        ASSERT_TRUE(button && button->isVisible() && button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Types `text` into a cell of the wizard's grid and takes it with Return.
    static void typeInCell(ui::DataGrid* grid, int row, const QString& column, const QString& text)
    {
        ASSERT_TRUE(grid->column(column));
        const int col = grid->column(column)->index();
        QTableView* view = grid->view();
        view->scrollTo(view->model()->index(row, col));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, grid->cellRect(row, col).center());
        ASSERT_EQ(grid->row(), row);
        ASSERT_EQ(grid->col(), col);
        grid->editCell(QString());
        ASSERT_TRUE(grid->cellEditor());
        QTest::keyClicks(grid->cellEditor(), text);
        QTest::keyClick(grid->cellEditor(), Qt::Key_Return);
    }
};

}  // namespace kalto::test
