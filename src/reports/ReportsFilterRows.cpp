// The reporting window's five filter rows: their lists, the criteria list
// of a picked variable, and the clauses the reports append.
#include "reports/ReportsWindow.h"

#include "platform/db/Database.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

#include <QRadioButton>

namespace kalto::reports {

ui::DataCombo* frmReportsA::cboVariables(int row) const
{
    // An index outside the rows gives null, here and in the two lookups below, so the caller has
    // to test for it.
    return row >= 0 && row < kFilterRowCount ? m_variables[row] : nullptr;
}

ui::DataCombo* frmReportsA::cboEqual(int row) const
{
    return row >= 0 && row < kFilterRowCount ? m_operators[row] : nullptr;
}

ui::DataCombo* frmReportsA::cboCriteria(int row) const
{
    return row >= 0 && row < kFilterRowCount ? m_criteria[row] : nullptr;
}

FilterRows frmReportsA::filterRows() const
{
    // Read from the controls at each call, so the clauses built from it follow what the rows say
    // now, not what they said at the last run.
    FilterRows rows;
    for (int i = 0; i < kFilterRowCount; ++i)
        rows[size_t(i)] = {m_variables[i]->text(), m_operators[i]->text(), m_criteria[i]->text()};
    return rows;
}

DataType frmReportsA::dataType() const
{
    if (m_dataTypes[0]->isChecked())
        return DataType::LongForm;
    if (m_dataTypes[1]->isChecked())
        return DataType::Orlanti;
    if (m_dataTypes[2]->isChecked())
        return DataType::Both;
    // Reached when no button is checked, as after clearDataTypes.
    return DataType::None;
}

std::optional<int> frmReportsA::plotColumnType(const QString& column)
{
    if (!gUserDatabase)
        return std::nullopt;
    try {
        // No open database, no such column and a failed read all give the same empty answer, so a
        // caller cannot tell them apart.
        const std::optional<db::FieldInfo> field = gUserDatabase->field(QStringLiteral("tblPlotData"), column);
        if (field)
            return field->type;
    } catch (const db::DbError&) {
        // A plot table that cannot be read has no such column for the rows.
    }
    return std::nullopt;
}

QString frmReportsA::BuildWhere() const
{
    // The namespace is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    return reports::BuildWhere(filterRows(), &frmReportsA::plotColumnType);
}

QString frmReportsA::BuildHave() const
{
    return reports::BuildHave(filterRows(), &frmReportsA::plotColumnType);
}

BoundClause frmReportsA::boundWhere() const
{
    // Unlike BuildWhere, this keeps the values beside the text as parameters; run and LoadEnv pass
    // it on to their queries.
    return BuildBoundWhere(filterRows(), &frmReportsA::plotColumnType);
}

BoundClause frmReportsA::boundHave() const
{
    return BuildBoundHave(filterRows(), &frmReportsA::plotColumnType);
}

// --- The lists -------------------------------------------------------------------------------

void frmReportsA::ClearCbo()
{
    // The operators keep their choice; only variables and criteria are emptied.
    for (int i = 0; i < kFilterRowCount; ++i) {
        m_variables[i]->removeAll();
        m_criteria[i]->removeAll();
        m_variables[i]->setText(QString());
        m_criteria[i]->setText(QString());
    }
    // The Load functions append to this list, so it is emptied together with the combos. Otherwise
    // names of the previous report would still be handed to the filter checks as known.
    m_variableNames.clear();
}

void frmReportsA::LoadEnvFilter()
{
    for (ui::DataCombo* variables : m_variables)
        for (const QString& name : EnvironmentFilterNames())
            variables->addItem(name);
    // Must match what the combos offer, because the row checks are given this list of names.
    m_variableNames += EnvironmentFilterNames();
}

void frmReportsA::LoadVegFilter()
{
    for (ui::DataCombo* variables : m_variables)
        for (const QString& name : VegetationFilterNames())
            variables->addItem(name);
    m_variableNames += VegetationFilterNames();
}

void frmReportsA::LoadWHAFilter()
{
    for (ui::DataCombo* variables : m_variables)
        for (const QString& name : WhaFilterNames())
            variables->addItem(name);
    m_variableNames += WhaFilterNames();
}

// --- A variable picked ----------------------------------------------------------------------

void frmReportsA::variablePicked(int row)
{
    // No earlier result stays on show.
    setNavigationEnabled(false);
    m_grid->removeAllColumns();
    ui::DataCombo* criteria = m_criteria[row];
    // Emptied before the checks, so that each early return below leaves no values of the variable
    // picked before.
    criteria->removeAll();

    const FilterRows rows = filterRows();
    // A problem in the rows above stops the listing, since their conditions go into the criteria
    // query.
    if (const std::optional<FilterProblem> problem = CheckRowsAbove(rows, row, m_variableNames, &plotColumnType)) {
        ui::MsgBox(problem->message);
        return;
    }
    const QString variable = rows[size_t(row)].variable;
    const std::optional<FilterColumn> column = ResolveFilterColumn(variable, &plotColumnType);
    if (!column) {
        // Rows count from 0 in the code and from 1 in the message: row 0 is named "Filter row 1".
        ui::MsgBox(QStringLiteral("Filter row %1: the plots of this database have no %2.").arg(row + 1).arg(variable));
        return;
    }
    // The values offered are narrowed by the conditions of the other rows that BoundConditions
    // takes for this row, and by the project and data type.
    const BoundClause query = CriteriaQuery(*column, NamesVegetation(rows, row),
                                            BoundConditions(rows, row, &plotColumnType), projectId(),
                                            dataType());
    const bool isDate = column->typeText == u"dbDate";
    try {
        // Lives only within the try block, so it is gone before the error message is shown.
        ui::BusyCursor busy;
        for (const db::Row& value : gUserDatabase->query(query.text, query.params))
            criteria->addItem(ShownValue(value[0], isDate));
    } catch (const db::DbError& e) {
        // Rows may have been added before the failure; a partial list would look like the complete
        // one.
        criteria->removeAll();
        ui::ShowDbError(e, QStringLiteral("The values of %1 could not be listed.").arg(variable));
    }
}

}  // namespace kalto::reports
