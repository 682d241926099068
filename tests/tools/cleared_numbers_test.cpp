// A number cleared in a cell of the Table Entry Tool is stored as the forms
// store an emptied box: Null, never 0 (Aspect 0 is north, UTM zone 0 is no
// zone).
#include "TableEntryFixture.h"

#include "platform/ui/DataGrid.h"
#include "support/ModalDialog.h"
#include "tools/TableEntryTool.h"

namespace kalto::test {

namespace {

struct ClearedCase {
    const char* choice;
    int grid;  // 0 top, 1 bottom
    const char* column;
    const char* stored;  // quote() of the stored value
};

const ClearedCase kCleared[] = {
    {"Site", 0, "Aspect", "SELECT quote(Aspect) FROM tblPlotData WHERE PlotID = 1"},
    {"Site", 0, "UTMZone", "SELECT quote(UTMZone) FROM tblPlotData WHERE PlotID = 1"},
    {"CWD", 0, "T1Azimuth", "SELECT quote(T1Azimuth) FROM tblPlotData WHERE PlotID = 1"},
    {"Mensuration", 1, "AgeBH", "SELECT quote(AgeBH) FROM tblMensuration WHERE MensurationID = 10"},
    {"CWD", 1, "Diameter", "SELECT quote(Diameter) FROM tblCWDList WHERE CwdListID = 21"},
};

class ClearedNumbers : public TableEntryTest, public ::testing::WithParamInterface<ClearedCase> {
protected:
    void SetUp() override
    {
        TableEntryTest::SetUp();
        if (HasFatalFailure())
            return;
        const db::DatabasePtr db = open();
        db->execute("UPDATE tblPlotData SET Aspect = 45, UTMZone = 10, T1Azimuth = 90 WHERE PlotID = 1");
        db->execute("INSERT INTO tblMensuration (MensurationID, PlotID, TreeNUM, DBH, AgeBH) VALUES (10, 1, 1, 20, 80)");
        db->execute("INSERT INTO tblCWDList (CwdListID, PlotID, TransectNum, TreeSpp, Diameter) VALUES (21, 1, 1, 'BA', 12)");
    }
};

}  // namespace

TEST_P(ClearedNumbers, AClearedNumberIsStoredAsNull)
{
    const ClearedCase& c = GetParam();
    tools::frmTable* tool = toolOn(QString::fromLatin1(c.choice));
    ASSERT_NE(tool, nullptr);
    ui::DataGrid* grid = tool->SSDBGrid1(c.grid);
    ASSERT_TRUE(grid->isVisible());
    ui::TestScript script;  // no box
    typeCell(grid, 0, QString::fromLatin1(c.column), QString());
    EXPECT_TRUE(script.shown().empty()) << script.shown().front().text.toStdString();
    keyIn(Qt::Key_Down);  // leaves the row: the grid writes it
    EXPECT_FALSE(grid->dataChanged());
    EXPECT_EQ(scalar(QString::fromLatin1(c.stored)).toString(), "NULL") << c.column;
}

INSTANTIATE_TEST_SUITE_P(TopAndBottom, ClearedNumbers, ::testing::ValuesIn(kCleared),
                         [](const ::testing::TestParamInfo<ClearedCase>& info) {
                             return std::string(info.param.column) + (info.param.grid == 0 ? "Top" : "Bottom");
                         });

}  // namespace kalto::test
