// An .xls workbook through the reader program: whatever the file does to
// the library in the reader, this process gets a workbook or a refusal.
#include "FuzzSupport.h"
#include "platform/reader/ReaderProcess.h"
#include "platform/workbook/Workbook.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kalto::fuzz::StartApplication();
    kalto::reader::Limits().processorSeconds = 10;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kalto::workbook;
    const QString path = kalto::fuzz::InputFile(data, size, "input.xls");
    try {
        const auto book = OpenXls(path);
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
