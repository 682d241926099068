#pragma once
// frmLookups, "Lookup Lists": one code-list table of the system database at a
// time in a grid bound straight to that table, so that rows added here go
// into the installation's system database. Rows may be added, none deleted;
// the window checks no entry of its own and reports the engine's refusal.
// Modal, opened from the Help menu with or without an open database; it is
// released when it closes, so every showing starts at "(select a table)".

#include <QDialog>
#include <QString>

#include <vector>

class QLabel;
class QPushButton;

namespace kalto {

namespace ui {
class DataCombo;
class DataGrid;
}  // namespace ui

namespace tools {

// The chooser's entries after "System tables", with the system table each
// opens by name.
struct LookupList {
    QString entry;
    QString table;
};
const std::vector<LookupList>& LookupListTables();
inline const QString kSystemTablesHeading = QStringLiteral("System tables");
inline const QString kSelectTablePrompt = QStringLiteral("(select a table)");

// A grid column as wide as its caption's text in `font` plus 250 twips.
int CaptionWidthTwips(const QFont& font, const QString& caption);

class frmLookups : public QDialog {
    Q_OBJECT
public:
    explicit frmLookups(QWidget* owner = nullptr);
    ~frmLookups() override;

    ui::DataCombo* dwnLookup() const { return m_chooser; }
    QWidget* Data1() const { return m_data1; }
    QPushButton* cmdReturn() const { return m_return; }
    ui::DataGrid* SSDBGrid1() const { return m_grid; }

    // A pick in the chooser: the list named by its text, or nothing.
    void listPicked();

    // The row being typed, written: false when it was refused (the refusal
    // said why and the row keeps its entries). Closing the window (its
    // frame, Escape, "&Return") and the end of the program run it.
    Q_INVOKABLE bool commitPendingEntry();

public slots:
    void reject() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void placeGrid();

    ui::DataCombo* m_chooser = nullptr;
    QWidget* m_data1 = nullptr;
    QPushButton* m_return = nullptr;
    ui::DataGrid* m_grid = nullptr;
};

// Shows the window modally over `owner`; it is gone when this returns.
void ShowLookupLists(QWidget* owner);

}  // namespace tools
}  // namespace kalto
