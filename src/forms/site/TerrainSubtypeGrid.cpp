#include "forms/site/TerrainSubtypeGrid.h"

#include "platform/db/DbError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "shell/Globals.h"

#include <QPushButton>

namespace kalto::site {

using namespace terrain;

namespace {

constexpr int kCodeColumn = 0;
constexpr int kDescriptionColumn = 1;
// Grid rows are added with the list's own separator, which no part holds.
const QString kRowSeparator = QStringLiteral("~");

}  // namespace

SubtypeListGrid::SubtypeListGrid(QString column, QPushButton* button, ui::DataGrid* grid,
                                 std::vector<ui::DataCombo*> combos)
    : m_column(std::move(column)), m_button(button), m_grid(grid)
{
    for (ui::DataCombo* c : combos)
        m_combos.emplace_back(c);
    m_grid->setFieldSeparator(kRowSeparator);
    m_grid->addUnboundColumn(QStringLiteral("Code"), QStringLiteral("Code"))->setWidth(979);
    m_grid->addUnboundColumn(QStringLiteral("Description"), QStringLiteral("Material, Description"))->setWidth(5212);
    m_grid->hide();
    connect(m_button, &QPushButton::clicked, m_grid, &QWidget::show);
    connect(m_grid, &ui::DataGrid::beforeColUpdate, this,
            [this](int col, const QVariant&, bool& cancel) { checkCell(col, cancel); });
    connect(m_grid, &ui::DataGrid::beforeUpdate, this, [this](bool& cancel) { checkRow(cancel); });
    connect(m_grid, &ui::DataGrid::lostFocus, this, [this] { write(); });
}

void SubtypeListGrid::checkCell(int col, bool& cancel)
{
    ui::GridColumn* cell = m_grid->column(col);
    const QString text = cell->text();
    if (holdsSubtypeSeparator(text)) {
        ui::MsgBox(kSubtypeSeparatorMessage);
        cancel = true;
        return;
    }
    if (col != kCodeColumn)
        return;
    if (!isSubtypeCode(text)) {
        ui::MsgBox(kSubtypeCodeMessage);
        cancel = true;
        return;
    }
    cell->setText(text.trimmed());
}

void SubtypeListGrid::checkRow(bool& cancel)
{
    if (m_grid->column(kDescriptionColumn)->text().isEmpty()) {
        ui::MsgBox(kSubtypeDescriptionMessage);
        cancel = true;
    }
}

void SubtypeListGrid::fillCombos(const std::vector<Subtype>& subtypes)
{
    for (const auto& combo : m_combos) {
        if (!combo)
            continue;
        combo->removeAll();
        combo->addItem(kSubtypeBlankRow);
        for (const Subtype& s : subtypes)
            combo->addItem(subtypeComboRow(s));
    }
}

void SubtypeListGrid::read()
{
    m_grid->removeAll();
    fillCombos({});
    m_stored = QVariant();
    if (!gUserDatabase)
        return;
    std::vector<db::Row> rows;
    try {
        rows = gUserDatabase->query(
            QStringLiteral("SELECT %1 FROM tblProjectManager WHERE ProjectID = ?").arg(m_column), {gCurrentProjectID});
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The project's subtype list could not be read."));
        return;
    }
    if (rows.empty())
        return;  // no such project: the grid stays hidden
    m_stored = rows.front()[0];
    const std::vector<Subtype> subtypes = parseSubtypes(m_stored.isNull() ? QString() : m_stored.toString());
    for (const Subtype& s : subtypes)
        m_grid->addItem(s.code + kRowSeparator + s.description);
    fillCombos(subtypes);
    m_grid->show();
}

void SubtypeListGrid::write()
{
    if (m_silent || !gUserDatabase)
        return;
    std::vector<Subtype> subtypes;
    for (int row = 0; row < m_grid->rows(); ++row)
        subtypes.push_back({m_grid->cellText(row, kCodeColumn), m_grid->cellText(row, kDescriptionColumn)});
    fillCombos(subtypes);
    const QString text = serialiseSubtypes(subtypes);
    if (m_stored.isValid() && !m_stored.isNull() && m_stored.toString() == text)
        return;  // the column holds this list already
    try {
        gUserDatabase->execute(QStringLiteral("UPDATE tblProjectManager SET %1 = ? WHERE ProjectID = ?").arg(m_column),
                               {text, gCurrentProjectID});
        m_stored = text;
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The project's subtype list was not saved."));
    }
}

bool SubtypeListGrid::commitPending()
{
    if (m_silent)
        return true;
    if ((m_grid->isEditing() || m_grid->dataChanged()) && !m_grid->updateRow())
        return false;
    write();
    return true;
}

}  // namespace kalto::site
