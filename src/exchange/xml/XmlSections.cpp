/*
 * Writes the chosen form sections of one plot after another as lines of XML, straight from SQLite
 * rows. Construction does the preparation: it matches the field catalogue or the table definitions
 * to statement columns, encodes the tags and opens one ordered cursor per child query, already
 * standing on its first row. Each writePlot() then takes plot fields from the caller's plot
 * statement and child rows from those cursors. The cursors only move forward, so plots must come
 * in ascending key order, once each, with the plot statement standing on the row of the key passed
 * in. Output goes to the shared XmlFile in call order.
 */
#include "exchange/xml/XmlSections.h"

#include "platform/db/FieldTypes.h"

#include <QHash>
#include <cstring>
#include <sqlite3.h>

#include <vector>

namespace kalto::xml {

namespace {

// A column that may become a field element.
struct Column {
    // Valid only for the statement the list was built from, or for one with the same column order.
    int index = 0;  // in the statement's row
    QString element;
    // Engine type code handed to ValueText() when a value needs the general conversion; text is
    // assumed for a column the table definition does not list.
    int engineType = db::dbText;
    // Decides in fields() whether a value gives a line at all; Never skips the column before
    // SQLite is asked for anything.
    WriteRule rule = WriteRule::Never;
    QByteArray start;  // "<element value='", encoded
};
using Columns = std::vector<Column>;

// A child table read in one ordered pass over the project's plots: its rows
// come in plot key order and each plot takes those that are its own. The
// same rows in the same order as a statement run per plot, for less work.
class Pass {
public:
    // Only prepares the statement. Column names can be read from here on, which lets the caller
    // look up the plot column before start() reads a row.
    Pass(db::Database& database, const QString& sql) : m_db(database), m_stmt(database.prepare(sql)) {}

    // Binds the project and reads the first row; `plotColumn` holds the
    // row's plot key.
    void start(qint64 projectId, int plotColumn)
    {
        // Parameter 1 is the ?1 inside kOfProject, so the SQL given to a Pass has to contain that
        // condition.
        sqlite3_bind_int64(m_stmt.get(), 1, projectId);
        m_plot = plotColumn;
        // One row is always read ahead: at() judges the current row without consuming it.
        next();
    }
    // Whether the current row is one of plot `plotId`'s, passing over the
    // rows of plots before it (plots not exported).
    bool at(qint64 plotId)
    {
        // Relies on the rows being sorted by plot key. With rows of plots 3, 3, 5 and 9, at(5)
        // steps over both rows of 3 and answers true; at(7) after that drops the row of 5, stops
        // at 9 and answers false. Rows passed over cannot be reached again, so asking for a
        // smaller key later finds nothing.
        while (m_row && sqlite3_column_int64(m_stmt.get(), m_plot) < plotId)
            next();
        return m_row && sqlite3_column_int64(m_stmt.get(), m_plot) == plotId;
    }
    // Moves to the following row. Callers use it only after at() has said true, so a finished
    // statement is not stepped again, which in SQLite would start it over.
    void next()
    {
        const int rc = sqlite3_step(m_stmt.get());
        m_row = rc == SQLITE_ROW;
        // The end of the rows is a normal outcome; any other code is an error and goes to the
        // database's own failure handling, with m_row already false.
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            m_db.fail(rc);
    }
    sqlite3_stmt* get() const { return m_stmt.get(); }

private:
    // A reference, kept for reporting step errors: the database must outlive the pass.
    db::Database& m_db;
    db::Database::Stmt m_stmt;
    int m_plot = 0;
    // False before start() and after the last row or an error; at() tests it first, so no column
    // is read without a row.
    bool m_row = false;
};

// The condition that keeps a child table's rows to the project's plots.
const QString kOfProject = QStringLiteral("PlotID IN (SELECT PlotID FROM tblPlotData WHERE ProjectID = ?1)");

QString columnName(sqlite3_stmt* stmt, int i) { return QString::fromUtf8(sqlite3_column_name(stmt, i)); }

// The statement's columns by their names folded to lower case (the engine
// matches column names without regard to case).
QHash<QString, int> columnIndex(sqlite3_stmt* stmt)
{
    // If two columns fold to the same name, the later one wins, since insert() replaces.
    QHash<QString, int> index;
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i)
        index.insert(columnName(stmt, i).toLower(), i);
    return index;
}

// Type codes from the table definition, keyed by lower-case column name to match columnIndex().
// Look-ups must fold their key too.
QHash<QString, int> engineTypes(db::Database& database, const QString& table)
{
    QHash<QString, int> types;
    for (const db::FieldInfo& f : database.fields(table))
        types.insert(f.name.toLower(), f.type);
    return types;
}

// Gives -1 when the statement has no such column; callers test for that before reading a key.
int keyColumn(sqlite3_stmt* stmt, const QString& name) { return columnIndex(stmt).value(name.toLower(), -1); }

using Prefix = QString (*)(const QString& column);
// The default naming: the element is called exactly as the column.
QString samePrefix(const QString& column) { return column; }

// The row count is kept apart from the columns because wha() writes its group element when the
// catalogue lists anything, even if no listed name matched.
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
    // The condition carries the first placeholder and is bound to `form`; the second is bound to
    // `table`. Sorting by Field gives alphabetical elements, sorting by rowid keeps the order in
    // which the catalogue rows were stored.
    const auto rows = database.query(
        QStringLiteral("SELECT Field, \"Type\" FROM tmpObjectDefinition WHERE %1 AND \"Table\" = ? ORDER BY %2")
            .arg(formCondition, byField ? QStringLiteral("Field") : QStringLiteral("rowid")),
        {form, table});
    const QHash<QString, int> index = columnIndex(stmt);
    const QHash<QString, int> types = engineTypes(database, table);
    CatalogueList list;
    // Counted before any filtering, so it can exceed the number of columns kept.
    list.rows = int(rows.size());
    for (const db::Row& row : rows) {
        const QString field = row[0].toString();
        const int i = index.value(field.toLower(), -1);
        if (i < 0)
            continue;
        // The statement's spelling is used from here on, not the catalogue's: a catalogue entry
        // "dbh" for a column DBH gives the element DBH. The comparison with `never` and the prefix
        // functions are case sensitive and depend on this.
        const QString name = columnName(stmt, i);
        if (IsKeyName(name) || name == never)
            continue;
        const QString element = prefix(name);
        // The write rule comes from the catalogue's Type text, while the engine type comes from
        // the table itself; the two are independent. The start tag stops after the opening quote
        // so that the value can be appended directly.
        list.columns.push_back({i, element, types.value(name.toLower(), db::dbText), RuleOfType(row[1].toString()),
                                Encoded(QLatin1Char('<') + element + QLatin1String(" value='"))});
    }
    return list;
}

// The usual case of catalogueList(): one form matched by its exact name.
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
    // No catalogue is consulted here, so the elements follow the order of the statement's columns.
    const QHash<QString, int> types = engineTypes(database, table);
    Columns columns;
    for (int i = 0, n = sqlite3_column_count(stmt); i < n; ++i) {
        const QString name = columnName(stmt, i);
        if (IsKeyName(name) || name == never)
            continue;
        const int type = types.value(name.toLower(), db::dbText);
        const QString element = prefix(name);
        // RuleOfType() takes text, as the catalogue stores it, so the numeric type code is turned
        // into its digits first.
        columns.push_back({i, element, type, RuleOfType(QString::number(type)),
                           Encoded(QLatin1Char('<') + element + QLatin1String(" value='"))});
    }
    return columns;
}

// Four column names get "Men_" in front, so DBH becomes Men_DBH; others pass unchanged. The match
// is case sensitive.
QString mensurationName(const QString& column)
{
    static const QStringList prefixed = {QStringLiteral("CrownClass"), QStringLiteral("DBH"),
                                         QStringLiteral("SlopeDistance"), QStringLiteral("TreeSpp")};
    return prefixed.contains(column) ? QStringLiteral("Men_") + column : column;
}
// Renames the one column TreeSpp and leaves the others alone.
QString wildlifeTreeName(const QString& column)
{
    return column == QLatin1String("TreeSpp") ? QStringLiteral("Tree_TreeSpp") : column;
}
// Prefixes every column, so TreeSpp becomes Wild_TreeSpp.
QString wildPieceName(const QString& column) { return QStringLiteral("Wild_") + column; }

// One kind of species element and the layers that belong to it. `type` is the tag's text including
// its attribute, `layers` is a ready SQL list pasted into an IN clause, so its entries need their
// quotes.
struct SpeciesGroup {
    const char16_t* type;
    const char* layers;
};
// The array order is the order of the groups within a plot. A row with layer '5' becomes a Shrub;
// a layer in none of the lists is not written. The constructor, encodeTags() and vegetation() loop
// to a literal 4, so a new group means changing those loops and the arrays of size 4 as well.
constexpr SpeciesGroup kSpeciesGroups[] = {
    {u"Veg_Species type='Tree'", "'1', '2', '3', 'A'"},
    {u"Veg_Species type='Shrub'", "'4', '5', 'B'"},
    {u"Veg_Species type='Herb'", "'6'"},
    {u"Veg_Species type='Moss'", "'7'"},
};

// A row element's child query with its key and its field columns.
struct RowQuery {
    // Null while the section is not chosen; only the methods of chosen sections may dereference
    // it.
    std::unique_ptr<Pass> query;
    Columns columns;
    // Index of the column shown in the row element's attribute, or -1 if the table lacks it, in
    // which case the attribute stays empty.
    int key = -1;
};

// A row element's tags at its level, encoded once: the start up to its
// attribute's value, and the end tag's line.
struct RowTags {
    QByteArray start;  // indent<name attribute='
    QByteArray end;    // indent</name>
    QString attribute;
};

// The start is left open after the quote: rowStart() writes it, the caller appends the attribute's
// value, and rowStartEnd() closes the tag.
RowTags rowTags(const QString& indent, const QString& name, const QString& attribute)
{
    return {Encoded(indent + QLatin1Char('<') + name + QLatin1Char(' ') + attribute + QLatin1String("='")),
            Encoded(indent + QLatin1String("</") + name + QLatin1Char('>')), attribute};
}

// A section's start and end lines, "<name>" and "</name>".
struct SectionTags {
    QByteArray start, end;
};

// Both tags carry their indent, so each can be written as a whole line.
SectionTags sectionTags(const QString& indent, const QString& name)
{
    return {Encoded(indent + QLatin1Char('<') + name + QLatin1Char('>')),
            Encoded(indent + QLatin1String("</") + name + QLatin1Char('>'))};
}

// Whether a memo's ASCII bytes hold more than blanks (the characters
// QString::trimmed() takes away); a byte of any other character is no blank.
bool asciiNonBlank(const char* text, int size)
{
    // Blanks are the space and bytes 9 to 13. "  a" gives true at the third byte. A no-break space
    // in UTF-8 is two bytes above 0x7F and gives false, which here means undecided rather than
    // blank; fields() then asks ascii() to tell the cases apart.
    for (int i = 0; i < size; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80 && c != ' ' && (c < '\t' || c > '\r'))
            return true;
    }
    return false;
}

// True for empty text too, though fields() has dealt with that before it asks.
bool ascii(const char* text, int size)
{
    for (int i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// The text of a fraction and whether its field is written, as ValueText()
// and WriteAValue() decide, worked out once per value met: the general
// conversion costs more than the rest of the line, and a project's
// fractions repeat (covers, diameters, lengths). Each slot holds the last
// value that fell in it.
class FractionTexts {
public:
    struct Text {
        quint64 bits = 0;
        // No real type code is expected to be -1, so an unused slot does not pass for a stored
        // 0.0, whose bits are also zero.
        int engineType = -1;
        WriteRule rule = WriteRule::Never;
        // Whether fields() should give the value a line; value() ignores it and takes the text
        // alone.
        bool written = false;
        QString text;
    };

    // The reference points into the slot table: use it before the next call, which may overwrite
    // the same slot.
    const Text& of(double number, int engineType, WriteRule rule)
    {
        quint64 bits;
        // Comparing bits instead of numbers keeps 0.0 and -0.0 apart and lets a NaN match itself.
        std::memcpy(&bits, &number, sizeof bits);
        // Shifting a 64-bit product right by 54 leaves its top 10 bits, a slot from 0 to 1023. The
        // shift and the table size of 1 << 10 must change together, or the index runs past the
        // table.
        const size_t slot = size_t(((bits ^ (quint64(engineType) << 3) ^ quint64(rule)) * 0x9E3779B97F4A7C15ull) >> 54);
        Text& t = m_slots[slot];
        // Different values can share a slot, so the whole key is compared. On a mismatch the slot
        // is worked out anew and the earlier entry is lost, which costs time but never gives a
        // wrong text.
        if (t.bits != bits || t.engineType != engineType || t.rule != rule) {
            const QVariant value(number);
            t.text = ValueText(value, engineType);
            t.written = WriteAValue(value, t.text, rule);
            t.bits = bits;
            t.engineType = engineType;
            t.rule = rule;
        }
        return t;
    }

private:
    // Fixed at 1024 slots, so memory does not grow with the number of distinct values.
    std::vector<Text> m_slots = std::vector<Text>(size_t(1) << 10);
};

}  // namespace

// Holds everything prepared once per export. The database, the file and the plot statement belong
// to the caller and must outlive it.
struct SectionWriter::Impl {
    db::Database& db;
    XmlFile& file;
    // Not stepped or finalized here: the caller moves it from plot to plot, and the sections read
    // whatever row it stands on.
    sqlite3_stmt* plot;
    Sections sections;

    // Column lists that index into the plot statement, not into a child query.
    Columns sitePlot, mensurationPlot, soilPlot, vegetationPlot, treeAttributePlot, cwdPlot, whaPlot, wildlifeGroup;
    int wildlifeGroupRows = 0;
    // Index in the plot statement, or -1 if it does not select the column; wha() then leaves the
    // total out.
    int totalLineLength = -1;
    int totalLineLengthType = db::dbText;

    RowQuery trees, minerals, organics, wildlifeTrees, pieces, piles, habitatList, habitatUse, management, wildPieces;
    // One cursor per entry of kSpeciesGroups, at the same index.
    std::unique_ptr<Pass> species[4];
    std::unique_ptr<Pass> secondTransect;  // pieces holds the first
    int speciesType = db::dbText, layerType = db::dbText, coverType = db::dbSingle;

    // The levels below the sections' own, and every tag, encoded once.
    QByteArray level1, level2, level3;
    // speciesEnd_ is used for its end tag only; the start tags differ by group and stand in
    // speciesStart_.
    SectionTags site_, mensuration_, soil_, vegetation_, treeAttributes_, cwd_, wha_, speciesEnd_, cwdWildlife_;
    QByteArray speciesStart_[4];
    RowTags tree_, horizon_, wildlifeTree_, transect_, pile_, habitatList_, habitatUse_, management_, wildPiece_;
    QByteArray wildlifeGroupStart_, wildlifeGroupEnd_, totalStart_;
    // Indexed like the first three columns of the species query: Species, Layer, Cover.
    QByteArray valueStart_[3], valueEnd_[3];
    FractionTexts fractions;

    Impl(db::Database& database, XmlFile& f, sqlite3_stmt* plotRow, const Sections& chosen, qint64 projectId,
         const QString& indent)
        : db(database), file(f), plot(plotRow), sections(chosen)
    {
        const QString plots = QStringLiteral("tblPlotData");
        auto plotList = [&](const QString& form, const QString& never = {}) {
            return formList(db, form, plots, true, plot, samePrefix, never).columns;
        };
        // Each child table in key order within each plot, as it was read
        // plot by plot.
        auto pass = [&](const QString& table, const QString& order, const QString& also = {}) {
            // PlotID leads the sort because Pass::at() depends on it; `order` only arranges the
            // rows within a plot. `also` is appended to the condition as it is, so it has to begin
            // with " AND".
            auto p = std::make_unique<Pass>(db, QStringLiteral("SELECT * FROM %1 WHERE %2%3 ORDER BY PlotID, %4")
                                                    .arg(table, kOfProject, also, order));
            // Runs the query up to its first row, so rows are already being read while the writer
            // is constructed.
            p->start(projectId, keyColumn(p->get(), QStringLiteral("PlotID")));
            return p;
        };
        // Leaves `columns` empty: the caller fills them afterwards, since matching them needs the
        // prepared statement.
        auto rowQuery = [&](const QString& table, const QString& order, const QString& key, const QString& also = {}) {
            RowQuery q;
            q.query = pass(table, order, also);
            q.key = keyColumn(q.query->get(), key);
            return q;
        };
        // Queries are prepared for chosen sections only. The pointers of the others stay null, and
        // writePlot() tests the same flags before it calls a section.
        if (sections.site)
            sitePlot = plotList(QStringLiteral("Site"), QStringLiteral("PlotNumber"));
        if (sections.mensuration) {
            mensurationPlot = plotList(QStringLiteral("Mensuration"));
            trees = rowQuery(QStringLiteral("tblMensuration"), QStringLiteral("MensurationID"),
                             QStringLiteral("MensurationID"));
            // Row fields keep the catalogue's stored order (byField is false), unlike the plot
            // fields, which plotList sorts by name.
            trees.columns = formList(db, QStringLiteral("Mensuration"), QStringLiteral("tblMensuration"), false,
                                     trees.query->get(), mensurationName)
                                .columns;
        }
        if (sections.soil) {
            soilPlot = plotList(QStringLiteral("Soil"));
            minerals = rowQuery(QStringLiteral("tblMineralHorizons"), QStringLiteral("MinHrzID"), QStringLiteral("MinHrzID"));
            minerals.columns = formList(db, QStringLiteral("Soil"), QStringLiteral("tblMineralHorizons"), false,
                                        minerals.query->get())
                                   .columns;
            organics = rowQuery(QStringLiteral("tblOrganicHorizons"), QStringLiteral("OrgHrzID"), QStringLiteral("OrgHrzID"));
            organics.columns = formList(db, QStringLiteral("Soil"), QStringLiteral("tblOrganicHorizons"), false,
                                        organics.query->get())
                                   .columns;
        }
        if (sections.vegetation) {
            vegetationPlot = plotList(QStringLiteral("Vegetation"));
            for (int g = 0; g < 4; ++g) {
                // The select order is fixed, because vegetation() reads columns 0 to 2 by position
                // and column 3 is the plot key given to start(). The table name before %1
                // qualifies the PlotID that opens kOfProject.
                species[g] = std::make_unique<Pass>(
                    db, QStringLiteral("SELECT tblVegSpecies.Species, tblVegLayer.Layer, tblVegSpecies.Cover, "
                                       "tblVegLayer.PlotID FROM tblVegLayer INNER JOIN tblVegSpecies "
                                       "ON tblVegLayer.VegLayerID = tblVegSpecies.VegLayerID "
                                       "WHERE tblVegLayer.%1 AND tblVegLayer.Layer IN (%2) "
                                       "ORDER BY tblVegLayer.PlotID, tblVegLayer.VegLayerID, tblVegSpecies.VegSpeciesID")
                            .arg(kOfProject, QLatin1String(kSpeciesGroups[g].layers)));
                species[g]->start(projectId, 3);
            }
            // Keys in this map are lower case, hence the lower-case look-ups below.
            const QHash<QString, int> speciesTypes = engineTypes(db, QStringLiteral("tblVegSpecies"));
            speciesType = speciesTypes.value(QStringLiteral("species"), db::dbText);
            coverType = speciesTypes.value(QStringLiteral("cover"), db::dbSingle);
            layerType = engineTypes(db, QStringLiteral("tblVegLayer")).value(QStringLiteral("layer"), db::dbText);
        }
        if (sections.treeAttributes) {
            treeAttributePlot = plotList(QStringLiteral("TreeAttributes"));
            wildlifeTrees = rowQuery(QStringLiteral("tblTreeAttributesWildlife"), QStringLiteral("TreeAttID"),
                                     QStringLiteral("TreeAttID"));
            wildlifeTrees.columns = formList(db, QStringLiteral("TreeAttributes"), QStringLiteral("tblTreeAttributesWildlife"),
                                             false, wildlifeTrees.query->get(), wildlifeTreeName)
                                        .columns;
        }
        if (sections.cwd) {
            // The pattern takes in the rows of every form whose name contains CWD, sorted together
            // by field. It is passed as a bound value, so its percent signs do not meet arg()'s
            // markers.
            cwdPlot = catalogueList(db, QStringLiteral("Form LIKE ?"), QStringLiteral("%CWD%"), plots, true, plot).columns;
            pieces = rowQuery(QStringLiteral("tblCWDList"), QStringLiteral("CwdListID"), QStringLiteral("CwdListID"),
                              QStringLiteral(" AND TransectNum = 1"));
            // Same table and same SELECT * as `pieces`, so the column order is equal and both
            // cursors share pieces.columns.
            secondTransect = pass(QStringLiteral("tblCWDList"), QStringLiteral("CwdListID"),
                                  QStringLiteral(" AND TransectNum = 2"));
            pieces.columns = tableColumns(db, QStringLiteral("tblCWDList"), pieces.query->get());
            // Sorted by PileID but labelled with PileNumber. That column is then kept out of the
            // pile's fields, so it does not appear a second time as an element.
            piles = rowQuery(QStringLiteral("tblCWDPile"), QStringLiteral("PileID"), QStringLiteral("PileNumber"));
            piles.columns = tableColumns(db, QStringLiteral("tblCWDPile"), piles.query->get(), samePrefix,
                                         QStringLiteral("PileNumber"));
        }
        if (sections.wha) {
            whaPlot = plotList(QStringLiteral("Wildlfe"));
            // The whole CatalogueList is taken here, since the row count decides later whether the
            // group element is written.
            const CatalogueList group = formList(db, QStringLiteral("Wildlife"), plots, true, plot);
            wildlifeGroup = group.columns;
            wildlifeGroupRows = group.rows;
            // For tables whose sort column is also the key shown in the attribute, with fields
            // taken from the table definition instead of the catalogue.
            auto whaRows = [&](const QString& table, const QString& key) {
                RowQuery q = rowQuery(table, key, key);
                q.columns = tableColumns(db, table, q.query->get());
                return q;
            };
            habitatList = whaRows(QStringLiteral("tblWildlifeHabitatList"), QStringLiteral("WildHabListID"));
            habitatUse = whaRows(QStringLiteral("tblWildlifeHabitatUse"), QStringLiteral("WildHabUseID"));
            management = whaRows(QStringLiteral("tblWildlifeManagement"), QStringLiteral("WildHabManageID"));
            // A separate cursor over tblCWDList, so a piece with TreeSpp 'U' on transect 1 or 2
            // appears in the CWD section as well. The key is spelled differently in the sort and
            // in the look-up, which works because keyColumn() and SQLite both ignore case.
            wildPieces = rowQuery(QStringLiteral("tblCWDList"), QStringLiteral("PieceNumber, CwdListID"),
                                  QStringLiteral("CWDListID"), QStringLiteral(" AND TreeSpp = 'U'"));
            wildPieces.columns = tableColumns(db, QStringLiteral("tblCWDList"), wildPieces.query->get(), wildPieceName);
            totalLineLength = keyColumn(plot, QStringLiteral("TotalLineLengthObserved"));
            totalLineLengthType =
                engineTypes(db, plots).value(QStringLiteral("totallinelengthobserved"), db::dbText);
        }
        encodeTags(indent);
    }

    void encodeTags(const QString& in)
    {
        // With sections at `in`, their plot fields and row elements stand at `inner`, the fields
        // of those rows at `values`, and the fields of a CWD_Wild row, which is itself nested one
        // deeper, at `deepest`.
        const QString inner = AddTab(in), values = AddTab(inner), deepest = AddTab(values);
        level1 = Encoded(inner);
        level2 = Encoded(values);
        level3 = Encoded(deepest);
        site_ = sectionTags(in, QStringLiteral("Site_Form"));
        mensuration_ = sectionTags(in, QStringLiteral("Mensuration_Form"));
        soil_ = sectionTags(in, QStringLiteral("Soil_Form"));
        vegetation_ = sectionTags(in, QStringLiteral("Vegetation_Form"));
        treeAttributes_ = sectionTags(in, QStringLiteral("TreeAttributesWildlife_Form"));
        cwd_ = sectionTags(in, QStringLiteral("CWD_Form"));
        wha_ = sectionTags(in, QStringLiteral("WHA_Form"));
        for (int g = 0; g < 4; ++g)
            speciesStart_[g] = Encoded(inner + QLatin1Char('<') + QString::fromUtf16(kSpeciesGroups[g].type) + QLatin1Char('>'));
        speciesEnd_ = sectionTags(inner, QStringLiteral("Veg_Species"));
        // Must follow the order of the species query's columns, like the names and types in
        // vegetation().
        const QString names[3] = {QStringLiteral("Species"), QStringLiteral("Layer"), QStringLiteral("Cover")};
        for (int v = 0; v < 3; ++v) {
            valueStart_[v] = Encoded(values + QLatin1Char('<') + names[v] + QLatin1Char('>'));
            // No indent, because the end tag follows the value on the same line.
            valueEnd_[v] = Encoded(QLatin1String("</") + names[v] + QLatin1Char('>'));
        }
        // The two spellings differ in case and XML names are case sensitive, so one cannot stand
        // in for the other without changing the document.
        const QString id = QStringLiteral("ID_value"), whaId = QStringLiteral("id_Value");
        tree_ = rowTags(inner, QStringLiteral("Mensuration"), id);
        horizon_ = rowTags(inner, QStringLiteral("Horizons"), QStringLiteral("name"));
        wildlifeTree_ = rowTags(inner, QStringLiteral("TreeAttributesWildlife"), id);
        transect_ = rowTags(inner, QStringLiteral("Transect"), id);
        pile_ = rowTags(inner, QStringLiteral("Pile"), QStringLiteral("PileNumber"));
        habitatList_ = rowTags(inner, QStringLiteral("WHA_List"), whaId);
        habitatUse_ = rowTags(inner, QStringLiteral("WHA_Use"), whaId);
        management_ = rowTags(inner, QStringLiteral("WHA_Management"), whaId);
        // The group has no row of its own, so no key to name.
        const RowTags group = rowTags(inner, QStringLiteral("TreeAttributes_Wildlife"), whaId);
        // The start from rowTags() ends in an open quote; closing it at once gives id_Value=''.
        wildlifeGroupStart_ = group.start + "'>";
        wildlifeGroupEnd_ = group.end;
        cwdWildlife_ = sectionTags(inner, QStringLiteral("CWD_Wildlife"));
        // Ends in an open quote like a column's start, so fieldEnd() completes it.
        totalStart_ = Encoded(values + QLatin1String("<Wild_Total_Line_Length_Observed value='"));
        wildPiece_ = rowTags(values, QStringLiteral("CWD_Wild"), whaId);
    }

    void line(const QByteArray& bytes)
    {
        file.appendBytes(bytes);
        file.endLine();
    }

    // A stored value's text as ValueText() gives it, escaped: SQLite's own
    // whole numbers and UTF-8 as they are, any other value through the
    // general conversion.
    void value(sqlite3_stmt* row, int column, int engineType, QStringView field)
    {
        // Goes by how SQLite stored this value, not by the column's declared type. A null appends
        // nothing, so the tag or attribute around it remains, but empty.
        switch (sqlite3_column_type(row, column)) {
        case SQLITE_NULL: return;
        case SQLITE_INTEGER: file.appendNumber(sqlite3_column_int64(row, column)); return;
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, column));
            // The text is fetched before its length, so that the byte count is that of the UTF-8
            // form.
            file.appendEscapedUtf8(text, sqlite3_column_bytes(row, column), field);
            return;
        }
        case SQLITE_FLOAT:
            // The rule merely completes the cache key here; the `written` flag is not consulted,
            // since the surrounding tag is already in the file.
            file.appendEscaped(fractions.of(sqlite3_column_double(row, column), engineType, WriteRule::Text).text, field);
            return;
        // Blobs are what remains for this branch.
        default: file.appendEscaped(ValueText(db::columnValue(row, column), engineType), field);
        }
    }

    void fieldStart(const QByteArray& indent, const Column& c)
    {
        file.appendBytes(indent);
        file.appendBytes(c.start);
    }
    void fieldEnd()
    {
        // Closes the value's quote and the element together: the counterpart of the open quote in
        // Column::start.
        file.appendBytes("'/>", 3);
        file.endLine();
    }

    void fields(const QByteArray& indent, sqlite3_stmt* row, const Columns& columns)
    {
        for (const Column& c : columns) {
            // Null and empty text are never written, whatever the rule: most
            // of a plot's columns are, and they cost no conversion.
            if (c.rule == WriteRule::Never)
                continue;
            // Read before any call that could convert the value, because SQLite leaves the type
            // undefined after a conversion.
            const int type = sqlite3_column_type(row, c.index);
            if (type == SQLITE_NULL)
                continue;
            if (type == SQLITE_INTEGER) {
                // Digits are never blank; a number's 0 is not written.
                const qint64 number = sqlite3_column_int64(row, c.index);
                // A stored 0 gives no line under the Number rule, but value='0' under Text or
                // Memo.
                if (c.rule == WriteRule::Number && number == 0)
                    continue;
                fieldStart(indent, c);
                file.appendNumber(number);
                fieldEnd();
                continue;
            }
            if (type == SQLITE_FLOAT) {
                const FractionTexts::Text& fraction = fractions.of(sqlite3_column_double(row, c.index), c.engineType, c.rule);
                // The cached flag already includes the column's rule, since the rule is part of
                // the key.
                if (fraction.written) {
                    fieldStart(indent, c);
                    file.appendEscaped(fraction.text, c.element);
                    fieldEnd();
                }
                continue;
            }
            if (type == SQLITE_TEXT) {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, c.index));
                const int size = sqlite3_column_bytes(row, c.index);
                if (size == 0)
                    continue;
                // Under the Text rule any non-empty text is written, even one of spaces; a memo
                // needs at least one visible ASCII character to take this short way.
                if (c.rule == WriteRule::Text || (c.rule == WriteRule::Memo && asciiNonBlank(text, size))) {
                    fieldStart(indent, c);
                    file.appendEscapedUtf8(text, size, c.element);
                    fieldEnd();
                    continue;
                }
                if (c.rule == WriteRule::Memo && ascii(text, size))
                    continue;  // blanks only
            }
            // Text in a number column, a memo of blanks beyond ASCII: the
            // general rules.
            const QVariant value = db::columnValue(row, c.index);
            // The decision needs the converted text, so unlike the branches above, nothing may be
            // written to the file before WriteAValue() has answered.
            const QString text = ValueText(value, c.engineType);
            if (!WriteAValue(value, text, c.rule))
                continue;
            fieldStart(indent, c);
            file.appendEscaped(text, c.element);
            fieldEnd();
        }
    }

    void rowStart(const RowTags& tags)
    {
        file.appendBytes(tags.start);
    }
    void rowStartEnd()
    {
        file.appendBytes("'>", 2);
        file.endLine();
    }

    // One row element per row of the query, its key in the attribute,
    // holding the row's fields.
    void keyedRows(RowQuery& q, qint64 plotId, const RowTags& tags, const QByteArray& fieldLevel)
    {
        // Ends at the first row of a later plot and leaves it unread for that plot's turn. A plot
        // without rows writes nothing and moves no further than past smaller keys.
        for (Pass& p = *q.query; p.at(plotId); p.next()) {
            rowStart(tags);
            if (q.key >= 0)
                value(q.query->get(), q.key, db::dbLong, tags.attribute);
            rowStartEnd();
            fields(fieldLevel, q.query->get(), q.columns);
            line(tags.end);
        }
    }
    // The same with a fixed attribute value.
    void namedRows(Pass& p, const Columns& columns, qint64 plotId, const RowTags& tags, const char* name)
    {
        // Takes the cursor and the columns separately, so that the second transect can be written
        // with the first one's column list. Fields always stand at level2.
        for (; p.at(plotId); p.next()) {
            rowStart(tags);
            file.appendBytes(name, std::strlen(name));
            rowStartEnd();
            fields(level2, p.get(), columns);
            line(tags.end);
        }
    }

    // Needs no plot key: everything comes from the plot statement's current row.
    void site()
    {
        line(site_.start);
        fields(level1, plot, sitePlot);
        line(site_.end);
    }

    void mensuration(qint64 plotId)
    {
        line(mensuration_.start);
        fields(level1, plot, mensurationPlot);
        keyedRows(trees, plotId, tree_, level2);
        line(mensuration_.end);
    }

    void soil(qint64 plotId)
    {
        line(soil_.start);
        fields(level1, plot, soilPlot);
        // Both kinds share the Horizons element and differ in its name attribute; all mineral rows
        // come before the organic ones.
        namedRows(*minerals.query, minerals.columns, plotId, horizon_, "Mineral");
        namedRows(*organics.query, organics.columns, plotId, horizon_, "Organic");
        line(soil_.end);
    }

    void vegetation(qint64 plotId)
    {
        static const QString names[3] = {QStringLiteral("Species"), QStringLiteral("Layer"), QStringLiteral("Cover")};
        // Parallel to `names` and to the select order: position v means the same column in all of
        // them.
        const int types[3] = {speciesType, layerType, coverType};
        line(vegetation_.start);
        fields(level1, plot, vegetationPlot);
        for (int g = 0; g < 4; ++g) {
            // Groups are written one after another, so a plot's trees all precede its shrubs,
            // whatever order the layers were entered in.
            for (Pass& q = *species[g]; q.at(plotId); q.next()) {
                line(speciesStart_[g]);
                for (int v = 0; v < 3; ++v) {
                    file.appendBytes(valueStart_[v]);
                    // Unlike fields(), nothing is left out: a null cover still gives
                    // <Cover></Cover>.
                    value(q.get(), v, types[v], names[v]);
                    line(valueEnd_[v]);
                }
                line(speciesEnd_.end);
            }
        }
        line(vegetation_.end);
    }

    void treeAttributes(qint64 plotId)
    {
        line(treeAttributes_.start);
        fields(level1, plot, treeAttributePlot);
        keyedRows(wildlifeTrees, plotId, wildlifeTree_, level2);
        line(treeAttributes_.end);
    }

    void cwd(qint64 plotId)
    {
        line(cwd_.start);
        fields(level1, plot, cwdPlot);
        namedRows(*pieces.query, pieces.columns, plotId, transect_, "1");
        namedRows(*secondTransect, pieces.columns, plotId, transect_, "2");
        // The pile's number stands in the attribute, as its value text.
        for (Pass& p = *piles.query; p.at(plotId); p.next()) {
            rowStart(pile_);
            // The type passed is text, not dbLong as for the keys in keyedRows().
            if (piles.key >= 0)
                value(piles.query->get(), piles.key, db::dbText, pile_.attribute);
            rowStartEnd();
            fields(level2, piles.query->get(), piles.columns);
            line(pile_.end);
        }
        line(cwd_.end);
    }

    void wha(qint64 plotId)
    {
        line(wha_.start);
        fields(level1, plot, whaPlot);
        keyedRows(habitatList, plotId, habitatList_, level2);
        keyedRows(habitatUse, plotId, habitatUse_, level2);
        keyedRows(management, plotId, management_, level2);
        // Tests the catalogue's row count, not the columns, so the element can appear with no
        // fields in it.
        if (wildlifeGroupRows > 0) {
            line(wildlifeGroupStart_);
            fields(level2, plot, wildlifeGroup);
            line(wildlifeGroupEnd_);
        }
        Pass& q = *wildPieces.query;
        // at() does not consume the row, so the loop below still starts with the first piece. A
        // plot without such pieces gets neither this element nor the total line length, even if
        // the total is stored.
        if (q.at(plotId)) {
            line(cwdWildlife_.start);
            if (totalLineLength >= 0) {
                // Written whenever it has a text, 0 included.
                const int type = sqlite3_column_type(plot, totalLineLength);
                // Decided here and not by fields(), whose Number rule would drop a 0. Null, a blob
                // and empty text count as no text.
                if (type != SQLITE_NULL && type != SQLITE_BLOB &&
                    !(type == SQLITE_TEXT && sqlite3_column_bytes(plot, totalLineLength) == 0)) {
                    file.appendBytes(totalStart_);
                    value(plot, totalLineLength, totalLineLengthType, u"Wild_Total_Line_Length_Observed");
                    fieldEnd();
                }
            }
            for (; q.at(plotId); q.next()) {
                rowStart(wildPiece_);
                if (wildPieces.key >= 0)
                    value(q.get(), wildPieces.key, db::dbLong, wildPiece_.attribute);
                rowStartEnd();
                fields(level3, q.get(), wildPieces.columns);
                line(wildPiece_.end);
            }
            line(cwdWildlife_.end);
        }
        line(wha_.end);
    }
};

// Does the full preparation, including the first step of each child query, so database errors can
// surface here before any plot is written.
SectionWriter::SectionWriter(db::Database& db, XmlFile& file, sqlite3_stmt* plotRow, const Sections& sections,
                             qint64 projectId, const QString& indent)
    : d(std::make_unique<Impl>(db, file, plotRow, sections, projectId, indent))
{
}

// Defined here because the unique_ptr can only delete Impl where that type is complete.
SectionWriter::~SectionWriter() = default;

// Writes the chosen sections in a fixed order. Call it once per plot, with ascending keys: a
// second call for the same plot would repeat the plot fields but find the child rows already used
// up.
void SectionWriter::writePlot(qint64 plotId)
{
    if (d->sections.site)
        d->site();
    if (d->sections.mensuration)
        d->mensuration(plotId);
    if (d->sections.soil)
        d->soil(plotId);
    if (d->sections.vegetation)
        d->vegetation(plotId);
    if (d->sections.treeAttributes)
        d->treeAttributes(plotId);
    if (d->sections.cwd)
        d->cwd(plotId);
    if (d->sections.wha)
        d->wha(plotId);
}

}  // namespace kalto::xml
