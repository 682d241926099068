#pragma once
// frmNotes: edits a form's notes, or a grid's comment cell, in a larger box
// and gives the text back to its caller whenever it closes (Escape and the
// close box included).
//
//   frmNotes()->Text(0)->setPlainText(notes);         // the caller is active
//   frmNotes()->Text(1)->setPlainText("Comments");     // for a grid cell
//   frmNotes()->exec();                                // text is back now
//
// The window takes its caller, and whether the caller's active control is a
// grid, when it is made. A grid receives the text in its current row's cell
// of the column named (not captioned) by Text(1); the grid writes the row
// when the user leaves it.

#include "shell/MdiForm.h"
#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QPlainTextEdit>
#include <QPointer>
#include <optional>

namespace kalto {

namespace ui {
class DataGrid;
}

class NotesForm : public QDialog {
    Q_OBJECT
public:
    // The caller is the active form when none is given.
    explicit NotesForm(QWidget* caller = nullptr);
    ~NotesForm() override;

    QPlainTextEdit* Text(int index) const { return index == 0 ? m_notes : m_column; }
    QWidget* caller() const { return m_caller; }
    bool callerOnGrid() const { return m_onGrid; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void writeBack();

    QPlainTextEdit* m_notes;
    QPlainTextEdit* m_column;
    QPointer<QWidget> m_caller;
    QPointer<ui::DataGrid> m_grid;
    bool m_onGrid = false;
    std::optional<UtilitiesMenuHold> m_utilities;
    bool m_written = false;
};

// The notes window, made on first use with the active form as its caller.
NotesForm* frmNotes();
bool frmNotesLoaded();

}  // namespace kalto
