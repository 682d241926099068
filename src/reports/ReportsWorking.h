#pragma once
// Private to the reporting window's sources.
#include "reports/ReportsWindow.h"

#include <QApplication>
#include <QPointer>

namespace kalto::reports {

// The window takes no clicks while it works; the controls come back as the
// work left them, and the focus where it was.
class frmReportsA::Working {
public:
    explicit Working(frmReportsA* window) : m_window(window)
    {
        if (m_window->m_working++ > 0)
            return;
        if (QWidget* focus = QApplication::focusWidget(); focus && m_window->isAncestorOf(focus))
            m_focus = focus;
        m_window->setEnabled(false);
    }
    ~Working()
    {
        if (!m_window || --m_window->m_working > 0)
            return;
        m_window->setEnabled(true);
        if (m_focus && m_focus->isVisible() && m_focus->isEnabled())
            m_focus->setFocus(Qt::OtherFocusReason);
    }
    Working(const Working&) = delete;
    Working& operator=(const Working&) = delete;

private:
    QPointer<frmReportsA> m_window;
    QPointer<QWidget> m_focus;
};

}  // namespace kalto::reports
