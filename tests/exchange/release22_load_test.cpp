// "Import Kalto &2.2" through to the load, in the real program: the file
// dialog and the messages scripted, the wizard pressed on to its final
// question, the user database read back.
#include "Release22Fixture.h"

#include "exchange/projects/Release22Load.h"
#include "platform/registry/Registry.h"
#include "shell/Globals.h"

#include <QTimer>

using namespace kalto;
using namespace kalto::test;
using exchange::frmUpgrade;

namespace {

// North (plots P1 to P3) and O'Hara (q1, q2) with a row in every table of
// P1 and q1, and a plot of "Existing", a project that only the user
// database has.
void fillTwoProjects(db::Database& db)
{
    AddRelease22Row(db, "ProjectManager", {{"ProjectName", "North"}});
    AddRelease22Row(db, "ProjectManager", {{"ProjectName", "O'Hara"}});
    addRelease22Plot(db, "North", "P1",
                     {{"Biogeoclimatic", "CWH"}, {"SiteType", "typical"}, {"Notes", "by the creek"}, {"BaHa", "12.5"},
                      {"Longitude", "123 45.30"}, {"Latitude", "49 12.05"}, {"Date", "1998-12-25"}, {"Elevation", 250},
                      {"SiteNumber", "F-7"}});
    addRelease22Plot(db, "North", "P2", {{"Date", "31/31/99"}});
    addRelease22Plot(db, "North", "P3");
    addRelease22Plot(db, "o'hara", "Q1");
    addRelease22Plot(db, "O'Hara", "q2");
    addRelease22Plot(db, "Existing", "E1");
    AddRelease22Row(db, "EntryDat_Mineral", {{"ProjectName", "north"}, {"Plotnumber", "p1"}, {"Horizon", "Bf"},
                                             {"Depth", "10-25"}});
    AddRelease22Row(db, "EntryDat_Humus", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"Horizon", "LF"},
                                           {"Depth", "0-3"}, {"Structure", "gr"}});
    AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"TreeNUM", 1},
                                                 {"Species", "FD"}, {"BlConk", "1"}, {"Top", 12}});
    AddRelease22Row(db, "EntryDat_WildlifeTree", {{"ProjectName", "North"}, {"Plotnumber", "P1"}, {"TreeNum", 3},
                                                  {"Species", "CW"}, {"Appear", "2"}});
    AddRelease22Row(db, "EntryDat_CWD2", {{"ProjectName", "North"}, {"PlotNumber", "P1"}, {"TransectNum", 2},
                                          {"Species", "HW"}, {"DecayClass", "3"}, {"DiaSquared", 144}, {"SecAngle", 7}});
    AddRelease22Row(db, "EntryDat_ABCover", {{"ProjectName", "North"}, {"PlotNumber", "P1"}, {"Species", "PSEUMEN"},
                                             {"A_Cover", 30}, {"B_Cover", 0}});
    AddRelease22Row(db, "EntryDat_Veg", {{"ProjectName", "North"}, {"PlotNumber", "P1"}, {"Species", "TSUGHET"},
                                         {"Cover", 10}, {"Layer", "A"}});
    AddRelease22Row(db, "EntryDat_CWD", {{"ProjectName", "North"}, {"PlotNumber", "P1"}, {"CrewPerson1", "Lee"},
                                         {"MeasDate", "1998-07-01"}, {"T1Azimuth", 90}});
    AddRelease22Row(db, "EntryDat_WildlifeData", {{"ProjectName", "O'Hara"}, {"Plotnumber", "q1"}, {"HA_type", "W"},
                                                  {"Surveyor", "Kim"}});
    AddRelease22Row(db, "EntryDat_WildlifeData2", {{"ProjectName", "O'HARA"}, {"Plotnumber", "Q1"}, {"WildCode", "M-ALAL"},
                                                   {"HabitatUse", "F"}, {"SightCount", 2}, {"Comments", "tracks"}});
    // The plot of a project the file lacks carries every header too.
    AddRelease22Row(db, "EntryDat_CWD", {{"ProjectName", "Existing"}, {"PlotNumber", "E1"}, {"CrewPerson1", "Nobody"}});
    AddRelease22Row(db, "EntryDat_WildlifeData", {{"ProjectName", "Existing"}, {"Plotnumber", "E1"}, {"Surveyor", "Nobody"}});
    AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", "Existing"}, {"Plotnumber", "E1"}, {"TreeNUM", 9}});
}

}  // namespace

class Release22Load : public Release22Test {};

TEST_F(Release22Load, TwoProjectsArriveWithTheirPlotsAndChildRows)
{
    path = install.newUserDatabase("user.mdb");
    qint64 existing = 0;
    {
        const db::DatabasePtr user = db::Database::open(path);
        existing = addProject(*user, "Existing");
        user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, CWDSurveyor) VALUES (?, 'E1', 'Mine')", {existing});
    }
    const QString file = makeRelease22("old.mdb", fillTwoProjects);
    for (const char* form : {"Site", "Soil", "CWD"})
        registry::RegistryWrite(registry::kValidationKey, form, QStringLiteral("1"), registry::kRegSz);

    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerFile(file);
    QString finalLabel;
    importThroughWizard(manager, script, [&](frmUpgrade& w) {
        for (int press = 0; press < 3; ++press) click(wizardButton(w, "cmdNext"));
        EXPECT_EQ(wizardLabel(w)->text(), QStringLiteral("Validating Field: Date must be MM/DD/YYYY."));
        // The final question answered Yes; the date that is none is reported
        // and kept out.
        script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbYes);
        click(wizardButton(w, "cmdNext"));
        finalLabel = wizardLabel(w)->text();
        EXPECT_FALSE(wizardButton(w, "cmdNext")->isEnabled());
        EXPECT_EQ(wizardButton(w, "cmdCancel")->text(), QStringLiteral("&Finished"));
        EXPECT_EQ(LinkedTables(*gUserDatabase).size(), 12);
        click(wizardButton(w, "cmdCancel"));
    });
    // The rows of "Existing", a project the file's list lacks, are named,
    // and so is P2's date, which is none.
    EXPECT_EQ(finalLabel,
              QStringLiteral("Import has ended with 4 rows of the file left out and 1 value left empty, as listed."));
    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[2].text.contains("tblPlotData")) << shown[2].text.toStdString();
    for (const char* table : {"EntryDat_Env", "EntryDat_Mensuration", "EntryDat_CWD", "EntryDat_WildlifeData"})
        EXPECT_TRUE(shown[2].text.contains(QStringLiteral("%1 (in the file): 1 row left out\n    plot \"E1\" of project "
                                                          "\"Existing\": 1 row, its project is not one of the file's "
                                                          "projects").arg(QLatin1String(table))))
            << table << "\nin: " << shown[2].text.toStdString();

    db::Database& db = *gUserDatabase;
    EXPECT_EQ(LinkedTables(db), QStringList{});
    EXPECT_EQ(listed(manager), QStringList({"Existing", "North", "O'Hara"}));
    EXPECT_EQ(texts(db, "SELECT ProjectName || ':' || TMP FROM tblProjectManager WHERE TMP IS NOT NULL ORDER BY rowid"),
              QStringList({"North:1", "O'Hara:1"}));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPlotData p JOIN tblProjectManager m USING (ProjectID) WHERE m.TMP = 1 "
                        "AND p.Orlanti = 0").toInt(), 5);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblValidation v JOIN tblProjectManager m USING (ProjectID) "
                        "WHERE m.TMP = 1 AND v.Status = 0").toInt(), 16);
    EXPECT_EQ(registry::RegistryRead(registry::kValidationKey, "Site"), QStringLiteral("1"));
    EXPECT_EQ(registry::RegistryRead(registry::kValidationKey, "CWD"), QStringLiteral("1"));

    const auto p1 = db.query("SELECT Zone, PlotRepresenting, SiteNotes, BasalAreaFactor, LongitudeDegree, "
                             "LongitudeMinute, LongitudeSecond, LatitudeSecond, \"Date\", Elevation, FieldNumber, "
                             "CWDSurveyor, CWDDate, T1Azimuth, PlotID FROM tblPlotData WHERE PlotNumber = 'P1'");
    ASSERT_EQ(p1.size(), 1u);
    EXPECT_EQ(p1[0][0].toString(), QStringLiteral("CWH"));
    EXPECT_EQ(p1[0][1].toString(), QStringLiteral("typical"));
    EXPECT_EQ(p1[0][2].toString(), QStringLiteral("by the creek"));
    EXPECT_DOUBLE_EQ(p1[0][3].toDouble(), 12.5);
    EXPECT_EQ(p1[0][4].toInt(), 123);
    EXPECT_EQ(p1[0][5].toInt(), 45);
    EXPECT_EQ(p1[0][6].toInt(), 30);
    EXPECT_EQ(p1[0][7].toInt(), 5);
    EXPECT_EQ(p1[0][8].toString(), QStringLiteral("1998-12-25"));
    EXPECT_EQ(p1[0][9].toInt(), 250);
    EXPECT_EQ(p1[0][10].toString(), QStringLiteral("F-7"));
    EXPECT_EQ(p1[0][11].toString(), QStringLiteral("Lee"));
    EXPECT_EQ(p1[0][12].toString(), QStringLiteral("1998-07-01"));
    EXPECT_EQ(p1[0][13].toInt(), 90);
    const qint64 plot1 = p1[0][14].toLongLong();
    EXPECT_TRUE(db.scalar("SELECT \"Date\" FROM tblPlotData WHERE PlotNumber = 'P2'").isNull());

    EXPECT_EQ(texts(db, QStringLiteral("SELECT Horizon || ':' || DepthUpper || '-' || DepthLower FROM tblMineralHorizons "
                                       "WHERE PlotID = %1").arg(plot1)),
              QStringList{"Bf:10-25"});
    EXPECT_EQ(texts(db, QStringLiteral("SELECT StructureKind || ':' || DepthLower FROM tblOrganicHorizons WHERE PlotID = %1")
                            .arg(plot1)),
              QStringList{"gr:3"});
    EXPECT_EQ(texts(db, QStringLiteral("SELECT TreeSpp || ':' || BlindConks || ':' || SlopeTop FROM tblMensuration "
                                       "WHERE PlotID = %1").arg(plot1)),
              QStringList{"FD:1:12"});
    EXPECT_EQ(texts(db, QStringLiteral("SELECT TreeSpp || ':' || Appearance FROM tblTreeAttributesWildlife WHERE PlotID = %1")
                            .arg(plot1)),
              QStringList{"CW:2"});
    EXPECT_EQ(texts(db, QStringLiteral("SELECT TreeSpp || ':' || Volume || ':' || AngleGround || ':' || "
                                       "coalesce(TransectNum, 'none') FROM tblCWDList WHERE PlotID = %1").arg(plot1)),
              QStringList{"HW:144:7:none"});
    // An A cover and a vegetation row of layer A: one layer holding both.
    EXPECT_EQ(texts(db, QStringLiteral("SELECT l.Layer || ':' || s.Species || ':' || s.Cover FROM tblVegLayer l JOIN "
                                       "tblVegSpecies s USING (VegLayerID) WHERE l.PlotID = %1 ORDER BY s.rowid").arg(plot1)),
              QStringList({"A:PSEUMEN:30", "A:TSUGHET:10"}));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM tblVegLayer WHERE PlotID = %1").arg(plot1)).toInt(), 1);
    // One wildlife species row: a list row and a use row, on q1 whatever the case.
    EXPECT_EQ(texts(db, "SELECT p.PlotNumber || ':' || WildlifeSpecies || ':' || HabitatUse || ':' || PlotTypeComments "
                        "FROM tblWildlifeHabitatList JOIN tblPlotData p USING (PlotID)"),
              QStringList{"Q1:M-ALAL:F:tracks"});
    EXPECT_EQ(texts(db, "SELECT p.PlotNumber || ':' || UseSpecies || ':' || PlotNumberCount FROM tblWildlifeHabitatUse "
                        "JOIN tblPlotData p USING (PlotID)"),
              QStringList{"Q1:M-ALAL:2"});
    EXPECT_EQ(texts(db, "SELECT NonHabitatType1 || ':' || WildlifeHabitatSurveyor FROM tblPlotData WHERE PlotNumber = 'Q1'"),
              QStringList{"W:Kim"});

    // The existing project of the same name as a staged plot's is left alone.
    EXPECT_EQ(texts(db, QStringLiteral("SELECT PlotNumber || ':' || CWDSurveyor || ':' || coalesce(WildlifeHabitatSurveyor, "
                                       "'none') FROM tblPlotData WHERE ProjectID = %1").arg(existing)),
              QStringList{"E1:Mine:none"});
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblMensuration").toInt(), 1);
}

// No at the final question: nothing loaded, the links gone, the staging kept.
TEST_F(Release22Load, NoAtTheFinalQuestionLoadsNothing)
{
    path = install.newUserDatabase("user.mdb");
    const QString file = makeRelease22("old.mdb", fillTwoProjects);
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerFile(file);
    importThroughWizard(manager, script, [&](frmUpgrade& w) {
        for (int press = 0; press < 3; ++press) click(wizardButton(w, "cmdNext"));
        script.answerMsgBox(ui::vbNo);
        click(wizardButton(w, "cmdNext"));
    });
    db::Database& db = *gUserDatabase;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM TmpEnv").toInt(), 6);
    EXPECT_EQ(LinkedTables(db), QStringList{});
    EXPECT_FALSE(manager->findChild<QLabel*>("lblPleaseWait")->isVisible());
}

// A statement that fails rolls the whole load back and says why; the wizard
// stays open with Cancel usable.
TEST_F(Release22Load, AFailingLoadIsUndoneWhole)
{
    path = install.newUserDatabase("user.mdb");
    const QString file = makeRelease22("old.mdb", fillTwoProjects);
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerFile(file);
    importThroughWizard(manager, script, [&](frmUpgrade& w) {
        for (int press = 0; press < 3; ++press) click(wizardButton(w, "cmdNext"));
        // The file's wildlife species table goes while the wizard is up.
        gUserDatabase->execute("DROP VIEW temp.AttachEntryDat_WildlifeData2");
        script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        click(wizardButton(w, "cmdNext"));
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(wizardLabel(w)->text(), QStringLiteral("The data was not imported."));
        EXPECT_EQ(wizardButton(w, "cmdCancel")->text(), QStringLiteral("&Cancel"));
        EXPECT_FALSE(wizardButton(w, "cmdNext")->isEnabled()) << "only Cancel is left";
        click(wizardButton(w, "cmdCancel"));
    });
    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_FALSE(shown[2].text.contains("INSERT"));
    db::Database& db = *gUserDatabase;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPlotData").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblValidation").toInt(), 0);
}

// Names and codes the user database cannot hold would lose every row under
// them, and the wizard cannot correct them: the file is refused when it is
// staged, naming each, before the wizard opens; nothing is staged or made.
TEST_F(Release22Load, NamesAndCodesThatDoNotFitAreRefusedWhenTheFileIsStaged)
{
    path = install.newUserDatabase("user.mdb");
    const QString longName = QStringLiteral("Northern Interior Forests");  // 25 characters
    const QString file = makeRelease22("old.mdb", [&](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", longName}});
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "South"}});
        addRelease22Plot(db, longName, "N1");
        addRelease22Plot(db, "South", "P0123456789ABCDE");  // 16 characters
        addRelease22Plot(db, "South", "S1");
        AddRelease22Row(db, "EntryDat_Mensuration", {{"ProjectName", longName}, {"Plotnumber", "N1"}, {"TreeNUM", 1}});
        AddRelease22Row(db, "EntryDat_Veg", {{"ProjectName", "South"}, {"PlotNumber", "S1"}, {"Species", "TSUGHET"},
                                             {"Cover", 10}, {"Layer", "B1"}});
    });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerFile(file).answerMsgBox(ui::vbOK);
    // No wizard may come up; one that does is closed, failing the test.
    bool wizardShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* w = qobject_cast<frmUpgrade*>(QApplication::activeModalWidget())) {
            wizardShown = true;
            w->reject();
        }
    });
    watch.start(10);
    QApplication::setActiveWindow(main.get());
    projectList(manager)->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(projectList(manager), Qt::Key_2, Qt::AltModifier);
    EXPECT_TRUE(waitFor([&] { return script.pendingAnswers() == 0 && button(manager, "cmdImportK2")->isEnabled(); },
                        "the import to end", kModalBoundMs));
    watch.stop();
    EXPECT_FALSE(wizardShown) << "the wizard opened on a file it cannot import";
    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 2u);
    const QString text = shown[1].text;
    EXPECT_TRUE(text.startsWith(QStringLiteral("The file %1 cannot be imported").arg(file))) << text.toStdString();
    for (const QString& part :
         {QStringLiteral("the project name \"%1\": 25 characters, at most 20").arg(longName),
          QStringLiteral("the plot number \"P0123456789ABCDE\" in the project \"South\": 16 characters, at most 15"),
          QStringLiteral("the layer code \"B1\" in the plot \"S1\" of project \"South\": 2 characters, at most 1")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\nin: " << text.toStdString();
    db::Database& db = *gUserDatabase;
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0) << "no project, empty or not";
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblPlotData").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM tblValidation").toInt(), 0);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM TmpEnv").toInt(), 0) << "nothing staged";
    EXPECT_EQ(LinkedTables(db), QStringList{});
    EXPECT_TRUE(manager->isVisible());
    EXPECT_FALSE(manager->findChild<QLabel*>("lblPleaseWait")->isVisible());
}

// The keep-or-undo question names each column that loses values, with its
// count and the first plots.
TEST_F(Release22Load, TheKeepQuestionNamesColumnsAndPlots)
{
    path = install.newUserDatabase("user.mdb");
    const QString file = makeRelease22("old.mdb", [](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "South"}});
        for (const char* plot : {"S1", "S2", "S3", "S4"}) addRelease22Plot(db, "South", plot, {{"Elevation", "high"}});
        addRelease22Plot(db, "South", "S5");
    });
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerFile(file);
    importThroughWizard(manager, script, [&](frmUpgrade& w) {
        script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbNo);
        for (int press = 0; press < 6 && messages(script).size() < 3; ++press) click(wizardButton(w, "cmdNext"));
        EXPECT_EQ(wizardLabel(w)->text(), QStringLiteral("The data was not imported."));
        EXPECT_FALSE(wizardButton(w, "cmdNext")->isEnabled()) << "a press would only ask again";
        EXPECT_TRUE(wizardButton(w, "cmdCancel")->isEnabled());
        click(wizardButton(w, "cmdCancel"));
    });
    const auto shown = messages(script);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_TRUE(shown[2].text.startsWith(QStringLiteral("Some of the data of %1 could not be imported:").arg(file)))
        << shown[2].text.toStdString();
    EXPECT_TRUE(shown[2].text.contains(QStringLiteral("tblPlotData: 4 values left empty\n"
                                                      "    Elevation: 4 (plot \"S1\" of project \"South\", plot \"S2\" of "
                                                      "project \"South\", plot \"S3\" of project \"South\", ...)")))
        << shown[2].text.toStdString();
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0) << "undone on No";
}

// Values the reader of an older engine's file could not read were emptied
// before the staging: the keep-or-undo question tells them with the rest.
TEST_F(Release22Load, ValuesTheFilesReaderCouldNotReadAreTold)
{
    path = install.newUserDatabase("user.mdb");
    const QString file = makeRelease22("old.mdb", [](db::Database& db) {
        AddRelease22Row(db, "ProjectManager", {{"ProjectName", "South"}});
        addRelease22Plot(db, "South", "S1");
    });
    const db::DatabasePtr user = db::Database::open(path);
    stage(*user, file);
    ui::TestScript script;
    script.answerMsgBox(ui::vbNo);
    EXPECT_FALSE(exchange::LoadRelease22(*user, [](const QString&) {}, {{QStringLiteral("EntryDat_Env"), 2}}));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_TRUE(script.shown()[0].text.contains("EntryDat_Env (in the file): 2 values left empty"))
        << script.shown()[0].text.toStdString();
    EXPECT_EQ(user->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0);
    DetachTables(*user);
}
