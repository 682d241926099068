#include "exchange/siteindex/FixedColumns.h"

#include "platform/ui/DataGrid.h"

#include <QIODevice>
#include <QLocale>

#include <cmath>
#include <limits>

namespace kalto::exchange {

QByteArray ToFileBytes(const QString& text)
{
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

bool LineReader::fill()
{
    if (m_atEnd)
        return false;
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

bool LineReader::next(QString& line)
{
    for (;;) {
        if (m_skipLf) {
            if (m_pos >= m_buffer.size() && !fill())
                return false;
            if (m_buffer.at(m_pos) == '\n')
                ++m_pos;
            m_skipLf = false;
        }
        qsizetype end = m_pos;
        while (end < m_buffer.size() && m_buffer.at(end) != '\r' && m_buffer.at(end) != '\n')
            ++end;
        if (end < m_buffer.size()) {
            line = QString::fromLatin1(m_buffer.constData() + m_pos, end - m_pos);
            m_skipLf = m_buffer.at(end) == '\r';
            m_pos = end + 1;
            return true;
        }
        if (!fill()) {
            if (m_failed || m_pos >= m_buffer.size())
                return false;
            // The last line, without an end.
            line = QString::fromLatin1(m_buffer.constData() + m_pos, m_buffer.size() - m_pos);
            m_pos = m_buffer.size();
            return true;
        }
    }
}

namespace {

std::optional<double> toNumber(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    const double value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

template <typename Int>
std::optional<Int> toWhole(const QString& text)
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

std::optional<qint16> ToInteger16(const QString& text)
{
    return toWhole<qint16>(text);
}

std::optional<qint32> ToInteger32(const QString& text)
{
    return toWhole<qint32>(text);
}

std::optional<float> ToSingle(const QString& text)
{
    const std::optional<double> value = toNumber(text);
    if (!value || std::fabs(*value) > double(std::numeric_limits<float>::max()))
        return std::nullopt;
    return float(*value);
}

float SingleOrZero(const QString& text)
{
    return ToSingle(text).value_or(0.0f);
}

QString SingleText(float value)
{
    return QString::number(double(value), 'g', 7);
}

QString Pattern00_00(double value)
{
    // The grids show the pattern by the same rule.
    return ui::formatNumber(value, QStringLiteral("00.00"));
}

}  // namespace kalto::exchange
