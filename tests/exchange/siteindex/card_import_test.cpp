// The environment and vegetation card imports as a user runs them: the card
// buttons of the site-index import window (shown, as an opener offering
// them would), the file dialog and the boxes scripted, the project's tables
// and the logs read afterwards.
#include "CardImportFixture.h"

#include "exchange/siteindex/CardImport.h"
#include "exchange/siteindex/EnvCardImport.h"
#include "exchange/siteindex/ImportWindow.h"
#include "exchange/siteindex/VegCardImport.h"
#include "platform/files/WholeFile.h"
#include "shell/ValidationSwitches.h"
#include "support/HeldAddressSpace.h"
#include "support/LayoutCheck.h"
#include "support/ModalDialog.h"
#include "support/NamedPipe.h"

#include <QDir>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>

namespace kalto::test {
namespace {

using exchange::EnvLayout;
using exchange::frmImport;

// --- Progress maxima ----------------------------------------------------------

TEST(CardProgressMaximum, WideArithmeticWithThePartsRoundingAndCap)
{
    struct Case {
        qint64 bytes;
        int twoCard;
        int fourCard;
    };
    const Case cases[] = {
        {0, 100, 100},
        {195, 102, 101},
        {390, 103, 102},
        {13000, 200, 150},
        {16400, 226, 163},
        {32800, 352, 226},
        {4246775, 32768, 16434},  // past 16 bits: no negative maximum
        {5000000, 38562, 19331},
        {8000000, 61638, 30869},
        {8400000, 64715, 32000},
        {9000000, 69331, 32000},  // the four-card rounding no longer overflows
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exchange::TwoCardMaximum(c.bytes), c.twoCard) << c.bytes;
        EXPECT_EQ(exchange::FourCardMaximum(c.bytes), c.fourCard) << c.bytes;
    }
    EXPECT_EQ(exchange::VegetationMaximum(100), 2);  // 2.5 to the even 2
    EXPECT_EQ(exchange::VegetationMaximum(140), 4);  // 3.5 to the even 4
    EXPECT_EQ(exchange::VegetationMaximum(40'000'000), 32000);
}

// --- Card fields ----------------------------------------------------------------

TEST(CardFields, EachFieldFromItsColumnsAndOnlyFromLinesThatReachIt)
{
    struct Case {
        EnvLayout layout;
        int card;
        QByteArray line;
        const char* column;
        std::optional<QByteArray> expected;
    };
    const QByteArray card1of80 = put(padded("", 80), 77, "5.5");
    const std::vector<Case> cases = {
        {EnvLayout::TwoCard, 1, "  123  ", "Plotnumber", "123"},
        {EnvLayout::TwoCard, 1, "       ", "Plotnumber", std::nullopt},
        {EnvLayout::TwoCard, 1, put("P", 8, "mw 1"), "SubZone", "mw1"},
        {EnvLayout::TwoCard, 1, put("P", 8, "m  a"), "SubZone", "ma"},
        {EnvLayout::TwoCard, 1, put("P", 8, "mw "), "SubZone", std::nullopt},  // 10 characters
        {EnvLayout::TwoCard, 1, put(card1of80, 80, "x"), "SlopePosition", std::nullopt},
        {EnvLayout::TwoCard, 1, put(card1of80, 80, "xy"), "SlopePosition", "xy"},
        {EnvLayout::TwoCard, 1, card1of80, "MineralSoilPH", "5.5"},
        {EnvLayout::TwoCard, 2, put(padded("", 73), 74, "7"), "GroundCoverRocks", std::nullopt},
        {EnvLayout::TwoCard, 2, put(padded("", 73), 74, "7 8"), "GroundCoverRocks", "8"},
        {EnvLayout::TwoCard, 2, put(padded("", 73), 74, "7 8"), "GroundCoverDeadwood", "7"},
        {EnvLayout::FourCard, 2, put("P", 8, "ABCDEFGH"), "SoilGroup", "ABCD"},
        {EnvLayout::FourCard, 2, put("P", 8, "ABCDEFGH"), "SoilSubGroup", "ABCDEFGH"},
        {EnvLayout::FourCard, 2, put("P", 50, " 25"), "GroundCoverDeadwood", "25"},
        {EnvLayout::FourCard, 2, put("P", 50, " 2a"), "GroundCoverDeadwood", "0"},
        {EnvLayout::FourCard, 2, put("P", 50, "   "), "GroundCoverDeadwood", "0"},
        {EnvLayout::FourCard, 2, put("P", 49, "  "), "GroundCoverDeadwood", std::nullopt},  // 50 characters
        {EnvLayout::FourCard, 1, padded("P", 80), "Longitude", "0"},
        {EnvLayout::FourCard, 1, "P", "Latitude", "0"},
        {EnvLayout::FourCard, 1, put("P", 32, "1234512"), "Longitude", "1234512"},
        {EnvLayout::FourCard, 1, put(padded("", 73), 74, "G  S"), "BedrockGeology", "GS"},
        {EnvLayout::FourCard, 1, put("P", 12, "mw"), "SubZone", "mw"},  // read from 13 characters
        {EnvLayout::FourCard, 2, put(padded("", 76), 77, "4"), "StrataCoverMoss", std::nullopt},
        {EnvLayout::FourCard, 2, put(padded("", 76), 77, "45"), "StrataCoverMoss", "45"},
        {EnvLayout::FourCard, 3, put(padded("", 76), 77, "B1"), "GCandSlofMB", std::nullopt},
        {EnvLayout::FourCard, 3, put(padded("", 76), 77, "B17"), "GCandSlofMB", "B17"},
        {EnvLayout::FourCard, 4, put(padded("", 34), 35, "MAI"), "MAI", "MAI"},
    };
    for (const Case& c : cases) {
        const std::vector<exchange::EnvField>& fields = exchange::EnvFields(c.layout);
        const auto f = std::find_if(fields.begin(), fields.end(), [&c](const exchange::EnvField& field) {
            return field.card == c.card && qstrcmp(field.column, c.column) == 0;
        });
        ASSERT_NE(f, fields.end()) << c.column;
        EXPECT_EQ(exchange::ReadEnvField(*f, QByteArrayView(c.line)), c.expected)
            << c.column << " from \"" << c.line.toStdString() << "\"";
    }
}

TEST(CardFields, VegetationGroupsEveryTwelveColumnsFromColumnNine)
{
    struct Case {
        QByteArray line;
        int groups;
        std::optional<float> lastCover;
    };
    const QByteArray six = "P1     1" + QByteArray("ABIELAS  5ab").repeated(6);
    const Case cases[] = {
        {"P1     1", 0, std::nullopt},
        {"P1     1A", 1, std::nullopt},
        {"P1     1ABIELAS  5ab", 1, 5.0f},
        {"P1     1ABIELAS 5 ab", 1, 5.0f},
        {"P1     1ABIELAS   ab", 1, std::nullopt},
        {"P1     1ABIELAS  xab", 1, std::nullopt},
        {six, 6, 5.0f},
        {six + "ABIE", 7, std::nullopt},
        {padded("P1     1ABIELAS 10ab", 80), 1, 10.0f},  // blank groups pad the line
    };
    for (const Case& c : cases) {
        const exchange::VegLine read = exchange::ReadVegLine(QByteArrayView(c.line));
        EXPECT_EQ(int(read.groups.size()), c.groups) << c.line.toStdString();
        if (!read.groups.empty()) {
            EXPECT_EQ(read.groups.back().cover, c.lastCover) << c.line.toStdString();
        }
    }
}

// --- The imports through the window ----------------------------------------------

TEST_F(CardImport, FilesOfTheWrongNumberOfLinesAreRefusedAndChangeNothing)
{
    addPlot(QStringLiteral("P1"), QStringLiteral("IDF"));
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    EXPECT_TRUE(LayoutFits(window));
    const QString before = plotsAndValidation();
    const QByteArray line = padded("     12", 40);
    struct Case {
        const char* name;
        bool fourCard;
        QList<QByteArray> lines;
        const char* message;
    };
    const QString two = "Error Occurred: Problem with import.  File is not in the valid 2 card Environment ZORP format.";
    const QString four = "Error Occurred: Problem with import.  File is not in the valid 4 card Environment ZORP format.";
    const Case cases[] = {
        {"five.env", false, {line, line, line, line, line}, "2"},
        {"extra.env", false, {line, line, line, line, ""}, "2"},
        {"one.env", false, {""}, "2"},
        {"four1.env", true, QList<QByteArray>(5, line), "4"},
        {"four2.env", true, QList<QByteArray>(6, line), "4"},
        {"four3.env", true, QList<QByteArray>(7, line), "4"},
        // Two records, the second line of the first missing: its third card
        // (letters where the second card's moss cover stands) is read as the
        // second. The line count tells it, not the letters.
        {"middle.env", true,
         [] {
             QList<QByteArray> lines = record("A1", {}, {}, put(padded("", 79), 77, "C12"));
             lines.removeAt(1);
             return lines + record("A2", {}, {}, put(padded("", 79), 77, "C12"));
         }(),
         "4"},
    };
    for (const Case& c : cases) {
        const auto shown = importEnv(window, cardFile(c.name, c.lines), c.fourCard);
        EXPECT_EQ(texts(shown), QStringList{qstrcmp(c.message, "2") == 0 ? two : four}) << c.name;
        EXPECT_EQ(value("SELECT count(*) FROM TmpEnvTable").toInt(), 0) << c.name;
        EXPECT_EQ(plotsAndValidation(), before) << c.name;
        EXPECT_FALSE(QFile::exists(environmentLog())) << c.name;
        EXPECT_FALSE(window->mDataImported);
    }
    // Cancel: only the dialog, nothing else.
    const auto shown = press(window, 1, QString(), 0);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Choose the ZORP-format Environment File to Import.");
    EXPECT_EQ(shown[0].filter, "ZORP files (*.env;*.dat)|*.env;*.dat|All files (*.*)|*.*");
    EXPECT_FALSE(window->mDataImported);
    EXPECT_TRUE(window->isEnabled());
}

// Chosen by name, what is no file is refused before it is opened (a named
// pipe would hold the window until something wrote into it), and nothing
// changes.
TEST_F(CardImport, WhatIsNoFileIsRefusedByNameBeforeItIsRead)
{
    addPlot(QStringLiteral("P1"), QStringLiteral("IDF"));
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    const QString before = plotsAndValidation();
    const test::NamedPipe pipe(dir.filePath("pipe.env"));
    ASSERT_TRUE(pipe.made());
    const test::NamedPipe::Guard guard(pipe, QStringLiteral("the card imports"));
    const QString folder = dir.filePath("folder.veg");
    ASSERT_TRUE(QDir().mkdir(folder));
    const struct {
        const char* what;
        int button;  // 1: environment, 0: vegetation
        QString path;
        const char* kind;
    } cases[] = {
        {"environment, a named pipe", 1, pipe.path(), "a named pipe"},
        {"vegetation, a named pipe", 0, pipe.path(), "a named pipe"},
        {"environment, a folder", 1, folder, "a folder"},
        {"vegetation, a folder", 0, folder, "a folder"},
    };
    for (const auto& c : cases) {
        const auto shown = press(window, c.button, c.path, 1);
        EXPECT_EQ(texts(shown), QStringList{QStringLiteral("Error: The file %1 cannot be read: it is %2, not an "
                                                           "ordinary file.")
                                                .arg(c.path, c.kind)})
            << c.what;
        EXPECT_FALSE(guard.readerWaited()) << c.what;
        EXPECT_EQ(plotsAndValidation(), before) << c.what;
        EXPECT_FALSE(QFile::exists(environmentLog())) << c.what;
        EXPECT_FALSE(QFile::exists(systemFile(QStringLiteral("TabInVeg.err")))) << c.what;
        EXPECT_FALSE(window->mDataImported) << c.what;
    }
}

TEST_F(CardImport, EnvironmentChecksLogRejectedRowsAndLoadTheRest)
{
    const qint64 own = addPlot(QStringLiteral("OWN"), QStringLiteral("CWH"));
    const qint64 card = addPlot(QStringLiteral("CARD"), QStringLiteral("CWH"));
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        db->execute("UPDATE tblPlotData SET ImportFlag = -1, Elevation = 900, Aspect = 45, SiteSeriesPrcnt = 20 "
                    "WHERE PlotID = ?",
                    {card});
        db->execute("UPDATE tblPlotData SET Elevation = 300 WHERE PlotID = ?", {own});
        db->execute("INSERT INTO tblGrowthClassSI (PlotID, Species, GrowthClass, SiteIndex) VALUES (?, 'FD', 'A', '9')",
                    {own});
    }
    startWithProject();
    ASSERT_TRUE(ValidationSwitchOn(QStringLiteral("Site")));
    frmImport* window = openCards();
    ASSERT_TRUE(window);

    const auto elevation = [](const QByteArray& e) { return put(padded("", 80), 45, e.rightJustified(4, ' ')); };
    QList<QByteArray> lines;
    lines += record("7", elevation("100"));
    lines += record("", elevation("5"));
    lines += record("7", elevation("200"));
    lines += record("OWN", elevation("1"));
    lines += record("o'k", elevation("150"));
    lines += record("7", elevation("300"));
    // An earlier card plot: the zone and subzone but no site series, and a blank elevation.
    lines += record("card", put(put(put(padded("", 80), 8, "IDF mw1"), 32, "1234512"), 39, "523015"));
    // A new plot with growth classes of one, two and three characters.
    lines += record("NEW", put(put(elevation("1200"), 32, " 950000"), 39, "  5230"), {},
                    put(put(put(padded("", 79), 23, "B"), 35, "B7"), 32, "B17"));
    const QString path = cardFile(QStringLiteral("plots.env"), lines);
    const auto shown = importEnv(window, path);
    EXPECT_EQ(texts(shown), QStringList{"Import: 4 rows could not be imported. They are listed in " +
                                        environmentLog() + "."});
    EXPECT_TRUE(window->mDataImported);
    EXPECT_TRUE(window->isEnabled());

    // The log: the card file, the 144 column names, then the rows in the checks' order.
    const QList<QByteArray> log = readFile(environmentLog()).split('\n');
    ASSERT_EQ(log.size(), 7) << readFile(environmentLog()).toStdString();
    EXPECT_EQ(log[0], path.toLatin1() + "\r");
    const QList<QByteArray> names = log[1].chopped(1).split(',');
    ASSERT_EQ(names.size(), 144);
    EXPECT_EQ(names[1], "Plotnumber");
    const int elevationAt = int(names.indexOf("Elevation"));
    const int flagAt = int(names.indexOf("Flag"));
    const QList<QByteArray> expected[] = {{"", "5"}, {"7", "100"}, {"7", "200"}, {"OWN", "1"}};
    for (int i = 0; i < 4; ++i) {
        const QList<QByteArray> fields = log[2 + i].chopped(1).split(',');
        ASSERT_EQ(fields.size(), 144) << i;
        EXPECT_EQ(fields[1], expected[i][0]) << i;
        EXPECT_EQ(fields[elevationAt], expected[i][1]) << i;
        EXPECT_EQ(fields[flagAt], "False") << i;
        EXPECT_EQ(fields[names.indexOf("Longitude")], "0") << i;
    }
    EXPECT_EQ(log[6], "");

    // The last "7" and the plot number with an apostrophe are new card plots.
    EXPECT_EQ(value("SELECT group_concat(x, ' ') FROM (SELECT PlotNumber || ':' || Elevation || ':' || ImportFlag "
                    "AS x FROM tblPlotData WHERE PlotNumber IN ('7', 'o''k') ORDER BY PlotID)"),
              "o'k:150:-1 7:300:-1");
    // The project's own plot and its growth class are as they were.
    EXPECT_EQ(value("SELECT Elevation || ImportFlag FROM tblPlotData WHERE PlotID = ?", {own}), "3000");
    EXPECT_EQ(value("SELECT group_concat(Species || GrowthClass || SiteIndex) FROM tblGrowthClassSI WHERE PlotID = ?",
                    {own}),
              "FDA9");
    // The earlier card plot updated by the mapping, Null where the card was blank.
    const db::Row updated = db::Database::open(databasePath)
                                ->query("SELECT SiteSeriesPrcnt, QELUnit, Elevation, Aspect, Zone, SubZone, "
                                        "LongitudeDegree, LongitudeMinute, LongitudeSecond, LatitudeDegree, "
                                        "LatitudeMinute, LatitudeSecond, ImportFlag FROM tblPlotData WHERE PlotID = ?",
                                        {card})
                                .at(0);
    EXPECT_EQ(updated[0].toInt(), 20) << "no card gives the site series' percent: the user's stays";
    EXPECT_EQ(updated[1].toString(), "IDFmw1");
    EXPECT_TRUE(updated[2].isNull());
    EXPECT_TRUE(updated[3].isNull());
    EXPECT_EQ(updated[4].toString(), "IDF");
    EXPECT_EQ(updated[5].toString(), "mw1");
    EXPECT_EQ(QStringList({updated[6].toString(), updated[7].toString(), updated[8].toString(), updated[9].toString(),
                           updated[10].toString(), updated[11].toString()}),
              QStringList({"123", "45", "12", "52", "30", "15"}));
    EXPECT_EQ(updated[12].toInt(), -1);
    // The new plot: longitude shorter than its field, growth classes from the column names.
    EXPECT_EQ(value("SELECT LongitudeDegree || ',' || LongitudeMinute || ',' || LongitudeSecond || ';' || "
                    "LatitudeDegree || ',' || LatitudeMinute || ',' || LatitudeSecond || ';' || ImportFlag "
                    "FROM tblPlotData WHERE PlotNumber = 'NEW'"),
              "95,0,0;0,52,30;-1");
    EXPECT_EQ(value("SELECT group_concat(Species || '=' || GrowthClass || '/' || ifnull(SiteIndex, 'Null'), ' ') FROM "
                    "(SELECT g.* FROM tblGrowthClassSI AS g INNER JOIN tblPlotData AS p ON p.PlotID = g.PlotID "
                    "WHERE p.PlotNumber = 'NEW' ORDER BY g.Species)"),
              "BL=B/17 FD=B/Null PL=B/7");
    // Validation reset in the project and in its switches.
    EXPECT_EQ(value("SELECT group_concat(Status) FROM tblValidation WHERE ProjectID = ?", {projectId}), "0,0,0");
    EXPECT_FALSE(ValidationSwitchOn(QStringLiteral("Site")));
    EXPECT_FALSE(ValidationSwitchOn(QStringLiteral("Vegetation")));

    // "&Main Menu" reads the plots again.
    pressAccessKey(Qt::Key_M, window->cmdBtn(5));
    EXPECT_TRUE(waitFor([] { return !exchange::LoadedSiteIndexImport(); }, "the import window to close"));
    EXPECT_EQ(gFullPlotCount, 5);
}

TEST_F(CardImport, ACleanFileImportedTwiceUpdatesItsOwnPlotsAndLeavesAnEarlierLog)
{
    startWithProject();
    writeFile(environmentLog(), "earlier\r\n");
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    QList<QByteArray> lines = record("N1", put(padded("", 80), 45, " 700"), {}, put(padded("", 79), 23, "C5"));
    // Linux line ends import as their CR LF twins do.
    const QString path = cardFile(QStringLiteral("clean.env"), lines, "\n");
    const QString success = "Import: Environment ZORP data was successfully imported but not validated.";
    EXPECT_EQ(texts(importEnv(window, path)), QStringList{success});
    EXPECT_EQ(texts(importEnv(window, path)), QStringList{success});
    EXPECT_EQ(value("SELECT group_concat(PlotNumber || ':' || Elevation || ':' || ImportFlag) FROM tblPlotData"),
              "N1:700:-1");
    EXPECT_EQ(value("SELECT count(*) FROM tblGrowthClassSI WHERE Species = 'FD' AND SiteIndex = '5'").toInt(), 1)
        << "a growth class the plot already has is not added again";
    EXPECT_EQ(readFile(environmentLog()), "earlier\r\n");
    // An empty file: nothing staged, the validation rows reset all the same.
    db::Database::open(databasePath)->execute("UPDATE tblValidation SET Status = 1");
    EXPECT_EQ(texts(importEnv(window, cardFile(QStringLiteral("empty.env"), {}))), QStringList{success});
    EXPECT_EQ(value("SELECT sum(Status) FROM tblValidation").toInt(), 0);
}

// A card's plot number is stored as a typed one is: a soft hyphen or a
// no-break space of the file's code page is no part of it, so a card of a
// number so written updates the plot of that number.
TEST_F(CardImport, APlotNumberWrittenOtherwiseUpdatesThePlotOfThatNumber)
{
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    const QString success = "Import: Environment ZORP data was successfully imported but not validated.";
    const struct {
        QByteArray first, second;  // in the file's code page
        const char* stored;
    } cases[] = {
        {"N1", "N\xAD" "1", "N1:700:-1"},
        {"\xA0N2", "N2\xAD", "N2:700:-1"},
        {"N\xAD" "3", "N3", "N3:700:-1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        db::Database::open(databasePath)->execute("DELETE FROM tblPlotData");
        for (const QByteArray& plot : {c.first, c.second}) {
            const QList<QByteArray> lines = record(plot, put(padded("", 80), 45, " 700"), {}, put(padded("", 79), 23, "C5"));
            EXPECT_EQ(texts(importEnv(window, cardFile(QStringLiteral("written otherwise.env"), lines))), QStringList{success});
        }
        EXPECT_EQ(value("SELECT group_concat(PlotNumber || ':' || Elevation || ':' || ImportFlag) FROM tblPlotData"),
                  QString::fromLatin1(c.stored));
    }
}

// A plot a card import made is the user's to complete: a re-import updates
// only what the card layout gives, and adds no growth class the plot has.
TEST_F(CardImport, AReimportKeepsWhatTheUserEnteredAndAddsNoSameGrowthClass)
{
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    const QString success = "Import: Environment ZORP data was successfully imported but not validated.";
    struct Case {
        bool fourCard;
        QList<QByteArray> lines;
    };
    const QByteArray two1 = put(put(padded("", 81), 1, "     N2"), 8, "mw 1 850");
    const QByteArray two2 = put(put(padded("", 76), 8, " 60B12C34"), 75, "15");
    const Case cases[] = {
        {true, record("N1", put(padded("", 80), 45, " 700"), {}, put(put(padded("", 79), 23, "C5"), 11, "B12"))},
        {false, {two1, two2}},
    };
    for (const Case& c : cases) {
        const QString path = cardFile(QStringLiteral("again.env"), c.lines);
        EXPECT_EQ(texts(importEnv(window, path, c.fourCard)), QStringList{success});
        db::Database::open(databasePath)
            ->execute("UPDATE tblPlotData SET SiteNotes = 'wet draw', \"Date\" = '2024-06-30', UTMZone = 10, "
                      "UTMEasting = 512345, UTMNorthing = 5456789, SiteSurveyor = 'Lee', SiteSeries = '01', "
                      "QELUnit = 'kept' WHERE ImportFlag <> 0");
        const QString entered = value("SELECT group_concat(PlotNumber || ':' || SiteNotes || ':' || \"Date\" || ':' || "
                                      "UTMZone || ':' || UTMEasting || ':' || UTMNorthing || ':' || SiteSurveyor || ':' || "
                                      "SiteSeries) FROM tblPlotData");
        const QString classes = value("SELECT group_concat(PlotID || Species || GrowthClass || ifnull(SiteIndex, '-'), ' ') "
                                      "FROM (SELECT * FROM tblGrowthClassSI ORDER BY GrowthClassSIID)");
        for (int again = 0; again < 2; ++again)
            EXPECT_EQ(texts(importEnv(window, path, c.fourCard)), QStringList{success});
        EXPECT_EQ(value("SELECT group_concat(PlotNumber || ':' || SiteNotes || ':' || \"Date\" || ':' || UTMZone || ':' || "
                        "UTMEasting || ':' || UTMNorthing || ':' || SiteSurveyor || ':' || SiteSeries) FROM tblPlotData"),
                  entered);
        EXPECT_EQ(value("SELECT group_concat(PlotID || Species || GrowthClass || ifnull(SiteIndex, '-'), ' ') "
                        "FROM (SELECT * FROM tblGrowthClassSI ORDER BY GrowthClassSIID)"),
                  classes);
    }
    EXPECT_EQ(value("SELECT count(*) FROM tblGrowthClassSI").toInt(), 4);
    EXPECT_EQ(value("SELECT Elevation FROM tblPlotData WHERE PlotNumber = 'N1'").toInt(), 700);
    EXPECT_EQ(value("SELECT QELUnit FROM tblPlotData WHERE PlotNumber = 'N2'"), "kept")
        << "the two-card layout gives no zone";
}

// Card files from today's editors are UTF-8; older ones one byte a
// character. Both put each field in its columns.
TEST_F(CardImport, UtfEightAndSingleByteFilesAreReadEachAsWhatItIs)
{
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    const QString success = "Import: Environment ZORP data was successfully imported but not validated.";
    const QByteArray latin1 = QStringLiteral(u"Montréal").toLatin1();
    QList<QByteArray> lines = record("U1", put(put(padded("", 80), 16, latin1), 45, " 700"));
    lines += record("L1", put(put(padded("", 80), 16, latin1), 45, " 701"));
    // The same card written by each: the UTF-8 line is a byte longer.
    lines[0] = QString::fromLatin1(lines[0]).toUtf8();
    EXPECT_EQ(lines[0].size(), lines[4].size() + 1);
    EXPECT_EQ(texts(importEnv(window, cardFile(QStringLiteral("towns.env"), lines))), QStringList{success});
    EXPECT_EQ(value("SELECT group_concat(PlotNumber || ':' || Location || ':' || Elevation, ' ') FROM "
                    "(SELECT * FROM tblPlotData ORDER BY PlotNumber)"),
              QStringLiteral(u"L1:Montréal:701 U1:Montréal:700"));
}

TEST_F(CardImport, AFailureRollsTheWholeImportBack)
{
    const qint64 card = addPlot(QStringLiteral("CARD"), QStringLiteral("IDF"));
    db::Database::open(databasePath)->execute("UPDATE tblPlotData SET ImportFlag = -1, Elevation = 5 WHERE PlotID = ?",
                                              {card});
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    const QString before = plotsAndValidation();
    const QString failure = "Error: The error: %1 has occured.  The import has been rolled back therefore no Plots "
                            "were added to the database. Please check data to be imported.";

    // Letters where the plot table keeps a number: refused while staging.
    QList<QByteArray> lines = record("CARD", put(padded("", 80), 45, " 12a"));
    QStringList shown = texts(importEnv(window, cardFile(QStringLiteral("letters.env"), lines)));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Error: The error: ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(failure.section(QStringLiteral("%1"), 1))) << shown[0].toStdString();
    EXPECT_FALSE(shown[0].contains("INSERT")) << shown[0].toStdString();
    EXPECT_EQ(plotsAndValidation(), before);
    EXPECT_EQ(value("SELECT count(*) FROM TmpEnvTable").toInt(), 0);

    // A log that cannot be written, in a run that rejects rows: nothing loaded.
    ASSERT_TRUE(QDir().mkpath(environmentLog()));
    lines = record("CARD", put(padded("", 80), 45, "  77"));
    lines += record("CARD", put(padded("", 80), 45, "  78"));
    lines += record("NEW");
    shown = texts(importEnv(window, cardFile(QStringLiteral("repeated.env"), lines)));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Error: The error: 75 - ")) << shown[0].toStdString();
    EXPECT_EQ(plotsAndValidation(), before);
    EXPECT_EQ(value("SELECT count(*) FROM TmpEnvTable").toInt(), 0);
    EXPECT_FALSE(window->mDataImported);
    // A run that rejects nothing needs no log and goes on.
    lines = record("CARD", put(padded("", 80), 45, "  78"));
    EXPECT_EQ(texts(importEnv(window, cardFile(QStringLiteral("single.env"), lines))),
              QStringList{"Import: Environment ZORP data was successfully imported but not validated."});
    EXPECT_EQ(value("SELECT Elevation FROM tblPlotData WHERE PlotID = ?", {card}).toInt(), 78);
}

// A run that rejected rows and then failed loaded nothing: the log of its
// rejections goes with it, since it would explain rows that are not there.
TEST_F(CardImport, ARolledBackImportLeavesNoRejectLog)
{
    startWithProject();
    // A rule of the open connection: a file holding it would not be opened.
    gUserDatabase->execute("CREATE TEMP TRIGGER refuseBoom BEFORE INSERT ON main.tblPlotData WHEN NEW.PlotNumber = 'BOOM' "
                           "BEGIN SELECT RAISE(ABORT, 'the plot BOOM is refused'); END");
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    const QString before = plotsAndValidation();
    QList<QByteArray> lines = record("7", put(padded("", 80), 45, " 100"));
    lines += record("7", put(padded("", 80), 45, " 200"));
    lines += record("BOOM");
    const QStringList shown = texts(importEnv(window, cardFile(QStringLiteral("boom.env"), lines)));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Error: The error: ")) << shown[0].toStdString();
    EXPECT_EQ(plotsAndValidation(), before);
    EXPECT_FALSE(QFile::exists(environmentLog())) << "the log of a run that loaded nothing";
    EXPECT_FALSE(window->mDataImported);
}

TEST_F(CardImport, TheTwoCardLayoutLoadsThroughTheSameChecks)
{
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    const QByteArray card1 = put(put(padded("", 81), 1, "  123  "), 8, "mw 1 850");
    const QByteArray card2 = put(put(padded("", 76), 8, " 60B12"), 75, "15");
    const auto shown = importEnv(window, cardFile(QStringLiteral("two.env"), {card1, card2}), false);
    EXPECT_EQ(texts(shown), QStringList{"Import: Environment ZORP data was successfully imported but not validated."});
    EXPECT_EQ(value("SELECT PlotNumber || '|' || SubZone || '|' || Elevation || '|' || ifnull(Zone, 'Null') || '|' || "
                    "ifnull(QELUnit, 'Null') || '|' || ifnull(LongitudeDegree, 'Null') || '|' || "
                    "ifnull(LatitudeSecond, 'Null') FROM tblPlotData"),
              "123|mw1|850|Null|Null|Null|Null");
    EXPECT_EQ(value("SELECT Species || GrowthClass || SiteIndex FROM tblGrowthClassSI"), "PLB12");
    EXPECT_EQ(value("SELECT GroundCoverRocks FROM TmpEnvTable").toInt(), 15);
}

// Rows of repeated plot numbers are logged after those without a plot
// number, each plot number's rows together in the order read, though the
// records of two plots alternate in the file.
TEST_F(CardImport, RepeatedPlotNumbersAreLoggedTogetherInTheOrderRead)
{
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    QList<QByteArray> lines;
    for (const auto& [plot, elevation] : std::vector<std::pair<QByteArray, QByteArray>>{
             {"B", "1"}, {"A", "2"}, {"", "3"}, {"B", "4"}, {"a", "5"}, {"A", "6"}, {"", "7"}, {"B", "8"}})
        lines += record(plot, put(padded("", 80), 45, elevation.rightJustified(4, ' ')));
    EXPECT_EQ(texts(importEnv(window, cardFile(QStringLiteral("alternate.env"), lines))),
              QStringList{"Import: 6 rows could not be imported. They are listed in " + environmentLog() + "."});
    QStringList logged;
    int elevationAt = -1;
    forEachLine(environmentLog(), [&](qint64 n, const QByteArray& line) {
        const QList<QByteArray> fields = line.split(',');
        if (n == 1)
            elevationAt = int(fields.indexOf("Elevation"));
        else if (n > 1 && elevationAt > 0)
            logged << QString::fromLatin1(fields[1] + ':' + fields[elevationAt]);
    });
    EXPECT_EQ(logged, QStringList({":3", ":7", "A:2", "a:5", "B:1", "B:4"}));
    EXPECT_EQ(value("SELECT group_concat(PlotNumber || ':' || Elevation, ' ') FROM "
                    "(SELECT * FROM tblPlotData ORDER BY PlotID)"),
              "A:6 B:8");
}

// A file of a million records of one plot is read one record at a time:
// each record replaces the one before, which goes to the log at once. The
// test runs in a process of its own held to 1 GB of address space.
TEST_F(CardImport, AMillionRecordsOfOnePlotAreReadWithinAFixedBudget)
{
    if (!RunHeldToAddressSpace(qint64(1) << 30, 20 * 60 * 1000))
        return;
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    constexpr int kRecords = 1000000;
    const auto elevation = [](int record) { return QByteArray::number(record % 9000); };
    const QString path = dir.filePath(QStringLiteral("million.env"));
    // Card 1 with the plot number and an elevation; cards 2 to 4 blank.
    writeLines(path, 4 * kRecords, [&](int line) {
        return line % 4 == 0 ? put("      7", 45, elevation(line / 4).rightJustified(4, ' ')) : QByteArray();
    });
    EXPECT_EQ(texts(importEnv(window, path)),
              QStringList{"Import: 999,999 rows could not be imported. They are listed in " + environmentLog() + "."});
    EXPECT_EQ(value("SELECT group_concat(PlotNumber || ':' || Elevation) FROM tblPlotData"),
              "7:" + elevation(kRecords - 1));
    EXPECT_EQ(value("SELECT count(*) FROM TmpEnvTable").toInt(), 1);

    // Every record but the last in the log, in the order read.
    int elevationAt = -1;
    int wrong = 0;
    const qint64 lines = forEachLine(environmentLog(), [&](qint64 n, const QByteArray& line) {
        if (n == 1)
            elevationAt = int(line.split(',').indexOf("Elevation"));
        if (n < 2 || elevationAt < 0)
            return;
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() != 144 || fields[1] != "7" || fields[elevationAt] != elevation(int(n - 2)))
            ++wrong;
    });
    EXPECT_EQ(lines, kRecords + 1);
    EXPECT_GE(elevationAt, 0);
    EXPECT_EQ(wrong, 0);
}

// --- Vegetation -----------------------------------------------------------------

TEST_F(VegetationCardImport, RowsAreCheckedLoggedAndLoaded)
{
    const qint64 p1 = addPlot(QStringLiteral("P1"), QStringLiteral("IDF"));
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        db->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, '6')", {p1});
        db->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'CALARUB', 30)",
                    {db->lastInsertId()});
    }
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    choose(window->optValidateSppOn());
    ASSERT_TRUE(window->optValidateSppOn()->isChecked());

    const QList<QByteArray> lines = {
        "P1     6",                                                            // 8 characters: no row
        line("P1", '6', {group("CALARUB", "40"), group("LINNBOR", " 5")}),     // stored species, other cover
        line("p2", '1', {group("SALIX", "5 "), group("ZZTOP", "10")}),       // a new plot
        padded(line("P2", '1', {group("RUBUS", "10")}), 80),                 // padded with blank groups
        line("P2", '1', {group("RUBUS", "20"), group("SALIX", "  ")}),     // 10 then 20; a missing cover
        line("P2", '1', {group("SALIX", " 5")}),                             // an exact copy
        line("O'K", 'A', {group("QQQQ", "x ")}),                               // a cover that is no number
        line("O'K", '7', {group("NOSUCH", " 1")}),
        line("O'K", '6', {group("UNKNOWN", " 2")}),
    };
    const QString path = cardFile(QStringLiteral("plots.veg"), lines);
    const auto shown = press(window, 0, path);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown[0].title, "Choose the ZORP-format Vegetation File to Import.");
    EXPECT_EQ(shown[0].filter, "ZORP files (*.veg;*.dat)|*.veg;*.dat|All files (*.*)|*.*");
    EXPECT_EQ(texts(shown),
              QStringList({"Import: 4 rows could not be imported. They are listed in " + vegLog() + ".",
                           "Import: Species codes that are not in the species list were imported. They are listed in " +
                               speciesLog() + "."}));
    EXPECT_TRUE(window->mDataImported);

    EXPECT_EQ(readFile(vegLog()), path.toLatin1() + "\r\nPlotnumber,Layer,Species,Cover,Dist,Vig,Flag,Surveyor\r\n"
                                                     "P2,1,SALIX,,a,b,False,\r\n"
                                                     "O'K,A,QQQQ,,a,b,False,\r\n"
                                                     "P1,6,CALARUB,40,a,b,False,\r\n"
                                                     "P2,1,RUBUS,10,a,b,False,\r\n");
    EXPECT_EQ(readFile(speciesLog()), path.toLatin1() + "\r\nPlotNumber,Layer,Species\r\np2,1,ZZTOP\r\n" +
                                          path.toLatin1() + "\r\nPlotNumber,Layer,Species\r\nO'K,6,UNKNOWN\r\n" +
                                          path.toLatin1() + "\r\nPlotNumber,Layer,Species\r\nO'K,7,NOSUCH\r\n");
    EXPECT_EQ(species(), "P1/6/CALARUB=30 P1/6/LINNBOR=5 p2/1/ZZTOP=10 p2/1/RUBUS=20 p2/1/SALIX=5 "
                         "O'K/7/NOSUCH=1 O'K/6/UNKNOWN=2");
    EXPECT_EQ(value("SELECT count(*) FROM tblVegLayer WHERE PlotID = ?", {p1}).toInt(), 1);
    EXPECT_EQ(value("SELECT group_concat(PlotNumber || ':' || ImportFlag) FROM tblPlotData WHERE PlotID <> ?", {p1}),
              "p2:-1,O'K:-1");
    EXPECT_EQ(value("SELECT group_concat(Status) FROM tblValidation"), "0,0,0");
    EXPECT_FALSE(ValidationSwitchOn(QStringLiteral("Vegetation")));

    // Again with the check off, without the rejected lines: nothing is added.
    choose(window->optValidateSppOff());
    ASSERT_TRUE(window->optValidateSppOff()->isChecked());
    const QString clean = cardFile(QStringLiteral("clean.veg"), {lines[2], lines[5], lines[7]});
    const QString success = "Import: Vegetation ZORP data was successfully imported but not validated.";
    EXPECT_EQ(texts(press(window, 0, clean, 1)), QStringList{success});
    EXPECT_FALSE(QFile::exists(vegLog()));
    EXPECT_EQ(value("SELECT count(*) FROM tblVegSpecies").toInt(), 7);
    // An empty file resets the validation rows and succeeds.
    db::Database::open(databasePath)->execute("UPDATE tblValidation SET Status = 1");
    EXPECT_EQ(texts(press(window, 0, cardFile(QStringLiteral("empty.veg"), {}), 1)), QStringList{success});
    EXPECT_EQ(value("SELECT sum(Status) FROM tblValidation").toInt(), 0);
}

// A log the disk does not take whole, the rejected rows' or the unknown
// species', at a write, at the sync or at its rename: the run loads
// nothing, leaves no log and nothing half-written, and says which file and
// why. With room, the same run loads and writes both logs.
TEST_F(VegetationCardImport, ALogTheDiskDoesNotTakeWholeLoadsNothingAndSaysWhy)
{
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    choose(window->optValidateSppOn());
    const QString path = cardFile(QStringLiteral("logged.veg"),
                                  {line("p2", '1', {group("SALIX", "5 "), group("ZZTOP", "10")}),
                                   line("P2", '1', {group("RUBUS", "10")}), line("P2", '1', {group("RUBUS", "20")})});
    const QString systemFolder = QFileInfo(vegLog()).absolutePath();
    const QString diskFull = QStringLiteral("there is not enough space left on the disk that holds its folder %1").arg(systemFolder);
    const struct {
        QString log;
        files::WholeFileStep step;
        int error;
        QString reason;
        bool folderReadOnly = false;  // the system folder marked read-only by its owner
    } cases[] = {
        {vegLog(), files::WholeFileStep::Write, ENOSPC, diskFull},
        {vegLog(), files::WholeFileStep::Sync, ENOSPC, diskFull},
        {speciesLog(), files::WholeFileStep::Write, ENOSPC, diskFull},
        {speciesLog(), files::WholeFileStep::Place, EROFS,
         QStringLiteral("its folder %1 is on a disk that can only be read").arg(systemFolder)},
        {vegLog(), files::WholeFileStep::Write, 0, QStringLiteral("its folder %1 is marked read-only").arg(systemFolder), true},
    };
    const QString before = plotsAndValidation() + species();
    const auto systemFiles = [&] {
        return QDir(install.systemFolder()).entryList(QDir::Files | QDir::Hidden);
    };
    const QStringList filesBefore = systemFiles();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.log.toStdString() + " " + std::to_string(int(c.step)));
        files::gWholeFileStepHook = [&](files::WholeFileStep step, const QString& target) {
            return step == c.step && target.endsWith(QFileInfo(c.log).fileName()) ? c.error : 0;
        };
        if (c.folderReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(systemFolder).constData(), 0555), 0);
        }
        const QStringList shown = texts(press(window, 0, path, 1));
        ::chmod(QFile::encodeName(systemFolder).constData(), 0755);
        files::gWholeFileStepHook = nullptr;
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].startsWith("Error: The error: 75 - ")) << shown[0].toStdString();
        EXPECT_TRUE(shown[0].contains(QStringLiteral("The file %1 could not be written: %2.").arg(c.log, c.reason)))
            << shown[0].toStdString();
        EXPECT_EQ(plotsAndValidation() + species(), before);
        EXPECT_EQ(systemFiles(), filesBefore) << "no log, nothing half-written";
        EXPECT_FALSE(window->mDataImported);
    }
    EXPECT_EQ(texts(press(window, 0, path)),
              QStringList({"Import: 1 row could not be imported. It is listed in " + vegLog() + ".",
                           "Import: Species codes that are not in the species list were imported. They are listed in " +
                               speciesLog() + "."}));
    EXPECT_TRUE(readFile(speciesLog()).endsWith("p2,1,ZZTOP\r\n"));
}

TEST_F(VegetationCardImport, ARefusedSpeciesRowRollsTheImportBack)
{
    addPlot(QStringLiteral("P1"), QStringLiteral("IDF"));
    startWithProject();
    // A rule of the open connection: a file holding it would not be opened.
    gUserDatabase->execute("CREATE TEMP TRIGGER refuse_species BEFORE INSERT ON main.tblVegSpecies WHEN NEW.Species = 'BAD' "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    const QString path = cardFile(QStringLiteral("bad.veg"), {line("P1", '1', {group("GOOD", "10")}),
                                                              line("NEW", '2', {group("OK", "5"), group("BAD", "5")})});
    // With the species check on, whose log the run writes before it fails.
    choose(window->optValidateSppOn());
    ASSERT_TRUE(window->optValidateSppOn()->isChecked());
    const QStringList shown = texts(press(window, 0, path, 1));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith("Error: The error: ")) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith("The import has been rolled back therefore no Plots were added to the database. "
                                  "Please check data to be imported."));
    EXPECT_EQ(value("SELECT count(*) FROM tblPlotData").toInt(), 1);
    EXPECT_EQ(value("SELECT count(*) FROM tblVegLayer").toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM tblVegSpecies").toInt(), 0);
    EXPECT_EQ(value("SELECT count(*) FROM TmpVegTable").toInt(), 0);
    EXPECT_FALSE(window->mDataImported);
    EXPECT_FALSE(QFile::exists(systemFile(QStringLiteral("InSpp.err")))) << "the species log of a run undone";
    EXPECT_FALSE(QFile::exists(systemFile(QStringLiteral("TabInVeg.err"))));
    // Cancel: only the dialog.
    EXPECT_EQ(press(window, 0, QString(), 0).size(), 1u);
    EXPECT_FALSE(window->mDataImported);
}

// Many lines, each with a group that comes back again and again and groups
// with no species: every rejected group is logged as it is read, and the
// staging keeps one row per plot, layer, species and cover. In a process
// of its own held to 1 GB of address space.
TEST_F(VegetationCardImport, ManyLinesOfRejectedGroupsAreReadWithinAFixedBudget)
{
    if (!RunHeldToAddressSpace(qint64(1) << 30, 20 * 60 * 1000))
        return;
    startWithProject();
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    constexpr int kLines = 400000;
    const QString path = dir.filePath(QStringLiteral("many.veg"));
    writeLines(path, kLines, [](int n) {
        const QByteArray missing = group("", QByteArray::number(n % 90 + 1));
        return line("7", '1', {group("PSEUMEN", n % 2 ? "20" : "10"), missing, missing, missing, missing, missing});
    });
    EXPECT_EQ(texts(press(window, 0, path, 1)),
              QStringList{"Import: 2,000,001 rows could not be imported. They are listed in " + vegLog() + "."});
    // The cover read last stays; the other is logged as a repeat after the
    // groups without a species.
    EXPECT_EQ(species(), "7/1/PSEUMEN=20");
    int wrong = 0;
    QByteArray last;
    const qint64 lines = forEachLine(vegLog(), [&](qint64 n, const QByteArray& line) {
        if (n >= 2 && n < 2 + 5 * qint64(kLines) &&
            line != "7,1,," + QByteArray::number((n - 2) / 5 % 90 + 1) + ",a,b,False,")
            ++wrong;
        last = line;
    });
    EXPECT_EQ(lines, 2 + 5 * qint64(kLines) + 1);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(last, "7,1,PSEUMEN,10,a,b,False,");
}

// A database made before the card tables gets them, and the plot flag, when
// it is opened.
TEST_F(CardImport, AnEarlierDatabaseGetsTheCardTablesWhenOpened)
{
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        for (const char* table : {"tblGrowthClassSI", "TmpEnvTable", "TmpVegTable"})
            db->dropTable(QLatin1String(table));
        db->dropColumn(QStringLiteral("tblPlotData"), QStringLiteral("ImportFlag"));
        db->close();
    }
    addPlot(QStringLiteral("OLD"), QStringLiteral("IDF"));
    startWithProject();
    EXPECT_EQ(value("SELECT count(*) FROM pragma_table_info('TmpEnvTable')").toInt(), 144);
    EXPECT_EQ(value("SELECT ImportFlag FROM tblPlotData WHERE PlotNumber = 'OLD'").toInt(), 0);
    frmImport* window = openCards();
    ASSERT_TRUE(window);
    QList<QByteArray> lines = record("OLD", {}, {}, put(padded("", 79), 23, "B"));
    lines += record("NEW", {}, {}, put(padded("", 79), 23, "C"));
    EXPECT_EQ(texts(importEnv(window, cardFile(QStringLiteral("old.env"), lines))),
              QStringList{"Import: 1 row could not be imported. It is listed in " + environmentLog() + "."});
    EXPECT_EQ(value("SELECT group_concat(Species || GrowthClass) FROM tblGrowthClassSI"), "FDC");
    // Deleting a plot deletes its growth classes.
    db::Database::open(databasePath)->execute("DELETE FROM tblPlotData WHERE PlotNumber = 'NEW'");
    EXPECT_EQ(value("SELECT count(*) FROM tblGrowthClassSI").toInt(), 0);
}

}  // namespace
}  // namespace kalto::test
