// An .xls workbook through the reader program: whatever the file does to
// the library in the reader, this process gets a workbook or a refusal.
#include "FuzzWorkbook.h"
#include "platform/reader/ReaderProcess.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kalto::fuzz::StartApplication();
    kalto::reader::Limits().processorSeconds = 10;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return kalto::fuzz::ReadWholeWorkbook(kalto::workbook::OpenXls, data, size, "input.xls");
}
