#pragma once
// Presses "&Return" on the validation tool whenever it comes up modally
// (after a project is opened or created), as a user does who has nothing to
// switch; tests of other windows then go on past it. It counts the showings,
// so a test can tell that the tool was shown. A tool that stays up all the
// same is closed after a bound, failing the test.

#include "support/ModalDialog.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kalto::test {

class ValidationToolCloser : public QObject {
public:
    ValidationToolCloser() { qApp->installEventFilter(this); }
    ~ValidationToolCloser() override { qApp->removeEventFilter(this); }

    // Off: the tool stays up for the test to drive.
    void setEnabled(bool enabled) { m_enabled = enabled; }
    int modalShowings() const { return m_showings; }
    // Showings under the busy pointer.
    int busyShowings() const { return m_busy; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->objectName() == u"frmValidation") {
            auto* tool = qobject_cast<QWidget*>(watched);
            if (tool && tool->isWindow() && tool->testAttribute(Qt::WA_ShowModal)) {
                ++m_showings;
                if (QApplication::overrideCursor())
                    ++m_busy;
                if (m_enabled) {
                    QPointer<QWidget> window(tool);
                    QTimer::singleShot(0, tool, [window] {
                        if (auto* back = window ? window->findChild<QAbstractButton*>(QStringLiteral("Command1")) : nullptr)
                            back->click();
                        if (window)
                            closeIfStillUp(window, QStringLiteral("the validation tool after its Return"));
                    });
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool m_enabled = true;
    int m_showings = 0;
    int m_busy = 0;
};

}  // namespace kalto::test
