#include "support/LongWorkWindow.h"

#include "platform/db/LongWork.h"
#include "platform/ui/LongWorkWindow.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace kalto::test {

namespace {

// Waits for the wait window's next showing, from an application-wide event
// filter. The act runs from the first round of the window's own events,
// while the work still waits on it: whatever the work's speed, the window is
// driven before the work goes on.
class LongWorkWatch : public QObject {
public:
    LongWorkWatch(std::function<void(QWidget*)> act, int boundMs) : m_act(std::move(act)), m_boundMs(boundMs)
    {
        qApp->installEventFilter(this);
        QTimer::singleShot(boundMs, this, [this] {
            if (m_shown)
                return;
            qApp->removeEventFilter(this);
            ADD_FAILURE() << "the wait window frmStatementWait did not come up within " << m_boundMs << " ms";
            deleteLater();
        });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_shown || event->type() != QEvent::Show)
            return QObject::eventFilter(watched, event);
        auto* window = qobject_cast<ui::LongWorkWindow*>(watched);
        if (!window)
            return QObject::eventFilter(watched, event);
        m_shown = true;
        qApp->removeEventFilter(this);
        const QPointer<QWidget> shown(window);
        QTimer::singleShot(0, window, [act = m_act, shown, bound = m_boundMs] {
            if (!shown)
                return;
            if (QApplication::activeWindow() != shown)
                QApplication::setActiveWindow(shown);
            act(shown);
            if (shown)
                closeIfStillUp(shown, QStringLiteral("the wait window frmStatementWait"), bound);
        });
        deleteLater();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void(QWidget*)> m_act;
    int m_boundMs;
    bool m_shown = false;
};

}  // namespace

ScriptedLongWorkWindow::ScriptedLongWorkWindow(int thresholdMs)
{
    db::setLongWorkThreshold(thresholdMs);
    db::setLongWorkWindow({[this] { ++shown; },
                           [this] {
                               ++pumped;
                               return answer();
                           },
                           [this] { ++hidden; }});
}

ScriptedLongWorkWindow::~ScriptedLongWorkWindow()
{
    db::setLongWorkWindow({});
    db::setLongWorkThreshold(db::kLongWorkThresholdMs);
}

LongWorkWindowInstalled::LongWorkWindowInstalled()
{
    ui::InstallLongWorkWindow();
    db::setLongWorkThreshold(0);
}

LongWorkWindowInstalled::~LongWorkWindowInstalled()
{
    ui::RemoveLongWorkWindow();
    db::setLongWorkThreshold(db::kLongWorkThresholdMs);
}

void whenLongWorkWindowUp(std::function<void(QWidget*)> act, int boundMs)
{
    new LongWorkWatch(std::move(act), boundMs);
}

void cancelLongWorkWhenUp(int boundMs)
{
    whenLongWorkWindowUp(
        [](QWidget* window) {
            QTest::mouseClick(static_cast<ui::LongWorkWindow*>(window)->cmdCancel(), Qt::LeftButton);
        },
        boundMs);
}

}  // namespace kalto::test
