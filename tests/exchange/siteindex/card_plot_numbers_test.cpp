// A card reaches the one plot its number names, as every window finds a
// plot: blanks around a number, characters that cannot be seen in it and
// its letter case do not tell numbers apart. A number that fits more than
// one full plot of the project (twins an older file keeps) reaches none of
// them and is told by name; a ground inspection plot of the number is
// another plot, which no card writes. Driven through the import window's
// card buttons; every plot's row and rows below it read afterwards.
#include "CardImportFixture.h"

#include "exchange/siteindex/CardImport.h"
#include "support/QueryPlans.h"

#include <map>

namespace kalto::test {
namespace {

struct StoredPlot {
    const char* number;  // UTF-8
    bool groundInspection;
};

struct CardCase {
    const char* name;
    std::vector<StoredPlot> plots;
    // The cards' plot numbers in the file's single-byte code page, each
    // card followed by one of the plot "Q1", which no stored plot has.
    std::vector<QByteArray> cards;
    int reached;  // the stored plot the cards reach, or -1
    // Every plot of the project afterwards, in PlotID order.
    const char* environment;  // number:kind:elevation:growth classes; {gc} the card's
    const char* vegetation;   // number:kind:layer/species=cover
    int environmentRejected;  // rows each import logs
    int vegetationRejected;
    QStringList twins;  // the numbers the closing message names
};

const QString kRule = QStringLiteral("blanks around a number, characters that cannot be seen in it, the kind of blank "
                                     "between its characters and its letter case do not tell numbers apart");

std::vector<CardCase> cardCases()
{
    return {
        {"twins P1 and p1 of one kind",
         {{"P1", false}, {"p1", false}},
         {"P1"},
         -1,
         "P1:L:100:FDA9 p1:L:101:FDA9 Q1:L:799:{gc}",
         "P1:L:6/CALARUB=30 p1:L:6/CALARUB=30 Q1:L:6/RUBUS=5",
         1,
         1,
         {"P1"}},
        {"twins P1 and P1 with a blank after it",
         {{"P1", false}, {"P1 ", false}},
         {"p1"},
         -1,
         "P1:L:100:FDA9 P1 :L:101:FDA9 Q1:L:799:{gc}",
         "P1:L:6/CALARUB=30 P1 :L:6/CALARUB=30 Q1:L:6/RUBUS=5",
         1,
         1,
         {"p1"}},
        {"two numbers with twins each",
         {{"P1", false}, {"p1", false}, {"P2", false}, {"P2\u200B", false}},
         {"P1", "P2"},
         -1,
         "P1:L:100:FDA9 p1:L:101:FDA9 P2:L:102:FDA9 P2\u200B:L:103:FDA9 Q1:L:799:{gc}",
         "P1:L:6/CALARUB=30 p1:L:6/CALARUB=30 P2:L:6/CALARUB=30 P2\u200B:L:6/CALARUB=30 Q1:L:6/RUBUS=5",
         2,
         2,
         {"P1", "P2"}},
        {"a long and a ground inspection P1",
         {{"P1", false}, {"P1", true}},
         {"P1"},
         0,
         "P1:L:700:FDA9,{gc} P1:G:101:FDA9 Q1:L:799:{gc}",
         "P1:L:6/CALARUB=30,6/LINNBOR=10 P1:G:6/CALARUB=30 Q1:L:6/RUBUS=5",
         0,
         0,
         {}},
        {"a ground inspection P1 alone",
         {{"P1", true}},
         {"P1"},
         -1,
         "P1:G:100:FDA9 P1:L:700:{gc} Q1:L:799:{gc}",
         "P1:G:6/CALARUB=30 P1:L:6/LINNBOR=10 Q1:L:6/RUBUS=5",
         0,
         0,
         {}},
        {"\u00E91 stored, \u00C91 on the card",
         {{"\u00E91", false}},
         {"\xC9" "1"},
         0,
         "\u00E91:L:700:FDA9,{gc} Q1:L:799:{gc}",
         "\u00E91:L:6/CALARUB=30,6/LINNBOR=10 Q1:L:6/RUBUS=5",
         0,
         0,
         {}},
        // One plot for both; of the environment cards the one read last
        // stays, the other is logged as a repeat.
        {"\u00C91 and \u00E91 on the cards, neither stored",
         {},
         {"\xC9" "1", "\xE9" "1"},
         -1,
         "\u00C91:L:701:{gc} Q1:L:799:{gc}",
         "\u00C91:L:6/LINNBOR=10,6/VACCINI=20 Q1:L:6/RUBUS=5",
         1,
         0,
         {}},
    };
}

class CardPlotNumbers : public VegetationCardImport {
protected:
    // The case's plots, each with an elevation, a growth class and a
    // vegetation layer with one species; the project's other plots gone.
    std::vector<qint64> storePlots(const CardCase& c, bool cardPlots)
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        db->execute("DELETE FROM tblPlotData WHERE ProjectID = ?", {projectId});
        std::vector<qint64> ids;
        int elevation = 100;
        for (const StoredPlot& p : c.plots) {
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, ImportFlag, Elevation, Zone) "
                        "VALUES (?, ?, ?, ?, ?, 'IDF')",
                        {projectId, QString::fromUtf8(p.number), p.groundInspection ? -1 : 0, cardPlots ? -1 : 0,
                         elevation++});
            ids.push_back(db->lastInsertId());
            db->execute("INSERT INTO tblGrowthClassSI (PlotID, Species, GrowthClass, SiteIndex) VALUES (?, 'FD', 'A', '9')",
                        {ids.back()});
            db->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, '6')", {ids.back()});
            db->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'CALARUB', 30)",
                        {db->lastInsertId()});
        }
        return ids;
    }

    // A plot's row, every column that holds a value, and the rows below it
    // that a card import writes.
    QString plotRows(qint64 plotId) const
    {
        const db::DatabasePtr db = db::Database::open(databasePath);
        QStringList values;
        for (const db::Row& row : db->query("SELECT * FROM tblPlotData WHERE PlotID = ?", {plotId})) {
            for (int i = 0; i < row.size(); ++i) {
                if (!row[i].isNull())
                    values << row.names()[i] + u'=' + row[i].toString();
            }
        }
        for (const char* sql : {"SELECT group_concat(Species || GrowthClass || ifnull(SiteIndex, '')) FROM tblGrowthClassSI "
                                "WHERE PlotID = ?",
                                "SELECT group_concat(l.Layer || '/' || s.Species || '=' || s.Cover) FROM tblVegLayer AS l "
                                "JOIN tblVegSpecies AS s ON s.VegLayerID = l.VegLayerID WHERE l.PlotID = ?"})
            values << db->scalar(QLatin1String(sql), {plotId}).toString();
        return values.join(u'|');
    }

    QString environmentPlots() const
    {
        return value("SELECT group_concat(x, ' ') FROM (SELECT p.PlotNumber || ':' || CASE WHEN p.Orlanti <> 0 THEN 'G' "
                     "ELSE 'L' END || ':' || ifnull(p.Elevation, '') || ':' || ifnull((SELECT group_concat(c, ',') FROM "
                     "(SELECT g.Species || g.GrowthClass || ifnull(g.SiteIndex, '') AS c FROM tblGrowthClassSI AS g "
                     "WHERE g.PlotID = p.PlotID ORDER BY g.GrowthClassSIID)), '') AS x FROM tblPlotData AS p "
                     "WHERE p.ProjectID = ? ORDER BY p.PlotID)",
                     {projectId});
    }

    QString vegetationPlots() const
    {
        return value("SELECT group_concat(x, ' ') FROM (SELECT p.PlotNumber || ':' || CASE WHEN p.Orlanti <> 0 THEN 'G' "
                     "ELSE 'L' END || ':' || ifnull((SELECT group_concat(c, ',') FROM (SELECT l.Layer || '/' || "
                     "s.Species || '=' || printf('%g', s.Cover) AS c FROM tblVegLayer AS l JOIN tblVegSpecies AS s "
                     "ON s.VegLayerID = l.VegLayerID WHERE l.PlotID = p.PlotID ORDER BY s.VegSpeciesID)), '') AS x "
                     "FROM tblPlotData AS p WHERE p.ProjectID = ? ORDER BY p.PlotID)",
                     {projectId});
    }

    // The plot number of each row a log holds, in its order.
    QStringList loggedNumbers(const QString& log, int field) const
    {
        QStringList numbers;
        forEachLine(log, [&](qint64 n, const QByteArray& line) {
            if (n >= 2)
                numbers << QString::fromLatin1(line.split(',').value(field));
        });
        return numbers;
    }

    static QString closing(const QString& log, int rejected, const QStringList& twins, const QString& success)
    {
        if (rejected == 0)
            return "Import: " + success;
        QString text = rejected == 1 ? "Import: 1 row could not be imported. It is listed in " + log + "."
                                     : QStringLiteral("Import: %1 rows could not be imported. They are listed in %2.")
                                           .arg(rejected)
                                           .arg(log);
        if (twins.size() == 1)
            text += "\r\n\r\nThe plot number " + twins[0] + " fits more than one plot of this project (" + kRule +
                    "), so its rows were not imported into any of them. Give each of those plots a number of its own "
                    "(Utilities > Rename Plot) and import its rows again.";
        else if (twins.size() > 1)
            text += "\r\n\r\nThe plot numbers " + twins.join(QStringLiteral(" and ")) +
                    " each fit more than one plot of this project (" + kRule +
                    "), so their rows were not imported into any of them. Give each of those plots a number of its own "
                    "(Utilities > Rename Plot) and import their rows again.";
        return text;
    }

    // Every stored plot but the one the cards reach is as it was, value for
    // value.
    void expectOthersAsTheyWere(const CardCase& c, const std::vector<qint64>& ids,
                                const std::map<qint64, QString>& before) const
    {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (int(i) != c.reached) {
                EXPECT_EQ(plotRows(ids[i]), before.at(ids[i])) << "the plot " << c.plots[i].number;
            }
        }
    }

    std::map<qint64, QString> rowsOf(const std::vector<qint64>& ids) const
    {
        std::map<qint64, QString> rows;
        for (qint64 id : ids)
            rows[id] = plotRows(id);
        return rows;
    }
};

TEST_F(CardPlotNumbers, EnvironmentCardsOfBothLayoutsReachThePlotTheirNumberNames)
{
    startWithProject();
    exchange::frmImport* window = openCards();
    ASSERT_TRUE(window);
    const QString success = QStringLiteral("Environment ZORP data was successfully imported but not validated.");
    struct Layout {
        bool fourCard;
        const char* growthClass;  // as the summary shows the card's
    };
    for (const Layout layout : {Layout{true, "FDC5"}, Layout{false, "PLB12"}}) {
        for (const CardCase& c : cardCases()) {
            SCOPED_TRACE(std::string(c.name) + (layout.fourCard ? ", four cards" : ", two cards"));
            const std::vector<qint64> ids = storePlots(c, true);
            const std::map<qint64, QString> before = rowsOf(ids);
            QList<QByteArray> lines;
            std::vector<QByteArray> numbers = c.cards;
            numbers.push_back("Q1");
            int elevation = 700;
            for (const QByteArray& number : numbers) {
                const QByteArray e = QByteArray::number(number == "Q1" ? 799 : elevation++).rightJustified(4, ' ');
                if (layout.fourCard)
                    lines += record(number, put(padded("", 80), 45, e), {}, put(padded("", 79), 23, "C5"));
                else
                    lines << put(put(padded("", 81), 1, number.rightJustified(7, ' ')), 12, e)
                          << put(padded("", 76), 11, "B12");
            }
            QFile::remove(environmentLog());
            const auto shown = importEnv(window, cardFile(QStringLiteral("plots.env"), lines), layout.fourCard);
            EXPECT_EQ(texts(shown), QStringList{closing(environmentLog(), c.environmentRejected, c.twins, success)});
            EXPECT_EQ(environmentPlots(), QString::fromUtf8(c.environment).replace("{gc}", layout.growthClass));
            expectOthersAsTheyWere(c, ids, before);
            QStringList logged;
            if (c.environmentRejected > 0)
                logged = loggedNumbers(environmentLog(), 1);
            EXPECT_EQ(logged.size(), c.environmentRejected);
            for (const QString& twin : c.twins) {
                EXPECT_TRUE(logged.contains(twin)) << twin.toStdString();
            }
        }
    }
}

TEST_F(CardPlotNumbers, VegetationCardsReachThePlotTheirNumberNames)
{
    startWithProject();
    exchange::frmImport* window = openCards();
    ASSERT_TRUE(window);
    choose(window->optValidateSppOff());
    ASSERT_TRUE(window->optValidateSppOff()->isChecked());
    const QString success = QStringLiteral("Vegetation ZORP data was successfully imported but not validated.");
    for (const CardCase& c : cardCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<qint64> ids = storePlots(c, false);
        const std::map<qint64, QString> before = rowsOf(ids);
        QList<QByteArray> lines;
        const char* species[] = {"LINNBOR", "VACCINI"};
        for (std::size_t i = 0; i < c.cards.size(); ++i)
            lines += line(c.cards[i], '6', {group(species[i % 2], QByteArray::number(10 * int(i + 1)))});
        lines += line("Q1", '6', {group("RUBUS", "5")});
        QFile::remove(vegLog());
        const auto shown = press(window, 0, cardFile(QStringLiteral("plots.veg"), lines), 1);
        EXPECT_EQ(texts(shown), QStringList{closing(vegLog(), c.vegetationRejected, c.twins, success)});
        EXPECT_EQ(vegetationPlots(), QString::fromUtf8(c.vegetation));
        expectOthersAsTheyWere(c, ids, before);
        const QStringList logged = c.vegetationRejected > 0 ? loggedNumbers(vegLog(), 0) : QStringList();
        EXPECT_EQ(logged, c.twins);
    }
}

// The key rule's lookups of both imports, for a number of ASCII and one
// beyond it, each through an index: the staged rows' own for the spelling
// of a key staged before, and the project's plots' for the plots of a key;
// no table is read whole.
TEST_F(CardPlotNumbers, TheKeyLookupsOfBothImportsGoThroughIndexes)
{
    const CardCase twins = cardCases()[1];
    storePlots(twins, true);
    startWithProject();
    exchange::frmImport* window = openCards();
    ASSERT_TRUE(window);
    const StatementLog statements(*gUserDatabase);
    QList<QByteArray> cards = record("\xC9" "1") + record("\xE9" "1") + record("P1");
    importEnv(window, cardFile(QStringLiteral("plots.env"), cards));
    press(window, 0, cardFile(QStringLiteral("plots.veg"), {line("\xC9" "1", '6', {group("LINNBOR", "10")}),
                                                            line("\xE9" "1", '6', {group("VACCINI", "20")}),
                                                            line("P1", '6', {group("RUBUS", "5")})}),
          1);
    gUserDatabase->execute(exchange::CardPlotsCreateStatement());
    QStringList checked;
    for (const QString& sql : statements.statements()) {
        if (!sql.contains(QLatin1String("kalto_key_low(")) || checked.contains(sql))
            continue;
        checked << sql;
        SCOPED_TRACE(sql.toStdString());
        const QString plan = PlanLines(*gUserDatabase, sql).join(" / ");
        EXPECT_TRUE(plan.contains(QRegularExpression(QStringLiteral("Plotnumber>\\? AND Plotnumber<\\?"),
                                                     QRegularExpression::CaseInsensitiveOption)))
            << plan.toStdString();
        EXPECT_EQ(WholeReads(*gUserDatabase, sql).join(" / ").toStdString(), "");
    }
    gUserDatabase->execute("DROP TABLE temp.CardPlots");
    EXPECT_EQ(checked.size(), 4) << "the spelling and the plots of a key, of each import";
    EXPECT_EQ(vegetationPlots(), "P1:L:6/CALARUB=30 P1 :L:6/CALARUB=30 \u00C91:L:6/LINNBOR=10,6/VACCINI=20");
}

}  // namespace
}  // namespace kalto::test
