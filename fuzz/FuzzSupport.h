#pragma once
// What every fuzz target shares: the application object the readers expect,
// and the input written to a file, since every reader reads a file.

#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

namespace kalto::fuzz {

inline QTemporaryDir& Folder()
{
    static QTemporaryDir folder;
    return folder;
}

inline void StartApplication()
{
    static int argc = 1;
    static char name[] = "kalto5-fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// Writes the input to a file named `name` in the target's folder.
inline QString InputFile(const uint8_t* data, size_t size, const char* name)
{
    const QString path = Folder().filePath(QString::fromLatin1(name));
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(data), qint64(size));
    return path;
}

}  // namespace kalto::fuzz
