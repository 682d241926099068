#pragma once
// What every run between the user database and another file holds while it
// runs: the project manager's progress window, the links to the file, and
// an export's connection to the new file. All go however the run ends.

#include "platform/db/Database.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace kalto::exchange {

// frmGauge shown for the run, from 0 to `maximum`; hidden again when the
// object goes, the keyboard then back with the window that had it.
class ProgressGauge {
public:
    explicit ProgressGauge(int maximum, const QString& caption = {}, int value = 0);
    ~ProgressGauge();
    ProgressGauge(const ProgressGauge&) = delete;
    ProgressGauge& operator=(const ProgressGauge&) = delete;

    // The step's caption and value; only the caption is repainted.
    void step(const QString& caption, int value);

private:
    QPointer<QWidget> m_before;
};

// Drops the Attach links of `db` when it goes.
class LinksDropped {
public:
    explicit LinksDropped(db::Database& db) : m_db(db) {}
    ~LinksDropped();
    LinksDropped(const LinksDropped&) = delete;
    LinksDropped& operator=(const LinksDropped&) = delete;

private:
    db::Database& m_db;
};

// The connection to a new file an export fills, closed however the export
// ends: the file is put in place only once nothing holds it open. Throws
// db::DbError when the file cannot be opened.
class NewFileConnection {
public:
    explicit NewFileConnection(const QString& path);
    ~NewFileConnection();
    NewFileConnection(const NewFileConnection&) = delete;
    NewFileConnection& operator=(const NewFileConnection&) = delete;

    db::Database& operator*() const { return *m_db; }
    db::Database* operator->() const { return m_db.get(); }

private:
    db::DatabasePtr m_db;
};

}  // namespace kalto::exchange
