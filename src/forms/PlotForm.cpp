#include "forms/PlotForm.h"

#include "platform/ui/ActionButton.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/OptionSet.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "shell/Globals.h"

#include <QApplication>
#include <QCheckBox>

namespace kalto {

using ui::twipsToPixels;

namespace {

const QColor kFormGreen(0, 128, 0);
const QColor kPlotNumberYellow(255, 255, 0);

void paintButton(QPushButton* button, const QColor& colour)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button, colour);
    button->setPalette(palette);
    button->setAutoFillBackground(true);
}

void colourLabel(QLabel* label, const QColor& text, const QColor& back)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, text);
    if (back.isValid()) {
        palette.setColor(QPalette::Window, back);
        label->setAutoFillBackground(true);
    }
    label->setPalette(palette);
}

}  // namespace

// --- The frame -----------------------------------------------------------------------

const std::vector<PlotForm::SwitchTarget>& PlotForm::switchTargets()
{
    static const std::vector<SwitchTarget> targets = {
        {"&Site", "cmdSite", QColor(255, 192, 192), "frmSite1"},
        {"S&oil", "cmdSoil", QColor(255, 224, 192), "frmSoil"},
        {"&Veg", "cmdVeg", QColor(192, 255, 192), "frmVeg1"},
        {"M&en", "cmdMW", QColor(192, 255, 255), "frmMensuration"},
        {"&Tree", "cmdTreeAttributes", QColor(128, 255, 128), "frmTreeAttributes"},
        {"&CWD", "cmdCWD", QColor(255, 192, 255), "frmCoarseWoody"},
        {"&WHA", "WHA", QColor(255, 255, 192), "frmWild1998"},
    };
    return targets;
}

PlotForm::PlotForm(PlotFormDefinition definition, QWidget* parent) : QWidget(parent), m_def(std::move(definition))
{
    setObjectName(m_def.formName);
    // A click on the form itself takes the focus from the box being left, so
    // that the box's check runs and can send it back.
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, kFormGreen);
    setPalette(palette);
    if (m_def.width > 0 && m_def.height > 0) {
        const QSize designed(twipsToPixels(m_def.width), twipsToPixels(m_def.height));
        resize(designed);
        setMinimumSize(designed);
    }
    buildStandardControls();
    // Tab in layout order and controls named by their captions, once the
    // form has made its own controls and is shown.
    ui::applyWindowRules(this);
}

PlotForm::~PlotForm()
{
    // The controls go after this part of the object: none of their signals
    // may reach the frame while they are torn down.
    for (const QMetaObject::Connection& c : m_connections)
        disconnect(c);
    m_connections.clear();
}

void PlotForm::buildStandardControls()
{
    const auto place = ui::placeInTwips;

    m_txtPlotID = new QLineEdit(QStringLiteral("txtPlotID"), this);
    m_txtPlotID->setObjectName(QStringLiteral("txtPlotID"));
    m_txtPlotID->hide();
    track(connect(m_txtPlotID, &QLineEdit::textChanged, this, [this] { plotIdChanged(); }));

    m_cmdMoveFirst = addButton(QStringLiteral("cmdMoveFirst"), QStringLiteral("|<"));
    m_cmdMovePrevious = addButton(QStringLiteral("cmdMovePrevious"), QStringLiteral("<"));
    m_lblDataNavigator = new QLabel(this);
    m_lblDataNavigator->setObjectName(QStringLiteral("lblDataNavigator"));
    m_lblDataNavigator->setAlignment(Qt::AlignCenter);
    colourLabel(m_lblDataNavigator, Qt::black, Qt::white);
    m_cmdMoveNext = addButton(QStringLiteral("cmdMoveNext"), QStringLiteral(">"));
    m_cmdMoveLast = addButton(QStringLiteral("cmdMoveLast"), QStringLiteral(">|"));
    m_cmdFind = addButton(QStringLiteral("cmdFind"), QStringLiteral("&Find"));
    m_cmdNotes = addButton(QStringLiteral("cmdNotes"), QStringLiteral("&Notes"));
    m_lblNotes = new QLabel(QStringLiteral("N"), this);
    m_lblNotes->setObjectName(QStringLiteral("lblNotes"));
    m_lblNotes->setAlignment(Qt::AlignCenter);
    m_lblNotes->setFrameShape(QFrame::Box);
    m_lblNotes->setFont(ui::serifFont(14.25, true));
    colourLabel(m_lblNotes, Qt::white, QColor());
    placeNavigationRow(this, 120);
    m_cmdValidation = addButton(QStringLiteral("Command1"), QStringLiteral("V&alidation"));
    place(m_cmdValidation, 6720, 120, 1100, 375);
    m_lblValidation = new QLabel(QStringLiteral("ON"), this);
    m_lblValidation->setObjectName(QStringLiteral("lblValidation"));
    colourLabel(m_lblValidation, Qt::white, QColor());
    place(m_lblValidation, 7860, 120, 600, 375);
    m_cmdCopy = addButton(QStringLiteral("cmdCopy"), QStringLiteral("Copy Form"));
    place(m_cmdCopy, 8520, 120, 1100, 375);
    m_cmdPaste = addButton(QStringLiteral("cmdPaste"), QStringLiteral("Paste Form"));
    m_cmdPaste->setEnabled(false);
    place(m_cmdPaste, 9660, 120, 1100, 375);
    m_lblCopy = new QLabel(this);
    m_lblCopy->setObjectName(QStringLiteral("lblCopy"));
    m_lblCopy->setAlignment(Qt::AlignCenter);
    colourLabel(m_lblCopy, Qt::black, Qt::red);
    m_lblCopy->hide();
    place(m_lblCopy, 10800, 120, 1500, 375);
    m_cmdMainMenu = addButton(QStringLiteral("cmdMainMenu"), QStringLiteral("&Main Menu"));
    paintButton(m_cmdMainMenu, QColor(192, 192, 255));
    place(m_cmdMainMenu, 12360, 120, 1200, 375);

    if (m_def.switchButtons) {
        int left = 120;
        for (const SwitchTarget& entry : switchTargets()) {
            QPushButton* b = addButton(QString::fromLatin1(entry.name), QString::fromLatin1(entry.caption));
            paintButton(b, entry.colour);
            place(b, left, 600, 900, 375);
            left += 960;
            const QString target = QString::fromLatin1(entry.target);
            b->setEnabled(target != m_def.formName);
            m_switchButtons[target] = b;
            connectAction(b, [this, target] { switchTo(target); });
        }
    }

    m_lblLoading = new QLabel(this);
    m_lblLoading->setObjectName(QStringLiteral("lblLoading"));
    colourLabel(m_lblLoading, Qt::black, QColor(128, 255, 128));
    m_lblLoading->hide();
    place(m_lblLoading, 7320, 600, 2400, 375);

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(1);
    track(connect(m_timer1, &QTimer::timeout, this, [this] { fillDropDowns(); }));

    if (!m_def.notesField.isEmpty())
        m_txtNotes = addNotesBox(QStringLiteral("txtNotes"), m_def.notesField);

    connectAction(m_cmdMoveFirst, [this] { moveFirst(); });
    connectAction(m_cmdMovePrevious, [this] { movePrevious(); });
    connectAction(m_cmdMoveNext, [this] { moveNext(); });
    connectAction(m_cmdMoveLast, [this] { moveLast(); });
    connectAction(m_cmdFind, [this] { findPlot(); });
    connectAction(m_cmdNotes, [this] { showNotes(); });
    connectAction(m_cmdValidation, [this] { showValidationTool(); });
    connectAction(m_cmdCopy, [this] { copyForm(); });
    connectAction(m_cmdPaste, [this] { pasteForm(); });
    connectAction(m_cmdMainMenu, [this] { mainMenu(); });
}

void PlotForm::placeNavigationRow(QWidget* band, int top)
{
    placeInBand(band, m_cmdMoveFirst, 120, top, 450);
    placeInBand(band, m_cmdMovePrevious, 600, top, 450);
    placeInBand(band, m_lblDataNavigator, 1080, top, 2100);
    placeInBand(band, m_cmdMoveNext, 3210, top, 450);
    placeInBand(band, m_cmdMoveLast, 3690, top, 450);
    placeInBand(band, m_cmdFind, 4260, top, 900);
    placeInBand(band, m_cmdNotes, 5280, top, 900);
    placeInBand(band, m_lblNotes, 6240, top, 375);
}

void PlotForm::placeInBand(QWidget* band, QWidget* control, int left, int top, int width, int height)
{
    if (!control)
        return;
    if (control->parentWidget() != band) {
        // A new parent hides the control; it keeps what it was.
        const bool hidden = control->isHidden();
        control->setParent(band);
        control->setVisible(!hidden);
    }
    control->setGeometry(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

void PlotForm::track(const QMetaObject::Connection& connection)
{
    m_connections.push_back(connection);
}

void PlotForm::connectAction(QPushButton* button, std::function<void()> action)
{
    track(connect(button, &QPushButton::clicked, this, [button, action = std::move(action)] {
        if (auto* frameButton = qobject_cast<ui::ActionButton*>(button); frameButton && frameButton->takeRefusedClick())
            return;
        action();
    }));
}

QPushButton* PlotForm::addButton(const QString& objectName, const QString& caption)
{
    auto* button = new ui::ActionButton(caption, this);
    button->setObjectName(objectName);
    return button;
}

QPlainTextEdit* PlotForm::addNotesBox(const QString& objectName, const QString& field)
{
    auto* box = new QPlainTextEdit(this);
    box->setObjectName(objectName);
    box->hide();
    const QPointer<QPlainTextEdit> guarded(box);
    m_notes.push_back({guarded, field});
    track(connect(box, &QPlainTextEdit::textChanged, this, [this, guarded, field] { notesChanged({guarded, field}); }));
    return box;
}

// --- Declarations ----------------------------------------------------------------------

void PlotForm::addField(QWidget* control)
{
    // A form built slowly shows the wait window (FormComingUp).
    (void)db::longWorkCancelled();
    if (!control || fieldFor(control))
        return;
    FieldKind kind = FieldKind::Text;
    if (qobject_cast<ui::DataCombo*>(control))
        kind = FieldKind::Combo;
    else if (qobject_cast<ui::DateBox*>(control))
        kind = FieldKind::Date;
    else if (qobject_cast<QCheckBox*>(control))
        kind = FieldKind::Check;
    else if (qobject_cast<ui::OptionSet*>(control))
        kind = FieldKind::Options;
    m_fields.push_back({control, kind, ui::controlText(control)});
    // Esc puts the stored value back (keys the box does not take come here).
    if (kind == FieldKind::Text || kind == FieldKind::Combo || kind == FieldKind::Date)
        control->installEventFilter(this);

    const QPointer<QWidget> guarded(control);
    const auto lost = [this, guarded] {
        if (Field* f = guarded ? fieldFor(guarded) : nullptr)
            commitField(*f, CommitMode::FocusLost);
    };
    const auto direct = [this, guarded] {
        if (Field* f = guarded ? fieldFor(guarded) : nullptr)
            writeDirect(*f);
    };
    switch (kind) {
    case FieldKind::Combo:
        track(connect(static_cast<ui::DataCombo*>(control), &ui::DataCombo::lostFocus, this, lost));
        break;
    case FieldKind::Date:
        track(connect(static_cast<ui::DateBox*>(control), &ui::DateBox::lostFocus, this, lost));
        break;
    case FieldKind::Check:
        track(connect(static_cast<QCheckBox*>(control), &QCheckBox::clicked, this, direct));
        break;
    case FieldKind::Options:
        track(connect(static_cast<ui::OptionSet*>(control), &ui::OptionSet::clicked, this, direct));
        break;
    case FieldKind::Text: {
        auto* watcher = new ui::FocusWatcher(control);
        track(connect(watcher, &ui::FocusWatcher::lostFocus, this, lost));
        // The form's right click is the Edit menu, not the box's own menu.
        control->setContextMenuPolicy(Qt::NoContextMenu);
        break;
    }
    }
}

void PlotForm::checkOwnRuleFirst(QWidget* control)
{
    if (Field* f = fieldFor(control))
        f->ownRuleFirst = true;
}

QLineEdit* PlotForm::addPlotNumberBox(const QString& objectName)
{
    auto* box = new QLineEdit(this);
    box->setObjectName(objectName);
    ui::setTag(box, QStringLiteral("PlotNumber"));
    box->setReadOnly(true);
    // Shown, never edited: read where Tab reaches it, in layout order; a
    // click finds another plot rather than taking the keys.
    box->setFocusPolicy(Qt::TabFocus);
    box->setAlignment(Qt::AlignCenter);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    box->setCursor(Qt::PointingHandCursor);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, kPlotNumberYellow);
    palette.setColor(QPalette::Text, Qt::black);
    box->setPalette(palette);
    addField(box);
    m_plotNumberBox = box;
    return box;
}

void PlotForm::fillFromList(ui::DataCombo* combo, const QStringList& list, const QString& blankRow)
{
    if (combo)
        m_lists.push_back({combo, &list, blankRow});
}

void PlotForm::fillFromList(ui::DropDown* dropDown, const QStringList& list, const QString& blankRow)
{
    if (dropDown)
        m_lists.push_back({dropDown, &list, blankRow});
}

void PlotForm::addGrid(ui::DataGrid* grid)
{
    if (!grid)
        return;
    m_grids.emplace_back(grid);
    track(connect(grid, &ui::DataGrid::beforeColUpdate, this,
                  [this, grid](int col, const QVariant& old, bool& cancel) { gridBeforeColUpdate(grid, col, old, cancel); }));
}

bool PlotForm::checkEntry(QWidget*)
{
    return true;
}

void PlotForm::readOwnFields(bool) {}

bool PlotForm::commitOwnEntry()
{
    return true;
}

void PlotForm::entrySaved(QWidget*) {}

bool PlotForm::takeCodeNotInList(ui::DataCombo*)
{
    ShowValidationToolNotInList();
    return false;
}

void PlotForm::loadChildGrids(qint64) {}

void PlotForm::gridColumnUpdate(ui::DataGrid*, int, const QVariant&, bool&) {}

// --- State -------------------------------------------------------------------------------

db::Recordset* PlotForm::plots() const
{
    const db::RecordsetPtr& rs = m_def.kind == PlotKind::Full ? gFullPlots : gGroundInspectionPlots;
    return rs.get();
}

int PlotForm::plotCount() const
{
    return m_def.kind == PlotKind::Full ? gFullPlotCount : gGroundInspectionPlotCount;
}

bool PlotForm::hasCurrentPlot() const
{
    const db::Recordset* rs = plots();
    return rs && !rs->bof() && !rs->eof();
}

bool PlotForm::validationOn() const
{
    return m_lblValidation->text() == u"ON";
}

void PlotForm::setValidationLabel(bool on)
{
    m_lblValidation->setText(on ? QStringLiteral("ON") : QStringLiteral("OFF"));
    validationLabelChanged();
}

QWidget* PlotForm::firstField() const
{
    return m_def.firstField.isEmpty() ? nullptr : ui::findControl<QWidget>(this, m_def.firstField);
}

void PlotForm::keysToFirstBox()
{
    QWidget* box = firstField();
    if (!box || !box->isVisible() || !box->isEnabled())
        box = m_plotNumberBox;
    if (!box || !isVisible())
        return;
    // Set first, so that the window that takes the keys gives them to the
    // box and no other control is said on the way.
    box->setFocus(Qt::OtherFocusReason);
    window()->activateWindow();
}

QPushButton* PlotForm::switchButton(const QString& formName) const
{
    const auto it = m_switchButtons.find(formName);
    return it == m_switchButtons.end() ? nullptr : it->second;
}

PlotForm::Field* PlotForm::fieldFor(const QWidget* control)
{
    for (Field& f : m_fields)
        if (f.control == control)
            return &f;
    return nullptr;
}

QWidget* PlotForm::focusedField() const
{
    // With the keyboard in another window (one put over the form, a window
    // of its own, another program), the box the form's focus was in.
    QWidget* focus = QApplication::focusWidget();
    if (!focus || (focus != this && !isAncestorOf(focus)))
        focus = focusWidget();
    for (QWidget* w = focus; w && w != this; w = w->parentWidget())
        for (const Field& f : m_fields)
            if (f.control == w)
                return w;
    return nullptr;
}
}  // namespace kalto
