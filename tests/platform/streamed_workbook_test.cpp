// The workbook writer on a disk that will not take the file whole: what
// the library does not notice is found by reading the file back, and its
// scratch files do not stay open after a failure.
#include "platform/workbook/WorkbookWriter.h"
#include "support/FileSizeHeld.h"
#include "support/RemovedFilesHeldOpen.h"

#include <QDir>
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

}  // namespace
}  // namespace kalto::test
