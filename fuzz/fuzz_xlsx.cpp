// The .xlsx reader, which runs in the program itself: every sheet read whole.
#include "FuzzSupport.h"
#include "platform/workbook/Workbook.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kalto::fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kalto::workbook;
    const QString path = kalto::fuzz::InputFile(data, size, "input.xlsx");
    try {
        const auto book = OpenXlsx(path);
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
