#include "forms/PlotForm.h"
#include "forms/PlotFormParts.h"

#include "platform/db/LongWork.h"
#include "platform/ui/ScreenReaderGate.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"

namespace kalto {

namespace frame {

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

}  // namespace frame

using frame::formPastes;
using frame::formRegistry;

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

FormComingUp::FormComingUp() : m_topic(QStringLiteral("The form is being loaded"))
{
    // Nothing of a form half made can be undone: the wait window offers no
    // Cancel.
    (void)db::longWorkPastCancel();
}

PlotForm* PlotFormInstance(const QString& formName)
{
    const auto it = formRegistry().find(formName);
    if (it == formRegistry().end() || !it->second.factory)
        return nullptr;
    if (!it->second.instance) {
        FormComingUp comingUp;
        it->second.instance = it->second.factory();
    }
    return it->second.instance;
}

bool OpenPlotForm(const QString& formName, bool sayPlot)
{
    // A form slow to come up (a loaded machine, many plots) shows the wait
    // window once the action has run past its threshold, as other long
    // actions do; the frame looks at the clock as it fills the form.
    FormComingUp comingUp;
    // A reader hears the form come up, then its first box; not the keys on
    // their way there.
    ui::WindowsChanging changing;
    PlotForm* form = PlotFormInstance(formName);
    if (!form)
        return false;
    gCurrentFormName = formName;
    form->showForm();
    MdiForm* main = frmMdiForm();
    if (!form->definition().refillOnActivate) {
        // The site form does not refill itself: it shows the plot the main
        // window carries (the plot held, while one is).
        db::Recordset* plots = PlotHeld(form->definition().kind) ? nullptr : form->plots();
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
    // A reader hears the form's first box, then which plot it shows, as
    // after a move to another plot.
    if (sayPlot)
        form->sayPlotShown();
    return true;
}

void RegisterFormPaste(const QString& formName, std::function<void()> paste)
{
    formPastes()[formName] = std::move(paste);
}
}  // namespace kalto
