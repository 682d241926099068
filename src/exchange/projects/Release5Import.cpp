#include "exchange/projects/Release5Import.h"

#include "platform/ui/Ui.h"
#include "shell/UserDatabase.h"
#include "platform/text/CharactersShown.h"

#include <QStringList>

namespace kalto::exchange {

using db::Database;

namespace {

const QString kPartialCover = QStringLiteral("TerrainPartialCoverFlag");
const QString kMisspeltPartialCover = QStringLiteral("TerrainParticalCoverFlag");

RowCopy levelCopy(const char* table)
{
    for (const KeyTreeLevel& level : kPlotDescendants)
        if (qstrcmp(level.table, table) == 0) return childCopy(level, {}, QLatin1String(kAttachPrefix));
    Q_UNREACHABLE();
}

// A source of the 5.001 layout keeps its partial-cover flag under a
// misspelt name: as opening such a database does, the flag moves to the
// column of the current layout, in the working copy.
void prepare(ImportRun& run)
{
    // The user database may still be of the older layout too; failures
    // leave it as it was, to be upgraded at its next opening.
    if (run.kind() == kOlder5x) BringToCurrentLayout(run.db());
    // Only a source of the older layout is changed.
    const db::DatabasePtr copy =
        run.kind() == kOlder5x ? run.workingCopy().openToChange() : run.workingCopy().openToRead();
    std::optional<QString> lacking;
    try {
        const QString plots = QStringLiteral("tblPlotData");
        if (run.kind() == kOlder5x && copy->tableExists(plots) && copy->field(plots, kMisspeltPartialCover)) {
            db::Transaction tx(*copy);
            if (!copy->field(plots, kPartialCover))
                copy->execute(QStringLiteral("ALTER TABLE tblPlotData ADD COLUMN TerrainPartialCoverFlag YESNO"));
            copy->execute(QStringLiteral("UPDATE tblPlotData SET TerrainPartialCoverFlag = TerrainParticalCoverFlag"));
            tx.commit();
        }
        // Every file of this release holds every column its windows read:
        // a table lacking one would be read in part, its values taken as empty.
        lacking = LayoutColumnsLacking(*copy);
    } catch (const db::DbError&) {
        copy->close();
        throw;
    }
    copy->close();
    if (lacking)
        throw db::DbError(db::errDamaged, QStringLiteral("The database %1 is damaged: it lacks %2, which Kalto 5 reads. "
                                                         "Nothing was imported from it.")
                                              .arg(run.chosenFile(), *lacking));
}

// The parts of a terrain string joined, a missing part read as empty text.
QString joined(const QStringList& parts)
{
    QStringList quoted;
    for (const QString& p : parts) quoted << QStringLiteral("coalesce(%1, '')").arg(Database::quoteName(p));
    return quoted.join(QStringLiteral(" || "));
}

// The three terrain strings of the imported plots, composed from their
// parts as the terrain builder composes them; plots that were there before
// keep theirs.
void rebuildTerrain(ImportRun& run)
{
    const QString surficial =
        QStringLiteral("CASE WHEN TerrainPartialCoverFlag = 0 THEN '' ELSE '/' END || ") +
        joined({"TerrainSTexture1", "TerrainSTexture2", "TerrainSTexture3", "TerrainSMaterial1",
                "TerrainSMaterialQualifier", "TerrainSMaterialSubtype", "TerrainSExpression1", "TerrainSExpression2",
                "TerrainSExpression3"});
    const QString underlying =
        joined({"TerrainUTexture1", "TerrainUTexture2", "TerrainUTexture3", "TerrainUMaterial1",
                "TerrainUMaterialQualifier", "TerrainUMaterialSubtype", "TerrainUExpression1", "TerrainUExpression2",
                "TerrainUExpression3"});
    QStringList processParts;
    for (int n = 1; n <= 3; ++n)
        for (const char* part : {"", "Qualifier", "Subtype", "Subclass1", "Subclass2", "Subclass3"})
            processParts << QStringLiteral("TerrainSGeo%1%2").arg(n).arg(QLatin1String(part));
    const QString plots = QStringLiteral("tblPlotData");
    run.db().execute(QStringLiteral("UPDATE tblPlotData SET TerrainSurficial = %1, TerrainUnderlying = %2, "
                                    "TerrainProcess = %3 WHERE TMP IS NOT NULL")
                         .arg(run.fitted(plots, QStringLiteral("TerrainSurficial"), surficial),
                              run.fitted(plots, QStringLiteral("TerrainUnderlying"), underlying),
                              run.fitted(plots, QStringLiteral("TerrainProcess"), joined(processParts))));
}

ImportDefinition makeDefinition()
{
    ImportDefinition d;
    d.dialogTitle = QStringLiteral("Choose a Kalto database to Import.");
    d.acceptedKinds = {kCurrentRelease, kOlder5x};
    d.otherKind = [](const QString& file, int) {
        ui::MsgBox(QStringLiteral("This does not appear to be a Kalto 5.0 database.  Nothing was imported from the "
                                  "file %1.\n")
                           .arg(PathShown(file)) +
                   kAskForHelpLine);
        return false;
    };
    d.noProjectsMessage = QStringLiteral("The file %1 holds no projects: it does not appear to be a Kalto 5.0 database.");
    d.prepare = prepare;
    const RowCopy plots{QStringLiteral("tblPlotData"), QStringLiteral("AttachtblPlotData"), QStringLiteral("ProjectID"),
                        QStringLiteral("p.ProjectID"), QStringLiteral("tblProjectManager"), {}, true};
    d.steps = {
        {QStringLiteral("Appending tblPlotData"), 3, 1, plots},
        {QStringLiteral("Appending tblGrowthClass"), 4, 1},
        {QStringLiteral("Appending tblMensuration"), 5, 1, levelCopy("tblMensuration")},
        {QStringLiteral("Appending tblMineralHorizon"), 7, 2, levelCopy("tblMineralHorizons")},
        {QStringLiteral("Appending tblOrganicHorizon"), 8, 1, levelCopy("tblOrganicHorizons")},
        {QStringLiteral("Appending tblVegLayer"), 9, 1, levelCopy("tblVegLayer")},
        {QStringLiteral("Appending tblVegSpecies"), 10, 1, levelCopy("tblVegSpecies")},
        {QStringLiteral("Appending tblVegExtraInfo"), 11, 1, levelCopy("tblVegExtraInfo")},
        {QStringLiteral("Appending tblCWDList"), 12, 0, levelCopy("tblCWDList")},
        {QStringLiteral("Appending tblCWDPile"), 13, 0, levelCopy("tblCWDPile")},
        {QStringLiteral("Appending tblTreeAttributesWildlife"), 14, 0, levelCopy("tblTreeAttributesWildlife")},
        {QStringLiteral("Appending tblWildlifeList"), 15, 0, levelCopy("tblWildlifeHabitatList")},
        {QStringLiteral("Appending tblWildlifeUse"), 16, 0, levelCopy("tblWildlifeHabitatUse")},
        {QStringLiteral("Appending tblWildlifeManagement"), 17, 0, levelCopy("tblWildlifeManagement")},
    };
    d.finish = rebuildTerrain;
    return d;
}

}  // namespace

const ImportDefinition& Release5Import()
{
    static const ImportDefinition definition = makeDefinition();
    return definition;
}

void ImportRelease5(frmProjectManager& manager) { RunImport(Release5Import(), manager); }

}  // namespace kalto::exchange
