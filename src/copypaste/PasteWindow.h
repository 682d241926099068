#pragma once
// frmCopyPaste, "Paste Form": the window that lists what the last Copy Form
// took, one row per item, each with its "Include" tick. It is a top-level
// window of its own beside the main window, shown without waiting, so the
// user can move the data form to the target plot and press "Paste" (or the
// form's "Paste Form"). Only the ticks can be changed: a paste writes the
// values the copy captured.
//
// The window is made, hidden and empty, by the first touch (PasteWindow());
// "Close" and the window's close box unload it with its rows.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

class QPushButton;

namespace kalto::ui {
class DataGrid;
}

namespace kalto::copypaste {

// One row of the paste window.
struct CopyRow {
    QString field;      // the key: the plot column pasted into, or a group of child rows
    QString fieldName;  // the caption shown
    QString value;      // the copied text; " " for a group of child rows
    bool include = true;
};

inline const QString kPasteWindowName = QStringLiteral("frmCopyPaste");
// What a screen reader hears when the window goes.
inline const QString kPasteWindowClosedNotice = QStringLiteral("The Paste Form window is closed.");

class frmCopyPaste : public QWidget {
    Q_OBJECT
public:
    frmCopyPaste();
    ~frmCopyPaste() override;

    ui::DataGrid* grd() const { return m_grid; }
    QPushButton* cmdSelectAll() const { return m_selectAll; }
    QPushButton* cmdUnSelectAll() const { return m_unSelectAll; }
    QPushButton* cmdClose() const { return m_close; }
    QPushButton* cmdPaste() const { return m_paste; }

    // Empties the grid.
    void clearRows();
    // Puts the rows into the grid after those it holds, cell by cell (a value
    // holding a TAB stays one cell), with the grid's redraw off meanwhile.
    void addRows(const std::vector<CopyRow>& rows);
    // Every row as the grid holds it, a tick being changed taken first.
    std::vector<CopyRow> rows();

    // "Select All" and "Un-Select All".
    void setAllIncluded(bool include);

    // The form the window serves (the one copied, where the paste goes):
    // its captions name the rows to a screen reader, and its window hears
    // the paste window's closing.
    void serve(const QWidget* form) { m_form = form; }
    const QWidget* servedForm() const { return m_form; }
    // The field of a row as a screen reader hears it: the caption of the
    // form's box that the row's key names (its field or the box itself),
    // else the row's own caption (without its leading "_").
    QString spokenField(int row) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ui::DataGrid* m_grid = nullptr;
    QPushButton* m_selectAll = nullptr;
    QPushButton* m_unSelectAll = nullptr;
    QPushButton* m_close = nullptr;
    QPushButton* m_paste = nullptr;
    const CopyRow* m_adding = nullptr;  // the row addRows is putting in
    QPointer<const QWidget> m_form;
};

// The window, made hidden and empty when there is none.
frmCopyPaste* PasteWindow();
// The window only when it exists.
frmCopyPaste* LoadedPasteWindow();
// Unloads the window: its rows are gone, and every form's "Paste Form" greyed.
void UnloadPasteWindow();
// The user closes the window ("Close", its close box): it is unloaded, and
// a screen reader hears so in the window the keys go back to.
void ClosePasteWindow();
// Makes the window visible (it stays open if it is) beside `form`, the form
// it serves: a window that is shown already stays where it is unless it
// covers the form.
void ShowPasteWindow(const QWidget* form);

// The pastes that "Paste" runs, by the copy key of the form (gCopyPaste.CopyFrom,
// compared exactly). "Paste" does nothing for a key with none, as before the
// first copy of the run.
void RegisterPaste(const QString& copyKey, std::function<void()> paste);
// "Paste": the paste registered for gCopyPaste.CopyFrom.
void PasteByCopyKey();

}  // namespace kalto::copypaste
