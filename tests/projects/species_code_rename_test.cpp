// The Utilities menu's "Rename S&pecies Code" in the real program: the
// editing dialog's species mode over the open project, its synonym lookup,
// the rename in place and the merge of two rows of one layer, read back from
// the database file.
#include "forms/vegetation/SynonymTool.h"
#include "forms/vegetation/VegForm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/ListData.h"
#include "projects/ProjectEditing.h"
#include "projects/ProjectManager.h"
#include "projects/ProjectWindows.h"
#include "ManagerFixture.h"
#include "ProjectRows.h"
#include "support/LayoutCheck.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QTableView>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string str(const QString& s) { return s.toStdString(); }
std::string str(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

// Alt+key in the dialog. The wait window it may show takes the activation
// with it when it closes (the offscreen platform gives it back to no one),
// so the dialog is made active again, as the desktop does.
void accessKey(QWidget* dialog, Qt::Key key)
{
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : dialog, key, Qt::AltModifier);
    if (focus && dialog->isVisible() && QApplication::activeWindow() != dialog) {
        QApplication::setActiveWindow(dialog);
        focus->setFocus(Qt::OtherFocusReason);
    }
}

// Project "North": full plot N1 with the tree layer A1 and the herb layer,
// ground-inspection plot G1 with the moss layer; project "Other" holds the
// old code too and is never touched. OLDA is no code of the species list.
class SpeciesCodeRename : public ProgramOnDatabase {
protected:
    void SetUp() override
    {
        ProgramOnDatabase::SetUp();
        path = install.newUserDatabase(QStringLiteral("rename.mdb"));
        const db::DatabasePtr db = db::Database::open(path);
        north = addProject(*db, QStringLiteral("North"));
        const qint64 n1 = addPlot(*db, north, QStringLiteral("N1"), false);
        const qint64 g1 = addPlot(*db, north, QStringLiteral("G1"), true);
        const qint64 treeLayer = addLayer(*db, n1, QStringLiteral("1"));
        inPlaceRow = addSpecies(*db, treeLayer, QStringLiteral("OLDA"), 5);
        addAttribute(*db, inPlaceRow, QStringLiteral("W"), QStringLiteral("1"));
        const qint64 herbLayer = addLayer(*db, n1, QStringLiteral("6"));
        const qint64 oldHerb = addSpecies(*db, herbLayer, QStringLiteral("OLDA"), 60);
        addAttribute(*db, oldHerb, QStringLiteral("X"), QStringLiteral("1"));
        addAttribute(*db, oldHerb, QStringLiteral("Z"), QStringLiteral("2"));
        newHerbRow = addSpecies(*db, herbLayer, QStringLiteral("NEWB"), 70);
        addAttribute(*db, newHerbRow, QStringLiteral("Y"), QStringLiteral("3"));
        addAttribute(*db, newHerbRow, QStringLiteral("Z"), QStringLiteral("4"));
        addSpecies(*db, herbLayer, QStringLiteral("Sw"), 1);
        const qint64 mossLayer = addLayer(*db, g1, QStringLiteral("7"));
        addSpecies(*db, mossLayer, QStringLiteral("OLDA"), QVariant());
        addSpecies(*db, mossLayer, QStringLiteral("NEWB"), QVariant());
        other = addProject(*db, QStringLiteral("Other"));
        addSpecies(*db, addLayer(*db, addPlot(*db, other, QStringLiteral("O1"), false), QStringLiteral("6")),
                   QStringLiteral("OLDA"), 10);
        addProject(*db, QStringLiteral("Bare"));
    }
    void TearDown() override
    {
        if (dialog)
            delete dialog.data();
        projectEditingTargets() = {};
        ProgramOnDatabase::TearDown();
    }

    static qint64 addLayer(db::Database& db, qint64 plot, const QString& layer)
    {
        db.execute(QStringLiteral("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)"), {plot, layer});
        return db.lastInsertId();
    }
    static qint64 addSpecies(db::Database& db, qint64 layer, const QString& code, const QVariant& cover)
    {
        db.execute(QStringLiteral("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, ?)"), {layer, code, cover});
        return db.lastInsertId();
    }
    static void addAttribute(db::Database& db, qint64 row, const QString& code, const QString& value)
    {
        db.execute(QStringLiteral("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, ?, ?)"),
                   {row, code, value});
    }

    // The program on the database with `project` open, its main menu in front.
    void openProject(const QString& project)
    {
        frmProjectManager* manager = startOnDatabase();
        ASSERT_TRUE(manager);
        manager->openProject(listed(manager).indexOf(project));
    }
    // "&Utilities", then "Rename S&pecies Code" by its access key; the dialog
    // that opened, if any.
    frmProjectEditing* chooseRenameSpecies()
    {
        QApplication::setActiveWindow(main.get());
        EXPECT_TRUE(kalto::test::activateWindow(main.get()));
        QMenuBar* bar = main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main->mnuUtilities()).center());
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, kalto::test::kStateBoundMs));
        if (QWidget* popup = QApplication::activePopupWidget())
            QTest::keyClick(popup, Qt::Key_P);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<frmProjectEditing*>(w); d && d->isVisible())
                dialog = d;
        if (dialog) {
            QApplication::setActiveWindow(dialog);
            EXPECT_TRUE(kalto::test::activateWindow(dialog));
        }
        return dialog;
    }

    // "CODE=cover[attributes]" of every species row of the project, by
    // plot, layer and code.
    QStringList rows(qint64 project)
    {
        QStringList out;
        for (const db::Row& r : db::Database::open(path)->query(
                 QStringLiteral("SELECT p.PlotNumber || '/' || l.Layer || ':' || s.Species || '=' || IFNULL(s.Cover, 'Null') ||"
                                " '[' || IFNULL((SELECT group_concat(c, ',') FROM (SELECT VegExtraInfoCode || ValueCode AS c"
                                " FROM tblVegExtraInfo e WHERE e.VegSpeciesID = s.VegSpeciesID ORDER BY 1)), '') || ']'"
                                " FROM tblPlotData p JOIN tblVegLayer l ON l.PlotID = p.PlotID"
                                " JOIN tblVegSpecies s ON s.VegLayerID = l.VegLayerID"
                                " WHERE p.ProjectID = ? ORDER BY p.PlotNumber, l.Layer, s.Species"),
                 {project}))
            out << r[0].toString();
        return out;
    }
    int count(const QString& sql, const QVariantList& params = {})
    {
        return db::Database::open(path)->scalar(sql, params).toInt();
    }

    qint64 north = 0;
    qint64 other = 0;
    qint64 inPlaceRow = 0;
    qint64 newHerbRow = 0;
    QPointer<frmProjectEditing> dialog;
};

const QStringList kNorthBefore = {
    "G1/7:NEWB=Null[]", "G1/7:OLDA=Null[]", "N1/1:OLDA=5[W1]", "N1/6:NEWB=70[Y3,Z4]",
    "N1/6:OLDA=60[X1,Z2]", "N1/6:Sw=1[]"};

}  // namespace

TEST_F(SpeciesCodeRename, RenamesInPlaceAndMergesRowsOfOneLayerThroughoutTheOpenProjectOnly)
{
    openProject(QStringLiteral("North"));
    frmProjectEditing* d = chooseRenameSpecies();
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->isModal()) << "it stays open over the main window";
    EXPECT_EQ(str(d->windowTitle()), "Rename a Species Code");
    EXPECT_EQ(str(d->Label1(0)->text()), "Choose the species code to rename.");
    EXPECT_EQ(str(d->Label1(1)->text()), "Enter the new species code.");
    EXPECT_EQ(str(d->Command1()->text()), "Re&name");
    EXPECT_FALSE(d->cmdLookup()->isEnabled());
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
    EXPECT_TRUE(LayoutFits(d));
    ASSERT_EQ(QApplication::activeWindow(), d);
    // The project's codes once each, with the species list's names where it has them.
    QStringList listed;
    for (int r = 0; r < d->SSDBCombo1()->rows(); ++r)
        for (int c = 0; c < 4; ++c)
            listed << d->SSDBCombo1()->list().cell(r, c);
    EXPECT_EQ(str(listed), "NEWB |  |  |  | OLDA |  |  |  | Sw | Picea glauca | 1 | white spruce");

    // Lower case is taken as the listed code; the new code is stored in upper case.
    typeInto(d->SSDBCombo1()->lineEdit(), QStringLiteral("olda"));
    EXPECT_TRUE(d->cmdLookup()->isEnabled());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(str(d->SSDBCombo1()->text()), "OLDA");
    typeInto(d->Text1(), QStringLiteral("newb"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo);
        accessKey(d, Qt::Key_N);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(str(script.shown()[0].text), "Rename completed successfully.\n\nDo you want to refresh the contents of the "
                                               "drop down to show the new changes.  This may take a few seconds.");
        EXPECT_EQ(str(script.shown()[0].title), "Species Successfully Renamed");
        EXPECT_EQ(script.shown()[0].buttons, ui::vbYesNo);
        EXPECT_EQ(script.shown()[0].icon, ui::vbQuestion);
    }
    EXPECT_EQ(str(rows(north)), str(QStringList{"G1/7:NEWB=Null[]", "N1/1:NEWB=5[W1]", "N1/6:NEWB=130[X1,Y3,Z4]",
                                                  "N1/6:Sw=1[]"}));
    EXPECT_EQ(count("SELECT count(*) FROM tblVegSpecies WHERE VegSpeciesID = ? AND Species = 'NEWB'", {inPlaceRow}), 1)
        << "renamed in place, the same row";
    EXPECT_EQ(count("SELECT count(*) FROM tblVegSpecies WHERE VegSpeciesID = ?", {newHerbRow}), 1) << "merged into the new row";
    EXPECT_EQ(str(rows(other)), "O1/6:OLDA=10[]");
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->SSDBCombo1()->rows(), 3) << "No leaves the list as it was";

    // Again, refreshing the list: the code typed in lower case is stored in upper case.
    typeInto(d->SSDBCombo1()->lineEdit(), QStringLiteral("NEWB"));
    typeInto(d->Text1(), QStringLiteral("abc"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        accessKey(d, Qt::Key_N);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    EXPECT_EQ(str(rows(north)),
              str(QStringList{"G1/7:ABC=Null[]", "N1/1:ABC=5[W1]", "N1/6:ABC=130[X1,Y3,Z4]", "N1/6:Sw=1[]"}));
    QStringList refreshed;
    for (int r = 0; r < d->SSDBCombo1()->rows(); ++r)
        refreshed << d->SSDBCombo1()->list().value(r);
    EXPECT_EQ(str(refreshed), "ABC | Sw");

    // Return closes it and gives the menu back.
    QTest::mouseClick(d->cmdReturn(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog.isNull(); }, kalto::test::kStateBoundMs)) << "released when closed";
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
}

TEST_F(SpeciesCodeRename, EntriesAreCheckedAndNothingChangesWithoutBothCodes)
{
    openProject(QStringLiteral("North"));
    frmProjectEditing* d = chooseRenameSpecies();
    ASSERT_NE(d, nullptr);

    // An over-long code is refused as the box is left for the button too,
    // keeps the text, and the click does nothing more.
    d->SSDBCombo1()->setText(QStringLiteral("OLDA"));
    typeInto(d->Text1(), QStringLiteral("abcdefghi"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(d->Command1(), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].icon, ui::vbCritical);
    }
    EXPECT_EQ(QApplication::focusWidget(), d->Text1());
    EXPECT_EQ(str(d->Text1()->text()), "abcdefghi");
    struct Case {
        const char* oldCode;
        const char* newCode;
        QStringList messages;
        const char* title;
    };
    const Case cases[] = {
        {"", "NEWB", {"Please make sure that the combo box contains a value."}, "Rename Species"},
        {"OLDA", "", {"Please make sure that the text box contains a value."}, "Rename Species"},
        {"OLDA", "abcdefghi", {"Please limit your entry to 8 characters."}, "Invalid Species Code"},
        {"OLDA", "olda", {}, ""},  // the same code: nothing to do, nothing said
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newCode);
        d->SSDBCombo1()->setText(QString::fromLatin1(c.oldCode));
        typeInto(d->Text1(), QString::fromLatin1(c.newCode));
        ui::TestScript script;
        for (int i = 0; i < c.messages.size(); ++i)
            script.answerMsgBox(ui::vbOK);
        accessKey(d, Qt::Key_N);
        QStringList shown;
        for (const ui::ShownBox& box : script.shown()) {
            shown << box.text;
            EXPECT_EQ(str(box.title), c.title);
        }
        EXPECT_EQ(str(shown), str(c.messages));
    }
    // A code that is not the project's is refused as the combo is left.
    typeInto(d->SSDBCombo1()->lineEdit(), QStringLiteral("ZZZ"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(str(script.shown()[0].text), "Value was not found in the list!");
        EXPECT_EQ(str(script.shown()[0].title), "Validation");
    }
    EXPECT_EQ(str(rows(north)), str(kNorthBefore));
}

TEST_F(SpeciesCodeRename, SynonymLookupAnswersInTheNewCodeBox)
{
    openProject(QStringLiteral("North"));
    frmProjectEditing* d = chooseRenameSpecies();
    ASSERT_NE(d, nullptr);

    // A code of the species list: the tool shows it at once; "&Accept" hands it over.
    typeInto(d->SSDBCombo1()->lineEdit(), QStringLiteral("sw"));
    bool shown = false;
    whenModal<veg::frmSynonym>([&shown](veg::frmSynonym* tool) {
        shown = true;
        EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->hitCount() > 0; }, kalto::test::kStateBoundMs));
        EXPECT_FALSE(tool->cmdSearch()->isVisible());
        EXPECT_FALSE(tool->txtEnterName()->isEnabled());
        EXPECT_EQ(str(tool->txtEnterName()->text()), "SW");
        EXPECT_EQ(str(tool->txtNewCode()->text()), "Sw");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    });
    QTest::mouseClick(d->cmdLookup(), Qt::LeftButton);
    EXPECT_TRUE(shown);
    // The desktop gives the activation back once the tool is gone.
    QApplication::setActiveWindow(d);
    EXPECT_EQ(str(d->Text1()->text()), "Sw");
    EXPECT_TRUE(QTest::qWaitFor([d] { return QApplication::focusWidget() == d->Text1(); }, kalto::test::kStateBoundMs));

    // Not in the list: the tool says so and closes; the new code box is emptied.
    typeInto(d->SSDBCombo1()->lineEdit(), QStringLiteral("OLDA"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(d->cmdLookup(), Qt::LeftButton);
        QApplication::setActiveWindow(d);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(str(script.shown()[0].text),
                  "The text: \"OLDA\", was not found as a new or old species code.  Please try a different spelling.");
        EXPECT_EQ(str(script.shown()[0].title), "Not Found");
    }
    EXPECT_TRUE(d->Text1()->text().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([d] { return d->SSDBCombo1()->isAncestorOf(QApplication::focusWidget()); }, kalto::test::kStateBoundMs));
}

TEST_F(SpeciesCodeRename, AFailurePartWayLeavesEveryLayerAsItWas)
{
    openProject(QStringLiteral("North"));
    // The merge's delete is refused after the tree layer was renamed in place
    // (a rule of the open connection: a file holding it would not be opened).
    gUserDatabase->execute(QStringLiteral(
        "CREATE TEMP TRIGGER refuse BEFORE DELETE ON main.tblVegSpecies BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    frmProjectEditing* d = chooseRenameSpecies();
    ASSERT_NE(d, nullptr);
    d->SSDBCombo1()->setText(QStringLiteral("OLDA"));
    typeInto(d->Text1(), QStringLiteral("NEWB"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        accessKey(d, Qt::Key_N);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The species code could not be renamed; nothing was changed."))
            << str(script.shown()[0].text);
    }
    EXPECT_EQ(str(rows(north)), str(kNorthBefore));
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(str(d->Text1()->text()), "NEWB");
}

TEST_F(SpeciesCodeRename, AProjectWithoutVegetationIsToldSoAndNoDialogOpens)
{
    openProject(QStringLiteral("Bare"));
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    EXPECT_EQ(chooseRenameSpecies(), nullptr);
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(str(script.shown()[0].text), "Currently, there are no plots in the project \"Bare\" that contain vegetation "
                                           "data.  Therefore, there are no species to rename.");
    EXPECT_EQ(str(script.shown()[0].title), "Rename Species");
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
}

TEST_F(SpeciesCodeRename, ClosingTheDialogShowsTheRenamedCodesInTheVegetationForm)
{
    openProject(QStringLiteral("North"));
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdVeg(), Qt::LeftButton);
    veg::VegForm* veg = veg::LoadedVegForm();
    ASSERT_NE(veg, nullptr);
    auto herbCodes = [veg] {
        QStringList codes;
        for (int r = 0; r < veg->grdVeg(1)->rows(); ++r)
            codes << veg->grdVeg(1)->cellText(r, 2);
        return codes.join(u' ');
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return herbCodes() == "NEWB OLDA Sw"; }, kalto::test::kStateBoundMs)) << str(herbCodes());
    QTest::mouseClick(veg->cmdMainMenu(), Qt::LeftButton);

    frmProjectEditing* d = chooseRenameSpecies();
    ASSERT_NE(d, nullptr);
    d->SSDBCombo1()->setText(QStringLiteral("OLDA"));
    typeInto(d->Text1(), QStringLiteral("NEWB"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbNo);
        accessKey(d, Qt::Key_N);
    }
    EXPECT_EQ(str(herbCodes()), "NEWB OLDA Sw") << "the form is read again when the dialog closes";
    QTest::mouseClick(d->cmdReturn(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog.isNull(); }, kalto::test::kStateBoundMs));
    EXPECT_EQ(str(herbCodes()), "NEWB Sw");
    EXPECT_EQ(str(veg->grdTreeShrub()->cellText(0, 0)), "NEWB");
    EXPECT_TRUE(main->Picture(1)->isVisible());
}


// The dialog lists the open project's codes; another project opened from the
// project manager takes it away, so no rename reaches a project whose codes
// it never showed.
TEST_F(SpeciesCodeRename, AnotherProjectOpenedMeanwhileTakesTheDialogAwayAndNothingOfItChanges)
{
    openProject(QStringLiteral("North"));
    frmProjectEditing* d = chooseRenameSpecies();
    ASSERT_NE(d, nullptr);
    typeInto(d->SSDBCombo1()->lineEdit(), QStringLiteral("OLDA"));
    typeInto(d->Text1(), QStringLiteral("NEWB"));
    const QStringList otherBefore = rows(other);

    // "&Project Manager" on the main window, and "Other" opened there.
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdProjectManager(), Qt::LeftButton);
    frmProjectManager* manager = ProjectManagerWindow();
    ASSERT_TRUE(manager && manager->isVisible());
    manager->openProject(listed(manager).indexOf(QStringLiteral("Other")));
    ASSERT_EQ(gCurrentProjectID, other);
    EXPECT_TRUE(waitFor([this] { return dialog.isNull(); }, QStringLiteral("the rename dialog to go")));

    EXPECT_EQ(str(rows(other)), str(otherBefore));
    EXPECT_EQ(str(rows(north)), str(kNorthBefore));
    EXPECT_TRUE(main->mnuUtilities()->isEnabled()) << "the dialog gave the menu back";
}

// A row typed on the vegetation form and not yet left when the dialog closes
// is written before the form reads its grids again, and shows among them.
TEST_F(SpeciesCodeRename, ARowBeingTypedOnTheVegetationFormIsKeptWhenTheDialogCloses)
{
    struct Case {
        const char* grid;
        int index;  // 0 the tree and shrub grid, 1 the herb grid
        int speciesCol;
        int coverCol;
        const char* species;
        const char* cover;
        const char* stored;
    };
    const Case cases[] = {
        {"tree and shrub", 0, 0, 1, "fd", "10", "N1/1:FD=10[]"},
        {"herb", 1, 2, 3, "linnbor", "5", "N1/6:LINNBOR=5[]"},
    };
    openProject(QStringLiteral("North"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.grid);
        frmProjectEditing* d = chooseRenameSpecies();
        ASSERT_NE(d, nullptr);
        // The form is opened behind the dialog, and a row typed in its grid.
        QApplication::setActiveWindow(main.get());
        QTest::mouseClick(main->cmdVeg(), Qt::LeftButton);
        veg::VegForm* veg = veg::LoadedVegForm();
        ASSERT_NE(veg, nullptr);
        ui::DataGrid* grid = c.index == 0 ? veg->grdTreeShrub() : veg->grdVeg(c.index);
        ASSERT_TRUE(waitFor([grid] { return grid->isVisible() && grid->isEnabled(); }, QStringLiteral("the grid to show")));
        const int newRow = grid->rows();
        const auto typeCell = [grid, newRow](int col, const QString& text) {
            QWidget* viewport = grid->view()->viewport();
            QTest::mouseClick(viewport, Qt::LeftButton, {}, grid->cellRect(newRow, col).center());
            for (const QChar ch : text)
                QTest::keyClick(QApplication::focusWidget(), ch.toLatin1());
        };
        {
            ui::TestScript quiet;
            typeCell(c.speciesCol, QString::fromLatin1(c.species));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            typeCell(c.coverCol, QString::fromLatin1(c.cover));
        }
        ASSERT_TRUE(grid->dataChanged()) << "the row is still being typed";

        // "&Return" on the dialog: the form reads its grids again.
        QApplication::setActiveWindow(d);
        QTest::mouseClick(d->cmdReturn(), Qt::LeftButton);
        EXPECT_TRUE(waitFor([this] { return dialog.isNull(); }, QStringLiteral("the rename dialog to close")));
        EXPECT_TRUE(rows(north).contains(QString::fromLatin1(c.stored))) << str(rows(north));
        QStringList shown;
        for (int r = 0; r < grid->rows(); ++r)
            shown << grid->cellText(r, c.speciesCol);
        EXPECT_TRUE(shown.contains(QString::fromLatin1(c.species).toUpper())) << str(shown);
        EXPECT_FALSE(grid->dataChanged());
        QTest::mouseClick(veg->cmdMainMenu(), Qt::LeftButton);
    }
}

// Closed while the vegetation form is up, the dialog returns the user to the
// form, in front and active, not to the main panel over it.
TEST_F(SpeciesCodeRename, ClosedFromTheVegetationFormReturnsToTheForm)
{
    openProject(QStringLiteral("North"));
    frmProjectEditing* d = chooseRenameSpecies();
    ASSERT_NE(d, nullptr);
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdVeg(), Qt::LeftButton);
    veg::VegForm* veg = veg::LoadedVegForm();
    ASSERT_NE(veg, nullptr);
    ASSERT_TRUE(waitFor([veg] { return veg->isVisible(); }, QStringLiteral("the vegetation form to show")));

    QApplication::setActiveWindow(d);
    QTest::mouseClick(d->cmdReturn(), Qt::LeftButton);
    EXPECT_TRUE(waitFor([this] { return dialog.isNull() || !dialog->isVisible(); },
                        QStringLiteral("the rename dialog to close")));
    EXPECT_TRUE(waitFor([this] { return QApplication::activeWindow() == main.get(); },
                        QStringLiteral("the main window to be active")));
    EXPECT_TRUE(veg->isVisible());
    EXPECT_EQ(main->mdiArea()->activeSubWindow(), veg->subWindow()) << "the vegetation form is the active one";
    EXPECT_FALSE(main->Picture(1)->isVisible()) << "the main panel stays away";
    QWidget* focused = QApplication::focusWidget();
    EXPECT_TRUE(focused && veg->isAncestorOf(focused)) << "the keys go to the form";
}
