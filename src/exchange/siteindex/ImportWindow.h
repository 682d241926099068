#pragma once
// frmImport, "Kalto 5 Importing Tool": the site indices of the site-index
// program's result file read in (Step 1) and written into the trees
// (Step 2); the window also carries the buttons and options of the card
// imports, which the main window's "I&mport Site Index" hides.

#include "exchange/siteindex/ChildWindow.h"
#include "exchange/siteindex/ResultFile.h"
#include "platform/db/Database.h"

#include <functional>

class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;

namespace kalto {
namespace ui {
class DataGrid;
}

namespace exchange {

inline const QString kImportFormName = QStringLiteral("frmImport");
// The design size, in twips: every control stands inside it.
inline constexpr int kImportWidth = 10800;
inline constexpr int kImportHeight = 7200;
// The colour of the style "Blue" that marks the chosen site index.
inline const QColor kBlueStyle(150, 170, 255);

class frmImport;

// The card imports the window's buttons start, filled in by the program's
// wiring; empty, the buttons start nothing.
struct CardImports {
    std::function<void(frmImport& window)> importEnv;
    std::function<void(frmImport& window)> importVeg;
};
CardImports& cardImports();

class frmImport : public SiteIndexChild {
    Q_OBJECT
public:
    frmImport();
    ~frmImport() override;

    QLabel* Label(int index) const;  // 2 "Project in use:", 3 the project's name
    QPushButton* cmdBramtor() const { return m_step1; }
    QPushButton* cmdFinish() const { return m_step2; }
    QGroupBox* Frame1(int index) const { return m_frames[index]; }
    QRadioButton* opt2Card() const { return m_cardTypes[0]; }
    QRadioButton* opt4Card() const { return m_cardTypes[1]; }
    QRadioButton* optValidateSppOn() const { return m_validation[0]; }
    QRadioButton* optValidateSppOff() const { return m_validation[1]; }
    QPushButton* cmdBtn(int index) const;  // 0 "Import &Veg ZORP", 1 "Import &Env ZORP", 5 "&Main Menu"
    ui::DataGrid* SSDBGrid1() const { return m_incoming; }
    ui::DataGrid* SSDBGrid2() const { return m_errors; }

    // Set by a card import that reached its end: "&Main Menu" reads the
    // project's plots again.
    bool mDataImported = false;

    // The buttons.
    void cmdBtnClick(int index);
    void cmdBramtorClick();  // Step 1
    void cmdFinishClick();   // Step 2

    // The card buttons and option frames hidden: the site-index import alone.
    void offerSiteIndexOnly();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void placeControls();
    void bindGrids();
    void markChosenSiteIndex();

    QLabel* m_labels[2] = {};
    QPushButton* m_step1;
    QPushButton* m_step2;
    QGroupBox* m_frames[2] = {};
    QRadioButton* m_cardTypes[2] = {};
    QRadioButton* m_validation[2] = {};
    QPushButton* m_buttons[3] = {};  // cmdBtn(0), cmdBtn(1), cmdBtn(5)
    ui::DataGrid* m_incoming;
    ui::DataGrid* m_errors;
    db::DatabasePtr m_database;  // where the window's own tables live
    ResultTables m_tables;
    bool m_updated = false;  // Step 2 ran: it stays off
};

// Shows the window, loaded afresh when none is up.
frmImport* OpenSiteIndexImport();
frmImport* LoadedSiteIndexImport();

}  // namespace exchange
}  // namespace kalto
