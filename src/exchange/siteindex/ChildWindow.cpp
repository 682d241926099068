#include "exchange/siteindex/ChildWindow.h"

#include "platform/ui/Ui.h"
#include "shell/MdiForm.h"
#include "shell/ProjectChanges.h"
#include "shell/UtilitiesMenu.h"

#include <QApplication>
#include <QHideEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace kalto::exchange {

SiteIndexChild::SiteIndexChild(const QColor& background, QWidget* parent) : QWidget(parent)
{
    ui::setWindowColours(this, background, Qt::white);
    HoldUtilitiesMenuWhileVisible(this);
    // The window works on the open project; another project, or none, ends it.
    WhenOpenProjectChanges(this, [this] { unload(); });
}

void SiteIndexChild::showMaximisedChild()
{
    if (MdiForm* main = frmMdiForm()) {
        main->showMaximisedChild(this, m_subWindow);
    } else {
        setAttribute(Qt::WA_DeleteOnClose);
        show();
    }
}

void SiteIndexChild::unload()
{
    if (MdiForm* main = frmMdiForm())
        main->Picture(1)->show();
    if (m_subWindow) {
        m_subWindow->hide();
        m_subWindow->close();
    } else {
        hide();
        close();
    }
}

void SiteIndexChild::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (event->spontaneous())
        return;
    // A hidden window takes no keys: they go back to the main window.
    if (QWidget* focus = QApplication::focusWidget(); focus && isAncestorOf(focus)) {
        if (MdiForm* main = frmMdiForm())
            main->setFocus(Qt::OtherFocusReason);
        else
            focus->clearFocus();
    }
}

}  // namespace kalto::exchange
