// The .xlsx reader, which runs in the program itself: every sheet read whole.
#include "FuzzWorkbook.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kalto::fuzz::StartApplication();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return kalto::fuzz::ReadWholeWorkbook(kalto::workbook::OpenXlsx, data, size, "input.xlsx");
}
