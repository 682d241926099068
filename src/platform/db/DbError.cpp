#include "platform/db/DbError.h"

#include "platform/db/EngineBounds.h"

#include <QRegularExpression>
#include <optional>
#include <sqlite3.h>

namespace kalto::db {

namespace {

// A name as the engine writes it in a message, without the table or schema
// it is qualified by, and without the prefix of the program's own working
// copies of a table (the workbook import stages tblPlotData as tmpEx_tblPlotData).
QString shownName(QString name)
{
    name = name.trimmed();
    if (const qsizetype dot = name.lastIndexOf(QLatin1Char('.')); dot >= 0) name = name.mid(dot + 1);
    static const QLatin1String staging("tmpEx_");
    if (name.startsWith(staging, Qt::CaseInsensitive)) name = name.mid(staging.size());
    return name;
}

// The engine's messages that name what the file lacks or cannot hold, in the
// user's words; nullopt for any other message.
std::optional<QString> plainEngineMessage(const QString& message)
{
    struct Pattern {
        const char* expression;
        const char* plain;
    };
    static const Pattern patterns[] = {
        {R"(^no such column: (.+)$)", "The database has no column %1, which this action needs."},
        {R"(^no such table: (.+)$)", "The database has no table %1, which this action needs."},
        {R"(^table (\S+) has no column named (.+)$)", "The database has no column %2 in the table %1, which this action needs."},
        {R"(^too many columns on (.+)$)", "The table %1 has more columns than a database table can hold."},
        {R"(^too many columns in (?:result set|index))", "The action asks for more columns than the database can hand over at once."},
        {R"(^too many SQL variables$)", "The action holds more values than the database can take at once."},
    };
    for (const Pattern& p : patterns) {
        const QRegularExpression expression(QString::fromLatin1(p.expression));
        const QRegularExpressionMatch m = expression.match(message.trimmed());
        if (!m.hasMatch()) continue;
        QString text = QString::fromLatin1(p.plain);
        for (int i = 1; i <= m.lastCapturedIndex(); ++i) text = text.arg(shownName(m.captured(i)));
        return text;
    }
    return std::nullopt;
}

bool isDamageMessage(const QString& message)
{
    // The layer's own words for damage name the file and say it plainly.
    if (message.startsWith(QLatin1String("The database"))) return false;
    return message.contains(QLatin1String("malformed"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("corrupt"), Qt::CaseInsensitive) ||
           message.contains(QLatin1String("file is not a database"), Qt::CaseInsensitive);
}

}  // namespace

QString ReplacedFileMessage(const QString& path)
{
    return QStringLiteral("The database file %1was replaced while it was open (another copy of Kalto may have compacted "
                          "it): changes cannot be saved to it. Please open it again.")
        .arg(path.isEmpty() ? QString() : path + QLatin1Char(' '));
}

bool DbError::isLocked() const
{
    const int primary = m_engineCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED || m_number == errLocked;
}

bool DbError::isReadOnly() const
{
    return (m_engineCode & 0xff) == SQLITE_READONLY;
}

QString DbError::plainText() const
{
    static const QString kDamaged = QStringLiteral("The database is damaged: the file cannot be read as a database.");
    if (isLocked())
        return QStringLiteral("The database is in use by another program.");
    switch (m_engineCode) {
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
        return QStringLiteral("The value is already in the database.");
    case SQLITE_CONSTRAINT_NOTNULL:
        return QStringLiteral("The field needs a value.");
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return QStringLiteral("The change would leave rows without the row they belong to.");
    case SQLITE_READONLY_DBMOVED:
        // The layer's own words name the file; the engine's name nothing.
        return m_description.startsWith(QLatin1String("The database file ")) ? m_description : ReplacedFileMessage();
    default:
        break;
    }
    // A full disk: the layer's own words name the file and the disk.
    if (m_number == errDiskFull &&
        (m_description.startsWith(QLatin1String("The database ")) || m_description.startsWith(QLatin1String("The file "))))
        return m_description;
    switch (m_engineCode & 0xff) {
    case SQLITE_READONLY:
        return QStringLiteral("The database is read-only: changes cannot be saved.");
    case SQLITE_FULL:
        return QStringLiteral("The disk is full: changes cannot be saved.");
    case SQLITE_IOERR:
        return QStringLiteral("The database file could not be read or written (a disk error).");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return m_description.isEmpty() || isDamageMessage(m_description) ? kDamaged : m_description;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("The database file cannot be opened or written.");
    case SQLITE_NOMEM:
    case SQLITE_TOOBIG:
        // The layer's own words name the bound; the engine's name nothing.
        return m_number == errResourceExceeded ? m_description : EngineBoundError(m_engineCode).description();
    default:
        break;
    }
    // The engine's words for a damaged file or a missing column mean nothing
    // to the user; the layer's own refusals and the type guards already speak
    // plainly.
    if (isDamageMessage(m_description)) return kDamaged;
    if (m_engineCode != 0) {
        if (const std::optional<QString> plain = plainEngineMessage(m_description)) return *plain;
    }
    return m_description;
}

}  // namespace kalto::db
