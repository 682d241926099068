/*
 * Drives the two tree forms by clicks and keys and reads the outcome back, either from the grid's
 * cells or by SQL from the user database. A test opens a form, which fills men or att, types into
 * cells, and moves the focus off the grid before it queries, because that is when the row is
 * written. Rows can also be inserted directly, past the forms.
 */
#include "tree_form_fixture.h"

#include "platform/ui/DataGrid.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QTest>

namespace kalto::test {

void TreeFormTest::SetUp()
{
    FrameTest::SetUp();
    // A fatal failure inside the base SetUp returns only from that function, so it has to be
    // checked here.
    if (HasFatalFailure())
        return;
    LoadMensurationLists();
    LoadTreeAttributeLists();
    ASSERT_GT(gListTreeSpecies.size(), 2);
    ASSERT_GT(gListDefectOccurrence.size(), 1);
    ASSERT_GT(gListCrownClass.size(), 1);
    setSwitch(QStringLiteral("Mensuration"), QStringLiteral("1"));
    setSwitch(QStringLiteral("TreeAttributesForWildlife"), QStringLiteral("1"));
    trees::RegisterMensurationForm();
    trees::RegisterTreeAttributesForm();
}

void TreeFormTest::TearDown()
{
    for (const QString& name : {trees::kMensurationFormName, trees::kTreeAttributesFormName}) {
        // The form is a child of its MDI subwindow, so deleting the subwindow takes the form with
        // it; only a form without one is deleted itself.
        if (PlotForm* f = LoadedPlotForm(name))
            delete (f->subWindow() ? static_cast<QWidget*>(f->subWindow()) : f);
        UnregisterPlotForm(name);
    }
    FrameTest::TearDown();
}

trees::MensurationForm* TreeFormTest::openMensuration()
{
    // EXPECT, because ASSERT cannot be used in a function that returns a value; the caller tests
    // the pointer for null.
    EXPECT_TRUE(OpenPlotForm(trees::kMensurationFormName));
    men = qobject_cast<trees::MensurationForm*>(LoadedPlotForm(trees::kMensurationFormName));
    if (men)
        letTimerRun(men);
    return men;
}

trees::TreeAttributesForm* TreeFormTest::openTreeAttributes()
{
    EXPECT_TRUE(OpenPlotForm(trees::kTreeAttributesFormName));
    att = qobject_cast<trees::TreeAttributesForm*>(LoadedPlotForm(trees::kTreeAttributesFormName));
    if (att)
        letTimerRun(att);
    return att;
}

bool TreeFormTest::showPlot(trees::TreeGridForm* form, const QString& plotNumber)
{
    // The text is checked before each click, so from P01 to P03 takes two clicks. The bound ends
    // the search for a number that never shows.
    for (int i = 0; i < 13; ++i) {
        if (form->txtPlotNumber()->text() == plotNumber)
            return true;
        click(form->cmdMoveNext());
    }
    return form->txtPlotNumber()->text() == plotNumber;
}

int TreeFormTest::col(const trees::TreeGridForm* form, const QString& field)
{
    const ui::GridColumn* c = form->grid()->column(field);
    return c ? c->index() : -1;
}

void TreeFormTest::enter(trees::TreeGridForm* form, int row, const QString& field, const QString& text)
{
    typeCell(form->grid(), row, col(form, field), text);
    keyIn(Qt::Key_Tab);
}

QString TreeFormTest::shown(const trees::TreeGridForm* form, const QString& field)
{
    const ui::GridColumn* c = form->grid()->column(field);
    return c ? c->text() : QString();
}

void TreeFormTest::leaveGrid(trees::TreeGridForm* form)
{
    focus(form->firstField());
}

qint64 TreeFormTest::addTree(const QString& table, const QString& plotNumber, const QVariantMap& values)
{
    QStringList columns{QStringLiteral("PlotID")};
    QVariantList params{plotId(plotNumber)};
    // One loop fills both lists, which keeps each value at its column's placeholder; the map goes
    // by key, so TreeNum and DBH give (PlotID,DBH,TreeNum).
    for (auto it = values.begin(); it != values.end(); ++it) {
        columns << it.key();
        params << it.value();
    }
    gUserDatabase->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table, columns.join(u','), QStringList(columns.size(), QStringLiteral("?")).join(u',')),
                           params);
    return gUserDatabase->lastInsertId();
}

QStringList TreeFormTest::trees(const QString& table, const QString& plotNumber, const QStringList& columns)
{
    const QString number = table == u"tblMensuration" ? QStringLiteral("TreeNUM") : QStringLiteral("TreeNum");
    QStringList out;
    // Nulls sort first, so a tree without a number precedes tree 4; rowid settles equal numbers.
    // Columns may be expressions such as round(TreeLength, 4).
    const auto rows = gUserDatabase->query(
        QStringLiteral("SELECT %1 FROM %2 WHERE PlotID = ? ORDER BY %3, rowid").arg(columns.join(u','), table, number),
        {plotId(plotNumber)});
    for (const db::Row& r : rows) {
        QStringList cells;
        for (const QVariant& v : r.values())
            cells << (v.isNull() ? QStringLiteral("-") : v.toString());
        out << cells.join(u':');
    }
    return out;
}

}  // namespace kalto::test
