/*
 * Keeps the single paste window and the table of pastes its Paste button can run. A copy fetches
 * the window, fills its grid and shows it beside the form; the ticks are then read back through
 * rows(). Paste does not use the window's contents directly: it looks up the function registered
 * under gCopyPaste.CopyFrom. Unloading clears the shared pointer at once but deletes the widget
 * later, so the next PasteWindow() call makes a fresh, empty window.
 */
#include "copypaste/PasteWindow.h"

#include "copypaste/CopyState.h"
#include "forms/PlotForm.h"
#include "platform/ui/BesideForm.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/Notice.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"

#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <map>

namespace kalto::copypaste {

using ui::twipsToPixels;

namespace {

constexpr int kGridTop = 360;          // twips
constexpr int kGridWidth = 5745;
constexpr int kGridHeight = 5175;
constexpr int kBelowGrid = 500;        // kept free under the grid when the window is resized
constexpr int kButtonWidth = 1425;
constexpr int kButtonHeight = 345;
constexpr int kButtonStep = 1470;

// A QPointer turns null by itself if the widget is destroyed some other way, so callers never get
// a dangling window.
QPointer<frmCopyPaste>& instance()
{
    static QPointer<frmCopyPaste> window;
    return window;
}

// Held inside the function so the map exists at its first use, even when RegisterPaste is called
// during static initialization.
std::map<QString, std::function<void()>>& pastes()
{
    static std::map<QString, std::function<void()>> byKey;
    return byKey;
}

// The window on the accessibility bus: a dialog named by its caption, as
// the user meets it beside the form (a plain widget window is no more
// than a filler there).
QAccessibleInterface* pasteWindowAccessible(const QString&, QObject* object)
{
    if (auto* window = qobject_cast<frmCopyPaste*>(object))
        return new QAccessibleWidget(window, QAccessible::Dialog);
    return nullptr;
}

}  // namespace

frmCopyPaste::frmCopyPaste() : QWidget(nullptr, Qt::Window)
{
    // The static flag lets the factory be installed once per run, however many windows are made
    // after unloading.
    static const bool exposed = [] {
        QAccessible::installFactory(pasteWindowAccessible);
        return true;
    }();
    (void)exposed;
    setObjectName(kPasteWindowName);
    setWindowTitle(QStringLiteral("Paste Form"));
    // The grid does not exist yet. Qt holds back the resize event of a hidden widget until it is
    // shown, so resizeEvent finds m_grid set.
    resize(twipsToPixels(5835), twipsToPixels(5550));

    // Places a button by its index in the top row. Index 3 starts at 3 * 1470 = 4410 twips and
    // ends at 4410 + 1425 = 5835, the window's width.
    const auto button = [this](const char* name, const char* caption, int index) {
        auto* b = new QPushButton(QString::fromLatin1(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        ui::placeInTwips(b, index * kButtonStep, 0, kButtonWidth, kButtonHeight);
        return b;
    };
    m_selectAll = button("cmdSelectAll", "Select All", 0);
    m_unSelectAll = button("cmdUnSelectAll", "Un-Select All", 1);
    m_close = button("cmdClose", "Close", 2);
    m_paste = button("cmdPaste", "Paste", 3);

    m_grid = new ui::DataGrid(this);
    m_grid->setObjectName(QStringLiteral("grd"));
    ui::placeInTwips(m_grid, 0, kGridTop, kGridWidth, kGridHeight);
    m_grid->setCaption(QStringLiteral("Copying From:"));
    m_grid->setAccessibleName(m_grid->caption());
    const struct {
        const char* name;
        const char* caption;
        int width;
    } columns[] = {{"Include", "Include", 735}, {"Field", "Field", 1500}, {"FieldName", "Field Name", 1800},
                   {"Value", "Value", 1500}};
    for (const auto& c : columns) {
        ui::GridColumn* column = m_grid->addUnboundColumn(QString::fromLatin1(c.name), QString::fromLatin1(c.caption));
        column->setWidth(c.width);
        column->setLocked(true);
    }
    // The key the code knows a row by is said as the caption it stands for.
    m_grid->column(1)->setSpokenText([this](int row) { return spokenField(row); });
    m_grid->column(0)->setStyle(ui::ColumnStyle::CheckBox);
    m_grid->column(0)->setLocked(false);
    m_grid->setAllowAddNew(false);
    m_grid->setAllowDelete(false);
    m_grid->setRecordSelectors(false);
    // Fills a row's cells while addRows is adding it. At any other load m_adding is null and the
    // cells are left alone.
    connect(m_grid, &ui::DataGrid::rowLoaded, this, [this] {
        if (!m_adding)
            return;
        // The tick is stored as -1 for true and 0 for false, the same pair setAllIncluded writes.
        m_grid->column(0)->setValue(m_adding->include ? -1 : 0);
        m_grid->column(1)->setValue(m_adding->field);
        m_grid->column(2)->setValue(m_adding->fieldName);
        m_grid->column(3)->setValue(m_adding->value);
    });

    connect(m_selectAll, &QPushButton::clicked, this, [this] { setAllIncluded(true); });
    connect(m_unSelectAll, &QPushButton::clicked, this, [this] { setAllIncluded(false); });
    connect(m_close, &QPushButton::clicked, this, [] { ClosePasteWindow(); });
    connect(m_paste, &QPushButton::clicked, this, [] { PasteByCopyKey(); });
    ui::applyWindowRules(this);
    // The keys come to the rows first, where the ticks are.
    m_grid->view()->setFocus(Qt::OtherFocusReason);
}

frmCopyPaste::~frmCopyPaste() = default;

void frmCopyPaste::clearRows()
{
    m_grid->removeAll();
}

void frmCopyPaste::addRows(const std::vector<CopyRow>& rows)
{
    m_grid->setRedraw(false);
    for (const CopyRow& row : rows) {
        // Points into the caller's vector, so it is set only for the length of addItem, whose
        // rowLoaded signal reads it.
        m_adding = &row;
        m_grid->addItem(QString());
        m_adding = nullptr;
    }
    m_grid->moveFirst();
    m_grid->setRedraw(true);
}

std::vector<CopyRow> frmCopyPaste::rows()
{
    // A tick still being edited is not yet in the cells; without this the loop would read its old
    // state.
    m_grid->updateRow();
    std::vector<CopyRow> all;
    for (int r = 0; r < m_grid->rows(); ++r)
        all.push_back({m_grid->cellText(r, 1), m_grid->cellText(r, 2), m_grid->cellText(r, 3),
                       ui::isChecked(m_grid->cellValue(r, 0))});
    return all;
}

void frmCopyPaste::setAllIncluded(bool include)
{
    m_grid->setRedraw(false);
    for (int r = 0; r < m_grid->rows(); ++r) {
        // The column's setValue works on the current row, so each row is made current first; one
        // that cannot be is skipped.
        if (m_grid->setRow(r))
            m_grid->column(0)->setValue(include ? -1 : 0);
    }
    m_grid->moveFirst();
    m_grid->updateRow();
    m_grid->setRedraw(true);
}

QString frmCopyPaste::spokenField(int row) const
{
    const QString key = m_grid->cellText(row, 1);
    // m_form is a QPointer: once the form is destroyed, the row's own caption is used instead.
    if (m_form && !key.isEmpty()) {
        for (const QWidget* control : m_form->findChildren<QWidget*>())
            if ((ui::tag(control) == key || control->objectName() == key) &&
                !control->accessibleName().trimmed().isEmpty())
                return control->accessibleName().trimmed();
    }
    QString caption = m_grid->cellText(row, 2).trimmed();
    while (caption.startsWith(u'_'))
        caption.remove(0, 1);
    return caption;
}

void frmCopyPaste::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Never lower than one row under the captions.
    QTableView* view = m_grid->view();
    const int oneRow = view->y() + view->horizontalHeader()->height() + view->verticalHeader()->defaultSectionSize() +
                       2 * view->frameWidth();
    // At the initial height of 5550 twips the grid gets about 5550 - 360 - 500 = 4690. When the
    // window is very low, oneRow wins and the grid runs past the free strip.
    const int height = std::max(oneRow, this->height() - twipsToPixels(kGridTop) - twipsToPixels(kBelowGrid));
    m_grid->resize(m_grid->width(), height);
}

void frmCopyPaste::closeEvent(QCloseEvent* event)
{
    event->accept();
    ClosePasteWindow();
}

frmCopyPaste* PasteWindow()
{
    if (!instance())
        instance() = new frmCopyPaste;
    return instance();
}

frmCopyPaste* LoadedPasteWindow()
{
    return instance();
}

void UnloadPasteWindow()
{
    frmCopyPaste* window = instance();
    if (!window)
        return;
    // Gone for every caller at once; the object itself goes when the click
    // that unloads it has ended.
    instance() = nullptr;
    window->hide();
    // This may run inside the window's own click or close handler, so deleting it directly would
    // destroy an object still in use.
    window->deleteLater();
    // With the rows gone no form has anything to paste.
    for (PlotForm* form : LoadedPlotForms())
        form->cmdPaste()->setEnabled(false);
}

// A second call finds no instance and returns, so the closing is announced once.
void ClosePasteWindow()
{
    frmCopyPaste* window = instance();
    if (!window)
        return;
    const QWidget* form = window->servedForm();
    UnloadPasteWindow();
    ui::sayNoticeWhereKeysAre(form ? form->window() : nullptr, kPasteWindowClosedNotice);
}

void ShowPasteWindow(const QWidget* form)
{
    frmCopyPaste* window = PasteWindow();
    if (form)
        window->serve(form);
    // A hidden window is placed before it is shown, so it does not appear in one spot and jump to
    // another.
    if (form && (!window->isVisible() || ui::coversForm(window, form)))
        ui::placeBeside(window, form);
    if (!window->isVisible())
        window->show();
    window->raise();
}

void RegisterPaste(const QString& copyKey, std::function<void()> paste)
{
    // Registering a key again replaces its earlier paste.
    pastes()[copyKey] = std::move(paste);
}

void PasteByCopyKey()
{
    // find() is used rather than operator[], which would add an empty entry for an unknown key.
    const auto it = pastes().find(gCopyPaste.CopyFrom);
    if (it != pastes().end() && it->second)
        it->second();
}

}  // namespace kalto::copypaste
