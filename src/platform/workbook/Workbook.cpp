/*
 * Holds what the workbook readers and their callers share, as functions that keep no state between
 * calls. OpenWorkbook is the way in: it looks at the first bytes of a file and passes the path to
 * the reader for that container. The rest converts between the forms a workbook uses and those of
 * the program: cells to database values or text, day numbers to dates, column numbers and ranges
 * to and from letters, and failures to messages for the user.
 */
#include "platform/workbook/Workbook.h"

#include "platform/db/NumberText.h"
#include "platform/files/UserFiles.h"

#include <QFile>
#include <QFileInfo>

#include <cmath>

namespace kalto::workbook {

QVariant Cell::value() const
{
    switch (kind) {
    case Number: return number;
    case Text: return text;
    case Boolean: return yes ? -1 : 0;
    // A time of exactly midnight counts as a day alone: 5 March 2024 gives "2024-03-05", and at
    // 14:30 "2024-03-05T14:30:00".
    case Date:
        return date.time() == QTime(0, 0) ? date.date().toString(Qt::ISODate)
                                          : date.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    case Empty: break;
    }
    return QVariant();
}

// Differs from value() for numbers, which get the database's number text, and for Yes/No, shown as
// TRUE or FALSE instead of -1 or 0. Texts and dates are those of value().
QString Cell::display() const
{
    switch (kind) {
    case Number: return db::EngineNumberText(number);
    case Boolean: return yes ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case Empty: return QString();
    default: return value().toString();
    }
}

QDateTime SerialToDateTime(double serial, bool from1904)
{
    double days = std::floor(serial);
    // Day 60 of the 1900 count is a 29 February that never was: the days
    // before it count from one day later. Days before the count's start
    // (negative, for dates before 1900) count back from 30 December 1899.
    if (!from1904 && serial >= 0 && serial < 61) days += 1;
    // With the extra day, serial 1 becomes 2 days after 30 December 1899, which is 1 January 1900,
    // and 59 gives 28 February. From 61 on no day is added, and 61 is 1 March.
    const QDate base = from1904 ? QDate(1904, 1, 1) : QDate(1899, 12, 30);
    // The fraction is rounded to whole seconds because a double rarely holds a time exactly: 0.5
    // gives 43200, noon. One that rounds up to 86400 carries into the next day through addSecs.
    const qint64 seconds = qint64(std::llround((serial - std::floor(serial)) * 86400.0));
    return QDateTime(base.addDays(qint64(days)), QTime(0, 0)).addSecs(seconds);
}

QString EncodeEscapes(const QString& text)
{
    QString out;
    int from = 0;
    bool changed = false;
    for (int i = text.indexOf(QLatin1String("_x")); i >= 0; i = text.indexOf(QLatin1String("_x"), i + 2)) {
        // Only a "_x" that a reader would take for an escape needs one.
        const QString piece = text.mid(i, 7);
        // An escape is seven characters long and decodes to fewer, so a piece that keeps its
        // length is plain text and stays as it is.
        if (piece.size() < 7 || DecodeEscapes(piece).size() == 7) continue;
        out += QStringView(text).mid(from, i - from);
        out += QLatin1String("_x005F");
        // The copy resumes at the "_" itself, which closes the inserted escape: "_x000D_" becomes
        // "_x005F_x000D_", and decoding turns "_x005F_" back into "_".
        from = i;
        changed = true;
    }
    if (!changed) return text;
    out += QStringView(text).mid(from);
    return out;
}

// Scans the code for a date letter that is neither literal text nor in brackets: "dd/mm" is a
// date, while "[Red]0.00" and 0 "days" are not, although both contain a d. Minutes count through
// their m, so "h:mm" is one too.
bool IsDateFormat(int id, const QString& code)
{
    if ((id >= 14 && id <= 22) || (id >= 45 && id <= 47)) return true;
    if (id < 164 && code.isEmpty()) return false;
    bool quoted = false;
    int bracket = 0;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'\\' || c == u'_' || c == u'*') {  // an escaped, spaced or repeated character
            ++i;
            continue;
        }
        // Quotes are tested before brackets, so a bracket inside quoted text does not change the
        // depth. The depth stops at 0, or a stray "]" would hide the letters after it.
        if (c == u'"') quoted = !quoted;
        else if (quoted) continue;
        else if (c == u'[') ++bracket;
        else if (c == u']') bracket = qMax(0, bracket - 1);
        else if (bracket == 0) {
            const QChar l = c.toLower();
            if (l == u'd' || l == u'm' || l == u'y') return true;
        }
    }
    return false;
}

std::unique_ptr<WorkbookReader> OpenWorkbook(const QString& path)
{
    if (!QFileInfo::exists(path)) throw WorkbookError(QStringLiteral("The file %1 does not exist.").arg(path));
    QFile file;
    QString refusal;
    if (!files::OpenOrdinaryFile(file, path, &refusal)) throw WorkbookError(refusal);
    const QByteArray head = file.read(8);
    // Closed before a reader opens the same path for itself.
    file.close();
    if (head.startsWith("PK\x03\x04")) return OpenXlsx(path);
    // The older container, whatever the name says: an .xls, or an .xlsx
    // saved with a password, which the .xls reader tells apart.
    if (head == QByteArray::fromHex("D0CF11E0A1B11AE1")) return OpenXls(path);
    throw WorkbookError(QStringLiteral("The file %1 is not a workbook.").arg(path));
}

QString ColumnLetters(int column)
{
    QString name;
    // There is no digit for zero in column letters, so 1 is taken off before each division: column
    // 25 gives "Z", 26 gives "AA" and 701 gives "ZZ".
    for (int c = column + 1; c > 0; c = (c - 1) / 26) name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

std::optional<MergedRange> ParseRange(QStringView ref)
{
    // One cell: letters, then digits.
    const auto cell = [](QStringView text) -> std::optional<std::pair<int, int>> {
        int column = 0, letters = 0, i = 0;
        for (; i < text.size(); ++i) {
            const char16_t u = text[i].toUpper().unicode();
            if (u < u'A' || u > u'Z') break;
            column = column * 26 + (u - u'A' + 1);
            // Three letters reach the last column, XFD (16384); stopping there also keeps a long
            // run of letters from overflowing the number.
            if (++letters > 3) return std::nullopt;
        }
        bool ok = false;
        const int row = text.mid(i).toInt(&ok);
        // toInt would accept a sign or a space before the number, so the first character after the
        // letters must be a digit; "A+5" is refused.
        if (letters == 0 || !ok || i == text.size() || !text[i].isDigit() || row < 1 || row > 1048576 ||
            column > 16384)
            return std::nullopt;
        return std::pair{row, column - 1};
    };
    const qsizetype colon = ref.indexOf(u':');
    const auto first = cell(colon < 0 ? ref : ref.left(colon));
    const auto last = colon < 0 ? first : cell(ref.mid(colon + 1));
    if (!first || !last) return std::nullopt;
    // The corners may come in either order: "K3:B2" gives rows 2 to 3 and columns 1 to 10.
    return MergedRange{qMin(first->first, last->first), qMax(first->first, last->first),
                       qMin(first->second, last->second), qMax(first->second, last->second)};
}

QString RangeText(const MergedRange& range)
{
    const QString first = ColumnLetters(range.firstColumn) + QString::number(range.firstRow);
    if (range.firstRow == range.lastRow && range.firstColumn == range.lastColumn) return first;
    return first + u':' + ColumnLetters(range.lastColumn) + QString::number(range.lastRow);
}

// This and the three functions below only build the error; the caller throws it.
WorkbookError PasswordProtected(const QString& path)
{
    return WorkbookError(
        QStringLiteral("The workbook %1 is protected by a password; save it without one and try again.").arg(path));
}

WorkbookError DamagedWorkbook(const QString& path)
{
    return WorkbookError(QStringLiteral("The workbook %1 cannot be read: the file is damaged.").arg(path));
}

WorkbookError TextTooLong(const QString& path)
{
    return WorkbookError(
        QStringLiteral("The workbook %1 is damaged: a text of it holds more than %2 characters.").arg(path).arg(kLongestText));
}

// Takes the column counted from 0 and the row from 1, as readSheet gives them: column 1, row 4 is
// shown as B4.
WorkbookError CellTooLong(const QString& path, const QString& sheet, int column, qint64 row)
{
    return WorkbookError(QStringLiteral("The workbook %1 is damaged: the cell %2%3 of its sheet %4 holds more than %5 "
                                        "characters.")
                             .arg(path, ColumnLetters(column))
                             .arg(row)
                             .arg(sheet)
                             .arg(kLongestText));
}

// The first match wins when names differ only in letter case.
int SheetIndex(const QStringList& names, const QString& sheet)
{
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(sheet, Qt::CaseInsensitive) == 0)
            return i;
    throw WorkbookError(QStringLiteral("The workbook has no sheet %1.").arg(sheet));
}

}  // namespace kalto::workbook
