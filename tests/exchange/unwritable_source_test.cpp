// Every export from a database that cannot be written (a file without write
// permission in a folder without it, as a crew lead receives one): the
// program opens it for reading, each export writes its own file whole,
// which is read back, and the source keeps every byte, with nothing made
// beside it.
#include "support/OnTheDisk.h"
#include "projects/ProjectTreeFixture.h"
#include "reports/reports_fixture.h"
#include "support/KeptFromWrites.h"
#include "support/ModalDialog.h"
#include "support/OpenpyxlCells.h"
#include "support/XmlLint.h"

#include "exchange/siteindex/ExportWindow.h"
#include "exchange/siteindex/ResultFile.h"
#include "exchange/xml/XmlExportWindow.h"
#include "platform/ui/DataGrid.h"
#include "platform/workbook/Workbook.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "shell/MdiForm.h"
#include "shell/UserDatabase.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <optional>
#include <tuple>

using namespace kalto;
using namespace kalto::test;

namespace {

// Takes the first column only, in the order the query gives, so a caller that cares about order
// must put it in the SQL.
QStringList texts(db::Database& db, const QString& sql, const QVariantList& params = {})
{
    QStringList values;
    for (const db::Row& row : db.query(sql, params)) values << row[0].toString();
    return values;
}

// The messages among the boxes shown, the file dialogs left out.
QStringList messageTexts(const std::vector<ui::ShownBox>& shown)
{
    QStringList texts;
    for (const ui::ShownBox& box : shown)
        if (box.kind == ui::BoxKind::Message) texts << box.text;
    return texts;
}

// SetUp fills the database, moves it, holds it from writes and then notes its bytes and the
// folder's names. The helpers drive the windows and hand back the boxes shown, and TearDown closes
// the windows before it lets go of the holds.
class FromUnwritableFile : public ReportsTest {
protected:
    // Beta holds the long-form plots B1 and B2 and the ground inspection
    // plot G1 (zone ZZ), each with a row in every table below it and a
    // measured tree; Alpha, which the program opens, has none. The file is
    // then moved into a folder of its own, and neither may be written.
    void SetUp() override
    {
        ReportsTest::SetUp();
        // A failed ASSERT or a skip in the base only returns from the base's own SetUp, so it has
        // to be asked for here before going on.
        if (HasFatalFailure() || IsSkipped()) return;
        {
            const db::DatabasePtr db = db::Database::open(databasePath);
            // Each entry is the plot's number, whether it is a ground inspection plot, and its
            // seed.
            const std::tuple<const char*, bool, int> made[] = {{"B1", false, 10}, {"B2", false, 20}, {"G1", true, 30}};
            for (const auto& [number, ground, seed] : made)
                test::addPlot(*db, betaId, QString::fromLatin1(number), ground, seed, {{"Zone", "ZZ"}});
            // This row comes back as "Site=1" when an exported Kalto 5.0 file is read.
            addValidation(*db, betaId, "Site", 1);
            db->execute("UPDATE tblMensuration SET SummaryDataFlag = 0");
            // The database is closed before the file is renamed, so the move happens with no
            // connection open on the old path.
            db->close();
        }
        ASSERT_TRUE(QDir(dir.path()).mkdir("handed"));
        folder = dir.filePath("handed");
        const QString handed = folder + "/crew.mdb";
        ASSERT_TRUE(QFile::rename(databasePath, handed));
        // The later steps open the file and read its bytes through databasePath, so it has to
        // follow the move.
        databasePath = handed;
        ASSERT_TRUE(out.isValid());
        fileKept.emplace(databasePath);
        folderKept.emplace(folder);
        // Without both holds the exports would run against a writable source and prove nothing, so
        // the test is skipped. TearDown still runs after a skip.
        if (!fileKept->held() || !folderKept->held()) GTEST_SKIP() << "the file cannot be kept from writes here";
        // Noted before the program opens the file, so opening it is covered by the comparisons as
        // well as the exports.
        bytesBefore = fileBytes(databasePath);
        folderBefore = folderContent();
    }

    void TearDown() override
    {
        // A window can still be up when a check failed halfway through an export. It is closed
        // here, before the base takes down what it stands on.
        if (exchange::frmExport* window = exchange::LoadedTreeExport()) window->unload();
        if (frmXML* window = LoadedXmlExport()) delete window;
        // Objects handed to deleteLater wait for an event loop, which is not running here, so
        // their deletion is carried out by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ReportsTest::TearDown();
        // Writable again, so that the test's folder can be removed.
        folderKept.reset();
        // The holds go in the reverse of the order they were taken. Resetting an empty optional
        // does nothing, so this also works when SetUp ended early.
        fileKept.reset();
    }

    QStringList folderContent() const
    {
        // Folders and hidden entries are listed too, so a journal or a temporary folder left
        // beside the database would show.
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    // The program started, the file opened (it says it is read-only) and
    // Alpha opened.
    void startOnTheFile()
    {
        // The ASSERTs below only leave this method, so the caller has to ask HasFatalFailure
        // before it goes on.
        MdiForm& w = start();
        letTimerRun();
        QApplication::setActiveWindow(&w);
        const std::vector<ui::ShownBox> shown = openThroughTheMenu(w, databasePath, 1);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QStringLiteral("The database %1 is read-only: changes cannot be saved.").arg(databasePath));
        ASSERT_TRUE(gUserDatabase && gUserDatabase->isReadOnly());
        frmProjectManager* pm = ProjectManagerWindow();
        ASSERT_NE(pm, nullptr);
        auto* list = pm->findChild<QListWidget*>(QStringLiteral("List1"));
        // Alpha is open while the exports are asked for Beta. An export that took the open project
        // instead of the chosen line would come out without plots.
        pm->openProject(list->row(list->findItems(QStringLiteral("Alpha"), Qt::MatchExactly).value(0)));
        ASSERT_EQ(gCurrentProjectID, alphaId);
    }

    // "&Project Manager" on the main window, Beta chosen with the mouse.
    frmProjectManager* managerOnBeta()
    {
        frmProjectManager* pm = ProjectManagerWindow();
        // The exports share one manager window: it is used again while it is visible and opened
        // from the main window otherwise. A null return means a failure has already been recorded,
        // and the callers give up on it.
        if (!pm || !pm->isVisible()) {
            QTest::mouseClick(main->cmdProjectManager(), Qt::LeftButton);
            pm = ProjectManagerWindow();
        }
        EXPECT_TRUE(pm && pm->isVisible());
        if (!pm) return nullptr;
        auto* list = pm->findChild<QListWidget*>(QStringLiteral("List1"));
        QListWidgetItem* beta = list->findItems(QStringLiteral("Beta"), Qt::MatchExactly).value(0);
        EXPECT_NE(beta, nullptr);
        if (!beta) return nullptr;
        // visualItemRect is in the viewport's coordinates, so the click has to go to the viewport
        // and not to the list itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(beta).center());
        QApplication::setActiveWindow(main.get());
        return pm;
    }

    // A button of the manager clicked with `script` answering.
    static std::vector<ui::ShownBox> press(frmProjectManager* pm, const char* name, ui::TestScript& script)
    {
        auto* button = pm ? pm->findChild<QPushButton*>(QLatin1String(name)) : nullptr;
        EXPECT_TRUE(button && button->isEnabled()) << name;
        if (button) QTest::mouseClick(button, Qt::LeftButton);
        // The wait ends when the last queued answer is taken, so a script must hold exactly the
        // boxes the export shows: one answer too many runs into the time limit and fails here.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.pendingAnswers() == 0; }, kStateBoundMs)) << name << " ended";
        EXPECT_EQ(script.failures(), 0) << name << " showed no box without an answer";
        return script.shown();
    }

    // "Export Kalto 5.&0" on Beta, by its access key: No (the whole project)
    // or Yes (the reporting window lists the long-form plots of zone ZZ and
    // "&Export" writes them).
    std::vector<ui::ShownBox> exportRelease5(const QString& target, bool filtered)
    {
        frmProjectManager* pm = managerOnBeta();
        if (!pm) return {};
        ui::TestScript script;
        script.answerMsgBox(filtered ? ui::vbYes : ui::vbNo);
        // Without a filter one script covers the whole export. With one, this script answers only
        // the question, and the file dialog and closing message are left to a second script once
        // the plots are listed.
        if (!filtered) script.answerFile(target).answerMsgBox(ui::vbOK);
        auto* button = pm->findChild<QPushButton*>("cmdExportK5");
        pm->findChild<QListWidget*>("List1")->setFocus(Qt::OtherFocusReason);
        // The key is sent to the list, which has the focus, so the access key is tried from where
        // a user would be after choosing a project.
        QTest::keyClick(pm->findChild<QListWidget*>("List1"), Qt::Key_0, Qt::AltModifier);
        // Qt animates a click made by an access key: the button goes down at once and is released
        // by a timer. Waiting for it to come up again keeps the next step from starting in
        // between.
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.pendingAnswers() == 0 && !button->isDown(); }, kStateBoundMs))
            << "the export took every answer";
        std::vector<ui::ShownBox> shown = script.shown();
        if (!filtered) return shown;
        reports::frmReportsA* w = window();
        EXPECT_TRUE(w && w->isVisible()) << "the reporting window is up";
        if (!w) return shown;
        QApplication::setActiveWindow(main.get());
        click(w->Option1(0));
        // G1 is in zone ZZ too, so this condition alone would not keep it out. Together with the
        // option chosen above, the list has to come down to B1 and B2.
        setRow(0, "Zone", "=", "ZZ");
        run();
        ui::TestScript exporting;
        exporting.answerFile(target).answerMsgBox(ui::vbOK);
        click(w->cmdPrintAll());
        // The boxes of both scripts are joined in order, so the caller sees the question followed
        // by the closing message, the same as for the whole project.
        for (const ui::ShownBox& box : exporting.shown()) shown.push_back(box);
        click(w->cmdMainMenu());
        return shown;
    }

    // What a new database file holds of Beta, read back; empty when it is
    // not a database of this release with Beta alone in it.
    QStringList release5Content(const QString& target, const QStringList& numbers)
    {
        EXPECT_EQ(GetDatabaseKind(target), kCurrentRelease);
        const db::DatabasePtr file = db::Database::openReadOnly(target);
        const QStringList projects = texts(*file, "SELECT ProjectName FROM tblProjectManager");
        EXPECT_EQ(projects, QStringList{"Beta"});
        QStringList content;
        if (projects == QStringList{"Beta"}) {
            // The project's id is looked up in the new file rather than taken from betaId, since
            // the two databases need not number it alike.
            content = projectContent(*file, file->scalar("SELECT ProjectID FROM tblProjectManager").toLongLong());
            // The source is read through the same function, limited to the given numbers, so the
            // rows are compared and not just counted. An empty list stands for the whole project.
            EXPECT_EQ(content, projectContent(*gUserDatabase, betaId, numbers));
            EXPECT_EQ(texts(*file, "SELECT Form || '=' || Status FROM tblValidation"), QStringList{"Site=1"});
        }
        file->close();
        return content;
    }

    QString folder;
    // The exports write here, away from the source's folder, so their own files do not show in its
    // listing.
    QTemporaryDir out;
    // Optional, so that the holds can start in the middle of SetUp and end in TearDown, before the
    // temporary folder is removed.
    std::optional<KeptFromWrites> fileKept;
    std::optional<KeptFromWrites> folderKept;
    QByteArray bytesBefore;
    QStringList folderBefore;
};

TEST_F(FromUnwritableFile, EveryExportWritesItsFileWholeAndTheSourceKeepsEveryByte)
{
    startOnTheFile();
    if (HasFatalFailure()) return;
    const QStringList plots{"B1", "B2", "G1"};
    const qint64 trees = gUserDatabase->scalar("SELECT count(*) FROM tblMensuration").toLongLong();
    // One measured tree for each of B1, B2 and G1. The tree file's line count and the older
    // database's row count are checked against this number.
    ASSERT_EQ(trees, 3);

    const struct Case {
        const char* name;
        const char* file;
        std::function<std::vector<ui::ShownBox>(const QString& target)> run;
        // An empty text stands for a question whose wording is not compared; the loop blanks the
        // shown text at that place if it ends in a question mark.
        QStringList messages;  // the messages the export shows, in order; %1 the file written
        // These return nothing, so an ASSERT inside one ends only that reading, and the loop still
        // goes on to check the source.
        std::function<void(const QString& target)> readBack;
    } cases[] = {
        {"Export Kalto 5.0 of the whole project", "whole.mdb",
         [&](const QString& target) { return exportRelease5(target, false); },
         {"Do you want to filter the Project you are about to Export?", SaidOnTheDisk("Export Completed.", "%1")},
         [&](const QString& target) { EXPECT_EQ(release5Content(target, {}).size(), 3); }},
        {"Export Kalto 5.0 of the plots a filter lists", "filtered.mdb",
         [&](const QString& target) { return exportRelease5(target, true); },
         {"Do you want to filter the Project you are about to Export?", SaidOnTheDisk("Export Completed.", "%1")},
         [&](const QString& target) { EXPECT_EQ(release5Content(target, {"B1", "B2"}).size(), 2); }},
        {"Export Kalto 4.2 of the whole database", "older.mdb",
         [&](const QString& target) {
             ui::TestScript script;
             script.answerFile(target).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
             return press(managerOnBeta(), "cmdExport4", script);
         },
         {"", SaidOnTheDisk("Finished Export", "%1")},
         [&](const QString& target) {
             EXPECT_EQ(GetDatabaseKind(target), kRelease42);
             const db::DatabasePtr file = db::Database::openReadOnly(target);
             // Beta is the chosen line, yet Alpha must be there as well: this export takes the
             // whole database, not one project.
             EXPECT_EQ(texts(*file, "SELECT ProjectName FROM tblProjectManager ORDER BY ProjectID"),
                       QStringList({"Alpha", "Beta"}));
             EXPECT_EQ(texts(*file, "SELECT PlotNumber FROM tblEnv ORDER BY PlotNumber"), plots);
             // Each plot was given a row in every table below it, so three plots make three rows
             // in each of these.
             for (const char* table : {"tblSoil", "tblVegMain", "tblCWD", "tblWildlifeHabitat"})
                 EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toInt(), 3) << table;
             EXPECT_EQ(file->scalar("SELECT count(*) FROM tblMensuration").toLongLong(), trees);
             EXPECT_EQ(file->scalar("SELECT count(*) FROM tblVegExtraInfo").toLongLong(),
                       gUserDatabase->scalar("SELECT count(*) FROM tblVegExtraInfo").toLongLong());
             file->close();
         }},
        {"the site-index tree file of every project", "trees.in",
         [&](const QString& target) {
             std::vector<ui::ShownBox> shown;
             {
                 ui::TestScript script;
                 // No answers are queued for the menu command. A message it showed would join the
                 // list and break the match with the single one expected.
                 main->mnuExportAllProjects()->trigger();
                 shown = script.shown();
             }
             exchange::frmExport* window = exchange::LoadedTreeExport();
             EXPECT_TRUE(window && window->isVisible());
             if (!window) return shown;
             // With three trees the grid has four rows.
             EXPECT_EQ(window->SSDBGrid1()->rows(), 1 + trees) << "the widths row and a row per tree";
             QApplication::setActiveWindow(main.get());
             ui::TestScript script;
             script.answerFile(target).answerMsgBox(ui::vbOK);
             QTest::mouseClick(window->cmdExport(), Qt::LeftButton);
             for (const ui::ShownBox& box : script.shown()) shown.push_back(box);
             window->unload();
             return shown;
         },
         {"Export is complete."},
         [&](const QString& target) {
             // Each line as the results import reads it once the site-index
             // program has added its two site indices.
             QFile file(target);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             const QList<QByteArray> lines = file.readAll().split('\n');
             // Three lines that each end in a line break split into four pieces, the last of them
             // empty. That last piece shows the file ends with a whole line.
             ASSERT_EQ(lines.size(), trees + 1);
             EXPECT_TRUE(lines.back().isEmpty());
             QStringList read;
             for (const QByteArray& line : lines.mid(0, int(trees))) {
                 ASSERT_EQ(line.size(), 64) << line.toStdString();
                 // Of the 64 bytes the first 63 are kept, and two numbers of eight characters each
                 // are put after them, which makes a line of 79 for the reader.
                 const exchange::ResultLine tree = exchange::ReadResultLine(QByteArrayView(line.left(63) + "   12.00   14.00"));
                 EXPECT_EQ(tree.kind, exchange::ResultLine::Kind::Tree) << line.toStdString();
                 read << tree.project + "/" + tree.plotNumber + "/" + QString::number(tree.treeKey);
             }
             // The query sorts by plot number and then by tree, so the order of the lines in the
             // file is checked along with their content.
             EXPECT_EQ(read, texts(*gUserDatabase, "SELECT m.ProjectName || '/' || d.PlotNumber || '/' || t.MensurationID "
                                                   "FROM tblMensuration t JOIN tblPlotData d USING (PlotID) JOIN "
                                                   "tblProjectManager m USING (ProjectID) ORDER BY d.PlotNumber, "
                                                   "t.MensurationID"));
         }},
        {"the project workbook", "beta.xlsx",
         [&](const QString& target) {
             ui::TestScript script;
             script.answerFile(target).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
             return press(managerOnBeta(), "cmdExportExcel", script);
         },
         {"", "Export to Excel successful."},
         [&](const QString& target) {
             QStringList numbers;
             try {
                 workbook::OpenWorkbook(target)->readSheet(
                     "tblPlotData", [&](int row, const workbook::CellRow& cells) {
                         // Row 1 is passed over, and the plot number is taken from the second
                         // cell. The size check keeps a shorter row from being read past its end.
                         if (row > 1 && cells.size() > 1) numbers << cells[1].display();
                     });
             } catch (const workbook::WorkbookError& e) {
                 ADD_FAILURE() << e.reason().toStdString();
             }
             EXPECT_EQ(numbers, plots);
             // The same cells are read again through openpyxl, so the workbook is not judged only
             // by the program's own reader. Rows 2 to 4 hold the three plots.
             EXPECT_EQ(OpenpyxlTexts(target, {"tblPlotData!A2", "tblPlotData!B2", "tblPlotData!B3", "tblPlotData!B4"}),
                       QStringList({"Beta", "B1", "B2", "G1"}));
         }},
        {"the XML document", "beta.xml",
         [&](const QString& target) {
             frmProjectManager* pm = managerOnBeta();
             if (pm) QTest::mouseClick(pm->findChild<QPushButton*>(QStringLiteral("cmdXML")), Qt::LeftButton);
             frmXML* window = LoadedXmlExport();
             EXPECT_TRUE(window && window->isVisible());
             if (!window) return std::vector<ui::ShownBox>{};
             ui::TestScript script;
             script.answerFile(target).answerMsgBox(ui::vbOK);
             QTest::mouseClick(window->cmdExport(), Qt::LeftButton);
             // The window is deleted before the case returns, so the next managerOnBeta or the
             // TearDown does not find it still up.
             delete window;
             return script.shown();
         },
         {"Done"},
         [&](const QString& target) {
             // Dropping the four characters of ".xml" turns beta.xml into beta.xsd, the schema
             // expected beside the document in the output folder.
             const QString schema = target.left(target.size() - 4) + ".xsd";
             EXPECT_EQ(XmlLintProblems(target, schema), QString());
             QFile file(target);
             ASSERT_TRUE(file.open(QIODevice::ReadOnly));
             // Two of the three plots are expected: G1, the ground inspection plot, is not in the
             // document.
             EXPECT_EQ(file.readAll().count("<PlotNumber IDvalue="), 2) << "the long-form plots";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = out.filePath(QLatin1String(c.file));
        QStringList shown = messageTexts(c.run(target));
        // A question whose text depends on the data is matched by its end.
        for (int i = 0; i < shown.size() && i < c.messages.size(); ++i)
            if (c.messages[i].isEmpty() && shown[i].endsWith(QLatin1Char('?'))) shown[i].clear();
        // The case is const, so the target's path is put into a copy of its messages.
        QStringList expected = c.messages;
        for (QString& message : expected) message.replace(QStringLiteral("%1"), target);
        EXPECT_EQ(shown, expected);
        // A missing file ends the whole test here, since there would be nothing to read back.
        ASSERT_TRUE(QFile::exists(target));
        c.readBack(target);
        // Compared after every export and after its reading back, so a change to the source is
        // reported under the name of the export that made it.
        EXPECT_EQ(fileBytes(databasePath), bytesBefore) << "the source is as it was";
        EXPECT_EQ(folderContent(), folderBefore) << "nothing is made beside it";
    }
}

}  // namespace
