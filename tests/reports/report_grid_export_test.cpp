// The main window's "Export Grid to &File" and "Export Grid to &Excel" on
// the reporting window, chosen from the File menu by their access keys: the
// file written for an environment report, the sheet laid out by report
// kind and read back, and the paths and failures that must not cost a file.
#include "reports_fixture.h"

#include "platform/files/WholeFile.h"
#include "platform/ui/DataGrid.h"
#include "support/FileSizeHeld.h"
#include "support/OpenpyxlCells.h"
#include "support/QtPrinters.h"
#include "support/WorkbookReader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QMenuBar>
#include <QRadioButton>

#include <cerrno>
#include <optional>
#include <unistd.h>

namespace kalto::test {
namespace {

using reports::frmReportsA;

// Gives the content of a file, and an empty array when the file can't be opened. A missing file, a
// folder and an empty file therefore look the same here, so tests that need to tell them apart
// also ask QFileInfo::exists or list the folder.
QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file that may then only be read.
bool writeReadOnly(const QString& path, const QByteArray& content)
{
    // The conditions run left to right and stop at the first failure, so the permissions change
    // after the content has been written. The flush pushes Qt's buffer out first, so that a failed
    // write shows in the result and not when the file is closed.
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(content) == content.size() && f.flush() &&
           QFile::setPermissions(path, QFileDevice::ReadOwner);
}

// Tests of the exports and prints started from the reporting window. The two helpers work as a
// pair around an export: the first moves the grid off its first row, the second checks that the
// command brought it back. The files go into the fixture's folder and are read back from there.
class ReportGridExport : public ReportsTest {
protected:
    // The report's grid stands on a later row, as after paging through it.
    void standOnLastRow()
    {
        ui::DataGrid* grid = window()->SSDBGrid1();
        // With a single row the last row is also the first, and expectOnFirstRow would then pass
        // even if the export had not moved the grid.
        ASSERT_GT(grid->rows(), 1);
        ASSERT_TRUE(grid->moveLast());
    }
    void expectOnFirstRow()
    {
        ui::DataGrid* grid = window()->SSDBGrid1();
        EXPECT_EQ(grid->row(), 0) << "the grid stands on its first row";
        // Redraw is checked together with the row: a grid left with redraw off after an export
        // would no longer show its changes.
        EXPECT_TRUE(grid->redraw());
    }
};

TEST_F(ReportGridExport, EnvironmentReportGoesToTheFileLineByLine)
{
    // The surveyor's name holds a comma, the separator of the text file, so the comparison also
    // covers how such a value is kept in one field. Each plot lacks fields that the other has,
    // which brings empty values into the lines.
    addPlot("P1", "ZA", QVariant(), "01", {{"Elevation", 820}, {"SlopeGradient", 12}, {"SiteSurveyor", "Kim, J."}});
    addPlot("P2", "ZA", QVariant(), "01", {{"Elevation", 900}, {"Aspect", 180}});
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"));
    run();
    standOnLastRow();

    const QString path = dir.filePath(QStringLiteral("environment.csv"));
    const std::vector<ui::ShownBox> shown = fromFileMenu(Qt::Key_F, path);
    ASSERT_EQ(shown.size(), 1u) << "the save dialog and nothing else";
    EXPECT_EQ(shown[0].kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(shown[0].title, "Choose save location.");
    EXPECT_EQ(shown[0].filter, "Text File (*.csv)|*.csv");
    EXPECT_EQ(shown[0].defaultExtension, "csv");
    EXPECT_TRUE(shown[0].overwritePrompt) << "replacing a file asks first";
    // Compared byte for byte with the stored file, so separators, quotation marks and line ends
    // count as well as the values.
    EXPECT_EQ(bytes(path), bytes(QStringLiteral(KALTO5_TEST_DATA_DIR "/reports/environment.csv")));
    expectOnFirstRow();
}

// Runs three reports one after the other in the same window, exports each to its own workbook and
// reads it back. Two have turned-up captions and shaded columns; the third has neither. The layout
// must follow the report that is in the grid at that moment, not the one before it.
TEST_F(ReportGridExport, WorkbookSheetIsLaidOutByTheReportKind)
{
    addWildlife();
    addSpecies("W1", "A", "PSEUMEN", 30);
    addSpecies("W2", "B", "GAULSHA", 12.5);
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);

    const QString yellow = QStringLiteral("FFFF99");
    // The filter does two jobs: it is the expected filter range, and its last cell marks where the
    // caption format has to end. Column AC is the 29th, so in the first case, whose captions end
    // at U, the 21st, a width of 25 is expected even beyond the captions.
    const struct {
        const char* what;
        std::function<void()> runReport;
        QString filter;
        int rotation;
        QStringList shaded, plain;  // columns shaded from row 1 to row 2000, and not
        double widthAC;
    } cases[] = {
        {"WHA, Evidence of Use", [this] { EXPECT_TRUE(runWha(1).empty()); }, "A1:U1", 90, {"A"}, {"L", "B"}, 25},
        {"WHA, Plot-Type ratings", [this] { EXPECT_TRUE(runWha(0).empty()); }, "A1:AS1", 90, {"A", "L"}, {"B"}, 25},
        {"All Species", [this] { choose(QStringLiteral("All Species"), -1); }, "A1:CC1", 0, {}, {"A", "L"}, 0},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.runReport();
        ui::DataGrid* grid = w->SSDBGrid1();
        ASSERT_GT(grid->rows(), 0);
        // A report of one row can't be moved off its first row, and standOnLastRow would fail on
        // it.
        if (grid->rows() > 1)
            standOnLastRow();
        const QString path = dir.filePath(QStringLiteral("report%1.xlsx").arg(++n));
        const std::vector<ui::ShownBox> shown = fromFileMenu(Qt::Key_E, path);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].filter, "Excel Workbook (*.xlsx)|*.xlsx");
        EXPECT_TRUE(shown[0].overwritePrompt);
        expectOnFirstRow();

        const WorkbookReader book(path);
        ASSERT_EQ(book.error(), "");
        EXPECT_EQ(book.sheetName(), "Sheet1");
        const int columns = grid->columnCount();
        // The cells are joined into one string so that a failure prints the whole row in readable
        // form; the same is done for the first data row below.
        EXPECT_EQ(book.row(1, columns).join(u'|').toStdString(), gridColumns().join(u'|').toStdString())
            << "the captions in row 1 from A1";
        QStringList first;
        // The expected values are the texts the grid shows. Row 0 of the grid is row 2 of the
        // sheet, as the captions take row 1.
        for (int col = 0; col < grid->columnCount(); ++col)
            first << grid->cellText(0, col);
        EXPECT_EQ(book.row(2, columns).join(u'|').toStdString(), first.join(u'|').toStdString()) << "the rows below";
        EXPECT_EQ(book.autoFilter(), c.filter);
        EXPECT_EQ(book.mergedRanges(), 0);

        // The caption range, to its last cell, and nothing past it.
        const QString last = c.filter.section(u':', 1);
        // Both ends of the range are checked, so a format that stops short of the last caption is
        // noticed.
        for (const QString& cell : {QStringLiteral("A1"), last}) {
            const CellFormat f = book.format(cell);
            EXPECT_EQ(f.rotation, c.rotation) << cell.toStdString();
            EXPECT_EQ(f.vertical, "top") << cell.toStdString();
            EXPECT_FALSE(f.wrap || f.shrink || f.indent) << cell.toStdString();
        }
        // Steps one column to the right of the range: "U1" loses its last character and becomes
        // "U", the next column is "V", and the cell is "V1". Chopping one character is enough
        // because the captions stand in row 1.
        const QString pastLast = WorkbookReader::columnName(WorkbookReader::columnIndex(last.chopped(1)) + 1) + "1";
        EXPECT_EQ(book.format(pastLast).vertical, "") << pastLast.toStdString();

        for (const QString& column : c.shaded) {
            // Samples both ends of the shaded stretch. Rows 1999 and 2000 lie far below the data,
            // so the shading can't depend on how many rows the report has.
            for (const QString& cell : {column + "1", column + "2", column + "1999", column + "2000"}) {
                const CellFormat f = book.format(cell);
                EXPECT_EQ(f.fill, yellow) << cell.toStdString();
                EXPECT_TRUE(f.left == "thin" && f.right == "thin" && f.top == "thin" && f.bottom == "thin")
                    << cell.toStdString();
                EXPECT_EQ(f.diagonal, "") << cell.toStdString();
                EXPECT_TRUE(f.autoLineColour) << cell.toStdString();
            }
            EXPECT_FALSE(book.has(column + "2001")) << "shaded to row 2000 only";
        }
        // Row 2 holds data, so a fill spread over the whole table would show here.
        for (const QString& column : c.plain)
            EXPECT_EQ(book.format(column + "2").fill, "") << column.toStdString();
        EXPECT_EQ(book.width(QStringLiteral("AC")), c.widthAC);
        if (c.rotation == 90) {
            // Fitted to the texts of rows 2 to 10; a turned-up caption is one line wide.
            qsizetype widest = 1;
            // Grid rows 0 to 8 are the sheet's rows 2 to 10, hence at most nine; a shorter report
            // ends the loop earlier. The search starts from 1, the width the turned-up caption
            // needs.
            for (int r = 0; r < std::min(9, grid->rows()); ++r)
                widest = std::max(widest, grid->cellText(r, 0).size());
            // Makes sure that a text of real length decides the width, not the starting value of
            // 1.
            ASSERT_GT(widest, 10);
            // One character is added to the longest text: 14 characters give a width of 15.
            EXPECT_EQ(book.width(QStringLiteral("A")), double(widest + 1));
        }

        // Another reader gets the counts as numbers, the species codes and
        // names as texts.
        if (QLatin1String(c.what) == QLatin1String("All Species")) {
            const QMap<QString, ReadCell> kinds = OpenpyxlCells(path);
            // Counts the rows that were checked. Without it the loop would pass when neither code
            // is in the report.
            int species = 0;
            for (int r = 0; r < grid->rows(); ++r) {
                const QString row = QString::number(r + 2);
                if (grid->cellText(r, 0) != "PSEUMEN" && grid->cellText(r, 0) != "GAULSHA")
                    continue;
                ++species;
                EXPECT_EQ(kinds.value("A" + row).type, "str") << grid->cellText(r, 0).toStdString();
                // PSEUMEN is not in the species list: it stays, without a life form or names.
                const bool listed = grid->cellText(r, 0) == "GAULSHA";
                // A type of "" stands for a cell without a value: the unlisted species must leave
                // its cell empty, not hold a zero or an empty text.
                EXPECT_EQ(kinds.value("B" + row).type, listed ? "int" : "") << grid->cellText(r, 1).toStdString();
                EXPECT_EQ(kinds.value("C" + row).type, listed ? "str" : "") << grid->cellText(r, 2).toStdString();
            }
            EXPECT_EQ(species, 2);
        }
    }
}

// Another reader gets a report's numbers as numbers, each showing the
// decimals the grid shows, and a code with a leading zero as the text it is:
// cell by cell, also where plots are columns and fields rows.
TEST_F(ReportGridExport, NumbersGoOutAsNumbersAndCodesAsText)
{
    // "007" is used both as a plot number and as a photo frame number, where the other plot has
    // "12". The same field thus holds one value that must stay text and one that may become a
    // number.
    addPlot("007", "ZA", QVariant(), "01",
            {{"Elevation", 820}, {"SlopeGradient", 12}, {"PhotoFrameNum", "007"}, {"MapUnit", "ZA01"}});
    addPlot("P2", "ZA", QVariant(), "01", {{"Elevation", 905}, {"SlopeGradient", 7}, {"PhotoFrameNum", "12"}});
    // Two layers of one species in the same plot make one averaged row: (20 + 12.5) / 2 = 16.25.
    // The other plot has a single record, whose average is its own cover of 10.
    addSpecies("007", "A", "PSEUMEN", 20);
    addSpecies("007", "B", "PSEUMEN", 12.5);
    addSpecies("P2", "A", "GAULSHA", 10);
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    ui::DataGrid* grid = w->SSDBGrid1();
    // Names the sheet cell for a caption and a grid row counted from 0; row 0 becomes sheet row 2.
    // The column is looked up at each call, so the same function serves both reports although
    // their columns differ. In the environment report "007" is the third column, and its row 0
    // gives C2.
    const auto cellName = [grid](const QString& caption, int row) {
        return WorkbookReader::columnName(int(grid->column(caption)->index())) + QString::number(row + 2);
    };

    choose(QStringLiteral("Group PlotNumber Species Avg Cover"), -1);
    // The grid shows three decimals, while the workbook is to hold the plain number 16.25 and get
    // the zeros from its number format 0.000. This also fixes the order of the two rows that the
    // table below counts on.
    ASSERT_EQ(gridColumn(QStringLiteral("AvgOfCover")), (QStringList{"16.250", "10.000"}));
    QString path = dir.filePath(QStringLiteral("averages.xlsx"));
    ASSERT_EQ(fromFileMenu(Qt::Key_E, path).size(), 1u);
    QMap<QString, ReadCell> read = OpenpyxlCells(path);
    const struct {
        int row;
        const char* caption;
        const char* kind;
        const char* value;
        const char* numberFormat;
    } averages[] = {
        {0, "PlotNumber", "str", "007", "General"},
        {0, "AvgOfCover", "number", "16.25", "0.000"},
        {1, "PlotNumber", "str", "P2", "General"},
        {1, "AvgOfCover", "number", "10", "0.000"},
    };
    for (const auto& c : averages) {
        const ReadCell cell = read.value(cellName(c.caption, c.row));
        SCOPED_TRACE(cellName(c.caption, c.row).toStdString());
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_EQ(cell.value, c.value);
        EXPECT_EQ(cell.numberFormat, c.numberFormat);
    }

    choose(QStringLiteral("Environment"));
    run();
    // The order matters for the check of C1 at the end, which takes the third column to be plot
    // 007.
    ASSERT_EQ(gridColumns(), (QStringList{"Fields", "Mean", "007", "P2"}));
    path = dir.filePath(QStringLiteral("environment.xlsx"));
    ASSERT_EQ(fromFileMenu(Qt::Key_E, path).size(), 1u);
    read = OpenpyxlCells(path);
    const QStringList fields = gridColumn(QStringLiteral("Fields"));
    // The means come from both plots: (820 + 905) / 2 = 862.5 and (12 + 7) / 2 = 9.5. They carry
    // the format 0.00, while the plots' own numbers in the same row stay General, so neither the
    // kind nor the format can be set for a whole row. The photo frame row even mixes text and
    // number.
    const struct {
        const char* field;
        const char* caption;
        const char* kind;
        const char* value;
        const char* numberFormat;
    } environment[] = {
        {"Elevation", "Mean", "number", "862.5", "0.00"},
        {"Elevation", "007", "number", "820", "General"},
        {"Elevation", "P2", "number", "905", "General"},
        {"Slope Gradient", "Mean", "number", "9.5", "0.00"},
        {"Slope Gradient", "007", "number", "12", "General"},
        {"Photo Frame Num", "007", "str", "007", "General"},
        {"Photo Frame Num", "P2", "number", "12", "General"},
        {"Map Unit", "007", "str", "ZA01", "General"},
        {"Latitude", "007", "str", "::", "General"},
    };
    for (const auto& c : environment) {
        // indexOf gives -1 for a field that is not in the report; the assertion stops there,
        // before a wrong cell is read.
        const int row = int(fields.indexOf(QString::fromUtf8(c.field)));
        ASSERT_GE(row, 0) << c.field;
        const ReadCell cell = read.value(cellName(c.caption, row));
        SCOPED_TRACE(std::string(c.field) + ", " + c.caption);
        EXPECT_EQ(cell.kind, c.kind);
        EXPECT_EQ(cell.value, c.value);
        EXPECT_EQ(cell.numberFormat, c.numberFormat);
    }
    EXPECT_EQ(read.value(QStringLiteral("C1")).kind, "str") << "a plot's number as a caption stays text";
    EXPECT_EQ(read.value(QStringLiteral("C1")).value, "007");
}

TEST_F(ReportGridExport, NoFileTheProgramNeedsIsReplacedAndAFailureSaysWhy)
{
    addWildlife();
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    EXPECT_TRUE(runWha(1).empty());
    // The grid must hold rows, as an empty one leads to a different message, or for the workbook
    // to no dialog at all.
    ASSERT_GT(w->SSDBGrid1()->rows(), 0);

    // Has no extension yet; the loop adds the one that fits the command. The expected message ends
    // before the extension and so fits both.
    const QString nowhere = dir.filePath(QStringLiteral("missing/report"));
    const QString readOnly = dir.filePath(QStringLiteral("kept.csv"));
    ASSERT_TRUE(writeReadOnly(readOnly, "kept\r\n"));
    const struct {
        const char* what;
        QString path;
        QString message;  // how the one message begins; empty: none
    } cases[] = {
        {"the open database", databasePath,
         "The file " + databasePath + " is the database open in Kalto. Please choose another name."},
        {"the system database", gSystemDatabasePath, "The file " + gSystemDatabasePath + " is the database open in Kalto"},
        {"the template", install.templatePath(),
         "The file " + install.templatePath() + " is one of Kalto's installation files."},
        {"a folder that does not exist", nowhere, "could not be written to " + nowhere},
        // Marked read-only by its owner: so it stays for the superuser too.
        {"a file that may not be written", readOnly, "could not be written to " + readOnly},
    };
    // Each path is tried with both commands, also where its extension belongs to the other one:
    // the refusal depends on the file and not on the kind of export.
    for (const auto& c : cases) {
        for (const Qt::Key command : {Qt::Key_F, Qt::Key_E}) {
            SCOPED_TRACE(std::string(c.what) + (command == Qt::Key_F ? ", text file" : ", workbook"));
            // For the folder that does not exist this is empty before and after, which is why
            // existence is checked separately below.
            const QByteArray before = bytes(c.path);
            const QString path = c.path == nowhere ? nowhere + (command == Qt::Key_F ? ".csv" : ".xlsx") : c.path;
            const std::vector<ui::ShownBox> shown = fromFileMenu(command, path, false, 1);
            // The save dialog comes first and the message second, so the path is refused after it
            // has been chosen.
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_TRUE(shown[1].text.contains(c.message)) << shown[1].text.toStdString();
            EXPECT_EQ(bytes(c.path), before) << "the file is as it was";
            EXPECT_FALSE(QFileInfo::exists(path) && c.path == nowhere);
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    // The names searched for begin with a dot, and QDir lists such files only when Hidden is
    // given.
    const QStringList leftBehind = QDir(dir.path()).entryList({QStringLiteral(".*kalto-new*")}, QDir::Files | QDir::Hidden);
    EXPECT_EQ(leftBehind, QStringList()) << "no half-written file is left";

    // A cancelled dialog writes and shows nothing.
    const QString cancelled = dir.filePath(QStringLiteral("cancelled.csv"));
    // The file is absent from the start, so a command that created it before looking at the
    // dialog's answer would be noticed.
    for (const Qt::Key command : {Qt::Key_F, Qt::Key_E}) {
        EXPECT_EQ(fromFileMenu(command, cancelled, true).size(), 1u);
        EXPECT_FALSE(QFileInfo::exists(cancelled));
    }
}

// "Print &Grid" and "&Print all Units" into a file that cannot be written,
// or that the disk does not take whole: the message gives the reason in
// plain words, and a file already there is left as it was, with nothing
// half-written beside it.
TEST_F(ReportGridExport, ARefusedPrintNamesTheReasonAndKeepsTheFile)
{
    addPlot("P1", "ZA", QVariant(), "01", {{"Elevation", 820}});
    addPlot("P2", "ZB", QVariant(), "02", {{"Elevation", 900}});
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    choose(QStringLiteral("Environment"));
    run();
    // The plots differ in their unit and give two units, so "Print all Units" has more than one to
    // print.
    ASSERT_EQ(w->UnitCount(), 2);

    const QString missing = dir.filePath(QStringLiteral("missing/units.pdf"));
    const QString folder = dir.filePath(QStringLiteral("folder.pdf"));
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString readOnly = dir.filePath(QStringLiteral("kept.pdf"));
    ASSERT_TRUE(writeReadOnly(readOnly, "kept"));
    // Serves the last two cases with both commands. It can be used again each time because a
    // refused print has to leave it as it was.
    const QString earlier = dir.filePath(QStringLiteral("earlier.pdf"));
    {
        // The block closes the file, so its content is on the disk before the first case reads it.
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    // The two last members default to 0, so a case that fails by its path alone leaves them out.
    // The others have a path that can be written and fail by the limit or by the sync.
    const struct {
        const char* what;
        QString path;
        QString reason;  // as the message ends
        rlim_t limit = 0;  // a file-size limit while it prints; 0: none
        int syncError = 0;  // the disk's answer to the sync; 0: it takes it
    } cases[] = {
        {"a folder that does not exist", missing,
         QStringLiteral("its folder %1 does not exist").arg(dir.filePath(QStringLiteral("missing")))},
        {"the name of a folder", folder, "a folder of that name is in its place"},
        // Marked read-only by its owner: so it stays for the superuser too.
        {"a file that may not be written", readOnly, "it is marked read-only"},
        {"a file-size limit of 1 KB", earlier, "it would be larger than the largest file the program may write", 1024},
        {"a full disk told at the sync", earlier,
         QStringLiteral("there is not enough space left on the disk that holds its folder %1").arg(dir.path()), 0, ENOSPC},
    };
    const struct {
        const char* what;
        QString message;
        std::function<void()> print;
    } commands[] = {
        {"Print Grid", "The grid could not be printed: ", [this] { main->mnuPrintGrid()->trigger(); }},
        {"Print all Units", "The units could not be printed: ", [this, w] { click(w->cmdPrintAll()); }},
    };
    for (const auto& c : cases) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(c.what) + ", " + command.what);
            const QByteArray before = bytes(c.path);
            ui::TestScript script;
            script.answerPrint(c.path).answerMsgBox(ui::vbOK);
            {
                // The optional holds the size limit just for this block. It ends before the
                // results are read, so the limit can't disturb the checks or the next case.
                std::optional<FileSizeHeld> held;
                if (c.limit) held.emplace(c.limit);
                // The hook answers 0 at the other steps, so the print is written as usual and
                // fails as late as the sync, when its whole content is already there. It refers to
                // the current case and is cleared before the block ends, so the next print doesn't
                // meet it.
                if (c.syncError)
                    files::gWholeFileStepHook = [&](files::WholeFileStep step, const QString&) {
                        return step == files::WholeFileStep::Sync ? c.syncError : 0;
                    };
                command.print();
                files::gWholeFileStepHook = nullptr;
            }
            ASSERT_EQ(script.shown().size(), 2u);
            // The whole text is compared, not a part of it: the command's opening, the path and
            // the reason in brackets, such as "(it is marked read-only)".
            EXPECT_EQ(script.shown()[1].text.toStdString(),
                      (command.message + "the file " + c.path + " could not be written (" + c.reason + ").").toStdString());
            EXPECT_EQ(bytes(c.path), before) << "the file is as it was";
        }
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("missing"))));
    // The folder whose name was chosen must still be there and empty; comparing bytes can't show
    // this, as a folder reads as empty anyway.
    EXPECT_EQ(QDir(folder).entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::Hidden), QStringList());
    // The patterns find names that go on after ".pdf.", with or without a leading dot. The files
    // ending in ".pdf" that belong to the test don't match.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("*.pdf.*"), QStringLiteral(".*.pdf.*")}, QDir::Files | QDir::Hidden),
              QStringList())
        << "nothing half-written is left";

    // Printed whole, the file takes the print.
    ui::TestScript script;
    // The same window prints again after the refusals, which shows that neither the limit nor the
    // hook nor a failed print has left anything behind that stops it.
    script.answerPrint(dir.filePath(QStringLiteral("units.pdf")));
    click(w->cmdPrintAll());
    EXPECT_EQ(script.shown().size(), 1u) << "the print dialog and nothing else";
    EXPECT_TRUE(bytes(dir.filePath(QStringLiteral("units.pdf"))).startsWith("%PDF-"));
}

// No report has been run, so the grid has no rows. The two commands differ here: the text file
// command asks for a path and then says that the grid is empty, while the workbook command does
// nothing visible.
TEST_F(ReportGridExport, AnEmptyReportGridCreatesNoFile)
{
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);
    ASSERT_EQ(w->SSDBGrid1()->rows(), 0);
    const QString path = dir.filePath(QStringLiteral("empty.csv"));
    std::vector<ui::ShownBox> shown = fromFileMenu(Qt::Key_F, path, false, 1);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "The grid seems to be empty");
    EXPECT_FALSE(QFileInfo::exists(path));

    // The workbook command leaves at once: no dialog, no file.
    ui::TestScript script;
    // Triggered directly with a script that holds no answers, because no box is expected to
    // appear.
    main->mnuExportToExcel()->trigger();
    EXPECT_TRUE(script.shown().empty());
}

}  // namespace
}  // namespace kalto::test
