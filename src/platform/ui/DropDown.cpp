/*
 * Fills a list from a recordset by walking it once and then restoring its position, and puts typed
 * text to a signal for a verdict. Both leave the cursor they borrow where it was.
 */
#include "platform/ui/DropDown.h"

namespace kalto::ui {

DropDown::DropDown(QObject* parent) : QObject(parent)
{
    m_list.setColumnCount(1);
}

DropDown::~DropDown() = default;

void DropDown::setRecordset(const db::RecordsetPtr& recordset)
{
    m_list.removeAll();
    if (!recordset)
        return;
    const QStringList fields = recordset->fieldNames();
    m_list.setColumnCount(int(fields.size()));
    // A caption already set is kept; only blank ones take the field name.
    for (int i = 0; i < fields.size(); ++i)
        if (m_list.caption(i).isEmpty())
            m_list.setCaption(i, fields[i]);
    if (recordset->recordCount() == 0)
        return;
    const int position = recordset->absolutePosition();
    const bool atEnd = recordset->eof();
    recordset->moveFirst();
    while (!recordset->eof()) {
        QStringList cells;
        cells.reserve(fields.size());
        for (const QString& f : fields)
            cells << recordset->value(f).toString();
        m_list.addRow(cells);
        recordset->moveNext();
    }
    // A negative position means no current row. If that was the end, the loop has already stopped
    // there.
    if (position >= 0) {
        recordset->setAbsolutePosition(position);
    } else if (!atEnd) {
        recordset->moveFirst();
        recordset->movePrevious();  // back before the first row
    }
}

bool DropDown::validate(const QString& text)
{
    const int saved = m_list.row();
    bool passed = true;
    // The verdict returns by reference, so a handler must run before emit returns; without one the
    // text passes.
    emit validateList(text, passed);
    m_list.setRow(saved);
    return passed;
}

}  // namespace kalto::ui
