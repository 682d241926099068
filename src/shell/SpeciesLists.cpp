/*
 * Fills three sorted species snapshots and judges single codes against a layer kind, both through
 * the shared gSystemDatabase. LoadSpeciesLists replaces that handle when a path is set, and both
 * functions throw while it is null. The life form ranges stand twice, in the SQL conditions and in
 * suitsLayer, so a change to one has to be made in the other.
 */
#include "shell/SpeciesLists.h"

#include "shell/Globals.h"

#include <optional>

namespace kalto {

namespace {

QString selection(const char* condition)
{
    // The condition goes into the SQL as it is, not as a bound value, so it has to be fixed text.
    return QStringLiteral("SELECT Code, LatinName, CommonName FROM USysAllSpecs WHERE %1 ORDER BY Code")
        .arg(QLatin1String(condition));
}

// Whether a life form belongs to the set of a layer kind; nullopt for a kind
// that has no set.
std::optional<bool> suitsLayer(const QVariant& lifeform, int layerKind)
{
    if (layerKind == kAnyLayer) return true;
    if (layerKind != kHerbLayer && layerKind != kMossLayer && layerKind != kTreeShrubLayer) return std::nullopt;
    // Without this a Null would convert to 0 and pass for all three sets; the SQL selections leave
    // Null out as well.
    if (lifeform.isNull()) return false;
    const qlonglong lf = lifeform.toLongLong();
    switch (layerKind) {
    case kTreeShrubLayer: return lf < 5;
    case kHerbLayer: return lf == 0 || (lf >= 5 && lf <= 8) || lf == 12;
    default: return lf < 5 || (lf >= 9 && lf <= 11);
    }
}

}  // namespace

void LoadSpeciesLists()
{
    // The selections live as long as the run; they take their own hold on
    // the system database at its path.
    if (!gSystemDatabasePath.isEmpty()) gSystemDatabase = db::Database::open(gSystemDatabasePath);
    if (!gSystemDatabase) throw db::DbError(db::errGeneric, QStringLiteral("The system database is not open."));
    gTreeShrubSpecies = db::Recordset::snapshot(gSystemDatabase, selection("Lifeform < 5"));
    gHerbSpecies = db::Recordset::snapshot(gSystemDatabase, selection("Lifeform = 0 OR Lifeform BETWEEN 5 AND 8 OR Lifeform = 12"));
    gMossSpecies = db::Recordset::snapshot(gSystemDatabase, selection("Lifeform < 5 OR Lifeform BETWEEN 9 AND 11"));
}

QString CheckSpeciesCode(const QString& code, int layerKind)
{
    if (!gSystemDatabase) throw db::DbError(db::errGeneric, QStringLiteral("The system database is not open."));
    // Several rows may match once case is ignored; the one with the lowest rowid decides.
    const auto rows = gSystemDatabase->query(
        QStringLiteral("SELECT Code, Lifeform, UserAdded FROM USysAllSpecs WHERE Code = ? COLLATE NOCASE ORDER BY rowid LIMIT 1"),
        {code});
    if (rows.empty()) return QStringLiteral("NotInList");
    const QVariant lifeform = rows.front()[1];
    const QVariant userAdded = rows.front()[2];
    const bool added = !userAdded.isNull() && userAdded.toLongLong() != 0;
    const std::optional<bool> suits = suitsLayer(lifeform, layerKind);
    if (!suits) return QString();
    const QString lifeformText = lifeform.isNull() ? QString() : lifeform.toString();
    // A user-added species of life form 6 gives "UserAdded" for the herb layer and
    // "UserAddedWrongLifeform:6" for the moss layer.
    if (added) return *suits ? QStringLiteral("UserAdded") : QStringLiteral("UserAddedWrongLifeform:") + lifeformText;
    return *suits ? QStringLiteral("Valid") : QStringLiteral("WrongLifeform:") + lifeformText;
}

}  // namespace kalto
