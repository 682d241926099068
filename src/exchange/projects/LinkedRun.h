#pragma once
// What every run between the user database and another file holds while it
// runs: the project manager's progress window and the links to the file.
// Both go however the run ends.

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

}  // namespace kalto::exchange
