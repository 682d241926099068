// The engine's own words never reach the user: a damaged file, a column or
// table the file lacks, a table too wide, each said plainly.
#include "platform/db/Database.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kalto::db;

// Checks the wording from two sides: this test builds each DbError by hand from a number, a
// message and an engine code and compares its plainText(), while the next one lets a real database
// raise the error, so that the message texts assumed here are also met as the engine phrases them.
TEST(PlainWords, EngineMessagesBecomeTheUsersWords)
{
    struct Case {
        const char* what;
        int number;
        const char* engineMessage;
        int engineCode;
        const char* plain;
    };
    // Number and code alone do not settle the wording. The damaged catalogue carries the same
    // SQLITE_ERROR as a missing column, and the last row the same errDamaged and SQLITE_CORRUPT as
    // the first, yet keeps its own text. Names lose their prefixes: "s.ProjectName" becomes
    // ProjectName, "main.tblValidation" becomes tblValidation, "tmpEx_tblPlotData" becomes
    // tblPlotData.
    const Case cases[] = {
        {"a damaged page", errDamaged, "database disk image is malformed", SQLITE_CORRUPT,
         "The database is damaged: the file cannot be read as a database."},
        {"a damaged catalogue", SQLITE_ERROR, "malformed database schema (tblMensuration) - incomplete input", SQLITE_ERROR,
         "The database is damaged: the file cannot be read as a database."},
        {"no database at all", errNotADatabase, "file is not a database", SQLITE_NOTADB,
         "The database is damaged: the file cannot be read as a database."},
        {"a missing column, qualified", SQLITE_ERROR, "no such column: s.ProjectName", SQLITE_ERROR,
         "The database has no column ProjectName, which this action needs."},
        {"a missing table", SQLITE_ERROR, "no such table: main.tblValidation", SQLITE_ERROR,
         "The database has no table tblValidation, which this action needs."},
        {"a column missing from an insert", SQLITE_ERROR, "table tblPlotData has no column named Elevation", SQLITE_ERROR,
         "The database has no column Elevation in the table tblPlotData, which this action needs."},
        {"a staging table too wide", SQLITE_ERROR, "too many columns on tmpEx_tblPlotData", SQLITE_ERROR,
         "The table tblPlotData has more columns than a database table can hold."},
        {"the layer's own words stay", errGeneric, "The table 'tblX' does not exist.", 0, "The table 'tblX' does not exist."},
        {"a reader's damage stays as it said it", errDamaged, "The database 'a.mdb' is damaged and cannot be read whole.",
         SQLITE_CORRUPT, "The database 'a.mdb' is damaged and cannot be read whole."},
    };
    for (const Case& c : cases) {
        const DbError e(c.number, QString::fromLatin1(c.engineMessage), c.engineCode);
        EXPECT_EQ(e.plainText(), QString::fromLatin1(c.plain)) << c.what;
    }
}

// The same words for failures the engine really gives.
TEST(PlainWords, FailuresOfRealStatementsSpeakPlainly)
{
    QTemporaryDir dir;
    auto db = Database::open(dir.filePath(QStringLiteral("plain.mdb")), true);
    // The cases below rely on what this table lacks: with a ProjectName column here, or a
    // tblPlotData beside it, their statements would run instead of failing.
    db->execute(QStringLiteral("CREATE TABLE tblProjectManager (ProjectID INTEGER PRIMARY KEY, Agency TEXT)"));
    struct Case {
        const char* sql;
        const char* plain;
    };
    // The engine resolves names when it prepares a statement, so these fail although the table
    // holds no rows.
    const Case cases[] = {
        {"SELECT s.ProjectName FROM tblProjectManager s", "The database has no column ProjectName, which this action needs."},
        {"SELECT * FROM tblPlotData", "The database has no table tblPlotData, which this action needs."},
        {"INSERT INTO tblProjectManager (ProjectName) VALUES (1)",
         "The database has no column ProjectName in the table tblProjectManager, which this action needs."},
    };
    for (const Case& c : cases) {
        try {
            db->query(QString::fromLatin1(c.sql));
            // Reached only if the statement did not throw; the failure is recorded without ending
            // the test, so the remaining cases still run.
            ADD_FAILURE() << c.sql << " ran";
        } catch (const DbError& e) {
            // The description is printed beside the statement to show which message the plain
            // words were made from when they differ.
            EXPECT_EQ(e.plainText(), QString::fromLatin1(c.plain)) << c.sql << ": " << e.description().toStdString();
        }
    }
    db->close();
}
