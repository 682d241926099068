// Loading every code list and the species selections at start-up, from the
// shipped system database and from one whose list tables are 32 times as
// long (headroom for a grown installation).
#include "shell/CodeLists.h"
#include "shell/Globals.h"
#include "shell/SpeciesLists.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// Benchmarks work on this copy, so rows added to it never reach the shipped file. QFile::copy
// carries the source's permissions over, so a read-only original would give a copy that can't be
// grown; hence the owner's write permission. The path holds only while `dir` lives.
QString copyShipped(const QTemporaryDir& dir, const QString& name)
{
    const QString sys = QStringLiteral(KALTO5_SYSTEM_DIR);
    const QString path = dir.filePath(name);
    QFile::copy(sys + QStringLiteral("/system.mdb"), path);
    QFile(path).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return path;
}

// Each pass inserts the table's rows into itself, so five passes make 10 rows 320. Autoincrement
// columns are left out so that SQLite numbers the copies itself instead of meeting duplicate keys.
void doubleRows(Database& db, const QString& table, int times)
{
    QStringList columns;
    for (const FieldInfo& f : db.fields(table))
        if (!f.autoIncrement) columns << Database::quoteName(f.name);
    const QString list = columns.join(QStringLiteral(", "));
    for (int i = 0; i < times; ++i)
        db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %1").arg(table, list));
}

void run(benchmark::State& state, const QString& path)
{
    Database::setSystemDatabasePath(path);
    gSystemDatabasePath = path;
    gSystemDatabase = Database::open(path);
    // Only the loads are timed; opening the database stays outside, and the counters below
    // describe what the last load left.
    for (auto _ : state) LoadDropDownLists();
    int entries = 0;
    for (const CodeListDescription& d : codeListDescriptions()) entries += int(d.list->size());
    state.counters["entries"] = entries;
    state.counters["species"] = gTreeShrubSpecies->recordCount() + gHerbSpecies->recordCount() + gMossSpecies->recordCount();
    // These globals outlive the caller's temporary folder, so they are released before it goes:
    // the recordsets first, then the database.
    gTreeShrubSpecies.reset();
    gHerbSpecies.reset();
    gMossSpecies.reset();
    gSystemDatabase.reset();
    Database::setSystemDatabasePath(QString());
}

void BM_LoadDropDownListsShipped(benchmark::State& state)
{
    QTemporaryDir dir;
    run(state, copyShipped(dir, QStringLiteral("system.mdb")));
}
BENCHMARK(BM_LoadDropDownListsShipped)->Unit(benchmark::kMillisecond);

// Species grow by less than the other tables when codes are long, since a code of eight characters
// is no longer copied: ABC can reach 32 rows, ABCDEF only 16.
void BM_LoadDropDownListsThirtyTwoTimes(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = copyShipped(dir, QStringLiteral("system.mdb"));
    {
        // The inner block drops this handle before `run` opens the same file.
        Database::setSystemDatabasePath(path);
        auto db = Database::open(path);
        for (const char* t : {"USysTableOfListsEnv", "USysTableOfListsSoil", "USysTableOfListsWild", "USysTableOfListsMen",
                              "USysWildlifeCode", "USysMapUnitList"})
            doubleRows(*db, QString::fromLatin1(t), 5);
        // Species codes are unique: add renamed copies.
        for (int i = 0; i < 5; ++i)
            db->execute(QStringLiteral("INSERT INTO USysAllSpecs (Code, LatinName, CommonName, Lifeform, UserAdded)"
                                       " SELECT substr(Code || '%1', 1, 8) || '', LatinName, CommonName, Lifeform, UserAdded"
                                       " FROM USysAllSpecs WHERE length(Code) < 8 AND substr(Code || '%1', 1, 8) NOT IN"
                                       " (SELECT Code FROM USysAllSpecs)").arg(i));
    }
    run(state, path);
}
BENCHMARK(BM_LoadDropDownListsThirtyTwoTimes)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Takes the library's own flags out of argv, so it must precede the run for a filter to count.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
