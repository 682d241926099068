#include "exchange/projects/Release42Export.h"

#include "exchange/projects/OlderLayouts.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "projects/Linking.h"
#include "projects/ProjectChoices.h"
#include "platform/text/CharactersShown.h"
#include "shell/DiskWork.h"
#include "shell/Globals.h"
#include "shell/InstallationFiles.h"
#include "shell/NewDatabaseFile.h"
#include "shell/FileFolders.h"

#include <QCoreApplication>
#include <QHash>
#include <QRegularExpression>

namespace kalto::exchange {

using db::Database;
using db::DbError;

namespace {

// The statements run on the new 4.2 file, which links the user database
// for reading only: a table of the new file, and one of the user database.
QString q(const QString& name) { return Database::quoteName(name); }
QString intoNew(const QString& table) { return QStringLiteral("main.") + q(table); }
QString fromUser(const QString& table) { return QLatin1String(kLinkedSchema) + QLatin1Char('.') + q(table); }

// One statement: the keys it sets, then the mapped columns of `table`.
struct ExportStatement {
    QString table;  // the 4.2 table filled
    QStringList keys;
    QStringList keyValues;
    QString from;
    QString extraColumn = {};  // one more 4.2 column, and its value
    QString extraValue = {};
};

// The plot tables' rows: one per exported plot.
QString fromPlots(const QString& more = {})
{
    return QStringLiteral("%1 AS p CROSS JOIN %2 AS s ON s.PlotID = p.TMP%3")
        .arg(intoNew(QStringLiteral("tblEnv")), fromUser(QStringLiteral("tblPlotData")), more);
}

// A child table's rows under the exported parent they belong to.
QString fromChildren(const QString& parent, const QString& table, const QString& key)
{
    return QStringLiteral("%1 AS p CROSS JOIN %2 AS s ON s.%3 = p.TMP").arg(intoNew(parent), fromUser(table), q(key));
}

std::vector<ExportStatement> statements()
{
    const QStringList plotKey{QStringLiteral("PlotID")};
    const QStringList newPlot{QStringLiteral("p.PlotID")};
    std::vector<ExportStatement> list = {
        {QStringLiteral("tblEnv"), {QStringLiteral("ProjectID"), QStringLiteral("TMP")},
         {QStringLiteral("p.ProjectID"), QStringLiteral("s.PlotID")},
         QStringLiteral("%1 AS p CROSS JOIN %2 AS s ON s.ProjectID = p.TMP ORDER BY s.PlotID")
             .arg(intoNew(QStringLiteral("tblProjectManager")), fromUser(QStringLiteral("tblPlotData")))},
        {QStringLiteral("tblSoil"), plotKey, newPlot,
         fromPlots(QStringLiteral(" LEFT JOIN temp.TmpSoilNotes AS n ON n.PlotID = s.PlotID")), QStringLiteral("SoilNotes"),
         QStringLiteral("n.SoilNotes")},
        {QStringLiteral("tblVegMain"), plotKey, newPlot, fromPlots()},
        {QStringLiteral("tblVegLayer"), {QStringLiteral("PlotID"), QStringLiteral("TMP")},
         {QStringLiteral("p.PlotID"), QStringLiteral("s.VegLayerID")},
         fromChildren(QStringLiteral("tblEnv"), QStringLiteral("tblVegLayer"), QStringLiteral("PlotID"))},
        {QStringLiteral("tblVegSpecies"), {QStringLiteral("VegLayerID"), QStringLiteral("TMP")},
         {QStringLiteral("p.VegLayerID"), QStringLiteral("s.VegSpeciesID")},
         fromChildren(QStringLiteral("tblVegLayer"), QStringLiteral("tblVegSpecies"), QStringLiteral("VegLayerID"))},
        {QStringLiteral("tblVegExtraInfo"), {QStringLiteral("VegSpeciesID")}, {QStringLiteral("p.VegSpeciesID")},
         fromChildren(QStringLiteral("tblVegSpecies"), QStringLiteral("tblVegExtraInfo"), QStringLiteral("VegSpeciesID"))},
    };
    for (const char* table : {"tblMensuration", "tblOrganicHorizons", "tblMineralHorizons", "tblCWD", "tblCWDPile",
                              "tblCWDList", "tblTreeAttributesWildlife", "tblWildlifeHabitat", "tblWildlifeHabitatList",
                              "tblWildlifeHabitatUse", "tblWildlifeManagement"}) {
        const QString t = QLatin1String(table);
        list.push_back({t, plotKey, newPlot,
                        kOlderPlotHeaderTables.contains(t) ? fromPlots()
                                                           : fromChildren(QStringLiteral("tblEnv"), t, QStringLiteral("PlotID"))});
    }
    return list;
}

// The notes fold of every plot, where it gives a text, by PlotID.
void foldNotes(Database& db)
{
    db.execute(QStringLiteral("CREATE TEMP TABLE TmpSoilNotes (PlotID INTEGER PRIMARY KEY, SoilNotes TEXT)"));
    QStringList quoted;
    for (const QString& c : kFoldedNotesColumns) quoted << q(c);
    // Read a plot at a time; the folds go to the TEMP table meanwhile.
    db.forEachRow(QStringLiteral("SELECT PlotID, %1 FROM %2")
                      .arg(quoted.join(QStringLiteral(", ")), fromUser(QStringLiteral("tblPlotData"))),
                  {}, [&](const db::Row& row) {
                      QVariantMap plot;
                      for (int i = 0; i < kFoldedNotesColumns.size(); ++i)
                          plot.insert(kFoldedNotesColumns[i], row[i + 1]);
                      const QVariant folded = FoldedSoilNotes(plot);
                      if (!folded.isNull())
                          db.execute(QStringLiteral("INSERT INTO temp.TmpSoilNotes (PlotID, SoilNotes) VALUES (?, ?)"),
                                     {row[0], folded});
                  });
}

void copy(Database& db, const ExportStatement& statement)
{
    QStringList into, select;
    for (const QString& k : statement.keys) into << q(k);
    select = statement.keyValues;
    for (const MappedColumn& c : Export42Columns(statement.table, QStringLiteral("s"))) {
        into << q(c.target);
        select << c.value;
    }
    if (!statement.extraColumn.isEmpty()) {
        into << q(statement.extraColumn);
        select << statement.extraValue;
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                   .arg(intoNew(statement.table), into.join(QStringLiteral(", ")), select.join(QStringLiteral(", ")),
                        statement.from));
}

}  // namespace

std::vector<Unheld42Column> ColumnsThe42LayoutCannotHold(Database& db)
{
    // The current columns the statements read, per current table.
    QHash<QString, QStringList> read;
    const auto currentTable = [](const QString& table42) {
        return kOlderPlotHeaderTables.contains(table42) || table42 == u"tblEnv" || table42 == u"tblSoil" ||
                       table42 == u"tblVegMain"
                   ? QStringLiteral("tblPlotData")
                   : table42;
    };
    static const QRegularExpression reference(QStringLiteral("\\bs\\.(?:\"([^\"]+)\"|(\\w+))"));
    std::vector<ExportStatement> all = statements();
    for (const ExportStatement& statement : all)
        for (const MappedColumn& c : Export42Columns(statement.table, QStringLiteral("s"))) {
            auto it = reference.globalMatch(c.value);
            while (it.hasNext()) {
                const QRegularExpressionMatch m = it.next();
                read[currentTable(statement.table)] << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1));
            }
        }
    // The folded columns reach the file only as text in its soil notes.
    QStringList folded = kFoldedNotesColumns;
    folded.removeAll(QStringLiteral("SoilNotes"));
    read[QStringLiteral("tblPlotData")] << QStringLiteral("SoilNotes");
    read[QStringLiteral("tblProjectManager")] << QStringLiteral("ProjectName") << QStringLiteral("Agency");
    const QStringList keys = {QStringLiteral("ProjectID"), QStringLiteral("PlotID"), QStringLiteral("VegLayerID"),
                              QStringLiteral("VegSpeciesID"), QStringLiteral("TMP")};

    QStringList tables{QStringLiteral("tblProjectManager"), QStringLiteral("tblPlotData")};
    for (const ExportStatement& statement : all)
        if (!tables.contains(currentTable(statement.table))) tables << currentTable(statement.table);

    std::vector<Unheld42Column> unheld;
    for (const QString& table : tables) {
        if (!db.tableExists(table)) continue;
        QStringList carried = read.value(table);
        if (table == u"tblPlotData")
            carried.removeIf([&](const QString& c) { return folded.contains(c, Qt::CaseInsensitive); });
        // A value that reading the file back gives anyway (the column's
        // default, such as an ordinary project's type 0) is no loss.
        for (UncarriedColumn& c : ColumnsLeftOut(db, table, carried, keys, QStringLiteral("main.%1 AS t").arg(q(table)), {},
                                                 LostValues::UnlikeWhatComesBack)) {
            if (table == u"tblPlotData" && folded.contains(c.column, Qt::CaseInsensitive))
                c.note = QStringLiteral("only as text in the soil notes");
            unheld.push_back(std::move(c));
        }
    }
    return unheld;
}

std::optional<QString> ExportTo42(const QString& target)
{
    if (!gUserDatabase) return QStringLiteral("No database is open.");
    if (const std::optional<QString> refusal = RefusedTarget(target)) return refusal;
    const QString source = gUserDatabase->path();
    // Until the new file exists, what fails says it in the older release's
    // words, then why the file could not be made.
    bool made = false;
    try {
        WriteNewDatabaseFile(InstallationFile(QStringLiteral("Template4.mdb")), target,
                             QStringLiteral("The database is being written to %1").arg(PathShown(target)),
                             [&](Database& out, DiskWork&) {
                                 made = true;
                                 // The user database is only read, through links for
                                 // reading only; the notes fold goes into the new
                                 // file's connection.
                                 AttachTables(out, source, LinkAccess::ReadOnly);
                                 db::Transaction tx(out);
                                 out.execute(QStringLiteral("INSERT INTO %1 (TMP, ProjectName, Agency) SELECT ProjectID, "
                                                            "ProjectName, Agency FROM %2 ORDER BY ProjectID")
                                                 .arg(intoNew(QStringLiteral("tblProjectManager")),
                                                      fromUser(QStringLiteral("tblProjectManager"))));
                                 foldNotes(out);
                                 for (const ExportStatement& statement : statements()) copy(out, statement);
                                 tx.commit();
                             });
    } catch (const DbError& e) {
        if (!made)
            return QStringLiteral("There is a database open. Please make sure Access is closed\n\n") + e.description();
        return ui::DbErrorMessage(
            e, QStringLiteral("The database could not be exported; nothing was written to %1.").arg(target));
    }
    return std::nullopt;
}

void Export42(frmProjectManager&)
{
    if (!gUserDatabase) return;
    // A project its own import would refuse is named before any file is
    // chosen or written.
    QStringList unnamed;
    try {
        unnamed = ProjectsShownAsNoName(*gUserDatabase);
    } catch (const DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The database could not be read for the export; nothing was written."));
        return;
    }
    if (!unnamed.isEmpty()) {
        ui::MsgBox(NoNameExportRefusal(unnamed, QStringLiteral("Import Kalto 4.2")), ui::vbOKOnly | ui::vbExclamation,
                   QStringLiteral("Export Kalto 4.2"));
        return;
    }
    ui::FileDialogOptions options;
    options.title = QStringLiteral("Choose a filename for Exported Data");
    options.filter = QStringLiteral("Kalto 4.2(*.mdb)|*.mdb");
    options.defaultExtension = QStringLiteral("mdb");
    options.overwritePrompt = true;
    const std::optional<QString> chosen = ChooseFileToSave(options, file_kind::kExport);
    if (!chosen || chosen->isEmpty()) return;
    QCoreApplication::processEvents();
    // A target refused is said before any question.
    if (const std::optional<QString> refusal = RefusedTarget(*chosen)) {
        ui::MsgBox(*refusal, ui::vbOKOnly | ui::vbExclamation);
        return;
    }
    // What the 4.2 layout has no column for is named before anything is
    // written, and the user decides.
    QString lost;
    try {
        lost = UncarriedList(ColumnsThe42LayoutCannotHold(*gUserDatabase));
    } catch (const DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The database could not be read for the export; nothing was written."));
        return;
    }
    if (!lost.isEmpty() &&
        ui::MsgBox(QStringLiteral("The Kalto 4.2 layout has no place for these columns; their values will not be in "
                                  "%1:\n\n")
                           .arg(*chosen) +
                       lost + QStringLiteral("\n\nExport the rest?"),
                   ui::vbYesNo | ui::vbQuestion, QStringLiteral("Export Kalto 4.2")) != ui::vbYes)
        return;
    std::optional<QString> failure;
    {
        const ui::BusyCursor busy;
        failure = ExportTo42(*chosen);
    }
    if (failure)
        ui::MsgBox(*failure, ui::vbOKOnly | ui::vbExclamation);
    else
        ui::MsgBox(QStringLiteral("Finished Export\n\n") + OnTheDisk(*chosen));
}

}  // namespace kalto::exchange
