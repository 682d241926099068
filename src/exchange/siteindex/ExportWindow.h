#pragma once
// frmExport: the trees of the open project, or of every project, listed as
// the site-index program reads them, and written to its tree file.

#include "exchange/siteindex/ChildWindow.h"
#include "platform/db/Database.h"

class QPushButton;

namespace kalto {
namespace ui {
class DataGrid;
}

namespace exchange {

inline const QString kExportFormName = QStringLiteral("frmExport");
inline const QString kTreeListCaption =
    QStringLiteral("Bramtor: MensurationID is required to import Site Index back into Project");

class frmExport : public SiteIndexChild {
    Q_OBJECT
public:
    frmExport();

    QPushButton* cmdExport() const { return m_export; }
    QPushButton* cmdReturn() const { return m_return; }
    ui::DataGrid* SSDBGrid1() const { return m_grid; }

    // Fills the work table and the grid: every project's trees, or the open
    // project's. False when it failed (said).
    bool CreateGrid(bool allProjects);
    // "&Export": asks for the file and writes it. After a gathering that
    // failed there is no list: nothing is asked or written, and that is said.
    void exportClicked();
    void Export2Bramtor();
    // "&Return".
    void returnClicked();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    QPushButton* m_export;
    QPushButton* m_return;
    ui::DataGrid* m_grid;
    // The connection whose work table holds the list the grid shows; none
    // until a gathering has succeeded.
    db::DatabasePtr m_listedFrom;
};

// A fresh window with that caption, shown and filled (any window still up
// goes first).
frmExport* OpenTreeExport(const QString& caption, bool allProjects);
frmExport* LoadedTreeExport();

}  // namespace exchange
}  // namespace kalto
