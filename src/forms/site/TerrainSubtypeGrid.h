#pragma once
// One of the terrain builder's two subtype lists: the project's column in
// tblProjectManager, the unbound grid in which users edit it, the button
// that shows the grid and the combos the list feeds. The grid is read when
// the builder loads and written back whenever it loses the focus, so the
// stored list and the combos always follow the grid.

#include "forms/site/TerrainSubtypes.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <vector>

class QPushButton;

namespace kalto {

namespace ui {
class DataCombo;
class DataGrid;
}  // namespace ui

namespace site {

class SubtypeListGrid : public QObject {
    Q_OBJECT
public:
    // column: "TerrainSubtypeList" or "TerrainSubtypeListNonGeo".
    SubtypeListGrid(QString column, QPushButton* button, ui::DataGrid* grid, std::vector<ui::DataCombo*> combos);

    // The project's list into the grid and the combos; the grid is shown
    // when the project's row was found.
    void read();
    // The grid's rows into the combos and the project's list.
    void write();
    // Takes an edit still open in the grid and writes the list; false when
    // the grid refused the edit (it has said why and keeps the user there).
    bool commitPending();
    // From now on nothing is written (the window is closing).
    void silence() { m_silent = true; }

    ui::DataGrid* grid() const { return m_grid; }
    QPushButton* button() const { return m_button; }

private:
    void fillCombos(const std::vector<terrain::Subtype>& subtypes);
    void checkCell(int col, bool& cancel);
    void checkRow(bool& cancel);

    QString m_column;
    QPointer<QPushButton> m_button;
    QPointer<ui::DataGrid> m_grid;
    std::vector<QPointer<ui::DataCombo>> m_combos;
    QVariant m_stored;  // the text the column holds, as last read or written
    bool m_silent = false;
};

}  // namespace site
}  // namespace kalto
