#include "platform/ui/Fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QStringList>
#include <QStyleFactory>

#include <utility>

namespace kalto::ui {

namespace {

QFont font(const QString& family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace

QFont sansFont(double points, bool bold) { return font(kSansFamily, points, bold); }
QFont serifFont(double points, bool bold) { return font(kSerifFamily, points, bold); }
QFont fixedFont(double points, bool bold)
{
    QFont f = font(kFixedFamily, points, bold);
    f.setStyleHint(QFont::TypeWriter);
    return f;
}

QString programFamily(const QString& family)
{
    static const std::pair<const char*, const QString*> kFamilies[] = {
        {"MS Sans Serif", &kSansFamily},
        {"Microsoft Sans Serif", &kSansFamily},
        {"Arial", &kSansFamily},
        {"Times New Roman", &kSerifFamily},
        {"Courier New", &kFixedFamily},
    };
    for (const auto& [classic, ours] : kFamilies)
        if (family.compare(QLatin1String(classic), Qt::CaseInsensitive) == 0)
            return *ours;
    return family;
}

void applyProgramLook(QApplication& app)
{
    // One style on every desktop: its frames and margins are the ones the
    // places were checked with.
    if (QStyle* style = QStyleFactory::create(QStringLiteral("Fusion")))
        app.setStyle(style);
    QApplication::setFont(sansFont());
}

QStringList missingProgramFonts()
{
    QStringList missing;
    for (const QString& family : {kSansFamily, kSerifFamily, kFixedFamily})
        if (QFontInfo(QFont(family)).family() != family)
            missing << family;
    return missing;
}

}  // namespace kalto::ui
