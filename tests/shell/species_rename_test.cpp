// Renaming a species within a layer row, which the tree and shrub grid and
// the species rename share: in place when the layer lacks the new code
// (the row keeps its key, cover and attributes), merged when it holds it
// (covers added, the attributes the new row lacks carried over).

#include "shell/SpeciesRename.h"
#include "support/TestInstall.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

using namespace kalto;

namespace {

// Builds one project, plot and layer in a new database; the tests fill that layer with
// addSpecies() and read it back as one line of text with contents().
class SpeciesRename : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = install.openNewUserDatabase();
        db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Layers', 0)");
        // Each insert takes its parent's key from the insert just before it, so the order of these
        // statements matters.
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'L1', 0)", {db->lastInsertId()});
        db->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, '2')", {db->lastInsertId()});
        layer = db->lastInsertId();
    }
    // Adds a species row with its attributes and returns the row's key. An attribute is written as
    // "code=value", so "DS=1" is stored as code DS with value 1; the equals sign is required, as
    // both parts are read without a check.
    qint64 addSpecies(const QString& code, const QVariant& cover, const QStringList& attributes)
    {
        db->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)", {layer, code, cover});
        // Kept before the loop, whose own inserts change the last id.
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
        // Sorted by code and not by key, so the text does not depend on which row was added first.
        for (const db::Row& r : db->query("SELECT VegSpeciesID, Species, Cover FROM tblVegSpecies WHERE VegLayerID = ? ORDER BY Species",
                                          {layer})) {
            QStringList attributes;
            for (const db::Row& a : db->query("SELECT VegExtraInfoCode, ValueCode FROM tblVegExtraInfo WHERE VegSpeciesID = ?"
                                              " ORDER BY VegExtraInfoCode",
                                              {r[0]}))
                attributes << a[0].toString() + u'=' + a[1].toString();
            // A missing cover is spelled out as "null", which keeps it apart from a cover of 0.
            rows << r[1].toString() + u'=' + (r[2].isNull() ? QStringLiteral("null") : r[2].toString()) + u'[' +
                        attributes.join(u',') + u']';
        }
        return rows.join(QStringLiteral(" | ")).toStdString();
    }

    // Declared before the database handle and so destroyed after it, which means the handle is
    // released while the install still exists.
    test::TestInstall install;
    db::DatabasePtr db;
    qint64 layer = 0;
};

}  // namespace

TEST_F(SpeciesRename, InPlaceOrMerged)
{
    struct Case {
        const char* what;
        std::vector<std::tuple<QString, QVariant, QStringList>> rows;
        QString from;
        QString to;
        const char* expected;
    };
    // In the merge the covers add up to 60 + 70 = 130, with no limit at 100. DS=1 is carried over
    // and SC=3 stays, but PV=9 wins over the old row's PV=2. In the letter case example the cover
    // must stay 10: taking the row for its own merge partner would double or lose it.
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
        // Clears the layer, so that contents() shows the rows of this case alone.
        db->execute("DELETE FROM tblVegSpecies");
        qint64 renamed = 0;
        for (const auto& [code, cover, attributes] : c.rows) {
            const qint64 row = addSpecies(code, cover, attributes);
            if (code == c.from)
                renamed = row;
        }
        RenameSpeciesInLayer(*db, layer, c.from, c.to);
        EXPECT_EQ(contents(), c.expected);
        // With a single row there is nothing to merge with, so the new code has to be found under
        // the key the row was inserted with; contents() does not show keys.
        if (c.rows.size() == 1) {
            EXPECT_EQ(db->scalar("SELECT Species FROM tblVegSpecies WHERE VegSpeciesID = ?", {renamed}).toString(), c.to)
                << "renamed in place, under its own key";
        }
    }
}
