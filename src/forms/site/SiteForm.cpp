/*
 * Builds the site window from a table of controls, shows the current plot in it, and checks and
 * saves what the user enters. Boxes handed to addField() are the frame's to fill and save, while
 * the three flag boxes, the substrate total and the slope check are handled here. The counter
 * m_refills links showing and saving: it rises whenever the form is refilled or emptied, and a
 * control entered under an older count has its leave handling skipped. Other windows are opened
 * through siteFormTargets(), and the free functions at the end bring the form back after the plot
 * number builder.
 */
#include "forms/site/SiteForm.h"

#include "forms/FormControls.h"
#include "forms/site/SiteRules.h"
#include "forms/site/SlopeAspect.h"
#include "platform/db/DbError.h"
#include "platform/ui/DataCombo.h"
#include "platform/ui/DateBox.h"
#include "platform/ui/Focus.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Ui.h"
#include "projects/PlotNumberDialog.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace kalto::site {

namespace {

PlotFormDefinition siteDefinition()
{
    // Text1(23), the first field, is the plot number box: ShowSavedPlotOnSite() puts the number
    // there, and leaving it unlocks the other forms for a new project.
    return PlotFormDefinition{
        .formName = kSiteFormName,
        .formKey = QStringLiteral("Site"),
        .firstField = QStringLiteral("Text1(23)"),
        .notesField = QStringLiteral("SiteNotes"),
        .refillOnActivate = false,
        .disablesUtilities = false,
        .focusFirstFieldAfterMove = true,
        .skipNotesWhileAddingPlot = true,
        .width = kSiteFormWidth,
        .height = kSiteFormHeight,
        .keyedFirst = {QStringLiteral("MaskEdBox1"), QStringLiteral("Text1(3)"), QStringLiteral("Text1(28)"), QStringLiteral("SSDBCombo1(7)"), QStringLiteral("SSDBCombo1(9)"), QStringLiteral("Text1(17)")},
    };
}

// A flag box: a click switches between unchecked and checked; the grayed
// state (2) is only ever shown, never chosen.
class FlagBox : public QCheckBox {
public:
    using QCheckBox::QCheckBox;

protected:
    // A grayed box becomes checked on the first click and unchecked on the second. Tristate is
    // switched off afterwards because showing the grayed state had switched it on.
    void nextCheckState() override
    {
        setCheckState(checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
        setTristate(false);
    }
};

// What a flag box shows for a stored flag: Null as 0; 0, 1 and 2 as
// themselves; anything else it cannot show.
std::optional<Qt::CheckState> flagState(const QVariant& stored)
{
    if (!stored.isValid() || stored.isNull())
        return Qt::Unchecked;
    bool ok = false;
    // The conversion also takes numeric text, so a stored "1" counts as checked. Text that is no
    // number, or a number such as 3, gives no state, and the caller then leaves the box alone.
    const double n = stored.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    if (n == 0)
        return Qt::Unchecked;
    if (n == 1)
        return Qt::Checked;
    if (n == 2)
        return Qt::PartiallyChecked;
    return std::nullopt;
}

// The inverse of flagState() for the three states: a grayed box that the user enters and leaves
// without a click is written back as 2, not turned into 0 or 1.
int flagValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked:
        return 1;
    case Qt::PartiallyChecked:
        return 2;
    default:
        return 0;
    }
}

// Tristate is on just while the grayed state is shown: it is raised before that state is set and
// dropped after any other.
void setFlagState(QCheckBox* box, Qt::CheckState state)
{
    if (state == Qt::PartiallyChecked)
        box->setTristate(true);
    box->setCheckState(state);
    if (state != Qt::PartiallyChecked)
        box->setTristate(false);
}

}  // namespace

// One shared set for the whole program, made at the first call and returned by reference so that
// it can be filled in from outside. While an entry is empty, the action that would open that
// window does nothing.
SiteFormTargets& siteFormTargets()
{
    static SiteFormTargets targets;
    return targets;
}

// --- Building the window ---------------------------------------------------------------

SiteForm::SiteForm() : PlotForm(siteDefinition())
{
    setWindowTitle(kSiteFormCaption);
    build();
}

SiteForm::~SiteForm() = default;

void SiteForm::build()
{
    // The frame's loading label is this form's Label2.
    lblLoading()->setObjectName(QStringLiteral("Label2"));

    for (const SiteControl& item : siteFormControls()) {
        if (item.kind == SiteControlKind::Timer)
            continue;  // the frame's Timer1
        // A control the frame has already made is taken over by its name and merely laid out; the
        // others are made here. This is why the loading label is renamed before the loop. Since
        // Qt's default tab order follows creation, the order of the table also matters for new
        // controls.
        QWidget* w = findChild<QWidget*>(item.name, Qt::FindDirectChildrenOnly);
        if (!w)
            w = makeControl(item);
        if (w)
            applyLayoutEntry(w, item);
    }

    // The lists, in the order the form empties and fills them.
    for (int index : siteListComboOrder()) {
        // This second pass needs the combos made and their columns set by the first. An index
        // without a combo, or a combo without a code list, is passed over.
        ui::DataCombo* combo = SSDBCombo1(index);
        const SiteControl* item = combo ? siteControl(combo->objectName()) : nullptr;
        if (item && item->codeList && item->codeList->list)
            fillFromList(combo, *item->codeList->list, blankRow(*item->codeList));
    }
}

// Besides making the control, this files it in the member its index belongs to, which is how
// Text1(), SSDBCombo1() and txtSubstrate() find it later. A null result means there is nothing to
// lay out.
QWidget* SiteForm::makeControl(const SiteControl& item)
{
    switch (item.kind) {
    case SiteControlKind::TextBox: {
        auto* box = new QLineEdit(this);
        box->setObjectName(item.name);
        if (const auto index = arrayIndex(item.name, QStringLiteral("Text1"))) {
            m_text1[*index] = box;
            if (*index == 22) {
                // Never filled from the record and never shown: not a field.
                m_polygonMapUnit = box;
                return box;
            }
            addField(box);
            // The filter selects the text on focus and opens the builders, so a box without it
            // would behave as a plain text box.
            box->installEventFilter(this);
            if (*index == 23) {
                // Leaving the box while no plot is current keeps gNoPlotsYet set, and the next
                // leaving tries again. Once a plot is current the buttons are enabled and the flag
                // is cleared, so this happens a single time.
                auto* watcher = new ui::FocusWatcher(box);
                connect(watcher, &ui::FocusWatcher::lostFocus, this, [this] {
                    // The first plot of the project has its number.
                    if (gNoPlotsYet && hasCurrentPlot()) {
                        for (const char* target : {"frmSoil", "frmVeg1", "frmMensuration"})
                            if (QPushButton* b = switchButton(QString::fromLatin1(target)))
                                b->setEnabled(true);
                        cmdFind()->setEnabled(true);
                        gNoPlotsYet = false;
                    }
                });
            }
        } else if (const auto i = arrayIndex(item.name, QStringLiteral("txtSubstrate")); i && *i >= 0 && *i < 6) {
            m_substrate[size_t(*i)] = box;
            addField(box);
            box->installEventFilter(this);
            // After the frame's own watcher, so that the entry is checked and
            // saved before the total is looked at.
            auto* watcher = new ui::FocusWatcher(box);
            connect(watcher, &ui::FocusWatcher::gotFocus, this, [this] { m_substrateEntered = m_refills; });
            connect(watcher, &ui::FocusWatcher::lostFocus, this, [this] { substrateFocusOut(); });
        }
        return box;
    }
    case SiteControlKind::DateBox:
        m_date = new ui::DateBox(this);
        m_date->setObjectName(item.name);
        addField(m_date);
        return m_date;
    case SiteControlKind::Combo: {
        auto* combo = new ui::DataCombo(this);
        combo->setObjectName(item.name);
        if (const auto index = arrayIndex(item.name, QStringLiteral("SSDBCombo1")))
            m_combos[*index] = combo;
        // A combo with a code list is a field of the record. One without is not added as a field,
        // so the frame is not asked to fill or save it.
        if (item.codeList) {
            combo->setColumns(item.codeList->columns);
            combo->setValueColumn(item.codeList->valueColumn);
            addField(combo);
        } else {
            // A narrow combo without a list: dropping it down is its action.
            const SiteControl* stable = siteControl(item.name);
            // The handler keeps a pointer to the table entry instead of a copy, so the table has
            // to outlive the form.
            connect(combo, &ui::DataCombo::droppedDown, this, [this, stable] { dialogComboDropped(*stable); });
        }
        // Typing follows the validation label as it reads now.
        connect(combo, &ui::DataCombo::keyPressed, this, [this, combo] { combo->setListOnly(validationOn()); });
        return combo;
    }
    case SiteControlKind::CheckBox: {
        // The position in kSiteFlagCheckBoxes becomes the index into m_flags, m_flagEntered and
        // kSiteFlagColumns. The name list and the column list must therefore keep the same order,
        // or a box would write into another flag's column.
        int flag = -1;
        for (int i = 0; i < 3; ++i)
            if (kSiteFlagCheckBoxes[size_t(i)] == item.name)
                flag = i;
        if (flag < 0)
            return nullptr;
        auto* box = new FlagBox(this);
        box->setObjectName(item.name);
        box->setAutoFillBackground(true);
        m_flags[size_t(flag)] = box;
        // Flag boxes are not passed to addField(). These two handlers, together with
        // commitOwnEntry(), do their saving.
        auto* watcher = new ui::FocusWatcher(box);
        connect(watcher, &ui::FocusWatcher::gotFocus, this, [this, flag] { flagFocusIn(flag); });
        connect(watcher, &ui::FocusWatcher::lostFocus, this, [this, flag] { flagFocusOut(flag); });
        return box;
    }
    case SiteControlKind::Label: {
        auto* label = new QLabel(item.text, this);
        label->setObjectName(item.name);
        return label;
    }
    case SiteControlKind::Button: {
        QPushButton* button = addButton(item.name, item.text);
        if (item.name == u"cmdNewPlot") {
            m_cmdNewPlot = button;
            movesToOtherPlot(button);
            connectAction(button, [this] { addNewPlot(); });
        } else if (item.name == u"cmdMapUnitBuilder") {
            m_cmdMapUnitBuilder = button;
            connectAction(button, [this] { openMapUnitBuilder(); });
        }
        return button;
    }
    case SiteControlKind::Timer:
        break;
    }
    return nullptr;
}

// Runs for the frame's own controls as well as the new ones, so the table can restyle both. Text,
// tag, tips and colours are touched only where the entry gives them, which leaves the frame's
// settings in place elsewhere.
void SiteForm::applyLayoutEntry(QWidget* w, const SiteControl& item)
{
    const TwipsRect& at = item.place;
    w->setGeometry(ui::twipsToPixels(at.left), ui::twipsToPixels(at.top), ui::twipsToPixels(at.width),
                   ui::twipsToPixels(at.height));
    if (!item.tag.isEmpty())
        ui::setTag(w, item.tag);
    if (!item.toolTip.isEmpty())
        w->setToolTip(item.toolTip);
    if (!item.accessibleName.isEmpty())
        w->setAccessibleName(item.accessibleName);
    // A box that opens a builder says so, as its double click does.
    if (item.opens == SiteOpens::MapUnitBuilder && qobject_cast<QLineEdit*>(w))
        w->setAccessibleDescription(QStringLiteral("Return opens the Map Unit Builder."));
    else if (item.opens == SiteOpens::PlotNumberDialog)
        w->setAccessibleDescription(QStringLiteral("Return opens the plot number builder."));

    auto* box = qobject_cast<QLineEdit*>(w);
    auto* label = qobject_cast<QLabel*>(w);
    auto* button = qobject_cast<QPushButton*>(w);
    if (!item.text.isEmpty()) {
        if (label)
            label->setText(item.text);
        else if (button)
            button->setText(item.text);
    }
    if (!item.fontFamily.isEmpty() || item.pointSize > 0 || item.bold) {
        QFont font = w->font();
        if (!item.fontFamily.isEmpty())
            font.setFamily(ui::programFamily(item.fontFamily));
        if (item.pointSize > 0)
            font.setPointSizeF(item.pointSize);
        // Bold is set both ways once any font detail is given: an entry naming just a family also
        // takes away a bold the control had before.
        font.setBold(item.bold);
        w->setFont(font);
    }
    if (item.centred) {
        if (box)
            box->setAlignment(Qt::AlignCenter);
        else if (label)
            label->setAlignment(Qt::AlignCenter);
    }
    if (item.bordered && label)
        label->setFrameShape(QFrame::Box);
    if (box && item.locked)
        box->setReadOnly(true);
    if (item.background) {
        // Each kind of control paints its ground from a different palette role. Buttons and the
        // remaining widgets also need the automatic fill, while a text box paints its Base colour
        // itself.
        if (box) {
            setColour(box, QPalette::Base, *item.background);
        } else if (button) {
            setColour(button, QPalette::Button, *item.background);
            button->setAutoFillBackground(true);
        } else {
            setColour(w, QPalette::Window, *item.background);
            w->setAutoFillBackground(true);
        }
    }
    if (item.foreground)
        setColour(w, box ? QPalette::Text : QPalette::WindowText, *item.foreground);
    else if (label && item.background)
        setColour(label, QPalette::WindowText, Qt::black);  // dark text on its own light ground
    // Enabling is set both ways, but visibility can only be taken away here: a control the frame
    // has hidden stays hidden even if the table calls it visible.
    w->setEnabled(item.enabled);
    if (!item.visible)
        w->hide();
    // Only what the table names pops up the Edit menu on a right click; the
    // rest neither shows a menu of its own nor passes the click on.
    if (!item.popsEditMenu)
        w->setContextMenuPolicy(Qt::PreventContextMenu);
}

// --- Controls ---------------------------------------------------------------------------

QLineEdit* SiteForm::Text1(int index) const
{
    // A lookup with find() keeps the method const and adds no empty entry for an unknown index,
    // which gives null. Callers test for that.
    const auto it = m_text1.find(index);
    return it == m_text1.end() ? nullptr : it->second;
}

ui::DataCombo* SiteForm::SSDBCombo1(int index) const
{
    const auto it = m_combos.find(index);
    return it == m_combos.end() ? nullptr : it->second;
}

QLineEdit* SiteForm::txtSubstrate(int index) const
{
    return index >= 0 && index < 6 ? m_substrate[size_t(index)] : nullptr;
}

frmPlotNumber* SiteForm::plotNumberEditor() const
{
    return m_plotNumberEditor;
}

bool SiteForm::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return PlotForm::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        ui::selectAllForFocus(box, static_cast<QFocusEvent*>(event)->reason());
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonDblClick: {
        const SiteControl* item = siteControl(box->objectName());
        if (!item || item->opens == SiteOpens::Nothing)
            break;
        // A key that types no character goes on to the frame, so the keyboard can still leave the
        // box.
        if (event->type() == QEvent::KeyPress && !typesCharacter(static_cast<QKeyEvent*>(event)))
            break;
        if (item->opens == SiteOpens::PlotNumberDialog)
            editPlotNumber();
        else if (item->opens == SiteOpens::MapUnitBuilder)
            openMapUnitBuilder();
        // The event ends here, so the character typed to open the builder does not land in the
        // box.
        return true;
    }
    default:
        break;
    }
    return PlotForm::eventFilter(watched, event);
}

// --- Showing and emptying a plot -------------------------------------------------------------

void SiteForm::readOwnFields(bool hasRow)
{
    // Raised before anything is shown, even when there is no row, so that a flag or substrate box
    // entered for the previous plot no longer matches the count.
    ++m_refills;
    if (!hasRow) {
        for (QCheckBox* box : m_flags)
            if (box)
                setFlagState(box, Qt::Unchecked);
        return;
    }
    db::Recordset* rs = plots();
    for (size_t i = 0; i < kSiteFlagColumns.size(); ++i) {
        const QString& column = kSiteFlagColumns[i];
        QVariant stored;
        try {
            stored = rs->value(column);
        } catch (const db::DbError&) {
            continue;
        }
        // Null reads as 0 and 255 as 1 once, in the record itself; a flag
        // already 0 or 1 is left unwritten.
        const SiteFlag flag = normaliseSiteFlag(stored);
        if (flag.write) {
            try {
                rs->writeField(column, flag.value);
                // Read back so that the box shows what the row now holds. If the write of a Null
                // is refused, stored is still Null and the box shows unchecked all the same.
                stored = rs->value(column);
            } catch (const db::DbError&) {
            }
        }
        if (m_flags[i])
            if (const auto state = flagState(stored))
                setFlagState(m_flags[i], *state);
    }
}

void SiteForm::ClearTxts()
{
    ++m_refills;
    clearFields();
    // Text1(22) was never added as a field, so it is emptied by hand. The flags below change on
    // screen only; nothing is written to their columns.
    if (m_polygonMapUnit)
        m_polygonMapUnit->clear();
    for (QCheckBox* box : m_flags)
        if (box)
            setFlagState(box, Qt::Unchecked);
}

// --- Entries --------------------------------------------------------------------------------

bool SiteForm::checkEntry(QWidget* control)
{
    // Only text boxes listed in the table have a rule here; dates, combos and anything else pass
    // at once.
    auto* box = qobject_cast<QLineEdit*>(control);
    const SiteControl* item = box ? siteControl(box->objectName()) : nullptr;
    if (!item || item->kind != SiteControlKind::TextBox)
        return true;
    const EntryRule rule = applyEntryRule(*item, box->text());
    if (!ShowVerdict(rule.verdict))
        return false;
    // The rule may hand back a tidied text. It is set only when it differs, because setText()
    // moves the cursor and drops the undo history even for the same text.
    if (rule.text != box->text())
        box->setText(rule.text);
    return true;
}

void SiteForm::flagFocusIn(int flag)
{
    QCheckBox* box = m_flags[size_t(flag)];
    setColour(box, QPalette::Window, kCheckFocusGreen);
    m_flagEntered[size_t(flag)] = m_refills;
}

// The state is not compared with the stored one, so leaving an untouched box writes its value too.
void SiteForm::flagFocusOut(int flag)
{
    QCheckBox* box = m_flags[size_t(flag)];
    setColour(box, QPalette::Window, kCheckIdleGrey);
    // A box that the form refilled for another plot meanwhile has nothing
    // of the user's to write.
    if (m_flagEntered[size_t(flag)] == m_refills)
        writeFlag(flag);
}

void SiteForm::writeFlag(int flag)
{
    db::Recordset* rs = plots();
    if (!rs || !hasCurrentPlot() || !isVisible())
        return;
    const QString& column = kSiteFlagColumns[size_t(flag)];
    try {
        rs->writeField(column, flagValue(m_flags[size_t(flag)]));
    } catch (const db::DbError& e) {
        // The unfinished edit is dropped so that the row can be edited again. An error while
        // dropping it is swallowed, and the user is told of the first one, which explains the
        // refusal.
        try {
            if (rs->editing())
                rs->cancelUpdate();
        } catch (const db::DbError&) {
        }
        reportRefusedSave(column, e);
    }
}

// A child widget inside one of the boxes counts as the box. Null counts as outside, so the total
// is also checked when no widget in the program has the focus.
bool SiteForm::inSubstrateGroup(const QWidget* widget) const
{
    if (!widget)
        return false;
    for (const QLineEdit* box : m_substrate)
        if (box && (box == widget || box->isAncestorOf(widget)))
            return true;
    return false;
}

double SiteForm::AddSubstrate() const
{
    SubstrateTexts texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = m_substrate[i] ? m_substrate[i]->text() : QString();
    // The qualified name is needed: inside the class, plain AddSubstrate would find this method
    // and hide the free function. A box that was not made counts as an empty text.
    return site::AddSubstrate(texts);
}

bool SiteForm::substrateTotalPasses()
{
    SubstrateTexts texts;
    for (size_t i = 0; i < texts.size(); ++i)
        texts[i] = m_substrate[i] ? m_substrate[i]->text() : QString();
    if (ShowVerdict(checkSubstrateTotal(texts)))
        return true;
    // The focus goes to the first box of the group, whichever one was left, since the fault lies
    // in the total and not in one entry.
    ui::refuseFocus(m_substrate[0]);
    return false;
}

void SiteForm::substrateFocusOut()
{
    // The box just left was refused: the user stays in it.
    if (ui::refusingFocus())
        return;
    // For example, a box entered at count 4 is left after a move to another plot has raised the
    // count to 5: the boxes now hold the new plot's figures, and no message appears.
    if (m_substrateEntered != m_refills)
        return;
    // Moving within the group checks nothing; leaving it checks the total.
    if (inSubstrateGroup(QApplication::focusWidget()))
        return;
    substrateTotalPasses();
}

bool SiteForm::commitOwnEntry()
{
    // An action taken without moving the focus leaves the control as a
    // click elsewhere would.
    QWidget* focus = QApplication::focusWidget();
    // A refused flag write is reported by writeFlag() but does not stop the action. Only a
    // substrate total that fails makes this return false.
    for (size_t i = 0; i < m_flags.size(); ++i)
        if (m_flags[i] && focus == m_flags[i])
            writeFlag(int(i));
    if (inSubstrateGroup(focus) && !substrateTotalPasses())
        return false;
    return true;
}

// --- Activation, validation and the leave check ----------------------------------------------

void SiteForm::lblValidationChanged()
{
    // Sets all combos at once when the label changes; the key handler made in makeControl() reads
    // the label again at each key.
    const bool on = validationOn();
    for (const auto& [index, combo] : m_combos)
        combo->setListOnly(on);
}

bool SiteForm::leaveCheck()
{
    return TestSlopeAspect();
}

bool SiteForm::TestSlopeAspect()
{
    // A control that is missing leaves its part of the input at its default. The texts are taken
    // from the screen, so entries not yet saved are tested as well.
    SlopeAspectInput input;
    if (QLineEdit* slope = Text1(20))
        input.slope = slope->text();
    if (QLineEdit* aspect = Text1(21))
        input.aspect = aspect->text();
    if (ui::DataCombo* meso = SSDBCombo1(15))
        input.mesoSlopePosition = meso->text();
    return ShowVerdict(site::TestSlopeAspect(input));
}

// --- The windows the form opens ---------------------------------------------------------------

bool SiteForm::canAddPlot()
{
    // The builder exists once: while it renumbers this plot it is brought
    // forward instead of a second one for a new plot.
    if (m_plotNumberEditor && m_plotNumberEditor->isVisible()) {
        m_plotNumberEditor->raise();
        m_plotNumberEditor->activateWindow();
        return false;
    }
    return true;
}

void SiteForm::addNewPlot()
{
    addPlot();
}

void SiteForm::editPlotNumber()
{
    if (m_plotNumberEditor && m_plotNumberEditor->isVisible()) {
        m_plotNumberEditor->raise();
        m_plotNumberEditor->activateWindow();
        return;
    }
    // Both flags are program-wide and may still hold the values of an earlier opening, so they are
    // set each time before the dialog is made.
    gPlotDialogGroundInspection = false;
    gPlotDialogAddNew = false;
    MdiForm* main = frmMdiForm();
    auto* dialog = new frmPlotNumber(main);
    // A dialog that is not ready is never shown, so neither closing nor finishing would delete it.
    // It is deleted here, after it has reported why.
    if (!dialog->ready()) {
        dialog->reportFailure();
        delete dialog;
        return;
    }
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Accepting or rejecting a dialog may merely hide it, which need not trigger the delete on
    // close. The deferred delete lets the dialog finish its own signal handling first.
    connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    m_plotNumberEditor = dialog;
    dialog->show();
    // Not modal, so nothing hands it the keys: without this they stay in
    // the plot number box, and the builder comes up unheard.
    dialog->raise();
    dialog->activateWindow();
}

void SiteForm::openMapUnitBuilder()
{
    // The pending entry is settled first; if it is refused, the builder stays shut and the user
    // remains in the form.
    if (!commitPendingEntry())
        return;
    if (const auto& open = siteFormTargets().mapUnitBuilder)
        open();
}

void SiteForm::dialogComboDropped(const SiteControl& item)
{
    // The combo's own drop-down handling ends before any window opens.
    QCoreApplication::processEvents();
    if (!item.gate)
        return;
    // A gate box that cannot be found is treated like an unticked one, and so is a grayed one: the
    // message appears and no dialog opens.
    const QCheckBox* gate = ui::findControl<QCheckBox>(this, item.gate->checkBox);
    // The box as the user sees it decides, written or not.
    if (!gate || gate->checkState() != Qt::Checked) {
        ui::MsgBox(item.gate->message, ui::vbOKOnly, kSiteFormTitle);
        return;
    }
    const SiteFormTargets& targets = siteFormTargets();
    // Any kind other than MultipleSiteSeries leads to the subdominant moisture dialog, so a third
    // kind of gated combo would need its own case here.
    const std::function<void()>& open =
        item.opens == SiteOpens::MultipleSiteSeries ? targets.multipleSiteSeries : targets.subdominantMoisture;
    if (!open)
        return;
    // Disabled while the dialog is up; the focus comes back where it was.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    setEnabled(false);
    open();
    setEnabled(true);
    if (focus && isAncestorOf(focus))
        focus->setFocus(Qt::OtherFocusReason);
}

// --- Registration and the plot number builder's hand-over ------------------------------------

void RegisterSiteForm()
{
    // Only a way to make the form is registered; no window is built at this point.
    RegisterPlotForm(kSiteFormName, [] { return new SiteForm; });
}

SiteForm* SiteFormInstance()
{
    // Null when no site form exists or when the instance is of another class, so both functions
    // below give up quietly in that case.
    return qobject_cast<SiteForm*>(PlotFormInstance(kSiteFormName));
}

// An added plot has its boxes emptied and then receives number and id by hand: number "12" with id
// 7 puts "12" in Text1(23) and "7" in the id box. A renumbered plot is read from the record
// instead, and the same two values are then set over it.
void ShowSavedPlotOnSite(const PlotHandOver& handOver)
{
    SiteForm* form = SiteFormInstance();
    if (!form)
        return;
    MdiForm* main = frmMdiForm();
    // A reader hears the boxes that changed and the plot, not every box.
    std::optional<ui::QuietRefill> quiet(std::in_place, form);
    if (handOver.added)
        form->ClearTxts();
    if (main && main->Picture(1))
        main->Picture(1)->hide();
    gCurrentFormName = kSiteFormName;
    form->showForm();
    // A renumbered plot keeps showing its other fields: the builder left
    // the recordset on it.
    if (!handOver.added)
        form->ReadGlobalRec();
    if (QLineEdit* number = form->Text1(23)) {
        number->setText(handOver.plotNumber);
        number->setFocus(Qt::OtherFocusReason);
    }
    form->txtPlotID()->setText(QString::number(handOver.plotId));
    // The quiet refill has to end before the plot is announced, or the announcement would fall
    // inside it.
    quiet.reset();
    form->sayPlotShown();
}

void ShowSiteAfterCancel(qint64 plotId)
{
    SiteForm* form = SiteFormInstance();
    if (!form)
        return;
    MdiForm* main = frmMdiForm();
    if (main && main->Picture(1))
        main->Picture(1)->hide();
    // The id is put in place before ReadGlobalRec() runs, the reverse of ShowSavedPlotOnSite(),
    // where the builder has already left the recordset on the plot. Keep the id first here.
    form->txtPlotID()->setText(QString::number(plotId));
    gCurrentFormName = kSiteFormName;
    form->showForm();
    form->ReadGlobalRec();
    form->sayPlotShown();
}

}  // namespace kalto::site
