#include "platform/db/DbError.h"

#include <sqlite3.h>

namespace kalto::db {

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
    default:
        break;
    }
    switch (m_engineCode & 0xff) {
    case SQLITE_READONLY:
        return QStringLiteral("The database is read-only: changes cannot be saved.");
    case SQLITE_FULL:
        return QStringLiteral("The disk is full: changes cannot be saved.");
    case SQLITE_IOERR:
        return QStringLiteral("The database file could not be read or written (a disk error).");
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return QStringLiteral("The database is damaged (%1).").arg(m_description);
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return QStringLiteral("The database file cannot be opened or written.");
    case SQLITE_NOMEM:
        return QStringLiteral("There is not enough memory.");
    case SQLITE_TOOBIG:
        return QStringLiteral("The value is too large for the database.");
    default:
        break;
    }
    // The layer's own refusals and the type guards already speak plainly.
    return m_description;
}

}  // namespace kalto::db
