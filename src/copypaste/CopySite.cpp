/*
 * Carries the texts shown in the site form's boxes to the paste window, and from there into the
 * plot columns of the same names. The copy reads the loaded form, while the probe reads the stored
 * plot row and needs no form. Both start from one list of box names, which the form's control
 * table turns into columns. The paste takes its rows from the paste window, so a copy has to come
 * first.
 */
#include "copypaste/CopySite.h"

#include "copypaste/CopyProtocol.h"
#include "forms/site/SiteFormLayout.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/Ui.h"
#include "shell/CopyBuffer.h"

#include <QHash>
#include <QLineEdit>

namespace kalto::copypaste {

namespace {

// A null box is allowed: qobject_cast gives null for null, so both casts fail and the text is
// empty. GetSite relies on this, since it reads the text before it tests the box.
QString boxText(const QWidget* box)
{
    if (const auto* edit = qobject_cast<const QLineEdit*>(box))
        return edit->text();
    if (const auto* combo = qobject_cast<const ui::DataCombo*>(box))
        return combo->text();
    return {};
}

// A box's caption in the paste window: its tool tip; the two combos the
// form gives none are named here.
QString caption(const QWidget* box)
{
    if (const QString tip = box->toolTip(); !tip.isEmpty())
        return tip;
    static const QHash<QString, QString> untipped{{QStringLiteral("RealmClass"), QStringLiteral("Realm Class")},
                                                  {QStringLiteral("TransDistrib"), QStringLiteral("Trans / Distrib.")}};
    return untipped.value(ui::tag(box));
}

// The columns the boxes stand for, from the form's table, so that the
// probe and the paste need no form.
QStringList siteColumns()
{
    QStringList columns;
    for (const QString& name : SiteCopyBoxes())
        if (const site::SiteControl* control = site::siteControl(name))
            columns << control->tag;
    return columns;
}

}  // namespace

const QStringList& SiteCopyBoxes()
{
    // Built once, on the first call. One masked box, 32 of Text1, 14 combos and 6 substrate boxes
    // make the 53; numbers left out of the lists, such as 22, 23 and 31 of Text1, are not copied.
    static const QStringList boxes = [] {
        QStringList names{QStringLiteral("MaskEdBox1")};
        for (int i : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29,
                      30, 32, 33, 34, 35})
            names << ui::controlName(QStringLiteral("Text1"), i);
        for (int i : {0, 1, 6, 7, 9, 10, 12, 13, 14, 15, 16, 17, 18, 19})
            names << ui::controlName(QStringLiteral("SSDBCombo1"), i);
        for (int i = 0; i < 6; ++i)
            names << ui::controlName(QStringLiteral("txtSubstrate"), i);
        return names;
    }();
    return boxes;
}

bool CopySite::GetSite(bool yesCopy)
{
    CreateCopyTable();
    gCopyPaste.CopyFrom = kSiteCopyKey;
    if (!yesCopy) {
        for (const QString& column : siteColumns())
            if (StoredHoldsValue(PlotKind::Full, column))
                return true;
        return false;
    }

    ClearPasteWindow();
    PlotForm* form = LoadedPlotForm(site::kSiteFormName);
    if (!form)
        return false;
    std::vector<CopyRow> rows;
    for (const QString& name : SiteCopyBoxes()) {
        const QWidget* box = ui::findControl<QWidget>(form, name);
        const QString text = boxText(box);
        if (box && !text.isEmpty())
            rows.push_back({ui::tag(box), caption(box), text});
    }
    if (rows.empty())
        return false;
    // Sorting comes before the button is enabled because it throws when the work table cannot be
    // written; "Paste Form" is then not enabled for a window that was just emptied.
    const std::vector<CopyRow> sorted = SortedByCaption(rows);
    EnablePasteForm(form);
    ListInPasteWindow(sorted, form);
    return true;
}

void CopySite::PutSite()
{
    PasteRecipe recipe{.formName = site::kSiteFormName, .what = QStringLiteral("site data")};
    recipe.probe = [this] { return GetSite(false); };
    for (const QString& column : siteColumns())
        recipe.columns[column] = column;
    recipe.refresh = [](PlotForm& form) { form.ReadGlobalRec(); };
    recipe.window = AfterPaste::Unload;
    Paste(recipe);
}

}  // namespace kalto::copypaste
