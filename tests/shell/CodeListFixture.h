/*
 * Puts a test install's system database into the shell's globals and empties them again
 * afterwards. SetUp opens it and clears the tables, a test adds its rows with insert(), and
 * TearDown lets go of everything. Shipped uses the same two static functions and the same globals,
 * so one made inside a fixture test would replace the fixture's database and leave the globals
 * empty when it ends.
 */
#pragma once
// A copy of the shipped system database as gSystemDatabase, its list,
// species and map-unit tables emptied so that each test inserts only the
// rows that show its case.
#include "platform/db/Database.h"
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/SpeciesLists.h"
#include "support/TestInstall.h"

#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace kalto::test {

using FieldValues = std::vector<std::pair<QString, QVariant>>;

class CodeListFixture : public ::testing::Test {
public:
    // The shipped system database, unchanged, for as long as it lives.
    struct Shipped {
        // A member, so it exists before the constructor body asks for the path and outlives the
        // destructor body that closes the database.
        TestInstall install;
        Shipped() { useSystemDatabase(install.systemDatabasePath()); }
        ~Shipped() { releaseSystemDatabase(); }
    };

    static void useSystemDatabase(const QString& path)
    {
        gSystemDatabasePath = path;
        gSystemDatabase = db::Database::open(path);
    }

    static void releaseSystemDatabase()
    {
        // The code lists and species lists are globals too; left filled, they would carry one
        // test's rows into the next.
        for (const CodeListDescription& d : codeListDescriptions()) d.list->clear();
        gTreeShrubSpecies.reset();
        gHerbSpecies.reset();
        gMossSpecies.reset();
        if (gSystemDatabase) gSystemDatabase->close();
        gSystemDatabase.reset();
        gSystemDatabasePath.clear();
    }

protected:
    void SetUp() override
    {
        useSystemDatabase(install.systemDatabasePath());
        db = gSystemDatabase;
        clearListTables();
        db->execute(QStringLiteral("DELETE FROM USysAllSpecs"));
    }

    void TearDown() override
    {
        db.reset();
        releaseSystemDatabase();
    }

    void clearListTables()
    {
        for (const char* table : {"USysTableOfListsEnv", "USysTableOfListsSoil", "USysTableOfListsWild",
                                  "USysTableOfListsMen", "USysWildlifeCode", "USysMapUnitList"})
            db->execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
    }

    void insert(const QString& table, const FieldValues& values)
    {
        QStringList names, marks;
        QVariantList params;
        // Names are quoted into the statement and values are bound: two pairs give two names and
        // "?, ?", with the parameters in the same order.
        for (const auto& [name, value] : values) {
            names << db::Database::quoteName(name);
            marks << QStringLiteral("?");
            params << value;
        }
        db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                        .arg(db::Database::quoteName(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                    params);
    }

    TestInstall install;
    db::DatabasePtr db;
};

}  // namespace kalto::test
