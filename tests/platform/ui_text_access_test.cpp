// The keys arriving in a box: what a screen reader hears of it comes in the
// order it can follow, the focus first.
#include "platform/ui/DateBox.h"
#include "platform/ui/TextAccess.h"
#include "support/AccessibleEvents.h"
#include "support/ModalDialog.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using kalto::test::AccessibleEvents;
namespace ui = kalto::ui;

namespace {

// Fills a box with `text` as the keys arrive in it, as a form's focus
// handler may.
class FillOnFocus : public QObject {
public:
    FillOnFocus(QLineEdit* box, QString text) : QObject(box), m_text(std::move(text)) { box->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn)
            static_cast<QLineEdit*>(watched)->setText(m_text);
        return false;
    }

private:
    QString m_text;
};

}  // namespace

// A box the program emptied (moving to a plot with nothing in it) before
// the keys ever reached it left its caret where the old value ended; a
// box may be filled as the keys arrive; Tab selects the value a box holds.
// Tab into each: nothing is said of its caret, text or selection before
// its focus, and once there its value is read.
TEST(TextAccess, TheKeysArrivingInABoxAreSaidBeforeItsCaret)
{
    ui::exposeTextsToAccessibility();
    const auto emptied = [](QLineEdit* box, const QString& old) {
        box->setText(old);
        box->setText(QString());
        box->setText(old);
        box->setText(QString());
    };
    const struct {
        const char* how;
        std::function<QLineEdit*()> make;
        std::function<void(QLineEdit*)> prepare;  // shown, the keys elsewhere
        QString value;                             // read once the keys are there
    } cases[] = {
        {"a box emptied by the program", [] { return new QLineEdit; },
         [&](QLineEdit* box) { emptied(box, QStringLiteral("12")); }, QString()},
        {"a date emptied by the program", []() -> QLineEdit* { return new ui::DateBox; },
         [&](QLineEdit* box) { emptied(box, QStringLiteral("07/15/2026")); }, QString()},
        {"a box filled as the keys arrive",
         [] {
             auto* box = new QLineEdit;
             new FillOnFocus(box, QStringLiteral("P2"));
             return box;
         },
         [](QLineEdit*) {}, QStringLiteral("P2")},
        // Tab selects a value: its selection is not heard before the box.
        {"a box holding a value", [] { return new QLineEdit; },
         [](QLineEdit* box) { box->setText(QStringLiteral("07/15/2026")); }, QStringLiteral("07/15/2026")},
        {"a box holding one character", [] { return new QLineEdit; },
         [](QLineEdit* box) { box->setText(QStringLiteral("4")); }, QStringLiteral("4")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        layout->addWidget(before);
        QLineEdit* target = c.make();
        target->setAccessibleName(QString::fromLatin1(c.how));
        layout->addWidget(target);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(kalto::test::activateWindow(&window));
        before->setFocus(Qt::OtherFocusReason);
        c.prepare(target);
        QApplication::processEvents();
        AccessibleEvents heard;
        QTest::keyClick(before, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), target);
        QApplication::processEvents();
        EXPECT_EQ(heard.caretBeforeFocus().join(u',').toStdString(), "");
        EXPECT_EQ(heard.lastFocus().object, target);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(target);
        ASSERT_NE(iface->textInterface(), nullptr) << "once there, its text is on the bus";
        EXPECT_EQ(iface->textInterface()->text(0, iface->textInterface()->characterCount()), c.value);
    }
}
