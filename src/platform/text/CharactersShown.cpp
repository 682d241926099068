#include "platform/text/CharactersShown.h"

#include <QDir>
#include <QStringList>

namespace kalto {

namespace {

// Unicode's default-ignorable characters (DerivedCoreProperties): they show
// nothing where they stand, format characters among them, and so do the
// variation selectors, the combining grapheme joiner and the fillers (the
// Hangul ones, and the Khitan small script filler beside them).
constexpr struct {
    char32_t first, last;
} kIgnorable[] = {
    {0x00AD, 0x00AD}, {0x034F, 0x034F}, {0x061C, 0x061C}, {0x115F, 0x1160},   {0x17B4, 0x17B5},
    {0x180B, 0x180F}, {0x200B, 0x200F}, {0x202A, 0x202E}, {0x2060, 0x206F},   {0x3164, 0x3164},
    {0xFE00, 0xFE0F}, {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8},   {0x16FE4, 0x16FE4},
    {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE0FFF},
};

QString code(char32_t c) { return QStringLiteral("U+%1").arg(quint32(c), 4, 16, QLatin1Char('0')).toUpper(); }

}  // namespace

bool ShowsNothing(char32_t c)
{
    if (c > 0x10FFFF)
        return false;
    // A control character (a paste may bring them from elsewhere) that is
    // not one of the blanks (tab, line ends, next line): it shows nothing, or a box.
    if (QChar::category(c) == QChar::Other_Control)
        return !QChar::isSpace(c);
    if (c < 0xAD)
        return false;
    for (const auto& r : kIgnorable)
        if (c >= r.first && c <= r.last)
            return true;
    return QChar::category(c) == QChar::Other_Format;
}

QString CodePoints(const QString& text)
{
    QStringList points;
    for (const char32_t c : text.toUcs4())
        points << code(c);
    return points.join(QLatin1Char(' '));
}

QString CharactersShown(const QString& text)
{
    QString shown;
    shown.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        char32_t c = u;
        qsizetype units = 1;
        if (QChar::isHighSurrogate(u) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            c = QChar::surrogateToUcs4(u, text[i + 1].unicode());
            units = 2;
        }
        const bool breaksOrHides = QChar::isSurrogate(c) || QChar::category(c) == QChar::Other_Control ||
                                   c == 0x2028 || c == 0x2029 || ShowsNothing(c);
        if (breaksOrHides)
            shown += QLatin1Char('<') + code(c) + QLatin1Char('>');
        else
            shown += QStringView(text).mid(i, units);
        i += units - 1;
    }
    return shown;
}

QString PathShown(const QString& path) { return CharactersShown(QDir::toNativeSeparators(path)); }

}  // namespace kalto
