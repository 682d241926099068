// "Export Kalto 5.&0" with a filter in the real program: "Yes" turns the
// reporting window into a plot chooser on the chosen project while another
// project stays open; "R&un" lists the plots, "&Export" writes them.
#include "support/OnTheDisk.h"
#include "projects/ProjectTreeFixture.h"
#include "support/ModalDialog.h"
#include "FilteredExportFixture.h"

#include "platform/text/CharactersShown.h"
#include "platform/ui/DataCombo.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/MdiForm.h"

#include <QGroupBox>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;
using reports::frmReportsA;

namespace {

QStringList column(db::Database& db, const QString& sql)
{
    QStringList values;
    for (const db::Row& row : db.query(sql)) values << row[0].toString();
    return values;
}

TEST_F(FilteredExport, TheListedPlotsOfTheChosenProjectAreWrittenWhileTheOpenProjectStays)
{
    startWithAlpha();
    frmReportsA* w = exportBetaFiltered();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Frame1()->title(), "STEP 1: Choose Data Type");
    EXPECT_EQ(w->Frame2()->title(), "STEP 2: Optional Filtering");
    EXPECT_EQ(w->SSDBCombo1()->text(), "Export");
    EXPECT_TRUE(w->Option1(2)->isChecked());
    EXPECT_EQ(w->Option1(2)->text(), "Both Long Form and Orlanti");
    EXPECT_FALSE(w->cmdPrintAll()->isVisible());
    EXPECT_EQ(w->cmdPrintAll()->text(), "&Export");
    EXPECT_EQ(w->cmdMainMenu()->text(), "&Project Manager");
    EXPECT_EQ(gCurrentProjectID, alphaId) << "the open project stays open";

    setRow(0, "Zone", "=", "ZZ");
    EXPECT_GE(w->cboCriteria(0)->list().find("YY"), 0) << "the criteria are the chosen project's";
    EXPECT_LT(w->cboCriteria(0)->list().find("AA"), 0);
    // The data type chosen in the first step says which plots go: here the
    // long-form ones, with or without species.
    click(w->Option1(0));
    setRow(0, "Zone", "=", "ZZ");
    run();
    EXPECT_EQ(listedPlots(), (QStringList{"P1", "P3"})) << "the ground inspection P2 is of the other kind";
    ASSERT_TRUE(w->cmdPrintAll()->isVisible());

    QList<int> bar;
    QObject::connect(w->Gauge(), &QProgressBar::valueChanged, w, [&bar](int value) {
        if (value > 0) bar << value;
    });
    const QString first = install.path("first.mdb");
    {
        ui::TestScript script;
        script.answerFile(first).answerMsgBox(ui::vbOK);
        click(w->cmdPrintAll());
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[0].kind, ui::BoxKind::SaveFile);
        EXPECT_EQ(script.shown()[0].title, "Choose a filename for Exported Data");
        EXPECT_EQ(script.shown()[1].text, SaidOnTheDisk("Export Completed.", first));
    }
    EXPECT_EQ(bar, (QList<int>{1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17}));
    EXPECT_EQ(column(*gUserDatabase, "SELECT PlotNumber FROM TmpEnv"), QStringList{})
        << "the plots are taken from the list: the export keeps nothing in the database it reads";
    {
        const db::DatabasePtr out = db::Database::open(first);
        const auto projects = out->query("SELECT ProjectID, ProjectName, TMP FROM tblProjectManager");
        ASSERT_EQ(projects.size(), 1u);
        EXPECT_EQ(projects[0][1].toString(), "Beta");
        EXPECT_EQ(projects[0][2].toLongLong(), betaId);
        const qint64 exported = projects[0][0].toLongLong();
        EXPECT_EQ(projectContent(*out, exported).join("\n\n").toStdString(),
                  projectContent(*gUserDatabase, betaId, {"P1", "P3"}).join("\n\n").toStdString());
        EXPECT_EQ(column(*out, "SELECT Form || '=' || Status FROM tblValidation ORDER BY Form"),
                  (QStringList{"Site=1", "Soil=0"}));
        out->close();
    }
    EXPECT_EQ(gCurrentProjectID, alphaId);

    // Each press writes one more file.
    const QString second = install.path("second.mdb");
    {
        ui::TestScript script;
        script.answerFile(second).answerMsgBox(ui::vbOK);
        click(w->cmdPrintAll());
        EXPECT_EQ(script.shown().size(), 2u);
    }
    EXPECT_EQ(column(*db::Database::open(second), "SELECT PlotNumber FROM tblPlotData ORDER BY PlotNumber"),
              (QStringList{"P1", "P3"}));
    EXPECT_TRUE(QFileInfo::exists(first));

    // "&Project Manager" ends the export mode.
    click(w->cmdMainMenu());
    EXPECT_FALSE(w->isVisible());
    EXPECT_EQ(gCurrentProjectID, alphaId);
    EXPECT_EQ(gCurrentProjectName, "Alpha");
    EXPECT_TRUE(reports::gReportsCaller.isEmpty());

    // A new export mode offers no "&Export" until a run lists plots.
    w = exportBetaFiltered();
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->cmdPrintAll()->isVisible());
    EXPECT_EQ(w->cboVariables(0)->rows(), 63) << "the names are listed once";
    setRow(0, "Zone", "=", "QQ");
    run();
    EXPECT_TRUE(listedPlots().isEmpty());
    EXPECT_FALSE(w->cmdPrintAll()->isVisible());
    click(w->cmdMainMenu());
    EXPECT_EQ(gCurrentProjectID, alphaId);

    // Back from the project manager to the open project, then the menu.
    frmProjectManager* pm = manager();
    ASSERT_TRUE(pm);
    auto* list = pm->findChild<QListWidget*>("List1");
    pm->openProject(list->row(list->findItems("Alpha", Qt::MatchExactly).value(0)));
    frmReportsA* ordinary = openReports();
    ASSERT_TRUE(ordinary);
    EXPECT_EQ(ordinary->cmdMainMenu()->text(), "&Main Menu");
    EXPECT_EQ(ordinary->SSDBCombo1()->rows(), 9);
    EXPECT_EQ(gCurrentProjectID, alphaId);
}

TEST_F(FilteredExport, QuotesAndDatesInCriteriaMatchLikeAnyOther)
{
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        db->execute("UPDATE tblPlotData SET SiteSurveyor = 'O''Brien', Date = '2004-06-30' WHERE PlotNumber = 'P4'");
        db->close();
    }
    startWithAlpha();
    frmReportsA* w = exportBetaFiltered();
    ASSERT_TRUE(w);
    setRow(0, "SiteSurveyor", "=", "O'Brien");
    setRow(1, "Date", "=", "06/30/2004");
    run();
    EXPECT_EQ(listedPlots(), QStringList{"P4"});
    const QString target = install.path("brien.mdb");
    ui::TestScript script;
    script.answerFile(target).answerMsgBox(ui::vbOK);
    click(w->cmdPrintAll());
    EXPECT_EQ(script.shown().back().text, SaidOnTheDisk("Export Completed.", target));
    EXPECT_EQ(column(*db::Database::open(target), "SELECT SiteSurveyor FROM tblPlotData"), QStringList{"O'Brien"});
}

TEST_F(FilteredExport, AfterYesThePlotChooserIsInFrontWithTheKeyboardAndKeysDriveIt)
{
    startWithAlpha();
    frmReportsA* w = exportBetaFiltered();
    ASSERT_TRUE(w);

    // The reporting window is the active child window, on top, and holds the keyboard.
    EXPECT_EQ(QApplication::activeWindow(), main.get());
    QMdiSubWindow* front = main->mdiArea()->activeSubWindow();
    ASSERT_NE(front, nullptr) << "no active window in the main window";
    EXPECT_EQ(front->widget(), w) << "the active window is "
                                  << (front->widget() ? front->widget()->objectName().toStdString() : "none");
    const QList<QMdiSubWindow*> stacked = main->mdiArea()->subWindowList(QMdiArea::StackingOrder);
    ASSERT_FALSE(stacked.isEmpty());
    EXPECT_EQ(stacked.last()->widget(), w) << "the reporting window is in front of the project manager";
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << "no control has the keyboard";
    EXPECT_TRUE(w->isAncestorOf(focus)) << "the keyboard is at " << focus->objectName().toStdString();

    // "R&un" by its access key from where the keyboard is.
    QTest::keyClick(focus, Qt::Key_U, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return listedPlots().size() == 4 && w->cmdPrintAll()->isVisible(); }, 10000))
        << "R&un did not list the plots";
    EXPECT_EQ(listedPlots(), (QStringList{"P1", "P2", "P3", "P4"}));

    // "&Export" by its access key: the save dialog, then the message.
    const QString target = install.path("keys.mdb");
    ui::TestScript script;
    script.answerFile(target).answerMsgBox(ui::vbOK);
    QWidget* now = QApplication::focusWidget();
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(w->isAncestorOf(now)) << "the keyboard stays in the window after R&un";
    QTest::keyClick(now, Qt::Key_E, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.pendingAnswers() == 0; }, 20000)) << "the export's boxes";
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(script.shown()[0].title, "Choose a filename for Exported Data");
    EXPECT_EQ(script.shown()[1].text, SaidOnTheDisk("Export Completed.", target));
    EXPECT_EQ(column(*db::Database::open(target), "SELECT PlotNumber FROM tblPlotData ORDER BY PlotNumber"),
              (QStringList{"P1", "P2", "P3", "P4"}));
}

// Twins: a long-form "p1" beside the long-form P1, and a ground inspection
// P1, all in ZZ/01. The list shows each plot of the data type chosen once,
// a twin with its kind and its place on the forms, and the export writes
// exactly the listed plots, each with every row, value for value.
TEST_F(FilteredExport, TwinsAreEachListedAndExactlyTheListedPlotsAreWritten)
{
    const QVariantMap zz01{{"Zone", "ZZ"}, {"SubZone", QVariant()}, {"SiteSeries", "01"}};
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        test::addPlot(*db, betaId, "p1", false, 70, zz01);
        test::addPlot(*db, betaId, "P1", true, 80, zz01);
        db->close();
    }
    startWithAlpha();
    const auto plot = [&](const char* number, bool ground) {
        return gUserDatabase
            ->scalar("SELECT PlotID FROM tblPlotData WHERE ProjectID = ? AND PlotNumber = ? COLLATE BINARY AND Orlanti = ?",
                     {betaId, QString::fromLatin1(number), ground ? -1 : 0})
            .toLongLong();
    };
    const qint64 longP1 = plot("P1", false), longp1 = plot("p1", false), groundP1 = plot("P1", true),
                 groundP2 = plot("P2", true), longP3 = plot("P3", false);
    const struct {
        const char* name;
        int dataType;  // the index of Option1
        QStringList listed;
        std::vector<qint64> written;
    } cases[] = {
        {"Long Form", 0, {"P1 (Long Form, Plot 1 of 4)", "p1 (Long Form, Plot 4 of 4)", "P3"}, {longP1, longp1, longP3}},
        {"Orlanti", 1, {"P1 (GIF Form, Plot 2 of 2)", "P2"}, {groundP1, groundP2}},
        {"Both Long Form and Orlanti", 2,
         {"P1 (Long Form, Plot 1 of 4)", "p1 (Long Form, Plot 4 of 4)", "P1 (GIF Form, Plot 2 of 2)", "P2", "P3"},
         {longP1, longp1, groundP1, groundP2, longP3}},
    };
    frmReportsA* w = exportBetaFiltered();
    ASSERT_TRUE(w);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        click(w->Option1(c.dataType));
        setRow(0, "Zone", "=", "ZZ");
        run();
        EXPECT_EQ(listedPlots(), c.listed);
        const QString target = install.path(QStringLiteral("twins %1.mdb").arg(c.dataType));
        ui::TestScript script;
        script.answerFile(target).answerMsgBox(ui::vbOK);
        click(w->cmdPrintAll());
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_EQ(script.shown()[1].text, SaidOnTheDisk("Export Completed.", target));
        QStringList expected;
        for (const qint64 id : c.written) expected << plotContent(*gUserDatabase, id);
        expected.sort();
        const db::DatabasePtr out = db::Database::open(target);
        const qint64 exported = out->scalar("SELECT ProjectID FROM tblProjectManager").toLongLong();
        EXPECT_EQ(projectContent(*out, exported).join("\n\n").toStdString(), expected.join("\n\n").toStdString());
        out->close();
    }
}

// A plot number holding a line feed or a character that shows nothing (an
// older file keeps such a spelling where it has a twin) is listed on one
// line, each such character by its code, and the plot is written as any
// other.
TEST_F(FilteredExport, ANumberHoldingWhatBreaksTheLineOrShowsNothingIsListedByItsCodes)
{
    const QVariantMap zz01{{"Zone", "ZZ"}, {"SubZone", QVariant()}, {"SiteSeries", "01"}};
    const QStringList odd = {QStringLiteral("Q\n1"), QStringLiteral(u"R\u200B1")};
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        int seed = 70;
        for (const QString& number : {QStringLiteral("Q 1"), odd[0], QStringLiteral("R1"), odd[1]})
            test::addPlot(*db, betaId, number, false, seed++, zz01);
        db->close();
    }
    startWithAlpha();
    frmReportsA* w = exportBetaFiltered();
    ASSERT_TRUE(w);
    click(w->Option1(0));
    setRow(0, "Zone", "=", "ZZ");
    run();
    const QStringList listed = listedPlots();
    EXPECT_EQ(listed.size(), 6) << listed.join(u'|').toStdString();
    for (const QString& text : listed) EXPECT_EQ(CharactersShown(text), text) << "one line, all shown";
    for (const char* shown : {"Q<U+000A>1 (Long Form, Plot ", "R<U+200B>1 (Long Form, Plot "})
        EXPECT_EQ(listed.filter(QString::fromLatin1(shown)).size(), 1) << shown << ": " << listed.join(u'|').toStdString();
    const QString target = install.path(QStringLiteral("broken lines.mdb"));
    ui::TestScript script;
    script.answerFile(target).answerMsgBox(ui::vbOK);
    click(w->cmdPrintAll());
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text, SaidOnTheDisk("Export Completed.", target));
    const db::DatabasePtr out = db::Database::open(target);
    EXPECT_EQ(out->scalar("SELECT count(*) FROM tblPlotData WHERE PlotNumber IN (?, ?) COLLATE BINARY", {odd[0], odd[1]})
                  .toInt(),
              2);
    out->close();
}

}  // namespace

// What the user sees of a window inside the main window: shown, and not
// under the main panel, which takes the whole window area while it shows.
bool seenInMainWindow(MdiForm& mainWindow, QWidget* w)
{
    return w && w->isVisible() && mainWindow.Picture(1)->isHidden() && mainWindow.mdiArea()->height() > 0 &&
           !w->visibleRegion().isEmpty();
}

// The filtered export used three times in one run, the second time with
// neither a run nor an export: each time "Yes" brings the plot chooser up in
// front, in export mode, and "&Project Manager" brings the project manager
// back in sight, with the keyboard.
TEST_F(FilteredExport, ASecondAndAThirdFilteredExportComeUpInExportModeAsTheFirst)
{
    startWithAlpha();
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        frmReportsA* w = exportBetaFiltered();
        ASSERT_TRUE(w);
        EXPECT_TRUE(seenInMainWindow(*main, w)) << "the plot chooser is in sight";
        ASSERT_NE(main->mdiArea()->activeSubWindow(), nullptr);
        EXPECT_EQ(main->mdiArea()->activeSubWindow()->widget(), w) << "in front";
        EXPECT_EQ(w->Frame1()->title(), "STEP 1: Choose Data Type");
        EXPECT_EQ(w->SSDBCombo1()->text(), "Export");
        EXPECT_EQ(w->cmdMainMenu()->text(), "&Project Manager");
        EXPECT_EQ(reports::gReportsCaller, reports::kExportCaller);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_TRUE(focus && w->isAncestorOf(focus)) << "the keyboard is in the chooser";
        if (round != 2) {
            setRow(0, "Zone", "=", "ZZ");
            run();
            EXPECT_EQ(listedPlots(), (QStringList{"P1", "P2", "P3"}));
            const QString file = install.path(QStringLiteral("round%1.mdb").arg(round));
            ui::TestScript script;
            script.answerFile(file).answerMsgBox(ui::vbOK);
            click(w->cmdPrintAll());
            ASSERT_EQ(script.shown().size(), 2u);
            EXPECT_EQ(script.shown()[1].text, SaidOnTheDisk("Export Completed.", file));
            EXPECT_EQ(column(*db::Database::open(file), "SELECT PlotNumber FROM tblPlotData ORDER BY PlotNumber"),
                      (QStringList{"P1", "P2", "P3"}));
        }
        click(w->cmdMainMenu());
        frmProjectManager* pm = ProjectManagerWindow();
        EXPECT_TRUE(seenInMainWindow(*main, pm)) << "the project manager is in sight again";
        EXPECT_FALSE(w->isVisible());
        EXPECT_EQ(gCurrentProjectID, alphaId);
    }
}
