/*
 * Carries a grid's edits from the keys and clicks to the database. A typed value passes from the
 * open cell box through commitCell() and commitValue() into the row buffer m_edit; commitRow()
 * then hands the buffer to writeRow(), which stores it and makes it a row of the grid. Handlers
 * can refuse a value or a row on the way. While they run m_inEvent is raised, which keeps
 * updateRow() and deleteSelectedRows() from starting inside them and a new cell box from opening.
 * userKey(), cellClicked() and leaving() are the ways in from the user.
 */
#include "platform/ui/DataGridParts.h"

#include "platform/db/DbError.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Ui.h"

#include <algorithm>

namespace kalto::ui {

using db::Database;
using db::DbError;

// --- Editing ---------------------------------------------------------------------------

bool DataGrid::dataChanged() const
{
    return (m_edit.active && m_edit.dirty) || cellEditPending();
}

// Compares texts instead of noting keystrokes: a cell opened at "12", changed to "123" and put
// back to "12" has nothing pending.
bool DataGrid::cellEditPending() const
{
    return m_editor && m_editor->lineEdit()->text() != m_editStartText;
}

QString DataGrid::changedCellsText() const
{
    QStringList cells;
    const bool open = cellEditPending();
    for (int i = 0; i < columnCount(); ++i) {
        const GridColumn* c = column(i);
        // The cell being edited shows what is typed, not yet taken.
        if (open && i == m_col)
            cells << c->caption() + QStringLiteral(" = ") + m_editor->lineEdit()->text();
        else if (c->dataChanged())
            cells << c->caption() + QStringLiteral(" = ") + c->text();
    }
    return cells.join(QStringLiteral(", "));
}

QWidget* DataGrid::cellEditor() const
{
    return m_editor ? m_editor->lineEdit() : nullptr;
}

// A stored row needs m_allowUpdate, a row past them m_allowAddNew. A hidden column is refused in
// both cases, so the keys do not open a box that cannot be seen.
bool DataGrid::cellEditable(int row, int col) const
{
    const GridColumn* c = column(col);
    if (!c || !c->editable() || m_view->isColumnHidden(col))
        return false;
    if (!pastRows(row))
        return m_allowUpdate;
    // With five stored rows and a new-row line, modelRows() is 6: row 5 can be filled, row 6 does
    // not exist.
    return row < modelRows() && m_allowAddNew;
}

// Starts at -1, one place before the first column, and steps until nextColumn() returns a negative
// number. A row with no editable cell still yields a column to stand on.
int DataGrid::firstEditableColumn(int row) const
{
    for (int c = nextColumn(-1, 1); c >= 0; c = nextColumn(c, 1))
        if (cellEditable(row, c))
            return c;
    return firstVisibleColumn();
}

// Opens the box over the current cell, or reuses the one already open. A given text replaces the
// cell's content, as when a key is typed on the cell; without one the present value is shown for
// editing.
bool DataGrid::editCell(const std::optional<QString>& text)
{
    if (m_editor) {
        // m_editStartText is left alone here, so the text put in counts as a pending change if it
        // differs from the value the cell was opened with.
        if (text)
            m_editor->lineEdit()->setText(*text);
        return true;
    }
    if (m_inEvent > 0 || m_row >= modelRows() || !cellEditable(m_row, m_col))
        return false;
    const GridColumn* c = column(m_col);
    if (c->m_style != ColumnStyle::Edit && c->m_style != ColumnStyle::DropDown)
        return false;
    if (!startNewRow())
        return false;
    refreshRow(m_row);
    // The start text is the stored value even when another text is put in the box: typing "7" on a
    // cell holding "12" is pending at once.
    m_editStartText = valueAt(m_row, m_col).toString();
    m_editor = new Editor(this, m_view->viewport(), c->m_dropDown);
    m_editor->setGeometry(cellRect(m_row, m_col));
    QLineEdit* edit = m_editor->lineEdit();
    edit->setText(text ? *text : m_editStartText);
    edit->setAlignment(isNumber(valueAt(m_row, m_col)) ? Qt::AlignRight : Qt::AlignLeft);
    m_editor->show();
    edit->setFocus(Qt::OtherFocusReason);
    // After a typed key the cursor goes behind it, so that the next character follows; selecting
    // it would let the second key overwrite the first.
    if (text)
        edit->end(false);
    else
        edit->selectAll();
    return true;
}

void DataGrid::dropDownCell()
{
    if (!m_editor && !editCell())
        return;
    if (m_editor)
        m_editor->showList();
}

// Closes the box without taking what is typed; a caller that wants the text must commit it first.
void DataGrid::closeEditor()
{
    if (!m_editor)
        return;
    Editor* editor = m_editor;
    // Cleared before the focus moves, so that code run by the focus change, such as leaving(),
    // finds no open box and does not commit the text being dropped.
    m_editor = nullptr;
    const QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == editor || editor->isAncestorOf(focus)))
        m_view->setFocus(Qt::OtherFocusReason);
    editor->hide();
    // Deleted later because the call can come from a key the box itself is still handling, as Esc
    // does through userKey().
    editor->deleteLater();
    refreshRow(m_row);
}

// Returns true when no box is left to commit. On false the value was refused and the caller must
// not leave the cell.
bool DataGrid::commitCell()
{
    if (!m_editor)
        return true;
    const QString text = m_editor->lineEdit()->text();
    // An untouched cell is closed without any handler being run and without marking the row dirty,
    // so merely passing through a cell causes no write.
    if (text == m_editStartText) {
        closeEditor();
        return true;
    }
    return commitValue(m_col, text);
}

// Puts a value into the row buffer after the drop-down's validation and the beforeColUpdate
// handlers have passed it. Nothing reaches the database here; that waits for commitRow().
bool DataGrid::commitValue(int col, const QVariant& value)
{
    GridColumn* c = column(col);
    if (!c)
        return false;
    // Held in a QPointer because the handlers run below may delete the drop-down; it is tested
    // again before the pick is cleared.
    QPointer<DropDown> dropDown = c->m_dropDown;
    if (DropDown* dd = dropDown) {
        const QString text = value.toString();
        // The row picked stands, where an earlier row has the same value.
        const int picked = dd->pickedRow();
        // With "Oak" in list rows 0 and 2 and row 2 picked, the pick stands while the text is
        // "Oak". If the text was changed to "Ash" afterwards, the pick is dropped and find()
        // chooses the row.
        const bool stillPicked = picked >= 0 && picked < dd->rows() && dd->list().value(picked) == text;
        if (!stillPicked)
            dd->setPickedRow(-1);
        const int match = stillPicked ? picked : dd->find(text);
        if (match >= 0)
            dd->setRow(match);
        if (dd->listAutoValidate()) {
            ++m_inEvent;
            const bool passed = dd->validate(text);
            --m_inEvent;
            // Refused before beginRowEdit(), so the row buffer is untouched and the box stays open
            // with the text.
            if (!passed)
                return false;
        }
    }
    beginRowEdit();
    // The old value and its changed flag are both kept: a refusal must not leave the column marked
    // as changed, or writeRow() would include it in its statement.
    const QVariant old = m_edit.values[col];
    const bool oldChanged = m_edit.changed[size_t(col)];
    m_edit.values[col] = value;
    m_edit.changed[size_t(col)] = true;
    bool cancel = false;
    // While the event runs the new value is the cell's, not the editor's.
    Editor* editor = m_editor;
    m_editor = nullptr;
    ++m_inEvent;
    emit beforeColUpdate(col, old, cancel);
    --m_inEvent;
    // The pick has been put through the cell's checks.
    if (dropDown)
        dropDown->setPickedRow(-1);
    m_editor = editor;
    if (!m_edit.active || col >= m_edit.values.size())
        return false;  // the handler emptied or rebound the grid
    // Value and flag go back together, but the box keeps the typed text for the user to correct.
    if (cancel) {
        m_edit.values[col] = old;
        m_edit.changed[size_t(col)] = oldChanged;
        if (m_editor && !m_editor->lineEdit()->hasFocus() && m_focus->hasFocus())
            m_editor->lineEdit()->setFocus(Qt::OtherFocusReason);
        refreshRow(m_row);
        return false;
    }
    // Set only once the handlers have agreed. A row whose only change was refused stays clean, and
    // commitRow() discards it instead of writing it.
    m_edit.dirty = true;
    if (m_editor && col == m_col) {
        // Read from the buffer, not from the argument, so that a value the handler itself put in
        // the cell is the one taken.
        m_editStartText = m_edit.values[col].toString();
        closeEditor();
    }
    refreshRow(m_row);
    announceCellValue(col);
    emit afterColUpdate(col);
    return true;
}

// Commits the open cell, then the row. True means that nothing is left unsaved, including when
// there was no edit at all; on false the user's entries are kept unless a handler dropped them.
bool DataGrid::commitRow()
{
    if (!commitCell())
        return false;
    if (!m_edit.active)
        return true;
    // A row entered but not changed is dropped without beforeUpdate, so no empty record is stored
    // for a new row that was only visited.
    if (!m_edit.dirty) {
        discardRow();
        return true;
    }
    bool cancel = false;
    ++m_inEvent;
    emit beforeUpdate(cancel);
    --m_inEvent;
    // A handler may also end the edit itself, for example by cancelUpdate(); then there is no row
    // left to write or to announce as not stored.
    if (cancel || !m_edit.active) {
        refreshRow(m_row);
        if (m_edit.active)
            announceRow(m_row, false);
        return false;
    }
    const int row = m_row;  // a new row is written as the row on its line
    try {
        writeRow();
    } catch (const std::exception& e) {
        // Tells leaving() that the database refused the row and not a handler: only then is the
        // focus held in the grid.
        m_writeRefused = true;
        reportError(e, QStringLiteral("The row was not saved."));
        announceRow(row, false);
        return false;
    }
    announceRow(row, true);
    return true;
}

// Writes the row buffer and takes it into the grid's own rows. Needs an active edit on m_row. It
// throws when the source is read-only or a statement fails, which happens before the buffer is
// cleared, so the entries survive for another try.
void DataGrid::writeRow()
{
    const bool isNew = m_edit.isNew;
    int row = m_row;
    qint64 key = 0;
    if (m_bound) {
        if (!updatable())
            throw DbError(db::errNotUpdatable, QStringLiteral("Cannot update. Database or object is read-only."));
        const db::DatabasePtr& db = m_bound->source.database;
        QStringList columns;
        QVariantList values;
        for (int c = 0; c < columnCount(); ++c) {
            const int source = m_columns[size_t(c)]->m_source;
            // Only columns that have a source field, were changed and can be written go into the
            // statement; the others are left to the database.
            if (source < 0 || !m_edit.changed[size_t(c)] || !m_bound->writable[size_t(source)])
                continue;
            const QString field = m_bound->originColumn[source];
            // Two grid columns may show the same field. The first one changed supplies the value,
            // since a field may not be named twice in one INSERT.
            if (columns.contains(field, Qt::CaseInsensitive))
                continue;
            const std::optional<db::FieldInfo> info = db->field(m_bound->baseTable, field);
            QVariant v = m_edit.values[c];
            if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
                v = QVariant();  // an emptied cell clears its field
            if (info)
                v = db::coerceForField(info->name, info->declared(), v);
            columns << field;
            values << v;
        }
        const QString table = Database::quoteName(m_bound->baseTable);
        if (isNew) {
            // Reached when the changes are all in columns without a writable field; an INSERT with
            // an empty column list would not be valid SQL.
            if (columns.isEmpty()) {
                db->execute(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(table));
            } else {
                // For the fields Name and Qty this builds two quoted names and "?, ?", in the same
                // order as values, since the parameters are matched by position.
                QStringList quoted;
                for (const QString& c : columns)
                    quoted << Database::quoteName(c);
                db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                .arg(table, quoted.join(QStringLiteral(", ")),
                                     QStringList(columns.size(), QStringLiteral("?")).join(QStringLiteral(", "))),
                            values);
            }
            // Must be read straight after the INSERT, before another statement on the connection
            // can change it.
            key = db->lastInsertId();
        } else {
            key = m_keys[size_t(row)];
            if (!columns.isEmpty()) {
                QStringList sets;
                for (const QString& c : columns)
                    sets << Database::quoteName(c) + QStringLiteral(" = ?");
                // The key is bound last, for the final "?". Two changed fields therefore give
                // three parameters: the two values, then the key.
                const int changed = db->execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                                    .arg(table, sets.join(QStringLiteral(", ")),
                                                         Database::quoteName(m_bound->baseKey)),
                                                values << QVariant(key));
                // No record has this key any more, so the edit is reported as a failure instead of
                // passing for stored.
                if (changed == 0)
                    throw DbError(db::errRecordDeleted, QStringLiteral("Record is deleted."));
            }
        }
    }

    // The row is written: the grid takes it over from the edit buffer.
    RowData written;
    written.values = m_edit.values;
    written.loaded = true;
    if (m_bound)
        for (int c = 0; c < columnCount(); ++c)
            if (m_columns[size_t(c)]->m_source == m_bound->keyIndex)
                written.values[c] = QVariant(key);  // new rows show their key
    // Whether an empty new-row line follows the stored row. The model has to be told of that extra
    // line when a new row is written.
    const bool lineBelow = m_allowAddNew && (!m_bound || updatable());
    if (isNew) {
        if (lineBelow)
            m_model->beginInsert(rows() + 1);
        // m_keys and m_rows run in step: the key at an index belongs to the row at that index, so
        // a bound row is added to both.
        if (m_bound)
            m_keys.push_back(key);
        m_rows.push_back(written);
        row = rows() - 1;
        // Emptied before endInsert(), since the view may ask for cells at once and must find the
        // stored row and a blank line, not the old entries.
        m_edit = EditBuffer();
        if (lineBelow)
            m_model->endInsert();
    } else {
        m_rows[size_t(row)] = written;
        m_edit = EditBuffer();
    }
    // Read a bound row back (defaults, computed and joined columns); a row
    // the source does not select keeps what was written.
    bool announced = false;
    if (m_bound) {
        m_rows[size_t(row)].loaded = false;
        announced = !fetch({row}).empty();
        if (!announced) {
            m_rows[size_t(row)] = written;
            m_rows[size_t(row)].kept = true;
        }
    }
    // Covers an unbound row and a row fetch() did not return. m_loadingRow is put back afterwards,
    // so that a load already under way keeps its own row.
    if (!announced) {
        const int saved = m_loadingRow;
        m_loadingRow = row;
        emit rowLoaded(row);
        m_loadingRow = saved;
    }
    refreshRow(row);
    // A new row sends both signals, afterInsert first; a changed row sends afterUpdate alone.
    if (isNew)
        emit afterInsert();
    emit afterUpdate();
}

// Drops the typed text and the row buffer, with no handler asked and nothing written.
void DataGrid::discardRow()
{
    closeEditor();
    // Must be read before the buffer is emptied, which also clears isNew.
    const bool wasNew = m_edit.active && m_edit.isNew;
    m_edit = EditBuffer();
    if (wasNew && modelRows() == rows())
        m_model->reset();  // no new-row line to go back to
    refreshRow(m_row);
}

// Refused while a handler runs, since the row would be written before the value or row under check
// had been accepted.
bool DataGrid::updateRow()
{
    if (m_inEvent > 0)
        return false;
    return commitRow();
}

// Sets a cell of the current row by column name, beginning a new row if the grid stands on the
// new-row line. False means an unknown column, no current row or a new row that could not be
// started.
bool DataGrid::setCellText(const QString& columnName, const QString& text)
{
    const GridColumn* c = column(columnName);
    if (!c || m_row >= modelRows() || !startNewRow())
        return false;
    setValueAt(c->index(), text);
    refreshRow(m_row);
    return true;
}

void DataGrid::cancelUpdate()
{
    discardRow();
}

// Deletes the selected rows after settling any open edit. The database goes first and the grid's
// rows follow only when it has succeeded, so a refusal leaves both as they were.
bool DataGrid::deleteSelectedRows()
{
    if (!m_allowDelete || (m_bound && !updatable()) || m_inEvent > 0)
        return false;
    QList<int> wanted;
    for (int r : m_selected)
        if (r >= 0 && !pastRows(r))
            wanted.append(r);
    if (wanted.isEmpty())
        return false;
    if (!commitCell())
        return false;
    // An edit on a row that stays is written first, and its refusal stops the delete. An edit on a
    // row about to go is not written.
    if (m_edit.active && !wanted.contains(m_row) && !commitRow())
        return false;
    DeleteEvent event;
    event.rows = wanted;
    ++m_inEvent;
    emit beforeDelete(event);
    --m_inEvent;
    if (event.cancel || event.rows.isEmpty())
        return false;
    // The handler can switch the question off. Otherwise the second button, No, is the default, so
    // a stray Enter deletes nothing.
    if (event.prompt) {
        const QString question = event.rows.size() == 1
            ? QStringLiteral("Delete the selected row?")
            : QStringLiteral("Delete the %1 selected rows?").arg(event.rows.size());
        if (MsgBox(question, vbYesNo + vbQuestion + vbDefaultButton2) != vbYes)
            return false;
    }
    if (m_edit.active)
        discardRow();
    // The handler may have altered the list, so it is checked again, sorted and freed of
    // duplicates: 7, 2, 7 becomes 2, 7. A duplicate would erase a second, wrong row below.
    QList<int> doomed;
    for (int r : event.rows)
        if (r >= 0 && !pastRows(r))
            doomed.append(r);
    std::sort(doomed.begin(), doomed.end());
    doomed.erase(std::unique(doomed.begin(), doomed.end()), doomed.end());
    if (m_bound) {
        const db::DatabasePtr& db = m_bound->source.database;
        try {
            db::Transaction t(*db);
            for (int r : doomed)
                db->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = ?")
                                .arg(Database::quoteName(m_bound->baseTable), Database::quoteName(m_bound->baseKey)),
                            {QVariant(m_keys[size_t(r)])});
            // Reached only when each DELETE has gone through; an error on the way skips both this
            // and the removal from the grid.
            t.commit();
        } catch (const std::exception& e) {
            reportError(e, QStringLiteral("Nothing was deleted."));
            return false;
        }
    }
    materializeCells();
    // From the last row to the first: erasing row 2 first would move row 7 to 6, and the next
    // erase would hit its neighbour.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it) {
        m_rows.erase(size_t(*it));
        if (m_bound)
            m_keys.erase(m_keys.begin() + *it);
    }
    m_selected.clear();
    m_anchor = -1;
    // The current row moves up by the number of deleted rows above it. At row 5 with 2, 5 and 7
    // deleted it becomes 4, the place the former row 6 now has.
    int newRow = m_row;
    for (int r : doomed)
        if (r < m_row)
            --newRow;
    // Keeps the row inside the grid when the last rows have gone. With no rows left it is 0, which
    // is why other methods compare m_row with modelRows() before using it.
    m_row = std::clamp(newRow, 0, std::max(0, modelRows() - 1));
    resetModel();
    emit afterDelete();
    return true;
}

void DataGrid::setAllowAddNew(bool allow)
{
    if (allow == m_allowAddNew)
        return;
    m_allowAddNew = allow;
    resetModel();
}

void DataGrid::setRecordSelectors(bool shown)
{
    m_view->verticalHeader()->setVisible(shown);
}

bool DataGrid::recordSelectors() const
{
    return m_view->verticalHeader()->isVisible();
}

void DataGrid::setRedraw(bool on)
{
    // The calls are not counted: after two calls with false, a single true turns drawing on again.
    if (m_redraw == on)
        return;
    m_redraw = on;
    m_view->setUpdatesEnabled(on);
    if (on) {
        m_model->allChanged();
        ensureVisible();
    }
}

void DataGrid::reportError(const std::exception& error, const QString& action)
{
    if (const auto* e = dynamic_cast<const DbError*>(&error))
        ShowDbError(*e, action);
    else
        MsgBox(action + QStringLiteral("\n\n") + QString::fromUtf8(error.what()), vbExclamation);
}

// --- User input --------------------------------------------------------------------------

void DataGrid::userKey(QKeyEvent* event, bool inEditor)
{
    // A keyPressed handler may close the form and delete the grid, after which no member may be
    // touched.
    QPointer<DataGrid> self(this);
    emit keyPressed(event->key(), event->modifiers());
    if (!self)
        return;
    // Taken as handled from the start; the branches that leave the key to the text box or the
    // window call ignore() again.
    event->accept();
    if (inEditor && !m_editor)
        return;  // the handler closed the cell
    const int key = event->key();
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool alt = mods & Qt::AltModifier;
    const bool ctrl = mods & Qt::ControlModifier;

    // Finds the next widget outside the grid that takes Tab, after committing the cell; a refused
    // value keeps the user where they are.
    const auto leaveGrid = [this](bool forward) {
        if (!commitCell())
            return;
        QWidget* next = forward ? m_view->nextInFocusChain() : previousInFocusChain();
        // The focus chain is a ring, so the step limit ends the search when no widget in it
        // qualifies.
        for (int i = 0; next && i < 64; ++i) {
            if (!isAncestorOf(next) && next != this && (next->focusPolicy() & Qt::TabFocus) && next->isEnabled()
                && next->isVisibleTo(window()))
                break;
            next = forward ? next->nextInFocusChain() : next->previousInFocusChain();
        }
        if (next)
            next->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    };
    // Rows are keyed one after another: the row is written and the next
    // one (a fresh new row after the last) is entered at its first cell.
    const auto writeAndGoOn = [this, &leaveGrid] {
        if (!commitCell())
            return;
        // Read before commitRow(), which turns the new row into a stored one.
        const bool wasNew = isAddRow();
        const int from = m_row;
        if (!commitRow())
            return;  // refused: the user stays on the row with the entries
        const int row = wasNew ? rows() : from + 1;
        holdRowsThrough(row);
        if (row >= modelRows()) {
            leaveGrid(true);
            return;
        }
        moveTo(row, firstEditableColumn(row));
    };
    // Tab goes from cell to cell and leaves the grid from its last cell (its
    // first going back), so that a screen reader's user never leaves it from
    // the middle unawares; Ctrl+Tab, where the window does not take it to
    // switch windows, leaves it from anywhere.
    const auto tabMove = [&](bool forward) {
        if (ctrl) {
            leaveGrid(forward);
            return;
        }
        const int next = nextColumn(m_col, forward ? 1 : -1);
        if (next >= 0) {
            moveTo(m_row, next);
            return;
        }
        if (forward) {
            if (isAddRow() && !dataChanged())
                leaveGrid(true);  // past the untouched new row
            else
                writeAndGoOn();
            return;
        }
        // Going back from the first cell leads to the last shown cell of the row above, and out of
        // the grid from row 0.
        const int row = m_row - 1;
        if (row < 0) {
            leaveGrid(false);
            return;
        }
        const int col = nextColumn(columnCount(), -1);
        moveTo(row, col < 0 ? m_col : col);
    };

    if (inEditor) {
        switch (key) {
        case Qt::Key_Escape:
            // The cell's own change first; an untouched cell undoes the row.
            if (cellEditPending())
                closeEditor();
            else
                cancelUpdate();
            return;
        case Qt::Key_Tab:
            tabMove(true);
            return;
        case Qt::Key_Backtab:
            tabMove(false);
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // On a changed new row Enter stores the row and begins the next; elsewhere it commits
            // the cell and stays on it.
            if (isAddRow() && dataChanged()) {
                writeAndGoOn();
                return;
            }
            if (commitCell())
                m_view->setFocus(Qt::OtherFocusReason);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (alt && key == Qt::Key_Down) {
                if (m_editor)
                    m_editor->showList();
                return;
            }
            if (key == Qt::Key_Down && isAddRow()) {
                if (dataChanged())
                    writeAndGoOn();
                return;
            }
            if (key == Qt::Key_Down)
                holdRowsThrough(m_row + 1);
            // The target is kept inside the grid: Up on row 0 asks for -1 and gets 0.
            moveTo(std::clamp(m_row + (key == Qt::Key_Up ? -1 : 1), 0, std::max(0, modelRows() - 1)), m_col);
            return;
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            // The rows must be held before modelRows() is used as the limit below, or the move
            // would stop at the last row read so far.
            if (key == Qt::Key_PageDown)
                holdRowsThrough(m_row + 10);
            moveTo(std::clamp(m_row + (key == Qt::Key_PageUp ? -10 : 10), 0, std::max(0, modelRows() - 1)), m_col);
            return;
        case Qt::Key_F4:
            if (m_editor)
                m_editor->showList();
            return;
        default:
            event->ignore();  // the text box types it
            return;
        }
    }

    // Rows past those held are read as the keys go to them; Ctrl+End
    // goes to the last of all.
    if (key == Qt::Key_End && ctrl)
        readAllKeys();
    else if (key == Qt::Key_Down || key == Qt::Key_PageDown)
        holdRowsThrough(m_row + (key == Qt::Key_PageDown ? 10 : 1));
    // Worked out after the reading above, which can raise modelRows(); the new-row line counts as
    // a row here.
    const int lastRow = std::max(0, modelRows() - 1);
    switch (key) {
    case Qt::Key_Escape:
        // Esc undoes the row being edited; once there is nothing left to
        // undo it is the window's key (a dialog closes on it).
        if (m_edit.active) {
            cancelUpdate();
            return;
        }
        event->ignore();
        return;
    case Qt::Key_Delete:
        if (!m_selected.isEmpty())
            deleteSelectedRows();
        return;
    case Qt::Key_Tab:
        tabMove(true);
        return;
    case Qt::Key_Backtab:
        tabMove(false);
        return;
    case Qt::Key_Left: {
        const int c = nextColumn(m_col, -1);
        if (c >= 0)
            moveTo(m_row, c);
        return;
    }
    case Qt::Key_Right: {
        const int c = nextColumn(m_col, 1);
        if (c >= 0)
            moveTo(m_row, c);
        return;
    }
    case Qt::Key_Up:
        if (m_row > 0)
            moveTo(m_row - 1, m_col);
        return;
    case Qt::Key_Down:
        if (alt) {
            dropDownCell();
            return;
        }
        if (isAddRow() && dataChanged())
            writeAndGoOn();
        else if (m_row < lastRow)
            moveTo(m_row + 1, m_col);
        return;
    case Qt::Key_PageUp:
        moveTo(std::max(0, m_row - 10), m_col);
        return;
    case Qt::Key_PageDown:
        moveTo(std::min(lastRow, m_row + 10), m_col);
        return;
    case Qt::Key_Home:
        moveTo(ctrl ? 0 : m_row, ctrl ? m_col : std::max(0, nextColumn(-1, 1)));
        return;
    case Qt::Key_End:
        moveTo(ctrl ? lastRow : m_row, ctrl ? m_col : std::max(0, nextColumn(columnCount(), -1)));
        return;
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (const GridColumn* c = column(m_col); c && c->m_style == ColumnStyle::Button) {
            emit buttonClicked(m_col);
            return;
        }
        // F2 is left out so that a changed new row can still have its cells edited; Enter stores
        // the row.
        if (key != Qt::Key_F2 && isAddRow() && dataChanged()) {
            writeAndGoOn();
            return;
        }
        editCell();
        return;
    case Qt::Key_F4:
        dropDownCell();
        return;
    case Qt::Key_Space:
        if (const GridColumn* c = column(m_col); c && c->m_style == ColumnStyle::CheckBox) {
            toggleCheck(m_col);
            return;
        }
        if (const GridColumn* c = column(m_col); c && c->m_style == ColumnStyle::Button) {
            emit buttonClicked(m_col);
            return;
        }
        // Space on an ordinary cell goes on as typed text and opens the box with a blank in it.
        break;
    default:
        break;
    }
    const QString text = event->text();
    // A printable character replaces the cell's content, as typing over it would; Ctrl and Alt
    // combinations are left to the window as shortcuts.
    if (!text.isEmpty() && text.at(0).isPrint() && !ctrl && !alt) {
        if (const GridColumn* c = column(m_col); c && c->m_style == ColumnStyle::CheckBox)
            return;
        clearSelection();
        // Beeps only if the cell is read-only, not when the edit failed because a handler is
        // running or there is no row.
        if (!editCell(text) && m_inEvent == 0 && m_row < modelRows() && !cellEditable(m_row, m_col)) {
            // A key a read-only cell cannot take is not dropped in silence.
            QApplication::beep();
            if (const GridColumn* c = column(m_col))
                sayNotice(this, QStringLiteral("%1 is read-only: nothing was typed.").arg(c->spokenCaption()));
        }
        return;
    }
    event->ignore();
}

void DataGrid::cellClicked(int row, int col, bool doubleClick)
{
    // Compared before moveTo() changes the current cell: the first click on a text cell only
    // selects it, a second one edits it.
    const bool wasCurrent = row == m_row && col == m_col;
    if (!moveTo(row, col)) {
        if (m_editor)
            m_editor->lineEdit()->setFocus(Qt::OtherFocusReason);
        return;
    }
    clearSelection();
    const GridColumn* c = column(col);
    if (!c)
        return;
    if (c->m_style == ColumnStyle::Button) {
        emit buttonClicked(col);
        return;
    }
    if (c->m_style == ColumnStyle::CheckBox) {
        toggleCheck(col);
        return;
    }
    if (doubleClick || wasCurrent)
        editCell();
}

// Stores -1 for a tick and 0 for none, through commitValue(), so a tick passes the same handlers
// as typed text.
void DataGrid::toggleCheck(int col)
{
    if (!cellEditable(m_row, col) || !startNewRow())
        return;
    commitValue(col, isTrue(valueAt(m_row, col)) ? 0 : -1);
}

// Settles the open edit when the focus is about to leave; false means that it has to stay.
bool DataGrid::leaving()
{
    if (m_editor && !commitCell()) {
        // The handlers run by the commit may have closed the box, so it is tested again before
        // being given the focus.
        if (m_editor)
            refuseFocus(m_editor->lineEdit());
        return false;
    }
    // A row the form refused keeps its entries and the focus goes where the
    // user sent it; a row the database refused keeps the user in the grid,
    // to try again or to undo it with Esc.
    m_writeRefused = false;
    // Both parts are needed: commitRow() is also false when a handler cancels, and the flag,
    // cleared just before, is set only by a failed write.
    if (!commitRow() && m_writeRefused) {
        refuseFocus(m_view);
        return false;
    }
    return true;
}

}  // namespace kalto::ui
