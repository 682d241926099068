#include "forms/ChildGrids.h"

#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"

namespace kalto {

namespace {

// A grid emptied here takes entries again only once it is bound; one that
// the form made read-only itself stays so.
const char* const kEmptiedProperty = "kaltoEmptiedByLoad";

void block(ui::DataGrid& grid)
{
    if (!grid.property(kEmptiedProperty).isValid())
        grid.setProperty(kEmptiedProperty, QVariantList{grid.allowAddNew(), grid.allowUpdate(), grid.allowDelete()});
    grid.setAllowAddNew(false);
    grid.setAllowUpdate(false);
    grid.setAllowDelete(false);
}

void unblock(ui::DataGrid& grid)
{
    const QVariant saved = grid.property(kEmptiedProperty);
    if (!saved.isValid())
        return;
    const QVariantList allowed = saved.toList();
    grid.setAllowAddNew(allowed.value(0).toBool());
    grid.setAllowUpdate(allowed.value(1).toBool());
    grid.setAllowDelete(allowed.value(2).toBool());
    grid.setProperty(kEmptiedProperty, QVariant());
}

}  // namespace

bool ChildGridLoad::bind(ui::DataGrid& grid, const ui::RecordSource& source)
{
    try {
        unblock(grid);
        grid.setRecordSource(source);
        return true;
    } catch (const db::DbError& e) {
        if (!m_failure)
            m_failure = e;
    }
    empty(grid);
    return false;
}

void ChildGridLoad::empty(ui::DataGrid& grid)
{
    grid.clearRecordSource();
    block(grid);
}

void ChildGridLoad::finish()
{
    if (m_failure && !m_told) {
        m_told = true;
        ui::ShowDbError(*m_failure, m_failureText);
    }
}

}  // namespace kalto
