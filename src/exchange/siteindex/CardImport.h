#pragma once
// What the environment and vegetation card imports share: the progress they
// report, the logs of the rows they reject, and the window commands that
// run them on the open project.
//
// Each import stages its card file, checks the staged rows and loads them in
// one transaction of the user database's connection: a failure anywhere
// leaves the project as it was.

#include "platform/db/Database.h"

#include <QFile>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct sqlite3_stmt;

namespace kalto::exchange {

class frmImport;

// Where an import shows how far it is; the window's progress window, or
// nothing at all (the defaults).
class CardProgress {
public:
    virtual ~CardProgress() = default;
    virtual void caption(const QString&) {}
    virtual void text(const QString&) {}
    virtual void range(int) {}
    // Never past the range's maximum.
    virtual void value(int) {}
    // Lets the windows repaint; cheap to call often.
    virtual void yield() {}
};

// The progress maxima, from the card file's length in bytes: an estimate of
// the records, rounded half to even, plus 100; the four-card and vegetation
// ones capped at 32000.
int TwoCardMaximum(qint64 bytes);
int FourCardMaximum(qint64 bytes);
int VegetationMaximum(qint64 bytes);

// The number, when the whole text reads as a decimal number.
bool ReadsAsNumber(QByteArrayView text);

// A log of rejected rows in the system folder: comma-separated values, no
// quoting, lines ending in CR LF. Made (an earlier one replaced) with its
// head lines by the first rejection of a run, appended to afterwards.
class RejectLog {
public:
    RejectLog(QString path, QString cardPath, QStringList columns);
    const QString& path() const { return m_path; }
    bool written() const { return m_written; }
    // Writes one row; throws db::DbError when the file cannot be written,
    // since the log is the only record of a rejected row.
    void write(const QStringList& values);
    void close();
    // The run was rolled back: the log goes, since none of what it would
    // explain was loaded (and it would only mislead).
    void discard();

private:
    void open();
    QString m_path;
    QString m_cardPath;
    QStringList m_columns;
    std::unique_ptr<QFile> m_file;
    bool m_written = false;
};

// A stored value as the logs write it: Null empty, Yes/No "True"/"False",
// numbers in plain decimals.
QString LogText(const QVariant& value, bool yesNo);

// The start of a check: its caption, "Processing..." and the bar at 0.
void StartCardCheck(CardProgress& progress, const QString& caption);

// Binds bytes of a card file as the database's text; nullopt as Null.
void BindFileText(sqlite3_stmt* stmt, int index, const std::optional<QByteArray>& value);

// Logs the staged rows of `table` (named t in `where` and `order`) that a
// check rejects, their `columns` in the order given, and deletes them by
// their `key`. Returns how many.
int RejectStagedRows(db::Database& database, const QString& table, const QString& key, const QString& columns,
                     const QString& where, const QString& order, const QVariantList& params, RejectLog& log,
                     CardProgress& progress);

// The failure message of both imports.
QString CardImportFailure(const db::DbError& error);

// The window commands behind "Import &Env ZORP" and "Import &Veg ZORP".
void ImportEnvZORP(frmImport& window);
void ImportVegZORP(frmImport& window);

}  // namespace kalto::exchange
