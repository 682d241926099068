// What keeps the pastes of the woody debris, tree attributes and wildlife
// habitat forms and of both ground inspection pages from harming a plot:
// the copied plot pasted into itself, a row the database refuses part way.
// And their copies from the Edit menu.

#include "copy_paste_fixture.h"

#include "copypaste/CopyState.h"
#include "forms/PlotForm.h"

#include <QPushButton>

using namespace kalto;
using namespace kalto::test;

namespace {

// Runs the same three checks over a table of five forms: a copied plot pasted into itself, a paste
// whose insert the database refuses, and a copy from the Edit menu. Plots are filled with SQL
// first. The form is then opened through the main window, moved to its source plot and copied, and
// the database is compared as text before and after the paste. A form's `ground` flag picks both
// its pair of plots and its way of opening. The refused table and column must be a place where
// fill() writes its `second` value, or the trigger would have nothing to refuse.
struct FormCase {
    const char* formName;
    bool ground;                // shows the ground inspection plots GA (the source) and GB
    const char* refusedTable;   // a row with the value "BAD" in refusedColumn is refused on insert
    const char* refusedColumn;
};

const FormCase kForms[] = {
    {"frmCoarseWoody", false, "tblCWDList", "TreeSpp"},
    {"frmTreeAttributes", false, "tblTreeAttributesWildlife", "TreeSpp"},
    {"frmWild1998", false, "tblWildlifeHabitatList", "WildlifeSpecies"},
    {"frmORLANTI", true, "tblVegSpecies", "Species"},
    {"frmOrlanti2", true, "tblMensuration", "TreeSpp"},
};

class ChildRowsGuards : public CopyPasteTest {
protected:
    // Data of every one of these forms on a plot; `bad` makes one row of
    // each kind a row the refusing trigger will not take again.
    void fill(const QString& number, bool bad = false)
    {
        const qint64 id = plot(number);
        // The bad value goes into the second row of a kind, behind a good one, so a paste that
        // inserts in stored order has already added a row when the refusal comes.
        const QString second = bad ? QStringLiteral("BAD") : QStringLiteral("HW");
        setPlot(number, "CWDSurveyor", "Cy");
        setPlot(number, "CWDDate", "2004-06-15");
        setPlot(number, "T1Azimuth", 30);
        // A stored zero, not Null: snapshot() writes the two differently, so a paste that turned
        // one into the other would show.
        setPlot(number, "BasalAreaFactor", 0);
        // Page 2 of the ground inspection form does not open on a plot without this mark.
        setPlot(number, "GroundVisual", "0");
        setPlot(number, "Zone", "SBS");
        setPlot(number, "Date", "2005-07-01");
        // The values bind in the order of the question marks, giving transect, species and piece
        // (1, FD, 1), (2, HW or BAD, 2) and (1, U, 3).
        gUserDatabase->execute("INSERT INTO tblCWDList (PlotID, TransectNum, TreeSpp, PieceNumber) "
                               "VALUES (?, 1, 'FD', 1), (?, 2, ?, 2), (?, 1, 'U', 3)",
                               {id, id, second, id});
        gUserDatabase->execute("INSERT INTO tblCWDPile (PlotID, PileNumber, PileSizeLength) VALUES (?, 1, 4.5)", {id});
        gUserDatabase->execute("INSERT INTO tblTreeAttributesWildlife (PlotID, TreeNum, TreeSpp) VALUES (?, 1, 'FD'), (?, 2, ?)",
                               {id, id, second});
        gUserDatabase->execute("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, Season, PlotTypeFood) "
                               "VALUES (?, 'MOOSE', 'W', '2'), (?, ?, 'S', '1')",
                               {id, id, second});
        gUserDatabase->execute("INSERT INTO tblMensuration (PlotID, TreeNUM, TreeSpp) VALUES (?, 1, 'FD'), (?, 2, ?)",
                               {id, id, second});
        for (const char* layer : {"1", "6"}) {
            gUserDatabase->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)", {id, layer});
            // Must be read before the species go in, as their insert changes the last id.
            const qint64 layerId = gUserDatabase->lastInsertId();
            gUserDatabase->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'FD', 5), (?, ?, 2)",
                                   {layerId, layerId, second});
            // After an insert of two rows the last id is that of the second, so the attribute
            // hangs on the HW or BAD species, not on FD.
            gUserDatabase->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) "
                                   "VALUES (?, 'AF', '1')",
                                   {gUserDatabase->lastInsertId()});
        }
    }
    // The form, opened as a user opens it, showing the plot.
    PlotForm* openOn(const FormCase& form, const QString& source)
    {
        const QString name = QString::fromLatin1(form.formName);
        PlotForm* shown = nullptr;
        if (!form.ground) {
            // A form added to kForms with `ground` false needs its button here, because at()
            // throws for a name it does not hold.
            const std::map<QString, QPushButton*> buttons{{"frmCoarseWoody", w->cmdCWD()},
                                                          {"frmTreeAttributes", w->cmdTreeAttributes()},
                                                          {"frmWild1998", w->cmdWildlifeHabitat()}};
            shown = open(buttons.at(name), name);
        } else {
            // Page 2 is reached through page 1, which opens on GA, so GA must have been filled
            // before this call.
            shown = openGroundInspection();
            if (shown && name == u"frmOrlanti2")
                shown = openPage2(shown);
        }
        if (shown)
            find(shown, source);
        return shown;
    }
    // The form on its source plot, copied with every row ticked.
    PlotForm* copiedOn(const FormCase& form)
    {
        PlotForm* shown = openOn(form, source(form));
        if (!shown)
            return nullptr;
        copy(shown);
        // An empty list would let the comparisons after a paste succeed without anything having
        // been pasted.
        EXPECT_FALSE(listed().isEmpty());
        click(window()->cmdSelectAll());
        return shown;
    }
    static QString source(const FormCase& form) { return form.ground ? QStringLiteral("GA") : QStringLiteral("S1"); }
    static QString target(const FormCase& form) { return form.ground ? QStringLiteral("GB") : QStringLiteral("T1"); }
};

TEST_F(ChildRowsGuards, PastingIntoTheCopiedPlotLeavesItsChildRowsAsTheyWere)
{
    fill("S1");
    fill("GA");
    for (const FormCase& form : kForms) {
        SCOPED_TRACE(form.formName);
        PlotForm* shown = copiedOn(form);
        ASSERT_NE(shown, nullptr);
        // The rows' own keys are part of the text, so child rows deleted and added again under new
        // keys would count as a change too.
        const QString before = snapshot(source(form));
        const std::vector<ui::ShownBox> boxes = pasteOnForm(shown, {ui::vbYes});
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_TRUE(isOverwriteQuestion(boxes[0]));
        EXPECT_EQ(snapshot(source(form)), before) << "values written back as they were, every child row kept";
        copypaste::UnloadPasteWindow();
    }
}

TEST_F(ChildRowsGuards, ARowRefusedPartWayUndoesTheWholePaste)
{
    // The BAD rows are stored before the trigger exists, otherwise filling the plot would itself
    // be refused.
    fill("S1", true);
    fill("T1");
    fill("GA", true);
    fill("GB");
    for (const FormCase& form : kForms) {
        SCOPED_TRACE(form.formName);
        // The trigger has the same name for each form, so the last one has to go before the next
        // is created; this also leaves just one table refusing at a time.
        gUserDatabase->execute("DROP TRIGGER IF EXISTS refuse_bad");
        // For frmCoarseWoody this refuses an insert into tblCWDList whose TreeSpp is BAD. ABORT
        // takes back the failed statement alone, so rows pasted by earlier statements vanish only
        // if the paste rolls back its own transaction.
        gUserDatabase->execute(QStringLiteral("CREATE TRIGGER refuse_bad BEFORE INSERT ON %1 WHEN NEW.%2 = 'BAD' "
                                              "BEGIN SELECT RAISE(ABORT, 'This row is refused.'); END")
                                   .arg(QString::fromLatin1(form.refusedTable), QString::fromLatin1(form.refusedColumn)));
        PlotForm* shown = copiedOn(form);
        ASSERT_NE(shown, nullptr);
        const QStringList copied = listed();
        // The copy was taken on the source plot; the form moves to the target before the snapshot
        // and the paste.
        find(shown, target(form));
        const QString before = snapshot(target(form));
        // Yes answers the overwrite question, OK closes the message about the failure.
        const std::vector<ui::ShownBox> boxes = pasteInWindow({ui::vbYes, ui::vbOK});
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_TRUE(isOverwriteQuestion(boxes[0]));
        EXPECT_TRUE(boxes[1].text.contains("could not be pasted")) << boxes[1].text.toStdString();
        EXPECT_TRUE(boxes[1].text.contains("This row is refused.")) << "the reason, in the database's words";
        EXPECT_EQ(snapshot(target(form)), before) << "the plot row and every child row as before";
        ASSERT_NE(window(), nullptr) << "the window keeps its rows to try again";
        EXPECT_TRUE(window()->isVisible());
        EXPECT_EQ(listed(), copied);
        EXPECT_TRUE(shown->cmdPaste()->isEnabled());
        copypaste::UnloadPasteWindow();
    }
}

TEST_F(ChildRowsGuards, TheEditMenuCopiesAsTheFormsOwnButtonDoes)
{
    fill("S1");
    fill("GA");
    for (const FormCase& form : kForms) {
        SCOPED_TRACE(form.formName);
        // Uses openOn() and not copiedOn(), since the copying itself is compared here and must
        // start with no paste window open.
        PlotForm* shown = openOn(form, source(form));
        ASSERT_NE(shown, nullptr);
        expectEditMenuCopiesAsButton(shown);
    }
}

}  // namespace
