#include "forms/wildlife/WildlifePages.h"

#include "forms/FormControls.h"
#include "forms/wildlife/WildlifeSummary.h"
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/FieldChecks.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <algorithm>

namespace kalto::wildlife {

namespace {

const QColor kPageGreen(0, 128, 0);
const QColor kLockedYellow(255, 255, 192);

void place(QWidget* w, int left, int top, int width, int height)
{
    w->setGeometry(ui::twipsToPixels(left), ui::twipsToPixels(top), ui::twipsToPixels(width), ui::twipsToPixels(height));
}

}  // namespace

QLabel* MakeWhiteCaption(QWidget* parent, const QString& text, int left, int top, int width)
{
    auto* label = new QLabel(text, parent);
    setColour(label, QPalette::WindowText, Qt::white);
    place(label, left, top + 30, width, 255);
    return label;
}

QFrame* MakeOptionPage(QWidget* parent, int index)
{
    auto* page = new QFrame(parent);
    page->setObjectName(ui::controlName(QStringLiteral("frmOption"), index));
    // Tab reads a page's controls together, the shown page's alone.
    ui::setTabBlock(page);
    page->setAutoFillBackground(true);
    setColour(page, QPalette::Window, kPageGreen);
    page->hide();
    return page;
}

void ShowOnlyPage(std::span<QFrame* const> pages, std::span<QRadioButton* const> options, int page)
{
    if (page < 0 || page >= int(pages.size()))
        return;
    for (QFrame* frame : pages)
        frame->hide();
    if (!options[size_t(page)]->isChecked())
        options[size_t(page)]->setChecked(true);  // its toggle may come back to the caller
    pages[size_t(page)]->show();
}

int ShownPage(std::span<QFrame* const> pages)
{
    for (size_t page = 0; page < pages.size(); ++page)
        if (!pages[page]->isHidden())
            return int(page);
    return -1;
}

std::array<QLineEdit*, 9> MakeSummaryBoxes(QWidget* page)
{
    std::array<QLineEdit*, 9> boxes{};
    // Three rows of three: each caption with its box on its right.
    for (int i = 0; i < 9; ++i) {
        const int left = 120 + (i % 3) * 3780;
        const int top = 150 + (i / 3) * 450;
        MakeWhiteCaption(page, QString::fromLatin1(kSummaryBoxes[i].caption), left, top, 1500);
        auto* box = new QLineEdit(page);
        box->setObjectName(ui::controlName(QStringLiteral("Text2"), i));
        ui::setTag(box, QString::fromLatin1(kSummaryBoxes[i].field));
        place(box, left + 1560, top, 1000, 315);
        ui::selectAllOnFocus(box);
        boxes[size_t(i)] = box;
    }
    // The number of trees is counted, never typed.
    QLineEdit* count = boxes[kTreeCountBox];
    count->setReadOnly(true);
    setColour(count, QPalette::Base, kLockedYellow);
    return boxes;
}

std::optional<db::DbError> SaveTreeCount(const std::array<QLineEdit*, 9>& boxes, const QWidget* saved,
                                         db::Recordset& plots)
{
    QLineEdit* count = boxes[kTreeCountBox];
    if (saved == boxes[kDeadBox] || saved == boxes[kLiveBox])
        count->setText(TreeCountText(boxes[kDeadBox]->text(), boxes[kLiveBox]->text()));
    return SaveControlValue(plots, count);
}

QString StoredTreeCount(db::Recordset* plots)
{
    if (!plots)
        return {};
    try {
        const QVariant stored = plots->value(QString::fromLatin1(kSummaryBoxes[kTreeCountBox].field));
        return stored.isNull() ? QString() : stored.toString();
    } catch (const db::DbError&) {
        return {};
    }
}

}  // namespace kalto::wildlife
