/*
 * Carries plot data from one plot to another in two halves that meet in the paste window. A copy
 * clears the window, records the source plot in gCopyPaste, and lists rows made of a key, a
 * caption and a text. Paste takes the ticked rows, matches each key against the recipe's columns
 * or groups, and writes them all in one transaction. A column row is pasted from the text it was
 * copied with, while a group is read from the source plot at paste time, so that plot must still
 * exist then.
 */
#include "copypaste/CopyProtocol.h"

#include "platform/db/DbError.h"
#include "platform/db/Recordset.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Notice.h"
#include "platform/ui/TypedNumber.h"
#include "platform/ui/Ui.h"
#include "shell/CopyBuffer.h"
#include "shell/Globals.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace kalto::copypaste {

namespace {

const QString kPasteTitle = QStringLiteral("Paste Form");

// Zero and False count as values, since their text is not empty; so does text made only of blanks.
bool holdsValue(const QVariant& value)
{
    return value.isValid() && !value.isNull() && !value.toString().isEmpty();
}

// The value written into a column for a carried text: numbers as the forms
// read a typed number (a decimal comma counts), everything else as it
// stands for the column to take (dates month first, "True"/"False").
QVariant storedValue(const QString& text, const std::optional<db::FieldInfo>& field)
{
    // Booleans stay out of the number path because CarriedText wrote them as "True" or "False",
    // which cannot be read as numbers.
    if (field && db::isNumericType(field->type) && field->type != db::dbBoolean)
        return ui::storableNumberText(text);
    return text;
}

bool copiedPlotInOpenProject()
{
    // The path is compared first because a plot ID means something only within its own database:
    // plot 7 of another file could be an unrelated plot here.
    if (!gUserDatabase || gCopyPaste.OldDatabase != gUserDatabasePath)
        return false;
    return !gUserDatabase
                ->query(QStringLiteral("SELECT 1 FROM tblPlotData WHERE PlotID = ? AND ProjectID = ?"),
                        {gCopyPaste.OldID, gCurrentProjectID})
                .empty();
}

QString rowsWord(size_t rows)
{
    return rows == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(rows);
}

// The plot a copy or paste works on, as a screen reader hears it.
QString plotWords(const PlotForm* form, PlotKind kind)
{
    if (form)
        return form->plotShownWords();
    QString number;
    // The number serves only the spoken notice, so a failed read falls back to "the plot" instead
    // of ending the copy or paste.
    try {
        number = CurrentValue(kind, QStringLiteral("PlotNumber")).toString().trimmed();
    } catch (const db::DbError&) {
    }
    return number.isEmpty() ? QStringLiteral("the plot") : QStringLiteral("Plot Number ") + number;
}

// The label as a paste found it, put back when the paste is undone.
struct LabelState {
    QString text;
    bool shown = false;
};

}  // namespace

// --- The current plot ------------------------------------------------------------

db::Recordset* PlotsOf(PlotKind kind)
{
    // The result is null while the recordset is not there, so callers must check it or first get
    // an ID from CurrentPlotId.
    return kind == PlotKind::GroundInspection ? gGroundInspectionPlots.get() : gFullPlots.get();
}

std::optional<qint64> CurrentPlotId(PlotKind kind)
{
    const db::Recordset* plots = PlotsOf(kind);
    // A value can be read only on a current row. An empty recordset, or one standing before the
    // first or after the last row, has none.
    if (!plots || plots->recordCount() == 0 || plots->bof() || plots->eof())
        return std::nullopt;
    const QVariant id = plots->value(QStringLiteral("PlotID"));
    if (!holdsValue(id))
        return std::nullopt;
    return id.toLongLong();
}

QVariant CurrentValue(PlotKind kind, const QString& column)
{
    if (!CurrentPlotId(kind))
        return {};
    return PlotsOf(kind)->value(column);
}

bool PlotHasRows(const QString& select, qint64 plotId)
{
    // The select must take the plot ID as its one parameter and end where LIMIT may follow.
    // Without an open database the answer is false.
    return gUserDatabase && !gUserDatabase->query(select + QStringLiteral(" LIMIT 1"), {plotId}).empty();
}

// --- Copying -----------------------------------------------------------------------

CopyRow GroupRow(const QString& key, const QString& caption)
{
    // The blank is only for the list; Paste finds a group by its key.
    return {key, caption, QStringLiteral(" ")};
}

std::optional<QString> CarriedText(const QVariant& value, const std::optional<db::FieldInfo>& field)
{
    if (!holdsValue(value))
        return std::nullopt;
    if (field && field->type == db::dbBoolean) {
        bool number = false;
        // A stored yes may arrive as a number or a word: "-1" and "1" give True, "0" gives False,
        // "true" in any case gives True, and any other word gives False.
        const double d = value.toString().toDouble(&number);
        const bool yes = number ? d != 0 : value.toString().compare(u"true", Qt::CaseInsensitive) == 0;
        return yes ? QStringLiteral("True") : QStringLiteral("False");
    }
    if (field && field->type == db::dbDate) {
        // A date that DateBox cannot format falls through and is carried as its plain text.
        if (const std::optional<QString> shown = ui::DateBox::format(value))
            return *shown;
    }
    return value.toString();
}

std::optional<CopyRow> StoredRow(PlotKind kind, const QString& column, const QString& key, const QString& caption)
{
    const QVariant value = CurrentValue(kind, column);
    // With no recordset the value is invalid, so CarriedText gives nothing and the missing field
    // information does not matter.
    const std::optional<QString> text = CarriedText(value, PlotsOf(kind) ? PlotsOf(kind)->fieldInfo(column) : std::nullopt);
    if (!text)
        return std::nullopt;
    return CopyRow{key, caption, *text};
}

bool StoredHoldsValue(PlotKind kind, const QString& column)
{
    return holdsValue(CurrentValue(kind, column));
}

std::vector<CopyRow> SortedByCaption(const std::vector<CopyRow>& rows)
{
    // The query below has no filter, so the table must start out empty, or rows of an earlier copy
    // would be listed again.
    CreateCopyTable();
    if (!gUserDatabase)
        return rows;
    db::Database& database = *gUserDatabase;
    // Checked before the first insert, so the user gets this message; RunCopy catches the error
    // and shows it.
    if (database.isReadOnly())
        throw db::DbError(db::errNotUpdatable, QStringLiteral("The database is read-only: changes cannot be saved."));
    {
        // One transaction holds all the inserts, so an error part way through does not leave half
        // a list in the table.
        db::Transaction transaction(database);
        for (const CopyRow& row : rows)
            database.execute(QStringLiteral("INSERT INTO tmpCopyTable (Include, Field, FieldName, Value) VALUES (?, ?, ?, ?)"),
                             {QStringLiteral("True"), row.field, row.fieldName, row.value});
        transaction.commit();
    }
    // Rows with equal captions follow rowid and so keep the order they were inserted in. The
    // select starts with Include, but CopyRow takes its flag last, hence r[0] at the end.
    std::vector<CopyRow> sorted;
    // The table's columns carry no order of their own: "_" captions come
    // first only when case does not count.
    for (const db::Row& r : database.query(QStringLiteral("SELECT Include, Field, FieldName, Value FROM tmpCopyTable "
                                                          "ORDER BY FieldName COLLATE NOCASE, rowid")))
        sorted.push_back({r[1].toString(), r[2].toString(), r[3].toString(),
                          r[0].toString().compare(u"true", Qt::CaseInsensitive) == 0});
    return sorted;
}

void ListInPasteWindow(const std::vector<CopyRow>& rows, const QWidget* form)
{
    ShowPasteWindow(form);
    frmCopyPaste* window = PasteWindow();
    window->clearRows();
    window->addRows(rows);
}

void ListByCaption(PlotForm* form, const std::vector<CopyRow>& rows)
{
    if (rows.empty())
        return;
    // The sort can throw, so it runs before the button is enabled and before the window is filled.
    const std::vector<CopyRow> sorted = SortedByCaption(rows);
    EnablePasteForm(form);
    ListInPasteWindow(sorted, form);
}

void ClearPasteWindow()
{
    // A window that is not loaded has no rows to clear, and this does not load one.
    if (frmCopyPaste* window = LoadedPasteWindow())
        window->clearRows();
}

void SetCopiedPlot(qint64 plotId)
{
    // The ID and the path belong together: Paste compares both before it takes the copied plot and
    // the target to be the same.
    gCopyPaste.OldID = plotId;
    gCopyPaste.OldDatabase = gUserDatabasePath;
}

std::optional<qint64> BeginCopyInEmptyWindow(PlotKind kind, const QWidget* form)
{
    // The window is emptied before the plot is looked up. If there is no plot, the old rows are
    // gone but the previously recorded source stays.
    ShowPasteWindow(form);
    ClearPasteWindow();
    const std::optional<qint64> plot = CurrentPlotId(kind);
    if (plot)
        SetCopiedPlot(*plot);
    return plot;
}

void RunCopy(const QString& formName, const QString& what, const std::function<void()>& copy)
{
    try {
        copy();
    } catch (const db::DbError& e) {
        // Returning here keeps the notice below from reporting rows after a copy that failed.
        ui::ShowDbError(e, QStringLiteral("The %1 could not be copied.").arg(what));
        return;
    }
    PlotForm* form = LoadedPlotForm(formName);
    frmCopyPaste* window = LoadedPasteWindow();
    // The count is taken from the window itself, because the copy function returns nothing. A
    // hidden window counts as no rows, since it may still hold an earlier copy.
    const int rows = window && window->isVisible() ? window->grd()->rows() : 0;
    const QString plot = plotWords(form, form ? form->definition().kind : PlotKind::Full);
    const QString said = rows > 0 ? QStringLiteral("Copied from %1: %2 in the Paste Form window.")
                                        .arg(plot, rowsWord(size_t(rows)))
                                  : QStringLiteral("Nothing was copied from %1.").arg(plot);
    // The notice goes to the form if it is visible, otherwise to the paste window, which may be
    // null.
    ui::sayNoticeWhereKeysAre(form && form->isVisible() ? static_cast<QWidget*>(form) : window, said);
}

void ShowCopyLabel(PlotForm* form, const QString& caption)
{
    if (!form)
        return;
    form->lblCopy()->setText(caption);
    form->lblCopy()->show();
    // The copy or paste that follows keeps the event loop from running, so without repaint() the
    // caption might not appear until the work is over.
    form->lblCopy()->repaint();
}

void EnablePasteForm(PlotForm* form)
{
    if (form)
        form->cmdPaste()->setEnabled(true);
}

// --- Pasting -----------------------------------------------------------------------

QString NothingToPasteMessage()
{
    // Meant for the case where no rows are at hand. A loaded but empty window means the last copy
    // found nothing; without a window, CopyFrom tells "never copied" from "copied, then closed".
    if (const frmCopyPaste* window = LoadedPasteWindow(); window && window->grd()->rows() == 0)
        return QStringLiteral("There is nothing to paste: the last \"Copy Form\" found nothing to copy on its plot. "
                              "Nothing was pasted.");
    if (gCopyPaste.CopyFrom.isEmpty())
        return QStringLiteral("There is nothing to paste: nothing has been copied yet. Press \"Copy Form\" on the plot "
                              "to copy from first.");
    return QStringLiteral("There is nothing to paste: the Paste Form window was closed, and what was copied went with "
                          "it. Press \"Copy Form\" on the plot to copy from, then paste again.");
}

bool AskOverwrite()
{
    // The second button, No, is the default, so pressing Enter by reflex does not overwrite
    // anything.
    return ui::MsgBox(QStringLiteral("There is existing data. Do you want to overwrite it?"),
                      ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2,
                      QStringLiteral("Warning existing data on form")) == ui::vbYes;
}

void CopyChildRows(const ChildRows& rows, qint64 target, qint64 source)
{
    // Needs an open database and a caller's transaction, so that the delete is undone if the
    // insert fails. Target and source must differ: with both 5, the delete would empty plot 5
    // before the select reads it.
    db::Database& database = *gUserDatabase;
    QStringList columns;
    for (const QString& c : rows.columns)
        columns << db::Database::quoteName(c);
    const QString list = columns.join(QStringLiteral(", "));
    const QString table = db::Database::quoteName(rows.table);
    // This condition limits both the delete and the insert, so rows outside it stay in the target
    // and are not taken from the source.
    const QString where =
        QStringLiteral("PlotID = ?") + (rows.condition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(rows.condition));
    // The extra source condition narrows only what is copied. Target rows are deleted by the first
    // condition alone, even where the source offers no replacement.
    const QString sourceWhere =
        where + (rows.sourceCondition.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(rows.sourceCondition));
    database.execute(QStringLiteral("DELETE FROM %1 WHERE %2").arg(table, where), {target});
    // For the piles this reads INSERT INTO tblCWDPile (PlotID, ...) SELECT ?, ... WHERE PlotID = ?
    // ORDER BY PileID. The first parameter is the plot written to, the second the plot read from;
    // swapping them would reverse the copy.
    database.execute(QStringLiteral("INSERT INTO %1 (PlotID, %2) SELECT ?, %2 FROM %1 WHERE %3 ORDER BY %4%5")
                         .arg(table, list, sourceWhere, db::Database::quoteName(rows.key),
                              rows.descending ? QStringLiteral(" DESC") : QString()),
                     {target, source});
}

void Paste(const PasteRecipe& recipe)
{
    // The form may be absent: the data is still pasted, and the steps that touch the form are
    // skipped.
    PlotForm* form = LoadedPlotForm(recipe.formName);
    // An entry still being typed on the form goes in first, or stops the paste.
    if (form && form->isVisible() && !form->commitPendingEntry())
        return;

    // Nothing to paste: said, nothing asked, and the button that offered a
    // paste greyed.
    frmCopyPaste* pasteWindow = LoadedPasteWindow();
    if (!pasteWindow || pasteWindow->grd()->rows() == 0) {
        if (form)
            form->cmdPaste()->setEnabled(false);
        ui::MsgBox(NothingToPasteMessage(), ui::vbOKOnly | ui::vbExclamation, kPasteTitle);
        return;
    }

    std::optional<qint64> target;
    std::vector<CopyRow> ticked;
    bool samePlot = false;
    try {
        // Everything that can stop the paste is settled in this block, before the label changes or
        // anything is written.
        target = CurrentPlotId(recipe.kind);
        if (!target) {
            ui::MsgBox(QStringLiteral("There is no plot to paste into."), ui::vbOKOnly | ui::vbExclamation, kPasteTitle);
            return;
        }
        // The ticked rows are taken out before the probe and the question, so the paste works on
        // the list as it stood at this point.
        if (frmCopyPaste* window = LoadedPasteWindow()) {
            for (const CopyRow& row : window->rows())
                if (row.include)
                    ticked.push_back(row);
        }
        // The ID alone would not do, as a plot in another database can have the same number.
        samePlot = *target == gCopyPaste.OldID && gCopyPaste.OldDatabase == gUserDatabasePath;
        // Only groups need the source plot. Column rows carry their own text, so they can be
        // pasted after that plot is gone or when another database is open.
        const bool groupTicked = std::any_of(ticked.begin(), ticked.end(),
                                             [&recipe](const CopyRow& row) { return recipe.groups.count(row.field) > 0; });
        if (groupTicked && !samePlot && !copiedPlotInOpenProject()) {
            ui::MsgBox(QStringLiteral("The copied plot no longer exists in the open project, so nothing was pasted."),
                       ui::vbOKOnly | ui::vbExclamation, kPasteTitle);
            return;
        }
        // With no row ticked nothing is overwritten: nothing to ask.
        if (!ticked.empty() && recipe.probe && recipe.probe() && !AskOverwrite()) {
            ui::sayNoticeWhereKeysAre(form, QStringLiteral("Nothing was pasted."));
            return;
        }
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plot could not be read, so nothing was pasted."));
        return;
    }

    LabelState label;
    if (form) {
        // isHidden() tells the label's own state, whereas isVisible() would also be false whenever
        // the form around it is not on screen.
        label = {form->lblCopy()->text(), !form->lblCopy()->isHidden()};
        ShowCopyLabel(form, recipe.pastingCaption);
    }

    db::Recordset* plots = PlotsOf(recipe.kind);
    // Names the part being written at each step, so that the error message can say which one
    // failed.
    QString failed = QStringLiteral("the plot's values");
    try {
        // Column values and group copies share this transaction, so an error in any of them skips
        // the commit for all.
        db::Transaction transaction(*gUserDatabase);
        plots->edit();
        for (const CopyRow& row : ticked) {
            // A key found in neither map is passed over. A group is also passed over when source
            // and target are the same plot, because CopyChildRows would delete the very rows it is
            // to read.
            if (const auto column = recipe.columns.find(row.field); column != recipe.columns.end()) {
                failed = QStringLiteral("the value of \"%1\"").arg(row.fieldName);
                plots->setValue(column->second, storedValue(row.value, plots->fieldInfo(column->second)));
            } else if (const auto group = recipe.groups.find(row.field); group != recipe.groups.end() && !samePlot) {
                failed = group->second.description;
                group->second.copy(*target, gCopyPaste.OldID);
            }
        }
        // update() writes the plot row as a whole, so an error from here on is no longer tied to
        // the last row handled.
        failed = QStringLiteral("the plot's values");
        plots->update();
        transaction.commit();
    } catch (const db::DbError& e) {
        // The pending edit is held by the recordset and not by the transaction, so it is dropped
        // separately. The recordset is reread before the form, which then shows stored values
        // again.
        plots->cancelUpdate();
        plots->refresh();
        if (form) {
            if (recipe.refresh)
                recipe.refresh(*form);
            // The caption is put back after the refresh, so the label ends up as the paste found
            // it.
            form->lblCopy()->setText(label.text);
            form->lblCopy()->setVisible(label.shown);
        }
        ui::ShowDbError(e, QStringLiteral("The %1 could not be pasted: %2 could not be written. Nothing was changed.")
                               .arg(recipe.what, failed));
        return;
    }

    if (form) {
        if (recipe.refresh)
            recipe.refresh(*form);
        // The keys go on over the values pasted, before the button they
        // may be on greys.
        form->keysToFirstBox();
        form->cmdPaste()->setEnabled(false);
        form->lblCopy()->hide();
        form->lblCopy()->repaint();
    }
    const QString plot = plotWords(form, recipe.kind);
    // With no row ticked the code has still gone through edit, update and refresh, and the window
    // is treated as after any other paste; only the wording and the extra message differ.
    QString said = ticked.empty() ? QStringLiteral("No row was ticked: nothing was pasted into %1.").arg(plot)
                                  : QStringLiteral("%1 pasted into %2.").arg(rowsWord(ticked.size()), plot);
    if (ticked.empty())
        ui::MsgBox(QStringLiteral("No row is ticked in the Paste Form window, so nothing was pasted into %1.").arg(plot),
                   ui::vbOKOnly | ui::vbExclamation, kPasteTitle);
    switch (recipe.window) {
    case AfterPaste::Unload:
        UnloadPasteWindow();
        break;
    case AfterPaste::Hide:
        if (frmCopyPaste* window = LoadedPasteWindow())
            window->hide();
        break;
    case AfterPaste::KeepOpen:
        break;
    }
    // A closing window is announced in the same notice as the result, so one message covers both.
    if (recipe.window != AfterPaste::KeepOpen)
        said += QStringLiteral(" ") + kPasteWindowClosedNotice;
    ui::sayNoticeWhereKeysAre(form, said);
}

}  // namespace kalto::copypaste
