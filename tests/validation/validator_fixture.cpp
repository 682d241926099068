#include "validator_fixture.h"

namespace kalto::test {

void ValidatorTest::SetUp()
{
    db = install.openNewUserDatabase();
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Coast', 0)");
    project = db->lastInsertId();
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Other', 0)");
    other = db->lastInsertId();
}

qint64 ValidatorTest::insert(const QString& table, const Values& values)
{
    QStringList columns;
    QVariantList params;
    for (const auto& [column, value] : values) {
        columns << column;
        params << value;
    }
    db->execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                    .arg(table, columns.join(", "), QStringList(columns.size(), "?").join(", ")),
                params);
    return db->lastInsertId();
}

qint64 ValidatorTest::plot(const QString& number, const Values& values, bool groundInspection)
{
    Values row = values;
    row["ProjectID"] = project;
    row["PlotNumber"] = number;
    row["Orlanti"] = groundInspection ? -1 : 0;
    return insert("tblPlotData", row);
}

qint64 ValidatorTest::otherPlot(const QString& number, const Values& values)
{
    Values row = values;
    row["ProjectID"] = other;
    row["PlotNumber"] = number;
    row["Orlanti"] = 0;
    return insert("tblPlotData", row);
}

qint64 ValidatorTest::child(const QString& table, qint64 plotId, Values values)
{
    values["PlotID"] = plotId;
    return insert(table, values);
}

QStringList ValidatorTest::lines(const validation::Validator& validator, bool groundInspection)
{
    validation::ValidationRun run(*db, project, groundInspection);
    validator(run);
    return run.lines();
}

}  // namespace kalto::test
