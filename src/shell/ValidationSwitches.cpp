#include "shell/ValidationSwitches.h"

#include "platform/registry/Registry.h"
#include "shell/Globals.h"

#include <optional>
#include <utility>
#include <vector>

namespace kalto {

namespace {

std::optional<int> storedStatus(const QString& formKey)
{
    bool ok = false;
    const int value = registry::RegistryRead(registry::kValidationKey, formKey).trimmed().toInt(&ok);
    if (!ok || value < 0 || value > 255)
        return std::nullopt;
    return value;
}

}  // namespace

QStringList ValidationFormKeys(int projectType)
{
    if (projectType == 1)
        return {"Site", "Vegetation", "Mensuration", "Soil", "Orlanti"};
    return {"Site", "Vegetation", "Mensuration", "Soil", "CWD", "Wildlife", "Orlanti",
            "TreeAttributesForWildlife"};
}

void LoadValidationSettings(db::Database& database, qint64 projectId)
{
    const auto rows = database.query(
        "SELECT Form, Status FROM tblValidation WHERE ProjectID = ? ORDER BY ValidationID", {projectId});
    for (const auto& row : rows) {
        const QString form = row[0].toString();
        if (form.isEmpty())
            continue;
        // Registry value names ignore case, so "ORLANTI" addresses "Orlanti".
        registry::RegistryWrite(registry::kValidationKey, form,
                                row[1].isNull() ? QVariant(QString()) : QVariant(QString::number(row[1].toInt())),
                                registry::kRegSz);
    }
}

void SeedValidationSettings(int projectType)
{
    for (const QString& key : ValidationFormKeys(projectType))
        registry::RegistryWrite(registry::kValidationKey, key, QStringLiteral("1"), registry::kRegSz);
}

void SaveValidationSettings()
{
    if (!gUserDatabase || !gUserDatabase->isOpen() || gCurrentProjectID == 0)
        return;
    db::Database& database = *gUserDatabase;
    // A database without their table keeps no switches; opening it said so.
    if (!database.tableExists("tblValidation"))
        return;
    std::vector<std::pair<QString, int>> switches;
    for (const QString& key : ValidationFormKeys(gCurrentProjectType)) {
        if (const auto status = storedStatus(key))
            switches.emplace_back(key, *status);
    }
    // Switches the project already holds are not written again, so that
    // leaving a project the user only looked at writes nothing.
    std::vector<std::pair<QString, int>> held;
    for (const auto& row : database.query(
             "SELECT Form, Status FROM tblValidation WHERE ProjectID = ? ORDER BY ValidationID", {gCurrentProjectID}))
        held.emplace_back(row[0].toString(), row[1].isNull() ? -1 : row[1].toInt());
    if (held == switches)
        return;
    db::Transaction tx(database);
    database.execute("DELETE FROM tblValidation WHERE ProjectID = ?", {gCurrentProjectID});
    for (const auto& [key, status] : switches)
        database.execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, ?)",
                         {gCurrentProjectID, key, status});
    tx.commit();
}

bool ValidationSwitchOn(const QString& formKey)
{
    const auto status = storedStatus(formKey);
    return !status || *status != 0;
}

}  // namespace kalto
