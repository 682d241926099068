#include "forms/GridComments.h"

#include "platform/ui/DataGrid.h"
#include "shell/NotesForm.h"

#include <QApplication>

namespace kalto {

namespace {

const QString kFlag = QStringLiteral("Y");

void showFlag(ui::DataGrid* grid, const QString& field, const QString& flagColumn)
{
    ui::GridColumn* comment = grid->column(field);
    ui::GridColumn* flag = grid->column(flagColumn);
    if (comment && flag)
        flag->setValue(comment->text().isEmpty() ? QString() : kFlag);
}

}  // namespace

bool EditGridComment(QWidget* form, ui::DataGrid* grid, const QString& field, const QString& flagColumn)
{
    if (!grid || !grid->column(field))
        return false;
    if (grid->isAddRow() && grid->dataChanged() && !grid->updateRow())
        return false;
    // The notes window gives its text to the grid holding the focus.
    if (!grid->isAncestorOf(QApplication::focusWidget()))
        grid->setFocus(Qt::OtherFocusReason);
    auto* notes = new NotesForm(form);
    notes->Text(1)->setPlainText(field);
    notes->Text(0)->setPlainText(grid->column(field)->text());
    notes->exec();
    showFlag(grid, field, flagColumn);
    return true;
}

void ShowGridCommentFlag(ui::DataGrid* grid, const QString& field, const QString& flagColumn)
{
    ui::GridColumn* comment = grid->column(field);
    ui::GridColumn* flag = grid->column(flagColumn);
    if (comment && flag && !comment->text().isEmpty())
        flag->setValue(kFlag);
}

}  // namespace kalto
