// The soil, mensuration and vegetation forms' copies: the rows they list
// and the child rows their pastes replace.

#include "copy_paste_fixture.h"

#include "copypaste/CopyState.h"
#include "forms/PlotForm.h"
#include "platform/ui/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace kalto;
using namespace kalto::test;

namespace {

class FormCopy : public CopyPasteTest {
protected:
    void addHorizon(const char* table, const QString& plotNumber, const QString& horizon, double depthUpper, double pH)
    {
        const QString pHColumn = QString::fromLatin1(table) == u"tblOrganicHorizons" ? "pHOrganic" : "pHMineral";
        gUserDatabase->execute(QStringLiteral("INSERT INTO %1 (PlotID, Horizon, DepthUpper, %2) VALUES (?, ?, ?, ?)")
                                   .arg(QString::fromLatin1(table), pHColumn),
                               {plot(plotNumber), horizon, depthUpper, pH});
    }
    void addTree(const QString& plotNumber, int number, const QString& species, double dbh)
    {
        gUserDatabase->execute("INSERT INTO tblMensuration (PlotID, TreeNUM, TreeSpp, DBH, SummaryDataFlag) "
                               "VALUES (?, ?, ?, ?, 1)",
                               {plot(plotNumber), number, species, dbh});
    }
    void addAttribute(qint64 speciesId)
    {
        gUserDatabase->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, 'AF', '1')",
                               {speciesId});
    }
    // "layer species cover" of every species of the plot, by layer and species.
    QStringList species(const QString& plotNumber)
    {
        QStringList all;
        for (const db::Row& r : rows("SELECT l.Layer, s.Species, s.Cover FROM tblVegLayer l JOIN tblVegSpecies s "
                                     "ON s.VegLayerID = l.VegLayerID WHERE l.PlotID = ? ORDER BY l.Layer, s.Species",
                                     {plot(plotNumber)}))
            all << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
        return all;
    }
    int attributes(const QString& plotNumber)
    {
        return gUserDatabase
            ->scalar("SELECT COUNT(*) FROM tblVegExtraInfo e JOIN tblVegSpecies s ON s.VegSpeciesID = e.VegSpeciesID "
                     "JOIN tblVegLayer l ON l.VegLayerID = s.VegLayerID WHERE l.PlotID = ?",
                     {plot(plotNumber)})
            .toInt();
    }
};

// "horizon upper-depth pH" of each horizon of the plot, by key.
QStringList horizons(const char* table, const QString& plotNumber)
{
    const QString pH = QString::fromLatin1(table) == u"tblOrganicHorizons" ? "pHOrganic" : "pHMineral";
    const QString key = QString::fromLatin1(table) == u"tblOrganicHorizons" ? "OrgHrzID" : "MinHrzID";
    QStringList all;
    for (const db::Row& r : gUserDatabase->query(
             QStringLiteral("SELECT Horizon, DepthUpper, %1 FROM %2 WHERE PlotID = ? ORDER BY %3").arg(pH, table, key),
             {gUserDatabase->scalar("SELECT PlotID FROM tblPlotData WHERE PlotNumber = ?", {plotNumber})}))
        all << QStringLiteral("%1 %2 %3").arg(r[0].toString(), r[1].toString(), r[2].toString());
    return all;
}

TEST_F(FormCopy, SoilHorizonsReplaceTheTargetsAndAZeroIsData)
{
    setPlot("S1", "SoilSurveyor", "Cal");
    setPlot("S1", "RootingDepth", 0);
    addHorizon("tblOrganicHorizons", "S1", "Lf", 10, 4.5);
    addHorizon("tblOrganicHorizons", "S1", "Ln", 2, 4.1);
    addHorizon("tblOrganicHorizons", "S1", "Fm", 5, 4.3);
    addHorizon("tblMineralHorizons", "S1", "Ae", 0, 5.5);
    addHorizon("tblMineralHorizons", "S1", "Bf", 8, 6.1);
    for (int i = 0; i < 5; ++i)
        addHorizon("tblOrganicHorizons", "T1", QStringLiteral("O%1").arg(i), i, 3.0);
    addHorizon("tblMineralHorizons", "T1", "Bm", 20, 6.0);
    setPlot("U1", "RootRestrictingDepth", 0);
    const QString mineralOfT1 = snapshot("T1").section(QStringLiteral("--"), 2, 2);
    const qint64 lastKey = gUserDatabase->scalar("SELECT MAX(OrgHrzID) FROM tblOrganicHorizons").toLongLong();

    PlotForm* soil = open(w->cmdSoil(), "frmSoil");
    copy(soil);
    EXPECT_EQ(listed(), QStringList({"MineralHorizons|_Mineral Horizons Table| ",
                                     "OrganicHorizons|_Organic Horizons Table| ", "RootingDepth|Rooting Depth|0",
                                     "SoilSurveyor|Soil Surveyor|Cal"}));
    EXPECT_EQ(copypaste::gCopyPaste.OldID, plot("S1"));
    EXPECT_EQ(copypaste::gCopyPaste.CopyFrom, "Soil");
    EXPECT_TRUE(soil->cmdPaste()->isEnabled());

    find(soil, "T1");
    toggle("MineralHorizons");
    std::vector<ui::ShownBox> shown = pasteOnForm(soil, {ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));
    EXPECT_EQ(horizons("tblOrganicHorizons", "T1"), QStringList({"Lf 10 4.5", "Ln 2 4.1", "Fm 5 4.3"}))
        << "exactly the source's, new keys in the source's order";
    EXPECT_GT(gUserDatabase->scalar("SELECT MIN(OrgHrzID) FROM tblOrganicHorizons WHERE PlotID = ?", {plot("T1")})
                  .toLongLong(),
              lastKey);
    EXPECT_EQ(snapshot("T1").section(QStringLiteral("--"), 2, 2), mineralOfT1) << "the unticked mineral row";
    EXPECT_EQ(horizons("tblOrganicHorizons", "S1").size(), 3) << "the source keeps its horizons";
    EXPECT_EQ(stored("T1", "SoilSurveyor").toString(), "Cal");
    EXPECT_EQ(stored("T1", "RootingDepth").toInt(), 0);
    EXPECT_FALSE(stored("T1", "RootingDepth").isNull());
    ui::DataGrid* organic = soil->findChild<ui::DataGrid*>("grid(0)");
    ASSERT_NE(organic, nullptr);
    QStringList depths;
    for (int r = 0; r < organic->rows(); ++r)
        depths << organic->column("DepthUpper")->cellText(r);
    EXPECT_EQ(depths, QStringList({"2", "5", "10"})) << "listed ascending by upper depth";
    EXPECT_FALSE(soil->cmdPaste()->isEnabled());
    EXPECT_TRUE(soil->lblCopy()->isHidden());
    EXPECT_EQ(window(), nullptr);

    // The mineral horizons carry their pH; a 0 on the target is soil data.
    find(soil, "S1");
    copy(soil);
    find(soil, "U1");
    shown = pasteInWindow({ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0])) << "RootRestrictingDepth 0 is soil data";
    EXPECT_EQ(horizons("tblMineralHorizons", "U1"), QStringList({"Ae 0 5.5", "Bf 8 6.1"}));
}

TEST_F(FormCopy, TheEditMenuSavesTheEntryBeingTypedBeforeItCopies)
{
    const struct {
        const char* what;
        QPushButton* (MdiForm::*button)() const;
        const char* formName;
        const char* box;
        const char* column;
        const char* caption;  // the paste window's Field Name
    } cases[] = {
        {"soil", &MdiForm::cmdSoil, "frmSoil", "txtSurveyor", "SoilSurveyor", "Soil Surveyor"},
        {"mensuration", &MdiForm::cmdMensuration, "frmMensuration", "txtMenSurveyor", "MensurationSurveyor", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setPlot("S1", c.column, "Cal");
        PlotForm* form = open((w->*c.button)(), c.formName);
        ASSERT_NE(form, nullptr);
        auto* box = form->findChild<QLineEdit*>(c.box);
        ASSERT_NE(box, nullptr);
        ASSERT_EQ(box->text(), "Cal");
        activate(box);
        box->setFocus(Qt::MouseFocusReason);
        box->selectAll();
        QTest::keyClicks(box, "Rae");  // no Tab: still being typed
        ASSERT_EQ(stored("S1", c.column).toString(), "Cal");

        copyFromEditMenu(form);
        const QStringList rows = listed();
        const QString column = QString::fromLatin1(c.column);
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const QString& r) {
            return r.section(u'|', 0, 0) == column || r.section(u'|', 2) == "Rae" || r.section(u'|', 2) == "Cal";
        });
        ASSERT_NE(row, rows.end()) << rows.join(u'\n').toStdString();
        EXPECT_EQ(row->section(u'|', 2), "Rae") << "the paste window lists the value typed";
        if (c.caption) {
            EXPECT_EQ(row->section(u'|', 1, 1), c.caption);
        }
        EXPECT_EQ(stored("S1", c.column).toString(), "Rae") << "the entry was saved first";
        copypaste::UnloadPasteWindow();
    }
}

TEST_F(FormCopy, MensurationTreesGoIntoEachPlotPastedWhileTheWindowStaysOpen)
{
    setPlot("S1", "MensurationSurveyor", "Mo");
    addTree("S1", 3, "FD", 31.5);
    addTree("S1", 1, "HW", 12);
    addTree("S1", 2, "CW", 20.2);
    addTree("T1", 1, "PL", 8);
    addTree("T1", 2, "PL", 9);
    const qint64 lastKey = gUserDatabase->scalar("SELECT MAX(MensurationID) FROM tblMensuration").toLongLong();
    const auto trees = [this](const QString& number) {
        QStringList all;
        for (const db::Row& r : rows("SELECT TreeNUM, TreeSpp, DBH, SummaryDataFlag FROM tblMensuration WHERE PlotID = ? "
                                     "ORDER BY MensurationID",
                                     {plot(number)}))
            all << QStringLiteral("%1 %2 %3 %4").arg(r[0].toString(), r[1].toString(), r[2].toString(),
                                                     r[3].isNull() ? QStringLiteral("-") : r[3].toString());
        return all;
    };
    const QStringList pasted{"3 FD 31.5 -", "1 HW 12 -", "2 CW 20.2 -"};

    PlotForm* mensuration = open(w->cmdMensuration(), "frmMensuration");
    copy(mensuration);
    EXPECT_EQ(listed(), QStringList({"MensurationSurveyor|Mensuration Surveyor|Mo", "MensurationDetail|Mensuration Detail| "}))
        << "in the order offered, not sorted";
    EXPECT_EQ(mensuration->lblCopy()->text(), "Copying Data");
    EXPECT_FALSE(mensuration->lblCopy()->isHidden());
    EXPECT_TRUE(mensuration->cmdPaste()->isEnabled());

    find(mensuration, "T1");
    std::vector<ui::ShownBox> shown = pasteInWindow({ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));
    EXPECT_EQ(trees("T1"), pasted) << "the source's numbers in its order, the flag left to its default";
    EXPECT_GT(gUserDatabase->scalar("SELECT MIN(MensurationID) FROM tblMensuration WHERE PlotID = ?", {plot("T1")})
                  .toLongLong(),
              lastKey);
    EXPECT_EQ(stored("T1", "MensurationSurveyor").toString(), "Mo");
    EXPECT_TRUE(mensuration->lblCopy()->isHidden());
    EXPECT_FALSE(mensuration->cmdPaste()->isEnabled());
    ASSERT_NE(window(), nullptr) << "the window stays open";
    EXPECT_EQ(listed().size(), 2);

    find(mensuration, "U1");
    EXPECT_TRUE(pasteInWindow().empty()) << "U1 holds no mensuration data";
    EXPECT_EQ(trees("U1"), pasted);
    EXPECT_EQ(trees("S1"), QStringList({"3 FD 31.5 -1", "1 HW 12 -1", "2 CW 20.2 -1"}));

    setPlot("S1", "MensurationSurveyor", QVariant());
    find(mensuration, "S1");
    copy(mensuration);
    EXPECT_EQ(listed(), QStringList({"MensurationDetail|Mensuration Detail| "})) << "a Null surveyor is not offered";
}

TEST_F(FormCopy, VegetationTreeLayersReplaceOnlyTheTargetsTreeLayers)
{
    setPlot("S1", "StrataCoverTree", 30);
    setPlot("S1", "VegSurveyor", "Vi");
    addSpecies("S1", "1", "FD", 10);
    addAttribute(addSpecies("S1", "A", "PL", 5));
    addSpecies("S1", "4", "SAL", 3);
    addSpecies("S1", "6", "EPILANG", 2);
    addSpecies("S1", "7", "HYLOSPL", 40);
    addAttribute(addSpecies("T1", "2", "HW", 20));
    addSpecies("T1", "B", "RUBUSPE", 1);
    addSpecies("T1", "6", "CORNCAN", 4);
    addSpecies("T1", "7", "PLEUSCH", 10);
    addSpecies("U1", "5", "SAL", 2);

    PlotForm* veg = open(w->cmdVeg(), "frmVeg1");
    copy(veg);
    EXPECT_EQ(listed(), QStringList({"Herb|_Herb Grid| ", "Moss|_Moss Grid| ", "Shrub|_Shrub Grid| ", "Tree|_Tree Grid| ",
                                     "SPPLISTING|SPP Listing|False", "txtTree|Strata Cover Tree|30",
                                     "VEGSURVEYOR|Surveyor|Vi"}));
    EXPECT_EQ(veg->lblCopy()->text(), "Copying Data");
    EXPECT_TRUE(veg->cmdPaste()->isEnabled());

    click(window()->cmdUnSelectAll());
    for (const char* field : {"Tree", "txtTree", "VEGSURVEYOR"})
        toggle(QString::fromLatin1(field));
    find(veg, "T1");
    const std::vector<ui::ShownBox> shown = pasteOnForm(veg, {ui::vbYes});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(isOverwriteQuestion(shown[0]));
    EXPECT_EQ(species("T1"), QStringList({"1 FD 10", "6 CORNCAN 4", "7 PLEUSCH 10", "A PL 5", "B RUBUSPE 1"}));
    EXPECT_EQ(attributes("T1"), 0) << "the replaced layers' attributes are gone, the source's are not carried";
    EXPECT_EQ(attributes("S1"), 1);
    EXPECT_EQ(stored("T1", "StrataCoverTree").toInt(), 30);
    EXPECT_EQ(stored("T1", "VegSurveyor").toString(), "Vi");
    EXPECT_EQ(window(), nullptr);
    EXPECT_TRUE(veg->lblCopy()->isHidden());
    EXPECT_FALSE(veg->cmdPaste()->isEnabled());

    find(veg, "U1");
    copy(veg);
    EXPECT_FALSE(listed().contains("Tree|_Tree Grid| ")) << "a shrub-only plot offers no tree layers";
    EXPECT_TRUE(listed().contains("Shrub|_Shrub Grid| "));
    find(veg, "E1");
    copy(veg);
    EXPECT_EQ(listed(), QStringList({"SPPLISTING|SPP Listing|False"}));
}
}  // namespace
