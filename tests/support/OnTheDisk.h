#pragma once
// What a writer of a database file says at its end once the file is on the
// disk: its own words, then that the file is on the disk.

#include <QString>

namespace kalto::test {

inline QString SaidOnTheDisk(const QString& words, const QString& file)
{
    return words + QStringLiteral("\n\nThe file %1 is on the disk.").arg(file);
}

}  // namespace kalto::test
