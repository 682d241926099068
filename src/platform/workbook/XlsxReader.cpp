// The .xlsx reader: the zip parts opened with libzip and each XML part
// streamed through QXmlStreamReader in chunks, so that a large sheet is
// never held whole. What it does hold (the shared texts, the styles, the
// sheet names, one row and one XML item at a time, the zip's directory) has
// a fixed budget, whatever the file's size says. A sheet itself is only
// passed through, row by row: however large it unpacks, its read is bounded
// in time by the wait window's Cancel, not by its size, so that every
// workbook the program writes reads back.
#include "platform/files/UserFiles.h"
#include "platform/workbook/Workbook.h"

#include "platform/db/LongWork.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>
#include <QtEndian>

#include <zip.h>

#include <array>
#include <cstring>
#include <limits>
#include <optional>
#include <vector>

namespace kalto::workbook {

namespace {

QString zipReason(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromUtf8(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

// The largest sheet a workbook of this format may hold.
constexpr int kMaxColumns = 16384;
constexpr int kMaxRows = 1048576;

// A part that is held may unpack to this many times the whole file's size
// (text XML packs well, but not by thousands), and never less than this
// floor.
constexpr qint64 kUnpackRatio = 100;
constexpr qint64 kUnpackFloor = 16 * 1024 * 1024;

// Fixed budgets for what is held: no workbook of this program comes near
// them, and together they keep the reader within a few hundred MB whatever
// the file claims.
constexpr qint64 kMB = 1024 * 1024;
constexpr qint64 kTextTableBudget = 64 * kMB;  // the shared texts, held for the whole read
constexpr qint64 kHeldPartBudget = 16 * kMB;   // the workbook part, its relations, the styles
// The XML reader holds one tag or text whole until it ends; the longest a
// workbook has is a cell text of 32,767 characters written with escapes.
constexpr qint64 kLongestItem = 4 * kMB;
// The cells of one row, held until the row ends: a plot row of this
// program, every column a full cell, takes about 15 MB.
constexpr qint64 kRowBudget = 64 * kMB;
// libzip holds the zip's whole directory and an entry for each part.
constexpr qint64 kMostParts = 65535;
constexpr qint64 kDirectoryBudget = 16 * kMB;

// The same text as written: each character may take an escape of seven.
constexpr int kLongestWrittenText = 7 * kLongestText;

// The column of a cell reference ("AB12" → 27, counted from 0); -1 when it
// names none, kMaxColumns when it names one beyond the last.
int columnOf(QStringView ref)
{
    int column = 0, letters = 0;
    for (const QChar c : ref) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z') break;
        column = column * 26 + (u - u'A' + 1);
        if (++letters > 3 || column > kMaxColumns) return kMaxColumns;
    }
    return letters ? column - 1 : -1;
}

bool isHex(QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace

QString DecodeEscapes(const QString& text)
{
    // Characters XML cannot hold are written "_xHHHH_", and a "_" that would
    // read as the start of one is written "_x005F_".
    const int first = text.indexOf(QLatin1String("_x"));
    if (first < 0) return text;
    QString out;
    out.reserve(text.size());
    out += QStringView(text).left(first);
    for (int i = first; i < text.size();) {
        if (text[i] == u'_' && i + 6 < text.size() && text[i + 1] == u'x' && isHex(text[i + 2]) && isHex(text[i + 3]) &&
            isHex(text[i + 4]) && isHex(text[i + 5]) && text[i + 6] == u'_') {
            out += QChar(char16_t(QStringView(text).mid(i + 2, 4).toUInt(nullptr, 16)));
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

namespace {

// A field of a zip record: 2, 4 or 8 bytes, little-endian.
qint64 field(const uchar* at, int bytes)
{
    if (bytes == 2) return qFromLittleEndian<quint16>(at);
    if (bytes == 4) return qFromLittleEndian<quint32>(at);
    return qint64(qMin<quint64>(qFromLittleEndian<quint64>(at), quint64(std::numeric_limits<qint64>::max())));
}

// The zip's directory as its end record gives it, checked before libzip
// reads the directory whole. A file whose end record cannot be found is
// left to libzip, which says why.
void checkDirectory(const QString& path)
{
    QFile file;
    if (!files::OpenOrdinaryFile(file, path, nullptr)) return;
    const qint64 size = file.size();
    const qint64 tailSize = qMin<qint64>(size, 22 + 65535);
    if (!file.seek(size - tailSize)) return;
    const QByteArray tail = file.read(tailSize);
    const qsizetype end = tail.lastIndexOf(QByteArrayView("PK\x05\x06", 4));
    if (end < 0 || end + 22 > tail.size()) return;
    const auto* record = reinterpret_cast<const uchar*>(tail.constData()) + end;
    qint64 parts = field(record + 10, 2);
    qint64 directory = field(record + 12, 4);
    if ((parts == 0xFFFF || directory == 0xFFFFFFFF) && end >= 20 &&
        std::memcmp(record - 20, "PK\x06\x07", 4) == 0 && file.seek(field(record - 20 + 8, 8))) {
        // A zip64 file: the counts stand in a record of their own.
        const QByteArray large = file.read(56);
        if (large.size() == 56 && large.startsWith(QByteArrayView("PK\x06\x06", 4))) {
            const auto* at = reinterpret_cast<const uchar*>(large.constData());
            parts = field(at + 32, 8);
            directory = field(at + 40, 8);
        }
    }
    if (parts > kMostParts || directory > kDirectoryBudget)
        throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: it holds more parts than any workbook of this "
                                           "program (over %2, or a list of them over %3 MB).")
                                .arg(path)
                                .arg(kMostParts)
                                .arg(kDirectoryBudget / kMB));
}

class XlsxReader : public WorkbookReader {
public:
    explicit XlsxReader(const QString& path) : m_path(path)
    {
        if (const auto refusal = files::NotOrdinaryFile(path)) throw WorkbookError(*refusal);
        m_unpackLimit = qMax(kUnpackFloor, QFileInfo(path).size() * kUnpackRatio);
        checkDirectory(path);
        int code = 0;
        m_zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
        if (!m_zip)
            throw WorkbookError(QStringLiteral("The file %1 cannot be read as a workbook: %2.").arg(path, zipReason(code)));
        try {
            readRelations();
            readWorkbook();
            if (hasPart("xl/sharedStrings.xml")) readSharedStrings();
            if (hasPart("xl/styles.xml")) readStyles();
        } catch (...) {
            zip_discard(m_zip);
            throw;
        }
    }
    ~XlsxReader() override { zip_discard(m_zip); }

    QStringList sheetNames() const override { return m_sheetNames; }
    std::vector<MergedRange> mergedRanges() const override { return m_merged; }

    void readSheet(const QString& sheet, const std::function<void(int, const CellRow&)>& rowOut) override
    {
        QString part;
        for (int i = 0; i < m_sheetNames.size(); ++i)
            if (m_sheetNames[i].compare(sheet, Qt::CaseInsensitive) == 0) part = m_sheetParts[i];
        if (part.isEmpty()) throw WorkbookError(QStringLiteral("The workbook has no sheet %1.").arg(sheet));

        m_merged.clear();
        CellRow cells;
        qint64 rowHeld = 0;  // bytes of text the row's cells hold
        int rowNumber = 0;
        Cell current;
        int column = -1, nextColumn = 0, style = 0;
        QString type, value, inlineText;
        bool inValue = false, inInline = false, inRow = false, phonetic = false, formula = false, valued = false;
        const auto beyond = [&](const QString& where) {
            return WorkbookError(QStringLiteral("The workbook %1 is damaged: its sheet %2 names a cell beyond the last "
                                                "row or column a workbook may have (%3).")
                                     .arg(m_path, sheet, where));
        };
        const auto tooLong = [&] { return CellTooLong(m_path, sheet, column, rowNumber); };
        const auto finishRow = [&] {
            while (!cells.empty() && cells.back().kind == Cell::Empty) cells.pop_back();
            if (!cells.empty()) rowOut(rowNumber, cells);
            cells.clear();
            rowHeld = 0;
        };
        streamPart(part, std::nullopt, [&](QXmlStreamReader& xml) {
            const auto name = xml.name();
            if (xml.isStartElement()) {
                if (name == u"row") {
                    inRow = true;
                    const QStringView r = xml.attributes().value(QLatin1String("r"));
                    bool ok = true;
                    rowNumber = r.isEmpty() ? rowNumber + 1 : r.toInt(&ok);
                    if (!ok || rowNumber < 1 || rowNumber > kMaxRows)
                        throw beyond(QStringLiteral("row %1").arg(r.isEmpty() ? QString::number(rowNumber) : r.toString()));
                    nextColumn = 0;
                } else if (name == u"c" && inRow) {
                    const auto a = xml.attributes();
                    column = a.hasAttribute(QLatin1String("r")) ? columnOf(a.value(QLatin1String("r"))) : nextColumn;
                    if (column < 0) column = nextColumn;
                    if (column >= kMaxColumns)
                        throw beyond(a.hasAttribute(QLatin1String("r")) ? a.value(QLatin1String("r")).toString()
                                                                       : QStringLiteral("row %1").arg(rowNumber));
                    formula = valued = false;
                    type = a.value(QLatin1String("t")).toString();
                    style = a.value(QLatin1String("s")).toInt();
                    value.clear();
                    inlineText.clear();
                } else if (name == u"v") {
                    inValue = valued = true;
                } else if (name == u"f") {
                    formula = true;
                } else if (name == u"is") {
                    inInline = true;
                } else if (name == u"t" && inInline) {
                    inValue = true;
                } else if (name == u"rPh") {
                    phonetic = true;  // reading aids, no part of the text
                } else if (name == u"mergeCell") {
                    noteMerged(sheet, xml.attributes().value(QLatin1String("ref")));
                }
            } else if (xml.isCharacters() && inValue && !phonetic) {
                QString& into = inInline ? inlineText : value;
                if (into.size() + xml.text().size() > kLongestWrittenText) throw tooLong();
                into += xml.text();
            } else if (xml.isEndElement()) {
                if (name == u"v" || name == u"t") {
                    inValue = false;
                } else if (name == u"is") {
                    inInline = false;
                } else if (name == u"rPh") {
                    phonetic = false;
                } else if (name == u"c" && inRow) {
                    // A formula saved without its result (as some programs
                    // write them) has no value to take; an empty text
                    // result (t="str" with an empty value) is a result.
                    if (formula && type != u"inlineStr" && !(valued && (!value.isEmpty() || type == u"str")))
                        throw WorkbookError(
                            QStringLiteral("The workbook %1 holds a formula without its result in the sheet %2, row %3, "
                                           "column %4. Open it in a spreadsheet program, save it there and try again.")
                                .arg(m_path, sheet)
                                .arg(rowNumber)
                                .arg(ColumnLetters(column)));
                    current = makeCell(type, value, inlineText, style);
                    // Counted as the spreadsheet shows it, its escapes decoded.
                    if (current.kind == Cell::Text && current.text.size() > kLongestText) throw tooLong();
                    if (int(cells.size()) <= column) cells.resize(column + 1);
                    rowHeld += qint64(current.text.size() - cells[column].text.size()) * qint64(sizeof(QChar));
                    if (rowHeld > kRowBudget)
                        throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: its sheet %2 holds a row "
                                                           "(row %3) of more than %4 MB, more than any workbook of "
                                                           "this program holds.")
                                                .arg(m_path, sheet)
                                                .arg(rowNumber)
                                                .arg(kRowBudget / kMB));
                    cells[column] = std::move(current);
                    nextColumn = column + 1;
                } else if (name == u"row") {
                    inRow = false;
                    finishRow();
                }
            }
        });
    }

private:
    // A merged range of the sheet being read; one that names no cells is
    // passed over, as a spreadsheet program passes it over.
    void noteMerged(const QString& sheet, QStringView ref)
    {
        const std::optional<MergedRange> range = ParseRange(ref);
        if (!range) return;
        if (m_merged.size() >= size_t(kMostMergedRanges))
            throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: its sheet %2 holds more than %3 merged "
                                               "ranges, more than any workbook of this program holds.")
                                    .arg(m_path, sheet)
                                    .arg(kMostMergedRanges));
        m_merged.push_back(*range);
    }

    Cell makeCell(const QString& type, const QString& value, const QString& inlineText, int style) const
    {
        if (type == u"s") {
            bool ok = false;
            const int index = value.trimmed().toInt(&ok);
            if (!ok || index < 0 || index + 1 >= qsizetype(m_textStarts.size()))
                throw WorkbookError(QStringLiteral("The workbook %1 is damaged: a cell names a text it does not hold.")
                                        .arg(m_path));
            return Cell::ofText(QString::fromUtf8(m_texts.constData() + m_textStarts[index],
                                                  m_textStarts[index + 1] - m_textStarts[index]));
        }
        if (type == u"inlineStr") return Cell::ofText(DecodeEscapes(inlineText));
        // A formula whose result is an empty text shows nothing.
        if (type == u"str") return value.isEmpty() ? Cell() : Cell::ofText(DecodeEscapes(value));
        if (type == u"b") return Cell::ofBoolean(value.trimmed() == u"1");
        if (type == u"e") return {};
        if (value.isEmpty()) return {};
        bool ok = false;
        const double number = value.trimmed().toDouble(&ok);
        if (!ok) return Cell::ofText(value);
        if (style >= 0 && style < m_dateStyles.size() && m_dateStyles[style])
            return Cell::ofDate(SerialToDateTime(number, m_from1904));
        return Cell::ofNumber(number);
    }

    bool hasPart(const char* name) const { return zip_name_locate(m_zip, name, ZIP_FL_NOCASE) >= 0; }

    // Feeds a part to `handler` token by token, reading it in chunks. A part
    // whose content is held (`held`: its budget) may unpack to that many
    // bytes; one only passed through (a sheet, nullopt) to any size, the
    // user's Cancel ending its read.
    void streamPart(const QString& name, std::optional<qint64> held, const std::function<void(QXmlStreamReader&)>& handler)
    {
        const QByteArray encoded = name.toUtf8();
        zip_file_t* file = zip_fopen(m_zip, encoded.constData(), ZIP_FL_NOCASE);
        if (!file) {
            const QString reason = QString::fromUtf8(zip_strerror(m_zip));
            throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: its part %2 is missing or damaged (%3).")
                                    .arg(m_path, name, reason));
        }
        // Beyond a budget: what is too much, in the user's words.
        const auto beyondBudget = [&](const QString& what) {
            return WorkbookError(QStringLiteral("The workbook %1 cannot be read: %2, more than any workbook of this program "
                                                "holds.")
                                     .arg(m_path, what));
        };
        const auto checkSize = [&](qint64 size) {
            if (!held) return;
            if (size > *held)
                throw beyondBudget(QStringLiteral("its part %1 unpacks to more than %2 MB").arg(name).arg(*held / kMB));
            if (size > m_unpackLimit)
                throw WorkbookError(QStringLiteral("The workbook %1 cannot be read: its part %2 unpacks to more than %3 "
                                                   "times the size of the file, which no spreadsheet program writes.")
                                        .arg(m_path, name)
                                        .arg(kUnpackRatio));
        };
        QXmlStreamReader xml;
        std::array<char, 1 << 16> buffer;
        bool ended = false;
        qint64 unpacked = 0;
        qint64 sinceItem = 0;  // bytes handed to the XML reader since it last gave an item
        try {
            zip_stat_t stat;
            zip_stat_init(&stat);
            if (zip_stat(m_zip, encoded.constData(), ZIP_FL_NOCASE, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE))
                checkSize(qint64(qMin<zip_uint64_t>(stat.size, zip_uint64_t(std::numeric_limits<qint64>::max()))));
            for (;;) {
                // A large part takes a while: the wait window may stop it.
                m_work.ping();
                const zip_int64_t n = zip_fread(file, buffer.data(), buffer.size());
                if (n < 0)
                    throw WorkbookError(QStringLiteral("The workbook %1 is damaged: its part %2 cannot be read (%3).")
                                            .arg(m_path, name, QString::fromUtf8(zip_file_strerror(file))));
                // The size the zip directory gives may be false.
                unpacked += n;
                checkSize(unpacked);
                if (n > 0) xml.addData(QByteArray(buffer.data(), int(n)));
                sinceItem += n;
                while (!xml.atEnd()) {
                    xml.readNext();
                    if (xml.hasError()) break;
                    sinceItem = 0;
                    handler(xml);
                    if (xml.isEndDocument()) ended = true;
                }
                if (xml.hasError() && xml.error() != QXmlStreamReader::PrematureEndOfDocumentError)
                    throw WorkbookError(QStringLiteral("The workbook %1 is damaged: its part %2 is not readable (%3).")
                                            .arg(m_path, name, xml.errorString()));
                if (sinceItem > kLongestItem)
                    throw beyondBudget(QStringLiteral("its part %1 holds one item (a text, a tag or a value) of more than "
                                                      "%2 MB")
                                           .arg(name)
                                           .arg(kLongestItem / kMB));
                if (n == 0 || ended) break;
            }
        } catch (...) {
            zip_fclose(file);
            throw;
        }
        zip_fclose(file);
        if (!ended)
            throw WorkbookError(QStringLiteral("The workbook %1 is damaged: its part %2 ends too early.").arg(m_path, name));
    }

    void readRelations()
    {
        if (!hasPart("xl/_rels/workbook.xml.rels"))
            throw WorkbookError(QStringLiteral("The file %1 is not a workbook.").arg(m_path));
        streamPart(QStringLiteral("xl/_rels/workbook.xml.rels"), kHeldPartBudget, [&](QXmlStreamReader& xml) {
            if (!xml.isStartElement() || xml.name() != u"Relationship") return;
            QString target = xml.attributes().value(QLatin1String("Target")).toString();
            target = target.startsWith(u'/') ? target.mid(1) : QStringLiteral("xl/") + target;
            m_relations.insert(xml.attributes().value(QLatin1String("Id")).toString(), target);
        });
    }

    void readWorkbook()
    {
        if (!hasPart("xl/workbook.xml")) throw WorkbookError(QStringLiteral("The file %1 is not a workbook.").arg(m_path));
        streamPart(QStringLiteral("xl/workbook.xml"), kHeldPartBudget, [&](QXmlStreamReader& xml) {
            if (!xml.isStartElement()) return;
            const auto a = xml.attributes();
            if (xml.name() == u"workbookPr") {
                const QStringView v = a.value(QLatin1String("date1904"));
                m_from1904 = v == u"1" || v == u"true";
            } else if (xml.name() == u"sheet") {
                QString id;
                for (const QXmlStreamAttribute& attribute : a)
                    if (attribute.name() == u"id") id = attribute.value().toString();
                m_sheetNames << a.value(QLatin1String("name")).toString();
                m_sheetParts << m_relations.value(id);
            }
        });
    }

    void readSharedStrings()
    {
        const auto tooLong = [&] { return TextTooLong(m_path); };
        QString text;
        bool inItem = false, inText = false, phonetic = false;
        streamPart(QStringLiteral("xl/sharedStrings.xml"), kTextTableBudget, [&](QXmlStreamReader& xml) {
            const auto name = xml.name();
            if (xml.isStartElement()) {
                if (name == u"si") {
                    inItem = true;
                    text.clear();
                } else if (name == u"rPh") {
                    phonetic = true;
                } else if (name == u"t" && inItem && !phonetic) {
                    inText = true;
                }
            } else if (xml.isCharacters() && inText) {
                if (text.size() + xml.text().size() > kLongestWrittenText) throw tooLong();
                text += xml.text();
            } else if (xml.isEndElement()) {
                if (name == u"t") inText = false;
                else if (name == u"rPh") phonetic = false;
                else if (name == u"si") {
                    inItem = false;
                    // Counted as the spreadsheet shows it, its escapes decoded.
                    const QString shown = DecodeEscapes(text);
                    if (shown.size() > kLongestText) throw tooLong();
                    // One block of UTF-8 for all: a text table of many short
                    // texts takes little more than its own size.
                    m_texts += shown.toUtf8();
                    m_textStarts.push_back(quint32(m_texts.size()));
                }
            }
        });
    }

    void readStyles()
    {
        QHash<int, QString> codes;
        bool inCellXfs = false;
        std::vector<int> formats;
        streamPart(QStringLiteral("xl/styles.xml"), kHeldPartBudget, [&](QXmlStreamReader& xml) {
            const auto name = xml.name();
            if (xml.isStartElement()) {
                const auto a = xml.attributes();
                if (name == u"numFmt")
                    codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
                else if (name == u"cellXfs")
                    inCellXfs = true;
                else if (name == u"xf" && inCellXfs)
                    formats.push_back(a.value(QLatin1String("numFmtId")).toInt());
            } else if (xml.isEndElement() && name == u"cellXfs") {
                inCellXfs = false;
            }
        });
        for (const int id : formats) m_dateStyles.push_back(IsDateFormat(id, codes.value(id)));
    }

    QString m_path;
    zip_t* m_zip = nullptr;
    QHash<QString, QString> m_relations;
    QStringList m_sheetNames, m_sheetParts;
    QByteArray m_texts;                        // the shared texts, one after another
    std::vector<quint32> m_textStarts = {0};  // where each begins; the last entry ends the last text
    QList<bool> m_dateStyles;
    std::vector<MergedRange> m_merged;  // of the sheet read last
    bool m_from1904 = false;
    qint64 m_unpackLimit = kUnpackFloor;
    db::LongWork m_work{1};
};

}  // namespace

std::unique_ptr<WorkbookReader> OpenXlsx(const QString& path) { return std::make_unique<XlsxReader>(path); }

}  // namespace kalto::workbook
