#pragma once
// frmUpgrade, "Upgrade from Kalto 2.2": walks the user through the staged
// release-2.2 values the load could not take as they stand, one field
// requirement a press of "&Next", in a grid bound to the staging table; a
// requirement without rows at fault is passed over. The last press asks
// whether to bring the data in and loads it (Release22Load.h).
//
// Whichever way the window closes (Cancel, "&Finished", No, the close box)
// the links to the file go: they point at a working copy that goes with the
// import.

#include "platform/db/Database.h"
#include "platform/db/JetFile.h"

#include <QDialog>
#include <QString>

class QLabel;
class QListWidget;
class QPushButton;

namespace kalto::ui {
class DataGrid;
}

namespace kalto::exchange {

// "Auto Fix Date": a date of exactly 8 characters read as DD/MM/YY becomes
// MM/DD/YYYY, years 00 to 02 in 2000 and 03 to 99 in 1903 to 1999. Any
// other value, and one whose last two characters are no number, is
// returned as it is.
QString AutoFixDate(const QString& value);

// The window's size, in twips.
inline constexpr int kUpgradeWidth = 8505;
inline constexpr int kUpgradeHeight = 4665;

class frmUpgrade : public QDialog {
    Q_OBJECT
public:
    explicit frmUpgrade(db::DatabasePtr database, QWidget* parent = nullptr);

    int currentStep() const { return m_step; }
    // True once the load has kept the staged rows.
    bool loaded() const { return m_loaded; }

    // The file the staged rows came from, and the values its reader could
    // not read (stored as Null), per table of the file: both are named to
    // the user when the load reports.
    void setSource(const QString& file, const db::JetValuesEmptied& emptied);

    // "&Next": runs from the current step to the first that shows rows, or
    // to the final question.
    void cmdNext_Click();
    // "&Cancel" / "&Finished".
    void cmdCancel_Click();
    // "Auto Fix Date".
    void cmdFlipDate_Click();
    // The load, with its progress in Label1.
    void ImportK2Data();

    struct Step;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void done(int result) override;

private:
    // Runs one step: true when it stopped the press.
    bool runStep(const Step& step);
    void bindGrid(const QString& table, const QString& sql);
    void onBeforeColUpdate(int col, bool& cancel);
    void onAfterColUpdate(int col);
    void finalQuestion();
    // Label1's text, and its accessible name with it.
    void showLabel(const QString& text);
    // Says the load did not happen and leaves only Cancel to press.
    void notImported();

    db::DatabasePtr m_db;
    QString m_file;
    db::JetValuesEmptied m_emptied;
    int m_step = 0;
    bool m_introShown = false;
    bool m_loaded = false;
    QLabel* m_label;
    QPushButton* m_cancel;
    QPushButton* m_next;
    QPushButton* m_flipDate;
    QListWidget* m_intro;
    ui::DataGrid* m_grid;
};

}  // namespace kalto::exchange
