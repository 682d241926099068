#include "forms/site/TerrainSubtypes.h"

namespace kalto::site::terrain {

std::vector<Subtype> parseSubtypes(const QString& text)
{
    std::vector<Subtype> out;
    QStringList pieces = text.split(u'|');
    pieces.removeLast();  // what follows the last "|" (all of it when there is none)
    for (const QString& piece : pieces) {
        if (piece.isEmpty())
            continue;
        const QStringList parts = piece.split(u'~');
        out.push_back({parts.value(0), parts.value(1)});
    }
    return out;
}

QString serialiseSubtypes(const std::vector<Subtype>& subtypes)
{
    QString out;
    for (const Subtype& s : subtypes)
        out += s.code + u'~' + s.description + u'|';
    return out;
}

QString subtypeComboRow(const Subtype& subtype)
{
    return subtype.code + u'\t' + subtype.description;
}

bool isSubtypeCode(const QString& text)
{
    const QString t = text.trimmed();
    return t.size() == 1 && t[0] >= u'1' && t[0] <= u'9';
}

bool holdsSubtypeSeparator(const QString& text)
{
    return text.contains(u'~') || text.contains(u'|');
}

}  // namespace kalto::site::terrain
