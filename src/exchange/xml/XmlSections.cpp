#include "exchange/xml/XmlSections.h"

#include "platform/db/FieldTypes.h"

#include <QHash>
#include <functional>
#include <sqlite3.h>

#include <vector>

namespace kalto::xml {

namespace {

// A column that may become a field element.
struct Column {
    int index = 0;  // in the statement's row
    QString element;
    int engineType = db::dbText;
    WriteRule rule = WriteRule::Never;
};
using Columns = std::vector<Column>;

// A statement made once and run again for each plot.
class Query {
public:
    Query(db::Database& database, const QString& sql) : m_db(database), m_stmt(database.prepare(sql)) {}

    void run(qint64 first, qint64 second = 0)
    {
        sqlite3_reset(m_stmt.get());
        sqlite3_bind_int64(m_stmt.get(), 1, first);
        if (sqlite3_bind_parameter_count(m_stmt.get()) > 1)
            sqlite3_bind_int64(m_stmt.get(), 2, second);
    }
    bool next()
    {
        const int rc = sqlite3_step(m_stmt.get());
        if (rc == SQLITE_ROW)
            return true;
        if (rc != SQLITE_DONE)
            m_db.fail(rc);
        return false;
    }
    sqlite3_stmt* get() const { return m_stmt.get(); }

private:
    db::Database& m_db;
    db::Database::Stmt m_stmt;
};

QString columnName(sqlite3_stmt* stmt, int i) { return QString::fromUtf8(sqlite3_column_name(stmt, i)); }

// The statement's columns by their names folded to lower case (the engine
// matches column names without regard to case).
QHash<QString, int> columnIndex(sqlite3_stmt* stmt)
{
    QHash<QString, int> index;
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
        index.insert(columnName(stmt, i).toLower(), i);
    return index;
}

QHash<QString, int> engineTypes(db::Database& database, const QString& table)
{
    QHash<QString, int> types;
    for (const db::FieldInfo& f : database.fields(table))
        types.insert(f.name.toLower(), f.type);
    return types;
}

int keyColumn(sqlite3_stmt* stmt, const QString& name) { return columnIndex(stmt).value(name.toLower(), -1); }

using Prefix = QString (*)(const QString& column);
QString samePrefix(const QString& column) { return column; }

struct CatalogueList {
    Columns columns;
    int rows = 0;  // rows listed, also those naming a column the table lacks
};

// A form field list of the catalogue, matched to the statement's columns. A
// row naming a column the table lacks, or a key, is passed over.
CatalogueList catalogueList(db::Database& database, const QString& formCondition, const QString& form,
                            const QString& table, bool byField, sqlite3_stmt* stmt, Prefix prefix = samePrefix,
                            const QString& never = {})
{
    const auto rows = database.query(
        QStringLiteral("SELECT Field, \"Type\" FROM tmpObjectDefinition WHERE %1 AND \"Table\" = ? ORDER BY %2")
            .arg(formCondition, byField ? QStringLiteral("Field") : QStringLiteral("rowid")),
        {form, table});
    const QHash<QString, int> index = columnIndex(stmt);
    const QHash<QString, int> types = engineTypes(database, table);
    CatalogueList list;
    list.rows = int(rows.size());
    for (const db::Row& row : rows) {
        const QString field = row[0].toString();
        const int i = index.value(field.toLower(), -1);
        if (i < 0)
            continue;
        const QString name = columnName(stmt, i);
        if (IsKeyName(name) || name == never)
            continue;
        list.columns.push_back({i, prefix(name), types.value(name.toLower(), db::dbText), RuleOfType(row[1].toString())});
    }
    return list;
}

CatalogueList formList(db::Database& database, const QString& form, const QString& table, bool byField,
                       sqlite3_stmt* stmt, Prefix prefix = samePrefix, const QString& never = {})
{
    return catalogueList(database, QStringLiteral("Form = ?"), form, table, byField, stmt, prefix, never);
}

// Every column of the statement but the keys (and `never`), each decided by
// its engine type code.
Columns tableColumns(db::Database& database, const QString& table, sqlite3_stmt* stmt, Prefix prefix = samePrefix,
                     const QString& never = {})
{
    const QHash<QString, int> types = engineTypes(database, table);
    Columns columns;
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
        const QString name = columnName(stmt, i);
        if (IsKeyName(name) || name == never)
            continue;
        const int type = types.value(name.toLower(), db::dbText);
        columns.push_back({i, prefix(name), type, RuleOfType(QString::number(type))});
    }
    return columns;
}

QString mensurationName(const QString& column)
{
    static const QStringList prefixed = {QStringLiteral("CrownClass"), QStringLiteral("DBH"),
                                         QStringLiteral("SlopeDistance"), QStringLiteral("TreeSpp")};
    return prefixed.contains(column) ? QStringLiteral("Men_") + column : column;
}
QString wildlifeTreeName(const QString& column)
{
    return column == QLatin1String("TreeSpp") ? QStringLiteral("Tree_TreeSpp") : column;
}
QString wildPieceName(const QString& column) { return QStringLiteral("Wild_") + column; }

struct SpeciesGroup {
    const char16_t* type;
    const char* layers;
};
constexpr SpeciesGroup kSpeciesGroups[] = {
    {u"Veg_Species type='Tree'", "'1', '2', '3', 'A'"},
    {u"Veg_Species type='Shrub'", "'4', '5', 'B'"},
    {u"Veg_Species type='Herb'", "'6'"},
    {u"Veg_Species type='Moss'", "'7'"},
};

// A row element's child query with its key and its field columns.
struct RowQuery {
    std::unique_ptr<Query> query;
    Columns columns;
    int key = -1;
};

}  // namespace

struct SectionWriter::Impl {
    db::Database& db;
    XmlFile& file;
    sqlite3_stmt* plot;
    Sections sections;
    QHash<QString, int> plotTypes;

    Columns sitePlot, mensurationPlot, soilPlot, vegetationPlot, treeAttributePlot, cwdPlot, whaPlot, wildlifeGroup;
    int wildlifeGroupRows = 0;
    int totalLineLength = -1;
    int totalLineLengthType = db::dbText;

    RowQuery trees, minerals, organics, wildlifeTrees, pieces, piles, habitatList, habitatUse, management, wildPieces;
    std::unique_ptr<Query> species[4];
    int speciesType = db::dbText, layerType = db::dbText, coverType = db::dbSingle;

    Impl(db::Database& database, XmlFile& f, sqlite3_stmt* plotRow, const Sections& chosen)
        : db(database), file(f), plot(plotRow), sections(chosen)
    {
        const QString plots = QStringLiteral("tblPlotData");
        auto plotList = [&](const QString& form, const QString& never = {}) {
            return formList(db, form, plots, true, plot, samePrefix, never).columns;
        };
        auto rowQuery = [&](const QString& sql, const QString& key) {
            RowQuery q;
            q.query = std::make_unique<Query>(db, sql);
            q.key = keyColumn(q.query->get(), key);
            return q;
        };
        if (sections.site)
            sitePlot = plotList(QStringLiteral("Site"), QStringLiteral("PlotNumber"));
        if (sections.mensuration) {
            mensurationPlot = plotList(QStringLiteral("Mensuration"));
            trees = rowQuery(QStringLiteral("SELECT * FROM tblMensuration WHERE PlotID = ? ORDER BY MensurationID"),
                             QStringLiteral("MensurationID"));
            trees.columns = formList(db, QStringLiteral("Mensuration"), QStringLiteral("tblMensuration"), false,
                                     trees.query->get(), mensurationName)
                                .columns;
        }
        if (sections.soil) {
            soilPlot = plotList(QStringLiteral("Soil"));
            minerals = rowQuery(QStringLiteral("SELECT * FROM tblMineralHorizons WHERE PlotID = ? ORDER BY MinHrzID"),
                                QStringLiteral("MinHrzID"));
            minerals.columns = formList(db, QStringLiteral("Soil"), QStringLiteral("tblMineralHorizons"), false,
                                        minerals.query->get())
                                   .columns;
            organics = rowQuery(QStringLiteral("SELECT * FROM tblOrganicHorizons WHERE PlotID = ? ORDER BY OrgHrzID"),
                                QStringLiteral("OrgHrzID"));
            organics.columns = formList(db, QStringLiteral("Soil"), QStringLiteral("tblOrganicHorizons"), false,
                                        organics.query->get())
                                   .columns;
        }
        if (sections.vegetation) {
            vegetationPlot = plotList(QStringLiteral("Vegetation"));
            for (int g = 0; g < 4; ++g)
                species[g] = std::make_unique<Query>(
                    db, QStringLiteral("SELECT tblVegSpecies.Species, tblVegLayer.Layer, tblVegSpecies.Cover "
                                       "FROM tblVegLayer INNER JOIN tblVegSpecies "
                                       "ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID "
                                       "WHERE tblVegLayer.PlotID = ? AND tblVegLayer.Layer IN (%1) "
                                       "ORDER BY tblVegLayer.VegLayerID, tblVegSpecies.VegSpeciesID")
                            .arg(QLatin1String(kSpeciesGroups[g].layers)));
            const QHash<QString, int> speciesTypes = engineTypes(db, QStringLiteral("tblVegSpecies"));
            speciesType = speciesTypes.value(QStringLiteral("species"), db::dbText);
            coverType = speciesTypes.value(QStringLiteral("cover"), db::dbSingle);
            layerType = engineTypes(db, QStringLiteral("tblVegLayer")).value(QStringLiteral("layer"), db::dbText);
        }
        if (sections.treeAttributes) {
            treeAttributePlot = plotList(QStringLiteral("TreeAttributes"));
            wildlifeTrees = rowQuery(
                QStringLiteral("SELECT * FROM tblTreeAttributesWildlife WHERE PlotID = ? ORDER BY TreeAttID"),
                QStringLiteral("TreeAttID"));
            wildlifeTrees.columns = formList(db, QStringLiteral("TreeAttributes"), QStringLiteral("tblTreeAttributesWildlife"),
                                             false, wildlifeTrees.query->get(), wildlifeTreeName)
                                        .columns;
        }
        if (sections.cwd) {
            cwdPlot = catalogueList(db, QStringLiteral("Form LIKE ?"), QStringLiteral("%CWD%"), plots, true, plot).columns;
            pieces = rowQuery(
                QStringLiteral("SELECT * FROM tblCWDList WHERE PlotID = ? AND TransectNum = ? ORDER BY CwdListID"),
                QStringLiteral("CwdListID"));
            pieces.columns = tableColumns(db, QStringLiteral("tblCWDList"), pieces.query->get());
            piles = rowQuery(QStringLiteral("SELECT * FROM tblCWDPile WHERE PlotID = ? ORDER BY PileID"),
                             QStringLiteral("PileNumber"));
            piles.columns = tableColumns(db, QStringLiteral("tblCWDPile"), piles.query->get(), samePrefix,
                                         QStringLiteral("PileNumber"));
        }
        if (sections.wha) {
            whaPlot = plotList(QStringLiteral("Wildlfe"));
            const CatalogueList group = formList(db, QStringLiteral("Wildlife"), plots, true, plot);
            wildlifeGroup = group.columns;
            wildlifeGroupRows = group.rows;
            auto whaRows = [&](const QString& table, const QString& key) {
                RowQuery q = rowQuery(QStringLiteral("SELECT * FROM %1 WHERE PlotID = ? ORDER BY %2").arg(table, key), key);
                q.columns = tableColumns(db, table, q.query->get());
                return q;
            };
            habitatList = whaRows(QStringLiteral("tblWildlifeHabitatList"), QStringLiteral("WildHabListID"));
            habitatUse = whaRows(QStringLiteral("tblWildlifeHabitatUse"), QStringLiteral("WildHabUseID"));
            management = whaRows(QStringLiteral("tblWildlifeManagement"), QStringLiteral("WildHabManageID"));
            wildPieces = rowQuery(QStringLiteral("SELECT * FROM tblCWDList WHERE PlotID = ? AND TreeSpp = 'U' "
                                                 "ORDER BY PieceNumber, CwdListID"),
                                  QStringLiteral("CWDListID"));
            wildPieces.columns = tableColumns(db, QStringLiteral("tblCWDList"), wildPieces.query->get(), wildPieceName);
            totalLineLength = keyColumn(plot, QStringLiteral("TotalLineLengthObserved"));
            totalLineLengthType =
                engineTypes(db, plots).value(QStringLiteral("totallinelengthobserved"), db::dbText);
        }
    }

    void fields(const QString& indent, sqlite3_stmt* row, const Columns& columns)
    {
        for (const Column& c : columns) {
            // Null and empty text are never written, whatever the rule: most
            // of a plot's columns are, and they cost no conversion.
            const int type = sqlite3_column_type(row, c.index);
            if (c.rule == WriteRule::Never || type == SQLITE_NULL
                || (type == SQLITE_TEXT && sqlite3_column_bytes(row, c.index) == 0))
                continue;
            const QVariant value = db::columnValue(row, c.index);
            const QString text = ValueText(value, c.engineType);
            if (WriteAValue(value, text, c.rule))
                file.fieldElement(indent, c.element, text);
        }
    }

    QString keyText(const RowQuery& q) const
    {
        return q.key < 0 ? QString() : ValueText(db::columnValue(q.query->get(), q.key), db::dbLong);
    }

    // One row element per row of the query, holding the row's fields.
    void rows(RowQuery& q, qint64 plotId, const QString& indent, const QString& name, const QString& attribute,
              const std::function<QString()>& value, qint64 second = 0)
    {
        q.query->run(plotId, second);
        const QString inner = AddTab(indent);
        while (q.query->next()) {
            file.rowStart(indent, name, attribute, value());
            fields(inner, q.query->get(), q.columns);
            file.endTag(indent, name);
        }
    }
    void keyedRows(RowQuery& q, qint64 plotId, const QString& indent, const QString& name, const QString& attribute)
    {
        rows(q, plotId, indent, name, attribute, [&] { return keyText(q); });
    }

    void site(const QString& in)
    {
        file.startTag(in, u"Site_Form");
        fields(AddTab(in), plot, sitePlot);
        file.endTag(in, u"Site_Form");
    }

    void mensuration(qint64 plotId, const QString& in)
    {
        const QString inner = AddTab(in);
        file.startTag(in, u"Mensuration_Form");
        fields(inner, plot, mensurationPlot);
        keyedRows(trees, plotId, inner, QStringLiteral("Mensuration"), QStringLiteral("ID_value"));
        file.endTag(in, u"Mensuration_Form");
    }

    void soil(qint64 plotId, const QString& in)
    {
        const QString inner = AddTab(in);
        file.startTag(in, u"Soil_Form");
        fields(inner, plot, soilPlot);
        const QString horizons = QStringLiteral("Horizons");
        const QString name = QStringLiteral("name");
        rows(minerals, plotId, inner, horizons, name, [] { return QStringLiteral("Mineral"); });
        rows(organics, plotId, inner, horizons, name, [] { return QStringLiteral("Organic"); });
        file.endTag(in, u"Soil_Form");
    }

    void vegetation(qint64 plotId, const QString& in)
    {
        const QString inner = AddTab(in);
        const QString values = AddTab(inner);
        file.startTag(in, u"Vegetation_Form");
        fields(inner, plot, vegetationPlot);
        for (int g = 0; g < 4; ++g) {
            Query& q = *species[g];
            q.run(plotId);
            while (q.next()) {
                file.startTag(inner, kSpeciesGroups[g].type);
                file.valueElement(values, u"Species", ValueText(db::columnValue(q.get(), 0), speciesType));
                file.valueElement(values, u"Layer", ValueText(db::columnValue(q.get(), 1), layerType));
                file.valueElement(values, u"Cover", ValueText(db::columnValue(q.get(), 2), coverType));
                file.endTag(inner, u"Veg_Species");
            }
        }
        file.endTag(in, u"Vegetation_Form");
    }

    void treeAttributes(qint64 plotId, const QString& in)
    {
        const QString inner = AddTab(in);
        file.startTag(in, u"TreeAttributesWildlife_Form");
        fields(inner, plot, treeAttributePlot);
        keyedRows(wildlifeTrees, plotId, inner, QStringLiteral("TreeAttributesWildlife"), QStringLiteral("ID_value"));
        file.endTag(in, u"TreeAttributesWildlife_Form");
    }

    void cwd(qint64 plotId, const QString& in)
    {
        const QString inner = AddTab(in);
        file.startTag(in, u"CWD_Form");
        fields(inner, plot, cwdPlot);
        for (int transect = 1; transect <= 2; ++transect) {
            const QString number = QString::number(transect);
            rows(pieces, plotId, inner, QStringLiteral("Transect"), QStringLiteral("ID_value"), [&] { return number; },
                 transect);
        }
        rows(piles, plotId, inner, QStringLiteral("Pile"), QStringLiteral("PileNumber"), [&] {
            // The pile's number stands in the attribute, as its value text.
            return ValueText(db::columnValue(piles.query->get(), piles.key), db::dbText);
        });
        file.endTag(in, u"CWD_Form");
    }

    void wha(qint64 plotId, const QString& in)
    {
        const QString inner = AddTab(in);
        const QString id = QStringLiteral("id_Value");
        file.startTag(in, u"WHA_Form");
        fields(inner, plot, whaPlot);
        keyedRows(habitatList, plotId, inner, QStringLiteral("WHA_List"), id);
        keyedRows(habitatUse, plotId, inner, QStringLiteral("WHA_Use"), id);
        keyedRows(management, plotId, inner, QStringLiteral("WHA_Management"), id);
        if (wildlifeGroupRows > 0) {
            // The group has no row of its own, so no key to name.
            file.rowStart(inner, u"TreeAttributes_Wildlife", id, QString());
            fields(AddTab(inner), plot, wildlifeGroup);
            file.endTag(inner, u"TreeAttributes_Wildlife");
        }
        Query& q = *wildPieces.query;
        q.run(plotId);
        if (q.next()) {
            const QString pieceLevel = AddTab(inner);
            const QString fieldLevel = AddTab(pieceLevel);
            file.startTag(inner, u"CWD_Wildlife");
            if (totalLineLength >= 0) {
                // Written whenever it has a text, 0 included.
                const QString total = ValueText(db::columnValue(plot, totalLineLength), totalLineLengthType);
                if (!total.isEmpty())
                    file.fieldElement(pieceLevel, u"Wild_Total_Line_Length_Observed", total);
            }
            do {
                file.rowStart(pieceLevel, u"CWD_Wild", id, keyText(wildPieces));
                fields(fieldLevel, q.get(), wildPieces.columns);
                file.endTag(pieceLevel, u"CWD_Wild");
            } while (q.next());
            file.endTag(inner, u"CWD_Wildlife");
        }
        file.endTag(in, u"WHA_Form");
    }
};

SectionWriter::SectionWriter(db::Database& db, XmlFile& file, sqlite3_stmt* plotRow, const Sections& sections)
    : d(std::make_unique<Impl>(db, file, plotRow, sections))
{
}

SectionWriter::~SectionWriter() = default;

void SectionWriter::writePlot(qint64 plotId, const QString& indent)
{
    if (d->sections.site)
        d->site(indent);
    if (d->sections.mensuration)
        d->mensuration(plotId, indent);
    if (d->sections.soil)
        d->soil(plotId, indent);
    if (d->sections.vegetation)
        d->vegetation(plotId, indent);
    if (d->sections.treeAttributes)
        d->treeAttributes(plotId, indent);
    if (d->sections.cwd)
        d->cwd(plotId, indent);
    if (d->sections.wha)
        d->wha(plotId, indent);
}

}  // namespace kalto::xml
