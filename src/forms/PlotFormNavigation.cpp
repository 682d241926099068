/*
 * Moves a plot form through the shared recordset of its kind, by button, by plot number, or by
 * adding a plot, and can hold all forms of a kind on their row. The moves pass one chain of tests,
 * in which a hold stops them before the pending entry is stored and the form's own check comes
 * last. Only then is the recordset repositioned, after which ReadGlobalRec refills the controls
 * and the plot is announced. Holds are counted per kind for the whole program, and applyPlotHold
 * brings each loaded form's buttons in line with the count.
 */
#include "forms/PlotForm.h"

#include "platform/ui/Errors.h"
#include "platform/ui/Notice.h"
#include "platform/ui/ScreenReaderGate.h"
#include "platform/ui/Ui.h"
#include "projects/PlotChoices.h"
#include "projects/PlotNumberDialog.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "shell/PlotKeys.h"
#include "shell/UtilitiesMenu.h"

namespace kalto {

namespace {

// Open holds, full plots at index 0 and ground inspection at 1. They are counts, not flags,
// because a window that holds the plot can open another that does too.
int s_plotHolds[2] = {0, 0};

int& holdsOf(PlotKind kind) { return s_plotHolds[kind == PlotKind::Full ? 0 : 1]; }

}  // namespace

// --- Holding the forms on their plot ------------------------------------------------------------

PlotHold::PlotHold(PlotKind kind) : m_kind(kind)
{
    // Only the step from 0 to 1 touches the forms. Forms of the other kind are called as well, but
    // they test their own kind's count and so change nothing.
    if (++holdsOf(kind) == 1)
        for (PlotForm* form : LoadedPlotForms())
            form->applyPlotHold();
}

PlotHold::~PlotHold()
{
    // With two windows up, closing one takes the count from 2 to 1 and the controls stay off;
    // closing the second frees them.
    if (--holdsOf(m_kind) == 0)
        for (PlotForm* form : LoadedPlotForms())
            form->applyPlotHold();
}

bool PlotHeld(PlotKind kind)
{
    return holdsOf(kind) > 0;
}

void PlotForm::movesToOtherPlot(QWidget* control)
{
    if (control)
        m_plotMovers.emplace_back(control);
}

void PlotForm::applyPlotHold()
{
    const bool held = PlotHeld(m_def.kind);
    // A control's own state, not its window's (a dialog may have disabled
    // the whole form meanwhile).
    const auto ownEnabled = [](const QWidget* control) { return !control->testAttribute(Qt::WA_ForceDisabled); };
    // An empty m_heldOff means the hold is not applied yet. Without this test a repeated call
    // would record the controls as disabled, and the release could not bring them back.
    if (held && m_heldOff.empty()) {
        for (QWidget* control : std::initializer_list<QWidget*>{m_cmdMoveFirst, m_cmdMovePrevious, m_cmdMoveNext,
                                                                 m_cmdMoveLast, m_cmdFind})
            m_heldOff.emplace_back(control, ownEnabled(control));
        for (const QPointer<QWidget>& control : m_plotMovers)
            if (control)
                m_heldOff.emplace_back(control, ownEnabled(control));
        for (const auto& [control, enabled] : m_heldOff)
            control->setEnabled(false);
    } else if (!held && !m_heldOff.empty()) {
        // A control that was already off before the hold was recorded as false and stays off. One
        // that something else enabled meanwhile is left alone, and one destroyed meanwhile is
        // skipped.
        for (const auto& [control, enabled] : m_heldOff)
            if (control && !ownEnabled(control))
                control->setEnabled(enabled);
        m_heldOff.clear();
    }
}

// --- Navigation, Find, switching, the main menu, adding a plot --------------------------------

void PlotForm::afterMove()
{
    // Runs even when there was no row to move to or the move failed, so the controls always match
    // what the recordset now holds.
    ReadGlobalRec();
    if (m_def.focusFirstFieldAfterMove)
        if (QWidget* first = firstField())
            first->setFocus(Qt::OtherFocusReason);
    sayPlotShown();
}

QString PlotForm::plotShownWords() const
{
    const QString place = m_lblDataNavigator->text().simplified();
    QString number;
    if (hasCurrentPlot()) {
        try {
            number = plots()->value(QStringLiteral("PlotNumber")).toString().trimmed();
        } catch (const db::DbError&) {
        }
    }
    // A number that is empty or cannot be read leaves the navigator's words alone.
    return number.isEmpty() ? place : QStringLiteral("Plot Number ") + number + QStringLiteral(", ") + place;
}

void PlotForm::sayPlotShown()
{
    // Said last, once the move has put the focus where it goes and a box
    // the move asked through has gone.
    if (isVisible())
        ui::sayNoticeWhereKeysAre(this, plotShownWords());
}

void PlotForm::moveFirst()
{
    if (PlotHeld(m_def.kind) || !commitPendingEntry() || !moveCheck())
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
    if (PlotHeld(m_def.kind) || !commitPendingEntry() || !moveCheck())
        return;
    if (db::Recordset* rs = plots(); rs && rs->recordCount() > 0) {
        try {
            // Stepping back from the first row lands before it, so the second test returns to the
            // first: on plot 1 of 12 the form stays on plot 1. The first test covers a recordset
            // already before its first row.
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
    if (PlotHeld(m_def.kind) || !commitPendingEntry() || !moveCheck())
        return;
    if (db::Recordset* rs = plots(); rs && rs->recordCount() > 0) {
        try {
            // The mirror of movePrevious: stepping on from plot 12 of 12 passes the end and comes
            // back to 12.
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
    if (PlotHeld(m_def.kind) || !commitPendingEntry() || !moveCheck())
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
    if (PlotHeld(m_def.kind) || !commitPendingEntry() || !leaveCheck())
        return;
    db::Recordset* rs = plots();
    // The search moves the shared recordset itself, so the row is remembered first for the ways
    // out that find nothing.
    std::optional<db::Recordset::Bookmark> shown;
    if (hasCurrentPlot()) {
        try {
            shown = rs->bookmark();
        } catch (const db::DbError&) {
        }
    }
    std::optional<QString> answer = ui::InputBox(QStringLiteral("Please enter PlotNumber you wish to search for"),
                                                 QStringLiteral("Find Plotnumber"), findDefault());
    if (answer)
        answer = TypedKey(*answer);
    if (!answer || answer->isEmpty())
        return;
    bool found = false;
    std::optional<db::DbError> failure;
    {
        ui::BusyCursor busy;
        if (rs) {
            try {
                // Through the index on the numbers, which are stored as typed,
                // and the few an older file keeps stored otherwise.
                const KeyCondition same = SameKeyCondition(*rs->database(), QStringLiteral("PlotNumber"), *answer);
                found = rs->findFirst(same.sql, same.params);
                // Each plot of the number, in the form's order; the last
                // one found stays current.
                std::vector<int> places;
                // absolutePosition counts from 0 and the navigator from 1. Matches at positions 2
                // and 6 are offered as places 3 and 7, and picking 7 sets position 6 again.
                for (bool more = found; more; more = rs->findNext(same.sql, same.params))
                    places.push_back(rs->absolutePosition() + 1);
                // Twins: the user says which one.
                if (places.size() > 1) {
                    const std::optional<int> place = pickTwin(*answer, places, rs->recordCount());
                    if (!place) {
                        // Declining counts as not found, so the old row is restored below; the
                        // emptied answer keeps the message away.
                        found = false;
                        answer.reset();
                    } else {
                        rs->setAbsolutePosition(*place - 1);
                    }
                }
            } catch (const db::DbError& e) {
                failure = e;
            }
        }
    }
    if (failure) {
        // Not "not found": the search itself could not be made.
        if (shown) {
            // The controls are not refilled on this path, so the recordset must go back to the
            // plot they still show.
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
        // No word where the user declined to pick between twins.
        if (answer)
            ui::MsgBox(QStringLiteral("PlotNumber '") + *answer + QStringLiteral("' was not found."));
    }
    ReadGlobalRec();
    sayPlotShown();
}

// Returns one of `places`, or nothing on cancel or an empty answer. `places` must not be empty,
// since its first entry is the proposed answer.
std::optional<int> PlotForm::pickTwin(const QString& number, const std::vector<int>& places, int count)
{
    QStringList listed;
    for (const int place : places)
        listed << QString::number(place);
    // Places 3 and 7 read "3 or 7"; 3, 7 and 9 read "3, 7 or 9".
    const QString choices = listed.size() == 2 ? listed.join(QStringLiteral(" or "))
                                               : listed.mid(0, listed.size() - 1).join(QStringLiteral(", ")) +
                                                     QStringLiteral(" or ") + listed.last();
    // The first arg call fills %1 to %4 together; each later one fills the lowest marker left, so
    // count must come before choices.
    const QString prompt =
        QStringLiteral("More than one %1 plot of this project is numbered %2 (%3): Plots %4 of %5 on this form. Please "
                       "enter the place of the one to go to (%6).")
            .arg(PlotKindName(m_def.kind == PlotKind::GroundInspection), number, PlotNumberRuleWords(),
                 listed.join(QStringLiteral(", ")))
            .arg(count)
            .arg(choices);
    // Text that is no number, or a place not listed, such as 5 when 3 and 7 are offered, asks
    // again.
    for (;;) {
        const std::optional<QString> answer =
            ui::InputBox(prompt, QStringLiteral("Find Plotnumber"), QString::number(places.front()));
        if (!answer || answer->trimmed().isEmpty())
            return std::nullopt;
        bool ok = false;
        const int place = answer->trimmed().toInt(&ok);
        if (ok && std::find(places.begin(), places.end(), place) != places.end())
            return place;
    }
}

void PlotForm::switchTo(const QString& formName)
{
    if (formName == m_def.formName || !commitPendingEntry() || !leaveCheck())
        return;
    ui::BusyCursor busy;
    // The form left goes as the other comes up: one change for a reader.
    ui::WindowsChanging changing;
    // This form is hidden only once the other is open, so an unregistered name leaves the user
    // where they were.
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

bool PlotForm::addPlot()
{
    if (PlotHeld(m_def.kind) || !commitPendingEntry() || !canAddPlot())
        return false;
    // The dialog's constructor gets only its parent; the kind and the add mode reach it through
    // these globals, which must be set before it is made.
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
    // the plot the form was on.
    ReadGlobalRec();
    sayPlotShown();
    return gCurrentPlotID != 0;
}

}  // namespace kalto
