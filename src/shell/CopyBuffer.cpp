/*
 * Resets the scratch table in the open user database, and separately keeps one process-wide map
 * from form name to copy function, which registration fills and the menu command looks up.
 */
#include "shell/CopyBuffer.h"

#include "shell/Globals.h"

#include <map>

namespace kalto {

namespace {

std::map<QString, std::function<void()>>& formCopies()
{
    // Built on the first call, so a registration made during static initialisation finds the map
    // ready.
    static std::map<QString, std::function<void()>> copies;
    return copies;
}

}  // namespace

void CreateCopyTable()
{
    if (!gUserDatabase || !gUserDatabase->isOpen())
        return;
    db::Database& database = *gUserDatabase;
    // Each step is tried whatever became of the one before.
    try {
        if (database.tableExists("tmpCopyTable"))
            database.dropTable("tmpCopyTable");
    } catch (const db::DbError&) {
    }
    try {
        if (!database.tableExists("tmpCopyTable"))
            database.createTable("tmpCopyTable", {{"Include", "VARCHAR(255)"},
                                                  {"Field", "VARCHAR(255)"},
                                                  {"FieldName", "VARCHAR(255)"},
                                                  {"Value", "LONGTEXT"}});
    } catch (const db::DbError&) {
    }
    // Matters when the drop failed: the old table still exists, creation was skipped, and its rows
    // go here.
    try {
        database.execute("DELETE FROM tmpCopyTable");
    } catch (const db::DbError&) {
    }
}

void RegisterFormCopy(const QString& formName, std::function<void()> copy)
{
    // A second registration under the same name replaces the first.
    formCopies()[formName] = std::move(copy);
}

void CopyCurrentForm()
{
    const auto it = formCopies().find(gCurrentFormName);
    // Calling an empty std::function would throw, so one registered empty is passed over.
    if (it != formCopies().end() && it->second)
        it->second();
}

}  // namespace kalto
