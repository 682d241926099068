// The workbook writer on a disk that will not take the file whole: what
// the library does not notice is found by reading the file back, and its
// scratch files do not stay open after a failure. The read-back itself
// takes a whole file and refuses one a sheet of which is cut short, lacks
// cells or is missing, the file altered by Python's zipfile.
#include "platform/workbook/WorkbookWriter.h"
#include "support/FileSizeHeld.h"
#include "support/Python.h"
#include "support/RemovedFilesHeldOpen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>

namespace kalto::test {
namespace {

using workbook::StreamedWorkbook;
using workbook::WorkbookNotWritten;

// Column A of `rows` rows written blank with a border, as a report's
// shaded column is, or with `letters` scattered letters each; then a
// second sheet of one cell.
void writeSheets(StreamedWorkbook& book, lxw_row_t rows, int letters = 0)
{
    lxw_format* lined = workbook_add_format(book.book());
    format_set_border(lined, LXW_BORDER_THIN);
    lxw_worksheet* first = book.addSheet(QStringLiteral("First"));
    QRandomGenerator random(7);
    for (lxw_row_t row = 0; row < rows; ++row) {
        if (letters == 0) {
            book.cell(worksheet_write_blank(first, row, 0, lined));
            continue;
        }
        QByteArray text(letters, ' ');
        for (char& c : text)
            c = char('a' + random.bounded(26));
        book.cell(worksheet_write_string(first, row, 0, text.constData(), nullptr));
    }
    lxw_worksheet* second = book.addSheet(QStringLiteral("Second"));
    book.cell(worksheet_write_string(second, 0, 0, "last", nullptr));
}

TEST(StreamedWorkbook, WhatTheDiskDidNotTakeStopsTheWritingAndLeavesNothingOpen)
{
    const struct {
        const char* what;
        rlim_t limit;  // 0: none
        std::function<void(StreamedWorkbook&)> write;
        std::optional<int> systemError;  // none: written
        QString reason;
    } cases[] = {
        {"within the limit", 0, [](StreamedWorkbook& book) { writeSheets(book, 4000); }, std::nullopt, {}},
        // The packed file would be small: only the read-back finds the
        // sheet the library cut short without a word.
        {"a sheet's scratch file beyond the limit", 48 * 1024,
         [](StreamedWorkbook& book) { writeSheets(book, 4000); }, 0, {}},
        // Packing fails on the first sheet; the second one's scratch file
        // is left open by the library.
        {"the packed file beyond the limit", 2 * 1024, [](StreamedWorkbook& book) { writeSheets(book, 40, 2000); },
         EFBIG, {}},
        {"a text longer than a cell holds", 0,
         [](StreamedWorkbook& book) {
             lxw_worksheet* sheet = book.addSheet(QStringLiteral("Notes"));
             book.cell(worksheet_write_string(sheet, 0, 0, QByteArray(40000, 'n').constData(), nullptr));
         },
         0, QStringLiteral("a text is longer than the 32,767 characters a cell holds")},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("book%1.xlsx").arg(++n));
        std::optional<WorkbookNotWritten> failure;
        {
            std::optional<FileSizeHeld> held;
            if (c.limit) {
                ASSERT_TRUE(held.emplace(c.limit).set());
            }
            try {
                StreamedWorkbook book(path);
                c.write(book);
                book.close();
            } catch (const WorkbookNotWritten& e) {
                failure = e;
            }
        }
        ASSERT_EQ(failure.has_value(), c.systemError.has_value()) << (failure ? failure->what() : "written");
        if (failure) {
            EXPECT_EQ(failure->systemError(), *c.systemError);
            EXPECT_EQ(failure->reason(), c.reason);
        }
        EXPECT_EQ(RemovedFilesHeldOpen(dir.path()), 0) << "the scratch files are closed";
    }
}

TEST(StreamedWorkbook, TheReadBackRefusesASheetCutShortOrLackingCells)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString written = dir.filePath(QStringLiteral("written.xlsx"));
    {
        StreamedWorkbook book(written);
        lxw_worksheet* first = book.addSheet(QStringLiteral("First"));
        // Texts holding what a cell's tag looks like are not cells.
        for (lxw_row_t row = 0; row < 300; ++row) {
            book.cell(worksheet_write_string(first, row, 0, "<c r=\"A1\"> <c ", nullptr));
            book.cell(worksheet_write_number(first, row, 1, row, nullptr));
        }
        lxw_worksheet* second = book.addSheet(QStringLiteral("Second"));
        book.cell(worksheet_write_string(second, 0, 0, "last", nullptr));
        book.close();
    }
    const qint64 bytes = QFileInfo(written).size();
    const struct {
        const char* what;
        const char* change;  // Python: `parts` (name -> bytes) as written, changed in place
        qint64 cutTo;        // the packed file cut to this many bytes; 0: whole
        bool refused;
    } cases[] = {
        {"as written", "", 0, false},
        {"a cell missing", "s = parts['xl/worksheets/sheet1.xml']\n"
                           "parts['xl/worksheets/sheet1.xml'] = re.sub(rb'<c r=\"B7\"><v>6</v></c>', b'', s)\n",
         0, true},
        {"a sheet cut before its end, every cell there",
         "s = parts['xl/worksheets/sheet1.xml']\n"
         "parts['xl/worksheets/sheet1.xml'] = s[:s.index(b'</sheetData>')]\n", 0, true},
        {"a sheet missing", "del parts['xl/worksheets/sheet2.xml']\n", 0, true},
        {"the file cut short", "", bytes - 200, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath(QStringLiteral("changed%1.xlsx").arg(++n));
        ASSERT_TRUE(RunPython(QStringLiteral("import re, sys, zipfile\n"
                                             "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                                             "    parts = {i.filename: z.read(i) for i in z.infolist()}\n") +
                                  QLatin1String(c.change) +
                                  QStringLiteral("with zipfile.ZipFile(sys.argv[2], 'w', zipfile.ZIP_DEFLATED) as z:\n"
                                                 "    for name, data in parts.items(): z.writestr(name, data)\n"),
                              {written, path}, QStringLiteral("python's zipfile rewriting ") + path));
        if (c.cutTo) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.resize(c.cutTo));
        }
        bool refused = false;
        try {
            workbook::CheckCellsWritten(path, {600, 1});
        } catch (const WorkbookNotWritten&) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused);
    }
}

}  // namespace
}  // namespace kalto::test
