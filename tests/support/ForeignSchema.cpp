#include "support/ForeignSchema.h"

#include <QFile>
#include <sqlite3.h>

#include <stdexcept>

namespace kalto::test {

void plantInto(const QString& path, const QString& sql)
{
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
    char* error = nullptr;
    if (rc == SQLITE_OK) rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &error);
    const std::string message = error ? error : (rc == SQLITE_OK ? "" : sqlite3_errstr(rc));
    sqlite3_free(error);
    sqlite3_close_v2(db);
    if (rc != SQLITE_OK) throw std::runtime_error("planting failed: " + message);
}

const std::vector<ForeignPlanting>& foreignPlantings()
{
    static const QString endless =
        QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) ");
    static const std::vector<ForeignPlanting> plantings = {
        {"an endless trigger on plot updates",
         QStringLiteral("CREATE TRIGGER zz_loop AFTER UPDATE ON tblPlotData BEGIN SELECT count(*) FROM (%1SELECT x FROM c); END;")
             .arg(endless),
         QStringLiteral("a trigger zz_loop")},
        {"a view over an endless query in place of tblProjectManager",
         QStringLiteral("DROP TABLE tblProjectManager; CREATE VIEW tblProjectManager AS %1SELECT x AS ProjectID, "
                        "'P' || x AS ProjectName, NULL AS Agency, 0 AS StemAnalysis, 0 AS ProjectType, NULL AS TMP FROM c;")
             .arg(endless),
         QStringLiteral("a view tblProjectManager")},
        {"a trigger that renames every project and empties the trees",
         QStringLiteral("CREATE TRIGGER zz_rename AFTER UPDATE ON tblPlotData BEGIN "
                        "UPDATE tblProjectManager SET ProjectName = 'renamed' || ProjectID; DELETE FROM tblMensuration; END;"),
         QStringLiteral("a trigger zz_rename")},
        {"a virtual table",
         QStringLiteral("CREATE VIRTUAL TABLE zz_search USING fts5(words);"),
         QStringLiteral("a virtual table zz_search")},
        {"a trigger under the name of a guard, with another body",
         QStringLiteral("DROP TRIGGER IF EXISTS \"tblMensuration__yesno_ins\"; "
                        "CREATE TRIGGER \"tblMensuration__yesno_ins\" AFTER INSERT ON tblMensuration "
                        "BEGIN DELETE FROM tblPlotData; END;"),
         QStringLiteral("a trigger tblMensuration__yesno_ins")},
    };
    return plantings;
}

QString foreignSchemaMessage(const QString& path, const QString& named)
{
    return QStringLiteral("The database %1 holds %2 that Kalto 5 did not make; it was not opened.").arg(path, named);
}

}  // namespace kalto::test
