#include "exchange/siteindex/FixedColumns.h"

#include "platform/ui/DataGrid.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QUtf8StringView>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kalto::exchange {

QByteArray ToFileBytes(const QString& text)
{
    bool plain = true;
    for (const QChar c : text)
        plain = plain && c.unicode() <= 0xFF;
    if (plain)
        return text.toLatin1();
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            bytes.append('?');
            ++i;
        } else {
            bytes.append(c.unicode() <= 0xFF ? char(c.unicode()) : '?');
        }
    }
    return bytes;
}

QString FromFileBytes(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray RightAligned(const QString& value, int width)
{
    QByteArray bytes = ToFileBytes(value);
    if (bytes.size() >= width)
        return bytes.left(width);
    return QByteArray(width - bytes.size(), ' ') + bytes;
}

QString Columns(const QString& line, int first, int last)
{
    if (first < 1 || last < first || first > line.size())
        return QString();
    return line.mid(first - 1, last - first + 1);
}

QString TrimBlanks(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

QByteArrayView Columns(QByteArrayView line, int first, int last)
{
    if (first < 1 || last < first || first > line.size())
        return {};
    return line.sliced(first - 1, std::min<qsizetype>(last - first + 1, line.size() - (first - 1)));
}

QByteArrayView TrimBlanks(QByteArrayView bytes)
{
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && bytes[begin] == ' ')
        ++begin;
    while (end > begin && bytes[end - 1] == ' ')
        --end;
    return bytes.sliced(begin, end - begin);
}

QByteArray FileBytesToUtf8(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return QString::fromLatin1(bytes).toUtf8();
    return bytes.toByteArray();
}

bool LineReader::fill()
{
    if (m_atEnd)
        return false;
    // What was handed out goes before the buffer grows: it never holds more
    // than the line being read and one block.
    if (m_pos > 0) {
        m_buffer.remove(0, m_pos);
        m_pos = 0;
    }
    constexpr qint64 kChunk = 1 << 16;
    const qsizetype had = m_buffer.size();
    m_buffer.resize(had + kChunk);
    const qint64 got = m_device.read(m_buffer.data() + had, kChunk);
    if (got < 0) {
        m_failed = true;
        m_atEnd = true;
        m_buffer.resize(had);
        return false;
    }
    m_buffer.resize(had + got);
    if (got == 0)
        m_atEnd = true;
    return got > 0;
}

QString LineReader::errorString() const
{
    if (m_tooLong)
        return QStringLiteral("line %1 is longer than %2 characters, more than any line of such a file")
            .arg(m_lines + 1)
            .arg(m_longest);
    return m_device.errorString();
}

bool LineReader::next(QString& line)
{
    QByteArray bytes;
    if (!next(bytes))
        return false;
    line = QString::fromLatin1(bytes);
    return true;
}

bool LineReader::next(QByteArray& line)
{
    if (m_failed)
        return false;
    m_work.ping();
    for (;;) {
        if (m_skipLf) {
            if (m_pos >= m_buffer.size() && !fill())
                return false;
            if (m_buffer.at(m_pos) == '\n')
                ++m_pos;
            m_skipLf = false;
        }
        const char* begin = m_buffer.constData();
        const char* from = begin + m_pos + m_scanned;
        const char* stop = begin + m_buffer.size();
        const char* end = std::find_if(from, stop, [](char c) { return c == '\r' || c == '\n'; });
        if (end != stop) {
            const qsizetype at = end - begin;
            line = m_buffer.sliced(m_pos, at - m_pos);
            m_skipLf = *end == '\r';
            m_pos = at + 1;
            m_scanned = 0;
            ++m_lines;
            return true;
        }
        m_scanned = m_buffer.size() - m_pos;
        if (m_scanned > m_longest) {
            m_tooLong = true;
            m_failed = true;
            m_buffer.clear();
            m_pos = 0;
            m_scanned = 0;
            return false;
        }
        if (!fill()) {
            if (m_failed || m_pos >= m_buffer.size())
                return false;
            // The last line, without an end.
            line = m_buffer.sliced(m_pos);
            m_pos = m_buffer.size();
            m_scanned = 0;
            ++m_lines;
            return true;
        }
    }
}

QByteArray CardLineBytes(const QByteArray& line)
{
    const bool plain = std::all_of(line.begin(), line.end(), [](char c) { return uchar(c) < 0x80; });
    if (plain || !QUtf8StringView(line).isValidUtf8())
        return line;
    const QString text = QString::fromUtf8(line);
    if (std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; }))
        return line;
    return text.toLatin1();
}

namespace {

std::optional<double> toNumber(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (begin < end && space(text[begin]))
        ++begin;
    while (end > begin && space(text[end - 1]))
        --end;
    if (begin < end && text[begin] == '+')
        ++begin;
    if (begin == end)
        return std::nullopt;
    double value = 0;
    const char* first = text.data() + begin;
    const char* last = text.data() + end;
    const auto [stop, error] = std::from_chars(first, last, value);
    if (error != std::errc() || stop != last || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <typename Int>
std::optional<Int> toWhole(QByteArrayView text)
{
    const std::optional<double> value = toNumber(text);
    if (!value)
        return std::nullopt;
    // The default rounding mode takes a half to the even neighbour.
    const double rounded = std::nearbyint(*value);
    if (rounded < double(std::numeric_limits<Int>::min()) || rounded > double(std::numeric_limits<Int>::max()))
        return std::nullopt;
    return Int(rounded);
}

}  // namespace

// A character the code page lacks is no digit either.
static QByteArray asFileBytes(const QString& text)
{
    return ToFileBytes(text);
}

std::optional<qint16> ToInteger16(QByteArrayView bytes)
{
    return toWhole<qint16>(bytes);
}

std::optional<qint32> ToInteger32(QByteArrayView bytes)
{
    return toWhole<qint32>(bytes);
}

std::optional<float> ToSingle(QByteArrayView bytes)
{
    const std::optional<double> value = toNumber(bytes);
    if (!value || std::fabs(*value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*value);
}

float SingleOrZero(QByteArrayView bytes)
{
    return ToSingle(bytes).value_or(0.0f);
}

std::optional<qint16> ToInteger16(const QString& text)
{
    return ToInteger16(QByteArrayView(asFileBytes(text)));
}

std::optional<qint32> ToInteger32(const QString& text)
{
    return ToInteger32(QByteArrayView(asFileBytes(text)));
}

std::optional<float> ToSingle(const QString& text)
{
    return ToSingle(QByteArrayView(asFileBytes(text)));
}

float SingleOrZero(const QString& text)
{
    return ToSingle(text).value_or(0.0f);
}

int SingleText(float value, char* text)
{
    // The shortest text that reads back as the same single.
    const auto [end, error] = std::to_chars(text, text + 32, value);
    if (error == std::errc())
        return int(end - text);
    const QByteArray fallback = QByteArray::number(double(value), 'g', 7).left(32);
    std::memcpy(text, fallback.constData(), size_t(fallback.size()));
    return int(fallback.size());
}

QString SingleText(float value)
{
    char text[32];
    return QString::fromLatin1(text, SingleText(value, text));
}

QString Pattern00_00(double value)
{
    // By the grids' rule for the pattern: a half away from zero, then the
    // decimal text of that value.
    const double rounded = std::round(value * 100.0) / 100.0;
    if (!std::isfinite(rounded))
        return ui::formatNumber(value, QStringLiteral("00.00"));
    char digits[400];
    const int n = std::snprintf(digits, sizeof digits, "%.2f", std::fabs(rounded));
    if (n <= 0 || n >= int(sizeof digits))
        return ui::formatNumber(value, QStringLiteral("00.00"));
    QString text = QString::fromLatin1(digits, n);
    if (n - 3 < 2)
        text.prepend(QString(2 - (n - 3), u'0'));
    if (rounded < 0 && text.contains(QRegularExpression(QStringLiteral("[1-9]"))))
        text.prepend(u'-');
    return text;
}

}  // namespace kalto::exchange
