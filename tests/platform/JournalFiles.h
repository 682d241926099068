#pragma once
// Small database files with journals beside them, for the tests of what the
// program does with a journal it finds: the files, their rows and bytes, and
// what the program leaves beside them.

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTemporaryDir;

namespace kalto::test::journals {

QByteArray bytesOf(const QString& path);
bool writeBytes(const QString& path, const QByteArray& bytes);

// A database of one project's plots, each with notes `notes` characters long,
// after `commits` further committed changes; its index of plot numbers is
// plots_number.
QString makePlots(const QString& path, const QString& project, int plots, int notes, int commits = 0);

// The rows that matter, as text.
QStringList rowsOf(const QString& path);

// The engine's whole check of the file, read by a connection of its own:
// its first finding, or "ok".
QString checkOf(const QString& path);

// The program's own files left beside the databases of `dir`, and what
// it moved aside there.
QStringList programFilesIn(const QString& dir);
QStringList programFilesIn(const QTemporaryDir& dir);

inline const QString kJournal = QStringLiteral("-journal");

// Takes the journal a killed writer left beside `from` and puts it beside `to`.
bool moveJournal(const QString& from, const QString& to);

// The copy of `file` its journal is first played into.
QString trialOf(const QString& file);

// The sentence for a journal beside `file` kept aside.
QString keptAsideMessage(const QString& file);

}  // namespace kalto::test::journals
