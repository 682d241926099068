#pragma once
// The project XML document: the writing rules every part of it follows.
// One byte per character (ISO-8859-1), every line ended by CR LF, two blanks
// per nesting level; complete lines go to the file in blocks of 64 kB, so
// the document is never held whole in memory.
//
// The bytes are fixed by readers of these files (apostrophe-quoted
// attributes, an escaping that leaves ">" and the double quote alone, a
// memo's line breaks inside its attribute, ISO-8859-1), which is why no
// general XML writer is used: Qt's writes UTF-8 only and quotes and escapes
// otherwise.

#include "platform/files/WholeFile.h"

#include <QByteArray>
#include <QFileInfo>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QVariant>
#include <initializer_list>
#include <string>

namespace kalto::xml {

// The indentation one level deeper and one level back.
QString AddTab(const QString& indent);
QString SubTab(const QString& indent);

// A value's text escaped for the file: "&", "<", ">" and the apostrophe as
// entities, and CR, LF and TAB as character references (a reader turns them
// into blanks inside an attribute otherwise), so that any reader gets the
// stored text back; enclosed in apostrophes when asked. Characters an XML
// 1.0 document cannot hold at all are left for the writer to refuse.
QString Test4Chrs(const QString& text, bool quote);

// A value holding a character that an XML 1.0 document cannot carry in any
// form (control characters other than CR, LF and TAB, U+FFFE, U+FFFF, half a
// surrogate pair): the writer stops with it rather than write a document
// no reader opens.
struct UnwritableCharacter {
    QString field;      // the element or attribute holding it
    char32_t character;
    QString plot;       // the plot's number, when in a plot
};

// The words for the user: the plot, the field and the character.
QString UnwritableMessage(const UnwritableCharacter& unwritable);

// The value text of a stored value: text as stored; whole numbers in
// digits; a single column's number with 7 significant digits, any other
// with 15; always a point, whatever the machine's locale. Null is empty.
QString ValueText(const QVariant& value, int engineType);

// Whether a value is written as a field element, by the type the catalogue
// or the engine gives its column: a type name ("Text", "Number", "Memo",
// "Yes/No", "Date/Time") or an engine type code in decimal.
enum class WriteRule { Text, Number, Memo, Never };
WriteRule RuleOfType(QStringView type);
bool WriteAValue(const QVariant& value, const QString& valueText, WriteRule rule);
bool WriteAValue(const QVariant& value, const QString& valueText, QStringView type);

// A text's bytes as the file holds it, unescaped: tag and attribute names
// and indentation, made once and written for every row.
QByteArray Encoded(QStringView text);

// Whether a column is a key, never written as a field element.
inline bool IsKeyName(QStringView name) { return name.endsWith(u"ID", Qt::CaseSensitive); }

// The document's file: written whole or not at all (files::WholeFile), so
// that a failed export never leaves a half written file nor touches the file
// it would have replaced.
class XmlFile {
public:
    explicit XmlFile(const QString& path);
    XmlFile(const XmlFile&) = delete;
    XmlFile& operator=(const XmlFile&) = delete;

    // False with the reason in failure() when the file cannot be made.
    bool open();
    // Puts the complete file in place, with the files that go with it;
    // false when any write failed.
    bool commit(std::initializer_list<files::WholeFile*> with = {});
    // Drops what was written; the target is left as it was.
    void cancel();
    // "The file <path> could not be written: <why>."
    QString failure() const { return m_file.failure(); }
    bool failed() const { return m_file.failed(); }
    bool placed() const { return m_file.placed(); }

    // The head: the declaration, the comment naming the project and the
    // moment of writing, and the root start tag naming the schema copy.
    void writeHead(const QString& projectName, const QDateTime& when, const QString& targetPath);
    // The root end tag.
    void writeEnd();

    // One line: the indentation and the text as given (no escaping).
    void line(QStringView indent, QStringView text);
    // "<text>" and "</name>".
    void startTag(QStringView indent, QStringView text);
    void endTag(QStringView indent, QStringView name);
    // A start tag with one attribute, its value escaped without quoting.
    void rowStart(QStringView indent, QStringView name, QStringView attribute, const QString& value);
    // <name value='...'/>, the value escaped and quoted.
    void fieldElement(QStringView indent, QStringView name, const QString& valueText);
    // <name>text</name>, the text escaped without quoting.
    void valueElement(QStringView indent, QStringView name, const QString& text);

    // The parts of a line, for rows written many times over: bytes already
    // encoded (see Encoded()), a whole number, a text escaped by the
    // Test4Chrs rules (the stored UTF-8 of a value, or a QString), and the
    // line's end. An escaped text throws UnwritableCharacter naming `field`
    // for a character no document can hold.
    void appendBytes(const QByteArray& bytes) { m_buffer.append(bytes.constData(), size_t(bytes.size())); }
    void appendBytes(const char* bytes, size_t size) { m_buffer.append(bytes, size); }
    void appendNumber(qint64 number);
    void appendEscapedUtf8(const char* text, qsizetype size, QStringView field);
    void appendEscaped(QStringView text, QStringView field);
    void endLine();

private:
    // <name attribute='value' then `close` (">" opens, "/>" ends it).
    void attributeElement(QStringView indent, QStringView name, QStringView attribute, const QString& value,
                          const char* close);
    void append(QStringView text);         // encoded, unescaped
    void flush();

    files::WholeFile m_file;
    // Complete lines go to the file in blocks: a write per line costs more
    // than the line.
    std::string m_buffer;
};

// The schema copy's path: beside the document, in its folder, with its
// name's last extension (if any) replaced by ".xsd" ("/data/plots.xml" →
// "/data/plots.xsd", "/data/a" → "/data/a.xsd").
QString SchemaCopyPath(const QString& targetPath);

// Whether writing the schema copy for `targetPath` would replace a file
// that is not already a copy of `schemaTemplate`.
bool SchemaCopyReplacesAFile(const QString& targetPath, const QString& schemaTemplate);

}  // namespace kalto::xml
