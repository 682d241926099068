#pragma once
// Another program holding a database file: a connection of its own (not the
// program's), inside a transaction that keeps others from writing
// (Writers) or from reading too (Everyone), until it is released.
#include <QFile>
#include <QString>

#include <sqlite3.h>

namespace kalto::test {

class ForeignLock {
public:
    enum class Keeps { Writers, Everyone };
    ForeignLock(const QString& path, Keeps keeps)
    {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &m_db, SQLITE_OPEN_READWRITE, nullptr);
        const char* begin = keeps == Keeps::Writers ? "BEGIN IMMEDIATE" : "BEGIN EXCLUSIVE";
        m_held = sqlite3_exec(m_db, begin, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~ForeignLock() { release(); }
    ForeignLock(const ForeignLock&) = delete;
    ForeignLock& operator=(const ForeignLock&) = delete;

    bool held() const { return m_held; }
    void release()
    {
        if (!m_db)
            return;
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(m_db);
        m_db = nullptr;
        m_held = false;
    }

private:
    sqlite3* m_db = nullptr;
    bool m_held = false;
};

}  // namespace kalto::test
