#pragma once
// The load of a staged release-2.2 import: the file's projects (TMP 1) with
// their validation rows, the plots from TmpEnv, the woody-debris and
// wildlife headers and wildlife species straight from the links, and the
// plots' child rows from the staging tables. A row goes to the one plot of
// the projects this load makes that its project name and plot number name
// by the key rule, or nowhere, and is then named (Release22Places.h).
//
// One transaction. A value its column cannot take is stored as Null and
// counted; when any was, the user is asked whether to keep the rest. The
// settings store is left alone: its validation switches belong to the
// project open in the forms.

#include "platform/db/Database.h"
#include "platform/db/JetFile.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kalto::exchange {

// The captions shown while the load runs, in order.
extern const QStringList kRelease22LoadCaptions;

// Loads the staged rows; `caption` is told each part as it starts. True when
// the rows were kept; false when the user chose to undo them. Throws
// db::DbError when a statement fails: nothing is then kept.
// `emptied`: the values the reader of the file stored as Null, per table of
// the file, told with the rest; `file` is named in the question.
// `rowsLeftOut` and `valuesLeftEmpty`, when given, receive how many rows of
// the file reached no plot and how many of its values were left empty (each
// named in the question) once the rest was kept.
bool LoadRelease22(db::Database& db, const std::function<void(const QString&)>& caption,
                   const db::JetValuesEmptied& emptied = {}, const QString& file = {}, qint64* rowsLeftOut = nullptr,
                   qint64* valuesLeftEmpty = nullptr);

// The project names, plot numbers and layer codes of the staged rows that
// their columns cannot hold, each a line naming the value, where it is and
// why: the rows matched by them would be lost, so the load is refused while
// there are any. Empty when every one fits.
QStringList Release22KeysThatDoNotFit(db::Database& db);
// Tells the user that `file` cannot be imported for those names and codes.
void ShowRelease22KeysRefused(const QString& file, const QStringList& unfit);

}  // namespace kalto::exchange
