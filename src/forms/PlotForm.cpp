#include "forms/PlotForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/ActionButton.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/DropDown.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/OptionSet.h"
#include "platform/ui/Ui.h"
#include "platform/ui/WindowRules.h"
#include "projects/PlotNumberDialog.h"
#include "shell/CopyBuffer.h"
#include "shell/FieldChecks.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/NotesForm.h"
#include "shell/UtilitiesMenu.h"
#include "shell/Program.h"
#include "shell/ValidationSwitches.h"

#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QHideEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QShortcutEvent>

namespace kalto {

using ui::twipsToPixels;

namespace {

const QColor kFormGreen(0, 128, 0);
const QColor kPlotNumberYellow(255, 255, 0);
const QString kDateProblemTitle = QStringLiteral("Date Problem");

struct RegisteredForm {
    PlotFormFactory factory;
    QPointer<PlotForm> instance;
};

std::map<QString, RegisteredForm>& formRegistry()
{
    static std::map<QString, RegisteredForm> forms;
    return forms;
}

std::map<QString, std::function<void()>>& formPastes()
{
    static std::map<QString, std::function<void()>> pastes;
    return pastes;
}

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

// Multi-line text boxes carry their text in "plainText".
const char* textProperty(const QWidget* control)
{
    if (control->metaObject()->indexOfProperty("text") < 0 && control->metaObject()->indexOfProperty("plainText") >= 0)
        return "plainText";
    return "text";
}

QString controlText(const QWidget* control)
{
    return control->property(textProperty(control)).toString();
}

void setControlText(QWidget* control, const QString& text)
{
    control->setProperty(textProperty(control), text);
}

// A stored value as a box shows it: Null as nothing, dates month first.
QString shownValue(const db::Recordset& plots, const QString& field, const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return QString();
    std::optional<db::FieldInfo> info;
    try {
        info = plots.fieldInfo(field);
    } catch (const db::DbError&) {
    }
    if (info && info->type == db::dbDate) {
        if (const std::optional<QString> date = ui::DateBox::format(value))
            return *date;
    }
    return value.toString();
}

// The blank first row of a code drop-down: an empty code, "(blank)" in the
// other columns.
QString blankRowFor(int columns, int valueColumn, const QString& custom)
{
    if (!custom.isEmpty())
        return custom;
    QStringList cells;
    for (int c = 0; c < std::max(columns, 1); ++c)
        cells << (c == valueColumn ? QString() : QStringLiteral("(blank)"));
    return cells.join(u'\t');
}

// Stores Null in a field of the current row. A value the field refuses
// leaves it as it was; any other refusal is returned to be reported.
std::optional<db::DbError> writeNull(db::Recordset& plots, const QString& field)
{
    try {
        plots.writeField(field, QVariant());
    } catch (const db::DbError& e) {
        try {
            if (plots.editing())
                plots.cancelUpdate();
        } catch (const db::DbError&) {
        }
        if (!IsValueRefusal(e))
            return e;
    }
    return std::nullopt;
}

bool focusInside(const QWidget* control)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == control || control->isAncestorOf(focus));
}

bool isWildlifeForm(const QString& formName)
{
    return formName == u"frmTreeAttributes" || formName == u"frmCoarseWoody" || formName == u"frmWild1998";
}

}  // namespace

// --- Registries ------------------------------------------------------------------

ValidationToolTargets& validationToolTargets()
{
    static ValidationToolTargets targets;
    return targets;
}

bool ValidationToolActive()
{
    const ValidationToolTargets& tool = validationToolTargets();
    return tool.isActive && tool.isActive();
}

bool ValidationToolShown()
{
    const ValidationToolTargets& tool = validationToolTargets();
    return tool.isShown && tool.isShown();
}

void ShowValidationToolModal()
{
    if (const ValidationToolTargets& tool = validationToolTargets(); tool.showModal)
        tool.showModal();
}

void ShowValidationToolNotInList()
{
    if (const ValidationToolTargets& tool = validationToolTargets(); tool.showNotInList)
        tool.showNotInList(kNotInListText);
}

void RegisterPlotForm(const QString& formName, PlotFormFactory factory)
{
    formRegistry()[formName].factory = std::move(factory);
}

void UnregisterPlotForm(const QString& formName)
{
    formRegistry().erase(formName);
}

PlotForm* LoadedPlotForm(const QString& formName)
{
    const auto it = formRegistry().find(formName);
    return it == formRegistry().end() ? nullptr : it->second.instance.data();
}

std::vector<PlotForm*> LoadedPlotForms()
{
    std::vector<PlotForm*> forms;
    for (const auto& [name, form] : formRegistry())
        if (form.instance)
            forms.push_back(form.instance);
    return forms;
}

PlotForm* PlotFormInstance(const QString& formName)
{
    const auto it = formRegistry().find(formName);
    if (it == formRegistry().end() || !it->second.factory)
        return nullptr;
    if (!it->second.instance)
        it->second.instance = it->second.factory();
    return it->second.instance;
}

bool OpenPlotForm(const QString& formName)
{
    PlotForm* form = PlotFormInstance(formName);
    if (!form)
        return false;
    gCurrentFormName = formName;
    form->showForm();
    MdiForm* main = frmMdiForm();
    if (!form->definition().refillOnActivate) {
        // The site form does not refill itself: it shows the plot the main
        // window carries.
        db::Recordset* plots = form->plots();
        bool ok = false;
        const qint64 plotId = main ? main->txtPlotID()->text().trimmed().toLongLong(&ok) : 0;
        if (plots && ok) {
            try {
                plots->findFirst(QStringLiteral("PlotID = ?"), {plotId});
            } catch (const db::DbError&) {
            }
        }
        form->ReadGlobalRec();
    }
    if (QWidget* first = form->firstField())
        first->setFocus(Qt::OtherFocusReason);
    if (main && main->mnuPaste())
        main->mnuPaste()->setEnabled(false);
    return true;
}

void RegisterFormPaste(const QString& formName, std::function<void()> paste)
{
    formPastes()[formName] = std::move(paste);
}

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
    m_fields.push_back({control, kind, controlText(control)});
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
    // Shown, never edited: Tab passes it by, and a click finds another plot.
    box->setFocusPolicy(Qt::NoFocus);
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
    for (QWidget* w = QApplication::focusWidget(); w && w != this; w = w->parentWidget())
        for (const Field& f : m_fields)
            if (f.control == w)
                return w;
    return nullptr;
}

// --- Showing a plot ----------------------------------------------------------------------

void PlotForm::ReadGlobalRec()
{
    RefillScope scope(this);
    db::Recordset* rs = plots();
    bool hasRow = hasCurrentPlot();

    QString plotId;
    if (hasRow) {
        try {
            plotId = rs->value(QStringLiteral("PlotID")).toString();
        } catch (const db::DbError& e) {
            // A row that cannot be read now (another program holds the file)
            // shows as empty rather than with the values of the plot before.
            if (e.number() != db::errUnknownField) {
                hasRow = false;
                ui::ShowDbError(e, QStringLiteral("The plot could not be read."));
            }
        }
    }
    // The PlotID first: the navigator and the child grids follow it, also
    // when the same plot is shown again.
    if (m_txtPlotID->text() == plotId)
        plotIdChanged();
    else
        m_txtPlotID->setText(plotId);

    for (Field& f : m_fields) {
        if (hasRow)
            showField(f);
        else
            clearField(f);
    }
    readOwnFields(hasRow);

    // The notes last.
    for (const NotesBox& notes : m_notes) {
        if (!notes.box)
            continue;
        QString text;
        if (hasRow) {
            try {
                const QVariant v = rs->value(notes.field);
                text = v.isNull() ? QString() : v.toString();
            } catch (const db::DbError&) {
                continue;
            }
        }
        notes.box->setPlainText(text);
    }
    if (m_txtNotes)
        m_lblNotes->setText(m_txtNotes->toPlainText().isEmpty() ? QStringLiteral("N") : QStringLiteral("Y"));
}

void PlotForm::clearFields()
{
    RefillScope scope(this);
    for (Field& f : m_fields)
        clearField(f);
    for (const NotesBox& notes : m_notes)
        if (notes.box)
            notes.box->clear();
}

void PlotForm::showAsStored(QWidget* control, const QString& text)
{
    Field* f = fieldFor(control);
    if (!f || !f->control)
        return;
    RefillScope scope(this);
    setControlText(f->control, text);
    f->shownText = controlText(f->control);
}

void PlotForm::showField(Field& f)
{
    QWidget* c = f.control;
    const QString field = c ? ui::tag(c) : QString();
    if (field.isEmpty())
        return;
    const db::Recordset& rs = *plots();
    QVariant value;
    try {
        value = rs.value(field);
    } catch (const db::DbError&) {
        // A value that cannot be shown leaves no other plot's value behind.
        clearField(f);
        return;
    }
    switch (f.kind) {
    case FieldKind::Check:
        static_cast<QCheckBox*>(c)->setChecked(!value.isNull() && value.toDouble() != 0);
        break;
    case FieldKind::Options:
        static_cast<ui::OptionSet*>(c)->setValue(value.isNull() ? QString() : value.toString());
        break;
    case FieldKind::Date:
        static_cast<ui::DateBox*>(c)->setStoredValue(value);
        break;
    case FieldKind::Combo:
    case FieldKind::Text:
        setControlText(c, shownValue(rs, field, value));
        break;
    }
    f.shownText = controlText(c);
}

bool PlotForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_plotNumberBox && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_plotNumberBox->rect().contains(mouse->position().toPoint())) {
            findPlot();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
        static_cast<QKeyEvent*>(event)->modifiers() == Qt::NoModifier) {
        Field* f = fieldFor(qobject_cast<QWidget*>(watched));
        if (f && f->control && hasCurrentPlot() && controlText(f->control) != f->shownText) {
            RefillScope scope(this);
            showField(*f);
            if (auto* box = qobject_cast<QLineEdit*>(f->control.data()))
                box->selectAll();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlotForm::clearField(Field& f)
{
    QWidget* c = f.control;
    if (!c)
        return;
    switch (f.kind) {
    case FieldKind::Check:
        static_cast<QCheckBox*>(c)->setChecked(false);
        break;
    case FieldKind::Options:
        static_cast<ui::OptionSet*>(c)->clear();
        break;
    default:
        setControlText(c, QString());
        break;
    }
    f.shownText = controlText(c);
}

void PlotForm::plotIdChanged()
{
    updateNavigator();
    MdiForm* main = frmMdiForm();
    if (m_def.copiesPlotIdToMain && main)
        main->txtPlotID()->setText(m_txtPlotID->text());
    loadChildGrids(m_txtPlotID->text().toLongLong());
}

void PlotForm::updateNavigator()
{
    const db::Recordset* rs = plots();
    int position = 0;
    int count = 0;
    // With no plot at all the navigator says so rather than counting plots
    // that are gone.
    if (rs && rs->recordCount() > 0) {
        position = rs->absolutePosition() + 1;
        count = plotCount();
    }
    if (m_def.navigatorCountsOne && count == 0)
        count = 1;
    m_lblDataNavigator->setText(QStringLiteral("   Plot %1 of %2").arg(position).arg(count));
}

// --- Saving ----------------------------------------------------------------------------------

bool PlotForm::commitPendingEntry()
{
    if (QWidget* control = focusedField()) {
        if (Field* f = fieldFor(control); f && !commitField(*f, CommitMode::Pending))
            return false;
    }
    for (const QPointer<ui::DataGrid>& grid : m_grids) {
        if (grid && grid->dataChanged() && !grid->updateRow())
            return false;
    }
    return commitOwnEntry();
}

bool PlotForm::commitField(Field& f, CommitMode mode)
{
    QWidget* c = f.control;
    if (!c || f.kind == FieldKind::Check || f.kind == FieldKind::Options || m_redirecting)
        return true;
    // Once the program ends, the windows going away move the focus; the
    // entries were committed before that.
    if (mode == CommitMode::FocusLost && ProgramEnding())
        return true;
    db::Recordset* rs = plots();
    if (!rs || !hasCurrentPlot())
        return true;  // no plot to write into
    // Keys that reach a hidden form are not the user's entry for the plot
    // shown elsewhere.
    if (!isVisible())
        return true;
    const QString text = controlText(c);
    // What the box showed needs no check and no write: leaving a box
    // untouched never turns a Null into an empty text.
    if (text == f.shownText)
        return true;
    m_refuseTarget = nullptr;
    if (f.kind == FieldKind::Date)
        return commitDate(f, mode);
    if (f.kind == FieldKind::Combo) {
        const ValidationToolTargets& tool = validationToolTargets();
        if (tool.isActive && tool.isActive())
            return true;
        auto* combo = static_cast<ui::DataCombo*>(c);
        if (validationOn() && !text.isEmpty() && !combo->isItemInList() && !takeCodeNotInList(combo)) {
            refuse(f, mode);
            return false;
        }
    }
    if (f.ownRuleFirst && !checkEntry(c)) {
        refuse(f, mode);
        return false;
    }
    try {
        if (CheckControlEntry(*rs, c)) {
            refuse(f, mode);
            return false;
        }
    } catch (const db::DbError& e) {
        if (e.number() == db::errUnknownField)
            return true;  // a tag the plot has no field for: nothing to write
        refuseSave(f, e, mode);
        return false;
    }
    // The form's own rules see only what the field can take.
    if (!f.ownRuleFirst && !checkEntry(c)) {
        refuse(f, mode);
        return false;
    }
    const bool storeNull = f.emptyIsNull && controlText(c).isEmpty();
    if (const std::optional<db::DbError> refused = storeNull ? writeNull(*rs, ui::tag(c)) : SaveControlValue(*rs, c)) {
        refuseSave(f, *refused, mode);
        return false;
    }
    f.shownText = controlText(c);
    entrySaved(c);
    return true;
}

void PlotForm::refuseSave(Field& f, const db::DbError& error, CommitMode mode)
{
    // The box keeps what was typed and the user stays in it to try again;
    // Esc puts the stored value back.
    reportRefusedSave(f.control ? ui::tag(f.control) : QString(), error);
    refuse(f, mode);
}

void PlotForm::reportRefusedSave(const QString& field, const db::DbError& error)
{
    ReportRefusedSave(field, error);
}

bool PlotForm::commitDate(Field& f, CommitMode mode)
{
    auto* box = static_cast<ui::DateBox*>(f.control.data());
    db::Recordset& rs = *plots();
    const QString text = box->text();
    const bool empty = text.trimmed().isEmpty();
    if (!empty && !box->isDate()) {
        const int answer = ui::MsgBox(QStringLiteral("The entry:") + text +
                                          QStringLiteral(" Does not appear to be a correct date format.") +
                                          QStringLiteral("\r\n") + QStringLiteral(" Do you want to continue ?"),
                                      ui::vbYesNo | ui::vbCritical | ui::vbDefaultButton2, kDateProblemTitle);
        if (answer != ui::vbYes) {
            // Kept for correction; nothing is written.
            refuse(f, mode);
            return false;
        }
        // Going on with a text that is no date: the field refuses it, and the
        // save below shows the stored date again rather than a text that
        // looks saved.
    }
    const std::optional<db::DbError> refused = empty ? writeNull(rs, ui::tag(box)) : SaveControlValue(rs, box);
    if (refused) {
        refuseSave(f, *refused, mode);
        return false;
    }
    f.shownText = box->text();
    entrySaved(box);
    return true;
}

void PlotForm::refuse(Field& f, CommitMode mode)
{
    QWidget* c = f.control;
    QWidget* target = m_refuseTarget ? m_refuseTarget.data() : c;
    m_refuseTarget = nullptr;
    if (!target)
        return;
    if (mode == CommitMode::FocusLost) {
        ui::refuseFocus(target);
    } else if (!focusInside(target)) {
        // Going to the field to fill first is no leaving of the refused one.
        const QScopedValueRollback redirecting(m_redirecting, target != c);
        target->setFocus(Qt::OtherFocusReason);
    }
}

void PlotForm::refuseFocusTo(QWidget* target)
{
    m_refuseTarget = target;
}

bool PlotForm::commitEntry(QWidget* control)
{
    Field* f = fieldFor(control);
    return !f || commitField(*f, CommitMode::FocusLost);
}

void PlotForm::storeEmptyAsNull(QWidget* control)
{
    if (Field* f = fieldFor(control))
        f->emptyIsNull = true;
}

bool PlotForm::refuseNotInList(bool inList, const QString& text)
{
    const ValidationToolTargets& tool = validationToolTargets();
    if (tool.isActive && tool.isActive())
        return false;
    // Switched off in the tool meanwhile, the code may stand.
    return listTestFails(inList, text) && validationOn();
}

bool PlotForm::listTestFails(bool inList, const QString& text)
{
    if (!validationOn() || text.isEmpty() || inList)
        return false;
    ShowValidationToolNotInList();
    return true;
}

void PlotForm::writeDirect(Field& f)
{
    if (refilling() || !f.control || !isVisible())
        return;
    db::Recordset* rs = plots();
    const QString field = ui::tag(f.control);
    if (!rs || !hasCurrentPlot() || field.isEmpty())
        return;
    QVariant value;
    if (f.kind == FieldKind::Check) {
        value = static_cast<QCheckBox*>(f.control.data())->isChecked() ? 1 : 0;
    } else {
        const QString code = static_cast<ui::OptionSet*>(f.control.data())->value();
        value = code.isEmpty() ? QVariant() : QVariant(code);
    }
    if (writePlotField(field, value)) {
        entrySaved(f.control);
        return;
    }
    // The control shows what is stored, not a choice that was refused.
    RefillScope scope(this);
    showField(f);
}

bool PlotForm::writePlotField(const QString& field, const QVariant& value)
{
    db::Recordset* rs = plots();
    if (!rs || !hasCurrentPlot())
        return false;
    try {
        rs->writeField(field, value);
        return true;
    } catch (const db::DbError& e) {
        try {
            if (rs->editing())
                rs->cancelUpdate();
        } catch (const db::DbError&) {
        }
        if (!IsValueRefusal(e))
            reportRefusedSave(field, e);
        return false;
    }
}

void PlotForm::notesChanged(const NotesBox& notes)
{
    if (!notes.box)
        return;
    const QString text = notes.box->toPlainText();
    if (notes.box == m_txtNotes)
        m_lblNotes->setText(text.isEmpty() ? QStringLiteral("N") : QStringLiteral("Y"));
    if (refilling())
        return;
    if (m_def.skipNotesWhileAddingPlot && gPlotDialogAddNew)
        return;
    db::Recordset* rs = plots();
    if (!rs || !hasCurrentPlot())
        return;
    try {
        const QVariant stored = rs->value(notes.field);
        if ((stored.isNull() ? QString() : stored.toString()) == text)
            return;
        rs->writeField(notes.field, text);
    } catch (const db::DbError& e) {
        try {
            if (rs->editing())
                rs->cancelUpdate();
        } catch (const db::DbError&) {
        }
        // The notes stay in the box, so that the notes window shows them again.
        reportRefusedSave(notes.field, e);
    }
}

void PlotForm::gridBeforeColUpdate(ui::DataGrid* grid, int col, const QVariant& oldValue, bool& cancel)
{
    if (cancel)
        return;
    ui::GridColumn* column = grid->column(col);
    if (!column)
        return;
    const QString text = column->text();
    if (ui::DropDown* dropDown = column->dropDown()) {
        if (refuseNotInList(dropDown->isItemInList(text), text)) {
            cancel = true;
            return;
        }
    }
    if (column->isBound()) {
        if (const std::optional<db::FieldInfo> info = column->fieldInfo()) {
            const CellCheck check = CheckGridCellEntry(*info, text);
            if (check.rejected) {
                cancel = true;
                return;
            }
            if (!check.value.isValid() || check.value.toString() != text)
                column->setValue(check.value);
        }
    }
    gridColumnUpdate(grid, col, oldValue, cancel);
}

// --- Activation and the drop-downs ----------------------------------------------------------

void PlotForm::showForm()
{
    MdiForm* main = frmMdiForm();
    if (main && !m_subWindow) {
        m_subWindow = main->mdiArea()->addSubWindow(this, Qt::FramelessWindowHint);
        m_subWindow->setAttribute(Qt::WA_DeleteOnClose);
        track(connect(main->mdiArea(), &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* w) {
            if (!w)
                return;
            if (w != m_subWindow)
                m_active = false;
            else if (!m_active && isVisible())
                runActivation();
        }));
    }
    if (m_subWindow) {
        m_subWindow->showMaximized();
        main->mdiArea()->setActiveSubWindow(m_subWindow);
    } else {
        show();
        raise();
        activateWindow();
    }
    // Showing a window that is already the active one raises no activation.
    if (!m_active)
        runActivation();
}

void PlotForm::hideForm()
{
    if (m_subWindow)
        m_subWindow->hide();
    else
        hide();
    // A hidden form keeps no keyboard focus (hiding passes it on to the next
    // box of the same form): it goes to the window that is shown now.
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == this || isAncestorOf(focus))) {
        MdiForm* main = frmMdiForm();
        QMdiSubWindow* shown = main ? main->mdiArea()->activeSubWindow() : nullptr;
        if (shown && shown != m_subWindow && shown->isVisible() && shown->widget())
            shown->widget()->setFocus(Qt::OtherFocusReason);
        else if (main)
            main->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
}

void PlotForm::unloadForm()
{
    hideForm();
    for (auto& [name, entry] : formRegistry())
        if (entry.instance == this)
            entry.instance = nullptr;
    if (m_subWindow)
        m_subWindow->deleteLater();
    else
        deleteLater();
}

void PlotForm::hideEvent(QHideEvent* event)
{
    // Hidden by the program (not by minimising the main window): the next
    // showing is an activation.
    if (!event->spontaneous())
        m_active = false;
    QWidget::hideEvent(event);
}

void PlotForm::showEvent(QShowEvent* event)
{
    // Text boxes of the form offer the Edit menu, not their own.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box->contextMenuPolicy() == Qt::DefaultContextMenu)
            box->setContextMenuPolicy(Qt::NoContextMenu);
    for (QPlainTextEdit* box : findChildren<QPlainTextEdit*>())
        if (box->contextMenuPolicy() == Qt::DefaultContextMenu)
            box->setContextMenuPolicy(Qt::NoContextMenu);
    QWidget::showEvent(event);
}

void PlotForm::runActivation()
{
    m_active = true;
    if (m_def.disablesUtilities)
        SetUtilitiesMenuHeldByForm(true);
    setValidationLabel(ValidationSwitchOn(m_def.formKey));
    m_cmdPaste->setEnabled(false);
    if (m_def.refillOnActivate)
        ReadGlobalRec();
    m_lblLoading->setText(QStringLiteral("Loading drop downs."));
    m_lblLoading->show();
    m_timer1->start();
    updateSwitchButtons();
    activated();
}

void PlotForm::updateSwitchButtons()
{
    for (const auto& [target, button] : m_switchButtons)
        button->setEnabled(target != m_def.formName && !(gWildlifeFormsHidden && isWildlifeForm(target)));
}

void PlotForm::fillDropDowns()
{
    m_timer1->stop();
    for (const ListFill& fill : m_lists)
        fillNow(fill.target, *fill.list, fill.blankRow);
    m_lblLoading->hide();
}

void PlotForm::fillNow(QObject* target, const QStringList& list, const QString& blankRow, bool blankRowFirst)
{
    if (auto* combo = qobject_cast<ui::DataCombo*>(target)) {
        combo->removeAll();
        if (blankRowFirst)
            combo->addItem(blankRowFor(combo->columnCount(), combo->valueColumn(), blankRow));
        for (const QString& element : list)
            combo->addItem(element);
    } else if (auto* dropDown = qobject_cast<ui::DropDown*>(target)) {
        dropDown->removeAll();
        if (blankRowFirst)
            dropDown->addItem(blankRowFor(dropDown->columnCount(), dropDown->valueColumn(), blankRow));
        for (const QString& element : list)
            dropDown->addItem(element);
    }
}

// --- Actions -------------------------------------------------------------------------------------

void PlotForm::afterMove()
{
    ReadGlobalRec();
    if (m_def.focusFirstFieldAfterMove)
        if (QWidget* first = firstField())
            first->setFocus(Qt::OtherFocusReason);
}

void PlotForm::moveFirst()
{
    if (!commitPendingEntry() || !moveCheck())
        return;
    if (db::Recordset* rs = plots(); rs && rs->recordCount() > 0) {
        try {
            rs->moveFirst();
        } catch (const db::DbError&) {
        }
    }
    afterMove();
}

void PlotForm::movePrevious()
{
    if (!commitPendingEntry() || !moveCheck())
        return;
    if (db::Recordset* rs = plots(); rs && rs->recordCount() > 0) {
        try {
            if (rs->bof())
                rs->moveFirst();
            else
                rs->movePrevious();
            if (rs->bof())
                rs->moveFirst();
        } catch (const db::DbError&) {
        }
    }
    afterMove();
}

void PlotForm::moveNext()
{
    if (!commitPendingEntry() || !moveCheck())
        return;
    if (db::Recordset* rs = plots(); rs && rs->recordCount() > 0) {
        try {
            if (rs->eof())
                rs->moveLast();
            else
                rs->moveNext();
            if (rs->eof())
                rs->moveLast();
        } catch (const db::DbError&) {
        }
    }
    afterMove();
}

void PlotForm::moveLast()
{
    if (!commitPendingEntry() || !moveCheck())
        return;
    if (db::Recordset* rs = plots(); rs && rs->recordCount() > 0) {
        try {
            rs->moveLast();
        } catch (const db::DbError&) {
        }
    }
    afterMove();
}

void PlotForm::findPlot()
{
    if (!commitPendingEntry() || !leaveCheck())
        return;
    db::Recordset* rs = plots();
    std::optional<db::Recordset::Bookmark> shown;
    if (hasCurrentPlot()) {
        try {
            shown = rs->bookmark();
        } catch (const db::DbError&) {
        }
    }
    const std::optional<QString> answer = ui::InputBox(QStringLiteral("Please enter PlotNumber you wish to search for"),
                                                       QStringLiteral("Find Plotnumber"), findDefault());
    if (!answer || answer->isEmpty())
        return;
    bool found = false;
    std::optional<db::DbError> failure;
    {
        ui::BusyCursor busy;
        if (rs) {
            try {
                found = rs->findFirst(QStringLiteral("PlotNumber = ?"), {*answer});
            } catch (const db::DbError& e) {
                failure = e;
            }
        }
    }
    if (failure) {
        // Not "not found": the search itself could not be made.
        if (shown) {
            try {
                rs->setBookmark(*shown);
            } catch (const db::DbError&) {
            }
        }
        ui::ShowDbError(*failure, QStringLiteral("The plot could not be searched for."));
        return;
    }
    if (!found) {
        if (shown) {
            try {
                rs->setBookmark(*shown);
            } catch (const db::DbError&) {
            }
        }
        ui::MsgBox(QStringLiteral("PlotNumber '") + *answer + QStringLiteral("' was not found."));
    }
    ReadGlobalRec();
}

void PlotForm::switchTo(const QString& formName)
{
    if (formName == m_def.formName || !commitPendingEntry() || !leaveCheck())
        return;
    ui::BusyCursor busy;
    if (!OpenPlotForm(formName))
        return;
    hideForm();
}

void PlotForm::mainMenu()
{
    if (!commitPendingEntry() || !leaveCheck())
        return;
    SetUtilitiesMenuHeldByForm(false);
    MdiForm* main = frmMdiForm();
    hideForm();
    if (main && main->Picture(1))
        main->Picture(1)->show();
}

void PlotForm::showNotes()
{
    editNotes(m_txtNotes, m_cmdNotes);
}

void PlotForm::editNotes(QPlainTextEdit* box, QPushButton* button, const QString& tagWhileOpen)
{
    if (!box || !commitPendingEntry())
        return;
    // The notes window writes into a grid's cell when its caller's focus is
    // in a grid: the plot's notes reached by an access key from a grid are
    // no cell of it.
    if (button)
        button->setFocus(Qt::OtherFocusReason);
    // The notes window gives the text back to the box the form's tag names.
    const QString tagBefore = ui::tag(this);
    if (!tagWhileOpen.isEmpty())
        ui::setTag(this, tagWhileOpen);
    // The notes window writes back into its caller; name this form when it
    // is not the one the main window has in front.
    NotesForm* notes = ActiveForm() == this ? frmNotes() : new NotesForm(this);
    notes->Text(0)->setPlainText(box->toPlainText());
    notes->exec();
    if (!tagWhileOpen.isEmpty())
        ui::setTag(this, tagBefore);
}

void PlotForm::showValidationTool()
{
    if (!commitPendingEntry())
        return;
    if (const ValidationToolTargets& tool = validationToolTargets(); tool.show)
        tool.show();
}

void PlotForm::copyForm()
{
    if (!commitPendingEntry())
        return;
    gCurrentFormName = m_def.formName;
    CopyCurrentForm();
}

void PlotForm::pasteForm()
{
    if (!commitPendingEntry())
        return;
    const auto it = formPastes().find(m_def.formName);
    if (it != formPastes().end() && it->second)
        it->second();
}

bool PlotForm::addPlot()
{
    if (!commitPendingEntry() || !canAddPlot())
        return false;
    gPlotDialogGroundInspection = m_def.kind == PlotKind::GroundInspection;
    gPlotDialogAddNew = true;
    MdiForm* main = frmMdiForm();
    if (main)
        main->HideMainButtons();
    {
        frmPlotNumber dialog(main);
        dialog.exec();
    }
    if (main)
        main->ShowMainButtons();
    // The builder left the recordset on the new plot, or after a cancel on
    // the plot that is current now.
    ReadGlobalRec();
    return gCurrentPlotID != 0;
}

void PlotForm::contextMenuEvent(QContextMenuEvent* event)
{
    if (MdiForm* main = frmMdiForm(); main && main->mnuEdit()) {
        main->mnuEdit()->popup(event->globalPos());
        event->accept();
        return;
    }
    QWidget::contextMenuEvent(event);
}

}  // namespace kalto
