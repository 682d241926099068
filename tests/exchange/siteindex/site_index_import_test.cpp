// The site indices of the site-index program read back as a user does it:
// "I&mport Site Index", Step 1 on a result file, Step 2 into the trees.
#include "SiteIndexFixture.h"

#include "exchange/siteindex/ExportWindow.h"
#include "exchange/siteindex/ImportWindow.h"
#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"
#include "support/ForeignLock.h"
#include "support/HeldAddressSpace.h"
#include "support/ModalDialog.h"
#include "support/NamedPipe.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace kalto::test {
namespace {

using exchange::frmImport;

// A result line: the tree file's 63 columns and two 8-column site indices.
QByteArray resultLine(const QString& project, const QString& plot, const QString& key, const QString& species,
                      const QString& age, const QString& height, const QString& si1, const QString& si2)
{
    // The last argument of rightJustified cuts a value that is too long, so every field keeps its
    // width and the fields after it keep their columns. The widths add up to 20 + 15 + 10 + 4 + 6
    // + 8 = 63, and 79 with the two site indices.
    const auto right = [](const QString& value, int width) { return value.rightJustified(width, u' ', true); };
    // Latin-1 gives one byte a character, so the widths counted in characters above are also the
    // widths in bytes.
    return (right(project, 20) + right(plot, 15) + right(key, 10) + right(species, 4) + right(age, 6) +
            right(height, 8) + right(si1, 8) + right(si2, 8))
               .toLatin1() +
           "\r\n";
}

// Drives the import window as a user would. openImport opens it from the menu, step1 and step2
// press its access keys and return what the boxes showed, and staged, column and marked read the
// outcome from the staging table and the grids. Plots and trees are added before startWithProject
// in these tests, and Step 1 has to come before Step 2, because the Step 2 button is hidden until
// rows are staged.
class SiteIndexImport : public SiteIndexTest {
protected:
    // The expectation here does not stop the test, since an ASSERT cannot be used in a function
    // that returns a value. Callers check the returned pointer themselves before using it.
    frmImport* openImport()
    {
        main->mnuImportSiteIndex()->trigger();
        frmImport* window = exchange::LoadedSiteIndexImport();
        EXPECT_TRUE(window && window->isVisible());
        return window;
    }

    // The project opened and its import window with one tree's site index
    // staged: 18.5 for tree 1 of plot P1.
    frmImport* openWithOneStaged()
    {
        // The program is started here, so a test that wants trees in the database adds them before
        // it calls this helper.
        startWithProject();
        frmImport* window = openImport();
        if (!window)
            return nullptr;
        const QString path = dir.filePath("first.out");
        // At age 60 the first of the two site indices is the one staged, hence 18.5 and not 21.0.
        writeFile(path, resultLine("ABCDEFGHIJ", "P1", "1", "Fdi", "60", "20.00", "18.5", "21.0"));
        step1(window, path);
        EXPECT_EQ(staged(), QStringList({"P1 1 18.5"}));
        return window;
    }

    // Step 1 by its access key on the file; the boxes shown.
    std::vector<ui::ShownBox> step1(frmImport* window, const QString& path)
    {
        // The answer is queued before the key is pressed, because the press returns only after the
        // modal dialog has been dealt with. Only the file dialog is answered; a test that expects
        // a message as well builds its own script.
        ui::TestScript script;
        script.answerFile(path);
        pressAccessKey(Qt::Key_1, window->cmdBramtor());
        return script.shown();
    }

    // Step 2 by its access key; the message shown.
    QString step2(frmImport* window)
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        pressAccessKey(Qt::Key_2, window->cmdFinish());
        // Gives the text of the last box, or an empty string when none came up, so that a caller's
        // check of the wording fails instead of reading past the end of the list.
        return script.shown().empty() ? QString() : script.shown().back().text;
    }

    // The cells of one column from top to bottom. A name the grid does not have gives an empty
    // list, because the loop does not run while c is -1.
    QStringList column(ui::DataGrid* grid, const QString& name) const
    {
        const int c = grid->column(name) ? grid->column(name)->index() : -1;
        QStringList cells;
        for (int r = 0; c >= 0 && r < grid->rows(); ++r)
            cells << grid->cellText(r, c);
        return cells;
    }

    // Reads the staging table from the database file and not from the window, so a test can tell
    // what was stored from what the grids show. Rows come in rowid order as "plot key index", and
    // a whole number loses its decimals: 21.0 in the file reads "21".
    QStringList staged() const
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        QStringList rows;
        for (const db::Row& row : db->query("SELECT PlotNumber, MensurationID, TreeSiteIndex FROM TmpBramtor ORDER BY rowid"))
            rows << QStringLiteral("%1 %2 %3").arg(row[0].toString(), row[1].toString(), row[2].toString());
        return rows;
    }

    // The caption of the column whose cell is marked on a row.
    QString marked(ui::DataGrid* grid, int row) const
    {
        // Collects the last digit of each marked caption: "1" or "2" for one marked cell, "12" if
        // both were marked and an empty string if neither was. A row with two marks therefore
        // cannot pass for a row with one.
        QString which;
        for (const char* name : {"Tree Site Index1", "Tree Site Index2"})
            if (grid->column(name)->cellBackColor(row) == exchange::kBlueStyle)
                which += QString::fromLatin1(name).right(1);
        return which;
    }
};

// Follows the window from opening to closing with nothing imported: the card import controls are
// hidden, the main window's panel and Utilities menu are out of reach meanwhile, and both come
// back afterwards.
TEST_F(SiteIndexImport, TheMenuOffersTheSiteIndexImportAloneAndMainMenuLeavesThePlotsAlone)
{
    addPlot("P1", "IDF");
    startWithProject();
    // Kept only to compare addresses after the window has closed. The same recordset object at the
    // end means that the return to the main menu did not open the plots again.
    const db::Recordset* plots = gFullPlots.get();
    frmImport* window = openImport();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Kalto 5 Importing Tool");
    EXPECT_EQ(window->Label(2)->text(), "Project in use:");
    EXPECT_EQ(window->Label(3)->text(), "ABCDEFGHIJ");
    for (int index : {0, 1})
        EXPECT_FALSE(window->cmdBtn(index)->isVisible() || window->Frame1(index)->isVisible()) << index;
    EXPECT_TRUE(window->opt4Card()->isChecked());
    EXPECT_TRUE(window->optValidateSppOff()->isChecked());
    EXPECT_FALSE(window->cmdFinish()->isVisible());
    EXPECT_FALSE(window->SSDBGrid1()->isVisible());
    EXPECT_FALSE(window->SSDBGrid2()->isVisible());
    EXPECT_FALSE(main->Picture(1)->isVisible());
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
    EXPECT_TRUE(LayoutFits(window));

    // Cancel in the dialog changes nothing and says nothing.
    {
        ui::TestScript script;
        script.cancelFile();
        pressAccessKey(Qt::Key_1, window->cmdBramtor());
        // The one box is the file dialog itself, so a count of 1 means that no message followed
        // the cancel.
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, "Choose the Bramtor export file to Import.");
        EXPECT_EQ(script.shown()[0].filter, "Bramtor files (*.out)|*.out|All files (*.*)|*.*");
        EXPECT_FALSE(window->cmdFinish()->isVisible());
    }

    pressAccessKey(Qt::Key_M, window->cmdBtn(5));
    // The window may still exist when the key press returns, so its disappearance is waited for
    // before the main window is checked.
    EXPECT_TRUE(waitFor([] { return !exchange::LoadedSiteIndexImport(); }, "the import window to close"));
    EXPECT_EQ(gFullPlots.get(), plots);
    EXPECT_TRUE(main->Picture(1)->isVisible());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
}

// Covers the choice between the two site indices and the sorting of lines into staged, skipped and
// reported. Up to age 50 the second index is taken if it is above zero, otherwise the first; from
// age 51 the first is taken.
TEST_F(SiteIndexImport, StepOneStagesTheChosenSiteIndexAndShowsWhatCameIn)
{
    startWithProject();
    frmImport* window = openImport();
    ASSERT_TRUE(window);
    const QString path = dir.filePath("results.out");
    QByteArray file;
    // Age 50 is the last age that takes the second index, so 21 is staged. The next line differs
    // in age by one year and gets 18.5.
    file += resultLine("ABCDEFGHIJ", "P1", "1", "Fdi", "50", "20.00", "18.5", "21.0");  // line 1
    file += resultLine("ABCDEFGHIJ", "P1", "2", "Fdi", "51", "20.00", "18.5", "21.0");
    // Young trees whose second index is 0 here and -3 on the next line: neither is usable, so the
    // first index is staged, 16 and 17. The comma in the next plot number must not split the
    // field.
    file += resultLine("ABCDEFGHIJ", "P1", "3", "Fdi", "30", "20.00", "16", "0");
    file += resultLine("ABCDEFGHIJ", "P,1", "4", "Fdi", "40", "20.00", "17", "-3");
    // A first index of 0, empty or not a number, as on this line and the next two, keeps the line
    // out of the staging table even though its second index is 12 and the tree is young. Such
    // lines are not listed as errors either.
    file += resultLine("ABCDEFGHIJ", "P1", "5", "Fdi", "40", "20.00", "0", "12");  // line 5
    file += resultLine("ABCDEFGHIJ", "P1", "6", "Fdi", "40", "20.00", "", "12");
    file += resultLine("ABCDEFGHIJ", "P1", "7", "Fdi", "40", "20.00", "x", "12");
    file += " *Warning, plot, P1\r\n";  // line 8
    file += resultLine("ABCDEFGHIJ", "P1", "1x", "Fdi", "40", "20.00", "15", "12");  // line 9: no whole key
    writeFile(path, file);

    const std::vector<ui::ShownBox> shown = step1(window, path);
    ASSERT_EQ(shown.size(), 1u) << "no message after the file was chosen";
    EXPECT_EQ(staged(), QStringList({"P1 1 21", "P1 2 18.5", "P1 3 16", "P,1 4 17"}));

    ui::DataGrid* grid = window->SSDBGrid1();
    EXPECT_TRUE(grid->isVisible());
    EXPECT_TRUE(window->cmdFinish()->isVisible());
    EXPECT_EQ(grid->caption(), "View incoming data");
    QStringList captions;
    for (int c = 0; c < grid->columnCount(); ++c)
        captions << grid->column(c)->caption() + "/" + QString::number(grid->column(c)->width());
    EXPECT_EQ(captions, QStringList({"Project/1000", "Plot Number/1000", "MensurationID/1300", "Species/1300",
                                     "BH Age/1300", "Total Height/1300", "Tree Site Index1/1300",
                                     "Tree Site Index2/1300"}));
    EXPECT_EQ(column(grid, "Plot Number"), QStringList({"P1", "P1", "P1", "P,1"}));
    EXPECT_EQ(column(grid, "MensurationID"), QStringList({"1", "2", "3", "4"}));
    // The grid shows both indices as the file has them, including the 0 and -3 that were passed
    // over. Which one was staged is told by the marked cell alone, checked next.
    EXPECT_EQ(column(grid, "Tree Site Index2"), QStringList({"21", "21", "0", "-3"}));
    EXPECT_EQ(QStringList({marked(grid, 0), marked(grid, 1), marked(grid, 2), marked(grid, 3)}),
              QStringList({"2", "1", "1", "1"}));

    ui::DataGrid* errors = window->SSDBGrid2();
    EXPECT_TRUE(errors->isVisible());
    EXPECT_EQ(errors->caption(), "Errors during import");
    // The error grid holds a line without its line ending, so the two bytes of "\r\n" are taken
    // off before comparing.
    const QByteArray badKey = resultLine("ABCDEFGHIJ", "P1", "1x", "Fdi", "40", "20.00", "15", "12").chopped(2);
    EXPECT_EQ(column(errors, "Errors"), QStringList({" *Warning, plot, P1", QString::fromLatin1(badKey)}));
    // These are line numbers in the file, counted from 1 and including the skipped lines, not
    // positions in the grid.
    EXPECT_EQ(column(errors, "Row"), QStringList({"8", "9"}));
}

// A result file of a million lines, every other one a message of the
// site-index program: the trees are staged and the messages kept as they
// are read, both grids show them, and Step 2 writes the site indices. In a
// process of its own held to 1 GB of address space.
TEST_F(SiteIndexImport, AMillionLinesOfTreesAndMessagesAreReadWithinAFixedBudget)
{
    // The limit is 2^30 bytes and the time 20 * 60 * 1000 = 1,200,000 milliseconds, or 20 minutes.
    // Where the call answers false, the rest of the test is not run in this process.
    if (!RunHeldToAddressSpace(qint64(1) << 30, 20 * 60 * 1000))
        return;
    const qint64 p1 = addPlot("P1", "IDF");
    // Key 2 belongs to the first line of the file (n = 0, key n + 2). It is the only staged key
    // that has a tree.
    addTree(p1, 2, "Fdi", 60, 20.0);
    startWithProject();
    frmImport* window = openImport();
    ASSERT_TRUE(window);
    constexpr int kLines = 1000000;
    const QString path = dir.filePath("million.out");
    // n counts from 0. Even n gives a tree with key n + 2, so the keys run 2, 4, ... 1000000; odd
    // n gives a message that carries its own line number n + 1, the last one 1000000. That makes
    // 500,000 of each.
    writeLines(path, kLines, [](int n) {
        if (n % 2)
            return " *Warning, line " + QByteArray::number(n + 1);
        return resultLine("ABCDEFGHIJ", "P1", QString::number(n + 2), "Fdi", "60", "20.00", "18.5", "21.0").chopped(2);
    });
    ASSERT_EQ(step1(window, path).size(), 1u) << "no message after the file was chosen";
    // The database does the counting, so the test need not load half a million rows under the
    // memory limit. The expected "500000 2 1000000" also needs the keys to compare as numbers: as
    // text the smallest would be 10.
    EXPECT_EQ(db::Database::open(databasePath)
                  ->scalar("SELECT count(*) || ' ' || min(MensurationID) || ' ' || max(MensurationID) FROM TmpBramtor")
                  .toString(),
              QStringLiteral("%1 2 %2").arg(kLines / 2).arg(kLines));
    EXPECT_EQ(window->SSDBGrid1()->rows(), kLines / 2);
    EXPECT_EQ(window->SSDBGrid2()->rows(), kLines / 2);
    EXPECT_TRUE(window->SSDBGrid2()->isVisible());
    EXPECT_EQ(window->SSDBGrid2()->cellText(kLines / 2 - 1, 0), QStringLiteral(" *Warning, line %1").arg(kLines));
    EXPECT_EQ(window->SSDBGrid2()->cellText(kLines / 2 - 1, 1), QString::number(kLines));
    // One tree of them all is in the database: the others are counted, the first named.
    const QString message = step2(window);
    // Of 500,000 staged rows one finds its tree, which leaves 499,999 out.
    EXPECT_TRUE(message.startsWith(QStringLiteral("Site indices were written into 1 tree, and %1 site indices were left "
                                                  "out").arg(kLines / 2 - 1)))
        << message.toStdString();
    // Five keys are named, 4, 6, 8, 10 and 12, so 499,999 - 5 = 499,994 remain, which is kLines /
    // 2 - 6.
    EXPECT_TRUE(message.endsWith(QStringLiteral("    plot \"P1\", tree key 12\n    ... and %1 more").arg(kLines / 2 - 6)))
        << message.toStdString();
    EXPECT_EQ(treeSiteIndex(2).toDouble(), 18.5);
}

// A file of more lines than any result file is refused, named, before
// anything is staged: the rows of the reading before stay.
TEST_F(SiteIndexImport, AFileOfMoreLinesThanAnyResultFileIsRefusedNamingIt)
{
    frmImport* window = openWithOneStaged();
    ASSERT_TRUE(window);

    const QString path = dir.filePath("long.out");
    // One line over the limit. The lines can be empty because the refusal depends on their number
    // and not on what they hold.
    writeLines(path, int(exchange::kMostResultLines) + 1, [](int) { return QByteArray(); });
    ui::TestScript script;
    script.answerFile(path);
    script.answerMsgBox(ui::vbOK);
    pressAccessKey(Qt::Key_1, window->cmdBramtor());
    // The file dialog and then the refusal, which is why the message is read from the second
    // entry.
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[1].text,
              "The file " + path + " holds more than 5000000 lines, more than any site-index result file: it was not read.");
    // The staging table is emptied only for a file that is accepted. Emptying it before the lines
    // are counted would lose this row.
    EXPECT_EQ(staged(), QStringList({"P1 1 18.5"}));
    EXPECT_EQ(window->SSDBGrid1()->rows(), 1);
}

// Chosen by name, what is no file is refused before it is opened (a named
// pipe would hold the window until something wrote into it); what was
// staged stays.
TEST_F(SiteIndexImport, WhatIsNoFileIsRefusedByNameBeforeItIsRead)
{
    frmImport* window = openWithOneStaged();
    ASSERT_TRUE(window);
    const test::PipeAndFolder notFiles(dir.path(), QStringLiteral(".out"), QStringLiteral("Step 1 of the site-index import"));
    ASSERT_TRUE(notFiles.made());
    // Each case runs in the same window, so the checks at the end of a round also show that the
    // refusal left the window usable for the next one.
    for (const test::PipeAndFolder::Case& c : notFiles.cases()) {
        ui::TestScript script;
        script.answerFile(c.path);
        script.answerMsgBox(ui::vbOK);
        pressAccessKey(Qt::Key_1, window->cmdBramtor());
        ASSERT_EQ(script.shown().size(), 2u) << c.kind;
        EXPECT_EQ(script.shown()[1].text.toStdString(),
                  QStringLiteral("The file %1 cannot be read: it is %2, not an ordinary file.")
                      .arg(c.path, c.kind)
                      .toStdString());
        EXPECT_FALSE(notFiles.readerWaited()) << c.kind;
        EXPECT_EQ(staged(), QStringList({"P1 1 18.5"}));
        EXPECT_TRUE(window->isVisible());
    }
}

// The file is one byte a character: a plot number beyond ASCII comes in
// as the character that byte stands for; an empty height stays empty.
TEST_F(SiteIndexImport, PlotNumbersBeyondAsciiAndEmptyHeightsComeInAsWritten)
{
    startWithProject();
    frmImport* window = openImport();
    ASSERT_TRUE(window);
    const QString path = dir.filePath("results.out");
    // ÿ is U+00FF, the last character Latin-1 has. The second tree is 40 years old but its second
    // index is 0, so its first index is taken, and 12.125 must keep all three decimals.
    writeFile(path, resultLine("ABCDEFGHIJ", QStringLiteral(u"Pé-ÿ"), "1", "Fdi", "60", "", "18.5", "21.0") +
                        resultLine(QStringLiteral(u"Québec"), "P2", "2", "Sx", "40", "7.25", "12.125", "0"));
    step1(window, path);
    EXPECT_EQ(staged(), QStringList({QStringLiteral(u"Pé-ÿ 1 18.5"), "P2 2 12.125"}));
    ui::DataGrid* grid = window->SSDBGrid1();
    EXPECT_EQ(column(grid, "Project"), QStringList({"ABCDEFGHIJ", QStringLiteral(u"Québec")}));
    EXPECT_EQ(column(grid, "Plot Number"), QStringList({QStringLiteral(u"Pé-ÿ"), "P2"}));
    EXPECT_EQ(column(grid, "Total Height"), QStringList({"", "7.25"}));
    EXPECT_EQ(column(grid, "Tree Site Index1"), QStringList({"18.5", "12.125"}));
}

// The file ends in an empty line, which must count neither as a tree nor as a message: one row is
// staged and the error grid stays hidden.
TEST_F(SiteIndexImport, AFileWithoutMessagesLeavesTheErrorGridHidden)
{
    startWithProject();
    frmImport* window = openImport();
    ASSERT_TRUE(window);
    const QString path = dir.filePath("clean.out");
    writeFile(path, resultLine("ABCDEFGHIJ", "P1", "1", "Fdi", "60", "20.00", "18.5", "21.0") + "\r\n");
    step1(window, path);
    EXPECT_TRUE(window->SSDBGrid1()->isVisible());
    EXPECT_FALSE(window->SSDBGrid2()->isVisible());
    EXPECT_EQ(staged(), QStringList({"P1 1 18.5"}));
}

// Trees are found by key and plot number together, and Step 2 works once per window. After it has
// succeeded, a further Step 1 shows the button again but leaves it disabled.
TEST_F(SiteIndexImport, StepTwoWritesMatchingTreesOnlyAndStaysOff)
{
    const qint64 p1 = addPlot("P1", "IDF");
    addTree(p1, 1, "Fd", 60, 20);
    addTree(p1, 2, "Fd", 40, 20);
    const qint64 other = addProject("Other");
    addTree(addPlot("p1", "IDF", other), 3, "Fd", 60, 20);  // plot numbers match without regard to case
    addTree(addPlot("Q7", "IDF", other), 4, "Fd", 60, 20);  // its key comes with another plot number
    startWithProject();
    frmImport* window = openImport();
    ASSERT_TRUE(window);
    const QString path = dir.filePath("results.out");
    writeFile(path, resultLine("ABCDEFGHIJ", "P1", "1", "Fdi", "60", "20.00", "18.5", "21.0") +
                        resultLine("ABCDEFGHIJ", "P1", "2", "Fdi", "40", "20.00", "18.5", "21.0") +
                        resultLine("Other", "P1", "3", "Fdi", "60", "20.00", "19.5", "0") +
                        resultLine("ABCDEFGHIJ", "P1", "4", "Fdi", "60", "20.00", "25", "0"));
    step1(window, path);

    const QString message = step2(window);
    EXPECT_TRUE(message.startsWith("Site indices were written into 3 trees, and 1 site index was left out: no tree has "
                                   "that tree key and plot number"))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith("\n\n    plot \"P1\", tree key 4")) << message.toStdString();
    EXPECT_DOUBLE_EQ(treeSiteIndex(1).toDouble(), 18.5);
    EXPECT_DOUBLE_EQ(treeSiteIndex(2).toDouble(), 21.0);
    EXPECT_DOUBLE_EQ(treeSiteIndex(3).toDouble(), 19.5);
    EXPECT_TRUE(treeSiteIndex(4).isNull());
    EXPECT_FALSE(window->SSDBGrid1()->isVisible());
    EXPECT_FALSE(window->SSDBGrid2()->isVisible());
    EXPECT_FALSE(window->cmdFinish()->isVisible());
    // Step 2 hides the grids but does not empty the staging table.
    EXPECT_EQ(staged().size(), 4) << "the staged rows stay";

    step1(window, path);
    EXPECT_TRUE(window->cmdFinish()->isVisible());
    EXPECT_FALSE(window->cmdFinish()->isEnabled());
}

// Plot numbers compare as the crew reads them: each line reaches the tree of
// its key when the tree's plot's number is the line's, whichever of the
// twins holds the tree, one stored with a blank included.
TEST_F(SiteIndexImport, EachTreeOfTwinPlotsGetsItsOwnSiteIndex)
{
    const qint64 blank = addPlot("P1 ", "IDF");
    const qint64 lower = addPlot("p1", "IDF");
    const qint64 umlaut = addPlot(QStringLiteral(u"ä1"), "IDF");
    addTree(blank, 10, "Fd", 60, 20);
    addTree(blank, 11, "Fd", 60, 20);
    addTree(lower, 20, "Fd", 60, 20);
    addTree(umlaut, 30, "Fd", 60, 20);
    startWithProject();
    // Guards the setup: if the blank were trimmed when the project is opened, the lines for keys
    // 10 and 11 would match a plain "P1" and the test would prove nothing about blanks.
    ASSERT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData WHERE PlotNumber = 'P1 '").toInt(), 1)
        << "the twin stays stored with its blank";
    frmImport* window = openImport();
    ASSERT_TRUE(window);
    // All lines are written with age 60 and a second index of 0, so the index given here is the
    // one staged. Three of them say P1 yet belong to trees in two different plots, so the key has
    // to decide between the twins. Ä1 against ä1 needs case folding beyond ASCII.
    const struct {
        QString plot;
        const char* key;
        const char* siteIndex;
    } lines[] = {
        {"P1", "10", "11.5"},
        {"P1", "11", "12.5"},
        {"P1", "20", "13.5"},                       // p1's tree
        {QStringLiteral(u"Ä1"), "30", "14.5"},      // ä1's tree
        {"P1", "30", "15.5"},                       // no tree of that key in P1 or p1
    };
    QByteArray results;
    for (const auto& line : lines)
        results += resultLine("ABCDEFGHIJ", line.plot, line.key, "Fd", "60", "20.00", line.siteIndex, "0");
    const QString path = dir.filePath("twins.out");
    writeFile(path, results);
    step1(window, path);
    const QString message = step2(window);
    EXPECT_TRUE(message.startsWith("Site indices were written into 4 trees, and 1 site index was left out"))
        << message.toStdString();
    EXPECT_TRUE(message.contains(PlotNumberRuleWords())) << message.toStdString();
    // The blank line directly before the entry shows that it is the first in the list, and the end
    // of the text that it is the last.
    EXPECT_TRUE(message.endsWith("\n\n    plot \"P1\", tree key 30")) << "only the line that fits no tree is named";
    const std::pair<int, double> written[] = {{10, 11.5}, {11, 12.5}, {20, 13.5}, {30, 14.5}};
    for (const auto& [key, siteIndex] : written)
        EXPECT_DOUBLE_EQ(treeSiteIndex(key).toDouble(), siteIndex) << key;
}

// With another program holding the database against writing, Step 1 and then Step 2 must fail
// without a trace: the earlier staged row stays, no tree is changed, and the same Step 2 succeeds
// once the lock is gone.
TEST_F(SiteIndexImport, ADatabaseThatRefusesTheWritesIsSaidInPlainWordsAndNothingIsHalfDone)
{
    addTree(addPlot("P1", "IDF"), 1, "Fd", 60, 20);
    frmImport* window = openWithOneStaged();
    ASSERT_TRUE(window);

    const QString second = dir.filePath("second.out");
    // Indices 30 and 31 appear nowhere in the first file, so if either were staged or written the
    // checks after the lock is released would show it.
    writeFile(second, resultLine("ABCDEFGHIJ", "P1", "1", "Fdi", "60", "20.00", "30", "0") +
                          resultLine("ABCDEFGHIJ", "P1", "2", "Fdi", "60", "20.00", "31", "0"));
    ForeignLock lock(databasePath, ForeignLock::Keeps::Writers);
    ASSERT_TRUE(lock.held());
    {
        ui::TestScript script;
        script.answerFile(second).answerMsgBox(ui::vbOK);
        pressAccessKey(Qt::Key_1, window->cmdBramtor());
        ASSERT_EQ(script.shown().size(), 2u);
        // The message is for the user and must not quote the SQL statement that failed.
        EXPECT_FALSE(script.shown()[1].text.contains("INSERT")) << script.shown()[1].text.toStdString();
        EXPECT_FALSE(script.shown()[1].text.contains("DELETE")) << script.shown()[1].text.toStdString();
    }
    EXPECT_EQ(column(window->SSDBGrid1(), "MensurationID"), QStringList({"1"})) << "the rows of the first file";
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        pressAccessKey(Qt::Key_2, window->cmdFinish());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_FALSE(script.shown()[0].text.contains("Import Complete"));
    }
    // Only a Step 2 that succeeds switches the button off; after a failure the staged rows are
    // still waiting to be written.
    EXPECT_TRUE(window->cmdFinish()->isEnabled()) << "Step 2 may be tried again";
    EXPECT_TRUE(waitFor([] { return QApplication::overrideCursor() == nullptr; }, "the busy pointer to go"));
    lock.release();
    // Read after the release: the failed Step 1 has neither removed the first file's row nor added
    // one of its own.
    EXPECT_EQ(staged(), QStringList({"P1 1 18.5"}));
    EXPECT_TRUE(treeSiteIndex(1).isNull());
    EXPECT_TRUE(step2(window).startsWith("Import Complete"));
    EXPECT_DOUBLE_EQ(treeSiteIndex(1).toDouble(), 18.5);
}

// The full round trip: the export writes the tree file, two site indices are appended to each
// line, and the import must find each tree again from what the export wrote. The plot number P'1
// has an apostrophe, which would end an SQL string early if it were pasted into a statement.
TEST_F(SiteIndexImport, TheExportedFileComesBackIntoEveryTree)
{
    const qint64 p1 = addPlot("P'1", "CWH");
    addTree(p1, 11, "Fd", 45, 20.5);
    addTree(p1, 12, "Hw", 80, 30);
    const qint64 p2 = addPlot("P2", "IDF");
    addTree(p2, 13, "Pl", 20, 5);
    addTree(p2, 14, "Sx", 51, QVariant());
    startWithProject();

    main->mnuExportToBramtor()->trigger();
    exchange::frmExport* exporter = exchange::LoadedTreeExport();
    ASSERT_TRUE(exporter);
    activateMainWindow();
    const QString treeFile = dir.filePath("trees.in");
    {
        ui::TestScript script;
        script.answerFile(treeFile).answerMsgBox(ui::vbOK);
        pressAccessKey(Qt::Key_E, exporter->cmdExport());
    }
    // The export window is closed and waited for before the import is opened from the same main
    // window.
    pressAccessKey(Qt::Key_R, exporter->cmdReturn());
    ASSERT_TRUE(waitFor([] { return !exchange::LoadedTreeExport(); }, "the export window to close"));

    // The site-index program appends its two site indices to each line.
    const QList<QByteArray> lines = readFile(treeFile).split('\n');
    // Each entry is two fields of 8 characters, which brings a line from 63 to 79 columns. They
    // are handed out in file order, so they rely on the export listing keys 11, 12, 13 and 14 in
    // that order.
    const char* appended[] = {"    17.5    22.5", "    19.0    24.0", "    14.0    16.0", "    12.5     0.0"};
    QByteArray results;
    int n = 0;
    for (const QByteArray& line : lines) {
        // Splitting at "\n" leaves an empty piece after the last line ending.
        if (line.isEmpty())
            continue;
        // Checked before the array is indexed, so that an export with too many lines stops the
        // test instead of reading past the four entries. The check after the loop catches too few.
        ASSERT_LT(n, 4);
        // The split left "\r" at the end of the line. It has to go before the fields are added, or
        // they would start one column late.
        results += line.chopped(1) + appended[n++] + "\r\n";
    }
    ASSERT_EQ(n, 4);
    const QString resultFile = dir.filePath("trees.out");
    writeFile(resultFile, results);

    frmImport* window = openImport();
    ASSERT_TRUE(window);
    step1(window, resultFile);
    EXPECT_TRUE(step2(window).startsWith("Import Complete"));
    EXPECT_DOUBLE_EQ(treeSiteIndex(11).toDouble(), 22.5);  // age 45: site index 2
    EXPECT_DOUBLE_EQ(treeSiteIndex(12).toDouble(), 19.0);  // age 80: site index 1
    EXPECT_DOUBLE_EQ(treeSiteIndex(13).toDouble(), 16.0);
    // Age 51 takes the first index. The tree has no height, so its height field is empty in both
    // files and must not keep the line from being staged.
    EXPECT_DOUBLE_EQ(treeSiteIndex(14).toDouble(), 12.5);
}

// The opposite of leaving the window with nothing imported: once data has come in, the main window
// must read the plots anew, or it would go on treating the project as one without plots.
TEST_F(SiteIndexImport, MainMenuAfterACardImportReadsThePlotsAgain)
{
    startWithProject();
    ASSERT_TRUE(gNoPlotsYet);
    frmImport* window = openImport();
    ASSERT_TRUE(window);
    // A card import adds plots behind the plot recordset's back.
    exchange::cardImports().importEnv = [this](frmImport& w) {
        const db::DatabasePtr db = db::Database::open(databasePath);
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'C1', 0)", {projectId});
        // Tells the window that data came in, as the row itself is written through the database
        // and not through the window.
        w.mDataImported = true;
    };
    // The click handler is called directly because the card import buttons are hidden when the
    // window is opened from this menu command.
    window->cmdBtnClick(1);
    EXPECT_TRUE(window->isEnabled());
    pressAccessKey(Qt::Key_M, window->cmdBtn(5));
    EXPECT_TRUE(waitFor([] { return !exchange::LoadedSiteIndexImport(); }, "the import window to close"));
    // The project started with no plot, so the count of 1 can only come from reading again, and
    // the three buttons checked below are enabled with it.
    EXPECT_EQ(gFullPlotCount, 1);
    EXPECT_FALSE(gNoPlotsYet);
    EXPECT_TRUE(main->cmdVeg()->isEnabled());
    EXPECT_TRUE(main->cmdSoil()->isEnabled());
    EXPECT_TRUE(main->cmdMensuration()->isEnabled());
}

}  // namespace
}  // namespace kalto::test
