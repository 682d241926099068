// What the gate to a screen reader lets through, on small windows of the
// toolkit's own controls: the focus is said of the control that has the
// keys (or the one that stands for it), a box left says nothing of its
// selection going, and a box of the toolkit's own says only its button has
// the focus.

#include "platform/ui/ScreenReaderGate.h"
#include "platform/ui/Ui.h"
#include "support/AccessibleEvents.h"
#include "support/ModalDialog.h"
#include "ui_test_window.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::test;

namespace {

// A box, a group of two options and a list of two rows, the second current.
class SmallWindow : public QWidget {
public:
    SmallWindow()
    {
        setWindowTitle(QStringLiteral("Small"));
        auto* layout = new QVBoxLayout(this);
        box = new QLineEdit(QStringLiteral("Creek"), this);
        box->setAccessibleName(QStringLiteral("Location"));
        layout->addWidget(box);
        other = new QLineEdit(this);
        other->setAccessibleName(QStringLiteral("Surveyor"));
        layout->addWidget(other);
        group = new QGroupBox(QStringLiteral("Data Type"), this);
        auto* inside = new QVBoxLayout(group);
        for (const char* caption : {"Long Form", "Short Form"}) {
            auto* option = new QRadioButton(QString::fromLatin1(caption), group);
            inside->addWidget(option);
            options << option;
        }
        layout->addWidget(group);
        list = new QListWidget(this);
        list->setAccessibleName(QStringLiteral("Projects"));
        list->addItems({QStringLiteral("North"), QStringLiteral("Road")});
        list->setCurrentRow(1);
        layout->addWidget(list);
        showActive(this);
    }
    QLineEdit* box;
    QLineEdit* other;
    QGroupBox* group;
    QList<QRadioButton*> options;
    QListWidget* list;
};

// The keys given to a control that passes them on at once (a group of
// options to its first option): the reader is told of the option, not of
// the group the keys only passed through; a list is told of on its current
// row.
TEST(ScreenReaderGate, TheFocusIsSaidOfWhatHasTheKeys)
{
    SmallWindow w;
    w.box->setFocus(Qt::TabFocusReason);
    {
        SCOPED_TRACE("a group of options");
        AccessibleEvents heard;
        w.group->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), w.options.first());
        EXPECT_EQ(heard.lastFocus().object, w.options.first())
            << "last said: " << named(heard.lastFocus().object).toStdString() << " in "
            << heard.focusAndActivation().join(u'|').toStdString();
        for (const HeardEvent& e : heard.of(QAccessible::Focus))
            EXPECT_NE(e.object, w.group) << "the group was said to have the focus";
    }
    {
        SCOPED_TRACE("a list");
        AccessibleEvents heard;
        w.list->setFocus(Qt::TabFocusReason);
        const HeardEvent last = heard.lastFocus();
        EXPECT_EQ(last.object, w.list);
        EXPECT_EQ(last.name, QStringLiteral("Road")) << "the row with the keys is said, not the list alone: "
                                                     << heard.focusAndActivation().join(u'|').toStdString();
    }
}

// Tab out of a box whose value is selected: the reader hears the next box,
// nothing of the selection the box left lets go.
TEST(ScreenReaderGate, ABoxLeftSaysNothingOfItsSelectionGoing)
{
    SmallWindow w;
    w.box->setFocus(Qt::TabFocusReason);
    w.box->selectAll();
    AccessibleEvents heard;
    QTest::keyClick(w.box, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), w.other);
    for (const HeardEvent& e : heard.of(QAccessible::TextSelectionChanged))
        EXPECT_NE(e.object, w.box) << "the box left said its selection went";
    EXPECT_EQ(heard.lastFocus().object, w.other);
}

// A message box of the toolkit's own, shown: its button says it has the
// focus, and nothing else of it does (its row of buttons included).
TEST(ScreenReaderGate, AMessageBoxSaysOnlyItsButtonHasTheFocus)
{
    SmallWindow w;
    ui::ShownBox shown;
    shown.title = QStringLiteral("Kalto 5");
    shown.text = QStringLiteral("The plot was deleted.");
    const std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(shown, &w);
    AccessibleEvents heard;
    bool seen = false;
    whenModal<QMessageBox>([&](QMessageBox* up) {
        seen = true;
        QWidget* keys = QApplication::focusWidget();
        ASSERT_TRUE(qobject_cast<QPushButton*>(keys)) << named(keys).toStdString();
        QStringList claiming;
        for (QWidget* part : up->findChildren<QWidget*>()) {
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(part);
            if (iface && part->isVisible() && iface->state().focused)
                claiming << named(part);
        }
        EXPECT_EQ(claiming.join(u','), named(keys));
        up->accept();
    });
    box->exec();
    EXPECT_TRUE(seen);
}

}  // namespace
