#pragma once
// frmBuildMapUnit, "Build a Map Unit": the user composes a plot's ecosystem
// classification step by step from the classification-unit list: forest
// region, zone, subzone and site series, a site association for the
// unclassified site series "00", up to two atypical site modifiers, a
// structural stage and a typed map unit. The locked symbol box follows the
// choice. New associations are added to the list by "&Save". OK writes the
// unit into the caller's plot row and then into the caller's boxes; Cancel
// writes nothing.
//
// Each list below the region is read when its combo gets the focus, with
// the levels above as they stand then. Changing a level empties the levels
// below it. Three flags tell the combos' change handling what is going on:
// the activation filling them from the plot, a pick from a list, and Save.

#include "forms/site/MapUnitList.h"
#include "forms/site/SiteDialogCaller.h"
#include "shell/MdiForm.h"
#include "shell/UtilitiesMenu.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

namespace kalto::ui {
class DataCombo;
}

namespace kalto::site {

class frmBuildMapUnit : public QDialog {
    Q_OBJECT
public:
    explicit frmBuildMapUnit(SiteDialogCaller caller, QWidget* parent = nullptr);
    ~frmBuildMapUnit() override;

    // The caller marker: "frmSite1" or "frmORLANTI".
    QString Tag() const { return m_caller.marker; }

    // 1 region, 2 zone, 3 subzone, 4 site series, 7 and 0 the site
    // modifiers, 5 structural stage, 6 site association.
    ui::DataCombo* SSDBCombo1(int index) const;
    // 0 new description, 1 new symbol, 2 the unit's symbol (locked), 3 map unit.
    QLineEdit* Text1(int index) const;
    // 0 "&Reset", 2 "&Cancel", 4 "&Add New", 6 "Show &Help".
    QPushButton* Command1(int index) const;
    QPushButton* cmdSave() const { return m_save; }
    QPushButton* cmdOK() const { return m_ok; }
    QWidget* picSSS() const { return m_picSSS; }
    QGroupBox* fraSSSNew() const { return m_fraSSSNew; }
    QListWidget* List1() const { return m_help; }
    QTimer* Timer1() const { return m_timer; }

    // Escape is Cancel.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum Combo { kModifier2 = 0, kRegion = 1, kZone = 2, kSubzone = 3, kSiteSeries = 4, kStructuralStage = 5,
                 kAssociation = 6, kModifier1 = 7 };

    void build();
    ui::DataCombo* combo(int index) const { return m_combos[size_t(index)]; }
    QString text(int index) const;
    void setText(int index, const QString& text);
    MapUnitKey unit() const;

    // Activation, also run by Reset.
    void activate();
    void ReadGlobalRec();
    void fillFixedLists();

    // The lists read on focus.
    bool levelsChosen(bool siteSeries);
    void LoadZone();
    void LoadSubZone();
    void LoadSiteSeries();
    void LoadSiteAssociations();
    void loadList(int index, const QStringList& fixedRows, const std::function<QStringList(db::Database&)>& read);

    // The combos' events.
    void comboGotFocus(int index);
    bool comboLostFocus(int index);
    void comboPicked(int index);
    void comboChanged(int index);
    void unclassifiedLookup();
    void GetMapUnit();

    // The new-association frame and the buttons.
    void addNew();
    void descriptionLeft();
    bool symbolLeft();
    void save();
    void SaveNewAssociation();
    void ok();
    bool Save2Site();
    void cancel();
    void reset();
    void showHelp();
    // The entry of the control holding the focus, taken as its loss of
    // focus takes it; false when it was refused.
    bool commitFocused();
    // Whether the focus is going to "&Cancel", which needs no entry checked.
    bool leavingForCancel() const;

    SiteDialogCaller m_caller;
    std::array<ui::DataCombo*, 8> m_combos{};
    // Each combo's text before its latest change.
    std::array<QString, 8> m_previous{};
    std::array<QLineEdit*, 4> m_text{};
    QWidget* m_picSSS = nullptr;
    QGroupBox* m_fraSSSNew = nullptr;
    QPushButton* m_addNew = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_helpButton = nullptr;
    QListWidget* m_help = nullptr;
    QTimer* m_timer = nullptr;
    std::optional<UtilitiesMenuHold> m_utilities;

    bool m_loadingRecord = false;
    bool m_savingAssociation = false;
    bool m_pickingEntry = false;
};

// Shows the builder for the caller and waits until OK or Cancel closes it.
void ShowMapUnitBuilder(const SiteDialogCaller& caller);

}  // namespace kalto::site
