#include "tools/TableChecks.h"

#include "platform/db/DbError.h"
#include "platform/db/FieldTypes.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "platform/ui/TypedNumber.h"
#include "projects/PlotChoices.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectEditing.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"
#include "tools/TableEntryTool.h"

#include <QLocale>
#include <QPointer>
#include <QTimer>

#include <algorithm>

#include <sqlite3.h>

namespace kalto::tools {

namespace {

bool isNumericField(int type) { return type >= db::dbByte && type <= db::dbDouble; }

void refuse(const QString& text, bool& cancel)
{
    ui::MsgBox(text, ui::vbOKOnly | ui::vbCritical, kInvalidEntryTitle);
    cancel = true;
}

// The wildlife grids' species columns, stored trimmed and in capitals.
bool isSpeciesCode(const QString& choice, const QString& caption)
{
    return (choice == u"Wildlife" && caption == u"WildlifeSpecies")
        || (choice == u"Wildlife Use" && caption == u"UseSpecies")
        || (choice == u"Wildlife Management" && caption == u"ManagementSpecies");
}

// The field rules by the type and size of the column's field.
void fieldRules(ui::GridColumn& c, int index, bool& cancel)
{
    const std::optional<db::FieldInfo> field = c.fieldInfo();
    if (!field)
        return;
    if (isNumericField(field->type)) {
        const QString text = c.text();
        if (text.isEmpty()) {
            // A cleared number is stored as the forms store an emptied box.
            CheckNumberAsTheFormsDo(c, *field, cancel);
            return;
        }
        if (index == 1 && (c.value().isNull() || !IsNumericText(text))) {
            refuse(kNumericOnly, cancel);
            return;
        }
        if (!IsNumericText(text)) {
            refuse(NumericOnlyFor(c.caption()), cancel);
            return;
        }
        CheckNumberAsTheFormsDo(c, *field, cancel);
        return;
    }
    if (field->type == db::dbText && field->size > 0 && c.text().size() > field->size)
        refuse(SizeLimitFor(c.caption(), field->size), cancel);
}

// The Site grid's plot number against every plot of the project.
void duplicateCheck(frmTable& tool, ui::DataGrid& grid, int col, bool& cancel)
{
    if (!gUserDatabase)
        return;
    const QString number = grid.column(col)->text();
    if (number.isEmpty())
        return;  // the row check asks for one
    const qint64 own = grid.isAddRow() ? 0 : grid.rowKey(grid.row());
    std::optional<qint64> duplicate;
    try {
        duplicate = DuplicatePlot(*gUserDatabase, tool.projectId(), number, own);
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plot numbers could not be read."));
        cancel = true;
        return;
    }
    if (!duplicate)
        return;
    ui::MsgBox(kDuplicatePlot, ui::vbOKOnly, kDuplicatePlotTitle);
    cancel = true;
    int listed = -1;
    for (int r = 0; r < grid.rows() && listed < 0; ++r)
        if (grid.rowKey(r) == *duplicate)
            listed = r;
    if (listed < 0)
        return;
    // Once the event is over: the refused number gives way to the stored one
    // and the grid moves to the plot that has the number (the row's other
    // entries are written on leaving it, as always).
    QPointer<ui::DataGrid> target(&grid);
    const QString stored = own ? grid.column(col)->cellText(grid.row()) : QString();
    QTimer::singleShot(0, &grid, [target, col, listed, stored] {
        if (!target || !target->isVisible())
            return;
        if (target->isEditing() && target->col() == col)
            target->editCell(stored);
        target->setRow(listed);
    });
}

}  // namespace

QString NumericOnlyFor(const QString& caption)
{
    return QStringLiteral("Please limit your entry for ") + caption + QStringLiteral(" to numeric characters.");
}

QString SizeLimitFor(const QString& caption, int size)
{
    return QStringLiteral("Please limit your entry for ") + caption + QStringLiteral(" to ") + QString::number(size)
        + (size == 1 ? QStringLiteral(" character.") : QStringLiteral(" characters."));
}

QString MustContainValue(const QString& caption)
{
    return QStringLiteral("The '") + caption + QStringLiteral("' column must contain a value.");
}

bool IsNumericText(const QString& text)
{
    // As the forms' boxes read a number: a point or the user's decimal
    // separator, no group separators, nothing infinite or undefined.
    return ui::readTypedNumber(text).has_value();
}

void CheckNumberAsTheFormsDo(ui::GridColumn& c, const db::FieldInfo& field, bool& cancel)
{
    db::FieldInfo named = field;
    named.name = c.caption();
    // The forms' own check: the number as their boxes read it, whole
    // numbers where the field holds them, the field's range and the values
    // no field of its kind can hold; their messages.
    kalto::CellCheck verdict = kalto::CheckGridCellEntry(named, c.text());
    if (!verdict.rejected && c.text().isEmpty()) {
        // Emptied: Null, or the default of a field that requires a value,
        // which then meets the range check as if typed.
        if (!verdict.value.isValid()) {
            c.setValue(QVariant());
            return;
        }
        verdict = kalto::CheckGridCellEntry(named, verdict.value.toString());
    }
    if (verdict.rejected) {
        cancel = true;
        return;
    }
    // Stored as the number it is, whatever the user's decimal separator.
    if (verdict.value.isValid() && verdict.value.toString() != c.text())
        c.setValue(verdict.value);
}

std::optional<qint64> DuplicatePlot(db::Database& database, qint64 projectId, const QString& plotNumber,
                                    qint64 ownPlotId)
{
    // Checked at every plot number typed: the statement is kept prepared,
    // and finds the number through the index on project and number.
    const KeyCondition same = SameKeyCondition(database, QStringLiteral("PlotNumber"), plotNumber);
    const QString sql = QStringLiteral("SELECT PlotID FROM tblPlotData WHERE ProjectID = ? AND %1 AND PlotID <> ? LIMIT 1")
                            .arg(same.sql);
    const auto stmt = database.cached(sql);
    database.bindAll(stmt.get(), QVariantList{projectId} + same.params + QVariantList{ownPlotId});
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_ROW)
        return sqlite3_column_int64(stmt.get(), 0);
    if (rc != SQLITE_DONE)
        database.fail(rc, sql);
    return std::nullopt;
}

void CheckCell(frmTable& tool, ui::DataGrid& grid, int index, int col, bool& cancel)
{
    ui::GridColumn* c = grid.column(col);
    if (!c)
        return;
    const QString caption = c->caption();
    const QString choice = tool.choiceText();

    if (caption == kPlotNumberColumn && !c->isBound()) {
        // Only a plot of the list: the one picked, or the one plot of the number typed.
        if (!c->text().isEmpty() && !SettleRowPlot(tool, grid, *c, PlotSettled::AtEntry))
            cancel = true;
        return;
    }
    if (index == 1 && caption == u"PlotNumber" && c->dropDown() == tool.plotDropDown()) {
        // The vegetation grid names its plot in PlotNumber itself, as the plot stores it.
        const std::optional<QString> stored = SettleRowPlot(tool, grid, *c, PlotSettled::AtEntry);
        if (!stored)
            cancel = true;
        else if (*stored != c->text())
            c->setValue(*stored);
        return;
    }
    if (index == 1 && isSpeciesCode(choice, caption) && !c->value().isNull())
        c->setValue(c->text().trimmed().toUpper());
    if (index == 0 && caption == u"PlotNumber" && choice == u"Site") {
        // A plot number is stored as a typed key is (TypedKey); where
        // composing its characters is what makes it too long, that is said.
        const QString composed = ComposedLongerWords(c->text(), frmPlotNumber::kMaxPlotNumber);
        if (!composed.isEmpty()) {
            ui::MsgBox(SizeLimitFor(caption, frmPlotNumber::kMaxPlotNumber) + composed,
                       ui::vbOKOnly | ui::vbCritical, kInvalidEntryTitle);
            cancel = true;
            return;
        }
        const QString number = TypedKey(c->text());
        if (number != c->text())
            c->setValue(number.isEmpty() ? QVariant() : QVariant(number));
        duplicateCheck(tool, grid, col, cancel);
    }
    bool refused = false;
    fieldRules(*c, index, refused);
    if (refused)
        cancel = true;
}

// --- Row checks -----------------------------------------------------------------------

bool StoredRowAsRead(const ui::DataGrid& grid)
{
    const ui::RecordSource* source = grid.recordSource();
    if (!source || !source->database || source->sql.isEmpty() || source->keyColumn.isEmpty() || grid.row() < 0
        || grid.isAddRow())
        return true;
    const int row = grid.row();
    // The row as the grid's own statement gives it now, read as the grid reads.
    const QString sql = QStringLiteral("SELECT * FROM (%1) WHERE %2 = ?")
                            .arg(source->sql, db::Database::quoteName(source->keyColumn));
    db::Database& database = *source->database;
    auto stmt = database.prepare(sql);
    database.bindAll(stmt.get(), QVariantList(source->params) << QVariant(grid.rowKey(row)));
    const int rc = sqlite3_step(stmt.get());
    if (rc == SQLITE_DONE)
        return false;  // deleted since
    if (rc != SQLITE_ROW)
        database.fail(rc, sql);
    const int columns = sqlite3_column_count(stmt.get());
    for (int c = 0; c < grid.columnCount(); ++c) {
        const ui::GridColumn* column = grid.column(c);
        if (!column || !column->isBound())
            continue;
        const QString field = column->dataField();
        for (int i = 0; i < columns; ++i) {
            if (field.compare(QString::fromUtf8(sqlite3_column_name(stmt.get(), i)), Qt::CaseInsensitive) != 0)
                continue;
            const QVariant now = db::columnValue(stmt.get(), i);
            const QVariant read = grid.cellValue(row, c);
            if (now.isNull() != read.isNull() || (!now.isNull() && now != read))
                return false;
            break;
        }
    }
    return true;
}

QString ChangedSinceReadMessage(const QString& plotNumber, const QString& gridCaption)
{
    return QStringLiteral("The row of plot %1 in \"%2\" was changed or deleted in the database after the Table "
                          "Entry Tool read it, so your entry was not stored. Press Esc to drop your entry, then "
                          "choose the table again to see the row as it is stored now.")
        .arg(plotNumber.isEmpty() ? QStringLiteral("(none)") : plotNumber, gridCaption);
}

QString RowPlotNumber(const ui::DataGrid& grid)
{
    const bool stored = grid.row() >= 0 && !grid.isAddRow();
    for (const QString& name : {kPlotNumberColumn, QStringLiteral("PlotNumber")}) {
        const ui::GridColumn* c = grid.column(name);
        if (!c)
            continue;
        QString number = stored ? c->cellText(grid.row()) : QString();
        if (number.isEmpty())
            number = c->text();
        if (!number.isEmpty())
            return number;
    }
    return {};
}

QString PendingRowDescription(const ui::DataGrid& grid)
{
    const QString plot = RowPlotNumber(grid);
    QString row = grid.isAddRow() ? QStringLiteral("a new row") : QStringLiteral("the row");
    if (!plot.isEmpty())
        row += QStringLiteral(" of plot ") + plot;
    return row + QStringLiteral(" in \"") + grid.caption() + QStringLiteral("\": ") + grid.changedCellsText();
}

void AskBeforeDeletingPlots(frmTable&, ui::DataGrid& grid, ui::DeleteEvent& event)
{
    const ui::GridColumn* number = grid.column(QStringLiteral("PlotNumber"));
    if (!number)
        return;
    // The grid's own question is replaced, not asked as well.
    event.prompt = false;
    QList<int> confirmed;
    for (int row : event.rows)
        if (ConfirmPlotDeletion(number->cellText(row)))
            confirmed << row;
    event.rows = confirmed;
    event.cancel = confirmed.isEmpty();
}

bool PlotRowCheck(frmTable& tool, ui::DataGrid& grid)
{
    ui::GridColumn* number = grid.column(QStringLiteral("PlotNumber"));
    if (!number)
        return true;
    if (number->text().isEmpty()) {
        ui::MsgBox(MustContainValue(number->caption()), ui::vbOKOnly | ui::vbCritical, kInvalidEntryTitle);
        return false;
    }
    if (number->dataChanged()) {
        if (ui::GridColumn* project = grid.column(QStringLiteral("ProjectID")))
            project->setValue(tool.projectId());
        tool.setPlotListReload(true);
    }
    return true;
}

std::optional<QString> SettleRowPlot(frmTable& tool, ui::DataGrid& grid, const ui::GridColumn& entry, PlotSettled when)
{
    const QString text = entry.text();
    ui::GridColumn* id = grid.column(QStringLiteral("PlotID"));
    std::vector<qint64> plots;
    QString stored;
    try {
        plots = tool.plotsNamed(text);
        // Settled when the entry was made: the row's plot stands while its number is the entry.
        const qint64 own = id ? id->value().toLongLong() : 0;
        if (when == PlotSettled::AtRow && own != 0 && plots.size() > 1 &&
            std::find(plots.begin(), plots.end(), own) != plots.end())
            plots = {own};
        if (plots.size() == 1 && gUserDatabase)
            stored = gUserDatabase->scalar(QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?"),
                                           {plots.front()})
                         .toString();
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The plots of the project could not be read."));
        return std::nullopt;
    }
    if (plots.size() != 1) {
        // A row without a plot would be stored where no grid shows it; twins are the user's to tell apart.
        ui::MsgBox(text.isEmpty() && when == PlotSettled::AtRow ? MustContainValue(entry.caption())
                   : plots.size() > 1                            ? TwinsToPickMessage(text)
                                                                 : kNotInList,
                   ui::vbOKOnly | ui::vbCritical, kInvalidEntryTitle);
        return std::nullopt;
    }
    if (id && id->value().toLongLong() != plots.front())
        id->setValue(plots.front());
    return stored;
}

bool PlotKeyFill(frmTable& tool, ui::DataGrid& grid)
{
    ui::GridColumn* plot = grid.column(kPlotNumberColumn);
    ui::GridColumn* id = grid.column(QStringLiteral("PlotID"));
    if (!plot || !id)
        return true;
    const bool isNew = grid.isAddRow();
    if (!isNew && !plot->dataChanged())
        return true;
    return SettleRowPlot(tool, grid, *plot, PlotSettled::AtRow).has_value();
}

QString VegetationDuplicateMessage(const QString& species, const QString& layer, const QString& plotNumber)
{
    return QStringLiteral("The species \"") + species + QStringLiteral("\" is already entered for layer ") + layer
        + QStringLiteral(" in plot ") + plotNumber + QStringLiteral(".\n\n")
        + QStringLiteral("Only one instance of a species is allowed per layer per plot.");
}

std::optional<QString> CheckVegetationRow(const VegetationRowValues& row, const VegetationLookup& exists)
{
    if (row.plotNumber.isEmpty())
        return MustContainValue(QStringLiteral("PlotNumber"));
    if (row.layer.isEmpty())
        return MustContainValue(QStringLiteral("Layer"));
    if (row.species.isEmpty())
        return MustContainValue(QStringLiteral("Species"));
    if (row.keyChanged && exists && exists(row.plotNumber, row.layer, row.species))
        return VegetationDuplicateMessage(row.species, row.layer, row.plotNumber);
    return std::nullopt;
}

}  // namespace kalto::tools
