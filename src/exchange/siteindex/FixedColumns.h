#pragma once
// Fixed-column text files exchanged with other programs (the site-index
// program's tree and result files, the card files): one byte per character
// (ISO-8859-1), so that a column is a byte; lines end in CR LF, a lone CR or
// LF ending a line too. Beside it, the conversions of the fields read and
// written, kept in one place so that every reader takes a field alike.

#include "platform/db/LongWork.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

class QIODevice;

namespace kalto::exchange {

// --- Bytes and fields ----------------------------------------------------------

// The text as ISO-8859-1 bytes, one per character: a character the code page
// lacks (a pair of UTF-16 units counting as one character) becomes "?".
QByteArray ToFileBytes(const QString& text);
// File bytes as text, one character per byte.
QString FromFileBytes(const QByteArray& bytes);

// The value right-aligned in a field of `width` bytes: blanks in front, or,
// when longer, its leftmost characters only.
QByteArray RightAligned(const QString& value, int width);

// Columns `first` to `last` (counted from 1) of a line: the characters there,
// none beyond the end of the line.
QString Columns(const QString& line, int first, int last);

// The text without the blanks on either side (other white space stays).
QString TrimBlanks(const QString& text);
// The same on file bytes, as views into the line.
QByteArrayView Columns(QByteArrayView line, int first, int last);
QByteArrayView TrimBlanks(QByteArrayView bytes);
// File bytes (ISO-8859-1) as UTF-8, the database's text.
QByteArray FileBytesToUtf8(QByteArrayView bytes);

// Line end written after every line.
inline constexpr char kLineEnd[] = "\r\n";

// Reads a file's lines one at a time, without their ends. A last line
// without an end counts; an empty file has no line. One pass over the file,
// each byte looked at once; it holds no more than the longest line allowed
// and one block: a longer line ends the reading as a failure. A long file
// shows the wait window, whose Cancel throws db::cancelledError() from next().
class LineReader {
public:
    // The longest line any of the exchanged files may hold, in bytes.
    static constexpr qsizetype kLongestLine = qsizetype(1) << 20;

    explicit LineReader(QIODevice& device, qsizetype longestLine = kLongestLine)
        : m_device(device), m_longest(longestLine) {}
    // False at the end of the file or on a failure (see failed()).
    bool next(QString& line);
    bool next(QByteArray& line);
    bool failed() const { return m_failed; }
    // Why the reading failed, in plain words.
    QString errorString() const;
    // The lines read so far.
    qint64 lines() const { return m_lines; }

private:
    bool fill();
    QIODevice& m_device;
    qsizetype m_longest;
    QByteArray m_buffer;
    qsizetype m_pos = 0;
    qsizetype m_scanned = 0;  // bytes after m_pos already known to hold no line end
    qint64 m_lines = 0;
    bool m_atEnd = false;
    bool m_failed = false;
    bool m_tooLong = false;
    db::LongWork m_work;
    bool m_skipLf = false;  // the last line ended in CR: an LF right after belongs to it
};

// A card file's line as one byte per character: a line that is valid UTF-8
// and not plain ASCII (written by today's editors) is read as UTF-8 when
// every character it holds has a byte of ISO-8859-1; any other line is read
// as the file's single-byte text, byte for byte.
QByteArray CardLineBytes(const QByteArray& line);

// --- Conversions -----------------------------------------------------------------

// Whole numbers from text (blanks around allowed), a fraction rounded to the
// nearest, a half to the even neighbour; nullopt for no number or one out of
// range.
std::optional<qint16> ToInteger16(const QString& text);
std::optional<qint32> ToInteger32(const QString& text);
std::optional<qint16> ToInteger16(QByteArrayView bytes);
std::optional<qint32> ToInteger32(QByteArrayView bytes);
// A single-precision number from text; nullopt for no number.
std::optional<float> ToSingle(const QString& text);
std::optional<float> ToSingle(QByteArrayView bytes);
// The number, or 0 when the text is empty or no number.
float SingleOrZero(const QString& text);
float SingleOrZero(QByteArrayView bytes);
// A single-precision number as plain text: up to seven significant digits,
// no trailing zeros ("21", "18.5").
QString SingleText(float value);
// The same text written into `text` (room for 32 characters), its length.
int SingleText(float value, char* text);
// The number in the pattern "00.00": at least two whole digits and exactly
// two decimals, a half rounded away from zero.
QString Pattern00_00(double value);

}  // namespace kalto::exchange
