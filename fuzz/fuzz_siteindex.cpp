// The site-index files read back into a user database: the result file
// (KALTO5_FUZZ_FILE=result), the two- and four-card environment files
// (env2, env4) and the vegetation cards (veg). One target per kind is built
// from this file.
#include "FuzzSupport.h"
#include "exchange/siteindex/CardImport.h"
#include "exchange/siteindex/EnvCardImport.h"
#include "exchange/siteindex/ResultFile.h"
#include "exchange/siteindex/VegCardImport.h"
#include "platform/db/Database.h"

#include <QFile>

namespace {

// Holds the one connection that all inputs share. It is null until LLVMFuzzerInitialize has opened
// the database.
kalto::db::DatabasePtr& UserDatabase()
{
    static kalto::db::DatabasePtr db;
    return db;
}
// ID of the project row made at start-up, into which the card imports read.
qint64 project = 0;

}  // namespace

// libFuzzer calls this once, before the first input. It copies the template database and adds one
// project with a plot P1, so that the imports find a project to work on.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    using namespace kalto;
    fuzz::StartApplication();
    const QString path = fuzz::Folder().filePath(QStringLiteral("user.mdb"));
    QFile::copy(QStringLiteral(KALTO5_SYSTEM_DIR "/template.mdb"), path);
    // QFile::copy carries over the permissions of the template, which may be read-only; the copy
    // has to be writable for the inserts below.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    UserDatabase() = db::Database::open(path);
    UserDatabase()->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName) VALUES ('Fuzz')"));
    // Read before the next INSERT, which would replace the last ID.
    project = UserDatabase()->lastInsertId();
    UserDatabase()->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (?, 'P1')"), {project});
    return 0;
}

// Nothing here resets the database between inputs, so what one import stores is there for the
// next. The input file, by contrast, is overwritten each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace kalto;
    using namespace kalto::exchange;
    db::Database& db = *UserDatabase();
    const QString file = fuzz::InputFile(data, size, "input.txt");
    const QString log = fuzz::Folder().filePath(QStringLiteral("rejects.log"));
    CardProgress progress;
    try {
        // The kind is fixed when the target is built: 0 is the result file, 1 the two-card and 2
        // the four-card layout, anything else the vegetation cards. A plain if keeps every branch
        // compiling in every target.
        if (KALTO5_FUZZ_KIND == 0) {
            CreateTmpBramtorTable(db);
            const ResultTables tables{QStringLiteral("FuzzShown"), QStringLiteral("FuzzMessages")};
            CreateResultTables(db, tables);
            (void)ReadResultFile(db, file, tables);
        } else if (KALTO5_FUZZ_KIND == 1 || KALTO5_FUZZ_KIND == 2) {
            RejectLog rejects(log, file, {QStringLiteral("PlotNumber")});
            (void)RunEnvironmentImport(db, file, KALTO5_FUZZ_KIND == 1 ? EnvLayout::TwoCard : EnvLayout::FourCard,
                                       project, rejects, progress);
        } else {
            RejectLog rejects(log, file, {QStringLiteral("PlotNumber")});
            const QString speciesLog = fuzz::Folder().filePath(QStringLiteral("species.log"));
            (void)RunVegetationImport(db, file, project, rejects, &speciesLog, progress);
        }
    } catch (const db::DbError&) {
    }
    // A DbError counts as a normal refusal of the input. Any other exception leaves the function
    // and is reported by libFuzzer as a crash.
    return 0;
}
