#include "support/LongWorkWindow.h"

#include "platform/db/LongWork.h"
#include "platform/ui/LongWorkWindow.h"

#include <QPushButton>
#include <QTest>

namespace kalto::test {

ScriptedLongWorkWindow::ScriptedLongWorkWindow(int thresholdMs)
{
    db::setLongWorkThreshold(thresholdMs);
    db::setLongWorkWindow({[this] { ++shown; },
                           [this] {
                               ++pumped;
                               return answer();
                           },
                           [this] { ++hidden; },
                           {},
                           [this](const QString& topic) { said << topic; }});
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
    whenNextShown([](QWidget* window) { return qobject_cast<ui::LongWorkWindow*>(window) != nullptr; },
                  std::move(act), QStringLiteral("the wait window frmStatementWait"), boundMs);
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
