// Every form's switch through the validation tool as the program wires it:
// a Status click runs the form's validator over the open project, switches
// ON only when nothing offends, and never reports a run that failed as one
// that passed.
#include "validation_tool_fixture.h"
#include "support/ModalDialog.h"

#include "forms/PlotForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

namespace {

// The whole text of the message box after a run that found offending codes. Tests compare it in
// full, so rewording the program's message fails them. A run that could not be finished has
// another text, tested further down by its opening words.
const QString kFailed =
    QStringLiteral("Could not turn Validation on because some of the data is invalid. Correct the data and try again.");

// The message of a clean run. The key goes in as the registry spells it, so "CWD" gives "The CWD
// data has been validated and has passed the validation procedure."
QString passed(const QString& key)
{
    return "The " + key + " data has been validated and has passed the validation procedure.";
}

// Builders for rows that offend or pass, and a click that hands back the message it caused. The
// builders look plots up by number and create none: P1, P2, G1 and G2 must already be in the open
// project, the G plots being the ground inspection ones.
class FormSwitchTest : public ValidationToolTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first so that the zeros written below are the last word on every
        // switch.
        ValidationToolTest::SetUp();
        // Every switch OFF, so that a click validates.
        for (const char* key : {"Site", "Vegetation", "Mensuration", "Soil", "CWD", "Wildlife", "Orlanti",
                                   "TreeAttributesForWildlife"})
            registry::RegistryWrite(registry::kValidationKey, QString::fromLatin1(key), "0", registry::kRegSz);
    }

    qint64 plotId(const QString& number)
    {
        // A Null result becomes 0 here, so a mistyped plot number is not reported at this point.
        return gUserDatabase->scalar("SELECT PlotID FROM tblPlotData WHERE PlotNumber = ?", {number}).toLongLong();
    }

    // A child row of the plot; its key.
    qint64 addRow(const QString& table, const QString& plot, const QString& column, const QVariant& value)
    {
        // Placeholders can bind values only, so the table and column names are put into the SQL
        // text itself. They must be plain names from the tests' own literals.
        gUserDatabase->execute(QStringLiteral("INSERT INTO %1 (PlotID, %2) VALUES (?, ?)").arg(table, column),
                               {plotId(plot), value});
        // Read directly after the insert, because the next insert on the connection replaces this
        // key.
        return gUserDatabase->lastInsertId();
    }

    // A vegetation layer of the plot holding one species.
    void addSpecies(const QString& plot, const QString& layer, const QString& species)
    {
        // A species row hangs on its layer and not on the plot, so the layer's key is needed
        // before the species can be stored.
        const qint64 layerId = addRow("tblVegLayer", plot, "Layer", layer);
        gUserDatabase->execute("INSERT INTO tblVegSpecies (VegLayerID, Species) VALUES (?, ?)", {layerId, species});
    }

    // Every form's rows on the plot, each with a listed code.
    void addListedRows(const QString& plot)
    {
        // These rows give a passing run something to judge on each form; over empty tables a pass
        // would prove little. Each code must stay in its list, or the tests that expect a pass
        // will fail.
        setPlot(plot, "BedrockGeology", "GR");
        addRow("tblOrganicHorizons", plot, "StructureKind", "MA");
        addRow("tblMensuration", plot, "TreeSpp", "FD");
        addRow("tblCWDList", plot, "TreeSpp", "U");
        addRow("tblTreeAttributesWildlife", plot, "CrownClass", "1");
        addRow("tblWildlifeHabitatList", plot, "ContextThermal", "1");
        addSpecies(plot, "6", "ACHIMIL");
    }

    // A click on the key's Status box, its one message answered with OK.
    QString click(const QString& key)
    {
        // The script has to exist before the click, because the box opens while the click is being
        // handled and needs its answer there.
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickStatus(key);
        // A fatal assertion cannot be used in a function that returns a value. A missing box is
        // therefore recorded as a failure, and the next line returns an empty text instead of
        // reading past the end.
        EXPECT_EQ(script.shown().size(), 1u) << key.toStdString();
        return script.shown().empty() ? QString() : script.shown()[0].text;
    }

    void waitUnticked(const QString& key)
    {
        // The tick may be taken back later than the click returns. qWaitFor handles events while
        // it polls, and gives up after kStateBoundMs.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !ticked(key); }, kalto::test::kStateBoundMs)) << key.toStdString();
    }
};

}  // namespace

// Each case takes two clicks on the same switch: one with a bad code on P2, which must leave it at
// "0", and one after the bad row is deleted, which must store "1".
TEST_F(FormSwitchTest, EachFormsUnlistedCodeKeepsItsSwitchOffUntilCorrected)
{
    // A null table marks the vegetation case, whose code sits below a layer and is stored through
    // addSpecies instead of addRow.
    struct Case {
        const char* key;
        const char* table;
        const char* column;
        const char* line;
    };
    // The lines are compared letter by letter, with each form's own spacing and spelling, such as
    // "MistleToe" for the column Mistletoe. The soil and mensuration rows hold nothing but the bad
    // code, so their horizon and species print empty.
    const Case cases[] = {
        {"Soil", "tblMineralHorizons", "StructureKind", "Soil Form, PlotNumber: P2,Mineral Horizon: ,StructureKind:QQ"},
        {"Mensuration", "tblMensuration", "Mistletoe", "Mensuration Form, PlotNumber: P2, Tree Species: ,MistleToe: QQ"},
        {"CWD", "tblCWDList", "TreeSpp", "CWD Form, PlotNumber: P2, Tree Species: QQ"},
        {"Wildlife", "tblWildlifeHabitatUse", "UseSpecies", "WHA Form, PlotNumber: P2,Wildlife Species: QQ"},
        {"TreeAttributesForWildlife", "tblTreeAttributesWildlife", "Appearance",
         "Tree Attributes Form, PlotNumber: P2,Appearance: QQ"},
        {"Vegetation", nullptr, nullptr, "Vegetation Form, PlotNumber: P2,Layers (Moss): 7,Species: QQ"},
    };
    addListedRows("P1");
    addListedRows("G1");
    showTool();
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        if (c.table)
            addRow(c.table, "P2", c.column, "QQ");
        else
            addSpecies("P2", "7", "QQ");
        EXPECT_EQ(click(key), kFailed) << c.key;
        // Exactly one line also shows that the listed rows on P1 and G1 add nothing and that no
        // earlier case left a bad row behind.
        EXPECT_EQ(tool()->FailedFields(), QStringList{c.line}) << c.key;
        EXPECT_EQ(stored(key), "0") << c.key;
        // The tick must be gone before the second click, since a click validates only from OFF.
        waitUnticked(key);

        // Runs in every case, though only the vegetation case adds a layer 7. Removing the layer
        // is enough to make the species line vanish from the next run.
        gUserDatabase->execute("DELETE FROM tblVegLayer WHERE Layer = '7'");
        if (c.table)
            gUserDatabase->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = 'QQ'").arg(c.table, c.column));
        EXPECT_EQ(click(key), passed(key));
        EXPECT_EQ(stored(key), "1") << c.key;
        EXPECT_TRUE(ticked(key)) << c.key;
        // A clean run empties the list, so the line of the first click must not linger.
        EXPECT_TRUE(tool()->FailedFields().isEmpty());
    }
    EXPECT_EQ(stored("Orlanti"), "0") << "a form's own row leaves the ground inspection switch alone";
}

// One switch runs all seven forms over the ground inspection plots only. It must list the lines
// form by form and leave the seven forms' own switches at "0".
TEST_F(FormSwitchTest, OrlantiListsTheGroundInspectionPlotsLinesOfEveryFormInTheFormsOrder)
{
    addListedRows("G1");
    // A full plot's codes are not this switch's.
    addRow("tblMensuration", "P1", "TreeSpp", "ZZ");
    // G2 offends on every form, entered from the last form to the first.
    addRow("tblTreeAttributesWildlife", "G2", "CrownClass", "Z");
    addRow("tblWildlifeHabitatList", "G2", "ContextThermal", "9");
    addRow("tblCWDList", "G2", "TreeSpp", "Q");
    addRow("tblMensuration", "G2", "TreeSpp", "ZZ");
    // HumusForm and Exposure are columns of the same plot row, yet the soil form reports the first
    // and the site form the second, so their lines end up apart.
    setPlot("G2", "HumusForm", "hh");
    addSpecies("G2", "6", "XYZ");
    setPlot("G2", "Exposure", "E9");
    showTool();
    EXPECT_EQ(click("Orlanti"), kFailed);
    // The rows were entered in the reverse of this order, so it can come only from the run. The ZZ
    // on P1 is absent because P1 is a full plot.
    EXPECT_EQ(tool()->FailedFields(),
              QStringList({"Site Form, PlotNumber: G2,Exposure: E9",
                           "Vegetation Form, PlotNumber: G2,Layers (Herb): 6,Species: XYZ",
                           "Soil Form, PlotNumber: G2,HumusForm:hh",
                           "Mensuration Form, PlotNumber: G2, Tree Species: ZZ",
                           "CWD Form, PlotNumber: G2, Tree Species: Q",
                           "WHA Form, PlotNumber: G2,Field Type: ContextThermal,Plot Type Food: 9",
                           "Tree Attributes Form, PlotNumber: G2,Crown Class: Z"}));
    EXPECT_EQ(stored("Orlanti"), "0");
    waitUnticked("Orlanti");

    // Deleting the plot row alone takes all seven lines away. G1 stays with its listed rows, so
    // the pass that follows still has codes to judge.
    gUserDatabase->execute("DELETE FROM tblPlotData WHERE PlotNumber = 'G2'");
    EXPECT_EQ(click("Orlanti"), passed("Orlanti"));
    EXPECT_EQ(stored("Orlanti"), "1");
    for (const char* key : {"Site", "Vegetation", "Soil", "Mensuration", "CWD", "Wildlife", "TreeAttributesForWildlife"})
        EXPECT_EQ(stored(key), "0") << key << ": the forms' own switches are left alone";
}

TEST_F(FormSwitchTest, ASystemDatabaseLackingAColumnFailsTheRunAndTheSwitchStaysOff)
{
    struct Case {
        const char* key;
        const char* table;
        const char* column;
    };
    // The ground inspection run fails at its last form, after the others
    // have added their lines. Renamed columns are put back only where no
    // saved query reads them.
    const Case cases[] = {
        {"Orlanti", "USysTableOfListsMen", "CrownClassCode"},
        {"Mensuration", "USysTableOfListsMen", "DefectOccurrenceCode"},
        {"CWD", "USysTableOfListsMen", "SpeciesCode"},
        {"Wildlife", "USysTableOfListsWild", "SeasonCode"},
        {"TreeAttributesForWildlife", "USysTableOfListsMen", "BarkRetentionCode"},
        {"Soil", "USysTableOfListsSoil", "AspectCode"},
        {"Vegetation", "USysAllSpecs", "Lifeform"},
    };
    // This bad code gives the Orlanti run a line from the site form before it breaks at the crown
    // classes. The run must still count as not checked, not as one that found bad data.
    setPlot("G1", "Exposure", "E9");
    showTool();
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        const QString table = QString::fromLatin1(c.table);
        const QString column = QString::fromLatin1(c.column);
        // With the column renamed, the validator's query on the list no longer finds it and fails.
        gUserDatabase->execute(QStringLiteral("ALTER TABLE sys.%1 RENAME COLUMN %2 TO Lost").arg(table, column));
        const QString text = click(key);
        // Only the opening is fixed; the text after it may vary, as long as it shows no SQL.
        EXPECT_TRUE(text.startsWith("The " + key + " data could not be checked, so Validation stays OFF for " + key +
                                    "."))
            << text.toStdString();
        EXPECT_FALSE(text.contains("SELECT")) << "no SQL text";
        EXPECT_EQ(stored(key), "0") << c.key;
        EXPECT_FALSE(ticked(key)) << c.key;
        // The lines gathered before the failure must not be on offer as if they were the full
        // result.
        EXPECT_FALSE(tool()->cmdView()->isEnabled()) << c.key;
        // Qt returns null when no override cursor is set, so a wait cursor left behind by the
        // failed run would show here.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // The vegetation column stays lost, so that case has to remain the last in the list.
        if (key != u"Vegetation")
            gUserDatabase->execute(QStringLiteral("ALTER TABLE sys.%1 RENAME COLUMN Lost TO %2").arg(table, column));
    }
}

// The open form's label must follow the tool: OFF when opened, still OFF after a run that found a
// bad code, ON after the clean run.
TEST_F(FormSwitchTest, TheOpenFormInFrontFollowsItsOwnSwitch)
{
    struct Case {
        const char* key;
        // The toolbar button that opens the form, kept as a pointer to its accessor so that one
        // loop can serve all the forms.
        QPushButton* (MdiForm::*button)() const;
        const char* table;
        const char* column;
    };
    const Case cases[] = {
        {"Soil", &MdiForm::cmdSoil, "tblOrganicHorizons", "StructureKind"},
        {"Mensuration", &MdiForm::cmdMensuration, "tblMensuration", "DamageType"},
        {"TreeAttributesForWildlife", &MdiForm::cmdTreeAttributes, "tblTreeAttributesWildlife", "WoodCondition"},
        {"CWD", &MdiForm::cmdCWD, "tblCWDList", "TreeSpp"},
    };
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        // From the second round on the tool has been in front, so the main window is made active
        // again before its button is clicked.
        QApplication::setActiveWindow(main.get());
        QTest::mouseClick((main.get()->*c.button)(), Qt::LeftButton);
        PlotForm* form = LoadedPlotForm(gCurrentFormName);
        // Fatal, because the lines below use the form and a null pointer would crash the whole
        // test program.
        ASSERT_NE(form, nullptr) << c.key;
        ASSERT_EQ(form->definition().formKey, key);
        EXPECT_EQ(form->lblValidation()->text(), "OFF") << c.key;

        showTool();
        // Stored only after the form is open, so the run has to read the database as it is at the
        // click.
        addRow(c.table, "P2", c.column, "QQ");
        EXPECT_EQ(click(key), kFailed) << c.key;
        EXPECT_EQ(form->lblValidation()->text(), "OFF") << c.key;
        waitUnticked(key);

        gUserDatabase->execute(QStringLiteral("DELETE FROM %1 WHERE %2 = 'QQ'").arg(c.table, c.column));
        EXPECT_EQ(click(key), passed(key));
        EXPECT_EQ(form->lblValidation()->text(), "ON") << c.key;
        // "&Return" puts the tool away before the next form opens.
        QTest::keyClick(tool(), Qt::Key_R, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !tool()->isVisible(); }, kalto::test::kStateBoundMs)) << c.key;
    }
}
