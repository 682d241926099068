/*
 * Reads a workbook back by unpacking its XML parts from the zip archive and walking them with a
 * stream reader. The constructor does the whole reading; the queries afterwards look only at what
 * it stored. Shared strings are read before the sheet, because a cell may hold just an index into
 * them. A cell keeps its style as a number that format() looks up when asked, so the style part
 * can be read last. If the workbook part or the first sheet is missing, the constructor sets the
 * error text and stops, leaving the queries their empty defaults.
 */
#include "support/WorkbookReader.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <zip.h>

#include <cmath>

namespace kalto::test {

namespace {

// One part of the archive; `found` tells whether it is there.
QByteArray part(const QString& archive, const QString& name, bool* found)
{
    *found = false;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return {};
    QByteArray data;
    zip_stat_t stat;
    const QByteArray entry = name.toUtf8();
    // The size is that of the unpacked data, and libzip fills it in only when the flag in `valid`
    // says so; the buffer below is made from it.
    if (zip_stat(zip, entry.constData(), 0, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
        if (zip_file_t* file = zip_fopen(zip, entry.constData(), 0)) {
            data.resize(qsizetype(stat.size));
            *found = zip_fread(file, data.data(), stat.size) == zip_int64_t(stat.size);
            zip_fclose(file);
        }
    }
    zip_close(zip);
    // A short read counts as a missing part, so the caller gets either the whole part or nothing.
    return *found ? data : QByteArray();
}

// A text with the sheet's escapes ("_x000D_" for a carriage return) undone.
QString unescaped(QString text)
{
    static const QRegularExpression escape(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QRegularExpressionMatch m;
    qsizetype from = 0;
    while ((m = escape.match(text, from)).hasMatch()) {
        const QChar c(char16_t(m.captured(1).toUShort(nullptr, 16)));
        text.replace(m.capturedStart(), m.capturedLength(), c);
        // The search goes on behind the character put in, so that it cannot become the start of
        // another escape: "_x005F_x000D_" turns into the plain text "_x000D_" and stays so.
        from = m.capturedStart() + 1;
    }
    return text;
}

QString attribute(const QXmlStreamReader& xml, const char* name)
{
    return xml.attributes().value(QLatin1String(name)).toString();
}

}  // namespace

// Column letters count in base 26 without a zero digit, hence the n - 1 at each step. Index 28: n
// = 29 gives 28 % 26 = 2, "C"; then n = 28 / 26 = 1 gives "A" in front, so "AC".
QString WorkbookReader::columnName(int index)
{
    QString name;
    for (int n = index + 1; n > 0; n = (n - 1) / 26)
        name.prepend(QChar(u'A' + (n - 1) % 26));
    return name;
}

// The reverse of columnName(), for capital letters: "AC" gives 1, then 1 * 26 + 3 = 29, less 1 is
// 28. An empty name gives -1.
int WorkbookReader::columnIndex(const QString& name)
{
    int n = 0;
    for (const QChar c : name)
        n = n * 26 + (c.unicode() - u'A' + 1);
    return n - 1;
}

WorkbookReader::WorkbookReader(const QString& path)
{
    bool found = false;
    const QByteArray workbook = part(path, QStringLiteral("xl/workbook.xml"), &found);
    if (!found) {
        m_error = QStringLiteral("no workbook part in ") + path;
        return;
    }
    QXmlStreamReader names(workbook);
    // Stops at the first sheet with a name; later sheets are not looked at.
    while (!names.atEnd() && m_sheetName.isEmpty()) {
        names.readNext();
        if (names.isStartElement() && names.name() == u"sheet")
            m_sheetName = attribute(names, "name");
    }
    QStringList shared;
    const QByteArray strings = part(path, QStringLiteral("xl/sharedStrings.xml"), &found);
    // The part may be absent without an error, since a sheet can carry its texts inline.
    if (found) {
        QXmlStreamReader xml(strings);
        while (!xml.atEnd()) {
            xml.readNext();
            // One list entry for an `si` element, even an empty one, so that the positions match
            // the indexes in the cells. A text split into several formatted runs has several `t`
            // elements, which are joined.
            if (xml.isStartElement() && xml.name() == u"si")
                shared << QString();
            else if (xml.isStartElement() && xml.name() == u"t" && !shared.isEmpty())
                shared.last() += unescaped(xml.readElementText());
        }
    }
    const QByteArray sheet = part(path, QStringLiteral("xl/worksheets/sheet1.xml"), &found);
    if (!found) {
        m_error = QStringLiteral("no first sheet in ") + path;
        return;
    }
    readSheet(sheet, shared);
    // Without a style part no formats are stored, and format() answers with the defaults.
    readStyles(part(path, QStringLiteral("xl/styles.xml"), &found));
}

void WorkbookReader::readSheet(const QByteArray& data, const QStringList& shared)
{
    static const QRegularExpression cellRef(QStringLiteral("^([A-Z]+)([0-9]+)$"));
    QXmlStreamReader xml(data);
    QString ref;
    QString type;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"col") {
            // One `col` element covers a range counted from 1, while the map counts from 0: min 2
            // and max 4 fill the keys 1 to 3.
            const int first = attribute(xml, "min").toInt();
            const int last = attribute(xml, "max").toInt();
            for (int c = first; c <= last; ++c)
                m_widths[c - 1] = attribute(xml, "width").toDouble();
        } else if (name == u"c") {
            // Reference and type are kept past this element, because the value or inline text
            // comes in a child element read in a later round.
            ref = attribute(xml, "r");
            type = attribute(xml, "t");
            // This also creates the entry, so a cell written blank is known to has(). A missing
            // style attribute reads as 0, the first format.
            m_cells[ref].style = attribute(xml, "s").toInt();
            // The second group is the row: "AC12" gives 12. A reference that does not match gives
            // 0 and leaves the maximum as it is.
            m_lastRow = std::max(m_lastRow, cellRef.match(ref).captured(2).toInt());
        } else if (name == u"v") {
            const QString value = xml.readElementText();
            // Type "s" means that the value is an index into the shared strings; an index outside
            // the list gives an empty text.
            m_cells[ref].text = type == u"s" ? shared.value(value.toInt()) : value;
        } else if (name == u"t") {
            // Inline text may come in several runs too, so it is appended.
            m_cells[ref].text += unescaped(xml.readElementText());
        } else if (name == u"autoFilter") {
            m_autoFilter = attribute(xml, "ref");
        } else if (name == u"mergeCell") {
            ++m_merged;
        }
    }
    if (xml.hasError())
        m_error = QStringLiteral("the sheet does not read: ") + xml.errorString();
}

void WorkbookReader::readStyles(const QByteArray& data)
{
    // Fills and borders are kept in file order, as the cell formats refer to them by position.
    std::vector<QString> fills;
    struct Lines {
        QString left, right, top, bottom, diagonal;
        bool autoColour = true;
    };
    std::vector<Lines> borders;
    QXmlStreamReader xml(data);
    // The section matters because the style part uses the same element names elsewhere: `xf` also
    // stands under the named styles, `fill` and `border` under the conditional formats. Counting
    // those would shift the positions.
    enum { None, Fills, Borders, CellFormats } section = None;
    QString edge;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement() && (xml.name() == u"fills" || xml.name() == u"borders" || xml.name() == u"cellXfs"))
            section = None;
        if (!xml.isStartElement())
            continue;
        const auto name = xml.name();
        if (name == u"fills") {
            section = Fills;
        } else if (name == u"borders") {
            section = Borders;
        } else if (name == u"cellXfs") {
            section = CellFormats;
        } else if (section == Fills && name == u"fill") {
            fills.emplace_back();
        } else if (section == Fills && name == u"fgColor" && !fills.empty()) {
            // The colour is stored with its alpha in front: "FFC0C0C0" becomes "C0C0C0".
            fills.back() = attribute(xml, "rgb").right(6);
        } else if (section == Borders && name == u"border") {
            borders.emplace_back();
        } else if (section == Borders && !borders.empty() &&
                   (name == u"left" || name == u"right" || name == u"top" || name == u"bottom" ||
                    name == u"diagonal")) {
            const QString style = attribute(xml, "style");
            Lines& b = borders.back();
            (name == u"left" ? b.left : name == u"right" ? b.right : name == u"top" ? b.top
                             : name == u"bottom"   ? b.bottom : b.diagonal) = style;
            // Remembered for the `color` child that follows; an edge without a style draws no
            // line, so its colour is passed over.
            edge = style;
        } else if (section == Borders && name == u"color" && !borders.empty() && !edge.isEmpty()) {
            // Index 64 is the system's line colour and counts as automatic. One edge with another
            // colour clears the flag for the whole border.
            if (attribute(xml, "auto") != u"1" && attribute(xml, "indexed") != u"64")
                borders.back().autoColour = false;
        } else if (section == CellFormats && name == u"xf") {
            CellFormat f;
            // Looked up at once, which relies on fills and borders standing before the cell
            // formats, as the format's schema orders them. A number out of range leaves the
            // defaults.
            const size_t fill = attribute(xml, "fillId").toUInt();
            const size_t border = attribute(xml, "borderId").toUInt();
            if (fill < fills.size())
                f.fill = fills[fill];
            if (border < borders.size()) {
                const Lines& b = borders[border];
                f.left = b.left;
                f.right = b.right;
                f.top = b.top;
                f.bottom = b.bottom;
                f.diagonal = b.diagonal;
                f.autoLineColour = b.autoColour;
            }
            m_formats.push_back(f);
        } else if (section == CellFormats && name == u"alignment" && !m_formats.empty()) {
            // The alignment is a child of the `xf` just stored, so it belongs to the last format.
            CellFormat& f = m_formats.back();
            f.rotation = attribute(xml, "textRotation").toInt();
            f.vertical = attribute(xml, "vertical");
            f.wrap = attribute(xml, "wrapText") == u"1";
            f.shrink = attribute(xml, "shrinkToFit") == u"1";
            f.indent = attribute(xml, "indent").toInt();
        }
    }
}

QString WorkbookReader::text(const QString& cell) const
{
    return m_cells.value(cell).text;
}

QStringList WorkbookReader::row(int row) const
{
    const QString number = QString::number(row);
    int last = -1;
    for (auto it = m_cells.begin(); it != m_cells.end(); ++it) {
        const QString& ref = it.key();
        // The character before the number must be a letter: for row 1, "A11" also ends in "1" but
        // belongs to row 11.
        if (ref.endsWith(number) && ref.size() > number.size() && ref.at(ref.size() - number.size() - 1).isLetter())
            last = std::max(last, columnIndex(ref.left(ref.size() - number.size())));
    }
    // In a row without cells `last` stays -1, which asks for 0 columns and gives an empty list.
    return this->row(row, last + 1);
}

QStringList WorkbookReader::row(int row, int columns) const
{
    QStringList texts;
    for (int c = 0; c < columns; ++c)
        texts << text(columnName(c) + QString::number(row));
    return texts;
}

CellFormat WorkbookReader::format(const QString& cell) const
{
    const auto it = m_cells.find(cell);
    // A cell the sheet does not hold takes style 0, as one without a style attribute does.
    const size_t style = it == m_cells.end() ? 0 : size_t(it->style);
    return style < m_formats.size() ? m_formats[style] : CellFormat{};
}

double WorkbookReader::width(const QString& column) const
{
    // Stored as the characters plus the cell's 5-pixel margin, at 7 pixels
    // a character; given back as the characters set.
    const double stored = m_widths.value(columnIndex(column), 0);
    // A width set as 10 may be stored as 10.7109375: times 7 is 74.98, rounded 75, less 5 is 70,
    // and 70 / 7 gives 10 again.
    return stored == 0 ? 0 : (std::round(stored * 7) - 5) / 7;
}

}  // namespace kalto::test
