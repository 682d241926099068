/*
 * Fixes the layout of a plot's 36 coded terrain parts, numbered 0 to 35, and holds the rules
 * applied to them. The part number ties everything together: it selects the slot in a PartTexts,
 * the plot column in partColumns, the letter case and the place in one of the three strings. The
 * string functions walk an order table and join the parts it names. Separate column lists serve
 * clearing a plot and composing a string from the older columns. Nothing here touches a recordset;
 * the tables are function statics, built at first use and then shared.
 */
#include "forms/site/TerrainCodes.h"

namespace kalto::site::terrain {

namespace {

// Joins with no separator, so a blank part leaves no gap and the result doesn't show which slot a
// letter came from.
template <size_t N>
QString concat(const PartTexts& parts, const std::array<int, N>& order)
{
    QString out;
    for (int part : order)
        out += parts[size_t(part)];
    return out;
}

// The list starts with an empty entry so that blank stays a choice: "fmwo" gives five entries, the
// first one empty.
QStringList letters(const char* oneLetterEach)
{
    QStringList out{QString()};
    for (const char* c = oneLetterEach; *c; ++c)
        out << QString(QLatin1Char(*c));
    return out;
}

}  // namespace

// Expects 0 to 35 and doesn't check it: every number from 18 up counts as Process.
Group groupOf(int part)
{
    if (part < 9)
        return Group::Surficial;
    if (part < 18)
        return Group::Subsurface;
    return Group::Process;
}

const std::array<QString, kPartCount>& partColumns()
{
    static const std::array<QString, kPartCount> columns = [] {
        std::array<QString, kPartCount> c;
        // Both layers share one layout from their first slot: textures at +0 to +2, expressions at
        // +3 to +5, then material, qualifier and subtype. Slot 13 is 9 + 3 + 1, so it holds
        // TerrainUExpression2.
        const auto layer = [&c](int first, const QString& l) {
            for (int n = 0; n < 3; ++n) {
                c[size_t(first + n)] = QStringLiteral("Terrain%1Texture%2").arg(l).arg(n + 1);
                c[size_t(first + 3 + n)] = QStringLiteral("Terrain%1Expression%2").arg(l).arg(n + 1);
            }
            c[size_t(first + 6)] = QStringLiteral("Terrain%1Material1").arg(l);
            c[size_t(first + 7)] = QStringLiteral("Terrain%1MaterialQualifier").arg(l);
            c[size_t(first + 8)] = QStringLiteral("Terrain%1MaterialSubtype").arg(l);
        };
        layer(0, QStringLiteral("S"));
        layer(9, QStringLiteral("U"));
        for (int r = 1; r <= 3; ++r) {
            c[size_t(processPart(r))] = QStringLiteral("TerrainSGeo%1").arg(r);
            // Process parts are grouped by kind, not by row: row 2 has its qualifier in slot 22
            // and its subtype in slot 25.
            c[size_t(20 + r)] = QStringLiteral("TerrainSGeo%1Qualifier").arg(r);
            c[size_t(23 + r)] = QStringLiteral("TerrainSGeo%1Subtype").arg(r);
            const auto sub = subclassParts(r);
            for (int k = 0; k < 3; ++k)
                c[size_t(sub[size_t(k)])] = QStringLiteral("TerrainSGeo%1Subclass%2").arg(r).arg(k + 1);
        }
        return c;
    }();
    return columns;
}

// Gives 1 to 3 for the process parts 18 to 20, and 0 for any other part, qualifiers and subclasses
// included.
int processRowOf(int part)
{
    return part >= 18 && part <= 20 ? part - 17 : 0;
}

// Differs from slot order: the material, its qualifier and its subtype (6 to 8) come before the
// expressions (3 to 5).
const std::array<int, 9>& surficialOrder()
{
    static const std::array<int, 9> order{0, 1, 2, 6, 7, 8, 3, 4, 5};
    return order;
}

const std::array<int, 9>& subsurfaceOrder()
{
    static const std::array<int, 9> order{9, 10, 11, 15, 16, 17, 12, 13, 14};
    return order;
}

// Takes one process row at a time. Since the slots are grouped by kind, each row steps by 3: row 1
// is 18, 21, 24, 27, 30, 33.
const std::array<int, 18>& processOrder()
{
    static const std::array<int, 18> order{18, 21, 24, 27, 30, 33, 19, 22, 25, 28, 31, 34, 20, 23, 26, 29, 32, 35};
    return order;
}

// The slash leads the string even when every part is blank, so the flag alone gives "/".
QString surficialString(const PartTexts& parts, bool partialCover)
{
    return (partialCover ? QStringLiteral("/") : QString()) + concat(parts, surficialOrder());
}

QString subsurfaceString(const PartTexts& parts)
{
    return concat(parts, subsurfaceOrder());
}

QString processString(const PartTexts& parts)
{
    return concat(parts, processOrder());
}

bool isUpperCasePart(int part)
{
    switch (part) {
    case 6: case 15:            // materials
    case 7: case 16:            // material qualifiers
    case 18: case 19: case 20:  // processes
    case 21: case 22: case 23:  // process qualifiers
        return true;
    default:
        return false;
    }
}

QString applyCase(int part, const QString& text)
{
    return isUpperCasePart(part) ? text.toUpper() : text.toLower();
}

// Matching is case-sensitive, so the code must already be upper case, as applyCase makes it for
// process parts. An empty or unlisted code falls through to a default-constructed rule.
SubclassRule subclassRule(const QString& code, int row)
{
    if (code == u"A")
        // Only rows 2 and 3 may say "as above".
        return {SubclassAction::Offer, row == 1 ? letters("fmwo") : letters("\"fmwo")};
    if (code == u"B" || code == u"I" || code == u"J" || code == u"M")
        return {SubclassAction::Offer, letters("uabpestd")};
    if (code == u"F")
        return {SubclassAction::Offer, letters("\"cgkpjemuxsr")};
    if (code == u"R")
        return {SubclassAction::Offer, letters("\"fbdtemuxsr")};
    if (code == u"X" || code == u"Z")
        return {SubclassAction::Offer, letters("\"ptefwr")};
    static const QStringList disabling{"C", "D", "E", "H", "K", "L", "N", "P", "S", "U", "V", "W"};
    if (disabling.contains(code, Qt::CaseSensitive))
        return {SubclassAction::Disable, {}};
    return {};
}

const QStringList& qualifierRows()
{
    static const QStringList rows{QStringLiteral("\t(Blank)"), QStringLiteral("A\tActive"), QStringLiteral("I\tInactive")};
    return rows;
}

// An empty code column followed by the given number of "(blank)" description columns, separated by
// tabs.
QString blankRow(int descriptions)
{
    return QString(QStringLiteral("\t(blank)")).repeated(descriptions);
}

// Wider than partColumns: besides the 36 part columns it names the three finished strings,
// materials 2 and 3, and the status and TerrainUGeo columns, which have no part number here. A
// column added to partColumns must be added here too.
const QStringList& clearedColumns()
{
    static const QStringList columns = [] {
        QStringList c{QStringLiteral("TerrainSurficial"), QStringLiteral("TerrainUnderlying"), QStringLiteral("TerrainProcess")};
        for (const QString& l : {QStringLiteral("S"), QStringLiteral("U")}) {
            for (const QString& part : {QStringLiteral("Texture"), QStringLiteral("Material")})
                for (int n = 1; n <= 3; ++n)
                    c << QStringLiteral("Terrain%1%2%3").arg(l, part).arg(n);
            c << QStringLiteral("Terrain%1MaterialQualifier").arg(l) << QStringLiteral("Terrain%1MaterialSubtype").arg(l);
            for (int n = 1; n <= 3; ++n)
                c << QStringLiteral("Terrain%1Expression%2").arg(l).arg(n);
        }
        for (int r = 1; r <= 3; ++r) {
            c << QStringLiteral("TerrainSGeo%1").arg(r) << QStringLiteral("TerrainSGeo%1Qualifier").arg(r)
              << QStringLiteral("TerrainSGeo%1Subtype").arg(r);
            for (int k = 1; k <= 3; ++k)
                c << QStringLiteral("TerrainSGeo%1Subclass%2").arg(r).arg(k);
        }
        for (int n = 1; n <= 3; ++n)
            for (const char* name : {"TerrainSMaterialStatus", "TerrainSGeoStatus", "TerrainUGeo", "TerrainUMaterialStatus",
                                     "TerrainUGeoStatus"})
                c << QString::fromLatin1(name) + QString::number(n);
        return c;
    }();
    return columns;
}

// Names the same 18 columns per layer that olderPartsString asks its cell callback for; keep the
// two in step.
QStringList olderPartColumns(QChar layer)
{
    const QString l(layer);
    QStringList columns;
    for (const char* kind : {"Texture", "Material", "MaterialStatus", "Expression", "Geo", "GeoStatus"})
        for (int n = 1; n <= 3; ++n)
            columns << QStringLiteral("Terrain") + l + QLatin1String(kind) + QString::number(n);
    return columns;
}

QString olderPartsString(QChar layer, const std::function<QString(const QString& column)>& cell)
{
    const QString prefix = QStringLiteral("Terrain") + QString(layer);
    const auto part = [&](const char* kind, int n) { return cell(prefix + QLatin1String(kind) + QString::number(n)); };
    QString out;
    for (int n = 1; n <= 3; ++n)
        out += part("Texture", n);
    // Each material is followed directly by its own status, unlike the column list, which groups
    // them by kind.
    for (int n = 1; n <= 3; ++n)
        out += part("Material", n) + part("MaterialStatus", n);
    for (int n = 1; n <= 3; ++n)
        out += part("Expression", n);
    // Collected apart so that the hyphen appears only when some process text exists: "g", "F" and
    // process "A" give "gF-A", without the process just "gF".
    QString geo;
    for (int n = 1; n <= 3; ++n)
        geo += part("Geo", n) + part("GeoStatus", n);
    if (!geo.isEmpty())
        out += QLatin1Char('-') + geo;
    return out;
}

}  // namespace kalto::site::terrain
