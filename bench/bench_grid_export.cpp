// A report grid of 200,000 rows and 44 columns (the width of the wildlife
// habitat ratings report), its cells held as a report holds them, exported
// through the main window's commands, beside the least the same result needs, in the same run:
//   text file  "Export G&rid to File" (the dialog answered by a script):
//              the grid read, the fields quoted where needed, the file
//              written under another name and renamed;
//   one write  the same bytes, already made, written to a file at once;
//   workbook   "Export Grid to &Excel" with the ratings layout: the grid read,
//              each cell a number or a text by its value, written through
//              libxlsxwriter, the caption range, shading and widths, the
//              file read back, synced and renamed into place;
//   plain      the same workbook from cells already made (numbers as
//              numbers, texts as UTF-8), written straight through
//              libxlsxwriter with the same formats, shading, filter and
//              widths (rows in order, as the program writes them), synced.
// Each figure is the median of several runs, in elapsed and processor time.
//
//   bench_grid_export [rows] [repetitions]
#include "platform/ui/DataGrid.h"
#include "platform/ui/Ui.h"
#include "shell/GridCommands.h"
#include "BenchTiming.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

using namespace kalto;

namespace {

constexpr int kColumns = 44;

// A row of a ratings report: unit texts, codes, numbers as text and blanks.
QString reportRow(int r)
{
    QString row;
    for (int c = 0; c < kColumns; ++c) {
        switch (c % 4) {
        case 0:
            row += QStringLiteral("EEE ZZ   ab  1    %1/FD").arg(r % 97, 2, 10, QLatin1Char('0'));
            break;
        case 1:
            row += QStringLiteral("M-URAM_FD_W");
            break;
        case 2:
            row += QString::number((r * 7 + c) % 1000);
            break;
        default:
            break;  // empty, as many report cells are
        }
        row += u'\t';
    }
    return row;
}

bench::Time plainWrite(const QString& path, const QByteArray& text)
{
    return bench::seconds([&] {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(text) != text.size())
            bench::die(nullptr, "write the text");
        f.close();
    });
}

// A cell already made: a number, a text, or none.
struct MadeCell {
    bool number = false;
    double value = 0;
    std::string text;  // empty and not a number: no cell
};

// The cell a report text makes, decided here as plainly as C allows: digits
// with no leading zero are a whole number, anything else text.
MadeCell madeCell(const std::string& text)
{
    MadeCell cell;
    const bool digits = !text.empty() && text.size() < 16 && (text[0] != '0' || text.size() == 1) &&
                        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (digits) {
        cell.number = true;
        cell.value = std::strtod(text.c_str(), nullptr);
    } else {
        cell.text = text;
    }
    return cell;
}

bench::Time plainWorkbook(const QString& path, const std::vector<std::string>& captions,
                          const std::vector<std::vector<MadeCell>>& rows)
{
    return bench::seconds([&] {
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        const QByteArray name = QFile::encodeName(path);
        lxw_workbook* workbook = workbook_new_opt(name.constData(), &options);
        lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Sheet1");
        // The ratings layout: captions A1:AS1 turned up, columns A and L
        // shaded to row 2000, widths fitted to rows 1 to 10, AC widened.
        constexpr lxw_col_t kHeader = 45;
        constexpr lxw_row_t kShaded = 2000;
        const auto shade = [](lxw_format* f) {
            format_set_pattern(f, LXW_PATTERN_SOLID);
            format_set_fg_color(f, 0xFFFF99);
            format_set_border(f, LXW_BORDER_THIN);
        };
        lxw_format* header = workbook_add_format(workbook);
        format_set_align(header, LXW_ALIGN_VERTICAL_TOP);
        format_set_rotation(header, 90);
        lxw_format* shadedHeader = workbook_add_format(workbook);
        format_set_align(shadedHeader, LXW_ALIGN_VERTICAL_TOP);
        format_set_rotation(shadedHeader, 90);
        shade(shadedHeader);
        lxw_format* shaded = workbook_add_format(workbook);
        shade(shaded);
        worksheet_autofilter(sheet, 0, 0, 0, kHeader - 1);
        const auto isShaded = [](lxw_col_t c) { return c == 0 || c == 11; };
        std::vector<double> widest(kHeader, 0);
        for (lxw_col_t c = 0; c < kHeader; ++c) {
            lxw_format* f = isShaded(c) ? shadedHeader : header;
            if (c < captions.size())
                worksheet_write_string(sheet, 0, c, captions[c].c_str(), f);
            else
                worksheet_write_blank(sheet, 0, c, f);
            widest[c] = 1;
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            const lxw_row_t row = lxw_row_t(r + 1);
            for (size_t c = 0; c < rows[r].size(); ++c) {
                const MadeCell& cell = rows[r][c];
                lxw_format* f = row < kShaded && isShaded(lxw_col_t(c)) ? shaded : nullptr;
                if (cell.number)
                    worksheet_write_number(sheet, row, lxw_col_t(c), cell.value, f);
                else if (!cell.text.empty())
                    worksheet_write_string(sheet, row, lxw_col_t(c), cell.text.c_str(), f);
                else if (f)
                    worksheet_write_blank(sheet, row, lxw_col_t(c), f);
                if (row < 10 && c < kHeader)
                    widest[c] = std::max(widest[c], double(cell.number ? 3 : cell.text.size()));
            }
        }
        for (lxw_row_t row = lxw_row_t(rows.size() + 1); row < kShaded; ++row)
            for (lxw_col_t c : {lxw_col_t(0), lxw_col_t(11)})
                worksheet_write_blank(sheet, row, c, shaded);
        for (lxw_col_t c = 0; c < kHeader; ++c)
            worksheet_set_column(sheet, c, c, widest[c] + 1, nullptr);
        worksheet_set_column(sheet, 28, 28, 25, nullptr);
        if (workbook_close(workbook) != LXW_NO_ERROR)
            bench::die(nullptr, "write the workbook");
        // On the disk, as the program's is before it says so.
        const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0 || ::fsync(fd) != 0)
            bench::die(nullptr, "sync the workbook");
        ::close(fd);
    });
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A clean run shows no box but the scripted save dialogs.
    ui::setFailureHandler([](const QString& message) { bench::die(nullptr, qPrintable(message)); });
    const int rowCount = argc > 1 ? std::atoi(argv[1]) : 200000;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;

    ui::DataGrid grid;
    std::vector<ui::DataGrid::ColumnSpec> columns;
    std::vector<std::string> captions;
    for (int c = 0; c < kColumns; ++c) {
        columns.push_back({QStringLiteral("Column%1").arg(c), 1000, {}});
        captions.push_back(columns.back().name.toStdString());
    }
    grid.replaceColumns(columns);
    // Held as a report holds its rows: compact cells handed to the grid.
    ui::CellStore store(kColumns);
    std::vector<std::vector<MadeCell>> cells(static_cast<size_t>(rowCount), std::vector<MadeCell>(static_cast<size_t>(kColumns)));
    for (int r = 0; r < rowCount; ++r) {
        const QStringList parts = reportRow(r).split(u'\t');
        for (int c = 0; c < kColumns; ++c) {
            cells[size_t(r)][size_t(c)] = madeCell(parts[c].toStdString());
            store.appendText(c, parts[c]);
        }
        store.endRow();
    }
    store.finish();
    grid.setCells(std::move(store));
    QObject owner;
    SetGridCommandTarget(&owner, {&grid}, [] { return SheetLayout::WildlifeRatings; });
    const QByteArray text = GridExportText({&grid});
    std::printf("Report grid of %d rows and %d columns; text file of %lld bytes.\n", rowCount, kColumns,
                qint64(text.size()));

    const QString csv = dir.filePath(QStringLiteral("report.csv"));
    const QString plainCsv = dir.filePath(QStringLiteral("plain.csv"));
    const QString xlsx = dir.filePath(QStringLiteral("report.xlsx"));
    const QString plainXlsx = dir.filePath(QStringLiteral("plain.xlsx"));
    std::vector<bench::Time> programText, oneWrite, programBook, plainBook;
    for (int r = 0; r < repetitions; ++r) {
        QFile::remove(csv);
        programText.push_back(bench::seconds([&] {
            ui::TestScript script;
            script.answerFile(csv);
            ExportGridToFile();
        }));
        if (QFileInfo(csv).size() != text.size())
            bench::die(nullptr, "the text file is not complete");
        QFile::remove(plainCsv);
        oneWrite.push_back(plainWrite(plainCsv, text));

        QFile::remove(xlsx);
        programBook.push_back(bench::seconds([&] {
            ui::TestScript script;
            script.answerFile(xlsx);
            ExportGridToExcel();
        }));
        if (QFileInfo(xlsx).size() == 0)
            bench::die(nullptr, "no workbook");
        QFile::remove(plainXlsx);
        plainBook.push_back(plainWorkbook(plainXlsx, captions, cells));
        std::fprintf(stderr, "run %d: text %.3f s / %.3f s, workbook %.3f s / %.3f s\n", r + 1,
                     programText.back().elapsed, oneWrite.back().elapsed, programBook.back().elapsed,
                     plainBook.back().elapsed);
    }
    const auto line = [](const char* what, const std::vector<bench::Time>& program,
                         const std::vector<bench::Time>& plain) {
        const bench::Time p = bench::median(program);
        const bench::Time q = bench::median(plain);
        std::printf("| %s, elapsed | %.3f s | %.3f s | %.2fx |\n", what, p.elapsed, q.elapsed, p.elapsed / q.elapsed);
        std::printf("| %s, processor | %.3f s | %.3f s | %.2fx |\n", what, p.cpu, q.cpu, p.cpu / q.cpu);
    };
    std::printf("\n| export of %d rows x %d columns | program | plain | ratio |\n|---|---|---|---|\n", rowCount,
                kColumns);
    line("text file (plain: one write)", programText, oneWrite);
    line("workbook (plain: libxlsxwriter)", programBook, plainBook);
    ClearGridCommandTarget(&owner);
    return 0;
}
