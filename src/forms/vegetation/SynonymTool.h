#pragma once
// frmSynonym, the "Synonym Tool": finds a species of the system species list
// by a code or a name, current or superseded, and shows it with the old codes
// merged into it. Six searches run in turn (new code, old code, new and old
// scientific name, new and old common name); the first that finds anything
// wins. Species that users added to the list are never found.
//
// Browse mode (the vegetation form, ground-inspection page 1) only shows.
// Rename mode (the editing dialog's species rename) searches for the code
// handed over at once and answers with the code the user accepts.
//
// Search texts: "*" and "?" stand for any run of characters and any one
// character in the name searches; every other character, "%", "_", "[" and
// "]" included, stands for itself. Every value is bound, never spliced into
// the statements.

#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QString>
#include <QVariant>

#include <array>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace kalto {

namespace ui {
class DataGrid;
}

namespace veg {

// The caller's tags.
inline const QString kSynonymFromVegForm = QStringLiteral("RunFromVegForm");
inline const QString kSynonymFromGroundInspection = QStringLiteral("RunFromOrlantiForm");
inline const QString kSynonymFromRenameSpecies = QStringLiteral("RunFromRenameSpecies");

// The vegetation layers a life form belongs to, as the tool shows them; an
// empty text gives an empty one.
QString LifeformLayers(const QString& lifeform);

// A search text as a LIKE pattern (escape character "\") finding it anywhere.
QString SynonymLikePattern(const QString& text);

class frmSynonym : public QDialog {
    Q_OBJECT
public:
    static constexpr int kSearchCount = 6;

    // The tool as a caller opens it: `tag` chooses the mode; in rename mode
    // `code` is searched for as soon as the tool shows.
    explicit frmSynonym(const QString& tag, const QString& code = QString(), QWidget* parent = nullptr);
    ~frmSynonym() override;

    bool renameMode() const { return m_tag == kSynonymFromRenameSpecies; }
    // The code "&Accept" handed back; empty otherwise.
    QString acceptedCode() const { return m_accepted; }

    // Runs the six searches for the search box's text.
    void search();
    // The hit list: its size and the shown hit (0-based; -1 when none).
    int hitCount() const { return int(m_hits.size()); }
    int hitPosition() const { return m_position; }
    void showHit(int position);

    // Controls.
    QLabel* Label1(int index) const;  // 0, 4 to 15
    QLineEdit* txtEnterName() const { return m_enterName; }
    QPushButton* cmdSearch() const { return m_cmdSearch; }
    QFrame* Frame1() const { return m_frame; }
    QLineEdit* txtNewCode() const { return m_boxes[0]; }
    QLineEdit* txtScience() const { return m_boxes[1]; }
    QLineEdit* txtCommon() const { return m_boxes[2]; }
    QLineEdit* txtLifeform() const { return m_boxes[3]; }
    QLineEdit* txtLayers() const { return m_layers; }
    QWidget* Data1() const { return m_data1; }
    QLabel* Data1Caption() const { return m_data1Caption; }
    QToolButton* Data1Button(int index) const { return m_navigate[size_t(index)]; }  // first, previous, next, last
    QPushButton* cmdBtn(int index) const { return m_cmdBtn[size_t(index)]; }
    ui::DataGrid* grdOldCodes() const { return m_oldCodes; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Hit {
        QString code, latinName, commonName;
        QVariant lifeform;
    };

    void buildControls();
    void placeGrid();
    void setNavigation(bool on);
    void fillOldCodes(const QString& code);
    void oneGridRow(const QString& text);
    void finish(const QString& code);

    QString m_tag;
    QString m_accepted;
    bool m_activated = false;
    std::vector<Hit> m_hits;
    int m_position = -1;

    QLabel* m_searchFor = nullptr;
    std::array<QLabel*, kSearchCount> m_captions{};
    std::array<QLabel*, kSearchCount> m_markers{};
    QLineEdit* m_enterName = nullptr;
    QPushButton* m_cmdSearch = nullptr;
    QFrame* m_frame = nullptr;
    std::array<QLineEdit*, 4> m_boxes{};
    QLineEdit* m_layers = nullptr;
    QWidget* m_data1 = nullptr;
    QLabel* m_data1Caption = nullptr;
    std::array<QToolButton*, 4> m_navigate{};
    std::array<QPushButton*, 2> m_cmdBtn{};
    ui::DataGrid* m_oldCodes = nullptr;
    UtilitiesMenuHold m_utilities;
};

// Browse mode, modal, for the vegetation form or ground-inspection page 1.
void ShowSynonymTool(const QString& tag, QWidget* parent = nullptr);
// Rename mode, modal: the code the user accepted for `code`; empty when the
// tool found nothing or was left without accepting.
QString LookUpSynonym(const QString& code, QWidget* parent = nullptr);

}  // namespace veg
}  // namespace kalto
