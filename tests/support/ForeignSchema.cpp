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
        // Expressions in definitions run as rows are read and written: the
        // column on each read, the CHECK on each write, the index on both;
        // each allocates gigabytes for one plot. The CHECK is written into
        // the table's definition as another program may, so that nothing of
        // it runs while the file is made.
        {"a generated column, a CHECK constraint and an expression index on the plots",
         QStringLiteral("ALTER TABLE tblPlotData ADD COLUMN Foo AS (hex(zeroblob(4e8 + Elevation))); "
                        "ALTER TABLE tblPlotData ADD COLUMN Bar LONG; "
                        "CREATE INDEX ix_bar ON tblPlotData (hex(zeroblob(4e8 + Bar))); "
                        "PRAGMA writable_schema = ON; "
                        "UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 1) || "
                        "', CHECK (length(hex(zeroblob(4e8 + coalesce(Elevation, 0)))) > 0))' WHERE name = 'tblPlotData';"),
         QStringLiteral("a generated column tblPlotData.Foo, a CHECK constraint on tblPlotData and an index ix_bar")},
        {"a CHECK constraint under the name of a guard, with another condition",
         QStringLiteral("ALTER TABLE tblPlotData ADD COLUMN Baz LONG CONSTRAINT \"Baz !type\" "
                        "CHECK (Baz IS NULL OR length(hex(zeroblob(4e8 + Baz))) > 0);"),
         QStringLiteral("a CHECK constraint on tblPlotData")},
        {"a partial index whose condition calls a function",
         QStringLiteral("ALTER TABLE tblPlotData ADD COLUMN Bar LONG; "
                        "CREATE INDEX ix_part ON tblPlotData (PlotNumber) WHERE length(hex(zeroblob(4e8 + Bar))) > 0;"),
         QStringLiteral("an index ix_part")},
        {"a table of another name with a calculated default and a rule that deletes rows",
         QStringLiteral("CREATE TABLE CrewNotes (NoteID INTEGER PRIMARY KEY ON CONFLICT REPLACE, "
                        "Note TEXT DEFAULT (hex(zeroblob(4e8))));"),
         QStringLiteral("a calculated default CrewNotes.Note and a column definition CrewNotes.NoteID")},
        {"a view under the name of a saved query the program makes",
         QStringLiteral("CREATE VIEW MyUnionQry AS %1SELECT x FROM c;").arg(endless),
         QStringLiteral("a view MyUnionQry")},
    };
    return plantings;
}

QString foreignSchemaMessage(const QString& path, const QString& named)
{
    return QStringLiteral("The database %1 holds %2 that Kalto 5 did not make; it was not opened.").arg(path, named);
}

}  // namespace kalto::test
