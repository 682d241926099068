#pragma once
// The real Vegetation form on the frame's fixture: a project of 12 plots (P01
// to P11 and O'Hara) in a fresh user database, the system species lists with
// two species a crew added (PINUCON, a tree, and AB'C, a herb), the
// vegetation validation switch ON, the main window and a stand-in for the
// validation tool.

#include "forms/frame_test_form.h"
#include "forms/vegetation/VegForm.h"

#include <QString>
#include <QStringList>

namespace kalto::test {

class VegFormTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens frmVeg1 as a switch button does and lets its lists fill.
    veg::VegForm* openVeg();
    // Clicks ">" until the form shows the plot.
    bool showPlot(const QString& plotNumber);

    // The database: the plot's layer codes (one per row, in order), and
    // its species of a layer as "CODE=cover" in code order.
    QStringList layers(const QString& plotNumber);
    QStringList species(const QString& plotNumber, const QString& layer);
    qint64 addSpecies(const QString& plotNumber, const QString& layer, const QString& code, const QVariant& cover);
    void addAttribute(qint64 speciesRow, const QString& code = QStringLiteral("DS"));
    // Every row of the tree and shrub grid as its text (cells joined by ':').
    QStringList treeShrubRows() const;
    QStringList layerRows(int index) const;

    veg::VegForm* veg = nullptr;
};

}  // namespace kalto::test
