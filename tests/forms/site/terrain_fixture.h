#pragma once
// The terrain builder with its two openers, wired as the program wires them
// (ConnectTerrainWindows): stand-ins for the soil form ("frmSoil", full
// plots) and page 1 of the ground inspection form ("frmORLANTI", ground
// inspection plots), each with the three locked string boxes inside its
// scrolled frame Frame1 and a "&Build Terrain" button that opens the builder
// as those forms do. The frame's fixture gives the project its 12 full
// plots; three ground inspection plots G01 to G03 are added here.

#include "forms/frame_test_form.h"
#include "forms/site/TerrainBuilder.h"

#include <QPointer>

#include <array>

namespace kalto::test {

class TerrainOpenerForm : public PlotForm {
    Q_OBJECT
public:
    explicit TerrainOpenerForm(const PlotFormDefinition& definition, site::TerrainCaller caller);

    QWidget* Frame1;
    std::array<QLineEdit*, 3> txtTerrain{};
    QPushButton* cmdBuildTerrain;

protected:
    void readOwnFields(bool hasRow) override;
};

class TerrainTest : public FrameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The opener on the plot, then its "&Build Terrain"; the builder once its
    // code lists are filled.
    site::TerrainBuilder* openFromSoil(const QString& plotNumber);
    site::TerrainBuilder* openFromPage(const QString& plotNumber);
    TerrainOpenerForm* soilForm() const;
    TerrainOpenerForm* page() const;

    // Drops the combo's list and clicks the row whose code is `code`.
    static void pick(ui::DataCombo* combo, const QString& code);
    // The codes a combo offers, in order.
    static QStringList codes(const ui::DataCombo* combo);
    // Clicks a check box on its box (which stands right of its caption).
    static void clickCheck(QCheckBox* box);
    // Presses the access key of a button, as Alt+letter does.
    static void accessKey(QWidget* window, char letter);
    // Every column of a plot row, by name.
    QVariantMap row(const QString& plotNumber);

    QPointer<site::TerrainBuilder> builder;

private:
    site::TerrainBuilder* openFrom(const QString& formName, const db::RecordsetPtr& plots, const QString& plotNumber);
};

}  // namespace kalto::test
