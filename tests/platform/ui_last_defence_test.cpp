// The program's last line of defence: an engine error that escapes a
// handler, whichever way the user started it (mouse, access key, keyboard,
// a timer), is shown in plain words and the program goes on.
#include "platform/db/DbError.h"
#include "support/ModalDialog.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QPointer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <sqlite3.h>

using namespace kalto;

namespace {

const QString kReadOnlyMessage =
    QStringLiteral("The action could not be completed.\n\nThe database is read-only: changes cannot be saved.");

db::DbError readOnlyRefusal()
{
    return db::DbError(db::errNotUpdatable, QStringLiteral("attempt to write a readonly database"), SQLITE_READONLY,
                       QStringLiteral("UPDATE tblPlotData SET Elevation = ?"));
}

}  // namespace

TEST(LastDefence, EngineErrorEscapingAHandlerIsShownAndTheProgramGoesOn)
{
    ASSERT_NE(dynamic_cast<ui::Application*>(QCoreApplication::instance()), nullptr)
        << "the tests run under the program's own application object";
    QWidget window;
    window.resize(300, 200);
    auto* save = new QPushButton(QStringLiteral("&Save"), &window);
    auto* other = new QPushButton(QStringLiteral("&Other"), &window);
    other->move(0, 40);
    auto* box = new QLineEdit(&window);
    box->move(0, 80);
    int attempts = 0, others = 0;
    QObject::connect(save, &QPushButton::clicked, [&] {
        ++attempts;
        throw readOnlyRefusal();
    });
    QObject::connect(other, &QPushButton::clicked, [&] { ++others; });
    QObject::connect(box, &QLineEdit::editingFinished, [] { throw readOnlyRefusal(); });
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(kalto::test::activateWindow(&window));

    const std::pair<const char*, std::function<void()>> ways[] = {
        {"mouse", [&] { QTest::mouseClick(save, Qt::LeftButton); }},
        {"access key", [&] { QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier); }},
        {"space bar", [&] { save->setFocus(); QTest::keyClick(save, Qt::Key_Space); }},
        {"leaving a box", [&] { box->setFocus(); QTest::keyClicks(box, QStringLiteral("850")); QTest::keyClick(box, Qt::Key_Tab); }},
        {"timer", [&] {
             QTimer::singleShot(0, [] { throw readOnlyRefusal(); });
             QTest::qWait(20);
         }},
    };
    for (const auto& [way, act] : ways) {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        act();
        // A button's access key clicks it a moment later.
        (void)QTest::qWaitFor([&] { return !script.shown().empty(); }, kalto::test::kStateBoundMs);
        ASSERT_EQ(script.shown().size(), 1u) << way;
        EXPECT_EQ(script.shown()[0].text, kReadOnlyMessage) << way;
        EXPECT_EQ(script.shown()[0].icon, ui::vbExclamation) << way;
        // Still working: the window takes the next click.
        const int before = others;
        QTest::mouseClick(other, Qt::LeftButton);
        EXPECT_EQ(others, before + 1) << way;
    }
    EXPECT_EQ(attempts, 3);
}

// A window closed while one of its handlers runs an event loop of its own
// (a box up over it), by a button of its own pressed meanwhile, goes only
// once that handler has returned: the handler finds the window as it left
// it. A button of a window behind a modal one takes no press through the
// accessibility bus; the modal window's own buttons do.
TEST(LastDefence, NoWindowGoesFromUnderItsOwnWorkAndNoneBehindAModalOneTakesAPress)
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    auto* work = new QPushButton(QStringLiteral("&Work"), window);
    auto* close = new QPushButton(QStringLiteral("&Close"), window);
    close->move(0, 40);
    QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
    const QPointer<QWidget> guard(window);
    const auto press = [](QAbstractButton* button) {
        QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
            QAccessibleActionInterface::pressAction());
    };
    bool aliveAfterItsLoop = false, closedMeanwhile = false, boxPressed = false, pressedBehindTheBox = false;
    QObject::connect(work, &QPushButton::clicked, window, [&] {
        // A box up over the window: a press of the window's own Close lands
        // while it is up, and is not taken.
        QDialog box(window);
        box.setWindowModality(Qt::ApplicationModal);
        auto* ok = new QPushButton(QStringLiteral("OK"), &box);
        QObject::connect(ok, &QPushButton::clicked, &box, [&] {
            boxPressed = true;
            box.accept();
        });
        const QMetaObject::Connection behind =
            QObject::connect(close, &QPushButton::clicked, &box, [&] { pressedBehindTheBox = true; });
        QTimer::singleShot(20, &box, [&] { press(close); });
        QTimer::singleShot(300, &box, [&] { press(ok); });
        box.exec();
        QObject::disconnect(behind);
        // Without a box: closed by its own Close in a loop of the handler's own.
        QEventLoop loop;
        QTimer::singleShot(0, &loop, [&] { close->click(); });
        QTimer::singleShot(200, &loop, &QEventLoop::quit);
        loop.exec();
        closedMeanwhile = guard && !guard->isVisible();
        aliveAfterItsLoop = bool(guard);
    });
    window->show();
    ASSERT_TRUE(test::waitExposed(window));
    QTest::mouseClick(work, Qt::LeftButton);
    EXPECT_TRUE(boxPressed) << "the box's own button took its press";
    EXPECT_FALSE(pressedBehindTheBox) << "the window behind the box took no press";
    EXPECT_TRUE(closedMeanwhile);
    EXPECT_TRUE(aliveAfterItsLoop) << "the window was there when its handler came back";
    EXPECT_TRUE(test::waitFor([&] { return guard.isNull(); }, QStringLiteral("the window to go after its handler")));
}
