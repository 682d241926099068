// The XML export as the user runs it: opened from the project manager, the
// sections ticked or not, the target chosen, the document and its schema
// copy checked byte for byte and against the schema.
#include "exchange/xml/XmlExportFixture.h"
#include "platform/files/WholeFile.h"
#include "support/AccessibleEvents.h"
#include "platform/db/LongWork.h"
#include "platform/ui/LongWorkWindow.h"
#include "support/FileSizeHeld.h"
#include "support/FolderSyncs.h"
#include "support/HeldAddressSpace.h"
#include "support/LongWorkWindow.h"
#include "support/ModalDialog.h"
#include "support/Deadline.h"
#include "support/Python.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <thread>
#include <ctime>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>

using namespace kalto;
using namespace kalto::test;

namespace {

// The document of project Alpha with every section unticked, exported to
// `target`: the head, the project's one value, and an empty plot element
// for each full plot.
QByteArray untickedDocument(const QString& target)
{
    const QString schema = target.left(target.size() - 4) + QStringLiteral(".xsd");
    return QByteArray("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
                      "<!-- Exported from Project Alpha on 12/13/2026 03:04:05 -->\r\n"
                      "<Project xmlns:xsi='http://www.w3.org/2000/10/XMLSchema-instance' "
                      "xsi:noNamespaceSchemaLocation='") +
           schema.toLatin1() +
           QByteArray("'>\r\n"
                      "  <ProjectName>Alpha</ProjectName>\r\n"
                      "  <PlotNumber IDvalue='1'>\r\n"
                      "  </PlotNumber>\r\n"
                      "  <PlotNumber IDvalue='3'>\r\n"
                      "  </PlotNumber>\r\n"
                      "</Project>\r\n");
}

// The golden document of every section, its schema location made the
// target's.
QByteArray goldenDocument(const QString& target)
{
    QByteArray golden = readBytes(QStringLiteral(KALTO5_TEST_DATA_DIR "/xml/alpha-all-sections.xml"));
    const QString schema = target.left(target.size() - 4) + QStringLiteral(".xsd");
    golden.replace("@SCHEMA@", schema.toLatin1());
    return golden;
}

}  // namespace

TEST_F(XmlExportTest, OpensForTheChosenProjectWithEveryFormTickedAndCancelTouchesNothing)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "XML EXPORT");
    EXPECT_EQ(window->lblProjectName()->text(), "Project Name: Alpha");
    EXPECT_EQ(window->projectId(), alpha);
    EXPECT_EQ(tickedRows(window), QStringList({"Site ticked", "Soil ticked", "Mensuration ticked", "Vegetation ticked",
                                               "Tree Attributes ticked", "CWD ticked", "WHA ticked", "GIF ticked"}));
    EXPECT_EQ(window->SSDBGrid1()->column(0)->caption(), "Forms");
    EXPECT_EQ(window->SSDBGrid1()->column(1)->caption(), "Export");
    EXPECT_EQ(window->SSDBGrid1()->caption(), "What Forms do you want to export?");
    EXPECT_EQ(window->lblNote()->text(), "Kalto provides a Schema along with the xml files.\r\n"
                                         "Edit the xml file to point to the xsd file.");
    EXPECT_FALSE(window->ProgressBar1()->isVisible());
    // Framed and placed as the program's other dialogs: a title bar that
    // a window manager lets the user move it by, centred on the screen.
    EXPECT_EQ(window->windowType(), Qt::Dialog);
    EXPECT_FALSE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(window->windowFlags() & Qt::WindowTitleHint);
    EXPECT_EQ(window->parentWidget(), main.get()) << "it stays over the main window";
    EXPECT_EQ(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Dialog);
    EXPECT_FALSE(window->isModal());
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor(128, 255, 255));
    ASSERT_NE(window->screen(), nullptr);
    EXPECT_EQ(window->frameGeometry().topLeft(),
              ui::centredPosition(window->screen()->geometry(), window->frameGeometry().size()));
    EXPECT_TRUE(LayoutFits(window));

    QPointer<frmXML> guard(window);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(kalto::test::activateWindow(window));
    window->cmdExport()->setFocus();
    {
        ui::TestScript script;  // no box may come up
        QTest::keyClick(window->cmdExport(), Qt::Key_C, Qt::AltModifier);
        EXPECT_TRUE(waitFor([&] { return !guard || !guard->isVisible(); }, "\"&Cancel\" closes the window"));
        EXPECT_TRUE(script.shown().empty());
    }
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }, "the window unloads"));
    EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(gCurrentProjectID, openProject);
}

TEST_F(XmlExportTest, EveryFormUntickedGivesTheHeadAndEmptyFullPlots)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    for (int row = 0; row < 8; ++row)
        clickExportCell(window, row);
    EXPECT_EQ(tickedRows(window), QStringList({"Site", "Soil", "Mensuration", "Vegetation", "Tree Attributes", "CWD",
                                               "WHA", "GIF"}));
    QPointer<frmXML> guard(window);
    QProgressBar* bar = window->ProgressBar1();
    const auto shown = exportTo(window, out("plots.xml"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(shown[0].title, "Save XML file to:.");
    EXPECT_EQ(shown[0].filter, "(*.xml)|*.xml");
    EXPECT_EQ(shown[0].defaultExtension, "xml");
    EXPECT_EQ(shown[0].fileName, "*.xml");
    EXPECT_TRUE(QFileInfo(shown[0].initialDir).isDir() && !QDir(shown[0].initialDir).absolutePath().startsWith(QDir(install.folder()).absolutePath()))
        << "a folder of the user's, never the installation folder: " << shown[0].initialDir.toStdString();
    EXPECT_EQ(shown[1].text, "Done");
    EXPECT_EQ(shown[1].buttons, ui::vbOKOnly);
    // The bar went one step per plot row, ground inspection plots included.
    ASSERT_TRUE(guard);
    EXPECT_EQ(bar->maximum(), 3);
    EXPECT_EQ(bar->value(), 3);
    EXPECT_TRUE(waitFor([&] { return guard.isNull(); }, "the window unloads after \"Done\""));

    EXPECT_EQ(readBytes(out("plots.xml")), untickedDocument(out("plots.xml")));
    EXPECT_EQ(readBytes(out("plots.xsd")), readBytes(install.systemFolder() + "KaltoXmlTemplate.xsd"));
    EXPECT_EQ(readBytes(out("plots.xsd")), readBytes(sourceSchema()));
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files), QStringList({"plots.xml", "plots.xsd"}));
    EXPECT_EQ(XmlLintProblems(out("plots.xml"), sourceSchema()), QString());
    EXPECT_EQ(gCurrentProjectID, openProject);
    EXPECT_EQ(gCurrentProjectName, "Open");
}

// A project of thousands of plots: the bar moves by what can be seen of it,
// not once a plot, so that a screen reader is not flooded with thousands of
// changes and still says the "Done" that follows; it ends full.
TEST_F(XmlExportTest, TheBarOfALargeProjectMovesByWhatCanBeSeenAndEndsFull)
{
    const int plots = 3000;
    gUserDatabase->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                                          "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) SELECT ?, 'L' || i, 0 FROM n"),
                           {plots, alpha});
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    QPointer<frmXML> guard(window);
    QProgressBar* bar = window->ProgressBar1();
    AccessibleEvents heard;
    const auto shown = exportTo(window, out("large.xml"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Done");
    ASSERT_TRUE(guard);
    EXPECT_EQ(bar->maximum(), plots + 3);
    EXPECT_EQ(bar->value(), bar->maximum()) << "the bar ends full";
    int changes = 0;
    for (const HeardEvent& e : heard.of(QAccessible::ValueChanged))
        if (e.object == bar) ++changes;
    EXPECT_GT(changes, 0);
    EXPECT_LE(changes, bar->width() + 2) << "one change for each step that can be seen, at most";
}

TEST_F(XmlExportTest, EveryFormTickedGivesTheGoldenDocument)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    const auto shown = exportTo(window, out("alpha.xml"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Done");
    const QByteArray written = readBytes(out("alpha.xml"));
    const QByteArray golden = goldenDocument(out("alpha.xml"));
    EXPECT_EQ(written, golden) << written.toStdString();
    EXPECT_TRUE(written.contains("'Lac \xe9t\xe9'")) << "one byte per character";
    EXPECT_EQ(XmlLintProblems(out("alpha.xml"), sourceSchema()), QString());
    EXPECT_EQ(gCurrentProjectID, openProject) << "the open project stays the current one";
    EXPECT_EQ(gCurrentProjectName, "Open");
}

TEST_F(XmlExportTest, AFormUntickedWithTheAccessKeyAtOnceIsLeftOut)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    QPointer<frmXML> guard(window);
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(kalto::test::activateWindow(window));
    ui::DataGrid* grid = window->SSDBGrid1();
    grid->view()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(grid->setRow(1));  // "Soil"
    grid->setCol(1);
    ui::TestScript script;
    script.answerFile(out("nosoil.xml")).answerMsgBox(ui::vbOK);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_E, Qt::AltModifier);
    ASSERT_TRUE(waitFor([&] { return script.shown().size() == 2; }, "the export to run"));
    EXPECT_EQ(script.shown()[1].text, "Done");
    const QByteArray written = readBytes(out("nosoil.xml"));
    EXPECT_FALSE(written.contains("Soil_Form"));
    EXPECT_TRUE(written.contains("    <Mensuration_Form>\r\n"));
    EXPECT_TRUE(written.contains("    <WHA_Form>\r\n"));
    EXPECT_EQ(XmlLintProblems(out("nosoil.xml"), sourceSchema()), QString());
}

TEST_F(XmlExportTest, CancelInTheSaveDialogWritesNothingAndKeepsTheWindowAndItsTicks)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    clickExportCell(window, 2);  // "Mensuration"
    {
        ui::TestScript script;
        script.cancelFile();
        QTest::mouseClick(window->cmdExport(), Qt::LeftButton);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    {
        ui::TestScript script;
        script.answerFile(QString());
        QTest::mouseClick(window->cmdExport(), Qt::LeftButton);
        EXPECT_EQ(script.shown().size(), 1u) << "an empty name stops without a word";
    }
    QCoreApplication::processEvents();
    ASSERT_EQ(LoadedXmlExport(), window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(tickedRows(window).at(2), "Mensuration");
    EXPECT_EQ(tickedRows(window).at(1), "Soil ticked");
    EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(install.folder()).entryList({"*.xml", "*.xsd"}, QDir::Files).isEmpty());
    EXPECT_EQ(gCurrentProjectID, openProject);
    EXPECT_EQ(gCurrentProjectName, "Open");
}

TEST_F(XmlExportTest, AnExistingFileIsReplacedWithoutAQuestion)
{
    QFile old(out("plots.xml"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(100000, 'x'));
    old.close();
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    for (int row = 0; row < 8; ++row)
        clickExportCell(window, row);
    const auto shown = exportTo(window, out("plots.xml"));
    ASSERT_EQ(shown.size(), 2u) << "the dialog and \"Done\", no question";
    EXPECT_EQ(readBytes(out("plots.xml")), untickedDocument(out("plots.xml")));
    EXPECT_EQ(QDir(outDir.path()).entryList(QDir::Files), QStringList({"plots.xml", "plots.xsd"}))
        << "no temporary file is left";
}

TEST_F(XmlExportTest, TargetsThatWouldOverwriteTheDatabaseOrTheInstallationAreRefused)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    const QByteArray database = fileHash(path);
    struct Case {
        QString target;
        const char* says;
    };
    const Case cases[] = {
        {path, "over the open database"},
        {install.systemFolder() + "plots.xml", "system folder"},
        {out("plots.xsd"), "schema copy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const auto shown = exportTo(window, c.target);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_TRUE(shown[1].text.contains(QLatin1String(c.says))) << shown[1].text.toStdString();
        EXPECT_NE(shown[1].text, "Done");
    }
    EXPECT_EQ(fileHash(path), database) << "the open database is untouched";
    EXPECT_EQ(QDir(install.systemFolder()).entryList({"*.xml"}, QDir::Files), QStringList());
    EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(XmlExportTest, MissingSchemaTemplateOrFolderIsToldAndNothingIsWritten)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    ASSERT_TRUE(QFile::remove(install.systemFolder() + "KaltoXmlTemplate.xsd"));
    auto shown = exportTo(window, out("plots.xml"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].text.contains("KaltoXmlTemplate.xsd")) << shown[1].text.toStdString();
    EXPECT_NE(shown[1].text, "Done");
    EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::Files).isEmpty());
    ASSERT_TRUE(QFile::copy(sourceSchema(), install.systemFolder() + "KaltoXmlTemplate.xsd"));

    shown = exportTo(window, out("no such folder/plots.xml"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              QStringLiteral("The XML file could not be written.\n\nThe file %1 could not be written: its folder %2 "
                             "does not exist.")
                  .arg(out("no such folder/plots.xml"), out("no such folder"))
                  .toStdString());
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(XmlExportTest, AwkwardNamesAndValuesStayValid)
{
    gUserDatabase->execute("UPDATE tblProjectManager SET ProjectName = ? WHERE ProjectID = ?",
                           {QString::fromUtf8("O'Brien -- north\u20ac"), alpha});
    gUserDatabase->execute("UPDATE tblVegSpecies SET Species = 'A&B' WHERE Species = 'X'");
    manager->LoadListBox();
    frmXML* window = openExport(QString::fromUtf8("O'Brien -- north\u20ac (Stem Analysis)"));
    ASSERT_TRUE(window);
    ASSERT_TRUE(QDir(outDir.path()).mkdir("a&b's"));
    const QString target = out("a&b's/plots.xml");
    const auto shown = exportTo(window, target);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Done");
    const QByteArray written = readBytes(target);
    EXPECT_TRUE(written.contains("<!-- Exported from Project O'Brien - - north&#8364; on 12/13/2026 03:04:05 -->\r\n"));
    EXPECT_TRUE(written.contains("a&amp;b&apos;s/plots.xsd'>"));
    EXPECT_TRUE(written.contains("<ProjectName>O&apos;Brien -- north&#8364;</ProjectName>"));
    EXPECT_TRUE(written.contains("<Species>A&amp;B</Species>"));
    EXPECT_EQ(XmlLintProblems(target, sourceSchema()), QString());
}

TEST_F(XmlExportTest, NumbersKeepThePointWhateverTheLocale)
{
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    const auto shown = exportTo(window, out("alpha.xml"));
    QLocale::setDefault(previous);
    ASSERT_EQ(shown.size(), 2u);
    const QByteArray written = readBytes(out("alpha.xml"));
    EXPECT_TRUE(written.contains("<Men_DBH value='23.4'/>"));
    EXPECT_EQ(written, goldenDocument(out("alpha.xml")));
}

namespace {

// What python's XML parser reads from a document: each element's value
// attribute, or its text when it has none, by element name (first one met).
QJsonObject pythonReads(const QString& document)
{
    const std::optional<QByteArray> printed =
        RunPython(QStringLiteral("import json, sys, xml.etree.ElementTree as ET\n"
                                 "seen = {}\n"
                                 "for e in ET.parse(sys.argv[1]).getroot().iter():\n"
                                 "    seen.setdefault(e.tag, e.get('value', e.text))\n"
                                 "print(json.dumps(seen))\n"),
                  {document}, QStringLiteral("python's XML parser reading ") + document, 30000);
    return printed ? QJsonDocument::fromJson(*printed).object() : QJsonObject();
}

}  // namespace

// Stored values of every kind the writer reads straight from the database,
// and those it hands to the general conversion (numbers with many digits,
// huge, tiny and negative ones, text in a number column, text beyond
// ISO-8859-1, a broken UTF-8 sequence, blank memos, markup in keys and
// attributes), give the same bytes as ever.
TEST_F(XmlExportTest, StoredValuesOfEveryKindGiveTheGoldenDocument)
{
    // Text in a number column comes only from files written elsewhere: the
    // program's own checks refuse it.
    gUserDatabase->execute("PRAGMA ignore_check_constraints = ON");
    gUserDatabase->execute("UPDATE tblPlotData SET XCoord = 1.0 / 3, YCoord = -1e21, StrataCoverTree = 1.0 / 3, "
                           "StrataCoverHerb = 3e20, StrataCoverShrub = -12.75, Elevation = 'high', Aspect = ' 12', "
                           "Location = ?, SiteNotes = ?, SoilNotes = ?, SiteSurveyor = ?, FieldNumber = "
                           "CAST(X'41FF42' AS TEXT), TotalLineLengthObserved = 12.25, WildlifeTreeComments = ?, "
                           "UTMEasting = 0.0, SlopeGradient = 0.0000001 WHERE PlotID = 1",
                           {QString::fromUtf8("Z\u00fcrich \u20ac \U0001F600"), QString::fromUtf8("\u00a0 \t\r\n"),
                            "  tab\there ", "a\x7f", QString::fromUtf8("\u00e9")});
    gUserDatabase->execute("UPDATE tblPlotData SET Zone = 'a]]>b', SubZone = ? WHERE PlotID = 3",
                           {QString::fromUtf8("\u00c4\u0394")});
    gUserDatabase->execute("UPDATE tblMensuration SET DBH = 0.0, Height = -0.0, TreeSpp = '<&>''' "
                           "WHERE MensurationID = 11");
    gUserDatabase->execute("UPDATE tblMensuration SET DBH = 123456.789, Height = 0.000012345678 WHERE MensurationID = 12");
    gUserDatabase->execute("UPDATE tblVegSpecies SET Species = ?, Cover = 1.0 / 3 WHERE Species = 'FD' AND Cover = 30",
                           {QString::fromUtf8("\u00c4\u20ac")});
    gUserDatabase->execute("UPDATE tblVegSpecies SET Cover = 'some' WHERE Species = 'HYLOSPL'");
    gUserDatabase->execute("UPDATE tblCWDPile SET PileNumber = 'x<1' WHERE PileID = 31");
    gUserDatabase->execute("UPDATE tblCWDList SET Diameter = 2.5e-7, TreeSpp = ? WHERE CwdListID = 26",
                           {QString::fromUtf8("U\u00df")});
    gUserDatabase->execute("UPDATE tblWildlifeHabitatList SET WildlifeSpecies = 'M&M', Season = 7 "
                           "WHERE WildHabListID = 5");
    gUserDatabase->execute("PRAGMA ignore_check_constraints = OFF");
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    const auto shown = exportTo(window, out("values.xml"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Done");
    const QByteArray written = readBytes(out("values.xml"));
    QByteArray golden = readBytes(QStringLiteral(KALTO5_TEST_DATA_DIR "/xml/alpha-stored-values.xml"));
    golden.replace("@SCHEMA@", out("values.xsd").toLatin1());
    EXPECT_EQ(written, golden) << written.toStdString();
    EXPECT_EQ(XmlLintProblems(out("values.xml")), QString());
}

// Line breaks, TABs, "]]>" and small single-precision values come back to
// another reader exactly as stored, and the document stays valid.
TEST_F(XmlExportTest, AwkwardValuesReadBackExactlyByAnotherParser)
{
    gUserDatabase->execute("UPDATE tblProjectManager SET ProjectName = 'A]]>B' WHERE ProjectID = ?", {alpha});
    gUserDatabase->execute("UPDATE tblPlotData SET SiteNotes = ?, FieldNumber = ?, VegSurveyor = ?, StrataCoverHerb = ? "
                           "WHERE PlotID = 1",
                           {"line one\r\nline two\ttabbed", "]]>", "Ray > \"Jo\"\r", 0.00005});
    gUserDatabase->execute("UPDATE tblVegSpecies SET Species = 'X]]>' WHERE Species = 'X'");
    manager->LoadListBox();
    frmXML* window = openExport("A]]>B (Stem Analysis)");
    ASSERT_TRUE(window);
    const auto shown = exportTo(window, out("awkward.xml"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Done");
    EXPECT_EQ(XmlLintProblems(out("awkward.xml")), QString());
    EXPECT_EQ(XmlLintProblems(out("awkward.xml"), sourceSchema()), QString());
    const QJsonObject read = pythonReads(out("awkward.xml"));
    const struct {
        const char* element;
        QString stored;
    } values[] = {
        {"ProjectName", "A]]>B"},
        {"SiteNotes", "line one\r\nline two\ttabbed"},
        {"FieldNumber", "]]>"},
        {"VegSurveyor", "Ray > \"Jo\"\r"},
        {"StrataCoverHerb", "0.00005"},
        {"Species", "FD"},
    };
    for (const auto& v : values)
        EXPECT_EQ(read.value(QLatin1String(v.element)).toString().toStdString(), v.stored.toStdString()) << v.element;
    EXPECT_TRUE(readBytes(out("awkward.xml")).contains("<Species>X]]&gt;</Species>"));
}

// A character no XML document can carry is named with its plot and field,
// and no document is written.
TEST_F(XmlExportTest, ACharacterXmlCannotCarryIsNamedAndNothingIsWritten)
{
    // A plot number holding a tab and DEL (an older file's kept twin may) is
    // named with them by their codes, on one line.
    const struct {
        QString value;
        const char* character;
        QString number;
        const char* shown;
    } cases[] = {{QStringLiteral("ring\x07"), "U+0007", QStringLiteral("P1"), "P1"},
                 {QStringLiteral("tab\x0B"), "U+000B", QStringLiteral("P1"), "P1"},
                 {QString(QChar(0xFFFE)), "U+FFFE", QStringLiteral("P\t1\x7F"), "P<U+0009>1<U+007F>"}};
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        gUserDatabase->execute("UPDATE tblPlotData SET SiteNotes = ?, PlotNumber = ? WHERE PlotID = 1",
                               {c.value, c.number});
        const auto shown = exportTo(window, out("plots.xml"));
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, QStringLiteral("The field SiteNotes of plot %1 holds the character %2, which an XML file "
                                                "cannot carry, so no XML file was written. Please remove the character "
                                                "and export again.").arg(QLatin1String(c.shown), QLatin1String(c.character)));
        EXPECT_TRUE(QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

// The schema copy goes beside the document whatever its name, and a file
// of the user's that it would replace is not replaced without a question.
TEST_F(XmlExportTest, TheSchemaCopyGoesBesideTheDocumentAndAsksBeforeReplacing)
{
    ASSERT_TRUE(QDir(outDir.path()).mkdir("sub"));
    // The window unloads after "Done"; it is opened again once gone.
    const auto reopen = [this](frmXML* done) {
        QPointer<frmXML> guard(done);
        EXPECT_TRUE(waitFor([&] { return guard.isNull(); }, "the window unloads after \"Done\""));
        return openExport();
    };
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    const struct {
        QString target;
        QString schema;
    } cases[] = {{out("sub/a.b"), out("sub/a.xsd")}, {out("noext"), out("noext.xsd")}, {out("my.plots.xml"), out("my.plots.xsd")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const auto shown = exportTo(window, c.target);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, "Done");
        EXPECT_EQ(readBytes(c.schema), readBytes(sourceSchema()));
        EXPECT_TRUE(readBytes(c.target).contains(c.schema.toLatin1() + "'>"));
        EXPECT_EQ(XmlLintProblems(c.target, c.schema), QString());
        window = reopen(window);
        ASSERT_TRUE(window);
    }
    EXPECT_FALSE(QFile::exists(out("sub.xsd")));

    // A file of the user's where the copy goes: No keeps both as they were.
    QFile mine(out("notes.xsd"));
    ASSERT_TRUE(mine.open(QIODevice::WriteOnly));
    mine.write("the user's own file");
    mine.close();
    {
        ui::TestScript script;
        script.answerFile(out("notes.xml")).answerMsgBox(ui::vbNo);
        QTest::mouseClick(window->cmdExport(), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 2u);
        EXPECT_TRUE(script.shown()[1].text.contains("notes.xsd")) << script.shown()[1].text.toStdString();
        EXPECT_EQ(script.shown()[1].buttons & 7, ui::vbYesNo);
    }
    EXPECT_EQ(readBytes(out("notes.xsd")), "the user's own file");
    EXPECT_FALSE(QFile::exists(out("notes.xml")));
    {
        ui::TestScript script;
        script.answerFile(out("notes.xml")).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
        QTest::mouseClick(window->cmdExport(), Qt::LeftButton);
        ASSERT_EQ(script.shown().size(), 3u);
        EXPECT_EQ(script.shown()[2].text, "Done");
    }
    EXPECT_EQ(readBytes(out("notes.xsd")), readBytes(sourceSchema()));
    EXPECT_TRUE(QFile::exists(out("notes.xml")));
    // Its own copy again is no other file: no question.
    window = reopen(window);
    ASSERT_TRUE(window);
    EXPECT_EQ(exportTo(window, out("notes.xml")).size(), 2u);
}

// A disk that takes not all of the document or of its schema copy, at a
// write, at the last block, at the sync or at the rename: the box says
// which file and why, never "Done", and the folder is as it was, files
// already there byte for byte. Both files take their names or neither.
TEST_F(XmlExportTest, ADiskThatTakesNotAllOfEitherFileLeavesBothAsTheyWereAndSaysWhy)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    const QString document = out("plots.xml");
    const QString schema = out("plots.xsd");
    const QString notWritten = QStringLiteral("The XML file could not be written.\n\nThe file %1 could not be written: %2.");
    const QString notCopied = QStringLiteral("The schema file could not be copied beside the XML file, so no XML file was "
                                             "written.\n\nThe file %1 could not be written: %2.");
    const QString diskFull = QStringLiteral("there is not enough space left on the disk that holds its folder %1")
                                 .arg(outDir.path());
    const struct {
        const char* what;
        rlim_t limit;  // 0: none
        files::WholeFileStep step;
        QString ending;  // the file whose step fails; empty: none
        QString says;
    } cases[] = {
        // The document of about 6 KB meets it at its last block.
        {"a file-size limit of 4 KB", 4096, files::WholeFileStep::Write, {},
         notWritten.arg(document, QStringLiteral("it would be larger than the largest file the program may write"))},
        {"a full disk at the document's write", 0, files::WholeFileStep::Write, ".xml", notWritten.arg(document, diskFull)},
        {"a full disk told at the schema's sync", 0, files::WholeFileStep::Sync, ".xsd", notCopied.arg(schema, diskFull)},
        {"the schema's name refused once the document has its own", 0, files::WholeFileStep::Place, ".xsd",
         notCopied.arg(schema, QStringLiteral("its folder %1 is on a disk that can only be read").arg(outDir.path()))},
    };
    for (const auto& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over earlier files" : ", new files"));
            if (earlier) {
                QFile old(document);
                ASSERT_TRUE(old.open(QIODevice::WriteOnly));
                old.write("earlier document");
                old.close();
                ASSERT_TRUE(QFile::copy(sourceSchema(), schema));
            }
            QStringList before;
            for (const QString& name : QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden))
                before << name + ": " + QString::fromLatin1(readBytes(out(name)).toHex());
            std::vector<ui::ShownBox> shown;
            {
                std::optional<FileSizeHeld> held;
                if (c.limit) held.emplace(c.limit);
                if (!c.ending.isEmpty())
                    files::gWholeFileStepHook = [&](files::WholeFileStep step, const QString& target) {
                        return step == c.step && target.endsWith(c.ending) ? (step == files::WholeFileStep::Place ? EROFS : ENOSPC) : 0;
                    };
                shown = exportTo(window, document);
                files::gWholeFileStepHook = nullptr;
            }
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].text.toStdString(), c.says.toStdString());
            QStringList after;
            for (const QString& name : QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden))
                after << name + ": " + QString::fromLatin1(readBytes(out(name)).toHex());
            EXPECT_EQ(after, before);
            EXPECT_TRUE(window->isVisible());
            QFile::remove(document);
            QFile::remove(schema);
        }
    }
    // With room, the same export is whole and reads back against its schema.
    const auto shown = exportTo(window, document);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Done");
    EXPECT_EQ(XmlLintProblems(document, schema), QString());
}

// A target the export may not write (a folder or a file marked read-only,
// for the superuser too) is told at once, naming the file and the folder,
// before any question about the schema copy it would replace.
TEST_F(XmlExportTest, ATargetItMayNotWriteIsRefusedBeforeAnyQuestion)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    const QString locked = out("locked");
    ASSERT_TRUE(QDir(outDir.path()).mkdir("locked"));
    ASSERT_TRUE(writeFileBytes(locked + "/plots.xsd", "the user's own file"));
    ASSERT_TRUE(writeFileBytes(out("kept.xml"), "kept"));
    ASSERT_TRUE(writeFileBytes(out("kept.xsd"), "the user's own file"));
    ASSERT_TRUE(QFile::setPermissions(out("kept.xml"), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
    const auto unlock = qScopeGuard([&] { ::chmod(QFile::encodeName(locked).constData(), 0755); });
    const struct {
        QString target;
        QString reason;
    } cases[] = {
        {locked + "/plots.xml", QStringLiteral("its folder %1 is marked read-only").arg(locked)},
        {out("kept.xml"), QStringLiteral("it is marked read-only")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const auto shown = exportTo(window, c.target);
        ASSERT_EQ(shown.size(), 2u) << "no question about the schema copy";
        EXPECT_EQ(shown[1].text.toStdString(),
                  QStringLiteral("The XML file could not be written.\n\nThe file %1 could not be written: %2.")
                      .arg(c.target, c.reason)
                      .toStdString());
        EXPECT_TRUE(window->isVisible());
    }
    EXPECT_EQ(readBytes(locked + "/plots.xsd"), "the user's own file");
    EXPECT_EQ(readBytes(out("kept.xml")), "kept");
    EXPECT_EQ(readBytes(out("kept.xsd")), "the user's own file");
    EXPECT_EQ(QDir(locked).entryList(QDir::Files | QDir::Hidden), QStringList{"plots.xsd"});
}

// The export sweeps only the work names it makes itself: its own temporary
// that a cut-off export left long ago goes; a database export's work file
// and its journal beside the same name, however old, are not its to touch.
TEST_F(XmlExportTest, ItSweepsOnlyTheWorkNamesItMakes)
{
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    const struct {
        const char* name;
        bool kept;
    } cases[] = {
        {".plots.xml.1a2b3c4d.tmp", false},
        {".plots.xsd.5e6f7a8b.tmp", false},
        {".plots.xml.kalto-new", true},
        {".plots.xml.kalto-new-journal", true},
        {".plots.xsd.kalto-new", true},
    };
    const time_t anHourAgo = time(nullptr) - 3600;
    const timespec times[2] = {{anHourAgo, 0}, {anHourAgo, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(writeFileBytes(out(c.name), "left"));
        ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(out(c.name)).constData(), times, 0), 0);
    }
    const auto shown = exportTo(window, out("plots.xml"));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Done");
    for (const auto& c : cases) {
        EXPECT_EQ(QFileInfo::exists(out(c.name)), c.kept) << c.name;
    }
}

// A disk slow to take the file (its sync takes two seconds, as a USB stick
// takes a large export): the event loop keeps turning, the windows repaint,
// the wait window says which file is being saved to the disk and offers no
// Cancel, nothing else can be reached meanwhile, and "Done" comes once the
// file is whole on the disk.
TEST_F(XmlExportTest, ASlowDiskNeverFreezesTheWindowsAndTheWaitWindowNamesTheFile)
{
    if (!RunInChildProcess(QStringLiteral("on a disk slow to take plots.xml"), 300000,
                           SlowSyncs(QStringLiteral("plots.xml"), 2000)))
        return;
    const LongWorkWindowInstalled installed;
    // Only the sync brings it up: the export itself is far quicker.
    db::setLongWorkThreshold(db::kLongWorkThresholdMs);
    frmXML* window = openExport();
    ASSERT_TRUE(window);
    const QString target = out("plots.xml");
    const QString said = QStringLiteral("The file %1 is being saved to the disk ... One moment, please.").arg(target);

    // What the event loop does meanwhile: a timer's ticks, the export
    // window's paintings, and the wait window as the ticks find it.
    int ticks = 0, ticksWhileUp = 0, paintedWhileUp = 0;
    bool namedTheFile = true, cancelOffered = false, modal = true;
    struct Painted : QObject {
        std::function<void()> told;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) told();
            return false;
        }
    } painted;
    painted.told = [&] {
        if (ui::longWorkWindow() && ui::longWorkWindow()->isVisible()) ++paintedWhileUp;
    };
    window->installEventFilter(&painted);
    QTimer watch;
    watch.setInterval(25);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        ui::LongWorkWindow* wait = ui::longWorkWindow();
        if (!wait || !wait->isVisible()) return;
        ++ticksWhileUp;
        namedTheFile = namedTheFile && wait->lblCaption()->text() == said && wait->windowTitle() == said;
        cancelOffered = cancelOffered || wait->cmdCancel()->isVisible();
        modal = modal && QApplication::activeModalWidget() == wait;
        window->update();
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    qint64 doneAfterMs = -1;
    QByteArray atDone;
    QStringList besideAtDone;
    std::vector<ui::ShownBox> shown;
    {
        ui::TestScript script;
        script.answerFile(target).answerMsgBox(ui::vbOK, [&] {
            doneAfterMs = clock.elapsed();
            atDone = readBytes(target);
            besideAtDone = QDir(outDir.path()).entryList(QDir::Files | QDir::Hidden);
        });
        QTest::mouseClick(window->cmdExport(), Qt::LeftButton);
        shown = script.shown();
    }
    watch.stop();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Done");
    EXPECT_GE(doneAfterMs, 2000) << "the sync took its two seconds";
    EXPECT_GE(ticksWhileUp, 20) << "the event loop kept turning while the file was synced (" << ticks << " ticks)";
    EXPECT_GE(paintedWhileUp, 10) << "the export window repainted meanwhile";
    EXPECT_TRUE(namedTheFile) << "the wait window said: " << said.toStdString();
    EXPECT_FALSE(cancelOffered) << "no Cancel stops a sync";
    EXPECT_TRUE(modal) << "nothing but the wait window could be reached";
    EXPECT_FALSE(ui::longWorkWindow()->isVisible());
    // Said once the file is on the disk, whole, under its own name.
    EXPECT_EQ(atDone, goldenDocument(target));
    EXPECT_EQ(besideAtDone, QStringList({"plots.xml", "plots.xsd"}));
    EXPECT_EQ(XmlLintProblems(target, out("plots.xsd")), QString());
}

namespace {

// A screen reader's "press" of a button, as the accessibility bus gives it.
void pressThroughTheAccessibilityBus(QAbstractButton* button)
{
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
    ASSERT_TRUE(accessible && accessible->actionInterface());
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
}

}  // namespace

// Cancel pressed through the accessibility bus at each moment of an export:
// before it, while the file is being written or saved to the disk (the wait
// window in front), while a modal box is up over the window ("Done"), after
// a failure. The program goes on at every one; a window behind a modal one
// takes no press, as it takes no click, so the export ends as it would and
// the window goes after "Done"; otherwise Cancel closes it.
TEST_F(XmlExportTest, CancelPressedThroughTheAccessibilityBusAtAnyMomentEndsNothingButTheWindow)
{
    enum class Moment { Before, WhileWritten, WhileSaved, WhileABoxIsUp, AfterAFailure };
    const struct {
        const char* what;
        Moment moment;
    } cases[] = {
        {"before the export", Moment::Before},
        {"while the file is being written", Moment::WhileWritten},
        {"while it is being saved to the disk", Moment::WhileSaved},
        {"while a box is up over the window", Moment::WhileABoxIsUp},
        {"after a failure", Moment::AfterAFailure},
    };
    const LongWorkWindowInstalled installed;
    db::setLongWorkThreshold(db::kLongWorkThresholdMs);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QString target = out(QStringLiteral("plots.xml"));
        QFile::remove(target);
        QFile::remove(out(QStringLiteral("plots.xsd")));
        frmXML* window = openExport();
        ASSERT_TRUE(window);
        const QPointer<frmXML> guard(window);
        if (c.moment == Moment::Before) {
            pressThroughTheAccessibilityBus(window->cmdCancel());
            EXPECT_TRUE(waitFor([&] { return guard.isNull(); }, QStringLiteral("Cancel to close the window")));
            continue;
        }
        // The disk slow at the step the moment is at; full for the failure.
        files::gWholeFileStepHook = [&c](files::WholeFileStep step, const QString&) {
            const bool slow = (c.moment == Moment::WhileWritten && step == files::WholeFileStep::Write) ||
                              (c.moment == Moment::WhileSaved && step == files::WholeFileStep::Sync);
            if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            return c.moment == Moment::AfterAFailure && step == files::WholeFileStep::Write ? ENOSPC : 0;
        };
        const auto noHook = qScopeGuard([] { files::gWholeFileStepHook = nullptr; });
        bool pressed = false;
        bool upWhilePressed = false;
        QTimer watch;
        watch.setInterval(10);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            ui::LongWorkWindow* wait = ui::longWorkWindow();
            if (pressed || !guard || !wait || !wait->isVisible()) return;
            pressed = true;
            pressThroughTheAccessibilityBus(guard->cmdCancel());
        });
        if (c.moment == Moment::WhileWritten || c.moment == Moment::WhileSaved) watch.start();
        std::vector<ui::ShownBox> shown;
        {
            ui::TestScript script;
            script.answerFile(target).answerMsgBox(ui::vbOK, [&] {
                if (c.moment == Moment::WhileABoxIsUp) {
                    // A modal box up over the window, as "Done" is, its
                    // event loop running while the press lands.
                    QDialog box;
                    box.setWindowModality(Qt::ApplicationModal);
                    QTimer::singleShot(50, &box, [&] {
                        pressed = true;
                        pressThroughTheAccessibilityBus(guard->cmdCancel());
                        QTimer::singleShot(400, &box, &QDialog::accept);
                    });
                    box.exec();
                }
                upWhilePressed = guard && guard->isVisible();
            });
            Deadline bound("the export with Cancel pressed " + std::string(c.what), 60000);
            QTest::mouseClick(window->cmdExport(), Qt::LeftButton);
            shown = script.shown();
        }
        watch.stop();
        ASSERT_TRUE(pressed || c.moment == Moment::AfterAFailure);
        ASSERT_EQ(shown.size(), 2u);
        if (c.moment == Moment::AfterAFailure) {
            EXPECT_TRUE(shown[1].text.contains("The file " + target + " could not be written")) << shown[1].text.toStdString();
            EXPECT_FALSE(QFileInfo::exists(target));
            ASSERT_TRUE(guard && guard->isVisible()) << "a failure leaves the window up";
            pressThroughTheAccessibilityBus(guard->cmdCancel());
            EXPECT_TRUE(waitFor([&] { return guard.isNull(); }, QStringLiteral("Cancel to close the window")));
            continue;
        }
        EXPECT_EQ(shown[1].text, "Done");
        EXPECT_TRUE(upWhilePressed) << "the window stood behind the window in front, and took no press";
        EXPECT_EQ(readBytes(target), goldenDocument(target));
        EXPECT_TRUE(waitFor([&] { return guard.isNull(); }, QStringLiteral("the window to go after \"Done\"")));
    }
}
