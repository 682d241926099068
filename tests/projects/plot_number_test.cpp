// The plot number builder on a real project database, driven like a user.
#include "platform/ui/Ui.h"
#include "support/ModalDialog.h"
#include "projects/PlotNumberDialog.h"
#include "projects/ProjectPlots.h"
#include "shell/Globals.h"
#include "shell/UserDatabase.h"
#include "support/ForeignLock.h"
#include "support/KeysTyped.h"
#include "support/LayoutCheck.h"
#include "support/QueryPlans.h"
#include "support/TestInstall.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kalto;

namespace {

class PlotNumber : public ::testing::Test {
protected:
    void SetUp() override
    {
        gUserDatabase = install.openNewUserDatabase();
        gCurrentProjectType = 0;
        gUserDatabase->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('P', 0)");
        gCurrentProjectID = gUserDatabase->lastInsertId();
        gFullPlotCount = 0;
        gGroundInspectionPlotCount = 0;
        gCurrentPlotID = 0;
        plotNumberTargets().showSavedPlot = [this](const PlotHandOver& h) { handedOver.push_back(h); };
        plotNumberTargets().showPlotAfterCancel = [this](bool, qint64 id) { afterCancel.push_back(id); };
    }
    void TearDown() override
    {
        plotNumberTargets() = {};
        gFullPlots.reset();
        gGroundInspectionPlots.reset();
        gUserDatabase.reset();
        gCurrentProjectID = 0;
        gCurrentProjectType = 0;
    }
    qint64 addPlot(const QString& number, bool ground = false)
    {
        gUserDatabase->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, ?)",
                               {gCurrentProjectID, number, ground});
        return gUserDatabase->lastInsertId();
    }
    void openPlots()
    {
        gFullPlots = OpenFullPlots(gUserDatabase, gCurrentProjectID);
        gGroundInspectionPlots = OpenGroundInspectionPlots(gUserDatabase, gCurrentProjectID);
        gFullPlotCount = gFullPlots->recordCount();
        gGroundInspectionPlotCount = gGroundInspectionPlots->recordCount();
    }
    std::unique_ptr<frmPlotNumber> open(bool addNew, bool ground = false)
    {
        gPlotDialogAddNew = addNew;
        gPlotDialogGroundInspection = ground;
        auto form = std::make_unique<frmPlotNumber>();
        form->show();
        form->activateWindow();
        EXPECT_TRUE(kalto::test::activateWindow(form.get()));
        return form;
    }
    static QLineEdit* box(frmPlotNumber& f, const QString& name) { return ui::findControl<QLineEdit>(&f, name); }
    static void click(frmPlotNumber& f, const QString& name)
    {
        QTest::mouseClick(ui::findControl<QPushButton>(&f, name), Qt::LeftButton);
    }
    int plotRows() { return gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(); }

    test::TestInstall install;
    std::vector<PlotHandOver> handedOver;
    std::vector<qint64> afterCancel;
};

}  // namespace

TEST_F(PlotNumber, AddingAFreeTextPlotSavesAndHandsItOver)
{
    openPlots();
    auto form = open(true);
    EXPECT_EQ(plotRows(), 1);  // the plot exists from the start
    QTest::keyClicks(box(*form, "Text2"), "Plot O'Hara");
    click(*form, "Command1");
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_TRUE(handedOver[0].added);
    EXPECT_EQ(handedOver[0].plotNumber, "Plot O'Hara");
    EXPECT_EQ(gCurrentPlotID, handedOver[0].plotId);
    EXPECT_EQ(gFullPlotCount, 1);
    EXPECT_FALSE(gPlotDialogAddNew);
    EXPECT_FALSE(gNoPlotsYet);
    EXPECT_EQ(gUserDatabase->scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?", {gCurrentPlotID}).toString(),
              "Plot O'Hara");
}

TEST_F(PlotNumber, SiteIndexPartsJoinAndAdvance)
{
    gCurrentProjectType = 1;
    openPlots();
    auto form = open(true);
    EXPECT_EQ(form->entryMode(), 2);
    QTest::mouseClick(ui::findControl<QRadioButton>(form.get(), "Option1(0)"), Qt::LeftButton);
    EXPECT_EQ(form->entryMode(), 1);
    const QStringList parts = {"01", "234", "A", "567", "890", "B", "12"};
    for (int i = 0; i < parts.size(); ++i) {
        EXPECT_TRUE(box(*form, ui::controlName("Text1", i))->hasFocus()) << i;
        QTest::keyClicks(QApplication::focusWidget(), parts[i]);
    }
    EXPECT_TRUE(ui::findControl<QPushButton>(form.get(), "Command1")->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    const auto row = gUserDatabase->query(
        "SELECT PlotNumber, PSPRegion, PSPCompartment, PSPCompartmentLetter, PSPInstallation, PSPSampleNumber, "
        "PSPSampleType, PSPPlotNumber FROM tblPlotData");
    ASSERT_EQ(row.size(), 1u);
    QStringList values;
    for (const auto& v : row[0].values())
        values << v.toString();
    EXPECT_EQ(values, (QStringList{"01234A567890B12", "01", "234", "A", "567", "890", "B", "12"}));
}

TEST_F(PlotNumber, RefusalsKeepTheDialogOpen)
{
    addPlot("P1");
    addPlot("G1", true);
    openPlots();
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    auto form = open(true);
    click(*form, "Command1");  // nothing typed
    QTest::keyClicks(box(*form, "Text2"), "p1");
    click(*form, "Command1");  // duplicate, whatever the case
    box(*form, "Text2")->setText(QString(16, 'x'));
    click(*form, "Command1");  // too long: told why, the text kept
    ASSERT_EQ(script.shown().size(), 3u);
    EXPECT_EQ(script.shown()[0].text,
              "You must have a value for the Plot Number. If you want to cancel, please choose Cancel.");
    EXPECT_EQ(script.shown()[1].text,
              "The Plot Number= p1  already exists in the database. Please choose a different Plot Number.");
    EXPECT_EQ(script.shown()[2].text, "Plot numbers can be at most 15 characters.");
    EXPECT_EQ(box(*form, "Text2")->text(), QString(16, 'x'));
    EXPECT_TRUE(box(*form, "Text2")->hasFocus());
    EXPECT_TRUE(handedOver.empty());

    box(*form, "Text2")->setText("G1");  // only a ground-inspection plot has it
    click(*form, "Command1");
    EXPECT_EQ(handedOver.size(), 1u);
    EXPECT_EQ(gFullPlotCount, 2);
}

// A number is stored without the blanks typed around it and the format
// characters typed anywhere in it; a number that only those or letter case
// (of any letter) tell from another plot's (also one stored otherwise before
// numbers were stored so, and stored so when the file was opened) is that
// plot's, found through the index on the numbers, and refused as existing.
TEST_F(PlotNumber, BlanksAroundANumberNeverMakeASecondPlot)
{
    addPlot("Q7 ");
    addPlot("R\u200B5\u00AD");
    ASSERT_TRUE(BringToCurrentLayout(*gUserDatabase));  // as opening the file does
    openPlots();
    const struct {
        const char* typed;
        const char* refused;  // the number the refusal names; nullptr: added
        const char* added;
    } cases[] = {
        {"P1 ", nullptr, "P1"},
        {"P1", "P1", nullptr},
        {"  p1 ", "p1", nullptr},
        {"P1\u200B", "P1", nullptr},  // a zero-width space after it
        {"\uFEFF\u200Cp1\u2060\u200D", "p1", nullptr},
        {"P\u200B1", "P1", nullptr},  // format characters inside
        {"P\u00AD1", "P1", nullptr},  // a soft hyphen
        {"\u200FP1\u200E", "P1", nullptr},  // marks of writing direction
        {"\u202AP\u20661\u2069\u202C", "P1", nullptr},  // an embedding and an isolate
        {"P7\u200E", nullptr, "P7"},
        {"\u200FP7", "P7", nullptr},
        {"Q7", "Q7", nullptr},
        {"r5", "r5", nullptr},
        {" Q8 ", nullptr, "Q8"},
        {"\u200BQ9\u00A0", nullptr, "Q9"},
        {"\u00E41", nullptr, "\u00E41"},  // ä1
        {"\u00C41", "\u00C41", nullptr},  // Ä1 after ä1
        {"A\u03081", "\u00C41", nullptr},  // Ä typed as A and a combining diaeresis
        {"\u0394\u200B2 ", nullptr, "\u03942"},
        {"\u03B42", "\u03B42", nullptr},
        // Every character that shows nothing, not only format characters,
        // and a blank of any kind between characters.
        {"P\u034F1", "P1", nullptr},       // a combining grapheme joiner
        {"P1\uFE0F", "P1", nullptr},       // a variation selector
        {"P1\u3164", "P1", nullptr},       // the Hangul filler, shown as a blank
        {"\uFFA0P\u115F1\u17B4", "P1", nullptr},
        {"P 2", nullptr, "P 2"},
        {"P\u00A02", "P 2", nullptr},      // a no-break space
        {"p\u20092", "p 2", nullptr},      // a thin space
        {"P\u30002", "P 2", nullptr},      // an ideographic space
        // A control character pasted from elsewhere goes; a character drawn
        // as a blank is one.
        {"P\u00011", "P1", nullptr},
        {"\u007Fp1\u009F", "p1", nullptr},
        {"\u001BQ\u00807", "Q7", nullptr},
        {"P\u28002", "P 2", nullptr},     // a braille pattern blank
        {"\u2800P\u28007\u0001", nullptr, "P 7"},
    };
    const test::StatementLog statements(*gUserDatabase);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        const QString typed = QString::fromUtf8(c.typed);
        handedOver.clear();
        ui::TestScript script;
        if (c.refused)
            script.answerMsgBox(ui::vbOK);
        auto form = open(true);
        test::TypeKeys(box(*form, "Text2"), typed);
        click(*form, "Command1");
        if (!c.refused) {
            ASSERT_EQ(handedOver.size(), 1u);
            EXPECT_EQ(handedOver[0].plotNumber, QString::fromUtf8(c.added));
            continue;
        }
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("The Plot Number= %1  already exists in the database. "
                                                         "Please choose a different Plot Number.")
                                              .arg(QString::fromUtf8(c.refused)));
        EXPECT_EQ(box(*form, "Text2")->text(), typed) << "the entry stays as typed";
        click(*form, "cmdCancel");
    }
    EXPECT_EQ(test::KeyLookupsNotIndexed(*gUserDatabase, statements.statements()).join("\n").toStdString(), "");
    QStringList stored;
    for (const auto& row : gUserDatabase->query("SELECT PlotNumber FROM tblPlotData ORDER BY PlotID"))
        stored << row[0].toString();
    EXPECT_EQ(stored, (QStringList{"Q7", "R5", "P1", "P7", "Q8", "Q9", "\u00E41", "\u03942", "P 2", "P 7"}));
    EXPECT_EQ(gFullPlotCount, 10);
}

TEST_F(PlotNumber, CancelWhileAddingTheFirstPlotLeavesNothing)
{
    openPlots();
    gPlotDialogAddNew = true;
    auto form = open(true);
    click(*form, "cmdCancel");
    EXPECT_EQ(plotRows(), 0);
    EXPECT_EQ(gCurrentPlotID, 0);
    EXPECT_FALSE(gPlotDialogAddNew);
    EXPECT_TRUE(afterCancel.empty());
    EXPECT_EQ(gFullPlots->recordCount(), 0);

    const qint64 p1 = addPlot("P1");
    openPlots();
    auto second = open(true);
    click(*second, "cmdCancel");
    EXPECT_EQ(afterCancel, std::vector<qint64>{p1});
}

TEST_F(PlotNumber, EditingRenumbersThePlotItWasOpenedOn)
{
    gCurrentProjectType = 1;
    const qint64 p1 = addPlot("P1");
    addPlot("P2");
    gUserDatabase->execute("UPDATE tblPlotData SET PlotNumber = '01234A567890B12', PSPRegion = '01', "
                           "PSPPlotNumber = '12' WHERE PlotID = ?", {p1});
    openPlots();
    gFullPlots->moveFirst();
    auto form = open(false);
    EXPECT_EQ(form->entryMode(), 1);
    EXPECT_EQ(box(*form, "Text1(0)")->text(), "01");
    gFullPlots->moveLast();  // the form behind moves meanwhile
    QTest::mouseClick(ui::findControl<QRadioButton>(form.get(), "Option1(1)"), Qt::LeftButton);
    box(*form, "Text2")->setText("P2");
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    click(*form, "Command1");  // another full plot has it
    EXPECT_EQ(script.shown().size(), 1u);
    box(*form, "Text2")->setText("Renamed");
    click(*form, "Command1");
    const auto row = gUserDatabase->query("SELECT PlotNumber, PSPRegion, PSPPlotNumber FROM tblPlotData WHERE PlotID = ?", {p1});
    EXPECT_EQ(row[0][0].toString(), "Renamed");
    EXPECT_EQ(row[0][1].toString(), "");
    EXPECT_EQ(row[0][2].toString(), "");
    ASSERT_EQ(handedOver.size(), 1u);
    EXPECT_FALSE(handedOver[0].added);
    EXPECT_EQ(handedOver[0].plotId, p1);
    EXPECT_EQ(gFullPlotCount, 2);  // unchanged by an edit
}

// An older file keeps twins of one number ("P1", "p1", "P1 "): the builder
// editing one of them keeps its own number, written as it is or with only
// its blanks or characters that show nothing changed, and a change of only
// its case that no other plot holds as written; it refuses a number another
// plot holds as written, or another plot's number.
TEST_F(PlotNumber, EditingAPlotWithTwinsKeepsItsOwnNumberAndRefusesAnothers)
{
    const qint64 upper = addPlot("P1"), lower = addPlot("p1"), blank = addPlot("P1 "), q2 = addPlot("Q2");
    addPlot("p1", true);  // a ground inspection plot of the number is another kind
    openPlots();
    const struct {
        qint64 plot;
        const char* typed;
        const char* stored;   // the plot's number after
        const char* refused;  // the number the refusal names; nullptr: kept
    } cases[] = {
        {upper, "P1", "P1", nullptr},
        {lower, "p1", "p1", nullptr},
        {blank, "P1 ", "P1 ", nullptr},
        {blank, "P1", "P1 ", nullptr},
        {upper, " P1\u200B", "P1", nullptr},
        {upper, "p1", "P1", "p1"},
        {lower, "P1", "p1", "P1"},
        {blank, "p1 ", "P1 ", "p1"},
        {upper, "Q2", "P1", "Q2"},
        {upper, "q2", "P1", "q2"},
        {q2, "q2", "q2", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("plot %1, typed [%2]").arg(c.plot).arg(QString::fromUtf8(c.typed)).toStdString());
        handedOver.clear();
        gFullPlots->setBookmark(c.plot);
        auto form = open(false);
        EXPECT_EQ(box(*form, "Text2")->text(),
                  gUserDatabase->scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?", {c.plot}).toString())
            << "the builder shows the plot's number as stored";
        ui::TestScript script;
        if (c.refused) script.answerMsgBox(ui::vbOK);
        box(*form, "Text2")->clear();
        test::TypeKeys(box(*form, "Text2"), QString::fromUtf8(c.typed));
        click(*form, "Command1");
        if (c.refused) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, QStringLiteral("The Plot Number= %1  already exists in the database. "
                                                             "Please choose a different Plot Number.")
                                                  .arg(QString::fromUtf8(c.refused)));
            EXPECT_TRUE(form->isVisible()) << "the builder stays, to try again or cancel";
            click(*form, "cmdCancel");
        } else {
            EXPECT_TRUE(script.shown().empty());
            ASSERT_EQ(handedOver.size(), 1u) << "the builder closed with the plot";
            EXPECT_EQ(handedOver[0].plotId, c.plot);
        }
        EXPECT_EQ(gUserDatabase->scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?", {c.plot}).toString(),
                  QString::fromUtf8(c.stored));
    }
    EXPECT_EQ(plotRows(), 5);
}

// Every look of the builder fits at the program's font; Tab runs the type
// choice, the parts left to right, then the buttons; Alt+C cancels.
TEST_F(PlotNumber, FitsTabsInLayoutOrderAndAnswersItsAccessKeys)
{
    addPlot("01234A567890B12");
    gUserDatabase->execute("UPDATE tblPlotData SET PSPPlotNumber = '12'");
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        gCurrentProjectType = type;
        openPlots();
        auto form = open(false);
        EXPECT_TRUE(test::LayoutFits(form.get()));
        if (type == 1) {
            QTest::mouseClick(ui::findControl<QRadioButton>(form.get(), "Option1(1)"), Qt::LeftButton);
            EXPECT_TRUE(test::LayoutFits(form.get())) << "with \"Other\" chosen";
        }
    }

    gCurrentProjectType = 1;
    openPlots();
    auto form = open(false);
    const QStringList order = {"Option1(0)", "Text1(0)", "Text1(1)", "Text1(2)", "Text1(3)", "Text1(4)",
                               "Text1(5)",   "Text1(6)", "Command1", "cmdCancel", "Option1(0)"};
    ui::findControl<QRadioButton>(form.get(), "Option1(0)")->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (qsizetype i = 0; i < order.size(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited.join(u' ').toStdString(), order.join(u' ').toStdString());

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !form->isVisible(); }, kalto::test::kStateBoundMs)) << "Alt+C cancels";
    EXPECT_EQ(gCurrentPlotID, 0);
}

// Another program holds the database: adding a plot says so and leaves
// nothing; renumbering says so and keeps the builder open with the number
// typed, to try again once the file is free.
TEST_F(PlotNumber, DatabaseRefusalsAreToldAndNothingTypedIsLost)
{
    const qint64 p1 = addPlot("P1");
    openPlots();
    const QString inUse = QStringLiteral("\n\nThe database is in use by another program.");
    {
        test::ForeignLock other(gUserDatabase->path(), test::ForeignLock::Keeps::Writers);
        ASSERT_TRUE(other.held());
        gPlotDialogAddNew = true;
        gPlotDialogGroundInspection = false;
        gCurrentPlotID = p1;
        frmPlotNumber builder;
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        EXPECT_EQ(builder.exec(), QDialog::Rejected);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The new plot could not be added." + inUse);
        EXPECT_FALSE(builder.isVisible());
        EXPECT_EQ(gCurrentPlotID, 0);
        EXPECT_FALSE(gPlotDialogAddNew);
    }
    EXPECT_EQ(plotRows(), 1);
    EXPECT_EQ(gFullPlots->recordCount(), 1);

    gFullPlots->moveFirst();
    auto form = open(false);
    test::ForeignLock other(gUserDatabase->path(), test::ForeignLock::Keeps::Writers);
    ASSERT_TRUE(other.held());
    box(*form, "Text2")->setText("Renamed");
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        click(*form, "Command1");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The plot number could not be saved." + inUse);
    }
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(box(*form, "Text2")->text(), "Renamed");
    EXPECT_TRUE(handedOver.empty());
    other.release();
    click(*form, "Command1");
    EXPECT_EQ(gUserDatabase->scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID = ?", {p1}).toString(), "Renamed");
    EXPECT_EQ(handedOver.size(), 1u);
}
