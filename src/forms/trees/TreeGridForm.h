#pragma once
// TreeGridForm: what the mensuration form and the tree attributes form have
// in common on the data-entry frame. A band of plot boxes at the top (each
// form makes its own), the plot's tree grid under it filling the window,
// and the frame's buttons in the bottom band. The grid is bound to the
// plot's rows of one table and written row by row; a new row belongs to the
// plot shown; a new tree gets the next number at its first accepted cell;
// the code drop-downs are filled from their code lists at every activation.
//
// A form built on it gives its grid's table, columns and drop-downs and its
// own part of a cell update (treeCellUpdate): the range checks and the
// computations.

#include "forms/PlotForm.h"
#include "forms/RowNumbering.h"
#include "forms/trees/TreeGrid.h"

#include <map>
#include <vector>

namespace kalto::ui {
class DataGrid;
class DropDown;
class GridColumn;
}  // namespace kalto::ui

namespace kalto::trees {

// The form's common tag: none of the notes window's markers, so notes go
// back into txtNotes.
inline const QString kTreeFormsTag = QStringLiteral("The QM417 Mensuration and Wildlife Tree Data Form");

// What sets a tree form's grid apart.
struct TreeGridDefinition {
    QString table;         // the rows' table: "tblMensuration"
    QString sql;           // the plot's rows in number order; one ? for the PlotID
    QString numberColumn;  // "TreeNUM"
    QString caption;       // what the grid is called: "Mensuration"
    QString loadFailure;   // said when the plot's rows cannot be read
    const std::vector<TreeColumn>* columns = nullptr;
    const std::vector<TreeDropDown>* dropDowns = nullptr;
    int topBandHeight = 600;  // twips
};

class TreeGridForm : public PlotForm {
    Q_OBJECT
public:
    ui::DataGrid* grid() const { return m_grid; }
    ui::DropDown* ddwn(int index) const;
    QLineEdit* txtPlotNumber() const { return m_plotNumber; }
    QLabel* Label1() const { return lblLoading(); }
    // The number the last numbered tree got.
    qint64 lastTreeNumber() const { return m_numbering.last(); }

    // Rebinds the grid to the trees of the plot in txtPlotID and takes the
    // last tree number from them. A plot whose trees cannot be read shows
    // none, says why, and takes no new trees.
    void loadTrees();

    // The form as drawn, in twips (the site form's size); it is never
    // shown smaller.
    static constexpr int kDesignWidth = 11700;
    static constexpr int kDesignHeight = 7620;

protected:
    TreeGridForm(PlotFormDefinition form, TreeGridDefinition grid);

    // A caption of the top band, in the form's white, naming its box.
    QLabel* addCaption(const QString& objectName, const QString& text, QWidget* box);
    static void place(QWidget* w, int left, int top, int width, int height);

    // The form's part of an accepted cell edit, after the frame's checks:
    // cancel refuses the entry; numbered false leaves the row unnumbered.
    virtual void treeCellUpdate(ui::GridColumn& column, bool& cancel, bool& numbered) = 0;

    void loadChildGrids(qint64 plotId) override;
    void gridColumnUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    TreeGridDefinition m_gridDef;
    ui::DataGrid* m_grid = nullptr;
    std::map<int, ui::DropDown*> m_dropDowns;
    QLineEdit* m_plotNumber = nullptr;
    RowNumbering m_numbering;
};

}  // namespace kalto::trees
