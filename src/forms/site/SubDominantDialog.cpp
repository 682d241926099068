#include "forms/site/SubDominantDialog.h"

#include "platform/ui/DataCombo.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/CodeLists.h"

#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace kalto::site {

namespace {

constexpr int kSubLimit = 3;    // MoistureRegimeSub
constexpr int kRangeLimit = 9;  // MoistureRegimeRange
constexpr int kCaptionTop = 120;
constexpr int kFieldTop = 390;
constexpr int kFieldHeight = 315;

}  // namespace

frmSubDominant::frmSubDominant(SiteDialogCaller caller, QWidget* parent) : ReturnDialog(std::move(caller), parent)
{
    makeSiteDialog(this, QStringLiteral("frmSubDominant"), QStringLiteral("SubDominant SMR and Range of SMR"), 4860, 1695);

    m_dominant = new QLineEdit(this);
    m_dominant->setObjectName(QStringLiteral("txtMoistureD"));
    m_dominant->setReadOnly(true);
    m_dominant->setEnabled(false);
    placeInTwips(m_dominant, 120, kFieldTop, 1200, kFieldHeight);
    placeInTwips(addCaption(this, QStringLiteral("lblMoistureD"), QStringLiteral("Dominant SMR"), m_dominant), 120,
               kCaptionTop, 1400, 255);

    m_sub = new ui::DataCombo(this);
    m_sub->setObjectName(QStringLiteral("cboMoistureSub"));
    m_sub->setColumns({QStringLiteral("Code"), QStringLiteral("Description")});
    m_sub->setColumnWidth(1, 3000);
    placeInTwips(m_sub, 1560, kFieldTop, 1320, kFieldHeight);
    placeInTwips(addCaption(this, QStringLiteral("lblMoistureSub"), QStringLiteral("SubDominant SMR"), m_sub), 1560,
               kCaptionTop, 1560, 255);

    m_range = new QLineEdit(this);
    m_range->setObjectName(QStringLiteral("txtMoistureRange"));
    ui::selectAllOnFocus(m_range);
    placeInTwips(m_range, 3240, kFieldTop, 1500, kFieldHeight);
    placeInTwips(addCaption(this, QStringLiteral("lblMoistureRange"), QStringLiteral("SMR Range "), m_range), 3240,
               kCaptionTop, 1500, 255);

    addReturnButton(3495, 1110);

    auto* subWatcher = new ui::FocusWatcher(m_sub);
    connect(subWatcher, &ui::FocusWatcher::lostFocus, this, [this] { leaveCombo(); });
    auto* rangeWatcher = new ui::FocusWatcher(m_range);
    connect(rangeWatcher, &ui::FocusWatcher::lostFocus, this, [this] { leaveRange(); });

    // As the Site form opens it.
    m_dominant->setText(m_caller.boxText(QStringLiteral("MoistureRegime")));
    m_sub->setText(m_caller.plotText(QStringLiteral("MoistureRegimeSub")));
    m_range->setText(m_caller.plotText(QStringLiteral("MoistureRegimeRange")));
    ui::applyWindowRules(this);
}

frmSubDominant::~frmSubDominant() = default;

void frmSubDominant::activated()
{
    m_sub->setListOnly(m_caller.validationOn());
    // The list is built again after every activation, each entry once.
    Timer1()->start();
}

void frmSubDominant::fillLists()
{
    m_sub->removeAll();
    for (const QString& element : gListMoisture)
        m_sub->addItem(element);
}

bool frmSubDominant::leaveCombo()
{
    return checkCodeCombo(m_sub, kSubLimit);
}

bool frmSubDominant::leaveRange()
{
    return checkLength(m_range, kRangeLimit);
}

void frmSubDominant::onReturn()
{
    // Both entries are checked as their loss of focus checks them, whether
    // Return was reached by a click or by its access key.
    if (!leaveCombo() || !leaveRange())
        return;
    writeAndClose({{QStringLiteral("MoistureRegimeSub"), m_sub->text()},
                   {QStringLiteral("MoistureRegimeRange"), m_range->text()}},
                  QStringLiteral("The subdominant moisture regime could not be saved."));
}

void ShowSubdominantMoisture(const SiteDialogCaller& caller)
{
    showForCaller<frmSubDominant>(caller);
}

}  // namespace kalto::site
