// A file of the older releases' engine through the reader program, as the
// kind test and an import read it.
#include "FuzzSupport.h"
#include "platform/db/IsolatedJetFile.h"
#include "platform/reader/ReaderProcess.h"

#include <QFile>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    kalto::fuzz::StartApplication();
    kalto::reader::Limits().processorSeconds = 10;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kalto::db;
    const QString path = kalto::fuzz::InputFile(data, size, "input.mdb");
    const QString copy = kalto::fuzz::Folder().filePath(QStringLiteral("copy.mdb"));
    QFile::remove(copy);
    try {
        IsolatedJetFile file(path);
        for (const QString& table : file.tableNames()) (void)file.firstRow(table);
        (void)file.firstRow(QStringLiteral("UsysVersion"));
        file.copyTo(copy);
    } catch (const DbError&) {
    }
    return 0;
}
