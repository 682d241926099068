// The tree and shrub rows of a plot as one query reads them, and the layer
// rows found or made.

#include "forms/vegetation/VegLayers.h"
#include "support/TestInstall.h"

#include <gtest/gtest.h>

using namespace kalto;

namespace {

class VegLayers : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = install.openNewUserDatabase();
        db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Layers', 0)");
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'L1', 0)", {db->lastInsertId()});
        plot = db->lastInsertId();
        layer = veg::EnsureLayer(*db, plot, QStringLiteral("2"));
    }

    test::TestInstall install;
    db::DatabasePtr db;
    qint64 plot = 0;
    qint64 layer = 0;
};

}  // namespace

// The row text of the tree and shrub grid, and the one query behind it.
TEST_F(VegLayers, TreeShrubRowsComeFromOneQueryInCodeOrder)
{
    const qint64 a1 = veg::EnsureLayer(*db, plot, QStringLiteral("1"));
    const qint64 b = veg::EnsureLayer(*db, plot, QStringLiteral("b"));  // a code stored in lower case
    const qint64 herb = veg::EnsureLayer(*db, plot, QStringLiteral("6"));
    EXPECT_EQ(veg::EnsureLayer(*db, plot, QStringLiteral("2")), layer) << "the layer row is found, not made again";
    const auto add = [&](qint64 layerId, const char* code, const QVariant& cover) {
        db->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)", {layerId, QString::fromLatin1(code), cover});
        return db->lastInsertId();
    };
    add(a1, "PINUCON", 12.5);
    add(layer, "PINUCON", 30);
    const qint64 shrub = add(b, "ACERCIR", 4);
    add(layer, "ALNUVIR", QVariant());
    add(herb, "CORNCAN", 50);  // not a tree or shrub layer
    db->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, 'DS', '1')", {shrub});
    QStringList texts;
    for (const veg::TreeShrubRow& row : veg::ReadTreeShrubRows(*db, plot))
        texts << veg::TreeShrubRowText(row);
    EXPECT_EQ(texts.join(QStringLiteral(" | ")).toStdString(),
              "ACERCIR:::::::4:Y | ALNUVIR::::::: | PINUCON:12.5:30:::::");
}
