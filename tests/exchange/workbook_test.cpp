// A project written to a workbook and read back, through the project
// manager's two buttons in the real program: the entry chosen with the
// mouse, the dialogs and boxes scripted, the workbook read with the
// program's reader and the database checked afterwards.
#include "WorkbookFixture.h"

#include "exchange/projects/ProjectWorkbook.h"
#include "platform/workbook/Workbook.h"
#include "support/NamedPipe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <xlsxwriter.h>

using namespace kalto;
using namespace kalto::test;

namespace {

// Turns a zero-based column index into the spreadsheet's letters. They work like digits of a base
// 26 that has no zero, so the index is made one-based first and 1 is taken off before each
// division. For index 55, c becomes 56: 55 % 26 = 3 gives D, 55 / 26 = 2 is left, 1 % 26 = 1 puts
// B in front, and c ends at 0, so the name is BD.
QString columnName(int c)
{
    QString name;
    for (++c; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// Every sheet of a workbook, in order, one line per cell that holds a value.
QString workbookText(const QString& path)
{
    const auto book = workbook::OpenWorkbook(path);
    QStringList lines;
    for (const QString& sheet : book->sheetNames()) {
        lines << "[" + sheet + "]";
        // The reader gives each row with the spreadsheet's one-based number, while the cells
        // within it are indexed from 0. The first heading therefore comes out as A1, from column 0
        // and row 1.
        book->readSheet(sheet, [&](int row, const workbook::CellRow& cells) {
            for (int c = 0; c < int(cells.size()); ++c) {
                // Indexed directly by the cell's kind, so the letters must stay in the order of
                // the enumerators of workbook::Cell. A kind added or moved there needs the same
                // change here, and the golden file written again.
                static const char* kinds[] = {"", "n", "t", "b", "d"};
                // The letter and the value are filled in by one arg call with two strings, which
                // replaces both markers in a single pass. A value that itself holds something like
                // %4 is then printed as it stands.
                if (cells[c].kind != workbook::Cell::Empty)
                    lines << QStringLiteral("%1%2 %3 %4").arg(columnName(c)).arg(row).arg(kinds[cells[c].kind],
                                                                                          cells[c].display());
            }
        });
    }
    return lines.join(u'\n') + u'\n';
}

// A copy of a workbook with its cells passed through `change`, which may
// alter a cell; a sheet it names in `leaveOut` is not written.
void rewriteWorkbook(const QString& from, const QString& to, const QString& leaveOut,
                     const std::function<void(const QString& sheet, int row, int column, workbook::Cell&)>& change)
{
    // Goes through the program's own reader and writes with libxlsxwriter, so the copy holds
    // sheets, values and kinds but none of the source's cell formatting. The function returns void
    // because gtest's ASSERT macros need that; a failed one ends this function, not the test that
    // called it.
    const auto book = workbook::OpenWorkbook(from);
    lxw_workbook* out = workbook_new(to.toUtf8().constData());
    // A date in an .xlsx is a plain number that counts as a date through its number format.
    // Without this format the date cells of the copy would read back as numbers.
    lxw_format* date = workbook_add_format(out);
    format_set_num_format(date, "mm/dd/yyyy");
    for (const QString& sheet : book->sheetNames()) {
        if (sheet == leaveOut) continue;
        lxw_worksheet* ws = workbook_add_worksheet(out, sheet.toUtf8().constData());
        book->readSheet(sheet, [&](int row, const workbook::CellRow& cells) {
            for (int c = 0; c < int(cells.size()); ++c) {
                // A copy is handed to the callback, as the row from the reader is const. The
                // callback may change the value and the kind alike, and the switch below goes by
                // the kind it leaves. Heading rows pass through it too, which lets a test rename a
                // column.
                workbook::Cell cell = cells[c];
                if (change) change(sheet, row, c, cell);
                // The reader counts rows from 1 and libxlsxwriter from 0, so row 2 of the sheet is
                // written with index 1. Columns are counted from 0 on both sides.
                const lxw_row_t r = lxw_row_t(row - 1);
                switch (cell.kind) {
                case workbook::Cell::Number: worksheet_write_number(ws, r, lxw_col_t(c), cell.number, nullptr); break;
                case workbook::Cell::Text: worksheet_write_string(ws, r, lxw_col_t(c), cell.text.toUtf8().constData(), nullptr); break;
                case workbook::Cell::Boolean: worksheet_write_boolean(ws, r, lxw_col_t(c), cell.yes, nullptr); break;
                case workbook::Cell::Date: {
                    // Whole seconds are carried over; a fraction of a second in the source is
                    // dropped.
                    const QDateTime& d = cell.date;
                    lxw_datetime dt{d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                                    double(d.time().second())};
                    worksheet_write_datetime(ws, r, lxw_col_t(c), &dt, date);
                    break;
                }
                // Nothing is written, so the copy has no cell there at all. A test blanks a value
                // by assigning an empty cell in its callback.
                case workbook::Cell::Empty: break;
                }
            }
        });
    }
    // libxlsxwriter puts the file together and writes it to disk here, and frees the workbook with
    // its sheets and formats. Neither `out` nor `date` may be used after this call, and before it
    // there is no finished file to import.
    ASSERT_EQ(workbook_close(out), LXW_NO_ERROR);
}

// P1's two plots hold a second site series and a subdominant moisture
// regime, whose flags the workbook does not carry.
const QString kP1Imported = "Excel import successful.\r\n\r\n"
                            "The workbook does not carry these flags; they were set off on the plots that hold the "
                            "values behind them:\r\n"
                            "SiteSeriesFlag (multiple site series): 2 plots\r\n"
                            "MoistureRegimeFlag (subdominant moisture regime): 2 plots";

// The older releases' workbook holds a tree of a plot it does not hold.
const QString kTwoPlotsImported = "Excel import finished, but 1 row of the workbook was left out, as it names no plot "
                                  "of its sheet tblPlotData:\r\nsheet tblMensuration, row 4, plot number \"Z9\"";

TEST_F(WorkbookExchange, AProjectGoesOutAndComesBackWhole)
{
    // Rows are added through `user` before the program starts; afterwards the tests work through
    // gUserDatabase, the program's own connection.
    const qint64 p1 = addP1();
    addProject(*user, "Other");
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    // Taken before the export as the yardstick for the whole round trip: the project is exported,
    // deleted and imported again, and the same summary of the new project must equal this one.
    const QStringList before = carriedContent(*gUserDatabase, p1);

    // A name typed with the older ending gets the one the writer makes.
    const std::vector<ui::ShownBox> exported = exportTo(manager, "P1", install.path("p1.xls"), true);
    // Three boxes in this order: the file dialog, the question about what the workbook cannot
    // hold, and the closing message. The size is asserted, not just expected, because the lines
    // below index into the list.
    ASSERT_EQ(exported.size(), 3u);
    EXPECT_EQ(exported[0].kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(exported[0].title, "Choose filename to export.");
    EXPECT_EQ(exported[0].filter, "Excel file (*.xlsx)|*.xlsx");
    EXPECT_EQ(exported[0].defaultExtension, "xlsx");
    // In message box flags the lowest three bits hold the button set, while icon and default
    // button sit in higher bits. With a question icon, 4 + 32 = 36 and 36 & 7 = 4, which is
    // vbYesNo, so the check does not depend on the icon.
    EXPECT_EQ(exported[1].buttons & 7, ui::vbYesNo) << "what the layout leaves out, asked about";
    EXPECT_TRUE(exported[1].text.contains(
        "\ntblVegSpecies.Species (1 row, species rows alike another of their layer in species and cover)\n"))
        << exported[1].text.toStdString();
    EXPECT_EQ(exported[2].text, "Export to Excel successful.");
    // Hiding the label does not clear it, so its last caption can still be read. It names the last
    // sheet written, which is also the last in the sheet order checked below.
    EXPECT_FALSE(label(manager)->isVisible());
    EXPECT_EQ(label(manager)->text(), "Exporting: tblWildlifeManagement");
    const QString file = install.path("p1.xlsx");
    EXPECT_FALSE(QFile::exists(install.path("p1.xls")));
    // Hidden files are asked for as well, since a name that starts with a dot is not listed
    // otherwise. An empty list shows that no temporary file stays behind beside the finished
    // workbook.
    EXPECT_EQ(QDir(install.folder()).entryList({"*.tmp", ".*.tmp"}, QDir::Files | QDir::Hidden), QStringList());

    const auto book = workbook::OpenWorkbook(file);
    EXPECT_EQ(book->sheetNames(),
              (QStringList{"tblPlotData", "tblOrganicHorizons", "tblMineralHorizons", "tblMensuration", "LayerSpecies",
                           "tblTreeAttributesWildlife", "tblCWDList", "tblCWDPile", "tblWildlifeHabitatList",
                           "tblWildlifeHabitatUse", "tblWildlifeManagement"}));
    // Collects the headings of a sheet from row 1. The reader still walks through the other rows,
    // and the callback ignores them.
    const auto header = [&](const QString& sheet) {
        QStringList names;
        book->readSheet(sheet, [&](int row, const workbook::CellRow& cells) {
            if (row == 1)
                for (const workbook::Cell& c : cells) names << c.display();
        });
        return names;
    };
    const QStringList plotHeader = header("tblPlotData");
    // The count pins the layout together with the first and last names. 225 columns run from A to
    // HQ, since 8 * 26 + 17 = 225; a column added or dropped in the middle would change the count
    // even with both ends in place.
    EXPECT_EQ(plotHeader.size(), 225);
    EXPECT_EQ(plotHeader.front(), "ProjectName");
    EXPECT_EQ(plotHeader.back(), "TerrainProcess");
    const QStringList mensuration = header("tblMensuration");
    EXPECT_EQ(mensuration.size(), 29);
    EXPECT_EQ(mensuration.front(), "PlotNumber");
    EXPECT_EQ(mensuration.back(), "SummaryDataFlag");
    EXPECT_EQ(header("LayerSpecies"), (QStringList{"ProjectName", "PlotNumber", "Layer", "Species", "Cover"}));

    // The whole workbook, cell by cell.
    const QString text = workbookText(file);
    // The expected text is the output of workbookText, so a change to the form of its lines asks
    // for a new golden file just as a change to the export does.
    QFile golden(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/p1.txt"));
    // With this variable set, the current output becomes the golden file and is then compared with
    // itself, so that run says nothing about the content. The difference in the stored file is
    // what has to be read before it is kept.
    if (qEnvironmentVariableIsSet("KALTO5_WRITE_GOLDEN")) {
        ASSERT_TRUE(golden.open(QIODevice::WriteOnly));
        golden.write(text.toUtf8());
        golden.close();
    }
    ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << golden.fileName().toStdString();
    // Compared as std::string, which gtest prints readably and, for texts of several lines, as a
    // difference by line.
    EXPECT_EQ(text.toStdString(), QString::fromUtf8(golden.readAll()).toStdString());
    EXPECT_EQ(text.count("t PLNTX"), 1) << "two species rows alike give one row";

    // Read back into a database without P1.
    gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectID = ?", {p1});
    // A single OK is scripted because P1's name is free again after the delete. If the row were
    // still there, the import would ask for another name first.
    const std::vector<ui::ShownBox> imported = importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
    ASSERT_EQ(imported.size(), 2u);
    EXPECT_EQ(imported[0].kind, ui::BoxKind::OpenFile);
    EXPECT_EQ(imported[0].title, "Choose an Excel file to Import.");
    EXPECT_EQ(imported[0].filter, "Excel file (*.xls;*.xlsx)|*.xls;*.xlsx");
    EXPECT_EQ(imported[1].text.toStdString(), kP1Imported.toStdString());
    EXPECT_FALSE(label(manager)->isVisible());
    // The import must remove the staging tables it works with, after a success as well.
    EXPECT_EQ(stagingTables(), 0);
    EXPECT_EQ(listed(manager), (QStringList{"Other", "P1"}));
    const auto found = gUserDatabase->query("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'P1'");
    // Exactly one row, asserted before front() is used, which would be undefined on an empty
    // result.
    ASSERT_EQ(found.size(), 1u);
    // The imported project is a new row, so its id is looked up by name and the old p1 is not used
    // again.
    const qint64 back = found.front()[0].toLongLong();
    EXPECT_EQ(carriedContent(*gUserDatabase, back).join("\n\n").toStdString(), before.join("\n\n").toStdString());
    // The sheet LayerSpecies has one row per species and repeats the layer in each. The import has
    // to gather rows of the same plot and layer under one tblVegLayer row; a layer made per
    // species row would push this count above 4.
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegLayer l JOIN tblPlotData p ON p.PlotID = l.PlotID "
                                    "WHERE p.ProjectID = ?", {back}).toInt(), 4)
        << "one layer per plot and layer";
    QStringList validation;
    for (const db::Row& row : gUserDatabase->query("SELECT Form, Status FROM tblValidation WHERE ProjectID = ? ORDER BY Form", {back}))
        validation << row[0].toString() + "=" + row[1].toString();
    // An imported project starts with a validation row for each of these eight forms, with status
    // 0. Ordering by Form makes the list comparable whatever order the rows were added in.
    EXPECT_EQ(validation, (QStringList{"CWD=0", "Mensuration=0", "Orlanti=0", "Site=0", "Soil=0",
                                       "TreeAttributesForWildlife=0", "Vegetation=0", "Wildlife=0"}));

    // The same workbook again: its name is taken, so is the one typed; an
    // empty answer is no answer and the question comes again; one typed too
    // long is asked for again with that reason (trimmed, as the forms trim),
    // and Cancel ends it with the cause and nothing added, not a word of
    // field names.
    const QByteArray held = fileBytes(path);
    const std::vector<ui::ShownBox> again = importFrom(manager, file, [](ui::TestScript& s) {
        s.answerInput("other").answerInput(" \u200B ").answerInput(" A name of thirty characters!! ").cancelInput().answerMsgBox(ui::vbOK);
    });
    // Six boxes: the file dialog, four questions for a name and the closing message. The first
    // question is about P1 itself, and each of the next three answers the text typed before it.
    ASSERT_EQ(again.size(), 6u);
    EXPECT_EQ(again[1].kind, ui::BoxKind::Input);
    EXPECT_EQ(again[1].title, "Excel Import");
    EXPECT_EQ(again[1].text, "The Project Name: P1 already exists in the database. Please choose a different name.");
    // The typed \"other\" collides with the stored \"Other\", so names are compared without regard
    // to case, and the message repeats the name as typed.
    EXPECT_EQ(again[2].text, "The Project Name: other already exists in the database. Please choose a different name.");
    EXPECT_EQ(again[3].kind, ui::BoxKind::Input);
    // The answer was blanks around a zero-width space, which plain trimming would not reduce to
    // nothing. It does not count as a new name, so the question goes on about \"other\", the last
    // name that was refused.
    EXPECT_EQ(again[3].text, "The name given shows nothing, and a project needs a name that shows. The Project Name: other "
                             "already exists in the database. Please choose a different name.");
    EXPECT_EQ(again[4].kind, ui::BoxKind::Input);
    // The typed name has 29 characters once its outer blanks are gone, against a limit of 20. The
    // message shows it trimmed, so the length is judged after trimming.
    EXPECT_EQ(again[4].text,
              "The Project Name: A name of thirty characters!! is longer than 20 characters. Please choose a shorter name.");
    EXPECT_EQ(again[5].kind, ui::BoxKind::Message);
    EXPECT_EQ(again[5].text.toStdString(), ("The name \"A name of thirty characters!!\" given for the project of the "
                                            "workbook " + file + " is longer than 20 characters, and no other name was "
                                            "given.\r\nNothing was imported.").toStdString());
    EXPECT_FALSE(label(manager)->isVisible()) << "no caption of a step whose work was undone";
    // Cancel at the first question: the workbook's own name is the cause.
    const std::vector<ui::ShownBox> cancelled =
        importFrom(manager, file, [](ui::TestScript& s) { s.cancelInput().answerMsgBox(ui::vbOK); });
    // The file dialog, the question and the message. No name was typed, so the message gives the
    // clash of the workbook's own name as the cause, unlike the run above, where the last typed
    // name is blamed.
    ASSERT_EQ(cancelled.size(), 3u);
    EXPECT_EQ(cancelled[2].text.toStdString(), ("The project \"P1\" of the workbook " + file + " has the name of a project "
                                                "already in this database, and no other name was given.\r\nNothing was "
                                                "imported.").toStdString());
    // Comparing the raw file is stricter than counting rows: a write that was made and later
    // undone by a second write could still show here.
    EXPECT_EQ(fileBytes(path), held) << "nothing added";
}

TEST_F(WorkbookExchange, SheetsWithoutRowsHoldTheirHeadingAlone)
{
    addProject(*user, "Empty");
    // A name with a bracket and an apostrophe is its own project's, and a
    // plot without rows below it fills the plot sheet alone.
    addProject(*user, "Alpine");
    // The apostrophe would end a text literal in SQL, and the name must also be found again as an
    // entry of the project list, so this case covers both uses of the name.
    const qint64 named = addProject(*user, "O'Brien (north)");
    user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (?, 'N1')", {named});
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    // plotRows lists the row numbers expected in tblPlotData: {1} is the heading alone, {1, 2} the
    // heading and one plot. For the other ten sheets {1} is expected in both cases.
    const struct {
        const char* entry;
        QList<int> plotRows;
    } cases[] = {{"Empty", {1}}, {"O'Brien (north)", {1, 2}}};
    for (const auto& c : cases) {
        // Twice to one file: the second replaces the first whole.
        const QString file = install.path("out.xlsx");
        for (int run = 0; run < 2; ++run) {
            const std::vector<ui::ShownBox> shown = exportTo(manager, c.entry, file);
            // Two boxes in both runs: nothing of these projects is left out, so there is no
            // question about that, and the second run writes over the first one's file without a
            // further box from the program.
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].text, "Export to Excel successful.");
        }
        const auto book = workbook::OpenWorkbook(file);
        ASSERT_EQ(book->sheetNames().size(), 11);
        for (const QString& sheet : book->sheetNames()) {
            QList<int> rows;
            QString project;
            book->readSheet(sheet, [&](int row, const workbook::CellRow& cells) {
                rows << row;
                // Row 2 is the first row of data, and its first cell is the project name. It stays
                // empty for a sheet with headings alone, which is why the name is checked below
                // just when there is a second row.
                if (row == 2) project = cells.front().display();
            });
            EXPECT_EQ(rows, sheet == "tblPlotData" ? c.plotRows : QList<int>{1}) << c.entry << " " << sheet.toStdString();
            if (rows.size() > 1) {
                EXPECT_EQ(project, QString::fromUtf8(c.entry));
            }
        }
    }
}

TEST_F(WorkbookExchange, ExportMessages)
{
    addP1();
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    {
        // Each press gets a script of its own, so an answer left over from one case cannot reach
        // the next.
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        const std::vector<ui::ShownBox> shown = press(manager, "cmdExportExcel", script);
        // One box shows that the missing choice is noticed before the file dialog opens.
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "Please choose a project name before continuing.");
    }
    // `path` is the database file the program has open. It is offered as the export's target next,
    // so its bytes are kept to show that the refusal comes before anything is written to it.
    const QByteArray held = fileBytes(path);
    {
        choose(manager, "P1");
        ui::TestScript script;
        script.answerFile(path).answerMsgBox(ui::vbOK);
        const std::vector<ui::ShownBox> shown = press(manager, "cmdExportExcel", script);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].kind, ui::BoxKind::Message);
        EXPECT_NE(shown[1].text, "Export to Excel successful.") << "the open database is no target";
        EXPECT_EQ(fileBytes(path), held);
    }
    {
        // A folder that does not exist: the reason, then the fixed line.
        choose(manager, "P1");
        // The start of the message, which gives the reason, is left free; the closing line has to
        // match to the letter, its spelling and spacing included.
        ui::TestScript script;
        script.answerFile(install.path("no/such/folder/p1.xlsx")).answerMsgBox(ui::vbOK);
        const std::vector<ui::ShownBox> shown = press(manager, "cmdExportExcel", script);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(shown[1].text.endsWith(
            "\r\nThe export requires a blank excel Kalto50/syetem/blank.xls file  to export to."))
            << shown[1].text.toStdString();
        EXPECT_FALSE(label(manager)->isVisible());
    }
    {
        // A note longer than a cell holds is named before anything is
        // written: No leaves the file chosen as it was, and nothing beside it.
        const QString file = install.path("kept.xlsx");
        {
            // The inner block closes the file before the export starts, so the earlier content is
            // on disk by then.
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier content");
        }
        // An Excel cell holds at most 32,767 characters, so 40,000 cannot go out whole. The
        // question must name the table, the field, the plot and the length, the last with a
        // thousands separator.
        gUserDatabase->execute("UPDATE tblPlotData SET SiteNotes = ? WHERE PlotNumber = 'F1'", {QString(40000, u'n')});
        choose(manager, "P1");
        ui::TestScript script;
        script.answerFile(file).answerMsgBox(ui::vbNo);
        const std::vector<ui::ShownBox> shown = press(manager, "cmdExportExcel", script);
        // After No there is no closing message: the question is the last box, and the checks below
        // show that the chosen file was not touched.
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(shown[1].text.contains("\ntblPlotData.SiteNotes of plot F1 (40,000 characters)\n"))
            << shown[1].text.toStdString();
        EXPECT_FALSE(label(manager)->isVisible());
        EXPECT_EQ(fileBytes(file), "earlier content");
        EXPECT_EQ(QDir(install.folder()).entryList({"*.tmp"}, QDir::Files | QDir::Hidden), QStringList());
    }
}

TEST_F(WorkbookExchange, AWorkbookThatCannotBeImportedAddsNothing)
{
    addP1();
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString good = install.path("good.xlsx");
    // One sound workbook is exported first, and the faulty ones below are made from it with a
    // single change each. An import that fails can then be put down to that change.
    ASSERT_EQ(exportTo(manager, "P1", good, true).back().text, "Export to Excel successful.");
    // P1 has to go, or its taken name would bring up a question before the faults are reached.
    // Clearing tblValidation as well lets the counts at the end of the test be compared with 0.
    gUserDatabase->execute("DELETE FROM tblProjectManager");
    gUserDatabase->execute("DELETE FROM tblValidation");
    // Taken after the deletes, so that it is the state each refused import must leave behind.
    const QByteArray held = fileBytes(path);

    const QString noPile = install.path("nopile.xlsx");
    rewriteWorkbook(good, noPile, "tblCWDPile", {});
    const QString letters = install.path("letters.xlsx");
    rewriteWorkbook(good, letters, {}, [](const QString& sheet, int row, int column, workbook::Cell& cell) {
        // Row 2 is the first row of data and column index 2 is the third column, so the text lands
        // in C2, the DBH column, which takes numbers. The message expected below names the same
        // place as row 2, column C.
        if (sheet == "tblMensuration" && row == 2 && column == 2) cell = workbook::Cell::ofText("abc");
    });
    const QString noName = install.path("noname.xlsx");
    rewriteWorkbook(good, noName, {}, [](const QString& sheet, int row, int column, workbook::Cell& cell) {
        // Blanks the project name in A2. The import takes the name from the first plot row, so
        // without it there is nothing to call the project.
        if (sheet == "tblPlotData" && row == 2 && column == 0) cell = {};
    });
    const QString longName = install.path("longname.xlsx");
    rewriteWorkbook(good, longName, {}, [](const QString& sheet, int row, int column, workbook::Cell& cell) {
        // The name in the workbook itself is too long here, 29 characters against 20. Unlike a
        // long name typed into the question, it brings no request for another: the import ends
        // with the database's own reason.
        if (sheet == "tblPlotData" && row == 2 && column == 0) cell = workbook::Cell::ofText("A name of thirty characters!!");
    });
    const QString noColumn = install.path("nocolumn.xlsx");
    rewriteWorkbook(good, noColumn, {}, [](const QString& sheet, int row, int column, workbook::Cell& cell) {
        // Row 1 holds the headings, so this renames the column Diameter. The import must miss it
        // by its heading and not take whatever stands in the third place.
        if (sheet == "tblCWDList" && row == 1 && column == 2) cell = workbook::Cell::ofText("Diametre");
    });
    const QString text = install.path("notes.xlsx");
    {
        // Plain text under a workbook's extension: the content has to decide, as the name says
        // nothing against it.
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PlotNumber,DBH\n");
    }
    // Chosen by name, what is no file is refused before it is opened: a
    // named pipe would hold the window until something wrote into it.
    const test::NamedPipe pipe(install.path("pipe.xlsx"));
    ASSERT_TRUE(pipe.made());
    const test::NamedPipe::Guard guard(pipe, QStringLiteral("the workbook import"));
    const QString folder = install.path("folder.xlsx");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString notAFile = "The file %1 cannot be read: it is %2, not an ordinary file.";
    const QString nothing = "\r\nNothing was imported.";
    // Faults found in the content of one sheet end with this advice and the sheet's name, while
    // those of the file, a missing sheet or the database end with the plain line above. The cases
    // below pair each fault with its ending.
    const QString checkSheet = "\r\nNothing was imported: please check the sheet %1 for any data errors and try again.";
    const struct {
        QString file;
        QString description;
    } cases[] = {
        {pipe.path(), notAFile.arg(pipe.path(), "a named pipe") + nothing},
        {folder, notAFile.arg(folder, "a folder") + nothing},
        {noPile, "The workbook " + noPile + " has no sheet tblCWDPile." + nothing},
        {letters, "The workbook " + letters + " holds \"abc\" in the sheet tblMensuration, row 2, column C (DBH), which is "
                  "not a number." + checkSheet.arg("tblMensuration")},
        {noName, "The sheet tblPlotData of the workbook " + noName + " names no project in its first plot row." +
                     checkSheet.arg("tblPlotData")},
        {longName, "The project A name of thirty characters!! could not be added: The field is too small to accept the "
                   "amount of data you attempted to add. (field 'ProjectName')" + nothing},
        {noColumn, "The sheet tblCWDList of the workbook " + noColumn + " has no column Diameter." +
                       checkSheet.arg("tblCWDList")},
        {text, "The file " + text + " is not a workbook." + nothing},
    };
    // The same running program takes all the faulty files one after another, so a refused import
    // must also leave nothing in the program that would disturb the next.
    for (const auto& c : cases) {
        const std::vector<ui::ShownBox> shown =
            importFrom(manager, c.file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
        ASSERT_EQ(shown.size(), 2u) << c.file.toStdString() << ": the file dialog, then the one box naming the cause";
        EXPECT_EQ(shown[1].text.toStdString(), c.description.toStdString());
        // Checked after each file, though it is the first case that brings the pipe: the import
        // must have turned it down by its type, without waiting to read from it.
        EXPECT_FALSE(guard.readerWaited()) << c.file.toStdString();
        EXPECT_FALSE(label(manager)->isVisible()) << "no caption of a step whose work was undone";
        EXPECT_EQ(fileBytes(path), held) << c.file.toStdString() << ": the database as it was";
    }
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblValidation").toInt(), 0);
}

TEST_F(WorkbookExchange, AnOlderReleasesXlsWorkbookImportsAsItsXlsxTwin)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString xls = install.path("two_plots.xls");
    // The import works on a copy in the test's own folder, so the stored test data stays as it is.
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/two_plots.xls"), xls));
    ASSERT_EQ(importFrom(manager, xls, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); }).back().text,
              kTwoPlotsImported);
    const qint64 old = gUserDatabase->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'Old XLS'").toLongLong();
    // With no such project the scalar is null and converts to 0, so this stops the test before the
    // queries below run with an id that matches nothing.
    ASSERT_GT(old, 0);
    QStringList plots;
    for (const db::Row& row : gUserDatabase->query(
             "SELECT PlotNumber, Orlanti, Date, Elevation, SiteNotes FROM tblPlotData WHERE ProjectID = ? ORDER BY PlotID", {old}))
        plots << rowText(row, {});
    // The yes/no field holds 0 for no and -1 for yes, the values Access uses, and the missing date
    // and elevation must be Null, not 0 or an empty text.
    EXPECT_EQ(plots, (QStringList{"PlotNumber=X1;Orlanti=0;Date=1999-07-14;Elevation=1250;SiteNotes=Dry ridge, O'Neil's line",
                                  "PlotNumber=x2;Orlanti=-1;Date=<null>;Elevation=<null>;SiteNotes=<null>"}));
    // SQLite may keep a text in a numeric field, and '31' would print just like 31. The typeof
    // column tells the two apart, so Number=1 proves that the value was stored as a number.
    QStringList trees;
    for (const db::Row& row : gUserDatabase->query(
             "SELECT p.PlotNumber, m.TreeNUM, m.DBH, typeof(m.DBH) IN ('real', 'integer') AS Number, m.SummaryDataFlag FROM tblMensuration m "
             "JOIN tblPlotData p ON p.PlotID = m.PlotID WHERE p.ProjectID = ? ORDER BY m.TreeNUM", {old}))
        trees << rowText(row, {});
    EXPECT_EQ(trees, (QStringList{"PlotNumber=X1;TreeNUM=1;DBH=23.5;Number=1;SummaryDataFlag=-1",
                                  "PlotNumber=x2;TreeNUM=2;DBH=31;Number=1;SummaryDataFlag=0"}))
        << "plot numbers matched case-blind, a row of no plot left out, number text and True/False converted";

    const QString twin = install.path("twin.xlsx");
    ASSERT_EQ(exportTo(manager, "Old XLS", twin).back().text, "Export to Excel successful.");
    // The name Old XLS is still taken, so the import asks and gets Twin. The closing message is
    // the plain one this time: the tree of plot Z9 never entered the database and so is not in the
    // exported twin either.
    ASSERT_EQ(importFrom(manager, twin, [](ui::TestScript& s) { s.answerInput("Twin").answerMsgBox(ui::vbOK); }).back().text,
              "Excel import successful.");
    const qint64 copy = gUserDatabase->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'Twin'").toLongLong();
    ASSERT_GT(copy, 0);
    // The two projects differ in name and id, so the summaries can be equal just because they are
    // made of the carried values alone.
    EXPECT_EQ(carriedContent(*gUserDatabase, copy).join("\n\n").toStdString(),
              carriedContent(*gUserDatabase, old).join("\n\n").toStdString());
}


// Workbooks made and edited the way a field office makes them (openpyxl,
// xlwt, LibreOffice; see data/workbook/user/make_user_workbooks.py): each
// imports with every value as the spreadsheet program shows it.
TEST_F(WorkbookExchange, WorkbooksMadeElsewhereImportAsStored)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    // Shared by the file as made and the one saved by LibreOffice. The plot number 12 and the zone
    // 12 must come in as plain \"12\", with no decimals added, while 12.5 keeps its fraction.
    const QStringList typedPlots = {
        "PlotNumber=12;Zone=12;SiteSeries=1;Orlanti=0;Date=1850-06-01;Elevation=1250",
        "PlotNumber=12.5;Zone=IDF;SiteSeries=<null>;Orlanti=-1;Date=<null>;Elevation=<null>"};
    // In the order the queries below add them: trees, organic horizons, then species. Each line is
    // the table name followed by the selected fields, with a Null written out.
    const QStringList typedChildren = {"tblMensuration 12 1 23.5", "tblMensuration 12 2 31",
                                       "tblOrganicHorizons 12.5 <null> <null>", "tblVegSpecies 12 A FDI"};
    const QStringList formulaPlots = {
        "PlotNumber=F1;Zone=<null>;SiteSeries=<null>;Orlanti=0;Date=<null>;Elevation=1250",
        "PlotNumber=F2;Zone=<null>;SiteSeries=<null>;Orlanti=-1;Date=<null>;Elevation=900"};
    const QStringList formulaChildren = {"tblMensuration F1 1 23.5"};
    // A formula whose result is an empty text shows nothing: Null.
    const QStringList emptyTextPlots = {
        "PlotNumber=E1;Zone=IDF;SiteSeries=<null>;Orlanti=0;Date=<null>;Elevation=<null>",
        "PlotNumber=E2;Zone=<null>;SiteSeries=<null>;Orlanti=0;Date=<null>;Elevation=1020"};
    // The notes stand apart from the plots because files that share their plot rows differ in what
    // SiteNotes holds. They are listed in the order of the plots.
    const struct {
        const char* file;
        const char* project;
        QStringList plots;
        QStringList children;
        QStringList notes;
    } cases[] = {
        {"typed.xlsx", "Typed", typedPlots, typedChildren, {"NOTE1", "NOTE2"}},
        {"typed_lo.xlsx", "Typed", typedPlots, typedChildren, {"Line1\r\nLine2", "bell\x07 and _x0041_"}},
        {"formulas_lo.xlsx", "Formulas", formulaPlots, formulaChildren, {"dry ridge", "<null>"}},
        {"formulas_lo.xls", "Formulas", formulaPlots, formulaChildren, {"<null>", "<null>"}},
        {"empty_text_lo.xlsx", "Empty", emptyTextPlots, {}, {"<null>", "typed"}},
        {"empty_text_lo.xls", "Empty", emptyTextPlots, {}, {"<null>", "typed"}},
        // Told by its content, not its name.
        {"xls_named.xlsx", "Formulas", formulaPlots, formulaChildren, {"<null>", "<null>"}},
        // Columns of the office's own, more than a table may have, are left.
        {"many_columns.xlsx", "Wide", {"PlotNumber=W1;Zone=<null>;SiteSeries=<null>;Orlanti=0;Date=<null>;Elevation=<null>"},
         {}, {"<null>"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = install.path(c.file);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/") + c.file, file));
        // Several files name the same project, Typed or Formulas among them. Without the delete
        // the second one would meet a taken name and a question the script has no answer for.
        gUserDatabase->execute("DELETE FROM tblProjectManager");
        const std::vector<ui::ShownBox> shown = importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
        // Asserted before back(), which is undefined on an empty list.
        ASSERT_FALSE(shown.empty());
        ASSERT_EQ(shown.back().text, "Excel import successful.");
        const qint64 project =
            gUserDatabase->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = ?", {c.project}).toLongLong();
        ASSERT_GT(project, 0);
        QStringList plots, notes;
        for (const db::Row& row : gUserDatabase->query("SELECT PlotNumber, Zone, SiteSeries, Orlanti, Date, Elevation, SiteNotes "
                                                       "FROM tblPlotData WHERE ProjectID = ? ORDER BY PlotID", {project})) {
            // rowText leaves out the fields named in its second argument, so SiteNotes is
            // collected separately on the next line, with Null kept apart from an empty text.
            plots << rowText(row, {"SiteNotes"});
            notes << (row[6].isNull() ? QStringLiteral("<null>") : row[6].toString());
        }
        EXPECT_EQ(plots, c.plots);
        EXPECT_EQ(notes, c.notes);
        QStringList children;
        // Appends one line per row of a query that takes the project id as its single parameter.
        // Each query selects its table's name as a constant first, so rows of different tables
        // cannot be mistaken for each other in the list.
        const auto add = [&](const QString& sql) {
            for (const db::Row& row : gUserDatabase->query(sql, {project})) {
                QStringList parts;
                for (const QVariant& v : row.values()) parts << (v.isNull() ? QStringLiteral("<null>") : v.toString());
                children << parts.join(' ');
            }
        };
        add("SELECT 'tblMensuration', p.PlotNumber, m.TreeNUM, m.DBH FROM tblMensuration m JOIN tblPlotData p ON "
            "p.PlotID = m.PlotID WHERE p.ProjectID = ? ORDER BY m.TreeNUM");
        add("SELECT 'tblOrganicHorizons', p.PlotNumber, o.DepthLower, o.pHOrganic FROM tblOrganicHorizons o JOIN "
            "tblPlotData p ON p.PlotID = o.PlotID WHERE p.ProjectID = ?");
        add("SELECT 'tblVegSpecies', p.PlotNumber, l.Layer, s.Species FROM tblVegSpecies s JOIN tblVegLayer l ON "
            "l.VegLayerID = s.VegLayerID JOIN tblPlotData p ON p.PlotID = l.PlotID WHERE p.ProjectID = ?");
        EXPECT_EQ(children, c.children);
    }
}

// LibreOffice saves TRUE and FALSE in an .xls as formulas: the older
// releases' workbook, opened and saved there once, keeps its plot kinds.
TEST_F(WorkbookExchange, YesNoFormulasOfALibreOfficeXlsKeepTheirValues)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString xls = install.path("two_plots_lo.xls");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/two_plots_lo.xls"), xls));
    // The same closing message as for the file before LibreOffice saved it: the row of plot Z9 is
    // left out here as well.
    ASSERT_EQ(importFrom(manager, xls, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); }).back().text,
              kTwoPlotsImported);
    QStringList plots;
    for (const db::Row& row : gUserDatabase->query(
             "SELECT PlotNumber, Orlanti, Date, Elevation FROM tblPlotData p JOIN tblProjectManager j ON "
             "j.ProjectID = p.ProjectID WHERE j.ProjectName = 'Old XLS' ORDER BY PlotID"))
        plots << rowText(row, {});
    EXPECT_EQ(plots, (QStringList{"PlotNumber=X1;Orlanti=0;Date=1999-07-14;Elevation=1250",
                                  "PlotNumber=x2;Orlanti=-1;Date=<null>;Elevation=<null>"}));
    // The inner query sorts the trees before their flags are joined, giving -1 for tree 1 and 0
    // for tree 2. Had the formulas been read without their results, the yes would be lost.
    EXPECT_EQ(gUserDatabase->scalar("SELECT group_concat(SummaryDataFlag) FROM (SELECT m.SummaryDataFlag FROM "
                                    "tblMensuration m ORDER BY m.TreeNUM)").toString(),
              "-1,0");
}

// Workbooks that cannot be read as stored are refused with the reason,
// naming the file (and for a formula the sheet, row and column), and the
// database stays byte for byte as it was.
TEST_F(WorkbookExchange, WorkbooksThatCannotBeReadAsStoredAreRefused)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QByteArray held = fileBytes(path);
    // `says` holds pieces that must all appear in the message, so the wording around them may
    // change. The cell is given as the spreadsheet names it, with its letters and one-based row.
    const struct {
        const char* file;
        QStringList says;
    } cases[] = {
        {"user/uncached.xlsx", {"formula without its result", "sheet tblPlotData, row 2, column BD"}},
        {"user/formulas.xls", {"formula without its result", "sheet tblPlotData, row 2, column BD"}},
        {"user/text_formula_lo.xls", {"formula without its result", "sheet tblPlotData, row 2, column BT"}},
        {"user/no_plot_number.xlsx", {"a plot without a plot number", "sheet tblPlotData, row 3, column B"}},
        {"user/locked.xlsx", {"protected by a password"}},
        {"hostile/xlsx-huge-cell-reference.xlsx", {"beyond the last row or column"}},
        // 2 GB of blanks in one run, which the reader would hold whole.
        {"hostile/xlsx-sheet-unpacks-to-2GB.xlsx", {"holds one item", "of more than 4 MB"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The entries carry a subfolder of the test data; just the file name is used for the copy,
        // which goes straight into the test's folder.
        const QString file = install.path(QFileInfo(QString::fromLatin1(c.file)).fileName());
        ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/") + c.file, file));
        const std::vector<ui::ShownBox> shown = importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
        ASSERT_EQ(shown.size(), 2u) << "the file dialog, then the one box naming the cause";
        EXPECT_TRUE(shown[1].text.contains(file)) << shown[1].text.toStdString();
        for (const QString& words : c.says)
            EXPECT_TRUE(shown[1].text.contains(words)) << shown[1].text.toStdString();
        // No full stop in the text looked for, as the sentence ends there for some faults and goes
        // on with the advice to check a sheet for others.
        EXPECT_TRUE(shown[1].text.contains("\r\nNothing was imported")) << shown[1].text.toStdString();
        EXPECT_EQ(fileBytes(path), held) << "the database as it was";
    }
}


// What xlrd reads from date cells of an .xls, each stored day number turned
// into a date by openpyxl in the workbook's own count: the date as
// "yyyy-mm-dd", with "Thh:mm:ss" when it holds a time of day.
QStringList xlrdDates(const QString& file, const QStringList& cells)
{
    // The script prints one line for each cell asked for, in the order given, so results can be
    // matched by position. coordinate_to_tuple counts from 1 and xlrd from 0, hence the two
    // subtractions. A value that does not come out as a full datetime is printed in its ascii
    // form, which keeps the output within what fromLatin1 reads.
    const std::optional<QByteArray> printed =
        RunPython(QStringLiteral("import sys, datetime, xlrd\n"
                                 "from openpyxl.utils.cell import coordinate_to_tuple\n"
                                 "from openpyxl.utils.datetime import from_excel, CALENDAR_MAC_1904, "
                                 "CALENDAR_WINDOWS_1900\n"
                                 "book = xlrd.open_workbook(sys.argv[1])\n"
                                 "epoch = CALENDAR_MAC_1904 if book.datemode else CALENDAR_WINDOWS_1900\n"
                                 "for ref in sys.argv[2:]:\n"
                                 "    sheet, cell = ref.split('!')\n"
                                 "    row, column = coordinate_to_tuple(cell)\n"
                                 "    c = book.sheet_by_name(sheet).cell(row - 1, column - 1)\n"
                                 "    d = from_excel(c.value, epoch) if c.ctype == xlrd.XL_CELL_DATE else None\n"
                                 "    if isinstance(d, datetime.datetime):\n"
                                 "        print(d.date().isoformat() if d.time() == datetime.time() else d.isoformat())\n"
                                 "    else:\n"
                                 "        print(ascii(d if d is not None else c.value))\n"),
                  QStringList{file} + cells, QStringLiteral("xlrd reading ") + file);
    // Splitting without empty parts drops the piece after the last line break. If Python gave
    // nothing, the list is empty, and the size check in the caller fails instead of comparing
    // nothing.
    return printed ? QString::fromLatin1(*printed).split(u'\n', Qt::SkipEmptyParts) : QStringList();
}

// .xls dates are the day numbers stored, in the workbook's own count, with
// their time of day: as xlrd and openpyxl read them, far outside the years
// 1900 to 2100 too.
TEST_F(WorkbookExchange, XlsDatesImportAsTheDayNumbersStored)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    // Date AD, CWDDate FS, WHADate GH, TreeAttributesDate GS.
    const QStringList cells = {"tblPlotData!AD2", "tblPlotData!FS2", "tblPlotData!GH2", "tblPlotData!GS2",
                               "tblPlotData!AD3", "tblPlotData!FS3", "tblPlotData!GH3"};
    // In the order of `cells`: four dates of row 2, then three of row 3. The values lie on both
    // sides of the 1900 start, include a time of day, and end with the last date of year 9999.
    const QStringList typed = {"1850-06-01", "1899-12-31", "2040-07-15T13:45:30", "1900-03-01",
                               "2100-03-01", "2100-12-31", "9999-12-31"};
    // The two files hold the same dates in the two day counts an .xls may use, from 1900 and from
    // 1904. The stored numbers differ, so reading one with the other's start would move its dates
    // by about four years.
    for (const char* name : {"dates_lo.xls", "dates1904_lo.xls"}) {
        SCOPED_TRACE(name);
        const QString file = install.path(name);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/") + name, file));
        QStringList read = xlrdDates(file, cells);
        ASSERT_EQ(read.size(), typed.size());
        // Day 0 of the 1900 count is 31 December 1899, which openpyxl gives
        // as a time of day alone.
        if (QLatin1String(name) == QLatin1String("dates_lo.xls")) {
            // The odd result is itself checked before it is replaced, so the exception covers this
            // one value and no other change in what openpyxl returns.
            EXPECT_EQ(read[1], "datetime.time(0, 0)");
            read[1] = typed[1];
        }
        // Tests the files before the program: were a stored date wrong, the import below would be
        // judged against a false yardstick.
        EXPECT_EQ(read, typed) << "the files hold the dates typed";
        gUserDatabase->execute("DELETE FROM tblProjectManager");
        ASSERT_EQ(importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); }).back().text,
                  "Excel import successful.");
        QStringList imported;
        // Rows by PlotID and fields in the order of the sheet's columns give the same sequence as
        // `cells`. The second plot has no fourth date, and its Null is skipped below, which leaves
        // seven values.
        for (const db::Row& row : gUserDatabase->query("SELECT Date, CWDDate, WHADate, TreeAttributesDate FROM "
                                                       "tblPlotData ORDER BY PlotID"))
            for (const QVariant& v : row.values())
                if (!v.isNull()) imported << v.toString();
        EXPECT_EQ(imported, read);
    }
}

// Plot numbers are matched as the forms keep them, trimmed; rows holding
// only the project name are no rows; rows that still name no plot are left
// out as the Part says, and named in the closing message.
TEST_F(WorkbookExchange, RowsOfNoPlotAreNamedAndBlankEdgesDoNotPartRowsFromTheirPlot)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString file = install.path("plot_numbers_lo.xlsx");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/plot_numbers_lo.xlsx"), file));
    // Makes sure the file still has the edges the test is about: a blank after 007 in one sheet
    // and before it in another, and a row 13 with a project name but no plot number. openpyxl's
    // values are shown in quotes, so the blanks can be seen.
    EXPECT_EQ(openpyxlReads(file, {"tblMensuration!A2", "LayerSpecies!B2", "tblPlotData!A13", "tblPlotData!B13"}),
              (QStringList{"'007 '", "' 007'", "'Numbers'", "None"}));
    const std::vector<ui::ShownBox> shown =
        importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
    // The file dialog and one message that names the rows left out; there is no separate success
    // box.
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              "Excel import finished, but 3 rows of the workbook were left out, as they name no plot of its sheet "
              "tblPlotData:\r\n"
              "sheet tblMensuration, row 3, plot number \"P9\"\r\n"
              "sheet tblMensuration, row 5, no plot number\r\n"
              "sheet LayerSpecies, row 3, plot number \"P9\"");
    EXPECT_FALSE(label(manager)->isVisible());
    QStringList rows;
    for (const db::Row& row : gUserDatabase->query("SELECT PlotNumber, Elevation FROM tblPlotData ORDER BY PlotID"))
        rows << rowText(row, {});
    for (const db::Row& row : gUserDatabase->query("SELECT p.PlotNumber, m.TreeNUM FROM tblMensuration m JOIN "
                                                   "tblPlotData p ON p.PlotID = m.PlotID ORDER BY m.TreeNUM"))
        rows << rowText(row, {});
    for (const db::Row& row : gUserDatabase->query("SELECT p.PlotNumber, l.Layer, s.Species FROM tblVegSpecies s JOIN "
                                                   "tblVegLayer l ON l.VegLayerID = s.VegLayerID JOIN tblPlotData p ON "
                                                   "p.PlotID = l.PlotID"))
        rows << rowText(row, {});
    // Trees and species written with blanks around 007 are found under plot 007, whose leading
    // zeros stay because the number is kept as text. Row 13 of the plot sheet has made no third
    // plot.
    EXPECT_EQ(rows, (QStringList{"PlotNumber=007;Elevation=700", "PlotNumber=P2;Elevation=800",
                                 "PlotNumber=007;TreeNUM=1", "PlotNumber=P2;TreeNUM=3",
                                 "PlotNumber=007;Layer=A;Species=FDI"}));
}

// A note with many line breaks is written with an escape for each CR; it is
// counted as the spreadsheet shows it, so it comes back whole.
TEST_F(WorkbookExchange, ALongNoteWithLineBreaksComesBackWhole)
{
    const qint64 p1 = addP1();
    // 30,000 characters with 2,000 line breaks: 42,000 as written.
    const QString note = QStringLiteral("nnnnnnnnnnnnn\r\n").repeated(2000);
    // 13 letters and the two characters of a line break make 15, times 2,000 is 30,000. Written
    // out, each CR becomes the seven characters _x000D_, so 6 * 2,000 = 12,000 are added. The
    // shown length is below the cell limit of 32,767 and the written one above it, so a limit
    // applied to the wrong length would cut the note.
    ASSERT_EQ(note.size(), 30000);
    user->execute("UPDATE tblPlotData SET SiteNotes = ? WHERE PlotNumber = 'F1'", {note});
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QStringList before = carriedContent(*gUserDatabase, p1);
    const QString file = install.path("note.xlsx");
    ASSERT_EQ(exportTo(manager, "P1", file, true).back().text, "Export to Excel successful.");
    gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectID = ?", {p1});
    ASSERT_EQ(importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); }).back().text, kP1Imported);
    const qint64 back = gUserDatabase->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'P1'").toLongLong();
    EXPECT_EQ(carriedContent(*gUserDatabase, back).join("\n\n").toStdString(), before.join("\n\n").toStdString());
}

// The notes of data/workbook/user/make_long_texts_xls.py: numbered words,
// so that a character lost or doubled anywhere shows.
QString longNote(int length, const QStringList& words)
{
    QString note;
    // Takes the words in turn and gives each a running number of five digits, as in ridge00001,
    // until the length is reached; the last word is then cut to fit. The words, the padding and
    // the blank after each must agree with the script that made the files, or the comparison fails
    // throughout.
    for (int i = 0; note.size() < length; ++i)
        note += QStringLiteral("%1%2 ").arg(words[i % words.size()]).arg(i, 5, 10, QLatin1Char('0'));
    return note.left(length);
}

// Texts as long as a cell holds run over several records of an .xls, each
// record after the first saying anew whether its characters take one byte
// or two: made by xlwt (20,000 characters) and saved by LibreOffice (30,000
// of one byte, 32,767 of two), they come in whole, and so does every value
// stored after them.
TEST_F(WorkbookExchange, LongXlsTextsImportWhole)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    // The first note of the second file stays within Latin-1, which an .xls can store in one byte
    // per character. The second uses letters beyond it, which need two, and has 32,767 characters,
    // the most a cell holds. The elevation and the trees behind them show whether reading went on
    // at the right place.
    const struct {
        const char* file;
        const char* project;
        QStringList stored;  // by PlotID: number, zone, note, elevation; then the trees
    } cases[] = {
        {"long_text.xls", "Long", {"L1 <null> " + QString(20000, u'n') + " <null>"}},
        {"long_texts_lo.xls",
         "Long",
         {"L1 CWH " + longNote(30000, {QString::fromUtf8("café"), "ridge", "Dryas"}) + " <null>",
          "L2 IDF " +
              longNote(32767, {QString::fromUtf8("łąka"), QString::fromUtf8("slope—"), QString::fromUtf8("Ωmega")}) +
              " 1250",
          "tree 1 L1 23.5 Fd", "tree 2 L2 31 Pl"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString file = install.path(c.file);
        ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/") + c.file, file));
        const std::vector<ui::ShownBox> shown =
            importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, "Excel import successful.");
        QStringList stored;
        const auto text = [](const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); };
        for (const db::Row& row : gUserDatabase->query("SELECT PlotNumber, Zone, SiteNotes, Elevation FROM tblPlotData "
                                                       "ORDER BY PlotID"))
            stored << QStringList{text(row[0]), text(row[1]), text(row[2]), text(row[3])}.join(u' ');
        // The trees follow the plots in the same list, marked with a word in front, so that one
        // comparison covers both tables.
        for (const db::Row& row : gUserDatabase->query("SELECT m.TreeNUM, p.PlotNumber, m.DBH, m.TreeSpp FROM "
                                                       "tblMensuration m JOIN tblPlotData p ON p.PlotID = m.PlotID "
                                                       "ORDER BY m.TreeNUM"))
            stored << "tree " + QStringList{text(row[0]), text(row[1]), text(row[2]), text(row[3])}.join(u' ');
        // The loop below indexes both lists together, so a difference in length has to stop the
        // test here.
        ASSERT_EQ(stored.size(), c.stored.size());
        // Compared inside EXPECT_TRUE with a message of its own: EXPECT_EQ would print both texts,
        // up to 32,767 characters each, where the first 200 are enough to tell the row.
        for (int i = 0; i < stored.size(); ++i)
            EXPECT_TRUE(stored[i] == c.stored[i]) << "row " << i << ": " << stored[i].left(200).toStdString() << "...";
        // Both files name their project Long, so it is removed before the next import, and the
        // queries above, which do not filter by project, see one file's rows at a time.
        gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectName = ?", {c.project});
    }
}

// A project holding every kind of awkward value goes out and comes back
// with identical rows, and another reader sees the stored values too.
TEST_F(WorkbookExchange, AwkwardValuesGoOutAndComeBackUnchanged)
{
    const qint64 p1 = addP1();
    // The note mixes a real line break and a control character with text that merely looks like
    // the workbook's escapes. _x005F_ is the escaped underscore, so a writer that does not escape
    // typed underscores would have these read back as other characters. The zone 12 and the series
    // 007 are texts that would change if they were taken for numbers.
    user->execute("UPDATE tblPlotData SET SiteNotes = ?, Date = '1850-06-01', CWDDate = '1899-12-31', "
                  "WHADate = '1900-03-01', Zone = '12', SiteSeries = '007' WHERE PlotNumber = 'F1'",
                  {QString::fromUtf8("Line1\r\nLine2\x01 typed _x000D_ and _x005F_ \u00e9")});
    // The plot G'1 gets a number made of digits alone, which must return as text and still tie the
    // plot's child rows to it. The apostrophe is doubled, as SQL asks within a literal.
    user->execute("UPDATE tblPlotData SET PlotNumber = '12' WHERE PlotNumber = 'G''1'");
    // A Yes/No left empty goes out as an empty cell and comes back empty.
    user->execute("UPDATE tblMensuration SET SummaryDataFlag = NULL WHERE PlotID = (SELECT PlotID FROM tblPlotData "
                  "WHERE PlotNumber = 'F1')");
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QStringList before = carriedContent(*gUserDatabase, p1);
    const QString file = install.path("awkward.xlsx");
    ASSERT_EQ(exportTo(manager, "P1", file, true).back().text, "Export to Excel successful.");

    // Columns: Date AD, CWDDate FS, WHADate GH.
    EXPECT_EQ(openpyxlReads(file, {"tblPlotData!AD2", "tblPlotData!FS2", "tblPlotData!GH2"}),
              (QStringList{"'06/01/1850'", "'12/31/1899'", "datetime.datetime(1900, 3, 1, 0, 0)"}))
        << "dates before March 1900 as the text the import reads back";

    gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectID = ?", {p1});
    ASSERT_EQ(importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); }).back().text, kP1Imported);
    const qint64 back = gUserDatabase->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'P1'").toLongLong();
    // The fields set above are part of the comparison, so a Null that came back as 0 or a text
    // that came back as a number would show here.
    EXPECT_EQ(carriedContent(*gUserDatabase, back).join("\n\n").toStdString(), before.join("\n\n").toStdString());
}


// "name.xls" is written as "name.xlsx": an existing "name.xlsx", which the
// dialog did not ask about, is not replaced without a question.
TEST_F(WorkbookExchange, AnXlsNameOverAnExistingXlsxAsksFirst)
{
    addP1();
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString existing = install.path("p1.xlsx");
    {
        QFile f(existing);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier content");
    }
    const struct {
        int answer;
        bool replaced;
    } cases[] = {{ui::vbNo, false}, {ui::vbYes, true}};
    // No has to come before Yes: the first case proves that the file is kept, and the second needs
    // it still in place to be asked about again.
    for (const auto& c : cases) {
        choose(manager, "P1");
        ui::TestScript script;
        script.answerFile(install.path("p1.xls")).answerMsgBox(c.answer);
        // Then what the layout leaves out of P1, answered Yes.
        if (c.replaced) script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        const std::vector<ui::ShownBox> shown = press(manager, "cmdExportExcel", script);
        // After No there are the file dialog and the question. After Yes come two more boxes, the
        // question about what the layout leaves out and the closing message, which makes four.
        ASSERT_EQ(shown.size(), c.replaced ? 4u : 2u);
        EXPECT_TRUE(shown[1].text.contains("p1.xlsx")) << shown[1].text.toStdString();
        EXPECT_EQ(shown[1].buttons & 7, ui::vbYesNo);
        // Both sides are truth values: the earlier content must still be there exactly in the case
        // that answered No.
        EXPECT_EQ(fileBytes(existing) == "earlier content", !c.replaced);
        if (c.replaced) {
            EXPECT_EQ(shown[3].text, "Export to Excel successful.");
        }
    }
    // The .xls name that was typed must not appear as a file in either case; the export goes to
    // the .xlsx name alone.
    EXPECT_FALSE(QFile::exists(install.path("p1.xls")));
}

}  // namespace
