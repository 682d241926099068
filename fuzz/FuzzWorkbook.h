#pragma once
// The workbook targets' one pass: open the input with the reader under test
// and read every cell of every sheet; a refusal is an answer, not a finding.

#include "FuzzSupport.h"
#include "platform/workbook/Workbook.h"

namespace kalto::fuzz {

template <class Open>
int ReadWholeWorkbook(Open open, const uint8_t* data, size_t size, const char* name)
{
    using namespace kalto::workbook;
    const QString path = InputFile(data, size, name);
    try {
        const auto book = open(path);
        for (const QString& sheet : book->sheetNames()) {
            try {
                book->readSheet(sheet, [](int, const CellRow& cells) {
                    for (const Cell& c : cells) (void)c.value();
                });
            } catch (const WorkbookError&) {
            }
        }
    } catch (const WorkbookError&) {
    }
    return 0;
}

}  // namespace kalto::fuzz
