#pragma once
// Projects whose plots hold a row in every table below them, with a value in
// every column, and a way to read a project back without its keys, so that a
// copy can be compared with its source.
#include "platform/db/Database.h"

#include <QStringList>
#include <QVariantMap>

#include <functional>

namespace kalto::test {

// The tables that hang off a plot, as the schema has them.
inline const QStringList kPlotChildTables = {
    "tblCWDList",         "tblCWDPile",           "tblMensuration",         "tblMineralHorizons",
    "tblOrganicHorizons", "tblTreeAttributesWildlife", "tblWildlifeHabitatList", "tblWildlifeHabitatUse",
    "tblWildlifeManagement",
};

// A value the column's type takes, different for each seed.
inline QVariant sampleValue(const db::FieldInfo& f, int seed)
{
    switch (f.type) {
    case db::dbBoolean: return seed % 2 ? -1 : 0;
    case db::dbByte: return seed % 250;
    case db::dbInteger:
    case db::dbLong:
    case db::dbCurrency: return seed;
    case db::dbSingle: return seed + 0.5;
    case db::dbDouble: return seed + 0.25;
    case db::dbDate: return QStringLiteral("2020-01-%1").arg(seed % 28 + 1, 2, 10, QLatin1Char('0'));
    case db::dbMemo: return QStringLiteral("notes of %1, O'Neil's").arg(seed);
    case db::dbLongBinary: return QVariant();
    default: {
        const QString text = QStringLiteral("%1%2").arg(QChar(u'a' + seed % 26)).arg(seed);
        return f.size > 0 ? text.left(f.size) : text;
    }
    }
}

// A row with every column but the key filled from `seed`; `set` overrides.
inline qint64 insertRow(db::Database& db, const QString& table, const QVariantMap& set, int seed)
{
    QStringList names, marks;
    QVariantList values;
    int n = 0;
    for (const db::FieldInfo& f : db.fields(table)) {
        if (f.primaryKey)
            continue;
        names << db::Database::quoteName(f.name);
        marks << QStringLiteral("?");
        QVariant value = sampleValue(f, seed + n++);
        for (auto it = set.begin(); it != set.end(); ++it)
            if (it.key().compare(f.name, Qt::CaseInsensitive) == 0)
                value = it.value();
        values << value;
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(db::Database::quoteName(table), names.join(", "), marks.join(", ")),
               values);
    return db.lastInsertId();
}

inline qint64 addProject(db::Database& db, const QString& name, int type = 0, bool stemAnalysis = false,
                         const QVariant& date = QVariant())
{
    db.execute("INSERT INTO tblProjectManager (ProjectName, ProjectType, StemAnalysis, ProjectDate) VALUES (?, ?, ?, ?)",
               {name, type, stemAnalysis, date});
    return db.lastInsertId();
}

inline void addValidation(db::Database& db, qint64 project, const QString& form, int status)
{
    db.execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, ?)", {project, form, status});
}

// A plot with a row in each plot child table and a vegetation chain of two
// layers, each with two species, each with two attributes. Its TMP holds a
// stale value, as a copy leaves it.
// `fields` sets plot columns of its own.
inline qint64 addPlot(db::Database& db, qint64 project, const QString& number, bool ground, int seed,
                      QVariantMap fields = {})
{
    fields["ProjectID"] = project;
    fields["PlotNumber"] = number;
    fields["Orlanti"] = ground ? -1 : 0;
    fields["TMP"] = 1;
    const qint64 plot = insertRow(db, "tblPlotData", fields, seed);
    for (const QString& table : kPlotChildTables)
        insertRow(db, table, {{"PlotID", plot}}, seed + 1);
    for (int l = 0; l < 2; ++l) {
        const qint64 layer = insertRow(db, "tblVegLayer", {{"PlotID", plot}, {"TMP", 1}}, seed + 10 * l);
        for (int s = 0; s < 2; ++s) {
            const qint64 species =
                insertRow(db, "tblVegSpecies", {{"VegLayerID", layer}, {"TMP", 1}}, seed + 10 * l + 3 * s);
            for (int a = 0; a < 2; ++a)
                insertRow(db, "tblVegExtraInfo", {{"VegSpeciesID", species}}, seed + 10 * l + 3 * s + a);
        }
    }
    return plot;
}

// A row's values but its keys and TMP, as text.
inline QString rowText(const db::Row& row, const QStringList& skip)
{
    QStringList parts;
    for (int i = 0; i < row.size(); ++i) {
        const QString name = row.names()[i];
        if (skip.contains(name, Qt::CaseInsensitive))
            continue;
        parts << name + "=" + (row[i].isNull() ? QStringLiteral("<null>") : row[i].toString());
    }
    return parts.join(";");
}

inline QString keyOf(db::Database& db, const QString& table)
{
    for (const db::FieldInfo& f : db.fields(table))
        if (f.primaryKey)
            return f.name;
    return {};
}

// Rows of `table` whose `column` is `value`, each as rowText, sorted.
inline QStringList childTexts(db::Database& db, const QString& table, const QString& column, const QVariant& value,
                              const std::function<QString(const db::Row&)>& below = {})
{
    QStringList texts;
    const QString key = keyOf(db, table);
    for (const db::Row& row :
         db.query(QStringLiteral("SELECT * FROM %1 WHERE %2 = ?").arg(table, column), {value})) {
        QString text = rowText(row, {key, column, "TMP"});
        if (below)
            text += " {" + below(row) + "}";
        texts << text;
    }
    texts.sort();
    return texts;
}

// Everything a plot holds, without keys: its row, its child rows and its
// vegetation chain.
inline QString plotContent(db::Database& db, qint64 plot)
{
    QStringList parts;
    const auto row = db.query("SELECT * FROM tblPlotData WHERE PlotID = ?", {plot});
    if (row.empty())
        return {};
    parts << rowText(row.front(), {"PlotID", "ProjectID", "TMP"});
    for (const QString& table : kPlotChildTables)
        parts << table + ": " + childTexts(db, table, "PlotID", plot).join(" | ");
    parts << "veg: " + childTexts(db, "tblVegLayer", "PlotID", plot, [&](const db::Row& layer) {
                           return childTexts(db, "tblVegSpecies", "VegLayerID", layer.value("VegLayerID"),
                                             [&](const db::Row& species) {
                                                 return childTexts(db, "tblVegExtraInfo", "VegSpeciesID",
                                                                   species.value("VegSpeciesID"))
                                                     .join(" | ");
                                             })
                               .join(" | ");
                       }).join(" | ");
    return parts.join("\n");
}

// The content of a project's plots, one text per plot, sorted; `numbers`
// limits it to those plot numbers (empty: all).
inline QStringList projectContent(db::Database& db, qint64 project, const QStringList& numbers = {})
{
    QStringList plots;
    for (const db::Row& row : db.query("SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = ?", {project}))
        if (numbers.isEmpty() || numbers.contains(row[1].toString()))
            plots << plotContent(db, row[0].toLongLong());
    plots.sort();
    return plots;
}

}  // namespace kalto::test
