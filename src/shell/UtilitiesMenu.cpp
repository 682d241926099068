#include "shell/UtilitiesMenu.h"

#include "shell/Globals.h"
#include "shell/MdiForm.h"

#include <QAction>
#include <QEvent>
#include <QWidget>
#include <optional>

namespace kalto {

namespace {

int s_holds = 0;
bool s_heldByForm = false;

bool projectOpen() { return gCurrentProjectID != 0 && gUserDatabase && gUserDatabase->isOpen(); }

// Follows its window's visibility: a hold while shown, none while hidden.
class VisibilityHold : public QObject {
public:
    explicit VisibilityHold(QWidget* window) : QObject(window)
    {
        window->installEventFilter(this);
        if (window->isVisible())
            m_hold.emplace();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_hold)
            m_hold.emplace();
        // Minimising the main window hides nothing the user left.
        else if (event->type() == QEvent::Hide && !event->spontaneous())
            m_hold.reset();
        return false;
    }

private:
    std::optional<UtilitiesMenuHold> m_hold;
};

}  // namespace

bool UtilitiesMenuAllowed() { return projectOpen() && s_holds == 0 && !s_heldByForm; }

void UpdateUtilitiesMenu()
{
    // No form of a project that is not open can be in front.
    if (!projectOpen())
        s_heldByForm = false;
    if (MdiForm* main = frmMdiForm())
        if (QAction* menu = main->mnuUtilities())
            menu->setEnabled(UtilitiesMenuAllowed());
}

void SetUtilitiesMenuHeldByForm(bool held)
{
    s_heldByForm = held;
    UpdateUtilitiesMenu();
}

UtilitiesMenuHold::UtilitiesMenuHold()
{
    ++s_holds;
    UpdateUtilitiesMenu();
}

UtilitiesMenuHold::~UtilitiesMenuHold()
{
    --s_holds;
    UpdateUtilitiesMenu();
}

void HoldUtilitiesMenuWhileVisible(QWidget* window)
{
    if (window)
        new VisibilityHold(window);
}

}  // namespace kalto
