// What keeps a paste from harming a plot: the copied plot pasted into
// itself, a row the database refuses part way, a plot that is gone, a
// database that cannot be written. And the Edit menu's copy.

#include "copy_paste_fixture.h"

#include "copypaste/CopyState.h"
#include "forms/PlotForm.h"
#include "projects/ProjectPlots.h"
#include "support/ForeignLock.h"

#include <QLabel>
#include <QPushButton>

using namespace kalto;
using namespace kalto::test;

namespace {

struct FormCase {
    const char* formName;
    QPushButton* (MdiForm::*button)() const;
    const char* refusedTable;  // a row with the value "BAD" in refusedColumn is refused on insert
    const char* refusedColumn;
};

const FormCase kGroupForms[] = {
    {"frmSoil", &MdiForm::cmdSoil, "tblOrganicHorizons", "Horizon"},
    {"frmMensuration", &MdiForm::cmdMensuration, "tblMensuration", "TreeSpp"},
    {"frmVeg1", &MdiForm::cmdVeg, "tblVegSpecies", "Species"},
};

class PasteGuards : public CopyPasteTest {
protected:
    // Data of every form on a plot: header values, horizons, trees, layers
    // with species and an attribute; `bad` adds one row of each kind that
    // the refusing triggers will not take again.
    void fill(const QString& number, bool bad = false)
    {
        const qint64 id = plot(number);
        setPlot(number, "SiteSurveyor", "Ann");
        setPlot(number, "SoilSurveyor", "Cal");
        setPlot(number, "MensurationSurveyor", "Mo");
        setPlot(number, "VegSurveyor", "Vi");
        setPlot(number, "StrataCoverTree", 12.5);
        setPlot(number, "SppListing", -1);
        gUserDatabase->execute("INSERT INTO tblOrganicHorizons (PlotID, Horizon, DepthUpper) VALUES (?, 'Lf', 3), (?, ?, 1)",
                               {id, id, bad ? "BAD" : "Fm"});
        gUserDatabase->execute("INSERT INTO tblMensuration (PlotID, TreeNUM, TreeSpp) VALUES (?, 1, 'FD'), (?, 2, ?)",
                               {id, id, bad ? "BAD" : "HW"});
        for (const char* layer : {"1", "6", "7"}) {
            gUserDatabase->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)", {id, layer});
            const qint64 layerId = gUserDatabase->lastInsertId();
            gUserDatabase->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'FD', 5), (?, ?, 2)",
                                   {layerId, layerId, bad ? "BAD" : "PL"});
            gUserDatabase->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) "
                                   "VALUES (?, 'AF', '1')",
                                   {gUserDatabase->lastInsertId()});
        }
    }
    void refuseBadRowsOf(const FormCase& form)
    {
        gUserDatabase->execute(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON %1 WHEN NEW.%2 = 'BAD' "
                                              "BEGIN SELECT RAISE(ABORT, 'This row is refused.'); END")
                                   .arg(QString::fromLatin1(form.refusedTable), QString::fromLatin1(form.refusedColumn)));
    }
    PlotForm* openForm(const FormCase& form)
    {
        return open((w->*form.button)(), QString::fromLatin1(form.formName));
    }
    void reopenReadOnly()
    {
        const qint64 shown = gFullPlots->bookmark();
        gFullPlots.reset();
        gUserDatabase->close();
        gUserDatabase = db::Database::openReadOnly(databasePath);
        gFullPlots = OpenFullPlots(gUserDatabase, gCurrentProjectID);
        gFullPlots->setBookmark(shown);
    }
};

TEST_F(PasteGuards, PastingIntoTheCopiedPlotLeavesItsChildRowsAsTheyWere)
{
    fill("S1");
    for (const FormCase& form : kGroupForms) {
        SCOPED_TRACE(form.formName);
        PlotForm* shown = openForm(form);
        ASSERT_NE(shown, nullptr);
        copy(shown);
        click(window()->cmdSelectAll());
        const QString before = snapshot("S1");
        const std::vector<ui::ShownBox> boxes = pasteOnForm(shown, {ui::vbYes});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(isOverwriteQuestion(boxes[0]));
        EXPECT_EQ(snapshot("S1"), before) << "values written back as they were, every child row kept";
        copypaste::UnloadPasteWindow();
    }
}

TEST_F(PasteGuards, ARowRefusedPartWayUndoesTheWholePaste)
{
    fill("S1", true);
    fill("T1");
    for (const FormCase& form : kGroupForms) {
        SCOPED_TRACE(form.formName);
        gUserDatabase->execute("DROP TRIGGER IF EXISTS refuse_bad");
        refuseBadRowsOf(form);
        PlotForm* shown = openForm(form);
        ASSERT_NE(shown, nullptr);
        find(shown, "S1");
        copy(shown);
        const QStringList rows = listed();
        find(shown, "T1");
        const QString before = snapshot("T1");
        const std::vector<ui::ShownBox> boxes = pasteInWindow({ui::vbYes, ui::vbOK});
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(isOverwriteQuestion(boxes[0]));
        EXPECT_TRUE(boxes[1].text.contains("could not be pasted")) << boxes[1].text.toStdString();
        EXPECT_TRUE(boxes[1].text.contains("This row is refused.")) << "the reason, in the database's words";
        EXPECT_FALSE(boxes[1].text.contains("INSERT") || boxes[1].text.contains("SELECT")) << "no SQL";
        EXPECT_EQ(snapshot("T1"), before) << "the plot row and every child row as before";
        ASSERT_NE(window(), nullptr) << "the window keeps its rows to try again";
        EXPECT_EQ(listed(), rows);
        EXPECT_TRUE(shown->cmdPaste()->isEnabled());
    }
}

TEST_F(PasteGuards, TheEditMenuCopiesAsTheFormsOwnButtonDoes)
{
    fill("S1");
    const FormCase site{"frmSite1", &MdiForm::cmdSite, nullptr, nullptr};
    for (const FormCase& form : {site, kGroupForms[0], kGroupForms[1], kGroupForms[2]}) {
        SCOPED_TRACE(form.formName);
        PlotForm* shown = openForm(form);
        ASSERT_NE(shown, nullptr);
        expectEditMenuCopiesAsButton(shown);
    }
}

TEST_F(PasteGuards, ValuesWithTabsAndQuotesArriveWhole)
{
    setPlot("S1", "SiteSurveyor", "O'Neil\tJr");
    setPlot("S1", "Location", "north \"ridge\"");
    PlotForm* site = openForm({"frmSite1", &MdiForm::cmdSite, nullptr, nullptr});
    copy(site);
    EXPECT_EQ(listed(), QStringList({"Location|General Location|north \"ridge\"", "SiteSurveyor|Surveyor|O'Neil\tJr"}));
    find(site, "T1");
    pasteInWindow();
    EXPECT_EQ(stored("T1", "SiteSurveyor").toString(), "O'Neil\tJr");
    EXPECT_EQ(stored("T1", "Location").toString(), "north \"ridge\"");
}

TEST_F(PasteGuards, NoPlotToPasteInto)
{
    fill("S1");
    PlotForm* soil = openForm(kGroupForms[0]);
    copy(soil);
    gUserDatabase->execute("DELETE FROM tblPlotData WHERE ProjectID = ?", {gCurrentProjectID});
    gFullPlots->requery();
    const std::vector<ui::ShownBox> boxes = pasteInWindow({ui::vbOK});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "There is no plot to paste into.");
    EXPECT_EQ(rows("SELECT 1 FROM tblOrganicHorizons").size(), 0u);
    EXPECT_NE(window(), nullptr);
}

TEST_F(PasteGuards, TheCopiedPlotDeletedAfterTheCopy)
{
    fill("S1");
    PlotForm* soil = openForm(kGroupForms[0]);
    copy(soil);
    gUserDatabase->execute("DELETE FROM tblPlotData WHERE PlotNumber = 'S1'");
    gFullPlots->requery();
    find(soil, "T1");
    const QStringList rowsBefore = listed();
    const QString before = snapshot("T1");
    const std::vector<ui::ShownBox> boxes = pasteInWindow({ui::vbOK});
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The copied plot no longer exists in the open project, so nothing was pasted.");
    EXPECT_EQ(snapshot("T1"), before);
    EXPECT_EQ(listed(), rowsBefore);
}

TEST_F(PasteGuards, ADatabaseThatCannotBeWrittenIsToldAndNothingIsHalfWritten)
{
    fill("S1");
    PlotForm* mensuration = openForm(kGroupForms[1]);
    find(mensuration, "T1");
    {
        // Another program holds the file while the trees are pasted.
        copypaste::gCopyPaste = {plot("S1"), "Mensuration", databasePath};
        copypaste::ShowPasteWindow(mensuration);
        window()->addRows({{"MensurationSurveyor", "Mensuration Surveyor", "Mo"},
                           {"MensurationDetail", "Mensuration Detail", " "}});
        ForeignLock lock(databasePath, ForeignLock::Keeps::Writers);
        ASSERT_TRUE(lock.held());
        const std::vector<ui::ShownBox> boxes = pasteInWindow({ui::vbOK});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(boxes[0].text.contains("in use by another program")) << boxes[0].text.toStdString();
    }
    EXPECT_TRUE(stored("T1", "MensurationSurveyor").isNull());
    EXPECT_EQ(rows("SELECT 1 FROM tblMensuration WHERE PlotID = ?", {plot("T1")}).size(), 0u);
    EXPECT_EQ(listed().size(), 2);

    reopenReadOnly();
    PlotForm* site = open(mensuration->switchButton("frmSite1"), "frmSite1");
    find(site, "S1");
    copypaste::UnloadPasteWindow();
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    click(site->cmdCopy());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text,
              "The site form could not be copied.\n\nThe database is read-only: changes cannot be saved.");
    EXPECT_EQ(window(), nullptr);
}

}  // namespace
