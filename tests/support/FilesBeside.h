#pragma once
// The files that lie beside a database under its name: its journal, log and
// log index, and the program's own work names (".NAME.kalto-…").

#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace kalto::test {

inline QStringList besideOf(const QString& file)
{
    const QFileInfo info(file);
    return QDir(info.absolutePath())
        .entryList({info.fileName() + QStringLiteral("?*"), QStringLiteral(".") + info.fileName() + QStringLiteral("*")},
                   QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

}  // namespace kalto::test
