#include "shell/ValidationSwitches.h"

#include "platform/registry/Registry.h"
#include "shell/Globals.h"

#include <QDir>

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

// The project whose switch rows could not be read (0: none).
qint64 gRowsUnreadFor = 0;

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
    gRowsUnreadFor = 0;
    registry::RegistryKeepForTheRun(registry::kValidationKey);
    // Read back at once; the settings file takes them after the project
    // has opened, in one write.
    for (const auto& row : rows) {
        const QString form = row[0].toString();
        if (form.isEmpty())
            continue;
        // Registry value names ignore case, so "ORLANTI" addresses "Orlanti".
        registry::RegistryWriteSoon(registry::kValidationKey, form,
                                    row[1].isNull() ? QVariant(QString()) : QVariant(QString::number(row[1].toInt())),
                                    registry::kRegSz);
    }
}

void SeedValidationSettings(int projectType)
{
    gRowsUnreadFor = 0;
    registry::RegistryKeepForTheRun(registry::kValidationKey);
    for (const QString& key : ValidationFormKeys(projectType))
        registry::RegistryWriteSoon(registry::kValidationKey, key, QStringLiteral("1"), registry::kRegSz);
}

void ValidationRowsUnread(qint64 projectId) { gRowsUnreadFor = projectId; }

void SaveValidationSettings()
{
    if (!gUserDatabase || !gUserDatabase->isOpen() || gCurrentProjectID == 0)
        return;
    // The switches in effect were never the project's own.
    if (gCurrentProjectID == gRowsUnreadFor)
        return;
    db::Database& database = *gUserDatabase;
    // A database without their table keeps no switches; opening it said so.
    if (!database.tableExists("tblValidation"))
        return;
    struct Row {
        qint64 id;
        QString form;
        QVariant status;
    };
    std::vector<Row> rows;
    for (const auto& row : database.query(
             "SELECT ValidationID, Form, Status FROM tblValidation WHERE ProjectID = ? ORDER BY ValidationID",
             {gCurrentProjectID}))
        rows.push_back({row[0].toLongLong(), row[1].toString(), row[2]});

    const QStringList keys = ValidationFormKeys(gCurrentProjectType);
    std::vector<qint64> dropped;
    std::vector<std::pair<QString, int>> added;
    // Rows of forms the project's type has not go, as at every save.
    for (const Row& row : rows)
        if (!keys.contains(row.form, Qt::CaseInsensitive))
            dropped.push_back(row.id);
    for (const QString& key : keys) {
        // A switch the settings do not hold (never written, or not a number)
        // leaves the project's row as it is: it is the only record of it.
        const std::optional<int> status = storedStatus(key);
        if (!status)
            continue;
        std::vector<const Row*> own;
        for (const Row& row : rows)
            if (row.form.compare(key, Qt::CaseInsensitive) == 0)
                own.push_back(&row);
        // Switches the project already holds are not written again, so
        // that leaving a project the user only looked at writes nothing.
        if (own.size() == 1 && !own[0]->status.isNull() && own[0]->status.toInt() == *status)
            continue;
        for (const Row* row : own)
            dropped.push_back(row->id);
        added.emplace_back(key, *status);
    }
    if (dropped.empty() && added.empty())
        return;
    db::Transaction tx(database);
    for (const qint64 id : dropped)
        database.execute("DELETE FROM tblValidation WHERE ValidationID = ?", {id});
    for (const auto& [key, status] : added)
        database.execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, ?)",
                         {gCurrentProjectID, key, status});
    tx.commit();
}

bool ValidationSwitchOn(const QString& formKey)
{
    const auto status = storedStatus(formKey);
    return !status || *status != 0;
}

QString SwitchesNotSavedMessage()
{
    if (!gUserDatabase) return QStringLiteral("The validation switches could not be saved.");
    return QStringLiteral("The validation switches could not be saved in the database %1.")
        .arg(QDir::toNativeSeparators(gUserDatabase->path()));
}

}  // namespace kalto
