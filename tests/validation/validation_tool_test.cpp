// The validation tool driven as a user drives it: its switch grid, the Status
// click that validates or asks, the results it shows, exports and prints, and
// the forms' labels it sets.
#include "validation_tool_fixture.h"
#include "support/ModalDialog.h"

#include "forms/PlotForm.h"
#include "forms/site/SiteForm.h"
#include "forms/vegetation/VegForm.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "support/FileSizeHeld.h"
#include "support/LayoutCheck.h"
#include "validation/ValidationRun.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <optional>

using namespace kalto;
using namespace kalto::test;

namespace {

const QString kFailed =
    QStringLiteral("Could not turn Validation on because some of the data is invalid. Correct the data and try again.");

}  // namespace

TEST_F(ValidationToolTest, SwitchGridListsTheKeysOfTheProjectType)
{
    struct Case {
        const char* project;
        QStringList keys;
    };
    const Case cases[] = {
        {"Coast", {"Site", "Vegetation", "Mensuration", "Soil", "CWD", "Wildlife", "Orlanti", "TreeAttributesForWildlife"}},
        {"Stems", {"Site", "Vegetation", "Mensuration", "Soil", "Orlanti"}},
    };
    validationTool.setEnabled(false);
    for (const Case& c : cases) {
        if (QString::fromLatin1(c.project) != gCurrentProjectName) {
            whenNextModalShown([](QWidget* modal) { QTest::keyClick(modal, Qt::Key_R, Qt::AltModifier); });
            openProject(QString::fromLatin1(c.project));
        }
        QStringList shown;
        std::map<QString, bool> ticks;
        whenNextModalShown([&](QWidget* modal) {
            shown = keys();
            for (const QString& key : shown)
                ticks[key] = ticked(key);
            EXPECT_FALSE(main->mnuUtilities()->isEnabled()) << "the tool disables the Utilities menu";
            QTest::keyClick(modal, Qt::Key_R, Qt::AltModifier);
        });
        main->mnuValidateData()->trigger();
        EXPECT_FALSE(tool()->isVisible()) << "\"&Return\" hides the tool";
        EXPECT_EQ(shown, c.keys) << c.project;
        if (QString::fromLatin1(c.project) == u"Coast") {
            EXPECT_FALSE(ticks["Site"]) << "stored \"0\"";
            EXPECT_TRUE(ticks["Vegetation"]) << "stored \"1\"";
        }
    }
}

TEST_F(ValidationToolTest, SiteWithEveryCodeListedIsSwitchedOn)
{
    showTool();
    ASSERT_FALSE(ticked("Site"));
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    clickStatus("Site");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "The Site data has been validated and has passed the validation procedure.");
    EXPECT_EQ(stored("Site"), "1");
    EXPECT_TRUE(ticked("Site"));
    EXPECT_FALSE(tool()->cmdView()->isEnabled());
    EXPECT_FALSE(tool()->cmdPrint()->isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ValidationToolTest, AnUnlistedSiteCodeKeepsSiteOffAndItsLinesCanBeViewedExportedAndPrinted)
{
    setPlot("P2", "MoistureRegime", "zz");
    setPlot("P3", "SiteModifier1", "a,b");  // a comma inside a value shifts the columns
    showTool();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickStatus("Site");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, kFailed);
    }
    EXPECT_EQ(stored("Site"), "0") << "nothing is written";
    EXPECT_TRUE(QTest::qWaitFor([this] { return !ticked("Site"); }, kalto::test::kStateBoundMs)) << "the row is unticked";
    EXPECT_EQ(tool()->FailedFields(), QStringList({"Site Form, PlotNumber: P2,MoistureRegime: zz",
                                                   "Site Form, PlotNumber: P3,SiteModifier1: a,b"}));
    ASSERT_TRUE(tool()->cmdView()->isEnabled());
    EXPECT_TRUE(tool()->cmdPrint()->isEnabled());
    EXPECT_FALSE(main->mnuExportGridToFile()->isEnabled());

    // An access key clicks its button as the key is let go.
    QTest::keyClick(tool(), Qt::Key_V, Qt::AltModifier);
    ui::DataGrid* results = tool()->SSDBGrid2();
    ASSERT_TRUE(QTest::qWaitFor([results] { return results->isVisible(); }, kalto::test::kStateBoundMs));
    ASSERT_EQ(results->rows(), 2);
    EXPECT_EQ(resultRow(0), QStringList({"Site Form", " PlotNumber: P2", "MoistureRegime: zz", "", "", "", ""}));
    EXPECT_EQ(resultRow(1), QStringList({"Site Form", " PlotNumber: P3", "SiteModifier1: a", "b", "", "", ""}));
    EXPECT_FALSE(tool()->cmdView()->isEnabled()) << "used once";
    EXPECT_TRUE(tool()->isMaximized());
    // The results stretch over the maximised window.
    EXPECT_TRUE(QTest::qWaitFor([this, results] {
        return results->height() > 100 && results->geometry().bottom() < tool()->height() &&
               results->geometry().right() < tool()->width();
    }, kalto::test::kStateBoundMs)) << results->height() << " " << tool()->height();
    EXPECT_TRUE(LayoutFits(tool()));
    saveScreenshot(tool(), "validation-results");
    for (QAction* item : {main->mnuExportGridToFile(), main->mnuExportToExcel(), main->mnuPrint()})
        EXPECT_TRUE(item->isEnabled()) << item->objectName().toStdString();

    // The main window's grid commands act on the results while they are
    // shown, whichever form gCurrentFormName names.
    gCurrentFormName = QStringLiteral("frmSite1");
    const QString csv = dir.filePath("results.csv");
    {
        ui::TestScript script;
        script.answerFile(csv);
        main->mnuExportGridToFile()->trigger();
    }
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(),
              "Form,Plot Number,Column 1,Column 2,Column 3,Column 4,Column 5,\r\n"
              "Site Form, PlotNumber: P2,MoistureRegime: zz,,,,,\r\n"
              "Site Form, PlotNumber: P3,SiteModifier1: a,b,,,,\r\n");
    // A file that cannot be written is named with the reason in plain words,
    // and nothing is left at its name.
    const struct {
        QString path;
        rlim_t limit;  // 0: none
        QString reason;
    } refused[] = {
        {dir.filePath("no such folder/results.csv"), 0,
         QStringLiteral("its folder %1 does not exist").arg(dir.filePath("no such folder"))},
        {dir.filePath("small.csv"), 16, "it would be larger than the largest file the program may write"},
    };
    for (const auto& c : refused) {
        ui::TestScript script;
        script.answerFile(c.path).answerMsgBox(ui::vbOK);
        {
            std::optional<test::FileSizeHeld> held;
            if (c.limit) held.emplace(c.limit);
            main->mnuExportGridToFile()->trigger();
        }
        ASSERT_EQ(script.shown().size(), 2u) << c.path.toStdString();
        EXPECT_EQ(script.shown()[1].text.toStdString(),
                  QStringLiteral("The grid could not be written to %1: %2.").arg(c.path, c.reason).toStdString());
        EXPECT_FALSE(QFileInfo::exists(c.path));
    }

    const QString workbook = dir.filePath("results.xlsx");
    {
        ui::TestScript script;
        script.answerFile(workbook);
        main->mnuExportToExcel()->trigger();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].filter, "Excel Workbook (*.xlsx)|*.xlsx");
    }
    QFile sheet(workbook);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sheet.read(2) == "PK") << "a workbook (a zip archive)";

    QStringList headers;
    bool shading = true;
    QObject::connect(results, &ui::DataGrid::printBegin, [&](ui::PrintSettings& settings) {
        headers << settings.pageHeader;
        shading = settings.rowShading;
    });
    {
        ui::TestScript script;
        script.answerPrint(dir.filePath("results.pdf"));
        QTest::keyClick(tool(), Qt::Key_P, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&script] { return script.shown().size() == 1; }, kalto::test::kStateBoundMs));
    }
    EXPECT_EQ(headers, QStringList{"Project: Coast: Page <page number>"});
    EXPECT_FALSE(shading) << "\"&Include Row Shading\" is not checked";
    EXPECT_TRUE(QFile::exists(dir.filePath("results.pdf")));

    QTest::keyClick(tool(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !tool()->isVisible(); }, kalto::test::kStateBoundMs));
    EXPECT_FALSE(results->isVisibleTo(tool()));
    for (QAction* item : {main->mnuExportGridToFile(), main->mnuExportToExcel(), main->mnuPrint()})
        EXPECT_FALSE(item->isEnabled()) << item->objectName().toStdString();

    // Shown again: the results are kept, hidden, until the next click.
    showTool();
    EXPECT_EQ(results->rows(), 2);
    EXPECT_FALSE(results->isVisible());
    EXPECT_EQ(tool()->FailedFieldCount(), 2);
    EXPECT_FALSE(tool()->lblValidation()->isVisible());
}

TEST_F(ValidationToolTest, ResultColumnsWidenToTheirLongestText)
{
    setPlot("P1", "SiteModifier2", "abcdefghij");  // "SiteModifier2: abcdefghij": 25 characters
    setPlot("P2", "Exposure", "E");
    showTool();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickStatus("Site");
    }
    ui::DataGrid* results = tool()->SSDBGrid2();
    results->column(6)->setWidth(300);  // dragged narrow by the user
    tool()->cmdView()->click();
    EXPECT_EQ(results->column(2)->width(), 2500);
    EXPECT_EQ(results->column(0)->width(), 1080) << "\"Site Form\" fits the column as it is";
    EXPECT_EQ(results->column(6)->width(), 700);
}

TEST_F(ValidationToolTest, ATickedSwitchIsTurnedOffOnlyAfterYesAndTheVegetationListsFollow)
{
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdVeg(), Qt::LeftButton);
    auto* veg = qobject_cast<veg::VegForm*>(LoadedPlotForm("frmVeg1"));
    ASSERT_NE(veg, nullptr);
    ASSERT_EQ(gCurrentFormName, "frmVeg1");
    ASSERT_EQ(veg->lblValidation()->text(), "ON");

    struct Case {
        int answer;
        QString stored;
        QString label;
    };
    const Case cases[] = {{ui::vbNo, "1", "ON"}, {ui::vbYes, "0", "OFF"}};
    showTool();
    for (const Case& c : cases) {
        ui::TestScript script;
        script.answerMsgBox(c.answer);
        clickStatus("Vegetation");
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "This will turn the validation OFF for Vegetation in the entire Project.");
        EXPECT_EQ(script.shown()[0].buttons, ui::vbYesNo);
        EXPECT_EQ(stored("Vegetation"), c.stored);
        EXPECT_EQ(ticked("Vegetation"), c.stored == u"1");
        EXPECT_EQ(veg->lblValidation()->text(), c.label);
        for (ui::DropDown* species : {veg->ddwnShrub(), veg->findChild<ui::DropDown*>("ddwnHerb"),
                                      veg->findChild<ui::DropDown*>("ddwnMoss")})
            EXPECT_EQ(species->listAutoValidate(), c.label == u"ON") << species->objectName().toStdString();
    }

    // Switched ON again from the tool (the vegetation data pass a stand-in
    // check here), the species lists check again.
    validation::RegisterValidator("Vegetation", [](validation::ValidationRun&) {});
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickStatus("Vegetation");
    }
    validation::UnregisterValidator("Vegetation");
    EXPECT_EQ(stored("Vegetation"), "1");
    EXPECT_EQ(veg->lblValidation()->text(), "ON");
    EXPECT_TRUE(veg->ddwnShrub()->listAutoValidate());
}

TEST_F(ValidationToolTest, AFormsLabelFollowsOnlyItsOwnSwitch)
{
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdSite(), Qt::LeftButton);
    auto* site = LoadedPlotForm("frmSite1");
    ASSERT_NE(site, nullptr);
    ASSERT_EQ(gCurrentFormName, "frmSite1");
    registry::RegistryWrite(registry::kValidationKey, "Site", "1", registry::kRegSz);
    site->setValidationLabel(true);
    auto* moisture = site->findChild<ui::DataCombo*>(ui::controlName("SSDBCombo1", 7));
    ASSERT_NE(moisture, nullptr);

    showTool();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);  // Soil passes
        clickStatus("Soil");
    }
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        clickStatus("Vegetation");
    }
    EXPECT_EQ(stored("Vegetation"), "0");
    EXPECT_EQ(site->lblValidation()->text(), "ON") << "another form's switch leaves the site form alone";

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        clickStatus("Site");
    }
    EXPECT_EQ(site->lblValidation()->text(), "OFF");
    EXPECT_FALSE(moisture->listOnly()) << "the combos take any code now";
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickStatus("Site");
    }
    EXPECT_EQ(site->lblValidation()->text(), "ON");
    EXPECT_TRUE(moisture->listOnly());
}

TEST_F(ValidationToolTest, OrlantiSwitchedOffWithEitherGroundInspectionPageInFrontSetsBothLabels)
{
    const auto page = [](const char* name) {
        return [name] {
            PlotFormDefinition d;
            d.formName = name;
            d.formKey = "Orlanti";
            d.kind = PlotKind::GroundInspection;
            return new PlotForm(d);
        };
    };
    RegisterPlotForm("frmORLANTI", page("frmORLANTI"));
    RegisterPlotForm("frmOrlanti2", page("frmOrlanti2"));
    PlotForm* page1 = PlotFormInstance("frmORLANTI");
    PlotForm* page2 = PlotFormInstance("frmOrlanti2");
    for (PlotForm* p : {page1, page2})
        p->setValidationLabel(true);
    registry::RegistryWrite(registry::kValidationKey, "Orlanti", "1", registry::kRegSz);
    gCurrentFormName = "frmOrlanti";  // page 1, as the main window's button names it

    showTool();
    ASSERT_TRUE(ticked("Orlanti"));
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbYes);
        clickStatus("Orlanti");
    }
    EXPECT_EQ(stored("Orlanti"), "0");
    EXPECT_EQ(page1->lblValidation()->text(), "OFF");
    EXPECT_EQ(page2->lblValidation()->text(), "OFF");

    delete page1;
    delete page2;
    UnregisterPlotForm("frmORLANTI");
    UnregisterPlotForm("frmOrlanti2");
}

TEST_F(ValidationToolTest, OrlantiRunsEveryValidatorOnTheGroundInspectionPlotsOnly)
{
    const QStringList others = {"Vegetation", "Soil", "Mensuration", "CWD", "Wildlife", "TreeAttributesForWildlife"};
    QStringList runs;
    for (const QString& key : others)
        validation::RegisterValidator(key, [key, &runs](validation::ValidationRun& run) {
            runs << key + (run.groundInspection() ? " on ground inspection plots" : " on full plots");
            if (key == u"CWD")
                for (const db::Row& r : run.select("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = ?"
                                                   " AND Orlanti = ? AND PlotNumber = 'G2' ORDER BY PlotNumber"))
                    run.addLine("CWD Form, PlotNumber: " + r[0].toString() + ",TreeSpp: QQ");
        });
    setPlot("G1", "MoistureRegimeSub", "zz");  // not on the ground inspection form
    setPlot("G1", "Exposure", "E9");
    setPlot("P1", "Exposure", "E8");            // a full plot: not this switch's
    showTool();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        tool()->SSDBGrid1()->setRow(rowOf("Orlanti"));
        tool()->SSDBGrid1()->setCol(1);
        QTest::keyClick(tool()->SSDBGrid1()->view(), Qt::Key_Space);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, kFailed);
    }
    EXPECT_EQ(runs, QStringList({"Vegetation on ground inspection plots", "Soil on ground inspection plots",
                                 "Mensuration on ground inspection plots", "CWD on ground inspection plots",
                                 "Wildlife on ground inspection plots",
                                 "TreeAttributesForWildlife on ground inspection plots"}));
    EXPECT_EQ(tool()->FailedFields(), QStringList({"Site Form, PlotNumber: G1,Exposure: E9",
                                                   "CWD Form, PlotNumber: G2,TreeSpp: QQ"}));
    EXPECT_EQ(stored("Orlanti"), "0");
    EXPECT_EQ(stored("Site"), "0") << "the validators of the other forms switch nothing";

    ASSERT_TRUE(QTest::qWaitFor([this] { return !ticked("Orlanti"); }, kalto::test::kStateBoundMs));
    setPlot("G1", "Exposure", QVariant());
    validation::RegisterValidator("CWD", [](validation::ValidationRun&) {});
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClick(tool()->SSDBGrid1()->view(), Qt::Key_Space);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "The Orlanti data has been validated and has passed the validation procedure.");
    }
    EXPECT_EQ(stored("Orlanti"), "1");
    EXPECT_EQ(stored("Site"), "0");
    EXPECT_EQ(stored("Soil"), "0");
    for (const QString& key : others)
        validation::UnregisterValidator(key);
}

TEST_F(ValidationToolTest, AFormWithoutItsValidatorSaysSoAndStaysOff)
{
    struct Case {
        const char* key;
        const char* message;
    };
    const Case cases[] = {
        {"Soil", "The Soil data cannot be checked against the code lists yet, so Validation stays OFF for Soil."},
        {"Orlanti", "The Orlanti data cannot be checked against the code lists yet (no check yet for Soil), so "
                    "Validation stays OFF for Orlanti."},
    };
    // A build whose soil validator is missing.
    validation::UnregisterValidator("Soil");
    showTool();
    for (const Case& c : cases) {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        clickStatus(c.key);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, c.message);
        EXPECT_EQ(stored(c.key), "0");
        EXPECT_FALSE(ticked(c.key));
        EXPECT_FALSE(tool()->cmdView()->isEnabled());
    }
}

// A switch the settings file cannot take is kept for the run, said once, and
// goes into the project's rows when the user leaves for the project manager.
TEST_F(ValidationToolTest, ASwitchTheSettingsCannotTakeIsKeptAndGoesIntoTheProject)
{
    showTool();
    // What the run set is in the file first; then the settings lose their
    // validation key.
    registry::RegistryFlush();
    const QByteArray left = "[SOFTWARE\\Kalto5]\n";
    {
        QFile store(registry::registryFilePath());
        ASSERT_TRUE(store.open(QIODevice::WriteOnly | QIODevice::Truncate));
        store.write(left);
    }
    struct Case {
        const char* key;
        int answer;  // to the question turning it off; 0: turned on, no question
        const char* stored;
        std::size_t boxes;  // the first switch also says why the file keeps none
    };
    const Case cases[] = {{"Site", 0, "1", 2}, {"Vegetation", ui::vbYes, "0", 1}};
    for (const Case& c : cases) {
        const QString key = QString::fromLatin1(c.key);
        ui::TestScript script;
        script.answerMsgBox(c.answer ? c.answer : ui::vbOK);
        if (c.boxes == 2) script.answerMsgBox(ui::vbOK);
        clickStatus(key);
        // The settings file is written on a thread of its own: what it
        // would not take is said a moment later.
        if (c.boxes == 2) {
            EXPECT_TRUE(waitFor([&] { return script.shown().size() >= c.boxes; },
                                QStringLiteral("the settings file's words")));
        }
        QStringList said;
        for (const ui::ShownBox& box : script.shown()) said << box.text;
        ASSERT_EQ(std::size_t(said.size()), c.boxes) << said.join(u'\n').toStdString();
        if (c.boxes == 2) {
            EXPECT_TRUE(said[1].startsWith(QStringLiteral("The settings file %1 has no key").arg(registry::registryFilePath())))
                << said[1].toStdString();
        }
        EXPECT_EQ(stored(key), c.stored) << "kept for the run";
        EXPECT_EQ(ticked(key), c.stored == std::string("1")) << c.key;
    }
    EXPECT_EQ(fileBytes(registry::registryFilePath()), left);

    QTest::keyClick(tool(), Qt::Key_R, Qt::AltModifier);
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdProjectManager(), Qt::LeftButton);
    const auto status = [this](const char* form) {
        const auto rows = gUserDatabase->query("SELECT Status FROM tblValidation WHERE ProjectID = ? AND Form = ?",
                                               {coastId, QString::fromLatin1(form)});
        return rows.size() == 1 ? rows[0][0].toString() : QStringLiteral("%1 rows").arg(rows.size());
    };
    EXPECT_EQ(status("Site"), "1");
    EXPECT_EQ(status("Vegetation"), "0");
    EXPECT_EQ(status("Soil"), "0") << "the other switches as they were";
    EXPECT_EQ(status("Mensuration"), "1");
}

TEST_F(ValidationToolTest, ADatabaseErrorInAValidatorIsReportedAndTheSwitchStaysOff)
{
    gUserDatabase->execute("ALTER TABLE tblPlotData RENAME COLUMN SiteDisturbance3 TO Disturbance3");
    showTool();
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    clickStatus("Site");
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.startsWith("The Site data could not be checked, so Validation stays OFF for Site."))
        << script.shown()[0].text.toStdString();
    EXPECT_FALSE(script.shown()[0].text.contains("SELECT")) << "no SQL text";
    EXPECT_EQ(stored("Site"), "0");
    EXPECT_FALSE(ticked("Site"));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the busy pointer is gone";
    EXPECT_TRUE(tool()->isVisible());
}

TEST_F(ValidationToolTest, ACodeNotInItsListOpensTheToolWithItsLabelAndNothingIsStored)
{
    registry::RegistryWrite(registry::kValidationKey, "Site", "1", registry::kRegSz);
    QApplication::setActiveWindow(main.get());
    QTest::mouseClick(main->cmdSite(), Qt::LeftButton);
    auto* site = qobject_cast<site::SiteForm*>(LoadedPlotForm("frmSite1"));
    ASSERT_NE(site, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([site] { return !site->Timer1()->isActive(); }, kalto::test::kStateBoundMs)) << "the lists are filled";
    ASSERT_EQ(site->lblValidation()->text(), "ON");
    ui::DataCombo* moisture = site->SSDBCombo1(7);
    moisture->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([moisture] { return moisture->isAncestorOf(QApplication::focusWidget()); }, kalto::test::kStateBoundMs));
    moisture->setText("zz");  // typing would be refused: the code came some other way

    validationTool.setEnabled(false);
    bool labelShown = false;
    QString labelText;
    whenNextModalShown([&](QWidget* modal) {
        labelShown = tool()->lblValidation()->isVisible();
        labelText = tool()->lblValidation()->text();
        EXPECT_TRUE(LayoutFits(modal)) << "with its label";
        QTest::keyClick(modal, Qt::Key_R, Qt::AltModifier);
    });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_TRUE(labelShown);
    EXPECT_EQ(labelText,
              "This value is not found in the list!  In order to use this value, you must turn off the form's validation.");
    EXPECT_FALSE(tool()->isVisible());
    EXPECT_EQ(gUserDatabase->scalar("SELECT MoistureRegime FROM tblPlotData WHERE PlotNumber = 'P1'").toString(), "4");
    QApplication::setActiveWindow(main.get());  // the window system hands the activation back
    EXPECT_TRUE(QTest::qWaitFor([moisture] { return moisture->isAncestorOf(QApplication::focusWidget()); }, kalto::test::kStateBoundMs))
        << "the combo keeps the focus";

    // "V&alidation" shows the tool beside the form, without the label.
    moisture->setText("4");
    QTest::mouseClick(site->Command1(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([this] { return tool()->isVisible(); }, kalto::test::kStateBoundMs));
    EXPECT_FALSE(tool()->isModal());
    EXPECT_FALSE(tool()->lblValidation()->isVisible());
    EXPECT_TRUE(site->isVisible());
}

TEST_F(ValidationToolTest, ValidateDataBringsTheToolBesideAFormToTheFront)
{
    showTool();
    EXPECT_TRUE(LayoutFits(tool()));
    saveScreenshot(tool(), "validation-tool");
    EXPECT_FALSE(main->mnuUtilities()->isEnabled()) << "off while the tool is up";
    main->mnuValidateData()->setEnabled(true);
    main->mnuValidateData()->trigger();
    EXPECT_TRUE(tool()->isVisible());
    EXPECT_FALSE(tool()->isModal()) << "shown beside, so brought to the front instead";
    EXPECT_EQ(validationTool.modalShowings(), 1) << "only the one after the project was opened";
    EXPECT_TRUE(ValidationToolShown());
    tool()->Command1()->click();
    EXPECT_FALSE(tool()->isVisible());
    EXPECT_FALSE(ValidationToolShown());
    validationToolTargets().showModal();  // a form that asked to switch its validation off
    EXPECT_EQ(validationTool.modalShowings(), 2);
    EXPECT_TRUE(main->mnuUtilities()->isEnabled()) << "a project is open and no window holds the menu";

    // Closing the window releases it; the next use loads it anew.
    showTool();
    tool()->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return tool() == nullptr; }, kalto::test::kStateBoundMs));
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());
    showTool();
    EXPECT_EQ(keys().size(), 8);
}
