#include "forms/site/MultiSiteDialog.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace kalto::site {

namespace {

constexpr int kComboLimit = 5;   // SiteSeries2, SiteSeries3
constexpr int kRangeLimit = 10;  // SiteSeriesRange

// One column of the row of fields: its caption above it, left to right.
struct Column {
    const char* name;
    const char* caption;
    int left;
    int width;
};
constexpr int kCaptionTop = 330;
constexpr int kFieldTop = 600;
constexpr int kFieldHeight = 315;
const Column kColumns[] = {
    {"Text(0)", "SS1", 120, 600},         {"Text(1)", "% SS1", 780, 600},
    {"cbo(0)", "Site Series 2", 1440, 1200}, {"Text(2)", "% SS2", 2700, 600},
    {"cbo(1)", "Site Series 3", 3360, 1200}, {"Text(3)", "% SS3", 4620, 600},
    {"Text(4)", "Range of Site Series", 5280, 1845},
};

QString textOf(const QVariant& value)
{
    return value.isNull() ? QString() : value.toString();
}

}  // namespace

frmMultiSite::frmMultiSite(SiteDialogCaller caller, QWidget* parent) : ReturnDialog(std::move(caller), parent)
{
    build();
    fillFromCaller();
}

frmMultiSite::~frmMultiSite() = default;

void frmMultiSite::build()
{
    makeSiteDialog(this, QStringLiteral("frmMultiSite"), kMultiSiteTitle, 7245, 1695);

    QLabel* dominant = addCaption(this, QStringLiteral("Label1(0)"),
                                  QStringLiteral("Site Series 1 = SS1 (dominant SS, from main Site form)"));
    placeInTwips(dominant, 120, 60, 6000, 255);

    for (const Column& column : kColumns) {
        const QString name = QString::fromLatin1(column.name);
        QWidget* field = nullptr;
        if (name.startsWith(u"cbo")) {
            auto* combo = new ui::DataCombo(this);
            combo->setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
            combo->setColumnWidth(1, 3000);
            const int index = int(m_cbo[0] != nullptr);
            m_cbo[size_t(index)] = combo;
            m_checks.emplace_back(combo, [this, index] { return leaveCombo(index); });
            field = combo;
        } else {
            auto* box = new QLineEdit(this);
            ui::selectAllOnFocus(box);
            const int index = name.mid(5, 1).toInt();
            m_text[size_t(index)] = box;
            if (index >= 1 && index <= 3)
                m_checks.emplace_back(box, [this, index] { return leavePercent(index - 1); });
            else if (index == 4)
                m_checks.emplace_back(box, [this] { return leaveRange(); });
            field = box;
        }
        field->setObjectName(name);
        placeInTwips(field, column.left, kFieldTop, column.width, kFieldHeight);
        QLabel* caption = addCaption(this, QStringLiteral("lbl") + name, QString::fromLatin1(column.caption), field);
        placeInTwips(caption, column.left, kCaptionTop, column.width, 255);
    }
    // Site series 1 is the caller's: shown, never edited here.
    m_text[0]->setReadOnly(true);
    m_text[0]->setEnabled(false);
    for (const auto& [control, check] : m_checks) {
        auto* watcher = new ui::FocusWatcher(control);
        connect(watcher, &ui::FocusWatcher::lostFocus, this, [check = check] { check(); });
    }

    QLabel* guide = addCaption(this, QStringLiteral("Label1(1)"), QStringLiteral("See data entry field guide for more details."));
    placeInTwips(guide, 120, 1200, 4500, 255);

    addReturnButton(5880, 1110);
    ui::applyWindowRules(this);
}

QLineEdit* frmMultiSite::Text(int index) const
{
    return index >= 0 && index < 5 ? m_text[size_t(index)] : nullptr;
}

ui::DataCombo* frmMultiSite::cbo(int index) const
{
    return index >= 0 && index < 2 ? m_cbo[size_t(index)] : nullptr;
}

// --- Opening ---------------------------------------------------------------------------------

void frmMultiSite::fillFromCaller()
{
    // The ground-inspection page shows its own site series box and an
    // unrecorded percentage as 0; the Site form shows the plot as stored.
    const bool page = m_caller.isGroundInspection();
    m_text[0]->setText(page ? m_caller.boxText(QStringLiteral("SiteSeries")) : m_caller.plotText(QStringLiteral("SiteSeries")));
    const char* const percentFields[] = {"SiteSeriesPrcnt", "SiteSeries2Prcnt", "SiteSeries3Prcnt"};
    for (int i = 0; i < 3; ++i) {
        QString text = m_caller.plotText(QString::fromLatin1(percentFields[i]));
        if (page && text.isEmpty())
            text = QStringLiteral("0");
        m_text[size_t(i) + 1]->setText(text);
    }
    m_cbo[0]->setText(m_caller.plotText(QStringLiteral("SiteSeries2")));
    m_cbo[1]->setText(m_caller.plotText(QStringLiteral("SiteSeries3")));
    m_text[4]->setText(m_caller.plotText(QStringLiteral("SiteSeriesRange")));
}

void frmMultiSite::loaded()
{
    Timer1()->start();  // the lists, once the window is up
}

void frmMultiSite::activated()
{
    const bool listOnly = m_caller.validationOn();
    for (ui::DataCombo* combo : m_cbo)
        combo->setListOnly(listOnly);
}

void frmMultiSite::fillLists()
{
    for (ui::DataCombo* combo : m_cbo)
        combo->removeAll();
    if (!gUserDatabase)
        return;
    // The ground-inspection page keeps its region in the plot only.
    const QString region = m_caller.isGroundInspection() ? m_caller.plotText(QStringLiteral("Region"))
                                                          : m_caller.boxText(QStringLiteral("Region"));
    const QString zone = m_caller.boxText(QStringLiteral("Zone"));
    const QString subzone = m_caller.boxText(QStringLiteral("SubZone"));
    try {
        const std::vector<db::Row> rows = gUserDatabase->query(
            QStringLiteral("SELECT SiteSeries, Max(SiteSeriesDescription) AS MaxOfSiteSeriesDescription "
                           "FROM USysMapUnitList WHERE Region = ? AND Zone = ? AND SubZone = ? "
                           "GROUP BY SiteSeries ORDER BY SiteSeries"),
            {region, zone, subzone});
        for (const db::Row& row : rows) {
            const QString entry = textOf(row[0]) + u'\t' + textOf(row[1]);
            for (ui::DataCombo* combo : m_cbo)
                combo->addItem(entry);
        }
    } catch (const db::DbError& e) {
        ui::ShowDbError(e, QStringLiteral("The site series of this subzone could not be read."));
    }
}

// --- Entries ---------------------------------------------------------------------------------

bool frmMultiSite::leaveCombo(int index)
{
    return checkCodeCombo(m_cbo[size_t(index)], kComboLimit);
}

bool frmMultiSite::leavePercent(int box)
{
    const PercentEntry entry = leavePercentBox(percents(), box);
    if (!ShowVerdict(entry.verdict)) {
        ui::refuseFocus(m_text[size_t(box) + 1]);
        return false;
    }
    showPercents(entry.texts);
    return true;
}

bool frmMultiSite::leaveRange()
{
    return checkLength(m_text[4], kRangeLimit);
}

SitePercents frmMultiSite::percents() const
{
    return {m_text[1]->text(), m_text[2]->text(), m_text[3]->text()};
}

void frmMultiSite::showPercents(const SitePercents& texts)
{
    for (size_t i = 0; i < texts.size(); ++i)
        if (m_text[i + 1]->text() != texts[i])
            m_text[i + 1]->setText(texts[i]);
}

bool frmMultiSite::commitFocused()
{
    // Return by its access key leaves the focus where it was: the entry
    // there is taken as its loss of focus would take it.
    const QWidget* focus = QApplication::focusWidget();
    for (const auto& [control, check] : m_checks)
        if (focus && (focus == control || control->isAncestorOf(focus)))
            return check();
    return true;
}

// --- Return ----------------------------------------------------------------------------------

void frmMultiSite::onReturn()
{
    if (!commitFocused() || !leaveCombo(0) || !leaveCombo(1) || !leaveRange())
        return;
    SitePercents texts = percents();
    for (QString& text : texts)
        if (text.trimmed().isEmpty())
            text = QStringLiteral("0");
    showPercents(texts);
    const ReturnPercents whole = returnPercents(texts);
    if (!ShowVerdict(whole.verdict)) {
        if (!whole.verdict.focus.isEmpty())
            if (QWidget* box = findChild<QWidget*>(whole.verdict.focus))
                box->setFocus(Qt::OtherFocusReason);
        return;
    }

    writeAndClose({
                      {QStringLiteral("SiteSeriesPrcnt"), whole.whole[0]},
                      {QStringLiteral("SiteSeries2"), m_cbo[0]->text()},
                      {QStringLiteral("SiteSeries2Prcnt"), whole.whole[1]},
                      {QStringLiteral("SiteSeries3"), m_cbo[1]->text()},
                      {QStringLiteral("SiteSeries3Prcnt"), whole.whole[2]},
                      {QStringLiteral("SiteSeriesRange"), m_text[4]->text()},
                  },
                  QStringLiteral("The multiple site series could not be saved."));
}

void ShowMultipleSiteSeries(const SiteDialogCaller& caller)
{
    showForCaller<frmMultiSite>(caller);
}

}  // namespace kalto::site
