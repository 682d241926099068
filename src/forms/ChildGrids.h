#pragma once
// Binding a plot's child grids when the form shows another plot. Every grid
// is bound, whatever became of the one before; a grid whose rows cannot be
// read is emptied and takes no entries until it is bound again, so that it
// never shows, nor lets the user add to, the rows of the plot shown before.
// The first failure is told once, when the load is finished.
//
//   ChildGridLoad load(QStringLiteral("The trees of the plot could not be read."));
//   load.bind(*grdTrees, treesSource);
//   load.bind(*grdPiles, pilesSource);
//   load.finish();   // or when `load` goes out of scope

#include "platform/db/DbError.h"

#include <QString>

#include <optional>

namespace kalto::ui {
class DataGrid;
struct RecordSource;
}  // namespace kalto::ui

namespace kalto {

class ChildGridLoad {
public:
    explicit ChildGridLoad(QString failureText) : m_failureText(std::move(failureText)) {}
    ~ChildGridLoad() { finish(); }
    ChildGridLoad(const ChildGridLoad&) = delete;
    ChildGridLoad& operator=(const ChildGridLoad&) = delete;

    // Binds the grid; false when it could not and was emptied.
    bool bind(ui::DataGrid& grid, const ui::RecordSource& source);
    // Empties the grid for no plot: it shows nothing and takes no entries.
    void empty(ui::DataGrid& grid);
    // Tells the first failure, if any, once.
    void finish();
    bool failed() const { return m_failure.has_value(); }

private:
    QString m_failureText;
    std::optional<db::DbError> m_failure;
    bool m_told = false;
};

}  // namespace kalto
