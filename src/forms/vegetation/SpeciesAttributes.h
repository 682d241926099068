#pragma once
// frmVegAttributes, "Vegetation Attributes": the attributes of one species
// in one vegetation layer of the plot (tblVegExtraInfo rows, each a
// two-letter type with a numeric value). Opened from the Attr button of the
// vegetation form's grids: for a herb or moss row directly, for a tree and
// shrub row once the user chose one of its layers A1 to B2. The vegetation
// form is disabled while it is up and always enabled again when it goes,
// however it goes; on the way it tells the opener whether the species now
// has attributes, for the row's Attr flag.

#include "shell/UtilitiesMenu.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>

class QGroupBox;
class QPushButton;
class QRadioButton;

namespace kalto {

class PlotHold;

namespace ui {
class DataGrid;
class DropDown;
}  // namespace ui

namespace veg {

// The layers a vegetation attribute belongs to: 1 to 5 the tree and shrub
// sublayers A1 to B2, 6 the herb layer, 7 the moss layer.
inline constexpr int kAttributeHerbLayer = 6;
inline constexpr int kAttributeMossLayer = 7;
inline constexpr int kAttributeSublayers = 5;

// Tells the opener, as the dialog closes, whether the species has attributes.
using AttributesReturned = std::function<void(bool hasAttributes)>;

class frmVegAttributes : public QDialog {
    Q_OBJECT
public:
    // `vegForm` is disabled from now until the dialog goes.
    frmVegAttributes(QWidget* vegForm, qint64 plotId, AttributesReturned returned);
    ~frmVegAttributes() override;

    // The herb (6) or moss (7) row `speciesRow`: its attributes at once.
    void openForLayerRow(qint64 speciesRow, const QString& species, int layer);
    // A tree and shrub row: the user chooses one of the sublayers in which
    // the row has a cover (layersWithCover: A1, A2, A3, B1, B2).
    void openForTreeShrubRow(const QString& species, const std::array<bool, kAttributeSublayers>& layersWithCover);

    // The grid shows the attributes of that tblVegSpecies row.
    void LoadAttributes(qint64 speciesRow);
    int attributeLayer() const { return m_layer; }

    QGroupBox* Frame1() const { return m_frame; }
    QRadioButton* Option1(int index) const { return m_options[size_t(index)]; }  // 0 to 5
    ui::DataGrid* SSDBGrid1() const { return m_grid; }
    ui::DropDown* ddwnType() const { return m_ddwnType; }
    ui::DropDown* ddwnValue() const { return m_ddwnValue; }
    QPushButton* cmdReturn() const { return m_cmdReturn; }

protected:
    void done(int result) override;

private:
    void buildControls();
    void fillTypes(bool moss);
    void chooseLayer(int option);
    void columnUpdate(int col, const QVariant& oldValue, bool& cancel);
    void fillValues();
    bool hasAttributes() const;

    QPointer<QWidget> m_vegForm;
    qint64 m_plotId = 0;
    AttributesReturned m_returned;
    QString m_species;
    qint64 m_speciesRow = 0;
    int m_layer = 0;
    bool m_choosingLayer = false;
    bool m_closed = false;
    bool m_leavingProject = false;  // the open project changed: the dialog goes whatever it holds
    bool m_rowRefused = false;      // the row as it stands was refused and said so

    QGroupBox* m_frame = nullptr;
    std::array<QRadioButton*, kAttributeSublayers + 1> m_options{};
    ui::DataGrid* m_grid = nullptr;
    ui::DropDown* m_ddwnType = nullptr;
    ui::DropDown* m_ddwnValue = nullptr;
    QPushButton* m_cmdReturn = nullptr;
    UtilitiesMenuHold m_utilities;
    // The vegetation form's plot stays the one shown while the dialog is up.
    std::unique_ptr<PlotHold> m_plotHold;
};

// The two openings. The dialog shows modeless and deletes itself when it
// closes; `returned` runs before the vegetation form is enabled again.
frmVegAttributes* ShowAttributesForLayerRow(QWidget* vegForm, qint64 plotId, qint64 speciesRow, const QString& species,
                                            int layer, AttributesReturned returned);
frmVegAttributes* ShowAttributesForTreeShrubRow(QWidget* vegForm, qint64 plotId, const QString& species,
                                                const std::array<bool, kAttributeSublayers>& layersWithCover,
                                                AttributesReturned returned);

}  // namespace veg
}  // namespace kalto
