#include "reports_fixture.h"
#include "support/ModalDialog.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "support/ModalDialog.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QRadioButton>
#include <QListWidget>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

namespace kalto::test {

void ReportsTest::SetUp()
{
    ShellTest::SetUp();
    if (HasFatalFailure())
        return;
    databasePath = install.newUserDatabase(QStringLiteral("crew.mdb"));
    const db::DatabasePtr db = db::Database::open(databasePath);
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Alpha', 0)");
    alphaId = db->lastInsertId();
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Beta', 0)");
    betaId = db->lastInsertId();
}

void ReportsTest::TearDown()
{
    if (reports::frmReportsA* loaded = window())
        loaded->unload();
    reports::reportsExportTargets() = {};
    reports::gReportsCaller.clear();
    main.reset();
    ShellTest::TearDown();
}

void ReportsTest::addPlot(const QString& number, const QVariant& zone, const QVariant& subZone,
                          const QVariant& siteSeries, const QVariantMap& more, qint64 projectId)
{
    const db::DatabasePtr db = db::Database::open(databasePath);
    db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone, SubZone, SiteSeries) "
                "VALUES (?, ?, 0, ?, ?, ?)",
                {projectId ? projectId : alphaId, number, zone, subZone, siteSeries});
    const qint64 plotId = db->lastInsertId();
    for (auto it = more.begin(); it != more.end(); ++it)
        db->execute(QStringLiteral("UPDATE tblPlotData SET %1 = ? WHERE PlotID = ?").arg(it.key()), {it.value(), plotId});
}

void ReportsTest::addSpecies(const QString& number, const QString& layer, const QString& species, double cover)
{
    const db::DatabasePtr db = db::Database::open(databasePath);
    const QVariant plotId = db->scalar("SELECT PlotID FROM tblPlotData WHERE PlotNumber = ?", {number});
    db->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)", {plotId, layer});
    db->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)",
                {db->lastInsertId(), species, cover});
}

void ReportsTest::exec(const QString& sql, const QVariantList& params)
{
    db::Database::open(databasePath)->execute(sql, params);
}

QVariant ReportsTest::plotId(const QString& number)
{
    return db::Database::open(databasePath)->scalar("SELECT PlotID FROM tblPlotData WHERE PlotNumber = ?", {number});
}

void ReportsTest::addWildlife()
{
    addPlot("W1", "ZZ", "ab1", "01", {{"MapUnit", "FD12"}, {"Ecosection", "EEE"}, {"StructuralStage", "5"},
                                      {"WildlifeHabitatSurveyor", "Kim"}});
    addPlot("W2", "ZZ", "mk", "02");
    addPlot("W3", "ZZ", "mk", "03");
    exec("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, HabitatUse, Season) VALUES (?, 'M-URAM', "
         "'FD', 'W'), (?, 'M-ALAM', NULL, 'S')",
         {plotId("W1"), plotId("W1")});
    exec("INSERT INTO tblWildlifeHabitatUse (PlotID, UseSpecies, EUSex1, EULifeStage1, EUSex2, EUNumberCount2, "
         "PlotSex, PlotActivity) VALUES (?, 'M-URAM', 'M', 'A', 'F', 2, 'U', 'FD')",
         {plotId("W2")});
    exec("INSERT INTO tblWildlifeHabitatUse (PlotID, UseSpecies, EUSex1, EULifeStage1, EUActivity1) "
         "VALUES (?, 'M-ALAM', NULL, 'J', 'BR')",
         {plotId("W3")});
    exec("INSERT INTO tblWildlifeManagement (PlotID, ManagementSpecies, ManagementUse) VALUES (?, 'M-URAM', 'LI')",
         {plotId("W3")});
}

std::vector<QString> ReportsTest::runWha(int kind, int answers)
{
    if (window()->SSDBCombo1()->text() != "WHA")
        choose(QStringLiteral("WHA"), -1);
    click(window()->Option2(kind));
    // The window system's part: the lists picked from are gone, the main window is active.
    QApplication::setActiveWindow(main.get());
    ui::TestScript script;
    for (int i = 0; i < answers; ++i)
        script.answerMsgBox(ui::vbOK);
    run();
    std::vector<QString> texts;
    for (const auto& shown : script.shown())
        texts.push_back(shown.text);
    return texts;
}

void ReportsTest::startWithAlpha()
{
    start();
    letTimerRun();
    openAlpha();
}

void ReportsTest::openAlpha()
{
    MdiForm& w = *main;
    QApplication::setActiveWindow(&w);
    ui::TestScript script;
    script.answerFile(databasePath);
    w.mnuOpenDatabase()->trigger();
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_NE(manager, nullptr);
    auto* list = manager->findChild<QListWidget*>(QStringLiteral("List1"));
    const QList<QListWidgetItem*> items = list->findItems(QStringLiteral("Alpha"), Qt::MatchStartsWith);
    ASSERT_EQ(items.size(), 1);
    manager->openProject(list->row(items.first()));
    ASSERT_EQ(gCurrentProjectID, alphaId);
}

reports::frmReportsA* ReportsTest::openReports()
{
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
    main->mnuReportingTool()->trigger();
    reports::frmReportsA* w = window();
    EXPECT_TRUE(w && w->isVisible());
    if (w)
        QApplication::setActiveWindow(main.get());
    return w;
}

bool ReportsTest::pick(ui::DataCombo* combo, const QString& entry)
{
    const int row = combo->list().find(entry);
    if (row < 0)
        return false;
    combo->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(combo->lineEdit(), Qt::Key_F4);
    if (!combo->isDroppedDown())
        return false;
    QTableView* view = combo->popup()->view();
    const QModelIndex index = view->model()->index(row, 0);
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    // The window system's part: the list gone, the main window is active again.
    QApplication::setActiveWindow(main.get());
    return combo->text() == entry;
}

void ReportsTest::click(QAbstractButton* button)
{
    ASSERT_TRUE(button->isVisible() && button->isEnabled()) << button->objectName().toStdString();
    // Near the left edge: an option button takes clicks on its mark and caption only.
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(std::min(8, button->width() / 2), button->height() / 2));
}

void ReportsTest::choose(const QString& report, int dataType)
{
    ASSERT_TRUE(pick(window()->SSDBCombo1(), report)) << report.toStdString();
    if (dataType >= 0 && window()->Frame1()->isVisible() && !window()->Option1(dataType)->isChecked())
        click(window()->Option1(dataType));
}

void ReportsTest::setRow(int row, const QString& variable, const QString& op, const QString& value)
{
    ASSERT_TRUE(pick(window()->cboVariables(row), variable)) << variable.toStdString();
    ASSERT_TRUE(pick(window()->cboEqual(row), op)) << op.toStdString();
    ui::DataCombo* criteria = window()->cboCriteria(row);
    if (!pick(criteria, value)) {
        criteria->setFocus(Qt::MouseFocusReason);
        criteria->lineEdit()->selectAll();
        QTest::keyClicks(criteria->lineEdit(), value);
    }
    ASSERT_EQ(criteria->text(), value);
}

void ReportsTest::pressAccessKey(Qt::Key key, QAbstractButton* button)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : window(), key, Qt::AltModifier);
    // The button shows itself pressed for a moment, then clicks.
    EXPECT_TRUE(button->isDown()) << "the access key reached " << button->objectName().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([button] { return !button->isDown(); }, kalto::test::kStateBoundMs)) << "the click of the access key";
}

void ReportsTest::run()
{
    ASSERT_TRUE(window()->cmdRun()->isEnabled());
    pressAccessKey(Qt::Key_U, window()->cmdRun());
}

std::vector<ui::ShownBox> ReportsTest::fromFileMenu(Qt::Key item, const QString& path, bool cancel, int answers)
{
    ui::TestScript script;
    if (cancel)
        script.cancelFile();
    else
        script.answerFile(path);
    for (int i = 0; i < answers; ++i)
        script.answerMsgBox(ui::vbOK);
    QApplication::setActiveWindow(main.get());
    QMenuBar* bar = main->menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main->action(QStringLiteral("mnuFile"))).center());
    if (waitFor([] { return QApplication::activePopupWidget() != nullptr; }, "the File menu"))
        QTest::keyClick(QApplication::activePopupWidget(), item);
    EXPECT_TRUE(waitFor([&script] { return script.pendingAnswers() == 0; }, "the export's boxes"));
    return script.shown();
}

QStringList ReportsTest::gridColumns() const
{
    QStringList captions;
    ui::DataGrid* grid = window()->SSDBGrid1();
    for (int c = 0; c < grid->columnCount(); ++c)
        captions << grid->column(c)->caption();
    return captions;
}

QStringList ReportsTest::gridColumn(const QString& caption) const
{
    ui::DataGrid* grid = window()->SSDBGrid1();
    const int c = int(gridColumns().indexOf(caption));
    QStringList cells;
    for (int r = 0; c >= 0 && r < grid->rows(); ++r)
        cells << grid->cellText(r, c);
    return cells;
}

QString ReportsTest::cell(const QString& field, const QString& caption) const
{
    const qsizetype row = gridColumn(QStringLiteral("Fields")).indexOf(field);
    const QStringList cells = gridColumn(caption);
    return row >= 0 && row < cells.size() ? cells[row] : QStringLiteral("<none>");
}

}  // namespace kalto::test
