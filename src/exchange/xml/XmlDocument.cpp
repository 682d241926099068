#include "exchange/xml/XmlDocument.h"

#include "platform/db/FieldTypes.h"
#include "platform/db/NumberText.h"

namespace kalto::xml {

namespace {

const QString kSchemaInstance = QStringLiteral("http://www.w3.org/2000/10/XMLSchema-instance");

// A comment may not hold two hyphens in a row.
QString commentText(QString text)
{
    while (text.contains(QLatin1String("--")))
        text.replace(QLatin1String("--"), QLatin1String("- -"));
    return text;
}

}  // namespace

QString AddTab(const QString& indent) { return indent + QLatin1String("  "); }

QString SubTab(const QString& indent) { return indent.size() < 2 ? QString() : indent.left(indent.size() - 2); }

QString Test4Chrs(const QString& text, bool quote)
{
    QString out;
    out.reserve(text.size() + 2);
    if (quote)
        out += u'\'';
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&': out += QLatin1String("&amp;"); break;
        case '<': out += QLatin1String("&lt;"); break;
        case '\'': out += QLatin1String("&apos;"); break;
        default: out += c;
        }
    }
    if (quote)
        out += u'\'';
    return out;
}

QString ValueText(const QVariant& value, int engineType)
{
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
    return targetPath.left(qMax(0, targetPath.size() - 4)) + QLatin1String(".xsd");
}

// --- The file ----------------------------------------------------------------------

XmlFile::XmlFile(const QString& path) : m_file(path) {}

XmlFile::~XmlFile()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

bool XmlFile::open()
{
    // A file written over in place, never through a temporary, would be left
    // half written by a failure.
    m_file.setDirectWriteFallback(false);
    return m_file.open(QIODevice::WriteOnly);
}

bool XmlFile::commit() { return m_file.commit(); }

void XmlFile::cancel()
{
    if (m_file.isOpen())
        m_file.cancelWriting();
}

void XmlFile::writeHead(const QString& projectName, const QDateTime& when, const QString& targetPath)
{
    line(u"", u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    append(u"<!-- Exported from Project ");
    append(commentText(projectName + QLatin1String(" on ") +
                       when.toString(QStringLiteral("MM/dd/yyyy hh:mm:ss"))));
    append(u" -->");
    endLine();
    append(u"<Project xmlns:xsi='");
    append(kSchemaInstance);
    append(u"' xsi:noNamespaceSchemaLocation='");
    appendEscaped(SchemaCopyPath(targetPath));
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
    m_line += '<';
    append(text);
    m_line += '>';
    endLine();
}

void XmlFile::endTag(QStringView indent, QStringView name)
{
    append(indent);
    m_line += "</";
    append(name);
    m_line += '>';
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
    m_line += '<';
    append(name);
    m_line += ' ';
    append(attribute);
    m_line += "='";
    appendEscaped(value);
    m_line += '\'';
    m_line += close;
    endLine();
}

void XmlFile::valueElement(QStringView indent, QStringView name, const QString& text)
{
    append(indent);
    m_line += '<';
    append(name);
    m_line += '>';
    appendEscaped(text);
    m_line += "</";
    append(name);
    m_line += '>';
    endLine();
}

void XmlFile::append(QStringView text)
{
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x100) {
            m_line += char(c);
            continue;
        }
        // ISO-8859-1 lacks it: a character reference keeps it.
        char32_t code = c;
        if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
            code = QChar::surrogateToUcs4(c, text[i + 1].unicode());
            ++i;
        } else if (QChar::isSurrogate(c)) {
            code = 0xFFFD;  // half a pair stands for no character
        }
        m_line += "&#";
        m_line += QByteArray::number(quint32(code));
        m_line += ';';
    }
}

void XmlFile::appendEscaped(QStringView text)
{
    qsizetype from = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        const char* entity = c == u'&' ? "&amp;" : c == u'<' ? "&lt;" : c == u'\'' ? "&apos;" : nullptr;
        if (!entity)
            continue;
        append(text.mid(from, i - from));
        m_line += entity;
        from = i + 1;
    }
    append(text.mid(from));
}

void XmlFile::endLine()
{
    m_line += "\r\n";
    m_file.write(m_line);
    m_line.clear();
}

}  // namespace kalto::xml
