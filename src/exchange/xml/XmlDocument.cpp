/*
 * Turns project data into the bytes of an XML document, gathers them in a memory buffer and passes
 * them to a WholeFile. Markup takes one path, append(), which encodes without escaping; values
 * take another, appendEscaped() or appendEscapedUtf8(), which throw UnwritableCharacter for what
 * XML cannot hold. ValueText() and WriteAValue() decide beforehand what a stored value looks like
 * and whether it is worth an element. A caller has to open() the file, write head, content and
 * end, and then commit(); after a throw the buffer may hold a started line, so cancel() has to
 * follow.
 */
#include "exchange/xml/XmlDocument.h"

#include "platform/db/FieldTypes.h"
#include "platform/db/NumberText.h"
#include "platform/text/CharactersShown.h"

#include <QFile>
#include <cerrno>
#include <charconv>

namespace kalto::xml {

namespace {

const QString kSchemaInstance = QStringLiteral("http://www.w3.org/2000/10/XMLSchema-instance");

// A comment may not hold two hyphens in a row.
QString commentText(QString text)
{
    // One pass is not enough for an odd run: "---" becomes "- --", which still holds a pair, and
    // the second pass gives "- - -".
    while (text.contains(QLatin1String("--")))
        text.replace(QLatin1String("--"), QLatin1String("- -"));
    return text;
}

// The entity or character reference a character is written as; null for
// one written as itself.
const char* entityOf(char16_t c)
{
    // The double quote has no entry because attributes are enclosed in apostrophes. Below 0x20
    // just CR, LF and TAB have a reference, so a null result for such a character means it cannot
    // be written; appendEscapedUtf8() relies on that.
    switch (c) {
    case u'&': return "&amp;";
    case u'<': return "&lt;";
    case u'>': return "&gt;";  // "]]>" may not stand in content
    case u'\'': return "&apos;";
    case u'\r': return "&#13;";
    case u'\n': return "&#10;";
    case u'\t': return "&#9;";
    default: return nullptr;
    }
}

bool isXmlChar(char32_t c)
{
    // The gaps are the other controls below 0x20, the surrogates 0xD800 to 0xDFFF, and 0xFFFE and
    // 0xFFFF. A surrogate pair has to be joined into one code before it is tested, or its halves
    // are refused.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// Encoded: one byte per character of ISO-8859-1, a character reference for
// any other.
void encode(std::string& out, QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x100) {
            out += char(c);
            continue;
        }
        // ISO-8859-1 lacks it: a character reference keeps it.
        char32_t code = c;
        // A pair is one character and gets one reference: 0xD83D 0xDE00 gives "&#128512;", and the
        // index steps over the low half so that it is not encoded again. The euro sign, U+20AC,
        // needs no pair and gives "&#8364;".
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            code = 0xFFFD;  // half a pair stands for no character
        }
        out += "&#";
        out += std::to_string(quint32(code));
        out += ';';
    }
}

}  // namespace

QString UnwritableMessage(const UnwritableCharacter& u)
{
    const QString character = CodePoints(QString::fromUcs4(&u.character, 1));
    // A null plot marks a field of the project itself; an empty one that is not null still counts
    // as a plot. Filling both places in one arg() call keeps a "%1" inside a plot's number as it
    // is.
    const QString where = u.plot.isNull() ? QStringLiteral("The project's field %1").arg(u.field)
                                          : QStringLiteral("The field %1 of plot %2").arg(u.field, CharactersShown(u.plot));
    return QStringLiteral("%1 holds the character %2, which an XML file cannot carry, so no XML file was written. "
                          "Please remove the character and export again.")
        .arg(where, character);
}

QByteArray Encoded(QStringView text)
{
    std::string bytes;
    encode(bytes, text);
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QString AddTab(const QString& indent) { return indent + QLatin1String("  "); }

QString SubTab(const QString& indent) { return indent.size() < 2 ? QString() : indent.left(indent.size() - 2); }

QString Test4Chrs(const QString& text, bool quote)
{
    QString out;
    out.reserve(text.size() + 2);
    if (quote)
        out += u'\'';
    for (const QChar c : text) {
        if (const char* entity = entityOf(c.unicode()))
            out += QLatin1String(entity);
        else
            out += c;
    }
    if (quote)
        out += u'\'';
    return out;
}

QString ValueText(const QVariant& value, int engineType)
{
    // The engine type matters for floating values alone, where dbSingle selects the shorter text.
    // Bytes give an empty text, which WriteAValue() leaves out under every rule.
    if (!value.isValid() || value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::ULongLong: return QString::number(value.toLongLong());
    case QMetaType::Bool: return value.toBool() ? QStringLiteral("-1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return engineType == db::dbSingle ? db::SingleText(value.toFloat()) : db::EngineNumberText(value.toDouble());
    case QMetaType::QByteArray: return QString();
    default: return value.toString();
    }
}

// Names and decimal codes meet here. The size test keeps "25" from passing as the code "2". Memo
// is known by its name alone, and "Yes/No", "Date/Time" and the remaining codes come out as Never.
WriteRule RuleOfType(QStringView type)
{
    if (type == u"Text" || type == u"10")
        return WriteRule::Text;
    if (type == u"Number" || (type.size() == 1 && type[0] >= u'2' && type[0] <= u'7'))
        return WriteRule::Number;
    if (type == u"Memo")
        return WriteRule::Memo;
    return WriteRule::Never;
}

bool WriteAValue(const QVariant& value, const QString& valueText, WriteRule rule)
{
    // A text of blanks alone is written under Text but not under Memo.
    switch (rule) {
    case WriteRule::Text: return !valueText.isEmpty();
    case WriteRule::Memo: return !valueText.trimmed().isEmpty();
    case WriteRule::Number: {
        if (!value.isValid() || value.isNull())
            return false;
        bool ok = false;
        const double number = valueText.trimmed().toDouble(&ok);
        return ok && number != 0;
    }
    case WriteRule::Never: break;
    }
    return false;
}

bool WriteAValue(const QVariant& value, const QString& valueText, QStringView type)
{
    return WriteAValue(value, valueText, RuleOfType(type));
}

QString SchemaCopyPath(const QString& targetPath)
{
    const QFileInfo info(targetPath);
    QString name = info.fileName();
    const int dot = name.lastIndexOf(u'.');
    // A dot in first place belongs to the name: ".plots" gives ".plots.xsd". For "a.b.xml" the
    // last extension goes and the result is "a.b.xsd".
    if (dot > 0)
        name.truncate(dot);
    const int slash = targetPath.lastIndexOf(u'/');
    return targetPath.left(slash + 1) + name + QLatin1String(".xsd");
}

// Compares sizes first and then contents in blocks of 65536 bytes. A file that exists but cannot
// be read counts as different, so the doubt leads to a question and not to a silent replacement.
bool SchemaCopyReplacesAFile(const QString& targetPath, const QString& schemaTemplate)
{
    const QString copy = SchemaCopyPath(targetPath);
    if (!QFileInfo::exists(copy))
        return false;
    QFile existing(copy), source(schemaTemplate);
    if (!existing.open(QIODevice::ReadOnly) || !source.open(QIODevice::ReadOnly))
        return true;
    if (existing.size() != source.size())
        return true;
    while (!existing.atEnd())
        if (existing.read(1 << 16) != source.read(1 << 16))
            return true;
    return false;
}

// --- The file ----------------------------------------------------------------------

XmlFile::XmlFile(const QString& path) : m_file(path) {}

bool XmlFile::open() { return m_file.open(); }

// The lines still in the buffer have to reach the file before it is committed, or the document
// would lose its end. The files in `with` stay the caller's and have to live through the call.
bool XmlFile::commit(std::initializer_list<files::WholeFile*> with)
{
    flush();
    std::vector<files::WholeFile*> together{&m_file};
    together.insert(together.end(), with.begin(), with.end());
    return files::CommitTogether(together);
}

void XmlFile::cancel()
{
    m_buffer.clear();
    m_file.cancel();
}

void XmlFile::writeHead(const QString& projectName, const QDateTime& when, const QString& targetPath)
{
    line(u"", u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    append(u"<!-- Exported from Project ");
    // The hyphen rule covers the name and the time but not the comment marks, which are appended
    // apart because their own hyphens must stay together. A project "A--B" appears as "A- -B".
    append(commentText(projectName + QLatin1String(" on ") +
                       when.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"))));
    append(u" -->");
    endLine();
    append(u"<Project xmlns:xsi='");
    append(kSchemaInstance);
    append(u"' xsi:noNamespaceSchemaLocation='");
    // The path is escaped like a value and can throw too, so the head has to be written where
    // UnwritableCharacter is caught.
    appendEscaped(SchemaCopyPath(targetPath), u"xsi:noNamespaceSchemaLocation");
    append(u"'>");
    endLine();
}

void XmlFile::writeEnd() { line(u"", u"</Project>"); }

void XmlFile::line(QStringView indent, QStringView text)
{
    append(indent);
    append(text);
    endLine();
}

void XmlFile::startTag(QStringView indent, QStringView text)
{
    append(indent);
    m_buffer += '<';
    append(text);
    m_buffer += '>';
    endLine();
}

void XmlFile::endTag(QStringView indent, QStringView name)
{
    append(indent);
    m_buffer += "</";
    append(name);
    m_buffer += '>';
    endLine();
}

void XmlFile::rowStart(QStringView indent, QStringView name, QStringView attribute, const QString& value)
{
    attributeElement(indent, name, attribute, value, ">");
}

void XmlFile::fieldElement(QStringView indent, QStringView name, const QString& valueText)
{
    attributeElement(indent, name, u"value", valueText, "/>");
}

void XmlFile::attributeElement(QStringView indent, QStringView name, QStringView attribute, const QString& value,
                               const char* close)
{
    append(indent);
    m_buffer += '<';
    append(name);
    m_buffer += ' ';
    append(attribute);
    m_buffer += "='";
    // `close` also settles which name an exception carries: a row start reports its attribute, a
    // field element its element name, since the attribute there is "value" for every field.
    appendEscaped(value, close[0] == '>' ? attribute : name);
    m_buffer += '\'';
    m_buffer += close;
    endLine();
}

void XmlFile::valueElement(QStringView indent, QStringView name, const QString& text)
{
    append(indent);
    m_buffer += '<';
    append(name);
    m_buffer += '>';
    appendEscaped(text, name);
    m_buffer += "</";
    append(name);
    m_buffer += '>';
    endLine();
}

void XmlFile::append(QStringView text) { encode(m_buffer, text); }

// The longest number, -9223372036854775808, takes 20 characters, so 24 are enough. to_chars writes
// no terminating zero, hence the length taken from the two pointers.
void XmlFile::appendNumber(qint64 number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    m_buffer.append(digits, size_t(end - digits));
}

void XmlFile::appendEscapedUtf8(const char* text, qsizetype size, QStringView field)
{
    // The common case, ASCII, byte by byte; any other text as before, through
    // its characters.
    for (qsizetype i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return appendEscaped(QString::fromUtf8(text, size), field);
    // `from` is the start of the run not yet copied. For "a&b" the loop copies "a", adds "&amp;"
    // and sets `from` to 2; the last append copies "b".
    qsizetype from = 0;
    for (qsizetype i = 0; i < size; ++i) {
        const char c = text[i];
        if (c >= 0x20 && c != '&' && c != '<' && c != '>' && c != '\'')
            continue;
        const char* entity = entityOf(char16_t(c));
        if (!entity)
            throw UnwritableCharacter{field.toString(), char32_t(c), QString()};
        m_buffer.append(text + from, size_t(i - from));
        m_buffer += entity;
        from = i + 1;
    }
    m_buffer.append(text + from, size_t(size - from));
}

void XmlFile::appendEscaped(QStringView text, QStringView field)
{
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0xD800 && c != u'&' && c != u'<' && c != u'>' && c != u'\'')
            continue;  // the common case: written as itself
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode()))
            code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
        if (!isXmlChar(code))
            throw UnwritableCharacter{field.toString(), code, QString()};
        const char* entity = entityOf(c);
        if (!entity) {
            // The low half was tested together with its partner; without this step the next turn
            // would take it for half a pair and refuse it. The pair stays in the current run,
            // which append() encodes later.
            if (code > 0xFFFF)
                ++i;
            continue;
        }
        append(text.mid(from, i - from));
        m_buffer += entity;
        from = i + 1;
    }
    append(text.mid(from));
}

void XmlFile::endLine()
{
    // The size is tested after a line is complete, so a block may exceed 65536 bytes by part of
    // its last line but is not cut inside it.
    m_buffer += "\r\n";
    if (m_buffer.size() >= (size_t(1) << 16))
        flush();
}

void XmlFile::flush()
{
    // A write that fails is kept by the file, which then refuses its commit.
    if (!m_buffer.empty() && m_file.isOpen()) m_file.write(m_buffer.data(), qint64(m_buffer.size()));
    // Emptied even when nothing could be written, so that a failed file does not make the buffer
    // grow for the rest of the export.
    m_buffer.clear();
}

}  // namespace kalto::xml
