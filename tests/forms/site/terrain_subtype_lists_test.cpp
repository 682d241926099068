// The project's terrain subtype lists in the terrain builder: read into the
// two grids and the five subtype combos when it opens, edited in the grids
// with their checks, written back when a grid loses the focus.

#include "terrain_fixture.h"

#include "forms/site/TerrainSubtypes.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

QStringList rowsOf(const ui::DataCombo* combo)
{
    QStringList out;
    for (int r = 0; r < combo->rows(); ++r)
        out << combo->list().cell(r, 0) + u'/' + combo->list().cell(r, 1);
    return out;
}

// Replaces the text of the current cell, then presses Tab; each key goes
// where the focus is, as a user's do (the first one typed opens the cell).
void enter(const QString& text)
{
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
}

}  // namespace

class TerrainSubtypeLists : public TerrainTest {
protected:
    void setLists(const QVariant& geo, const QVariant& material)
    {
        gUserDatabase->execute(
            QStringLiteral("UPDATE tblProjectManager SET TerrainSubtypeList = ?, TerrainSubtypeListNonGeo = ? WHERE ProjectID = ?"),
            {geo, material, projectId});
    }
    QVariant list(const char* column)
    {
        return gUserDatabase->scalar(
            QStringLiteral("SELECT %1 FROM tblProjectManager WHERE ProjectID = ?").arg(QString::fromLatin1(column)), {projectId});
    }
};

// The stored lists fill the grids and the combos of their kind, "(Blank)"
// first; a list never written opens empty but shown. Opening writes nothing.
TEST_F(TerrainSubtypeLists, StoredListsFillTheGridsAndCombos)
{
    setLists(QStringLiteral("3~first|5~second|"), QVariant());
    ASSERT_TRUE(openFromSoil("P01"));
    ui::DataGrid* geo = builder->grdSubtypes();
    EXPECT_TRUE(geo->isVisible());
    ASSERT_EQ(geo->rows(), 2);
    EXPECT_EQ(geo->cellText(1, 0), "5");
    EXPECT_EQ(geo->cellText(1, 1), "second");
    EXPECT_EQ(geo->column(0)->caption(), "Code");
    EXPECT_EQ(geo->column(1)->caption(), "Material, Description");
    for (int part : {24, 25, 26}) {
        SCOPED_TRACE(part);
        EXPECT_EQ(rowsOf(builder->SSDBCombo1(part)), QStringList({"/(Blank)", "3/first", "5/second"}));
    }
    EXPECT_TRUE(builder->grdSubtypeNonGeo()->isVisible());
    EXPECT_EQ(builder->grdSubtypeNonGeo()->rows(), 0);
    for (int part : {8, 17})
        EXPECT_EQ(rowsOf(builder->SSDBCombo1(part)), QStringList({"/(Blank)"}));

    pick(builder->SSDBCombo1(25), "5");
    EXPECT_EQ(builder->txtTerrain(2)->text(), "5");
    focus(builder->SSDBCombo1(0));
    EXPECT_EQ(stored(QStringLiteral("TerrainSGeo2Subtype"), "P01").toString(), "5");
    EXPECT_EQ(list("TerrainSubtypeList").toString(), "3~first|5~second|");
    EXPECT_TRUE(list("TerrainSubtypeListNonGeo").isNull());
}

// Codes are whole numbers 1 to 9, separators are refused in both columns,
// and a row needs a description; what passes is stored when the grid is
// left and offered by the combos at once.
TEST_F(TerrainSubtypeLists, GridChecksAndWritesTheList)
{
    setLists(QStringLiteral("3~first|"), QStringLiteral(""));
    ASSERT_TRUE(openFromSoil("P02"));
    ui::DataGrid* geo = builder->grdSubtypes();
    clickCell(geo, 1, 0);  // the new-row line
    for (const char* code : {"0", "10", "A", "2.5"}) {
        SCOPED_TRACE(code);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        enter(QString::fromLatin1(code));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter numeric codes from 1 to 9 only.");
        EXPECT_EQ(script.shown()[0].icon, 0);
        EXPECT_EQ(geo->col(), 0) << "the user stays in the code";
    }
    enter(QStringLiteral("9"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        enter(QStringLiteral("ninth~x"));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, site::terrain::kSubtypeSeparatorMessage);
    }
    enter(QStringLiteral("ninth"));
    focus(builder->SSDBCombo1(0));  // the grid loses the focus
    EXPECT_EQ(list("TerrainSubtypeList").toString(), "3~first|9~ninth|");
    EXPECT_EQ(rowsOf(builder->SSDBCombo1(26)), QStringList({"/(Blank)", "3/first", "9/ninth"}));

    // A code emptied is refused; a row without description is not taken.
    QTest::mouseDClick(geo->view()->viewport(), Qt::LeftButton, {}, geo->cellRect(0, 0).center());
    ASSERT_TRUE(geo->isEditing());
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        enter(QString());
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter numeric codes from 1 to 9 only.");
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    clickCell(geo, 2, 0);
    enter(QStringLiteral("4"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        focus(builder->SSDBCombo1(0));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please enter a description before continuing.");
    }
    EXPECT_EQ(list("TerrainSubtypeList").toString(), "3~first|9~ninth|");
    EXPECT_EQ(builder->SSDBCombo1(24)->rows(), 3);
}

// Leaving a grid that holds no rows stores the empty text, not Null; the
// other list is left alone.
TEST_F(TerrainSubtypeLists, EmptyGridStoresEmptyText)
{
    setLists(QVariant(), QVariant());
    ASSERT_TRUE(openFromPage("G01"));
    clickCell(builder->grdSubtypeNonGeo(), 0, 1);
    focus(builder->SSDBCombo1(0));
    const QVariant material = list("TerrainSubtypeListNonGeo");
    EXPECT_FALSE(material.isNull());
    EXPECT_EQ(material.toString(), "");
    EXPECT_TRUE(list("TerrainSubtypeList").isNull());
}

// A list the database refuses is reported; the combos follow the grid.
TEST_F(TerrainSubtypeLists, RefusedWriteIsReported)
{
    setLists(QStringLiteral(""), QStringLiteral("1~one|"));
    ASSERT_TRUE(openFromSoil("P03"));
    gUserDatabase->execute(QStringLiteral(
        "CREATE TRIGGER testRefuse BEFORE UPDATE ON tblProjectManager BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    ui::DataGrid* material = builder->grdSubtypeNonGeo();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickCell(material, 1, 0);
        enter(QStringLiteral("2"));
        enter(QStringLiteral("two"));
        focus(builder->SSDBCombo1(0));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith(u"The project's subtype list was not saved."));
        EXPECT_FALSE(script.shown()[0].text.contains(u"UPDATE")) << "no statement";
    }
    EXPECT_EQ(list("TerrainSubtypeListNonGeo").toString(), "1~one|");
    EXPECT_EQ(rowsOf(builder->SSDBCombo1(17)), QStringList({"/(Blank)", "1/one", "2/two"}));
    gUserDatabase->execute(QStringLiteral("DROP TRIGGER testRefuse"));
}

// With no row for the project the grids stay hidden and the combos offer
// only their "(Blank)" row; "&Add ..." shows a grid.
TEST_F(TerrainSubtypeLists, NoProjectRowLeavesTheGridsHidden)
{
    setLists(QStringLiteral("3~first|"), QStringLiteral("1~one|"));
    gCurrentProjectID = projectId + 100;
    ASSERT_TRUE(openFromSoil("P04"));
    EXPECT_TRUE(builder->grdSubtypes()->isHidden());
    EXPECT_TRUE(builder->grdSubtypeNonGeo()->isHidden());
    EXPECT_EQ(rowsOf(builder->SSDBCombo1(24)), QStringList({"/(Blank)"}));
    EXPECT_EQ(rowsOf(builder->SSDBCombo1(8)), QStringList({"/(Blank)"}));
    click(builder->cmdSubtypes());
    EXPECT_TRUE(builder->grdSubtypes()->isVisible());
    gCurrentProjectID = projectId;
}
