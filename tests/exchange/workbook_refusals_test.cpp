// Workbooks made by openpyxl, as a field office edits them, imported
// through the project manager's button: a value the database refuses is
// named by file, sheet, row, column and value in one box, and the database
// stays byte for byte as it was; rows of a second project and merged cells
// are named in the closing message.
#include "WorkbookFixture.h"

#include "exchange/projects/ProjectWorkbook.h"
#include "platform/workbook/Workbook.h"

using namespace kalto;
using namespace kalto::test;

namespace {

// The letters of a heading's column in a workbook written by
// writeWithOpenpyxl, which writes the headings in the workbook's order.
QString columnOf(const QString& sheet, const QString& heading)
{
    return workbook::ColumnLetters(int(exchange::WorkbookSheetNamed(sheet).columns.indexOf(heading)));
}

// Two plots of Alpha, each with a row of every sheet below the plots.
std::vector<OpenpyxlSheet> alpha()
{
    std::vector<OpenpyxlSheet> sheets = {
        {"tblPlotData",
         {{{"ProjectName", "Alpha"}, {"PlotNumber", "P1"}, {"Zone", "CWH"}},
          {{"ProjectName", "Alpha"}, {"PlotNumber", "P2"}, {"Zone", "IDF"}}}},
        {"LayerSpecies",
         {{{"ProjectName", "Alpha"}, {"PlotNumber", "P1"}, {"Layer", "A"}, {"Species", "FDI"}, {"Cover", 30}},
          {{"ProjectName", "Alpha"}, {"PlotNumber", "P2"}, {"Layer", "B"}, {"Species", "PINUPON"}, {"Cover", 5}}}},
    };
    for (const char* sheet : {"tblOrganicHorizons", "tblMineralHorizons", "tblCWDList", "tblCWDPile", "tblMensuration",
                              "tblTreeAttributesWildlife", "tblWildlifeHabitatList", "tblWildlifeHabitatUse",
                              "tblWildlifeManagement"})
        sheets.push_back({sheet, {{{"PlotNumber", "P1"}}, {{"PlotNumber", "P2"}}}});
    return sheets;
}

// Sets a value in a row (2 is the first below the heading) of a sheet.
void put(std::vector<OpenpyxlSheet>& sheets, const QString& sheet, int row, const QString& heading, const QVariant& value)
{
    for (OpenpyxlSheet& s : sheets)
        if (s.sheet == sheet) s.rows[size_t(row - 2)][heading] = value;
}

class WorkbookRefusals : public WorkbookExchange {
protected:
    // Imports `file`; the boxes shown, each answered OK.
    std::vector<ui::ShownBox> importOnce(frmProjectManager* manager, const QString& file, int boxes = 1)
    {
        return importFrom(manager, file, [&](ui::TestScript& s) {
            for (int i = 0; i < boxes; ++i) s.answerMsgBox(ui::vbOK);
        });
    }
};

const QString kCheckSheet = "\r\nNothing was imported: please check the sheet %1 for any data errors and try again.";

// Each kind of refusal of the tables' type guards, on every sheet: one box
// naming the file, the sheet, the row, the column and the value.
TEST_F(WorkbookRefusals, ARefusedValueIsNamedWhereTheCrewCanFindIt)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QByteArray held = fileBytes(path);
    const struct {
        const char* sheet;
        const char* heading;
        QVariant value;
        const char* reason;
    } cases[] = {
        {"tblPlotData", "Elevation", "12a", "which is not a number"},
        {"tblPlotData", "Date", "31/31/2024", "which is not a date"},
        {"tblPlotData", "Zone", "CWHXX", "which is 5 characters long: the column holds at most 4"},
        {"tblPlotData", "Orlanti", "perhaps", "which is not a Yes/No value (TRUE, FALSE, 1 or 0)"},
        {"tblPlotData", "UTMNorthing", 5400000.5, "which is not a whole number"},
        {"tblPlotData", "PlotNumber", "P2-with-a-long-name", "which is 19 characters long: the column holds at most 15"},
        {"tblMensuration", "DBH", "12a", "which is not a number"},
        {"tblMensuration", "TreeNUM", 70000,
         "which is out of range: the column holds whole numbers from -32768 to 32767"},
        {"tblMensuration", "SummaryDataFlag", "sometimes", "which is not a Yes/No value (TRUE, FALSE, 1 or 0)"},
        {"tblMensuration", "TreeSpp", "FDIFDIFDI", "which is 9 characters long: the column holds at most 8"},
        {"tblOrganicHorizons", "vonPost", 300, "which is out of range: the column holds whole numbers from 0 to 255"},
        {"tblMineralHorizons", "PercentCoarseFragsGravel", "lots", "which is not a number"},
        {"tblCWDList", "PieceNumber", -1, "which is out of range: the column holds whole numbers from 0 to 255"},
        {"tblCWDPile", "PileInterSpace", "very wide gaps", "which is 14 characters long: the column holds at most 10"},
        {"LayerSpecies", "Cover", "dense", "which is not a number"},
        {"LayerSpecies", "Layer", "B1", "which is 2 characters long: the column holds at most 1"},
        {"tblTreeAttributesWildlife", "RemainingBark", 12.5, "which is not a whole number"},
        {"tblWildlifeHabitatList", "PlotTypeFood", "good", "which is not a number"},
        {"tblWildlifeHabitatUse", "PlotNumberCount", 40000,
         "which is out of range: the column holds whole numbers from -32768 to 32767"},
        {"tblWildlifeManagement", "ManagementTechniques", QString(51, u'x'),
         "which is 51 characters long: the column holds at most 50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.sheet) + " " + c.heading);
        std::vector<OpenpyxlSheet> sheets = alpha();
        put(sheets, c.sheet, 3, c.heading, c.value);
        const QString file = install.path(QStringLiteral("%1-%2.xlsx").arg(c.sheet, c.heading));
        ASSERT_TRUE(writeWithOpenpyxl(file, sheets));
        const std::vector<ui::ShownBox> shown = importOnce(manager, file);
        ASSERT_EQ(shown.size(), 2u) << "the file dialog, then one box";
        QString value = c.value.toString();
        if (value.size() > 60) value = value.left(60) + "...";
        EXPECT_EQ(shown[1].text.toStdString(),
                  (QStringLiteral("The workbook %1 holds \"%2\" in the sheet %3, row 3, column %4 (%5), %6.")
                       .arg(file, value, c.sheet, columnOf(c.sheet, c.heading), c.heading, c.reason) +
                   kCheckSheet.arg(c.sheet))
                      .toStdString());
        EXPECT_FALSE(label(manager)->isVisible()) << "no caption of a step whose work was undone";
        EXPECT_EQ(fileBytes(path), held) << "the database as it was";
    }
}

// In a sheet of many rows the row refused is found, not the first one.
TEST_F(WorkbookRefusals, ARefusedValueDeepInALongSheetIsNamedByItsRow)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QByteArray held = fileBytes(path);
    std::vector<OpenpyxlSheet> sheets = alpha();
    for (OpenpyxlSheet& s : sheets) {
        if (s.sheet != "tblMensuration") continue;
        s.rows.clear();
        for (int tree = 1; tree <= 3000; ++tree)
            s.rows.push_back({{"PlotNumber", tree % 2 ? "P1" : "P2"}, {"TreeNUM", tree}, {"DBH", 10 + tree % 40}});
    }
    // Row 2,718 holds tree 2,717; rows past it hold a wrong value too.
    put(sheets, "tblMensuration", 2718, "DBH", "12a");
    put(sheets, "tblMensuration", 2900, "DBH", "later");
    const QString file = install.path("long.xlsx");
    ASSERT_TRUE(writeWithOpenpyxl(file, sheets));
    const std::vector<ui::ShownBox> shown = importOnce(manager, file);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              (QStringLiteral("The workbook %1 holds \"12a\" in the sheet tblMensuration, row 2718, column C (DBH), which "
                              "is not a number.")
                   .arg(file) +
               kCheckSheet.arg("tblMensuration"))
                  .toStdString());
    EXPECT_EQ(fileBytes(path), held);
}

// A workbook lacking sheets names them all, with the file; so do the other
// refusals of a workbook as a whole, each in the one box.
TEST_F(WorkbookRefusals, MissingSheetsAreNamedAllAtOnce)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QByteArray held = fileBytes(path);
    const QString three = install.path("three.xlsx");
    ASSERT_TRUE(writeWithOpenpyxl(three, alpha(), {"tblCWDList", "tblCWDPile", "LayerSpecies"}));
    const QString one = install.path("one.xlsx");
    ASSERT_TRUE(writeWithOpenpyxl(one, alpha(), {"tblWildlifeManagement"}));
    const struct {
        QString file;
        QString says;
    } cases[] = {
        {three, "The workbook " + three + " lacks the sheets tblCWDList, tblCWDPile and LayerSpecies."},
        {one, "The workbook " + one + " has no sheet tblWildlifeManagement."},
    };
    for (const auto& c : cases) {
        const std::vector<ui::ShownBox> shown = importOnce(manager, c.file);
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text.toStdString(), (c.says + "\r\nNothing was imported.").toStdString());
        EXPECT_EQ(fileBytes(path), held);
    }
}

// A workbook's project named as the lists show a project without a name,
// however the key rule reads it, is asked another name, as a name in use
// is; so is such a name typed for it. The rows come in under the name given.
TEST_F(WorkbookRefusals, AProjectNamedAsTheListsShowNoNameIsAskedAnotherName)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    std::vector<OpenpyxlSheet> sheets = alpha();
    for (const char* sheet : {"tblPlotData", "LayerSpecies"})
        for (int row : {2, 3}) put(sheets, sheet, row, "ProjectName", QString::fromUtf8(" (NO NAME)\u200B"));
    const QString file = install.path("noname.xlsx");
    ASSERT_TRUE(writeWithOpenpyxl(file, sheets));
    const std::vector<ui::ShownBox> shown = importFrom(manager, file, [](ui::TestScript& s) {
        s.answerInput(QString::fromUtf8("(no\u2060 name) ")).answerInput("Fine").answerMsgBox(ui::vbOK);
    });
    ASSERT_EQ(shown.size(), 4u);
    const QString asked = "The Project Name: %1 is what the lists show for a project without a name, so it cannot be a "
                          "project's name. Please choose a different name.";
    EXPECT_EQ(shown[1].kind, ui::BoxKind::Input);
    EXPECT_EQ(shown[1].text.toStdString(), asked.arg("(NO NAME)").toStdString());
    EXPECT_EQ(shown[2].text.toStdString(), asked.arg("(no name)").toStdString());
    EXPECT_EQ(listed(manager), QStringList{"Fine"});
    EXPECT_EQ(gUserDatabase->scalar("SELECT group_concat(PlotNumber) FROM (SELECT PlotNumber FROM tblPlotData p JOIN "
                                    "tblProjectManager m ON m.ProjectID = p.ProjectID WHERE m.ProjectName = 'Fine' "
                                    "ORDER BY PlotNumber)")
                  .toString(),
              "P1,P2");
}

// Zone merged over two plots' rows shows "CWH" on both, but the file holds
// it in the first cell alone, as openpyxl reads it too; rows of a second
// project are left out, and the rows below its plots with them; a row
// below a plot number both projects hold is named.
TEST_F(WorkbookRefusals, MergedCellsAndRowsOfAnotherProjectAreNamedInTheClosingMessage)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    std::vector<OpenpyxlSheet> sheets = {
        {"tblPlotData",
         {{{"ProjectName", "Alpha"}, {"PlotNumber", "P1"}, {"Zone", "CWH"}},
          {{"ProjectName", "Alpha"}, {"PlotNumber", "P2"}},
          {{"ProjectName", "Beta"}, {"PlotNumber", "B1"}, {"Zone", "IDF"}},
          {{"ProjectName", "beta "}, {"PlotNumber", "B2"}},
          {{"ProjectName", "ALPHA"}, {"PlotNumber", "P3"}, {"SiteNotes", "kept"}},
          {{"PlotNumber", "P4"}, {"SiteNotes", "a plot of no project name"}},
          {{"ProjectName", "Beta"}, {"PlotNumber", "P1"}}},
         {"L2:L3"}},
        {"tblMensuration",
         {{{"PlotNumber", "P1"}, {"TreeNUM", 1}},
          {{"PlotNumber", "B1"}, {"TreeNUM", 2}},
          {{"PlotNumber", "P2"}, {"TreeNUM", 3}},
          {{"PlotNumber", "Z9"}, {"TreeNUM", 4}}}},
        {"LayerSpecies",
         {{{"ProjectName", "Alpha"}, {"PlotNumber", "P1"}, {"Layer", "A"}, {"Species", "FDI"}, {"Cover", 30}},
          {{"ProjectName", "Beta"}, {"PlotNumber", "P2"}, {"Layer", "A"}, {"Species", "PINUPON"}, {"Cover", 5}}}},
        {"tblCWDPile", {{{"PlotNumber", "P4"}, {"PileNumber", 1}}, {{"PlotNumber", "B2"}, {"PileNumber", 2}}},
         {"B2:B3"}},
    };
    const QString file = install.path("two_projects.xlsx");
    ASSERT_TRUE(writeWithOpenpyxl(file, sheets));
    ASSERT_EQ(columnOf("tblPlotData", "Zone"), "L");
    EXPECT_EQ(openpyxlReads(file, {"tblPlotData!L2", "tblPlotData!L3"}), (QStringList{"'CWH'", "None"}))
        << "the file holds the merged value in its first cell alone";

    const std::vector<ui::ShownBox> shown = importOnce(manager, file);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              "Excel import finished, but 6 rows of the workbook were left out, as they belong to another project than "
              "\"Alpha\", the one its first plot row names (a workbook holds one project):\r\n"
              "sheet tblPlotData, row 4, project \"Beta\"\r\n"
              "sheet tblPlotData, row 5, project \"beta\"\r\n"
              "sheet tblPlotData, row 8, project \"Beta\"\r\n"
              "sheet tblCWDPile, row 3, plot number \"B2\" of the project \"beta\"\r\n"
              "sheet tblMensuration, row 3, plot number \"B1\" of the project \"Beta\"\r\n"
              "... and 1 more\r\n\r\n"
              "1 row of the workbook was left out, as it names no plot of its sheet tblPlotData:\r\n"
              "sheet tblMensuration, row 5, plot number \"Z9\"\r\n\r\n"
              "1 row names a plot number that a plot of another project holds too; it was taken for the plot of "
              "\"Alpha\":\r\n"
              "sheet tblMensuration, row 2, plot number \"P1\" (a plot of the project \"Beta\" too)\r\n\r\n"
              "These merged cells show one value over several rows, but the workbook holds it in their first row "
              "alone, and so does the imported project; the rows below it were imported without that value:\r\n"
              "sheet tblPlotData, cells L2:L3 (Zone): \"CWH\" is held in row 2 alone\r\n"
              "sheet tblCWDPile, cells B2:B3 (PileNumber): \"1\" is held in row 2 alone");

    EXPECT_EQ(listed(manager), QStringList{"Alpha"});
    const qint64 project =
        gUserDatabase->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'Alpha'").toLongLong();
    QStringList rows;
    for (const db::Row& row : gUserDatabase->query("SELECT PlotNumber, Zone, SiteNotes FROM tblPlotData WHERE ProjectID "
                                                   "= ? ORDER BY PlotID",
                                                   {project}))
        rows << rowText(row, {});
    for (const db::Row& row : gUserDatabase->query("SELECT p.PlotNumber, m.TreeNUM FROM tblMensuration m JOIN tblPlotData p "
                                                   "ON p.PlotID = m.PlotID ORDER BY m.TreeNUM"))
        rows << rowText(row, {});
    for (const db::Row& row : gUserDatabase->query("SELECT p.PlotNumber, l.Layer, s.Species FROM tblVegSpecies s JOIN "
                                                   "tblVegLayer l ON l.VegLayerID = s.VegLayerID JOIN tblPlotData p ON "
                                                   "p.PlotID = l.PlotID"))
        rows << rowText(row, {});
    for (const db::Row& row : gUserDatabase->query("SELECT p.PlotNumber, c.PileNumber FROM tblCWDPile c JOIN tblPlotData p "
                                                   "ON p.PlotID = c.PlotID"))
        rows << rowText(row, {});
    EXPECT_EQ(rows, (QStringList{"PlotNumber=P1;Zone=CWH;SiteNotes=<null>", "PlotNumber=P2;Zone=<null>;SiteNotes=<null>",
                                 "PlotNumber=P3;Zone=<null>;SiteNotes=kept",
                                 "PlotNumber=P4;Zone=<null>;SiteNotes=a plot of no project name",
                                 "PlotNumber=P1;TreeNUM=1", "PlotNumber=P2;TreeNUM=3", "PlotNumber=P1;Layer=A;Species=FDI",
                                 "PlotNumber=P4;PileNumber=1"}));
}

// Plot rows of the workbook's project whose numbers are alike as every
// window compares them (blanks and format characters around them and letter
// case aside): two of one kind refuse the workbook in one box naming its
// rows, and nothing is added; a long-form plot and a ground inspection plot
// of one number both come in, and the rows below them, which cannot say
// which of the two they belong to, go to neither and are named. Each other
// row goes in, once.
TEST_F(WorkbookRefusals, PlotsSharingANumberNeverShareTheirRows)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    struct Plot {
        const char* project;
        const char* number;
        bool groundInspection;
    };
    const QString refused =
        "The workbook %1 gives one plot number to more than one plot of a kind in the sheet tblPlotData, which no "
        "window allows (blanks around a number, characters that cannot be seen in it, the kind of blank between its "
        "characters and its letter case do not tell numbers apart):\r\n%2\r\nGive each of these plots a number of its own." +
        kCheckSheet.arg("tblPlotData");
    const struct {
        const char* name;
        std::vector<Plot> plots;  // rows 2, 3, ... of the plot sheet; P2 follows them
        QString says;             // %1 the file
        QStringList stored;       // plot: its trees and species, by PlotID
    } cases[] = {
        {"exact", {{"Alpha", "S1", false}, {"Alpha", "S1", false}},
         refused.arg("%1", "rows 2 and 3: plot number \"S1\" (long-form plots)"), {}},
        {"blanks", {{"Alpha", "S1", false}, {"Alpha", " S1 ", false}, {"Alpha", "T1", false}, {"Alpha", "T1", true},
                    {"Alpha", "S1\t", false}},
         refused.arg("%1", "rows 2, 3 and 6: plot number \"S1\" (long-form plots)"), {}},
        {"case", {{"Alpha", "T1", true}, {"Alpha", "S1", true}, {"Alpha", "s1", true}, {"Alpha", "t1", true}},
         refused.arg("%1", "rows 2 and 5: plot number \"T1\" (ground inspection plots)\r\n"
                           "rows 3 and 4: plot number \"S1\" (ground inspection plots)"), {}},
        // A zero-width space or byte-order mark a paste brought along.
        {"format characters", {{"Alpha", "S1\u200B", false}, {"Alpha", "\uFEFFS1", false}},
         refused.arg("%1", "rows 2 and 3: plot number \"S1\" (long-form plots)"), {}},
        // Inside a number: a zero-width space, a soft hyphen, marks of
        // writing direction.
        {"format characters inside", {{"Alpha", "S\u200B1", false}, {"Alpha", "T1", false}, {"Alpha", "S\u00AD1", false},
                                      {"Alpha", "\u200FT\u200E1", false}},
         refused.arg("%1", "rows 2 and 4: plot number \"S1\" (long-form plots)\r\n"
                           "rows 3 and 5: plot number \"T1\" (long-form plots)"), {}},
        // Characters that show nothing beyond the format characters, and a
        // blank of another kind between characters.
        {"default-ignorable characters and other blanks",
         {{"Alpha", "S\u034F1", false}, {"Alpha", "T 1", false}, {"Alpha", "S1\uFE0F", false},
          {"Alpha", "T\u00A01\u3164", false}},
         refused.arg("%1", "rows 2 and 4: plot number \"S1\" (long-form plots)\r\n"
                           "rows 3 and 5: plot number \"T 1\" (long-form plots)"), {}},
        // A control character (the file's escape for U+0001, as a workbook
        // holds it) shows nothing; a braille pattern blank is a blank.
        {"control characters and a blank drawn",
         {{"Alpha", "S_x0001_1", false}, {"Alpha", "T\u28001", false}, {"Alpha", "\u007FS1\u009F", false},
          {"Alpha", "T 1", false}},
         refused.arg("%1", "rows 2 and 4: plot number \"S1\" (long-form plots)\r\n"
                           "rows 3 and 5: plot number \"T 1\" (long-form plots)"), {}},
        // A plot's number written otherwise than its rows write it: the rows
        // are its own.
        {"written otherwise than its rows", {{"Alpha", "\u200BS\u00AD1 ", false}}, "Excel import successful.",
         {"S1 0: tree 1, tree 2, A FDI", "P2 0: tree 3, B PINUPON"}},
        // Letter case beyond A to Z: Ä1 after ä1.
        {"letters beyond A to Z", {{"Alpha", "\u00E41", false}, {"Alpha", "\u00C41", false}},
         refused.arg("%1", "rows 2 and 3: plot number \"\u00E41\" (long-form plots)"), {}},
        {"long and ground inspection", {{"Alpha", "S1", false}, {"Alpha", "s1", true}},
         "Excel import finished, but 3 rows of the workbook were left out, as a long-form plot and a ground "
         "inspection plot share the plot number they name, and rows below the plots cannot tell those two "
         "apart:\r\nsheet tblMensuration, plot number \"S1\": 2 rows\r\nsheet LayerSpecies, plot number \"S1\": 1 row",
         {"S1 0: ", "s1 -1: ", "P2 0: tree 3, B PINUPON"}},
        {"another project's", {{"Alpha", "S1", false}, {"Beta", "S1", false}},
         "Excel import finished, but 1 row of the workbook was left out, as it belongs to another project than "
         "\"Alpha\", the one its first plot row names (a workbook holds one project):\r\n"
         "sheet tblPlotData, row 3, project \"Beta\"\r\n\r\n"
         "2 rows name a plot number that a plot of another project holds too; they were taken for the plot of "
         "\"Alpha\":\r\n"
         "sheet tblMensuration, row 2, plot number \"S1\" (a plot of the project \"Beta\" too)\r\n"
         "sheet tblMensuration, row 3, plot number \"s1\" (a plot of the project \"Beta\" too)",
         {"S1 0: tree 1, tree 2, A FDI", "P2 0: tree 3, B PINUPON"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<QVariantMap> plots;
        for (const Plot& plot : c.plots)
            plots.push_back({{"ProjectName", plot.project}, {"PlotNumber", plot.number},
                             {"Orlanti", plot.groundInspection ? "TRUE" : "FALSE"}});
        plots.push_back({{"ProjectName", "Alpha"}, {"PlotNumber", "P2"}});
        const std::vector<OpenpyxlSheet> sheets = {
            {"tblPlotData", plots},
            {"tblMensuration",
             {{{"PlotNumber", "S1"}, {"TreeNUM", 1}}, {{"PlotNumber", "s1"}, {"TreeNUM", 2}},
              {{"PlotNumber", "P2"}, {"TreeNUM", 3}}}},
            {"LayerSpecies",
             {{{"ProjectName", "Alpha"}, {"PlotNumber", "S1"}, {"Layer", "A"}, {"Species", "FDI"}, {"Cover", 30}},
              {{"ProjectName", "Alpha"}, {"PlotNumber", "P2"}, {"Layer", "B"}, {"Species", "PINUPON"}, {"Cover", 5}}}},
        };
        const QString file = install.path(QStringLiteral("twins %1.xlsx").arg(c.name));
        ASSERT_TRUE(writeWithOpenpyxl(file, sheets));
        const QByteArray held = fileBytes(path);
        const std::vector<ui::ShownBox> shown = importOnce(manager, file);
        ASSERT_EQ(shown.size(), 2u) << "the file dialog, then one box";
        EXPECT_EQ(shown[1].text.toStdString(), c.says.arg(file).toStdString());
        if (c.stored.isEmpty()) {
            EXPECT_EQ(fileBytes(path), held) << "the database as it was";
            EXPECT_FALSE(label(manager)->isVisible());
            continue;
        }
        QStringList stored;
        int trees = 0, layers = 0;
        for (const db::Row& plot : gUserDatabase->query("SELECT PlotID, PlotNumber, Orlanti FROM tblPlotData p JOIN "
                                                        "tblProjectManager j ON j.ProjectID = p.ProjectID WHERE "
                                                        "j.ProjectName = 'Alpha' ORDER BY PlotID")) {
            QStringList below;
            for (const db::Row& tree : gUserDatabase->query("SELECT TreeNUM FROM tblMensuration WHERE PlotID = ? ORDER "
                                                            "BY TreeNUM",
                                                            {plot[0]}))
                below << "tree " + tree[0].toString();
            for (const db::Row& species : gUserDatabase->query("SELECT l.Layer, s.Species FROM tblVegLayer l JOIN "
                                                               "tblVegSpecies s ON s.VegLayerID = l.VegLayerID WHERE "
                                                               "l.PlotID = ?",
                                                               {plot[0]}))
                below << species[0].toString() + " " + species[1].toString();
            trees += int(below.filter("tree ").size());
            layers += int(below.size()) - int(below.filter("tree ").size());
            stored << plot[1].toString() + " " + plot[2].toString() + ": " + below.join(", ");
        }
        EXPECT_EQ(stored, c.stored);
        // Nothing went to two plots, nor anywhere else.
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblMensuration").toInt(), trees);
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblVegLayer").toInt(), layers);
        for (const char* table : {"tblVegSpecies", "tblVegLayer", "tblMensuration", "tblPlotData", "tblValidation",
                                  "tblProjectManager"})
            gUserDatabase->execute(QStringLiteral("DELETE FROM %1").arg(table));
    }
}

// The .xls kind keeps its merged ranges in records of its own: an .xls
// made by xlwt (data/workbook/user/make_merged_xls.py) with Zone merged
// over two plots' rows.
TEST_F(WorkbookRefusals, MergedCellsOfAnXlsAreNamedToo)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString file = install.path("merged.xls");
    ASSERT_TRUE(QFile::copy(QStringLiteral(KALTO5_TEST_DATA_DIR "/workbook/user/merged.xls"), file));
    const std::vector<ui::ShownBox> shown = importOnce(manager, file);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              "Excel import successful.\r\n\r\n"
              "These merged cells show one value over several rows, but the workbook holds it in their first row "
              "alone, and so does the imported project; the rows below it were imported without that value:\r\n"
              "sheet tblPlotData, cells L2:L3 (Zone): \"CWH\" is held in row 2 alone");
    QStringList zones;
    for (const db::Row& row : gUserDatabase->query("SELECT PlotNumber, Zone FROM tblPlotData ORDER BY PlotID"))
        zones << rowText(row, {});
    EXPECT_EQ(zones, (QStringList{"PlotNumber=M1;Zone=CWH", "PlotNumber=M2;Zone=<null>"}));
}

}  // namespace
