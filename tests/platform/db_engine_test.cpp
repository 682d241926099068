// The engine layer: declared types, refusals, metadata, transactions,
// saved queries, table definitions and opening files.
#include "platform/db/Database.h"
#include "support/EarlierBuildGuards.h"
#include "support/TestInstall.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// The bare true lets open make a file that does not exist yet; without it a missing file is an
// error, as the OpeningFiles test shows. The file lies in the caller's temporary directory, so
// declare the directory before the database: locals are destroyed in reverse order, and the handle
// must be let go before the directory is removed.
DatabasePtr scratchDatabase(const QTemporaryDir& dir, const QString& name = QStringLiteral("scratch.mdb"))
{
    return Database::open(dir.filePath(name), true);
}

}  // namespace

TEST(DeclaredTypes, MapToEngineTypeCodesAndSizes)
{
    struct Case { const char* declared; int type; int size; };
    // Only a text type takes its size from the declaration: 30 from VARCHAR(30), and 255 when no
    // length is given. Memo and binary columns report 0, since they have no fixed limit. The
    // lower-case entry shows that letter case, blanks inside the brackets and a trailing COLLATE
    // clause do not disturb the parse.
    const Case cases[] = {
        {"YESNO", dbBoolean, 1},        {"BYTE", dbByte, 1},        {"SMALLINT", dbInteger, 2},
        {"LONG", dbLong, 4},            {"INTEGER", dbLong, 4},     {"CURRENCY", dbCurrency, 8},
        {"SINGLE", dbSingle, 4},        {"DOUBLE", dbDouble, 8},    {"DATETIME", dbDate, 8},
        {"VARCHAR(30)", dbText, 30},    {"varchar( 5 ) COLLATE NOCASE", dbText, 5},
        {"VARCHAR", dbText, 255},       {"LONGTEXT", dbMemo, 0},    {"BLOB", dbLongBinary, 0},
    };
    for (const Case& c : cases) {
        const DeclaredType t = parseDeclaredType(QString::fromLatin1(c.declared));
        EXPECT_EQ(t.type, c.type) << c.declared;
        EXPECT_EQ(t.size, c.size) << c.declared;
    }
}

// What each column type stores and what it refuses, whether the value comes
// through our conversion or straight through SQL.
TEST(TypeGuards, StoreWhatFitsAndRefuseWhatDoesNot)
{
    QTemporaryDir dir;
    auto db = scratchDatabase(dir);
    db->createTable(QStringLiteral("t"),
                    {{QStringLiteral("yn"), QStringLiteral("YESNO")},      {QStringLiteral("b"), QStringLiteral("BYTE")},
                     {QStringLiteral("i"), QStringLiteral("SMALLINT")},    {QStringLiteral("l"), QStringLiteral("LONG")},
                     {QStringLiteral("s"), QStringLiteral("SINGLE")},      {QStringLiteral("d"), QStringLiteral("DATETIME")},
                     {QStringLiteral("v"), QStringLiteral("VARCHAR(30)")}, {QStringLiteral("m"), QStringLiteral("LONGTEXT")}},
                    true, QStringLiteral("ID"));
    // An accepted case uses stored and leaves error at 0; a refused one uses error and leaves
    // stored empty.
    struct Case { const char* column; QVariant value; bool accepted; QVariant stored; int error; };
    const QString thirty(30, QLatin1Char('x'));
    // Limits are tried on both sides: a BYTE takes 255 but neither 300 nor -1, and "2147483648" is
    // one more than a LONG can hold. A fraction in a whole-number column is a conversion error,
    // not an overflow, and is not rounded here, unlike in coerceForField below. 2023 had no 29
    // February, while 2024 did. A plain number is no date, and a true yes/no value is stored as -1
    // whether it came as 1 or true.
    const Case cases[] = {
        {"s", QStringLiteral("12"), true, 12, 0},
        {"s", QStringLiteral(" 12.5 "), true, 12.5, 0},
        {"s", QStringLiteral("12a"), false, {}, errTypeConversion},
        {"b", 255, true, 255, 0},
        {"b", 300, false, {}, errNumericOverflow},
        {"b", -1, false, {}, errNumericOverflow},
        {"i", 40000, false, {}, errNumericOverflow},
        {"l", QStringLiteral("2147483648"), false, {}, errNumericOverflow},
        {"l", 2.5, false, {}, errTypeConversion},
        {"v", thirty, true, thirty, 0},
        {"v", thirty + QLatin1Char('x'), false, {}, errFieldTooSmall},
        {"m", QString(5000, QLatin1Char('m')), true, QString(5000, QLatin1Char('m')), 0},
        {"d", QStringLiteral("2024-02-29"), true, QStringLiteral("2024-02-29"), 0},
        {"d", QStringLiteral("2023-02-29"), false, {}, errTypeConversion},
        {"d", QStringLiteral("not a date"), false, {}, errTypeConversion},
        {"d", 45000, false, {}, errTypeConversion},
        {"yn", 1, true, -1, 0},
        {"yn", true, true, -1, 0},
        {"yn", 0, true, 0, 0},
        {"yn", QStringLiteral("yes"), false, {}, errTypeConversion},
    };
    for (const Case& c : cases) {
        const QString col = QString::fromLatin1(c.column);
        SCOPED_TRACE(col.toStdString() + " <- " + c.value.toString().left(40).toStdString());
        // With the table emptied each round it holds at most one row, so the SELECT and UPDATE
        // below need no WHERE to reach the value just written.
        db->execute(QStringLiteral("DELETE FROM t"));
        // A value that must be refused throws at the INSERT and goes straight to the catch;
        // reaching the next line with it means it was stored. An accepted value that throws
        // anywhere in here, the UPDATE included, also lands in the catch and fails on its first
        // check.
        try {
            db->execute(QStringLiteral("INSERT INTO t (%1) VALUES (?)").arg(col), {c.value});
            ASSERT_TRUE(c.accepted) << "stored a value the column cannot hold";
            const QVariant stored = db->scalar(QStringLiteral("SELECT %1 FROM t").arg(col));
            // Compared as text because the variant types may differ: the whole number 12 expected
            // and a floating-point 12 read back both give "12".
            EXPECT_EQ(stored.toString(), c.stored.toString());
            // An update meets the same rules as an insert.
            db->execute(QStringLiteral("UPDATE t SET %1 = ?").arg(col), {c.value});
            EXPECT_EQ(db->scalar(QStringLiteral("SELECT %1 FROM t").arg(col)).toString(), c.stored.toString());
        } catch (const DbError& e) {
            EXPECT_FALSE(c.accepted) << e.description().toStdString();
            EXPECT_EQ(e.number(), c.error) << e.description().toStdString();
            EXPECT_TRUE(e.description().contains(col)) << "the message names the field";
        }
    }
    // A refused update leaves the stored value alone.
    db->execute(QStringLiteral("DELETE FROM t"));
    db->execute(QStringLiteral("INSERT INTO t (s) VALUES (1)"));
    // The bad value stands in the SQL text and is not bound, so the refusal does not depend on how
    // a program value is passed in. Reading 1 afterwards shows that the failed statement changed
    // nothing.
    EXPECT_THROW(db->execute(QStringLiteral("UPDATE t SET s = 'abc'")), DbError);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT s FROM t")).toInt(), 1);
}

TEST(TypeGuards, ConversionOfProgramValuesFollowsTheColumnType)
{
    struct Case { const char* declared; QVariant in; QVariant out; };
    // Halves go to the even neighbour: 12.5 lies between 12 and 13 and gives 12, while 13.5 lies
    // between 13 and 14 and gives 14. Any text that is only blanks becomes Null for a number
    // column, a two-digit year of 99 means 1999, and a number given to a text column is kept as
    // its digits.
    const Case cases[] = {
        {"SMALLINT", QStringLiteral("12.5"), 12},   // rounds half to even, as assignments did
        {"SMALLINT", 13.5, 14},
        {"YESNO", 5, -1},
        {"YESNO", QStringLiteral("True"), -1},
        {"DATETIME", QStringLiteral("1/2/2024"), QStringLiteral("2024-01-02")},   // month first
        {"DATETIME", QStringLiteral("12/31/99"), QStringLiteral("1999-12-31")},
        {"VARCHAR(5)", 12345, QStringLiteral("12345")},
        {"SINGLE", QStringLiteral(" "), QVariant()},
    };
    for (const Case& c : cases) {
        const QVariant out = coerceForField(QStringLiteral("f"), parseDeclaredType(QString::fromLatin1(c.declared)), c.in);
        // Validity is compared on its own because an invalid variant and an empty string both turn
        // into "", so the text comparison alone could not tell Null from empty text.
        EXPECT_EQ(out.isValid(), c.out.isValid()) << c.declared;
        EXPECT_EQ(out.toString(), c.out.toString()) << c.declared << " " << c.in.toString().toStdString();
    }
    // Read month first, 13 is no month. The value must be refused rather than tried again as day
    // first, which would turn a typing slip into 13 January.
    EXPECT_THROW(coerceForField(QStringLiteral("f"), parseDeclaredType(QStringLiteral("DATETIME")), QStringLiteral("13/1/2024")), DbError);
    EXPECT_THROW(coerceForField(QStringLiteral("f"), parseDeclaredType(QStringLiteral("SINGLE")), QStringLiteral("1,5x")), DbError);
    EXPECT_FALSE(coerceForField(QStringLiteral("f"), parseDeclaredType(QStringLiteral("SINGLE")), QVariant()).isValid());
}

TEST(FieldMetadata, ReadFromTheDeclaredColumns)
{
    QTemporaryDir dir;
    auto db = scratchDatabase(dir);
    // The table is made with plain SQL instead of createTable, so whatever the metadata reports
    // has to be drawn from the column declarations themselves.
    db->execute(QStringLiteral(
        "CREATE TABLE tblThing (ThingID INTEGER PRIMARY KEY AUTOINCREMENT, Name VARCHAR(20) COLLATE NOCASE NOT NULL,"
        " Note LONGTEXT COLLATE NOCASE DEFAULT 'none', Flag YESNO DEFAULT 0, Cover SINGLE)"));
    // Looked up in the wrong case on purpose: the lookup ignores case, but the result carries the
    // spelling used in the declaration, as the next checks require.
    const auto name = db->field(QStringLiteral("TBLTHING"), QStringLiteral("name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->name, QStringLiteral("Name"));
    EXPECT_EQ(name->table, QStringLiteral("tblThing"));
    EXPECT_EQ(name->type, dbText);
    EXPECT_EQ(name->size, 20);
    // NOT NULL is reported as a validation rule in words; a column without it, such as Note, has
    // an empty rule.
    EXPECT_EQ(name->validationRule, QStringLiteral("Is Not Null"));
    const auto note = db->field(QStringLiteral("tblThing"), QStringLiteral("Note"));
    EXPECT_EQ(note->type, dbMemo);
    // The default comes back as its value, without the quotes of the SQL literal. A numeric
    // default is text as well, "0" for Flag.
    EXPECT_EQ(note->defaultValue, QStringLiteral("none"));
    EXPECT_TRUE(note->validationRule.isEmpty());
    EXPECT_EQ(db->field(QStringLiteral("tblThing"), QStringLiteral("Flag"))->defaultValue, QStringLiteral("0"));
    EXPECT_TRUE(db->field(QStringLiteral("tblThing"), QStringLiteral("ThingID"))->autoIncrement);
    // An unknown column gives an empty result that callers can test, whereas asking for the fields
    // of an unknown table throws.
    EXPECT_FALSE(db->field(QStringLiteral("tblThing"), QStringLiteral("Nothing")));
    EXPECT_THROW(db->fields(QStringLiteral("tblNoSuchTable")), DbError);
}

TEST(TableDefinitions, CreateAlterDropKeepGuardsAndCaseRules)
{
    QTemporaryDir dir;
    auto db = scratchDatabase(dir);
    // The blank in the name matters: each statement these calls build must quote it, as the SQL
    // written out below does.
    db->createTable(QStringLiteral("Tmp Split"), {{QStringLiteral("PlotNumber"), QStringLiteral("VARCHAR(15)")}}, true,
                    QStringLiteral("PlotID"));
    db->createTable(QStringLiteral("TmpBramtor"), {{QStringLiteral("TreeSiteIndex"), QStringLiteral("SINGLE")}});
    // The whole list is compared, so an internal table showing up among the names would fail here
    // too.
    EXPECT_EQ(db->tableNames(), (QStringList{QStringLiteral("Tmp Split"), QStringLiteral("TmpBramtor")}));
    EXPECT_TRUE(db->tableExists(QStringLiteral("tmpbramtor")));

    // Text columns made by the program compare without regard to case.
    db->execute(QStringLiteral("INSERT INTO \"Tmp Split\" (PlotNumber) VALUES (?)"), {QStringLiteral("ABC")});
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM \"Tmp Split\" WHERE PlotNumber = ?"), {QStringLiteral("abc")}).toInt(), 1);

    // The new column must be guarded from the start: 'TOOLONG' has 7 characters against a limit of
    // 4. The row inserted above is needed for this, since an UPDATE that touches no row meets no
    // guard.
    db->addColumn(QStringLiteral("Tmp Split"), {QStringLiteral("Zone"), QStringLiteral("VARCHAR(4)")});
    EXPECT_THROW(db->execute(QStringLiteral("UPDATE \"Tmp Split\" SET Zone = 'TOOLONG'")), DbError);
    EXPECT_THROW(db->execute(QStringLiteral("UPDATE \"Tmp Split\" SET PlotNumber = ?"), {QString(16, QLatin1Char('9'))}), DbError);
    db->dropColumn(QStringLiteral("Tmp Split"), QStringLiteral("Zone"));
    EXPECT_FALSE(db->field(QStringLiteral("Tmp Split"), QStringLiteral("Zone")));
    // The same 16-character write as before the column was dropped. PlotNumber allows 15, and its
    // guard must outlive both the adding and the dropping of a neighbouring column, with the row
    // still there to be updated.
    EXPECT_THROW(db->execute(QStringLiteral("UPDATE \"Tmp Split\" SET PlotNumber = ?"), {QString(16, QLatin1Char('9'))}), DbError);
    db->dropTable(QStringLiteral("TmpBramtor"));
    EXPECT_FALSE(db->tableExists(QStringLiteral("TmpBramtor")));
}

TEST(Transactions, NestedRollbackUndoesOnlyTheInnerWork)
{
    QTemporaryDir dir;
    auto db = scratchDatabase(dir);
    db->createTable(QStringLiteral("t"), {{QStringLiteral("n"), QStringLiteral("LONG")}});
    {
        // A Transaction that leaves its scope without commit is undone, and one opened inside
        // another forms a level of its own. Here 1 is written by the outer level, 2 is undone with
        // the first inner one, and 3 is kept by the second, which leaves "1,3" once the outer
        // level commits.
        Transaction outer(*db);
        db->execute(QStringLiteral("INSERT INTO t VALUES (1)"));
        {
            Transaction inner(*db);
            db->execute(QStringLiteral("INSERT INTO t VALUES (2)"));
        }  // not committed: rolled back
        {
            Transaction inner(*db);
            db->execute(QStringLiteral("INSERT INTO t VALUES (3)"));
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(n) FROM t")).toString(), QStringLiteral("1,3"));
    EXPECT_EQ(db->transactionDepth(), 0);
    {
        // A later transaction left uncommitted takes back only its own row, so the count stays at
        // 2.
        Transaction failed(*db);
        db->execute(QStringLiteral("INSERT INTO t VALUES (4)"));
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2);
}

// A transaction given up leaves the file as it was, byte for byte, even
// when it wrote more than the page cache holds; so does one whose statement
// failed and ended it.
TEST(Transactions, AnOutermostRollbackLeavesTheFileByteForByte)
{
    QTemporaryDir dir;
    auto db = scratchDatabase(dir);
    db->createTable(QStringLiteral("t"), {{QStringLiteral("v"), QStringLiteral("LONGTEXT")}});
    db->execute(QStringLiteral("INSERT INTO t VALUES ('kept')"));
    // Reads the file itself, past the connection and its page cache, so the comparison sees what
    // is really on disk.
    const auto bytes = [&] {
        QFile f(db->path());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    const QByteArray before = bytes();
    // Ten pages hold at most 655,360 bytes even at SQLite's largest page size, while the INSERT
    // below writes 2000 rows of 1000 hex digits, about 2 million characters. Changed pages must
    // therefore reach the file before any commit, and the rollback has to put the old ones back.
    db->execute(QStringLiteral("PRAGMA cache_size = 10"));
    {
        Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO t SELECT hex(randomblob(500)) FROM "
                                   "(WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 2000) SELECT i FROM c)"));
        {
            // This level deletes every row and is then undone, leaving the 2000 rows of the outer
            // level and the one kept from before: 2001.
            Transaction inner(*db);
            db->execute(QStringLiteral("DELETE FROM t"));
        }
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t")).toInt(), 2001) << "the inner level only";
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print the contents of both files.
    EXPECT_TRUE(bytes() == before);
    {
        Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO t VALUES ('gone')"));
        // Creating a table is part of the transaction as well: its entry in the catalogue and its
        // pages must go with the row.
        db->createTable(QStringLiteral("u"), {{QStringLiteral("n"), QStringLiteral("LONG")}});
    }
    EXPECT_TRUE(bytes() == before);
    EXPECT_FALSE(db->tableExists(QStringLiteral("u")));

    // RAISE(ROLLBACK) makes SQLite end the whole transaction, not just the statement. The
    // Transaction object is still in scope then, so its destructor meets a transaction that is
    // already over and the depth must still come back to 0. The WHEN clause confines this to the
    // value 'boom'.
    db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON t WHEN NEW.v = 'boom' "
                               "BEGIN SELECT RAISE(ROLLBACK, 'refused'); END"));
    // Creating the trigger changed the file, so the comparison needs a new starting point.
    const QByteArray withTrigger = bytes();
    {
        Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO t VALUES ('gone')"));
        EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO t VALUES ('boom')")), DbError);
    }
    EXPECT_EQ(db->transactionDepth(), 0);
    EXPECT_TRUE(bytes() == withTrigger);
    {
        // Shows that the connection is usable after a rollback it did not ask for: a new
        // transaction starts, commits, and its row joins the kept one.
        Transaction tx(*db);
        db->execute(QStringLiteral("INSERT INTO t VALUES ('next')"));
        tx.commit();
    }
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT group_concat(v) FROM t")).toString(), QStringLiteral("kept,next"));
}

TEST(OpeningFiles, ClassifiesByContentAndSharesOneConnection)
{
    QTemporaryDir dir;
    // The name ends like a database and the text begins with words that suggest one, yet the
    // answer must be NotADatabase. The inner block closes the file, so its bytes are written out
    // before the probe reads it.
    const QString text = dir.filePath(QStringLiteral("notes.mdb"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("Standard Jet DB and then some bytes that are not ours");
    }
    EXPECT_EQ(Database::probe(text), FileKind::NotADatabase);
    EXPECT_EQ(Database::probe(dir.filePath(QStringLiteral("missing.mdb"))), FileKind::Missing);
    // Caught by hand because the error number matters here, which EXPECT_THROW would not look at.
    try {
        Database::open(text);
        FAIL() << "opened a file that is no database";
    } catch (const DbError& e) {
        EXPECT_EQ(e.number(), errNotADatabase);
    }
    EXPECT_THROW(Database::open(dir.filePath(QStringLiteral("missing.mdb"))), DbError);

    auto a = scratchDatabase(dir, QStringLiteral("one.mdb"));
    EXPECT_EQ(Database::probe(dir.filePath(QStringLiteral("one.mdb"))), FileKind::Database);
    // The "/./" spells the same file differently. Both calls must return the same object, so paths
    // have to be brought to one form before they are compared.
    auto b = Database::open(dir.path() + QStringLiteral("/./one.mdb"));
    EXPECT_EQ(a.get(), b.get());
    // SQLite keeps foreign key enforcement as a setting of each connection, not of the file, so
    // opening has to turn it on.
    EXPECT_EQ(a->scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

TEST(Compaction, CheckedCopyIntoAnotherFile)
{
    QTemporaryDir dir;
    auto db = scratchDatabase(dir);
    db->createTable(QStringLiteral("t"), {{QStringLiteral("n"), QStringLiteral("LONG")}});
    db->execute(QStringLiteral("INSERT INTO t VALUES (7)"));
    // No result is looked at: a failed check can show itself here only by throwing.
    db->integrityCheck();
    // The apostrophe would end an SQL string literal early, so the copy fails unless the name is
    // escaped or bound.
    const QString copy = dir.filePath(QStringLiteral("copy of it's.mdb"));
    db->vacuumInto(copy);
    auto c = Database::open(copy);
    EXPECT_EQ(c->scalar(QStringLiteral("SELECT n FROM t")).toInt(), 7);
    EXPECT_THROW(c->execute(QStringLiteral("INSERT INTO t VALUES ('x')")), DbError) << "the guards travel with the copy";
}

TEST(SavedQueries, SystemTablesGetTempViewsOthersStay)
{
    test::TestInstall install;
    const QString path = install.newUserDatabase();
    {
        auto db = Database::open(path);
        ASSERT_TRUE(db->systemTablesLinked());
        // This query reads a system table, so it is usable while the connection lasts but must be
        // gone after the reopening below. Project1qry reads the user's own table and has to be
        // stored in the file.
        db->createQuery(QStringLiteral("JustTreeShrubSppQry"),
                        QStringLiteral("SELECT Code FROM USysAllSpecs WHERE Lifeform < 5"));
        EXPECT_TRUE(db->queryExists(QStringLiteral("justtreeshrubsppqry")));
        EXPECT_GT(db->scalar(QStringLiteral("SELECT count(*) FROM JustTreeShrubSppQry")).toInt(), 0);
        db->createQuery(QStringLiteral("Project1qry"), QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = 1"));
        // Re-creating replaces without an error.
        db->createQuery(QStringLiteral("Project1qry"), QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = 2"));
        // Closed and opened again so that the checks below see what the file holds, not what the
        // first connection remembers.
        db->close();
    }
    auto db = Database::open(path);
    EXPECT_TRUE(db->queryExists(QStringLiteral("Project1qry")));
    EXPECT_FALSE(db->queryExists(QStringLiteral("JustTreeShrubSppQry")));
    db->dropQuery(QStringLiteral("Project1qry"));
    // Dropping a query that does not exist is no error, so callers need not ask first.
    db->dropQuery(QStringLiteral("NeverMade"));
    EXPECT_FALSE(db->queryExists(QStringLiteral("Project1qry")));
}

TEST(SystemTables, ReachedByBareNameAndRelinkedToAnotherInstallation)
{
    test::TestInstall install;
    auto db = install.openNewUserDatabase();
    const int species = db->scalar(QStringLiteral("SELECT count(*) FROM USysAllSpecs")).toInt();
    ASSERT_GT(species, 0);
    // Case-insensitive lookups in the system tables too.
    const QString code = db->scalar(QStringLiteral("SELECT Code FROM USysAllSpecs LIMIT 1")).toString();
    // Exactly one match is expected, which also relies on no two codes in the table differing only
    // in case.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM usysallspecs WHERE code = ?"), {code.toLower()}).toInt(), 1);

    // Another installation with one more species: re-linking reaches it.
    QTemporaryDir other;
    const QString otherSystem = other.filePath(QStringLiteral("system.mdb"));
    ASSERT_TRUE(QFile::copy(install.systemDatabasePath(), otherSystem));
    // QFile::copy carries the permissions over as well; from a read-only source the copy could not
    // take the INSERT below.
    QFile(otherSystem).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    {
        auto sys = Database::open(otherSystem);
        sys->execute(QStringLiteral("INSERT INTO USysAllSpecs (Code, LatinName, Lifeform) VALUES ('Zz9', 'Test species', 6)"));
        sys->close();
    }
    // The path is static while db is already open, so the open connection must follow the change
    // without being opened again. The one extra species tells the two installations apart.
    Database::setSystemDatabasePath(otherSystem);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM USysAllSpecs")).toInt(), species + 1);
    // Put back before the directory of the other installation is removed, so that nothing is left
    // pointing at a deleted file; the count returning to its first value shows that linking works
    // in both directions.
    Database::setSystemDatabasePath(install.systemDatabasePath());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM USysAllSpecs")).toInt(), species);
}

// Tables guarded by the triggers of earlier builds get the current guards:
// the rows stay as they were and every write meets the same refusal as
// before. A table holding a row the guards would refuse keeps its triggers.
TEST(TypeGuards, TablesOfEarlierBuildsGetTheCurrentGuardsWithTheirRowsUnchanged)
{
    QTemporaryDir dir;
    auto db = scratchDatabase(dir);
    // The comment inside the definition runs to the \n, which must stay or it would swallow the
    // columns after it. 'too long' has 8 characters in a VARCHAR(2) and goes in before the guards
    // are installed, since they would refuse it.
    db->executeScript(QStringLiteral(
        "CREATE TABLE t (ID INTEGER PRIMARY KEY AUTOINCREMENT, yn YESNO DEFAULT 0, b BYTE, i SMALLINT, l LONG,"
        " s SINGLE, d DATETIME, -- a comment between columns, as the template has them\n"
        " v VARCHAR(5) COLLATE NOCASE NOT NULL DEFAULT 'x', m LONGTEXT COLLATE NOCASE);"
        "CREATE TABLE loose (ID INTEGER PRIMARY KEY AUTOINCREMENT, v VARCHAR(2));"
        "INSERT INTO loose (v) VALUES ('too long');"));
    test::installEarlierBuildGuards(*db, QStringLiteral("t"));
    test::installEarlierBuildGuards(*db, QStringLiteral("loose"));
    db->execute(QStringLiteral("INSERT INTO t (yn, b, i, l, s, d, v, m) VALUES (1, 255, -7, 70000, 1.5, '2024-02-29', 'abc', 'notes')"));
    db->execute(QStringLiteral("INSERT INTO t (yn, v) VALUES (0, 'q')"));
    // Nulls are written out as a word so that a Null turned into empty text would show up as a
    // difference.
    const auto rowsOf = [&](const char* table) {
        QStringList rows;
        for (const Row& r : db->query(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(QLatin1String(table)))) {
            QStringList values;
            for (const QVariant& v : r.values()) values << (v.isNull() ? QStringLiteral("<null>") : v.toString());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    };
    // What a set of writes does, each undone afterwards.
    struct Write { const char* sql; QVariant value; };
    // Mixes writes that are refused with ones that are stored, perhaps changed: 256 is one above a
    // BYTE, -2147483649 one below a LONG, and the empty variant meets NOT NULL.
    const Write writes[] = {
        {"UPDATE t SET b = ? WHERE ID = 1", 256},          {"UPDATE t SET b = ? WHERE ID = 1", QStringLiteral("x")},
        {"UPDATE t SET i = ? WHERE ID = 1", 2.5},          {"UPDATE t SET l = ? WHERE ID = 1", -2147483649.0},
        {"UPDATE t SET s = ? WHERE ID = 1", QStringLiteral(" 4 ")}, {"UPDATE t SET d = ? WHERE ID = 1", QStringLiteral("2023-02-29")},
        {"UPDATE t SET v = ? WHERE ID = 1", QStringLiteral("abcdef")}, {"UPDATE t SET yn = ? WHERE ID = 2", 7},
        {"INSERT INTO t (yn, v) VALUES (?, 'n')", 3},      {"INSERT INTO t (v) VALUES (?)", QVariant()},
        {"INSERT INTO t (d) VALUES (?)", QStringLiteral("2024-13-01")},
    };
    const auto outcomes = [&] {
        QStringList out;
        for (const Write& w : writes) {
            // Never committed, so every write starts from the same two rows and the whole list can
            // be run again after the upgrade. An inserted row must even get the same ID both
            // times, because the rows are compared with their ID column.
            Transaction tx(*db);
            try {
                db->execute(QLatin1String(w.sql), {w.value});
                out << rowsOf("t").join(QLatin1Char(';'));
            } catch (const DbError& e) {
                // Number and wording are both kept, so the upgraded guards must refuse with the
                // very same message.
                out << QStringLiteral("%1 %2").arg(e.number()).arg(e.description());
            }
        }
        return out;
    };
    const QStringList before = outcomes();
    const QStringList rows = rowsOf("t");
    const QStringList looseRows = rowsOf("loose");

    // Returns how many tables were changed: t counts, while loose is passed over because of its
    // long value.
    EXPECT_EQ(db->upgradeTypeGuards(), 1);
    const auto triggers = [&](const char* table) {
        QStringList names;
        for (const Row& r : db->query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? ORDER BY name"),
                                      {QLatin1String(table)}))
            names << r[0].toString();
        return names;
    };
    // Only the yes/no triggers remain. A CHECK can refuse a value but cannot change one, and
    // turning 1 into -1 needs a change; the other rules move into the table definition, as the
    // next line checks.
    EXPECT_EQ(triggers("t"), (QStringList{QStringLiteral("t__yesno_ins"), QStringLiteral("t__yesno_upd")}));
    EXPECT_TRUE(db->scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 't'")).toString().contains(u"CHECK"));
    EXPECT_EQ(rowsOf("t"), rows);
    EXPECT_EQ(outcomes(), before);
    db->integrityCheck();
    // The loose table is left as it was, guards and row.
    EXPECT_EQ(triggers("loose"), (QStringList{QStringLiteral("loose__guard_ins"), QStringLiteral("loose__guard_upd")}));
    EXPECT_EQ(rowsOf("loose"), looseRows);
    // Running it again changes nothing: t already has the current guards and loose still holds the
    // row that keeps it out.
    EXPECT_EQ(db->upgradeTypeGuards(), 0);
}

// Text pasted from a broken source can hold half of a character pair, which
// has no stored form: it is kept as the replacement character a box shows in
// its place, never as a "?" the user did not see.
TEST(TextValues, HalfACharacterPairIsStoredAsTheBoxShowsIt)
{
    QTemporaryDir dir;
    auto db = scratchDatabase(dir);
    db->createTable(QStringLiteral("t"), {{QStringLiteral("v"), QStringLiteral("VARCHAR(10)")}}, true, QStringLiteral("ID"));
    const QChar high(0xD83D), low(0xDE00), replacement(QChar::ReplacementCharacter);
    struct Case { const char* what; QString typed; QString stored; };
    // A high half counts as whole only when a low half follows directly. In "two high halves, then
    // a pair" the first is followed by another high half and is replaced, while the second joins
    // the low half and stays, so three units are stored as three.
    const Case cases[] = {
        {"a lone high half", QString(high), QString(replacement)},
        {"a lone low half among letters", QStringLiteral("a") + low + QStringLiteral("b"),
         QStringLiteral("a") + replacement + QStringLiteral("b")},
        {"a whole pair", QString(high) + low, QString(high) + low},
        {"two high halves, then a pair", QString(high) + high + low, QString(replacement) + high + low},
        {"plain text", QStringLiteral("Plot 7"), QStringLiteral("Plot 7")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->execute(QStringLiteral("DELETE FROM t"));
        db->execute(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {c.typed});
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT v FROM t")).toString(), c.stored);
        // Searches with the text as typed, not as stored. It matches only if a bound value goes
        // through the same replacement in a query as in an INSERT.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM t WHERE v = ?"), {c.typed}).toInt(), 1)
            << "found again by what the box holds";
    }
}
