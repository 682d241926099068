// A value holding a TAB or a line break (the comment boxes store one when
// the user presses Tab in them) stays in its own cell: in the report's grid,
// in the text file and in the workbook of "Export Grid to File/Excel", with
// the rows and columns the report has without them.
#include "reports_fixture.h"

#include "platform/ui/DataGrid.h"
#include "reports/UnitReports.h"
#include "support/WorkbookReader.h"

#include <QFile>

namespace kalto::test {
namespace {

using reports::frmReportsA;

const QString kPlace = QStringLiteral("Up the\tcreek\nbend");
const QString kComment = QStringLiteral("Keep\tthe snags\r\nstanding");
const QString kCode = QStringLiteral("AB\tC\nD");
const QString kSurveyor = QStringLiteral("Kim\tJo");  // a TAB alone

// The records of the text file as a spreadsheet reads it that takes a TAB
// for a separator as well as a comma: quoted fields may hold anything, their
// quotation marks doubled; a line ends with CR LF or LF outside quotes. Every
// value is followed by its comma, so the separator before the line end opens
// no field.
std::vector<QStringList> readText(const QByteArray& bytes)
{
    const QString text = QString::fromLocal8Bit(bytes);
    std::vector<QStringList> records;
    QStringList record;
    QString field;
    bool inQuotes = false;
    bool open = false;  // a field has begun since the last separator
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (inQuotes) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += c;
                ++i;
            } else if (c == u'"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            inQuotes = open = true;
        } else if (c == u',' || c == u'\t') {
            record << field;
            field.clear();
            open = false;
        } else if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            if (open)
                record << field;
            records.push_back(record);
            record.clear();
            field.clear();
            open = false;
        } else {
            field += c;
            open = true;
        }
    }
    return records;
}

QByteArray bytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class ReportCells : public ReportsTest {
protected:
    // The grid's captions, then its rows, each value as the grid holds it.
    std::vector<QStringList> gridRecords() const
    {
        std::vector<QStringList> records{gridColumns()};
        ui::DataGrid* grid = window()->SSDBGrid1();
        for (int r = 0; r < grid->rows(); ++r) {
            QStringList cells;
            for (int c = 0; c < grid->columnCount(); ++c)
                cells << grid->cellValue(r, c).toString();
            records.push_back(cells);
        }
        return records;
    }
    // The values of a column as the grid holds them (not as its number
    // format shows them).
    QStringList values(const QString& caption) const
    {
        ui::DataGrid* grid = window()->SSDBGrid1();
        const int c = int(gridColumns().indexOf(caption));
        QStringList cells;
        for (int r = 0; c >= 0 && r < grid->rows(); ++r)
            cells << grid->cellValue(r, c).toString();
        return cells;
    }
    // The row of the grid whose cell in the column `key` is `value`; -1 none.
    int rowWhere(const QString& key, const QString& value) const { return int(values(key).indexOf(value)); }
    QString at(int row, const QString& caption) const
    {
        const QStringList cells = values(caption);
        return row >= 0 && row < cells.size() ? cells[row] : QStringLiteral("<none>");
    }
};

TEST_F(ReportCells, TabsAndLineBreaksStayInTheirCellsInTheGridAndBothExports)
{
    addPlot("P1", "ZA", QVariant(), "01", {{"Location", kPlace}, {"SiteSurveyor", kSurveyor}, {"Elevation", 820}});
    addPlot("P2", "ZA", QVariant(), "01", {{"Location", "Creek"}, {"SiteSurveyor", "Lee"}});
    addPlot("P3", "ZA", QVariant(), "01", {{"SiteSurveyor", "Ode"}, {"Elevation", 900}});
    addSpecies("P1", "1", kCode, 10);
    addSpecies("P2", "1", QStringLiteral("PSEUMEN"), 20);
    addWildlife();
    exec("UPDATE tblWildlifeManagement SET ManagementComments = ?", {kComment});
    exec("UPDATE tblPlotData SET WildlifeHabitatSurveyor = 'Sam' WHERE PlotNumber = 'W3'");
    startWithAlpha();
    frmReportsA* w = openReports();
    ASSERT_TRUE(w);

    struct Cell {
        const char* key;    // the column that finds the row
        QString keyValue;   // its value there
        const char* column;
        QString expected;
    };
    const struct {
        const char* what;
        std::function<void()> runReport;
        int columns, rows;
        std::vector<Cell> cells;
    } cases[] = {
        {"Environment",
         [this] {
             choose(QStringLiteral("Environment"));
             run();
         },
         2 + 3, reports::kEnvironmentFieldCount,
         {{"Fields", "Location", "P1", kPlace},
          {"Fields", "Location", "P2", "Creek"},
          {"Fields", "Location", "P3", ""},
          {"Fields", "Site Surveyor", "P1", kSurveyor},
          {"Fields", "Site Surveyor", "P3", "Ode"},
          {"Fields", "Elevation", "P3", "900"},
          {"Fields", "Date", "Mean", ""}}},
        {"Vegetation",
         [this] {
             choose(QStringLiteral("Vegetation"));
             run();
         },
         4 + 2, 2,
         {{"Species", kCode, "P1", "10"},
          {"Species", kCode, "P2", ""},
          {"Species", kCode, "Layers", "A1"},
          {"Species", "PSEUMEN", "P2", "20"},
          {"Species", "PSEUMEN", "P1", ""}}},
        {"WHA, Management",
         [this] { EXPECT_TRUE(runWha(2).empty()); },
         -1, 1,
         {{"PlotNumber", "W3", "ManagementComments", kComment},
          {"PlotNumber", "W3", "ManagementSpecies", "M-URAM"},
          {"PlotNumber", "W3", "WildlifeHabitatSurveyor", "Sam"}}},
        {"QEL PlotNumber Layer Species Cover",
         [this] { choose(QStringLiteral("QEL PlotNumber Layer Species Cover"), -1); },
         10, 2,
         {{"Species", kCode, "PlotNumber", "P1"},
          {"Species", kCode, "Cover", "10"},
          {"Species", kCode, "LatinName", ""},
          {"Species", "PSEUMEN", "PlotNumber", "P2"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.runReport();
        ui::DataGrid* grid = w->SSDBGrid1();
        if (c.columns >= 0) {
            EXPECT_EQ(grid->columnCount(), c.columns);
        }
        ASSERT_EQ(grid->rows(), c.rows);
        for (const Cell& cell : c.cells) {
            const int row = rowWhere(QString::fromLatin1(cell.key), cell.keyValue);
            ASSERT_GE(row, 0) << cell.key << " " << cell.keyValue.toStdString();
            EXPECT_EQ(at(row, QString::fromLatin1(cell.column)), cell.expected)
                << cell.keyValue.toStdString() << " / " << cell.column;
        }
        // Every row has a value in every column and no more: nothing pushed out.
        const std::vector<QStringList> records = gridRecords();

        const QString text = dir.filePath(QStringLiteral("cells%1.csv").arg(++n));
        ASSERT_EQ(fromFileMenu(Qt::Key_F, text).size(), 1u) << "the save dialog and nothing else";
        const std::vector<QStringList> read = readText(bytes(text));
        ASSERT_EQ(read.size(), records.size()) << "a line per row and the captions";
        for (size_t r = 0; r < read.size(); ++r)
            EXPECT_EQ(read[r], records[r]) << "text file, line " << r + 1;

        const QString book = dir.filePath(QStringLiteral("cells%1.xlsx").arg(n));
        ASSERT_EQ(fromFileMenu(Qt::Key_E, book).size(), 1u) << "the save dialog and nothing else";
        const WorkbookReader sheet(book);
        ASSERT_EQ(sheet.error(), "");
        const int columns = grid->columnCount();
        const QString pastLast = WorkbookReader::columnName(columns);
        for (size_t r = 0; r < records.size(); ++r) {
            const int row = int(r) + 1;
            EXPECT_EQ(sheet.row(row, columns), records[r]) << "workbook row " << row;
            EXPECT_EQ(sheet.text(pastLast + QString::number(row)), "") << "workbook row " << row << ": nothing pushed out";
        }
        EXPECT_EQ(sheet.row(int(records.size()) + 1, columns).join(QString()), "") << "no row more";
    }
}

}  // namespace
}  // namespace kalto::test
