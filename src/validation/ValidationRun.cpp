#include "validation/ValidationRun.h"

#include "projects/PlotChoices.h"

#include <map>
#include <memory>

namespace kalto::validation {

namespace {

struct KeyLess {
    bool operator()(const QString& a, const QString& b) const { return a.compare(b, Qt::CaseInsensitive) < 0; }
};

std::map<QString, Validator, KeyLess>& validators()
{
    static std::map<QString, Validator, KeyLess> registry;
    return registry;
}

QString qualified(const QString& table, const QString& column)
{
    return table + u'.' + column;
}

}  // namespace

QString CodeCheckSql(const CodeCheck& check)
{
    const QString plots = QStringLiteral("tblPlotData");
    const QString coded = qualified(check.table, check.column);
    const QString code = qualified(check.listTable, check.listColumn);
    const bool child = check.table.compare(plots, Qt::CaseInsensitive) != 0;
    const bool childColumn = child && !check.childColumn.isEmpty();

    QString sql = QStringLiteral("SELECT tblPlotData.PlotNumber, ");
    if (childColumn && check.childColumn.compare(check.column, Qt::CaseInsensitive) != 0)
        sql += qualified(check.table, check.childColumn) + QStringLiteral(", ");
    sql += coded + QStringLiteral(" FROM ");
    if (child)
        sql += QStringLiteral("tblPlotData INNER JOIN %1 ON tblPlotData.PlotID = %1.PlotID").arg(check.table);
    else
        sql += plots;
    sql += QStringLiteral(" WHERE tblPlotData.ProjectID = ? AND %1 IS NOT NULL").arg(coded);
    if (check.skipEmpty)
        sql += QStringLiteral(" AND %1 <> ''").arg(coded);
    // "Found in no row of the list" as a set test: the list is read once,
    // not once per row of the project.
    QString listed = QStringLiteral("SELECT %1 FROM %2 WHERE %1 IS NOT NULL").arg(code, check.listTable);
    if (!check.listFilled.isEmpty())
        listed += QStringLiteral(" AND %1 IS NOT NULL").arg(qualified(check.listTable, check.listFilled));
    sql += QStringLiteral(" AND tblPlotData.Orlanti = ? AND %1 NOT IN (%2)").arg(coded, listed);
    if (check.sorted) {
        sql += QStringLiteral(" ORDER BY tblPlotData.PlotNumber");
        if (childColumn)
            sql += QStringLiteral(", ") + qualified(check.table, check.childColumn);
    }
    return sql;
}

QString LineText(const QVariant& value)
{
    return value.isValid() && !value.isNull() ? value.toString() : QString();
}

ValidationRun::ValidationRun(db::Database& database, qint64 projectId, bool groundInspection)
    : m_database(database), m_projectId(projectId), m_groundInspection(groundInspection)
{
}

std::vector<db::Row> ValidationRun::select(const QString& sql)
{
    return select(sql, {m_projectId, plotFlag()});
}

std::vector<db::Row> ValidationRun::select(const QString& sql, const QVariantList& params)
{
    m_statements.push_back({sql, params});
    std::vector<db::Row> rows = m_database.query(sql, params);
    nameTwinsByPlace(rows);
    return rows;
}

void ValidationRun::nameTwinsByPlace(std::vector<db::Row>& rows)
{
    if (rows.empty() || rows.front().names().value(0).compare(u"PlotNumber", Qt::CaseInsensitive) != 0)
        return;
    // The commas of a line part its columns in the results grid: the words
    // of one kind's twins hold none.
    if (!m_twinsShown)
        m_twinsShown = TwinNumbersByPlace(m_database, m_projectId, m_groundInspection);
    if (m_twinsShown->isEmpty())
        return;
    const auto names = std::make_shared<const QStringList>(rows.front().names());
    for (db::Row& row : rows) {
        const QVariant& number = row[0];
        if (number.isNull())
            continue;
        const auto it = m_twinsShown->constFind(number.toString());
        if (it == m_twinsShown->constEnd())
            continue;
        QVariantList values = row.values();
        values[0] = *it;
        row = db::Row(names, std::move(values));
    }
}

void ValidationRun::recreateQuery(const QString& name, const QString& selectSql)
{
    m_database.dropQuery(name);
    // TEMP whatever it reads: a run changes nothing in the user's file.
    const QString create = QStringLiteral("CREATE TEMP VIEW %1 AS %2").arg(db::Database::quoteName(name), selectSql);
    m_statements.push_back({QStringLiteral("DROP VIEW IF EXISTS temp.") + db::Database::quoteName(name), {}});
    m_statements.push_back({create, {}});
    m_database.execute(create);
}

void ValidationRun::checkCodes(const CodeCheck& check, const std::function<QString(const db::Row&)>& line)
{
    for (const db::Row& row : select(CodeCheckSql(check)))
        addLine(line(row));
}

void RegisterValidator(const QString& formKey, Validator validator)
{
    validators()[formKey] = std::move(validator);
}

void UnregisterValidator(const QString& formKey)
{
    validators().erase(formKey);
}

bool HasValidator(const QString& formKey)
{
    const auto it = validators().find(formKey);
    return it != validators().end() && it->second;
}

QStringList ValidatorKeysFor(const QString& formKey)
{
    if (formKey.compare(u"Orlanti", Qt::CaseInsensitive) == 0)
        return {"Site", "Vegetation", "Soil", "Mensuration", "CWD", "Wildlife", "TreeAttributesForWildlife"};
    return {formKey};
}

QStringList MissingValidators(const QString& formKey)
{
    QStringList missing;
    for (const QString& key : ValidatorKeysFor(formKey))
        if (!HasValidator(key))
            missing << key;
    return missing;
}

QStringList RunValidation(db::Database& database, qint64 projectId, const QString& formKey)
{
    const bool groundInspection = formKey.compare(u"Orlanti", Qt::CaseInsensitive) == 0;
    ValidationRun run(database, projectId, groundInspection);
    for (const QString& key : ValidatorKeysFor(formKey)) {
        const auto it = validators().find(key);
        if (it != validators().end() && it->second)
            it->second(run);
    }
    return run.lines();
}

}  // namespace kalto::validation
