#pragma once
// A file as crews meet it: made by the program, then filled by another tool
// (the sqlite3 shell) the way an older build or an import from elsewhere
// leaves it, with keys the eye cannot tell apart stored as they came.
//
// Projects: 1 "Gam ma", 2 "Gam", braille pattern blank, "ma" (its twin),
// 3 without a name (Null), 4 "(no name)" as another tool wrote it.
// Plots of project 1, all long-form: "P1", "p1 ", "P", U+0001, "1" (one key);
// "\u00C41" composed and "A", U+0308, "1" (one key); "P 1" and "P", braille
// pattern blank, "1" (one key); then plots of no number: "", "  ", a lone
// zero-width space and Null. Projects 2, 3 and 4 hold one plot each: G1, N1,
// X1. Plots 1, 5, 7 and the four of no number hold a mineral horizon each (a
// plot of no number and nothing in it is what a stopped builder left).
//
// The variants: as it is; read-only (0444 in a 0555 folder, which the
// program opens for reading only whoever runs it); and with another tool's
// user_version.

#include "support/PlainConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <sys/stat.h>

namespace kalto::test {

inline QString CrewFileSql()
{
    return QString::fromUtf8(
        "INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (1, 'Gam ma', 0), "
        "(2, 'Gam\u2800ma', 0), (3, NULL, 0), (4, '(no name)', 0);"
        "INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES "
        "(1, 1, 'P1', 0), (2, 1, 'p1 ', 0), (3, 1, '\u00C41', 0), (4, 1, 'A\u03081', 0), (5, 1, 'P' || char(1) || '1', 0), "
        "(6, 1, 'P 1', 0), (7, 1, 'P\u28001', 0), (8, 1, '', 0), (9, 1, '  ', 0), (10, 1, '\u200B', 0), "
        "(11, 1, NULL, 0), (12, 2, 'G1', 0), (13, 3, 'N1', 0), (14, 4, 'X1', 0);"
        "INSERT INTO tblMineralHorizons (PlotID, Horizon) VALUES (1, 'A'), (5, 'B'), (7, 'C'), (8, 'D'), (9, 'E'), "
        "(10, 'F'), (11, 'G');");
}

enum class CrewFileKind { AsItIs, ReadOnly, OtherToolsVersion };

inline const char* CrewFileKindName(CrewFileKind kind)
{
    switch (kind) {
    case CrewFileKind::AsItIs: return "as it is";
    case CrewFileKind::ReadOnly: return "read-only";
    case CrewFileKind::OtherToolsVersion: return "another tool's user_version";
    }
    return "";
}

// The file made from `programMade` (a database the program made) in a
// folder of its own under `folder`; empty when it could not be.
inline QString MakeCrewFile(const QString& programMade, const QString& folder, CrewFileKind kind)
{
    const QString own = folder + QStringLiteral("/crew %1").arg(int(kind));
    const QString path = own + QStringLiteral("/crew.mdb");
    ::chmod(QFile::encodeName(own).constData(), 0755);
    QFile::remove(path);
    if (!QDir().mkpath(own) || !QFile::copy(programMade, path) ||
        ::chmod(QFile::encodeName(path).constData(), 0644) != 0)
        return {};
    {
        PlainConnection other(path);
        if (other.run(CrewFileSql()) != SQLITE_OK)
            return {};
        if (kind == CrewFileKind::OtherToolsVersion && other.run(QStringLiteral("PRAGMA user_version = 1258291207")) != SQLITE_OK)
            return {};  // 0x4B000007
    }
    if (kind == CrewFileKind::ReadOnly &&
        (::chmod(QFile::encodeName(path).constData(), 0444) != 0 || ::chmod(QFile::encodeName(own).constData(), 0555) != 0))
        return {};
    return path;
}

// Lets the folder be written again, so that the test's folder can go.
inline void ReleaseCrewFile(const QString& path)
{
    ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0755);
    ::chmod(QFile::encodeName(path).constData(), 0644);
}

}  // namespace kalto::test
