/*
 * Builds a fresh user database for each test, starts the program on it and drives the XML export
 * with mouse clicks. SetUp fills the file through a connection of its own, lets that go and only
 * then starts the program; the clock is fixed first, so that documents carry a known time. A test
 * opens the window with openExport, ticks rows with clickExportCell, reads them back with
 * tickedRows and saves through exportTo to a path from out. The clock outlives the fixture object,
 * so TearDown must reset it.
 */
#pragma once
// The program on a user database holding project "Alpha" (stem analysis)
// with plots 1 (full, P1), 2 (ground inspection, G1) and 3 (full, P3) and
// rows in every table the XML sections read, and the project "Open", which
// the program has open. The export window is opened from the project
// manager as the user opens it.
#include "exchange/xml/XmlExportWindow.h"
#include "support/ModalDialog.h"
#include "platform/ui/DataGrid.h"
#include "projects/ManagerFixture.h"
#include "support/LayoutCheck.h"
#include "support/XmlLint.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTableView>

namespace kalto::test {

// The moment every exported document names in its comment.
inline QDateTime fixedExportTime() { return QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5)); }

// A file that cannot be opened and an empty one both give an empty array, so a test that expects
// no bytes has to check separately that the file exists.
inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The schema file as the source tree holds it.
inline QString sourceSchema() { return QStringLiteral(KALTO5_DATA_DIR "/KaltoXmlTemplate.xsd"); }

class XmlExportTest : public ProgramOnDatabase {
protected:
    // The order matters: the database must be filled before the program reads it, and the current
    // project is set after start-up, so that nothing done while starting replaces it. A failed
    // ASSERT here skips the test body, but TearDown still runs.
    void SetUp() override
    {
        ProgramOnDatabase::SetUp();
        path = install.newUserDatabase();
        {
            // The inner scope drops this connection before startOnDatabase, so the program does
            // not share the file with the filler.
            const db::DatabasePtr db = db::Database::open(path);
            fill(*db);
        }
        frmXML::setClock([] { return fixedExportTime(); });
        manager = startOnDatabase();
        ASSERT_TRUE(manager);
        // The project the user has open; the export must leave it so.
        gCurrentProjectID = openProject;
        gCurrentProjectName = QStringLiteral("Open");
        ASSERT_TRUE(outDir.isValid());
    }

    // Has to cope with a SetUp that stopped halfway and with a test that never opened the export
    // window, hence the check for a window before the delete.
    void TearDown() override
    {
        if (frmXML* w = LoadedXmlExport())
            delete w;
        frmXML::setClock({});
        ProgramOnDatabase::TearDown();
    }

    // Builds one parameterised INSERT. Names, marks and params grow together in the map's key
    // order, so the nth mark always binds the nth column's value. {"PlotID", 2}, {"Zone", "CWH"}
    // gives two quoted columns, "?, ?" and the parameters 2 and "CWH". The table name goes in
    // unquoted, so it must be a plain identifier.
    static void insert(db::Database& db, const QString& table, const QVariantMap& values)
    {
        QStringList names, marks;
        QVariantList params;
        for (auto it = values.begin(); it != values.end(); ++it) {
            names << db::Database::quoteName(it.key());
            marks << QStringLiteral("?");
            params << it.value();
        }
        db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, names.join(", "), marks.join(", ")),
                   params);
    }

    // Parents go in before their children: the projects' keys come from lastInsertId, while plots
    // and the rows below them carry fixed keys that later inserts repeat as literals. Changing a
    // PlotID or VegLayerID here means changing every row that refers to it.
    void fill(db::Database& db)
    {
        insert(db, "tblProjectManager", {{"ProjectName", "Open"}, {"ProjectType", 0}});
        // Read straight after its own insert, since the next insert replaces the last id.
        openProject = db.lastInsertId();
        insert(db, "tblProjectManager",
               {{"ProjectName", "Alpha"}, {"ProjectType", 0}, {"StemAnalysis", -1}, {"ProjectDate", "2026-05-01"},
                {"TMP", 0}});
        alpha = db.lastInsertId();
        insert(db, "tblPlotData",
               {{"PlotID", 1}, {"ProjectID", alpha}, {"PlotNumber", "P1"}, {"Orlanti", 0},
                // Site: text as stored, numbers 0 and Null left out, a date never.
                {"Zone", "IDF"}, {"Location", QString::fromUtf8("Lac \u00e9t\u00e9")}, {"FieldNumber", "'<&"},
                {"SiteSurveyor", "   "}, {"UTMZone", 0}, {"UTMNorthing", QVariant()}, {"XCoord", -3},
                {"Date", "2026-05-01"}, {"SiteNotes", "line one\r\nline two"},
                // Soil: a blank memo and a Yes/No are left out.
                {"SoilSurveyor", "Kim"}, {"RootingDepth", 35}, {"SoilNotes", "   "}, {"TerrainPartialCoverFlag", -1},
                {"MensurationSurveyor", "Lee"},
                {"StrataCoverTree", 40.5}, {"SppListing", -1}, {"VegSurveyor", "Ray > \"Jo\""},
                {"BasalAreaFactor", 2}, {"TreeAttributesWildlifeSurveyor", "Sam"},
                {"CWDSurveyor", "Ann"}, {"T1Azimuth", 90}, {"CWDDate", "2026-05-02"}, {"TotalLineLengthObserved", 0},
                {"WildlifeHabitatSurveyor", "Pat"}, {"NonHabitatType1", "R"}, {"WHADate", "2026-05-03"},
                {"WildlifeTreeArea", 0.25}, {"WildlifeTreeComments", "dead snag"}});
        insert(db, "tblPlotData", {{"PlotID", 2}, {"ProjectID", alpha}, {"PlotNumber", "G1"}, {"Orlanti", -1}, {"Zone", "CWH"}});
        insert(db, "tblPlotData", {{"PlotID", 3}, {"ProjectID", alpha}, {"PlotNumber", "P3"}, {"Orlanti", 0}, {"Zone", "ESSF"}});
        // Belongs to the other project: O1 in a document of Alpha would mean that the export read
        // past its own project.
        insert(db, "tblPlotData", {{"PlotID", 4}, {"ProjectID", openProject}, {"PlotNumber", "O1"}, {"Orlanti", 0}});

        // Plot 1's three trees cover a DBH with a value (23.4), a DBH of 0 and one never set,
        // which is Null. The keys 11, 12 and 15 differ from the tree numbers 1 to 3, so mixing up
        // the two shows.
        insert(db, "tblMensuration", {{"MensurationID", 11}, {"PlotID", 1}, {"TreeNUM", 1}, {"DBH", 23.4}, {"TreeSpp", "FD"},
                                      {"CrownClass", "D"}, {"Height", 20}});
        insert(db, "tblMensuration", {{"MensurationID", 12}, {"PlotID", 1}, {"TreeNUM", 2}, {"DBH", 0}, {"TreeSpp", "PL"}});
        insert(db, "tblMensuration", {{"MensurationID", 15}, {"PlotID", 1}, {"TreeNUM", 3}, {"TreeSpp", "AT"},
                                      {"SlopeDistance", 5.5}});
        // The only tree of plot 2; under plot 1 it would betray a query that does not filter by
        // plot.
        insert(db, "tblMensuration", {{"MensurationID", 16}, {"PlotID", 2}, {"TreeNUM", 9}, {"TreeSpp", "CW"}});

        // Mineral and organic horizons both use key 1, so a key identifies a horizon only together
        // with its table.
        insert(db, "tblMineralHorizons", {{"MinHrzID", 1}, {"PlotID", 1}, {"Horizon", "Bm"}, {"DepthLower", 20}});
        insert(db, "tblOrganicHorizons", {{"OrgHrzID", 1}, {"PlotID", 1}, {"Horizon", "LF"}, {"DepthLower", 3}});
        insert(db, "tblMineralHorizons", {{"MinHrzID", 2}, {"PlotID", 1}, {"Horizon", "C"}});

        // Each pair is a layer key and its layer code. The two differ on purpose for most rows:
        // key 3 has code "5" and key 5 has code "6". Layer key 5 gets no species below, which
        // makes it the empty layer.
        const QVariantList layers[] = {{1, "1"}, {2, "A"}, {3, "5"}, {4, "8"}, {5, "6"}, {6, "7"}};
        for (const QVariantList& l : layers)
            insert(db, "tblVegLayer", {{"VegLayerID", l[0]}, {"PlotID", 1}, {"Layer", l[1]}});
        insert(db, "tblVegSpecies", {{"VegLayerID", 1}, {"Species", "FD"}, {"Cover", 30}});
        // FD stands in two layers with different covers, 30 under key 1 and 35.5 here, so the
        // values can be told apart by layer.
        insert(db, "tblVegSpecies", {{"VegLayerID", 2}, {"Species", "FD"}, {"Cover", 35.5}});
        insert(db, "tblVegSpecies", {{"VegLayerID", 3}, {"Species", "X"}, {"Cover", QVariant()}});
        insert(db, "tblVegSpecies", {{"VegLayerID", 4}, {"Species", "Q"}, {"Cover", 1}});
        insert(db, "tblVegSpecies", {{"VegLayerID", 6}, {"Species", "HYLOSPL"}, {"Cover", 60}});

        // The same three DBH cases as the mensuration trees: a value, 0 and Null.
        insert(db, "tblTreeAttributesWildlife", {{"TreeAttID", 4}, {"PlotID", 1}, {"TreeNum", 1}, {"TreeSpp", "FD"}, {"DBH", 41.2}});
        insert(db, "tblTreeAttributesWildlife", {{"TreeAttID", 9}, {"PlotID", 1}, {"TreeNum", 2}, {"TreeSpp", "PL"}, {"DBH", 0}});
        insert(db, "tblTreeAttributesWildlife", {{"TreeAttID", 12}, {"PlotID", 1}, {"TreeNum", 3}, {"TreeSpp", "AT"}});

        // Key order, transect order and piece order all disagree. By transect and piece number,
        // transect 1 runs 21 and 26 (both piece 1), then 22 (piece 3). Piece 23 has diameter 0 and
        // piece 27 has no transect at all.
        const QVariantList pieces[] = {
            // key, transect, species, diameter, piece number
            {21, 1, "FD", 12.5, 1}, {22, 1, "U", 8, 3},   {23, 2, "CW", 0, 1},
            {24, 3, "FD", 10, 4},   {25, 2, "PL", 15, 2}, {26, 1, "U", 9, 1},
            {27, QVariant(), "U", 7.5, 2},
        };
        for (const QVariantList& p : pieces)
            insert(db, "tblCWDList", {{"CwdListID", p[0]}, {"PlotID", 1}, {"TransectNum", p[1]}, {"TreeSpp", p[2]},
                                      {"Diameter", p[3]}, {"PieceNumber", p[4]}});
        insert(db, "tblCWDPile", {{"PileID", 31}, {"PlotID", 1}, {"PileNumber", 3}, {"PileSizeLength", 4.5},
                                  {"PileInterSpace", "A"}});

        insert(db, "tblWildlifeHabitatList", {{"WildHabListID", 5}, {"PlotID", 1}, {"WildlifeSpecies", "M-ALAL"},
                                              {"Season", "W"}, {"CommentsFlag", 0}});
        insert(db, "tblWildlifeHabitatList", {{"WildHabListID", 8}, {"PlotID", 1}, {"WildlifeSpecies", "B-GRSG"},
                                              {"HabitatUse", "F"}});
        insert(db, "tblWildlifeHabitatUse", {{"WildHabUseID", 2}, {"PlotID", 1}, {"UseSpecies", "M-URAR"}, {"PlotNumberCount", 2}});
        insert(db, "tblWildlifeManagement", {{"WildHabManageID", 3}, {"PlotID", 1}, {"ManagementSpecies", "M-ALAL"}});
    }

    // The project manager's "Export XML" for a listed entry.
    frmXML* openExport(const QString& entry = QStringLiteral("Alpha (Stem Analysis)"))
    {
        // The entry must match one listed text exactly, suffix included. The checks are EXPECTs
        // because the function returns a pointer; callers must be ready for null.
        QListWidget* list = projectList(manager);
        const auto found = list->findItems(entry, Qt::MatchExactly);
        EXPECT_EQ(found.size(), 1) << entry.toStdString();
        if (found.isEmpty())
            return nullptr;
        list->setCurrentItem(found.front());
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdXML")), Qt::LeftButton);
        frmXML* window = LoadedXmlExport();
        EXPECT_TRUE(window && window->isVisible());
        if (window) {
            // Mouse clicks sent by later helpers need a window that is really on screen.
            EXPECT_TRUE(kalto::test::waitExposed(window));
        }
        return window;
    }

    // Clicks the tick cell, column 1, of the given row. Scrolling comes first because the cell's
    // rectangle is taken in viewport coordinates, and a row out of view would put the click
    // outside the viewport.
    static void clickExportCell(frmXML* window, int row)
    {
        ui::DataGrid* grid = window->SSDBGrid1();
        grid->view()->scrollTo(grid->view()->model()->index(row, 1));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, 1).center());
    }

    static QStringList tickedRows(frmXML* window)
    {
        ui::DataGrid* grid = window->SSDBGrid1();
        grid->updateRow();  // a tick just clicked counts
        QStringList rows;
        for (int r = 0; r < grid->rows(); ++r)
            rows << grid->cellText(r, 0) + (ui::isChecked(grid->cellValue(r, 1)) ? QStringLiteral(" ticked") : QString());
        return rows;
    }

    // "&Export" pressed with the mouse, the save dialog answered with
    // `target` and every message box after it with OK. Returns the boxes.
    std::vector<ui::ShownBox> exportTo(frmXML* window, const QString& target, int messages = 1)
    {
        // All answers are queued before the click, because the dialogs run while the click is
        // being handled. The `messages` count has to match the boxes the export will show.
        ui::TestScript script;
        script.answerFile(target);
        for (int i = 0; i < messages; ++i)
            script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(window->cmdExport(), Qt::LeftButton);
        return script.shown();
    }

    QString out(const QString& name) const { return outDir.filePath(name); }

    // Removed with its contents when the fixture object goes; each test has its own, so file names
    // may repeat between tests.
    QTemporaryDir outDir;
    frmProjectManager* manager = nullptr;
    // Both ids are 0 until fill has stored the projects.
    qint64 openProject = 0;
    qint64 alpha = 0;
};

}  // namespace kalto::test
