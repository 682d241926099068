#include "validation_tool_fixture.h"

#include "forms/PlotForm.h"
#include "forms/site/SiteFormLayout.h"
#include "forms/vegetation/VegForm.h"
#include "platform/ui/DataGrid.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"

#include <QListWidget>
#include <QPointer>
#include <QTableView>
#include <QTest>

namespace kalto::test {

void ValidationToolTest::SetUp()
{
    ShellTest::SetUp();
    if (HasFatalFailure())
        return;
    databasePath = install.newUserDatabase(QStringLiteral("crew.mdb"));
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Coast', 0)");
        coastId = db->lastInsertId();
        const char* full[] = {"P1", "P2", "P3"};
        for (const char* number : full)
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, MoistureRegime, Region, Zone, SubZone)"
                        " VALUES (?, ?, 0, '4', 'COAST', 'CDF', 'mm')",
                        {coastId, QString::fromLatin1(number)});
        for (const char* number : {"G1", "G2"})
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, NutrientRegime) VALUES (?, ?, -1, 'C')",
                        {coastId, QString::fromLatin1(number)});
        // The switches as the project left them: Site and Orlanti OFF.
        const std::pair<const char*, int> switches[] = {
            {"Site", 0}, {"Vegetation", 1}, {"Mensuration", 1}, {"Soil", 0},
            {"CWD", 1},  {"Wildlife", 1},   {"Orlanti", 0},     {"TreeAttributesForWildlife", 1}};
        for (const auto& [key, status] : switches)
            db->execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, ?)",
                        {coastId, QString::fromLatin1(key), status});
        db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Stems', 1)");
    }
    MdiForm& w = start();
    letTimerRun();
    QApplication::setActiveWindow(&w);
    ui::TestScript script;
    script.answerFile(databasePath);
    w.mnuOpenDatabase()->trigger();
    ASSERT_NE(ProjectManagerWindow(), nullptr);
    openProject(QStringLiteral("Coast"));
    ASSERT_EQ(gCurrentProjectID, coastId);
    ASSERT_EQ(validationTool.modalShowings(), 1) << "an opened project shows the tool";
    EXPECT_EQ(validationTool.busyShowings(), 0) << "the tool waits for the user under the normal pointer";
}

void ValidationToolTest::TearDown()
{
    main.reset();
    UnregisterPlotForm(site::kSiteFormName);
    UnregisterPlotForm(veg::kVegFormName);
    validationToolTargets() = {};
    projectManagerTargets() = {};
    ShellTest::TearDown();
}

void ValidationToolTest::openProject(const QString& name)
{
    frmProjectManager* manager = ProjectManagerWindow();
    auto* list = manager->findChild<QListWidget*>(QStringLiteral("List1"));
    const QList<QListWidgetItem*> items = list->findItems(name, Qt::MatchStartsWith);
    ASSERT_EQ(items.size(), 1) << name.toStdString();
    manager->openProject(list->row(items.first()));
}

validation::frmValidation* ValidationToolTest::showTool()
{
    validationToolTargets().show();
    validation::frmValidation* t = tool();
    EXPECT_TRUE(t && t->isVisible());
    if (t)
        QApplication::setActiveWindow(t);  // the window system's part
    return t;
}

QStringList ValidationToolTest::keys() const
{
    QStringList list;
    for (int r = 0; r < tool()->SSDBGrid1()->rows(); ++r)
        list << tool()->SSDBGrid1()->cellText(r, 0);
    return list;
}

int ValidationToolTest::rowOf(const QString& key) const
{
    return int(keys().indexOf(key));
}

bool ValidationToolTest::ticked(const QString& key) const
{
    const QVariant value = tool()->SSDBGrid1()->cellValue(rowOf(key), 1);
    return value.toString().trimmed().toInt() != 0;
}

void ValidationToolTest::clickStatus(const QString& key)
{
    ui::DataGrid* grid = tool()->SSDBGrid1();
    const int row = rowOf(key);
    ASSERT_GE(row, 0) << key.toStdString();
    grid->view()->scrollTo(grid->view()->model()->index(row, 1));
    const QRect cell = grid->cellRect(row, 1);
    ASSERT_TRUE(grid->view()->viewport()->rect().contains(cell.center()));
    QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, cell.center());
}

QString ValidationToolTest::stored(const QString& key) const
{
    return registry::RegistryRead(registry::kValidationKey, key);
}

void ValidationToolTest::setPlot(const QString& plotNumber, const QString& column, const QVariant& value)
{
    gUserDatabase->execute(QStringLiteral("UPDATE tblPlotData SET %1 = ? WHERE PlotNumber = ?").arg(column),
                           {value, plotNumber});
}

QStringList ValidationToolTest::resultRow(int row) const
{
    QStringList cells;
    for (int c = 0; c < 7; ++c)
        cells << tool()->SSDBGrid2()->cellText(row, c);
    return cells;
}

}  // namespace kalto::test
