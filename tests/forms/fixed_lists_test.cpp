// The codes a form offers in a fixed list of its own agree with the code
// list its validation reads: through the real program, every code of every
// fixed drop-down of every form is typed into its column, stored, and then
// the form's switch is turned ON in the validation tool, which finds nothing
// to refuse.

#include "forms/main_road_fixture.h"
#include "forms/PlotForm.h"
#include "forms/groundinspection/GroundInspectionLayout.h"
#include "forms/groundinspection/GroundInspectionPage2.h"
#include "forms/soil/SoilForm.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "forms/wildlife/WildlifeForm.h"
#include "platform/registry/Registry.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DropDown.h"
#include "shell/MdiForm.h"
#include "support/ModalDialog.h"
#include "validation/ValidationTool.h"

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace kalto;
using namespace kalto::test;

namespace {

using FixedLists = MainRoadTest;

// A column of a form's grid and the fixed list the form attaches to it.
struct FixedList {
    // A function rather than a pointer, because the table of forms is built before any form is
    // open; the test calls it with the form just shown.
    std::function<ui::DataGrid*(PlotForm*)> grid;
    const char* column;
    // Compared with the object name of the list attached to the column, so a column wired to
    // another list fails before a code is typed.
    const char* dropDown;  // its name on the form
    // Goes into the SQL that reads the new rows back, so it must be the table this grid writes to.
    const char* table;     // where the grid stores its rows
};

using Opening = std::function<PlotForm*(MdiForm&)>;

// A form opened by its button on the main window.
Opening byButton(QPushButton* (MdiForm::*button)() const, const QString& name)
{
    // Captures by value, since the returned function is kept in kForms and runs long after
    // byButton has returned. A null result is left for the test to report.
    return [button, name](MdiForm& w) {
        QTest::mouseClick((w.*button)(), Qt::LeftButton);
        return shownPlotForm(name);
    };
}

// The second page of the ground inspection form, by "Page &2..." on the first.
PlotForm* groundInspectionPage2(MdiForm& w)
{
    QTest::mouseClick(w.cmdOrlanti(), Qt::LeftButton);
    PlotForm* page1 = shownPlotForm(gif::kPage1Name);
    if (!page1)
        return nullptr;
    // Page 2 has no button on the main window, so page 1 must be up first; without it the function
    // returns null and the test stops at its own check.
    QTest::mouseClick(page1->findChild<QPushButton*>(QStringLiteral("Command2")), Qt::LeftButton);
    return shownPlotForm(gif::kPage2Name);
}

// One form's whole trip through the test: open it, bring its grids up, type the codes of each
// list, then turn on its switch. The key is used for the registry value, for finding the row in
// the validation tool and in the expected message.
struct FormLists {
    const char* key;  // the form's validation switch
    Opening open;
    // Left empty where the grids are already up when the form opens; the test checks for that, as
    // calling an empty std::function throws.
    std::function<void(PlotForm*)> showGrids;  // brings the grids' page up
    std::vector<FixedList> lists;
};

// These adapters fit each form's own grid accessor to the one signature FixedList takes. The cast
// gives null for another class, so an adapter belongs only beside an Opening that shows its form.
ui::DataGrid* organic(PlotForm* f) { return qobject_cast<soil::SoilForm*>(f)->grid(0); }
ui::DataGrid* mineral(PlotForm* f) { return qobject_cast<soil::SoilForm*>(f)->grid(1); }
ui::DataGrid* wildlifeTrees(PlotForm* f) { return qobject_cast<trees::TreeAttributesForm*>(f)->grid(); }
ui::DataGrid* piles(PlotForm* f) { return qobject_cast<trees::CoarseWoodyForm*>(f)->SSDBGrid1(); }
ui::DataGrid* evidenceOfUse(PlotForm* f)
{
    return qobject_cast<wildlife::WildlifeForm*>(f)->SSDBGrid1(wildlife::kUseGrid);
}
ui::DataGrid* groundEvidenceOfUse(PlotForm* f)
{
    return qobject_cast<gif::GroundInspectionPage2*>(f)->SSDBGrid1(gif::kUseGrid);
}

// A drop-down shared by several columns is listed once for each column, since each column is
// stored and validated by itself: ddwnSex stands three times under Wildlife. Wildlife and Orlanti
// both store into tblWildlifeHabitatUse.
const FormLists kForms[] = {
    {"Soil", byButton(&MdiForm::cmdSoil, soil::kSoilFormName), {},
     {{organic, "MycelAbundance", "ddwnFecalAbundance", "tblOrganicHorizons"},
      {organic, "FecalAbundance", "ddwnFecalAbundance", "tblOrganicHorizons"},
      {organic, "RootsAbundance", "dwnRootsAB", "tblOrganicHorizons"},
      {organic, "RootsSize", "dwnOrganicSize", "tblOrganicHorizons"},
      {mineral, "Texture", "ddwnTexture", "tblMineralHorizons"},
      {mineral, "RootsAbundance", "dwnRootsAB", "tblMineralHorizons"},
      {mineral, "RootsSize", "dwnMineralSize", "tblMineralHorizons"}}},
    {"TreeAttributesForWildlife", byButton(&MdiForm::cmdTreeAttributes, trees::kTreeAttributesFormName), {},
     {{wildlifeTrees, "StandingFallen", "ddwn(6)", "tblTreeAttributesWildlife"},
      {wildlifeTrees, "MeasuredOrEstimatedDBH", "ddwn(7)", "tblTreeAttributesWildlife"}}},
    {"CWD", byButton(&MdiForm::cmdCWD, trees::kCoarseWoodyFormName), {},
     {{piles, "PileInterSpace", "ddwnInterial", "tblCWDPile"}}},
    {"Wildlife", byButton(&MdiForm::cmdWildlifeHabitat, wildlife::kWildlifeFormName),
     [](PlotForm* f) {
         QTest::mouseClick(qobject_cast<wildlife::WildlifeForm*>(f)->Option1(wildlife::UsePage), Qt::LeftButton);
     },
     {{evidenceOfUse, "PlotSex", "ddwnSex", "tblWildlifeHabitatUse"},
      {evidenceOfUse, "EUSex1", "ddwnSex", "tblWildlifeHabitatUse"},
      {evidenceOfUse, "EUSex2", "ddwnSex", "tblWildlifeHabitatUse"}}},
    {"Orlanti", groundInspectionPage2,
     [](PlotForm* f) {
         QTest::mouseClick(qobject_cast<gif::GroundInspectionPage2*>(f)->Option1(gif::UseSection), Qt::LeftButton);
     },
     {{groundEvidenceOfUse, "PlotSex", "ddwnSex", "tblWildlifeHabitatUse"},
      {groundEvidenceOfUse, "EUSex1", "ddwnSex", "tblWildlifeHabitatUse"},
      {groundEvidenceOfUse, "EUSex2", "ddwnSex", "tblWildlifeHabitatUse"}}},
};

// Looks the focus up at each press, because the widget holding it can change between keys, as when
// a cell opens for typing.
void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

// The codes of a list, in its order; the empty entry is no code.
QStringList codesOf(const ui::DropDown& list)
{
    // The order is kept because the stored rows are later compared with it one by one. A list of
    // "", "A", "B" gives "A", "B".
    QStringList codes;
    for (int r = 0; r < list.rows(); ++r)
        if (const QString code = list.list().value(r); !code.isEmpty())
            codes << code;
    return codes;
}

}  // namespace

TEST_F(FixedLists, EveryCodeAFormOffersIsStoredAndPassesItsValidation)
{
    const QString path = databaseWithTwelvePlots();
    {
        // A ground inspection plot past the page's ground or visual gate.
        const db::DatabasePtr db = db::Database::open(path);
        // The SELECT takes the ProjectID from the project already in the file, so the new plot G1
        // belongs to it.
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, GroundVisual) "
                                   "SELECT ProjectID, 'G1', -1, -1 FROM tblProjectManager"));
    }
    MdiForm& w = startWithProject(path);
    ASSERT_FALSE(HasFatalFailure());
    const db::DatabasePtr file = db::Database::open(path);
    // Every switch is set to 0 before the first form opens, so the codes are typed with the form's
    // validation off and the later click turns it ON.
    for (const FormLists& form : kForms)
        registry::RegistryWrite(registry::kValidationKey, QString::fromLatin1(form.key), "0", registry::kRegSz);

    for (const FormLists& form : kForms) {
        SCOPED_TRACE(form.key);
        QApplication::setActiveWindow(&w);
        // The keys go to the application's focus widget, which exists only while one of its
        // windows is active.
        ASSERT_TRUE(kalto::test::activateWindow(&w));
        PlotForm* shown = form.open(w);
        ASSERT_NE(shown, nullptr) << "the form shown with its lists filled";
        if (form.showGrids)
            form.showGrids(shown);

        for (const FixedList& list : form.lists) {
            SCOPED_TRACE(list.column);
            ui::DataGrid* grid = list.grid(shown);
            ASSERT_NE(grid, nullptr);
            ui::GridColumn* column = grid->column(QString::fromLatin1(list.column));
            ASSERT_NE(column, nullptr);
            ASSERT_NE(column->dropDown(), nullptr);
            ASSERT_EQ(column->dropDown()->objectName(), QLatin1String(list.dropDown));
            const QStringList codes = codesOf(*column->dropDown());
            ASSERT_FALSE(codes.isEmpty());
            const int col = column->index();
            const QString table = QLatin1String(list.table);
            // Marks where this column's rows begin, as earlier columns may have filled the same
            // table. With a highest rowid of 4, only rows from 5 on are read back; an empty table
            // has a null maximum, which coalesce makes 0.
            const qint64 before = file->scalar(QStringLiteral("SELECT coalesce(max(rowid), 0) FROM %1").arg(table)).toLongLong();
            for (const QString& code : codes) {
                SCOPED_TRACE(code.toStdString());
                // Into the new row's cell, the code typed, the row left.
                ASSERT_TRUE(clickIntoCell(grid, grid->rows(), col)) << "the grid takes the focus";
                // Holds no answers: it is there to record any box that comes up while the code is
                // typed and stored, and the check below wants none.
                ui::TestScript script;
                // Each key where the focus is: the first opens the cell.
                for (const QChar c : code)
                    QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
                // Tab leaves the cell, so the typed code is in the row before updateRow stores it.
                key(Qt::Key_Tab);
                ASSERT_TRUE(grid->updateRow()) << "the row is stored";
                EXPECT_TRUE(script.shown().empty()) << "nothing refused";
            }
            QStringList stored;
            for (const db::Row& r : file->query(QStringLiteral("SELECT %1 FROM %2 WHERE rowid > ? ORDER BY rowid")
                                                    .arg(QLatin1String(list.column), table),
                                                {before}))
                stored << r[0].toString();
            // Rowid order is the order of typing, so comparing the whole lists catches a code that
            // is missing, doubled or altered on its way to the table.
            EXPECT_EQ(stored, codes) << "every code stored as offered";
        }

        // The form's switch turned ON through the validation tool.
        QTest::mouseClick(shown->Command1(), Qt::LeftButton);
        validation::frmValidation* tool = validation::LoadedValidationTool();
        ASSERT_TRUE(tool && tool->isVisible());
        QApplication::setActiveWindow(tool);
        ui::DataGrid* switches = tool->SSDBGrid1();
        // Stays -1 when no row carries the form's key, and the check after the loop then stops the
        // test before a click on a row that is not there.
        int row = -1;
        for (int r = 0; r < switches->rows(); ++r)
            if (switches->cellText(r, 0) == QLatin1String(form.key))
                row = r;
        ASSERT_GE(row, 0);
        {
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK);
            // The click is aimed in viewport coordinates, so the row has to be scrolled into view
            // before its cell rectangle is taken.
            switches->view()->scrollTo(switches->view()->model()->index(row, 1));
            QTest::mouseClick(switches->view()->viewport(), Qt::LeftButton, {}, switches->cellRect(row, 1).center());
            // Exactly one box, the one saying the data passed; a refusal would show other words or
            // more boxes.
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, QStringLiteral("The %1 data has been validated and has passed the "
                                                             "validation procedure.").arg(QLatin1String(form.key)));
        }
        EXPECT_TRUE(tool->FailedFields().isEmpty()) << tool->FailedFields().join(u'\n').toStdString();
        EXPECT_EQ(registry::RegistryRead(registry::kValidationKey, QString::fromLatin1(form.key)), "1");
        // The tool is closed first, then the form goes back to the main menu, where the next
        // form's button is clicked.
        QTest::mouseClick(tool->Command1(), Qt::LeftButton);
        QTest::mouseClick(shown->cmdMainMenu(), Qt::LeftButton);
    }
}
