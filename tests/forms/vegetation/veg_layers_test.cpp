// Renaming a species within a layer row, which the tree and shrub grid and
// the species rename share: in place when the layer lacks the new code
// (the row keeps its key, cover and attributes), merged when it holds it
// (covers added, the attributes the new row lacks carried over).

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
    qint64 addSpecies(const QString& code, const QVariant& cover, const QStringList& attributes)
    {
        db->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)", {layer, code, cover});
        const qint64 row = db->lastInsertId();
        for (const QString& a : attributes) {
            const QStringList parts = a.split(u'=');
            db->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, ?, ?)",
                        {row, parts[0], parts[1]});
        }
        return row;
    }
    // The layer as "CODE=cover[attr=value,...]" per row, in code order.
    std::string contents()
    {
        QStringList rows;
        for (const db::Row& r : db->query("SELECT VegSpeciesID, Species, Cover FROM tblVegSpecies WHERE VegLayerID = ? ORDER BY Species",
                                          {layer})) {
            QStringList attributes;
            for (const db::Row& a : db->query("SELECT VegExtraInfoCode, ValueCode FROM tblVegExtraInfo WHERE VegSpeciesID = ?"
                                              " ORDER BY VegExtraInfoCode",
                                              {r[0]}))
                attributes << a[0].toString() + u'=' + a[1].toString();
            rows << r[1].toString() + u'=' + (r[2].isNull() ? QStringLiteral("null") : r[2].toString()) + u'[' +
                        attributes.join(u',') + u']';
        }
        return rows.join(QStringLiteral(" | ")).toStdString();
    }

    test::TestInstall install;
    db::DatabasePtr db;
    qint64 plot = 0;
    qint64 layer = 0;
};

}  // namespace

TEST_F(VegLayers, RenameInPlaceOrMerged)
{
    struct Case {
        const char* what;
        std::vector<std::tuple<QString, QVariant, QStringList>> rows;
        QString from;
        QString to;
        const char* expected;
    };
    const Case cases[] = {
        {"only the old code: renamed in place",
         {{"PINUCON", 60, {"DS=1"}}, {"ABIELAS", 5, {}}}, "PINUCON", "PICEGLA",
         "ABIELAS=5[] | PICEGLA=60[DS=1]"},
        {"both codes: covers added, attributes joined, the new row's value kept",
         {{"PINUCON", 60, {"DS=1", "PV=2"}}, {"PICEGLA", 70, {"PV=9", "SC=3"}}}, "PINUCON", "PICEGLA",
         "PICEGLA=130[DS=1,PV=9,SC=3]"},
        {"a code differing in letter case only is written anew",
         {{"pinucon", 10, {"DS=1"}}}, "pinucon", "PINUCON", "PINUCON=10[DS=1]"},
        {"both without a cover",
         {{"PINUCON", QVariant(), {}}, {"PICEGLA", QVariant(), {}}}, "PINUCON", "PICEGLA", "PICEGLA=null[]"},
        {"an apostrophe in a code", {{"O'KAY", 4, {}}}, "O'KAY", "D'ACCORD", "D'ACCORD=4[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->execute("DELETE FROM tblVegSpecies");
        for (const auto& [code, cover, attributes] : c.rows)
            addSpecies(code, cover, attributes);
        veg::RenameSpeciesInLayer(*db, layer, c.from, c.to);
        EXPECT_EQ(contents(), c.expected);
    }
}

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
