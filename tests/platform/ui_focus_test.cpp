// Focus as the forms see it, and refusing an entry by sending the focus back:
// the refusal must land, must not loop, and the control the user was going
// to must not run its own leave check in between.

#include "platform/ui/Focus.h"
#include "support/ModalDialog.h"
#include "platform/ui/Ui.h"
#include "ui_test_window.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace ui = kalto::ui;
using kalto::test::joined;

namespace {

class FocusForm : public QWidget {
public:
    FocusForm()
    {
        auto* layout = new QVBoxLayout(this);
        for (const char* name : {"a", "b", "c"}) {
            auto* box = new QLineEdit(this);
            box->setObjectName(QString::fromLatin1(name));
            layout->addWidget(box);
            auto* watcher = new ui::FocusWatcher(box);
            QObject::connect(watcher, &ui::FocusWatcher::gotFocus, this, [this, box] {
                log << box->objectName() + QStringLiteral(" got");
            });
            QObject::connect(watcher, &ui::FocusWatcher::lostFocus, this, [this, box] {
                log << box->objectName() + QStringLiteral(" lost");
                if (auto it = onLost.find(box->objectName()); it != onLost.end())
                    it->second(box);
            });
            boxes << box;
        }
        kalto::test::showActive(this);
    }
    QLineEdit* box(int i) const { return boxes[i]; }
    QStringList log;
    std::map<QString, std::function<void(QLineEdit*)>> onLost;
    QList<QLineEdit*> boxes;
};

TEST(UiFocus, GotAndLostFollowTheUserBetweenControls)
{
    FocusForm form;
    form.box(0)->setFocus();
    QTest::keyClick(form.box(0), Qt::Key_Tab);
    QTest::keyClick(form.box(1), Qt::Key_Tab);
    EXPECT_EQ(joined(form.log), joined(QStringList({"a got", "a lost", "b got", "b lost", "c got"})));
}

// A box that refuses its entry gets the focus back; the box the user went to
// hears nothing, so its own check (which would refuse as well) never runs.
TEST(UiFocus, RefusalSendsTheFocusBackAndTheTargetHearsNothing)
{
    FocusForm form;
    const auto refuse = [](QLineEdit* box) { ui::refuseFocus(box); };
    form.onLost["a"] = refuse;
    form.onLost["b"] = refuse;  // b would send the focus back to itself
    form.box(0)->setFocus();
    form.log.clear();

    QTest::keyClick(form.box(0), Qt::Key_Tab);

    EXPECT_EQ(QApplication::focusWidget(), form.box(0));
    EXPECT_EQ(joined(form.log), joined(QStringList({"a lost", "a got"})));
    EXPECT_FALSE(ui::refusingFocus());

    // Each further attempt refuses once: no ping-pong between a and b.
    form.log.clear();
    form.box(2)->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), form.box(0));
    EXPECT_EQ(joined(form.log), joined(QStringList({"a lost", "a got"})));
}

// The usual form: a message box, then the focus back. The box takes the focus
// to another window and back; that is no second loss.
TEST(UiFocus, RefusalAfterAMessageBoxLandsOnce)
{
    FocusForm form;
    int boxes = 0;
    form.onLost["a"] = [&](QLineEdit* box) {
        ++boxes;
        ui::MsgBox(QStringLiteral("Entry must be numeric."));
        ui::refuseFocus(box);
    };
    form.box(0)->setFocus();
    form.log.clear();
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClick(form.box(0), Qt::Key_Tab);
    }
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(QApplication::focusWidget(), form.box(0));
    EXPECT_EQ(joined(form.log), joined(QStringList({"a lost", "a got"})));
}

TEST(UiFocus, AnotherWindowTakingTheFocusIsNoLoss)
{
    FocusForm form;
    form.box(1)->setFocus();
    form.log.clear();
    QWidget dialog;
    auto* field = new QLineEdit(&dialog);
    kalto::test::showActive(&dialog);
    field->setFocus();
    dialog.hide();
    QApplication::setActiveWindow(&form);
    EXPECT_EQ(QApplication::focusWidget(), form.box(1));
    EXPECT_TRUE(form.log.isEmpty()) << form.log.join(", ").toStdString();
}

// Without a window manager nothing hands the keyboard back when a modal
// window closes: the program must, or the next box left is never saved.
TEST(UiFocus, ClosingAModalWindowHandsTheKeyboardBack)
{
    FocusForm form;
    form.box(0)->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == form.box(0); }, kalto::test::kStateBoundMs));
    QDialog tool(&form);
    auto* field = new QLineEdit(&tool);
    QTimer::singleShot(0, &tool, [&] {
        QApplication::setActiveWindow(&tool);
        field->setFocus();
        tool.accept();
    });
    tool.exec();
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == &form; }, kalto::test::kStateBoundMs));
    form.log.clear();
    QTest::keyClick(form.box(0), Qt::Key_Tab);
    EXPECT_EQ(joined(form.log), joined(QStringList({"a lost", "b got"})));
}

// Outside a focus change a refusal is a plain move of the focus.
TEST(UiFocus, RefusalFromAButtonMovesTheFocusAtOnce)
{
    FocusForm form;
    form.box(2)->setFocus();
    form.log.clear();
    ui::refuseFocus(form.box(1));
    EXPECT_EQ(QApplication::focusWidget(), form.box(1));
    EXPECT_EQ(joined(form.log), joined(QStringList({"c lost", "b got"})));
}

}  // namespace
