// The XML export of a whole project beside plain SQLite on the same file in
// the same run. The project holds 100,000 full plots, each with 3 trees, 2
// horizons, 10 species rows, 2 wildlife trees, 5 woody debris pieces (one of
// them a wildlife habitat piece), a pile and 2 habitat ratings; every
// section is exported.
//
// The plain figure runs the same per-plot SELECTs through the SQLite C API,
// prepared once, and writes the same document with plain string appends:
// the field lists and their start tags made once, whole numbers written as
// digits straight from sqlite3_column_int64, fractions as their shortest
// text straight from sqlite3_column_double (which for the bench's values is
// the program's text), text as SQLite's UTF-8, escaped (runs of ASCII
// appended whole), all appended to a buffer that goes to the file in 64 kB
// blocks. The plot rows come in key order from the project's index, so
// SQLite sorts no rows. Both documents are compared byte for byte.
//
// Also printed: the export's peak resident memory before and after, which
// stays flat since the document is written line by line.
//
//   bench_xml_export [plots] [repetitions]
#include "BenchDatabase.h"
#include "BenchTiming.h"
#include "exchange/xml/XmlExport.h"
#include "platform/db/Database.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>
#include <string>
#include <strings.h>
#include <tuple>
#include <sys/resource.h>
#include <vector>

using namespace kalto;

namespace {

using bench::die;
using bench::median;
using bench::seconds;
using bench::Time;

void exec(sqlite3* db, const char* sql)
{
    if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        die(db, sql);
}

// The caller owns the statement and has to finalize it before sqlite3_close, which refuses to
// close a connection that still has live statements. SQLite keeps its own copy of the SQL, so
// callers may pass a temporary string.
sqlite3_stmt* prepare(sqlite3* db, const std::string& sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK)
        die(db, sql.c_str());
    return s;
}

// ru_maxrss is a high-water mark that does not fall while the process lives, so two readings that
// are equal mean that the work between them needed no more memory than something before it. Linux
// gives the figure in kilobytes.
long peakKilobytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Fills an existing database that already has the tables: the open flags leave out
// SQLITE_OPEN_CREATE, so a missing file is an error. Parents go in before their children because
// each child row needs the key its parent was just given.
void build(const QString& path, int plots)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        die(db, "open");
    // Rows go in on this connection even where a CHECK constraint of the schema would refuse them.
    // The setting belongs to the connection and is not stored in the file.
    exec(db, "PRAGMA ignore_check_constraints = ON");
    // One transaction covers all the inserts. Without it SQLite would commit after each row, and
    // building 100,000 plots would be dominated by those commits.
    exec(db, "BEGIN");
    // The ampersand in the agency makes the project head go through escaping too: it comes out as
    // "Forests &amp; Range".
    exec(db, "INSERT INTO tblProjectManager (ProjectName, ProjectType, Agency) VALUES ('Bench', 0, 'Forests & Range')");
    const sqlite3_int64 project = sqlite3_last_insert_rowid(db);
    // The fixed texts exercise the writer's special cases. The bytes C3 A9 are a two-byte UTF-8
    // letter that has to become one ISO-8859-1 byte, and the line break in SiteNotes has to become
    // &#13;&#10;. Orlanti is 0 because plainExport passes over plots where it is NULL or not zero.
    sqlite3_stmt* plot = prepare(db,
        "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Zone, SubZone, SiteSeries, Location, SiteSurveyor, "
        "Elevation, XCoord, SiteNotes, SoilSurveyor, RootingDepth, HumusForm, MensurationSurveyor, StrataCoverTree, "
        "VegSurveyor, BasalAreaFactor, CWDSurveyor, T1Azimuth, TotalLineLengthObserved, WildlifeHabitatSurveyor, "
        "WildlifeTreeArea) VALUES (?1, ?2, 0, 'IDF', 'dk', '01', 'Lac \xc3\xa9t\xc3\xa9 road', 'Kim', 850, 12.5, "
        "'Open stand\r\nwith snags', 'Lee', 35, 'MR', 'Ray', 40.5, 'Jo', 2, 'Ann', 90, 48, 'Pat', 0.25)");
    sqlite3_stmt* tree = prepare(db, "INSERT INTO tblMensuration (PlotID, TreeNUM, DBH, TreeSpp, CrownClass, Height) "
                                     "VALUES (?1, ?2, 23.4, 'FD', 'D', 20)");
    sqlite3_stmt* mineral = prepare(db, "INSERT INTO tblMineralHorizons (PlotID, Horizon, DepthLower, Texture) "
                                        "VALUES (?1, 'Bm', 20, 'SiL')");
    sqlite3_stmt* organic = prepare(db, "INSERT INTO tblOrganicHorizons (PlotID, Horizon, DepthLower) VALUES (?1, 'LF', 3)");
    sqlite3_stmt* layer = prepare(db, "INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?1, ?2)");
    sqlite3_stmt* species = prepare(db, "INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?1, ?2, ?3)");
    sqlite3_stmt* wildlifeTree = prepare(db, "INSERT INTO tblTreeAttributesWildlife (PlotID, TreeNum, TreeSpp, DBH) "
                                             "VALUES (?1, ?2, 'FD', 41.2)");
    sqlite3_stmt* piece = prepare(db, "INSERT INTO tblCWDList (PlotID, TransectNum, TreeSpp, Diameter, DecayClass, "
                                      "PieceNumber) VALUES (?1, ?2, ?3, 12.5, 2, ?4)");
    sqlite3_stmt* pile = prepare(db, "INSERT INTO tblCWDPile (PlotID, PileNumber, PileSizeLength, PileInterSpace) "
                                     "VALUES (?1, 1, 4.5, 'A')");
    sqlite3_stmt* rating = prepare(db, "INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies, Season) "
                                       "VALUES (?1, ?2, 'W')");
    // The reset is what lets the next round bind again, since SQLite refuses to bind to a
    // statement that has been stepped and not reset.
    auto run = [&](sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE)
            die(db, "insert");
        sqlite3_reset(s);
    };
    // Together the five layers reach all four vegetation groups of plainExport: "1" and "A" fall
    // in Tree, "5" in Shrub, "6" in Herb and "7" in Moss. With two species a layer that is 4 tree
    // rows and 2 in each of the other groups.
    const char* layers[] = {"1", "A", "5", "6", "7"};
    for (int p = 0; p < plots; ++p) {
        sqlite3_bind_int64(plot, 1, project);
        const std::string number = "P" + std::to_string(p + 1);
        // SQLITE_TRANSIENT makes SQLite copy the text, as the string dies at the end of this
        // round. The literals bound further down outlive the statements and can be SQLITE_STATIC.
        sqlite3_bind_text(plot, 2, number.c_str(), -1, SQLITE_TRANSIENT);
        run(plot);
        // Has to be read before the first child insert, which would replace the last rowid with
        // its own.
        const sqlite3_int64 id = sqlite3_last_insert_rowid(db);
        for (int t = 1; t <= 3; ++t) {
            sqlite3_bind_int64(tree, 1, id);
            sqlite3_bind_int(tree, 2, t);
            run(tree);
        }
        sqlite3_bind_int64(mineral, 1, id);
        run(mineral);
        sqlite3_bind_int64(organic, 1, id);
        run(organic);
        for (int l = 0; l < 5; ++l) {
            sqlite3_bind_int64(layer, 1, id);
            sqlite3_bind_text(layer, 2, layers[l], -1, SQLITE_STATIC);
            run(layer);
            // The species rows hang on the layer and not on the plot, so the layer's key is taken
            // here before their inserts change the last rowid.
            const sqlite3_int64 layerId = sqlite3_last_insert_rowid(db);
            for (int s = 0; s < 2; ++s) {
                sqlite3_bind_int64(species, 1, layerId);
                sqlite3_bind_text(species, 2, s ? "HYLOSPL" : "A&B", -1, SQLITE_STATIC);
                // Gives a cover of 10 for the first species and 15 for the second, bound as a
                // double.
                sqlite3_bind_double(species, 3, 10 + 5 * s);
                run(species);
            }
        }
        for (int t = 1; t <= 2; ++t) {
            sqlite3_bind_int64(wildlifeTree, 1, id);
            sqlite3_bind_int(wildlifeTree, 2, t);
            run(wildlifeTree);
        }
        for (int k = 1; k <= 5; ++k) {
            sqlite3_bind_int64(piece, 1, id);
            // Pieces 1 to 3 lie on transect 1, pieces 4 and 5 on transect 2. Piece 3 has species
            // U, so the export writes it twice: once under its transect and once as a habitat
            // piece.
            sqlite3_bind_int(piece, 2, k <= 3 ? 1 : 2);
            sqlite3_bind_text(piece, 3, k == 3 ? "U" : "FD", -1, SQLITE_STATIC);
            sqlite3_bind_int(piece, 4, k);
            run(piece);
        }
        sqlite3_bind_int64(pile, 1, id);
        run(pile);
        for (int r = 0; r < 2; ++r) {
            sqlite3_bind_int64(rating, 1, id);
            sqlite3_bind_text(rating, 2, r ? "B-GRSG" : "M-ALAL", -1, SQLITE_STATIC);
            run(rating);
        }
    }
    // All ten statements have to be finalized before the close below.
    for (sqlite3_stmt* s : {plot, tree, mineral, organic, layer, species, wildlifeTree, piece, pile, rating})
        sqlite3_finalize(s);
    exec(db, "COMMIT");
    sqlite3_close(db);
}

// --- The plain writer ------------------------------------------------------------

enum Rule { Text, Number, Memo, Never };

// Takes both spellings of a type: the words found in tmpObjectDefinition and the codes made by
// codeOf. Of those codes "10" gives Text and "7" gives Number, while "12", "1" and "8" fall
// through to Never, so Memo can only come from the word in the catalogue.
Rule ruleOf(const std::string& type)
{
    if (type == "Text" || type == "10")
        return Text;
    if (type == "Number" || (type.size() == 1 && type[0] >= '2' && type[0] <= '7'))
        return Number;
    return type == "Memo" ? Memo : Never;
}

// The engine type code of a declared column type, as the program reads it.
std::string codeOf(const std::string& declared)
{
    // Matched as a prefix, so a declared length does not matter. The comparisons here are
    // case-sensitive, and a type that none of them knows counts as a number.
    if (declared.rfind("VARCHAR", 0) == 0)
        return "10";
    if (declared == "LONGTEXT")
        return "12";
    if (declared == "YESNO")
        return "1";
    if (declared == "DATETIME")
        return "8";
    return "7";  // every number type writes alike
}

// The column is a position in the result of the statement the list was made from. A list therefore
// fits only that statement or one with the same columns, as pieceFields serves both transect
// statements.
struct Field {
    int column;
    std::string element;
    Rule rule;
    std::string start;  // "<element value='"
};

// Methods append to `out` and the ones that finish a line call flush, so the buffer passes 64 kB
// by no more than what was added since the last check. The file is opened and closed by
// plainExport, which also has to call flush(true) before closing.
struct Plain {
    sqlite3* db;
    std::string out;
    FILE* file = nullptr;

    void flush(bool all = false)
    {
        // Below 65,536 bytes nothing is written unless `all` is set. Clearing the string keeps its
        // storage in practice, so the buffer is reused from block to block.
        if (out.size() >= (1 << 16) || all) {
            std::fwrite(out.data(), 1, out.size(), file);
            out.clear();
        }
    }
    // UTF-8 in, ISO-8859-1 out (the bench's texts hold nothing beyond it):
    // ASCII runs appended whole.
    void latin1(const char* s, int n)
    {
        // `from` marks the start of the run not yet appended. It moves past each converted
        // character, and whatever is left after the loop is appended at the end.
        int from = 0;
        for (int i = 0; i < n; ++i) {
            const unsigned char c = static_cast<unsigned char>(s[i]);
            if (c < 0x80)
                continue;
            out.append(s + from, size_t(i - from));
            // A lead byte 110xxxxx gives its low five bits and the next byte its low six: C3 A9
            // becomes 03 shifted to C0, joined with 29, which is E9. The ++i consumes the second
            // byte. Any other byte from 0x80 up turns into one '?', so a three-byte character
            // gives three.
            if ((c & 0xE0) == 0xC0 && i + 1 < n)
                out += char(((c & 0x1F) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F));
            else
                out += '?';
            from = i + 1;
        }
        out.append(s + from, size_t(n - from));
    }
    // Cuts the text at the characters that need an entity and sends the pieces between to latin1:
    // "A&B" goes out as A, &amp;, B. The cuts cannot split a character, because bytes of a
    // multi-byte UTF-8 sequence are all 0x80 or more. Double quotes stay as they are, since
    // attributes here are put in single quotes.
    void escaped(const char* s, int n)
    {
        int from = 0;
        for (int i = 0; i < n; ++i) {
            const char* entity = nullptr;
            switch (s[i]) {
            case '&': entity = "&amp;"; break;
            case '<': entity = "&lt;"; break;
            case '>': entity = "&gt;"; break;
            case '\'': entity = "&apos;"; break;
            // Line breaks and tabs are written as character references because an XML parser turns
            // the bare characters into spaces inside an attribute value.
            case '\r': entity = "&#13;"; break;
            case '\n': entity = "&#10;"; break;
            case '\t': entity = "&#9;"; break;
            }
            if (!entity)
                continue;
            latin1(s + from, i - from);
            out += entity;
            from = i + 1;
        }
        latin1(s + from, n - from);
    }
    // The text goes out as it stands, without escaping, so it is meant for ready markup. Lines end
    // in CR LF throughout the document.
    void line(const std::string& indent, const char* text)
    {
        out += indent;
        out += text;
        out += "\r\n";
        flush();
    }
    void end(const std::string& indent, const char* name)
    {
        out += indent;
        out += "</";
        out += name;
        out += ">\r\n";
        flush();
    }
    // Leaves the attribute's quote open. The caller has to append the value and then close both
    // the quote and the tag, as the two row methods do.
    void rowStart(const std::string& indent, const char* name, const char* attribute)
    {
        out += indent;
        out += '<';
        out += name;
        out += ' ';
        out += attribute;
        out += "='";
    }
    // The element stays open for the fields that follow, so each call needs an end with the same
    // name and indent.
    void row(const std::string& indent, const char* name, const char* attribute, const char* value, int n)
    {
        rowStart(indent, name, attribute);
        escaped(value, n);
        out += "'>\r\n";
        flush();
    }
    // The same opening tag with its attribute taken from a column of the current row, used for
    // keys and pile numbers.
    void row(const std::string& indent, const char* name, const char* attribute, sqlite3_stmt* s, int column)
    {
        rowStart(indent, name, attribute);
        value(s, column);
        out += "'>\r\n";
        flush();
    }
    // A whole number in digits, as SQLite's own text of it, without asking
    // SQLite to make that text.
    void number(sqlite3_int64 v)
    {
        // The longest 64-bit value, -9223372036854775808, has 20 characters, so 24 are enough and
        // the result needs no error check. to_chars writes no terminating zero, hence the length
        // from the returned pointer.
        char digits[24];
        out.append(digits, size_t(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
    }
    // A fraction's shortest text (the bench's fractions need no more
    // digits, so this is the program's text of them), without asking SQLite
    // to make a text.
    void fraction(double v)
    {
        // The shortest form of a double takes at most 24 characters. A whole value loses its
        // fraction: 20.0 comes out as "20", and 12.5 as "12.5".
        char digits[32];
        out.append(digits, size_t(std::to_chars(digits, digits + sizeof digits, v).ptr - digits));
    }
    // A value's text: numbers as digits, text escaped.
    void value(sqlite3_stmt* s, int column)
    {
        // A NULL takes the default branch, where SQLite reports zero bytes, and so adds nothing to
        // the output.
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER: return number(sqlite3_column_int64(s, column));
        case SQLITE_FLOAT: return fraction(sqlite3_column_double(s, column));
        default: escaped(reinterpret_cast<const char*>(sqlite3_column_text(s, column)), sqlite3_column_bytes(s, column));
        }
    }
    // Writes one empty element for each field worth showing, in list order, such as <RootingDepth
    // value='35'/>. NULLs and fields under Never are left out. Zero is left out only under Number;
    // a numeric zero stored in a Text or Memo column is written.
    void fields(const std::string& indent, sqlite3_stmt* s, const std::vector<Field>& list)
    {
        for (const Field& f : list) {
            // The type is read before any other call on the column, because asking for the text
            // may convert the value and SQLite then no longer defines what the type call returns.
            const int type = sqlite3_column_type(s, f.column);
            if (type == SQLITE_NULL || f.rule == Never)
                continue;
            if (type == SQLITE_INTEGER) {
                const sqlite3_int64 v = sqlite3_column_int64(s, f.column);
                if (f.rule == Number && v == 0)
                    continue;
                out += indent;
                out += f.start;
                number(v);
                out += "'/>\r\n";
                flush();
                continue;
            }
            if (type == SQLITE_FLOAT) {
                const double v = sqlite3_column_double(s, f.column);
                if (f.rule == Number && v == 0)
                    continue;
                out += indent;
                out += f.start;
                fraction(v);
                out += "'/>\r\n";
                flush();
                continue;
            }
            bool write = false;
            // Text stored in a number column is judged by its leading number but written whole:
            // "12 m" reads as 12 and is kept, "abc" reads as 0 and is skipped.
            if (f.rule == Number)
                write = sqlite3_column_double(s, f.column) != 0;
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(s, f.column));
            // Asked for after the text, so the count is that of the UTF-8 form that was just
            // returned.
            const int n = sqlite3_column_bytes(s, f.column);
            if (f.rule == Text)
                write = n > 0;
            else if (f.rule == Memo)
                for (int i = 0; i < n && !write; ++i)
                    write = text[i] != ' ';
            if (!write)
                continue;
            out += indent;
            out += f.start;
            escaped(text, n);
            out += "'/>\r\n";
            flush();
        }
    }
};

// Copies the names in column order, so an index in the vector is the column number for the
// sqlite3_column calls. SQLite's own pointers would not outlive the statement.
std::vector<std::string> columnNames(sqlite3_stmt* s)
{
    std::vector<std::string> names;
    for (int i = 0; i < sqlite3_column_count(s); ++i)
        names.emplace_back(sqlite3_column_name(s, i));
    return names;
}

// Ignores ASCII case, as SQLite does for column names, and gives the first match or -1 if there is
// none.
int indexOf(const std::vector<std::string>& names, const std::string& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (strcasecmp(names[i].c_str(), name.c_str()) == 0)
            return int(i);
    return -1;
}

// Keeps key and link columns such as PlotID or MensurationID out of the field lists. The test is
// on a capital "ID" at the end, so a name ending in "Id" would pass as an ordinary field.
bool isKey(const std::string& name) { return name.size() >= 2 && name.compare(name.size() - 2, 2, "ID") == 0; }

// Builds a field list from the definition table: the rows that `where` selects decide which fields
// appear and in what order, by name or in stored order. The statement `s` only has to be prepared,
// not stepped. `name` may rename an element, and `never` drops one column by its exact name; left
// empty it drops none.
std::vector<Field> catalogue(sqlite3* db, const std::string& where, bool byField, sqlite3_stmt* s,
                             const std::string& (*name)(const std::string&, std::string&) = nullptr,
                             const char* never = "")
{
    sqlite3_stmt* q = prepare(db, "SELECT Field, \"Type\" FROM tmpObjectDefinition WHERE " + where +
                                      (byField ? " ORDER BY Field" : " ORDER BY rowid"));
    const std::vector<std::string> names = columnNames(s);
    std::vector<Field> list;
    while (sqlite3_step(q) == SQLITE_ROW) {
        // A definition whose field is not among the statement's columns is dropped without an
        // error.
        const int i = indexOf(names, reinterpret_cast<const char*>(sqlite3_column_text(q, 0)));
        if (i < 0 || isKey(names[i]) || names[i] == never)
            continue;
        std::string scratch;
        // The renaming function returns a reference into `scratch`, so the name is copied into
        // `element` before the scratch string ends.
        const std::string element = name ? name(names[i], scratch) : names[i];
        list.push_back({i, element, ruleOf(reinterpret_cast<const char*>(sqlite3_column_text(q, 1))),
                        "<" + element + " value='"});
    }
    sqlite3_finalize(q);
    return list;
}

// The counterpart of catalogue for tables whose fields are taken from the schema: all columns but
// the keys and `never`, in column order, with the rule drawn from the declared type. `prefix` goes
// before the element name, as "Wild_" does for habitat pieces.
std::vector<Field> tableFields(sqlite3* db, const std::string& table, sqlite3_stmt* s, const std::string& prefix = "",
                               const char* never = "")
{
    sqlite3_stmt* info = prepare(db, "SELECT name, type FROM pragma_table_info('" + table + "')");
    std::vector<std::pair<std::string, std::string>> types;
    while (sqlite3_step(info) == SQLITE_ROW)
        types.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(info, 0)),
                           reinterpret_cast<const char*>(sqlite3_column_text(info, 1)));
    sqlite3_finalize(info);
    std::vector<Field> list;
    const std::vector<std::string> names = columnNames(s);
    for (size_t i = 0; i < names.size(); ++i) {
        if (isKey(names[i]) || names[i] == never)
            continue;
        std::string declared;
        for (const auto& [n, t] : types)
            if (strcasecmp(n.c_str(), names[i].c_str()) == 0)
                declared = t.substr(0, t.find('('));
        list.push_back({int(i), prefix + names[i], ruleOf(codeOf(declared)), "<" + prefix + names[i] + " value='"});
    }
    return list;
}

// Four tree columns get the prefix, so DBH becomes Men_DBH while Height keeps its name. The result
// refers to `scratch` and holds only until that string changes.
const std::string& mensurationName(const std::string& column, std::string& scratch)
{
    if (column == "CrownClass" || column == "DBH" || column == "SlopeDistance" || column == "TreeSpp")
        return scratch = "Men_" + column;
    return scratch = column;
}
const std::string& wildlifeTreeName(const std::string& column, std::string& scratch)
{
    return scratch = column == "TreeSpp" ? "Tree_TreeSpp" : column;
}

// `named` is the document the head names (the program's), so that both
// documents hold the same bytes.
void plainExport(const QString& path, sqlite3_int64 project, const QString& target, const QString& named)
{
    // The work goes in stages that depend on each other: the head and the project's fields, then
    // all statements, then the field lists, which need the statements' columns, then the first
    // step of each pass, and last one loop over the plots that draws on the passes.
    sqlite3* db = bench::OpenPlain(path);
    Plain w{db, {}, std::fopen(QFile::encodeName(target).constData(), "wb")};
    w.out.reserve(1 << 17);
    // Replaces the last four characters, so "program.xml" names the schema "program.xsd".
    const std::string xsd = QFile::encodeName(named.left(named.size() - 4) + ".xsd").toStdString();
    w.line("", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    // Project name and time are fixed text. They have to agree with the name inserted by build and
    // with request.when in main, or the byte comparison fails.
    w.line("", "<!-- Exported from Project Bench on 12/13/2026 03:04:05 -->");
    w.out += "<Project xmlns:xsi='http://www.w3.org/2000/10/XMLSchema-instance' xsi:noNamespaceSchemaLocation='";
    w.escaped(xsd.data(), int(xsd.size()));
    w.out += "'>\r\n";
    {
        sqlite3_stmt* p = prepare(db, "SELECT * FROM tblProjectManager WHERE ProjectID = ?");
        sqlite3_bind_int64(p, 1, project);
        if (sqlite3_step(p) != SQLITE_ROW)
            die(db, "project");
        // Project fields are elements with text content rather than a value attribute. Only the
        // Text and Number rules are written here, and a number of zero is left out.
        for (const Field& f : tableFields(db, "tblProjectManager", p)) {
            const int n = sqlite3_column_bytes(p, f.column);
            const bool write = n > 0 && (f.rule == Text || (f.rule == Number && sqlite3_column_double(p, f.column) != 0));
            if (!write)
                continue;
            w.out += "  <" + f.element + ">";
            w.escaped(reinterpret_cast<const char*>(sqlite3_column_text(p, f.column)), n);
            w.out += "</" + f.element + ">\r\n";
        }
        sqlite3_finalize(p);
    }
    // Keys from the project's index in key order: no sort of whole rows.
    sqlite3_stmt* plots = prepare(db, "SELECT * FROM tblPlotData WHERE PlotID IN "
                                      "(SELECT PlotID FROM tblPlotData WHERE ProjectID = ?) ORDER BY PlotID");
    sqlite3_bind_int64(plots, 1, project);
    const std::vector<std::string> plotColumns = columnNames(plots);
    const int plotId = indexOf(plotColumns, "PlotID"), orlanti = indexOf(plotColumns, "Orlanti");
    const int total = indexOf(plotColumns, "TotalLineLengthObserved");
    // Plot columns are chosen by the form they belong to and written in alphabetical order. All
    // these lists index into the one `plots` statement.
    auto plotList = [&](const char* form, const char* never = "") {
        return catalogue(db, std::string("Form = '") + form + "' AND \"Table\" = 'tblPlotData'", true, plots, nullptr,
                         never);
    };
    // The form names are matched exactly. "Wildlfe" and "Wildlife" are two separate values: the
    // first supplies the fields directly under WHA_Form, the second those inside
    // TreeAttributes_Wildlife.
    const auto site = plotList("Site", "PlotNumber"), men = plotList("Mensuration"), soil = plotList("Soil"),
               veg = plotList("Vegetation"), ta = plotList("TreeAttributes"), wha = plotList("Wildlfe"),
               group = plotList("Wildlife");
    const auto cwd = catalogue(db, "Form LIKE '%CWD%' AND \"Table\" = 'tblPlotData'", true, plots);
    // Each child table in one ordered pass over the project's plots, rather
    // than a statement run per plot: the same rows, read in plot order.
    const std::string ofProject = "PlotID IN (SELECT PlotID FROM tblPlotData WHERE ProjectID = ?1)";
    // PlotID has to come first in the order for Pass::at to work; the second key fixes the order
    // of rows within a plot. `also` narrows the rows, as for one transect or the habitat pieces.
    auto walk = [&](const std::string& table, const std::string& order, const std::string& also = "") {
        return prepare(db, "SELECT * FROM " + table + " WHERE " + ofProject + also + " ORDER BY PlotID, " + order);
    };
    sqlite3_stmt* trees = walk("tblMensuration", "MensurationID");
    sqlite3_stmt* minerals = walk("tblMineralHorizons", "MinHrzID");
    sqlite3_stmt* organics = walk("tblOrganicHorizons", "OrgHrzID");
    // The first text is the start tag with its attribute, the second the list of layers pasted
    // into the query's IN clause.
    const char* groups[4][2] = {{"Veg_Species type='Tree'", "'1', '2', '3', 'A'"},
                                {"Veg_Species type='Shrub'", "'4', '5', 'B'"},
                                {"Veg_Species type='Herb'", "'6'"},
                                {"Veg_Species type='Moss'", "'7'"}};
    sqlite3_stmt* species[4];
    // The column order matters: the first three are written by position, and the fourth, PlotID,
    // is only for matching rows to plots.
    for (int g = 0; g < 4; ++g)
        species[g] = prepare(db, "SELECT tblVegSpecies.Species, tblVegLayer.Layer, tblVegSpecies.Cover, tblVegLayer.PlotID "
                                 "FROM tblVegLayer INNER JOIN tblVegSpecies ON tblVegLayer.VegLayerID = "
                                 "tblVegSpecies.VegLayerID WHERE tblVegLayer." + ofProject + " AND "
                                 "tblVegLayer.Layer IN (" + groups[g][1] + ") ORDER BY tblVegLayer.PlotID, "
                                 "tblVegLayer.VegLayerID, tblVegSpecies.VegSpeciesID");
    sqlite3_stmt* wildlifeTrees = walk("tblTreeAttributesWildlife", "TreeAttID");
    // Two statements rather than one, so that all pieces of transect 1 come before those of
    // transect 2 whatever the order of their keys.
    sqlite3_stmt* transects[2] = {walk("tblCWDList", "CwdListID", " AND TransectNum = 1"),
                                  walk("tblCWDList", "CwdListID", " AND TransectNum = 2")};
    sqlite3_stmt* pieces = transects[0];
    sqlite3_stmt* piles = walk("tblCWDPile", "PileID");
    sqlite3_stmt* ratings = walk("tblWildlifeHabitatList", "WildHabListID");
    sqlite3_stmt* uses = walk("tblWildlifeHabitatUse", "WildHabUseID");
    sqlite3_stmt* manages = walk("tblWildlifeManagement", "WildHabManageID");
    sqlite3_stmt* wild = walk("tblCWDList", "PieceNumber, CwdListID", " AND TreeSpp = 'U'");
    const auto treeFields = catalogue(db, "Form = 'Mensuration' AND \"Table\" = 'tblMensuration'", false, trees, mensurationName);
    const auto mineralFields = catalogue(db, "Form = 'Soil' AND \"Table\" = 'tblMineralHorizons'", false, minerals);
    const auto organicFields = catalogue(db, "Form = 'Soil' AND \"Table\" = 'tblOrganicHorizons'", false, organics);
    const auto wildlifeTreeFields = catalogue(db, "Form = 'TreeAttributes' AND \"Table\" = 'tblTreeAttributesWildlife'",
                                              false, wildlifeTrees, wildlifeTreeName);
    const auto pieceFields = tableFields(db, "tblCWDList", pieces);
    // PileNumber is left out of the pile's fields because it is already the attribute of the Pile
    // element.
    const auto pileFields = tableFields(db, "tblCWDPile", piles, "", "PileNumber");
    const auto ratingFields = tableFields(db, "tblWildlifeHabitatList", ratings);
    const auto useFields = tableFields(db, "tblWildlifeHabitatUse", uses);
    const auto manageFields = tableFields(db, "tblWildlifeManagement", manages);
    const auto wildFields = tableFields(db, "tblCWDList", wild, "Wild_");
    const int pileNumber = indexOf(columnNames(piles), "PileNumber");

    const std::string l1 = "  ", l2 = "    ", l3 = "      ", l4 = "        ", l5 = "          ";
    // Where each pass stands: its statement, its PlotID column, whether it
    // holds a row.
    struct Pass {
        sqlite3_stmt* s;
        int plot;
        bool row;
        // Whether the pass's row belongs to plot `id`, passing over rows of
        // plots before it (plots not exported).
        bool at(sqlite3_int64 id)
        {
            // Works like a merge join: both sides are in PlotID order, and rows of smaller plots
            // are stepped over. If plot 5 was not exported, at(6) passes its rows and stops at the
            // first row of 6 or later. Callers must ask for ids in rising order, as a row once
            // passed does not come back.
            while (row && sqlite3_column_int64(s, plot) < id)
                row = sqlite3_step(s) == SQLITE_ROW;
            // A false answer leaves the row where it is, so a row of a later plot waits until that
            // plot is asked for.
            return row && sqlite3_column_int64(s, plot) == id;
        }
        void next() { row = sqlite3_step(s) == SQLITE_ROW; }
    };
    std::vector<Pass> passes;
    // Binds the project and takes the first step, so a pass already stands on its first row when
    // the plot loop begins. It returns an index and not a reference, since later push_back calls
    // may move the passes in memory.
    auto pass = [&](sqlite3_stmt* s, int plot = -1) {
        sqlite3_bind_int64(s, 1, project);
        passes.push_back({s, plot < 0 ? indexOf(columnNames(s), "PlotID") : plot, sqlite3_step(s) == SQLITE_ROW});
        return passes.size() - 1;
    };
    const size_t treePass = pass(trees), mineralPass = pass(minerals), organicPass = pass(organics);
    size_t speciesPass[4];
    for (int g = 0; g < 4; ++g)
        speciesPass[g] = pass(species[g], 3);
    const size_t wildlifeTreePass = pass(wildlifeTrees), transectPass[2] = {pass(transects[0]), pass(transects[1])};
    const size_t pilePass = pass(piles), ratingPass = pass(ratings), usePass = pass(uses), managePass = pass(manages);
    const size_t wildPass = pass(wild);
    // Writes all rows of one plot from one pass, with column 0 as the attribute's value. The
    // reference into `passes` holds because no pass is added once the plot loop runs.
    auto keyed = [&](size_t p, sqlite3_int64 id, const char* name, const char* attribute,
                     const std::vector<Field>& list) {
        for (Pass& q = passes[p]; q.at(id); q.next()) {
            w.row(l3, name, attribute, q.s, 0);
            w.fields(l4, q.s, list);
            w.end(l3, name);
        }
    };
    while (sqlite3_step(plots) == SQLITE_ROW) {
        // The child rows of a plot skipped here are not read now; the passes step over them when
        // the next exported plot asks.
        if (sqlite3_column_type(plots, orlanti) == SQLITE_NULL || sqlite3_column_int64(plots, orlanti) != 0)
            continue;
        const sqlite3_int64 id = sqlite3_column_int64(plots, plotId);
        w.row(l1, "PlotNumber", "IDvalue", plots, plotId);
        w.line(l2, "<Site_Form>");
        w.fields(l3, plots, site);
        w.end(l2, "Site_Form");
        w.line(l2, "<Mensuration_Form>");
        w.fields(l3, plots, men);
        keyed(treePass, id, "Mensuration", "ID_value", treeFields);
        w.end(l2, "Mensuration_Form");
        w.line(l2, "<Soil_Form>");
        w.fields(l3, plots, soil);
        // The lists go in by pointer so that the vectors are not copied for each plot. Mineral
        // horizons come before organic ones.
        for (auto [p, list, name] : {std::tuple{mineralPass, &mineralFields, "Mineral"}, std::tuple{organicPass, &organicFields, "Organic"}}) {
            for (Pass& q = passes[p]; q.at(id); q.next()) {
                w.row(l3, "Horizons", "name", name, int(std::strlen(name)));
                w.fields(l4, q.s, *list);
                w.end(l3, "Horizons");
            }
        }
        w.end(l2, "Soil_Form");
        w.line(l2, "<Vegetation_Form>");
        w.fields(l3, plots, veg);
        for (int g = 0; g < 4; ++g) {
            for (Pass& q = passes[speciesPass[g]]; q.at(id); q.next()) {
                w.out += l3;
                w.out += '<';
                w.out += groups[g][0];
                w.out += ">\r\n";
                const char* names[3][2] = {{"<Species>", "</Species>\r\n"}, {"<Layer>", "</Layer>\r\n"},
                                           {"<Cover>", "</Cover>\r\n"}};
                // These three are written without the field rules, so a NULL cover still gives an
                // empty <Cover></Cover> element.
                for (int c = 0; c < 3; ++c) {
                    w.out += l4;
                    w.out += names[c][0];
                    w.value(q.s, c);
                    w.out += names[c][1];
                }
                // The closing tag takes the bare name, since the text in `groups` also carries the
                // type attribute.
                w.end(l3, "Veg_Species");
            }
        }
        w.end(l2, "Vegetation_Form");
        w.line(l2, "<TreeAttributesWildlife_Form>");
        w.fields(l3, plots, ta);
        keyed(wildlifeTreePass, id, "TreeAttributesWildlife", "ID_value", wildlifeTreeFields);
        w.end(l2, "TreeAttributesWildlife_Form");
        w.line(l2, "<CWD_Form>");
        w.fields(l3, plots, cwd);
        for (int t = 1; t <= 2; ++t) {
            for (Pass& q = passes[transectPass[t - 1]]; q.at(id); q.next()) {
                w.row(l3, "Transect", "ID_value", t == 1 ? "1" : "2", 1);
                w.fields(l4, q.s, pieceFields);
                w.end(l3, "Transect");
            }
        }
        for (Pass& q = passes[pilePass]; q.at(id); q.next()) {
            w.row(l3, "Pile", "PileNumber", q.s, pileNumber);
            w.fields(l4, q.s, pileFields);
            w.end(l3, "Pile");
        }
        w.end(l2, "CWD_Form");
        w.line(l2, "<WHA_Form>");
        w.fields(l3, plots, wha);
        keyed(ratingPass, id, "WHA_List", "id_Value", ratingFields);
        keyed(usePass, id, "WHA_Use", "id_Value", useFields);
        keyed(managePass, id, "WHA_Management", "id_Value", manageFields);
        // Written for each exported plot, even when none of its fields has a value.
        w.line(l3, "<TreeAttributes_Wildlife id_Value=''>");
        w.fields(l4, plots, group);
        w.end(l3, "TreeAttributes_Wildlife");
        // The element appears only if the plot has a piece of species U. The test does not use up
        // the row, so the loop below starts with that same piece.
        if (Pass& q = passes[wildPass]; q.at(id)) {
            w.line(l3, "<CWD_Wildlife>");
            const int totalType = sqlite3_column_type(plots, total);
            // Unlike the numbers in the field lists, a total of zero is written here. A NULL or a
            // text is left out.
            if (totalType == SQLITE_INTEGER || totalType == SQLITE_FLOAT) {
                w.out += l4;
                w.out += "<Wild_Total_Line_Length_Observed value='";
                w.value(plots, total);
                w.out += "'/>\r\n";
            }
            for (; q.at(id); q.next()) {
                w.row(l4, "CWD_Wild", "id_Value", q.s, 0);
                w.fields(l5, q.s, wildFields);
                w.end(l4, "CWD_Wild");
            }
            w.end(l3, "CWD_Wildlife");
        }
        w.end(l2, "WHA_Form");
        w.end(l1, "PlotNumber");
    }
    w.line("", "</Project>");
    // What is left in the buffer is usually below the 64 kB limit, so it has to be forced out
    // before the file is closed.
    w.flush(true);
    std::fclose(w.file);
    // `pieces` is absent because it is the same statement as transects[0], and finalizing one
    // statement twice is not allowed.
    for (sqlite3_stmt* s : {plots, trees, minerals, organics, species[0], species[1], species[2], species[3],
                            wildlifeTrees, transects[0], transects[1], piles, ratings, uses, manages, wild})
        sqlite3_finalize(s);
    sqlite3_close(db);
}

// Reads the file through the hash in blocks, so even a large document is not held in memory. A
// file that cannot be opened gives the hash of no data.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (f.open(QIODevice::ReadOnly))
        hash.addData(&f);
    return hash.result().toHex();
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int plots = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Fewer than five repetitions are raised to five, so the second round, where the memory is
    // read, takes place whatever the argument.
    const int repetitions = std::max(5, argc > 2 ? std::atoi(argv[2]) : 5);

    QTemporaryDir dir;
    bench::LinkSystemDatabase(dir);
    const QString path = bench::NewUserDatabase(dir, QStringLiteral("xml.mdb"));
    std::printf("Building %d full plots ...\n", plots);
    std::fflush(stdout);
    build(path, plots);
    const db::DatabasePtr database = db::Database::open(path);
    // build inserts a single project, so the one value returned is its key.
    const qint64 project = database->scalar(QStringLiteral("SELECT ProjectID FROM tblProjectManager")).toLongLong();

    xml::ExportRequest request;
    request.projectId = project;
    request.target = dir.filePath(QStringLiteral("program.xml"));
    request.schemaTemplate = QStringLiteral(KALTO5_SYSTEM_DIR "/KaltoXmlTemplate.xsd");
    request.sections = {true, true, true, true, true, true, true};
    // The fixed time stands in the program's document as 12/13/2026 03:04:05, the text that
    // plainExport writes literally.
    request.when = QDateTime(QDate(2026, 12, 13), QTime(3, 4, 5));
    const QString plainTarget = dir.filePath(QStringLiteral("plain.xml"));

    std::vector<Time> program, plain;
    long peakBefore = 0, peakAfter = 0;
    for (int r = 0; r < repetitions; ++r) {
        // The memory is read around the second export. By then both writers have run once, so a
        // rise would come from this export needing more than the first round did.
        if (r == 1)
            peakBefore = peakKilobytes();
        program.push_back(seconds([&] {
            const QString failure = xml::ExportProject(*database, request);
            if (!failure.isEmpty()) {
                std::fprintf(stderr, "%s\n", qPrintable(failure));
                std::exit(1);
            }
        }));
        if (r == 1)
            peakAfter = peakKilobytes();
        // Runs in the same round as the program's export, so both meet similar conditions. It gets
        // the program's target as the name for the head but writes to its own file.
        plain.push_back(seconds([&] { plainExport(path, project, plainTarget, request.target); }));
    }
    const Time p = median(program), q = median(plain);
    // Compares the files of the last repetition, outside the timed parts.
    const bool same = hashOf(request.target) == hashOf(plainTarget);
    std::printf("XML export of %d full plots, every section (median of %d):\n", plots, repetitions);
    std::printf("  program  %8.3f s elapsed  %8.3f s cpu\n", p.elapsed, p.cpu);
    std::printf("  plain    %8.3f s elapsed  %8.3f s cpu\n", q.elapsed, q.cpu);
    std::printf("  ratio    %8.2fx elapsed  %8.2fx cpu\n", p.elapsed / q.elapsed, p.cpu / q.cpu);
    std::printf("  document %lld bytes, the same bytes as the plain writer's: %s\n",
                qint64(QFileInfo(request.target).size()), same ? "yes" : "NO");
    std::printf("  peak memory %ld kB before the second export, %ld kB after\n", peakBefore, peakAfter);
    // The exit status is 1 if the documents differ, so a script can notice it without reading the
    // output.
    return same ? 0 : 1;
}
