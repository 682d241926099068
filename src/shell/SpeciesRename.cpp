/*
 * Gives a layer's species rows a new code, or merges them into a row that already has it. The
 * merge moves attributes, then adds covers, then deletes, because the first two steps still find
 * the old rows by their code.
 */
#include "shell/SpeciesRename.h"

namespace kalto {

void RenameSpeciesInLayer(db::Database& db, qint64 layerId, const QString& oldCode, const QString& newCode)
{
    // Codes compare without regard to case: a code that differs only so is
    // the same species, written anew.
    if (oldCode.compare(newCode, Qt::CaseInsensitive) == 0) {
        db.execute(QStringLiteral("UPDATE tblVegSpecies SET Species = ? WHERE VegLayerID = ? AND Species = ?"),
                   {newCode, layerId, oldCode});
        return;
    }
    // If several rows hold the new code, the lowest VegSpeciesID receives the merge.
    const QVariant target = db.scalar(
        QStringLiteral("SELECT VegSpeciesID FROM tblVegSpecies WHERE VegLayerID = ? AND Species = ? ORDER BY VegSpeciesID LIMIT 1"),
        {layerId, newCode});
    if (target.isNull()) {
        db.execute(QStringLiteral("UPDATE tblVegSpecies SET Species = ? WHERE VegLayerID = ? AND Species = ?"),
                   {newCode, layerId, oldCode});
        return;
    }
    // The IS NOT NULL matters: a single Null in the list would keep NOT IN from being true, and no
    // attribute would move.
    db.execute(QStringLiteral("UPDATE tblVegExtraInfo SET VegSpeciesID = ?"
                              " WHERE VegSpeciesID IN (SELECT VegSpeciesID FROM tblVegSpecies WHERE VegLayerID = ? AND Species = ?)"
                              " AND VegExtraInfoCode NOT IN (SELECT VegExtraInfoCode FROM tblVegExtraInfo"
                              " WHERE VegSpeciesID = ? AND VegExtraInfoCode IS NOT NULL)"),
               {target, layerId, oldCode, target});
    // Covers of 10 and 5 become 15; SUM skips Null covers and gives Null when all are Null.
    db.execute(QStringLiteral("UPDATE tblVegSpecies SET Cover = (SELECT SUM(Cover) FROM tblVegSpecies"
                              " WHERE VegLayerID = ? AND (Species = ? OR Species = ?)) WHERE VegSpeciesID = ?"),
               {layerId, newCode, oldCode, target});
    db.execute(QStringLiteral("DELETE FROM tblVegSpecies WHERE VegLayerID = ? AND Species = ? AND VegSpeciesID <> ?"),
               {layerId, oldCode, target});
}

}  // namespace kalto
