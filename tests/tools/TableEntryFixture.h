#pragma once
// The Table Entry Tool through the program's own wiring: project "Alpha"
// (ProjectID 7) with the full plots P1 (PlotID 1) and P3 (3) and the ground
// inspection plot G1 (2), every validation switch off; the database opened
// through "&Open Database", the project through the project manager.

#include "platform/ui/Ui.h"
#include "shell/ShellFixture.h"
#include "support/QtPrinters.h"

#include <QVariant>

#include <vector>

namespace kalto::ui {
class DataGrid;
}

namespace kalto::tools {
class frmTable;
}

namespace kalto::test {

class TableEntryTest : public ShellTest {
protected:
    void SetUp() override;
    void TearDown() override;

    db::DatabasePtr open() const { return db::Database::open(databasePath); }
    void startWithProject(const QString& name = QStringLiteral("Alpha"));
    // Another project opened through the project manager.
    void openProject(const QString& name);
    void setSwitch(const QString& formKey, bool on);
    // "&Table Entry Tool" in the Utilities menu.
    tools::frmTable* openTool();
    // The project opened, the tool opened on it and the entry picked.
    tools::frmTable* toolOn(const QString& choice);
    // The chooser's list dropped with F4 and the entry taken with Enter (the
    // tool may put the chooser back when it cannot leave the table shown).
    void pick(tools::frmTable* tool, const QString& entry);

    // The user's keys into a cell: a click on it, then the text typed and
    // Tab to leave it (an empty text clears the cell).
    void typeCell(ui::DataGrid* grid, int row, const QString& column, const QString& text);
    // typeCell with one message box answered OK: the boxes shown meanwhile
    // (a refused entry shows one; the cell keeps it until the caller
    // leaves or cancels it).
    std::vector<ui::ShownBox> typeCellAnsweringOk(ui::DataGrid* grid, int row, const QString& column, const QString& text);
    void clickCell(ui::DataGrid* grid, int row, int col);
    // The cell's list dropped with Alt+Down, row `listRow` made current and
    // taken with Enter, then Tab to leave the cell.
    void pickInCell(ui::DataGrid* grid, int row, const QString& column, int listRow);
    void keyIn(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
    // The visible captions of a grid, left to right.
    static QStringList shownCaptions(const ui::DataGrid* grid);
    static QStringList columnTexts(const ui::DataGrid* grid, const QString& column);

    QVariant scalar(const QString& sql, const QVariantList& params = {}) const;

    QString databasePath;
};

}  // namespace kalto::test
