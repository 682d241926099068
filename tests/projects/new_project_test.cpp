// The new-project dialog, driven like a user.
#include "platform/registry/Registry.h"
#include "support/ModalDialog.h"
#include "platform/ui/Ui.h"
#include "projects/NewProjectDialog.h"
#include "shell/Globals.h"
#include "support/LayoutCheck.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::registry;

namespace {

struct Dialog {
    Dialog()
    {
        form.show();
        form.activateWindow();
        EXPECT_TRUE(kalto::test::activateWindow(&form));
    }
    template <typename T> T* get(const QString& name) { return ui::findControl<T>(&form, name); }
    QLineEdit* name() { return get<QLineEdit>("Text1"); }
    QRadioButton* option(int i) { return get<QRadioButton>(ui::controlName("Option1", i)); }
    QCheckBox* stem() { return get<QCheckBox>("Check1"); }
    void type(const QString& text)
    {
        name()->setFocus();
        QTest::keyClicks(name(), text);
    }
    void clickContinue() { QTest::mouseClick(get<QPushButton>("Command1"), Qt::LeftButton); }
    frmNewProject form;
};

class NewProject : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegistryCreateKey(kKaltoKey);
        RegistryWrite(kKaltoKey, "Project", "", kRegSz);
        gCurrentProjectName = "previous";
        gCurrentProjectType = 0;
        gStemAnalysis = true;
    }
};

}  // namespace

TEST_F(NewProject, StoredTypePreselectsTheOption)
{
    const struct { const char* stored; int type; bool stemVisible; } cases[] = {
        {"1", 1, true}, {"0", 0, false}, {"", -1, false}, {"7", -1, false}};
    for (const auto& c : cases) {
        RegistryWrite(kKaltoKey, "Project", c.stored, kRegSz);
        Dialog d;
        EXPECT_EQ(d.form.chosenType(), c.type) << c.stored;
        EXPECT_EQ(d.stem()->isVisible(), c.stemVisible) << c.stored;
        EXPECT_FALSE(d.stem()->isChecked());
    }
}

TEST_F(NewProject, ContinueHandsOverNameTypeAndStemAnalysis)
{
    Dialog d;
    d.type("Plots (2004)");
    QTest::mouseClick(d.option(1), Qt::LeftButton);
    EXPECT_EQ(RegistryRead(kKaltoKey, "Project"), "1");
    QTest::mouseClick(d.stem(), Qt::LeftButton);
    d.clickContinue();
    EXPECT_EQ(d.form.result(), QDialog::Accepted);
    EXPECT_EQ(gCurrentProjectName, "Plots (2004)");
    EXPECT_EQ(gCurrentProjectType, 1);
    EXPECT_TRUE(gStemAnalysis);
}

TEST_F(NewProject, StemAnalysisIsNotCarriedToAnOrdinaryProject)
{
    Dialog d;
    d.type("P");
    QTest::mouseClick(d.option(1), Qt::LeftButton);
    QTest::mouseClick(d.stem(), Qt::LeftButton);
    QTest::mouseClick(d.option(0), Qt::LeftButton);
    EXPECT_FALSE(d.stem()->isVisible());
    d.clickContinue();
    EXPECT_EQ(gCurrentProjectType, 0);
    EXPECT_FALSE(gStemAnalysis);
}

TEST_F(NewProject, RefusalsKeepTheDialogOpen)
{
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    Dialog d;
    d.clickContinue();  // no name
    d.type(QString(20, 'a'));
    d.clickContinue();  // no type
    QTest::mouseClick(d.option(0), Qt::LeftButton);
    d.name()->setFocus();
    QTest::keyClick(d.name(), Qt::Key_End);  // after the selected text
    QTest::keyClick(d.name(), Qt::Key_B);  // 21 characters
    QTest::keyClick(d.name(), Qt::Key_Tab);  // refused on leaving the box
    EXPECT_TRUE(d.name()->hasFocus());
    QTest::keyClick(d.name(), Qt::Key_Return);  // Enter reaches Continue directly
    ASSERT_EQ(script.shown().size(), 4u);
    EXPECT_EQ(script.shown()[0].text, "Please enter a Project Name before continuing.");
    EXPECT_EQ(script.shown()[1].text, "Please choose a Project Type before continuing.");
    EXPECT_EQ(script.shown()[2].text, "Please limit your Project Name to 20 characters.");
    EXPECT_EQ(script.shown()[3].text, "Please limit your Project Name to 20 characters.");
    EXPECT_TRUE(d.form.isVisible());
    EXPECT_EQ(gCurrentProjectName, "previous");

    QTest::keyClick(d.name(), Qt::Key_Backspace);  // exactly 20 passes
    QTest::keyClick(d.name(), Qt::Key_Return);
    EXPECT_EQ(gCurrentProjectName, QString(20, 'a'));
}

TEST_F(NewProject, CancelEmptiesTheNameAndKeepsTheType)
{
    {
        Dialog d;
        d.type("X");
        QTest::mouseClick(d.option(1), Qt::LeftButton);
        QTest::mouseClick(d.get<QPushButton>("Command2"), Qt::LeftButton);
        EXPECT_EQ(d.form.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(gCurrentProjectName.isEmpty());
    EXPECT_EQ(gCurrentProjectType, 0);
    EXPECT_EQ(RegistryRead(kKaltoKey, "Project"), "1");
}

// Cancel cancels whatever the name box holds: no check of the box runs on
// the way to the button. Enter with a long name and no type says one thing.
TEST_F(NewProject, CancelNeverChecksAndOneKeyGivesOneMessage)
{
    {
        ui::TestScript script;
        Dialog d;
        d.type(QString(38, 'x'));
        QTest::mouseClick(d.get<QPushButton>("Command2"), Qt::LeftButton);
        EXPECT_TRUE(script.shown().empty()) << script.shown().front().text.toStdString();
        EXPECT_FALSE(d.form.isVisible());
        EXPECT_EQ(d.form.result(), QDialog::Rejected);
    }
    EXPECT_TRUE(gCurrentProjectName.isEmpty());
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        Dialog d;
        d.type(QString(25, 'y'));
        QTest::keyClick(d.name(), Qt::Key_Return);
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, "Please limit your Project Name to 20 characters.");
        EXPECT_TRUE(d.form.isVisible());
    }
}

// Both looks of the dialog fit; Tab runs name, types (one stop, the arrows
// choose), Stem Analysis, then the buttons; Alt+O and Alt+C press
// "C&ontinue" and "&Cancel".
TEST_F(NewProject, FitsTabsInLayoutOrderAndAnswersItsAccessKeys)
{
    for (const char* stored : {"0", "1"}) {
        SCOPED_TRACE(stored);
        RegistryWrite(kKaltoKey, "Project", stored, kRegSz);
        Dialog d;
        EXPECT_TRUE(test::LayoutFits(&d.form));
    }
    RegistryWrite(kKaltoKey, "Project", "1", kRegSz);
    Dialog d;
    const QStringList order = {"Text1", "Option1(0)", "Check1", "Command1", "Command2", "Text1"};
    d.name()->setFocus(Qt::TabFocusReason);
    QStringList visited;
    for (qsizetype i = 0; i < order.size(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited.join(u' ').toStdString(), order.join(u' ').toStdString());

    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return script.shown().size() == 1; }, kalto::test::kStateBoundMs));
    EXPECT_EQ(script.shown()[0].text, "Please enter a Project Name before continuing.");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.form.result() == QDialog::Rejected && !d.form.isVisible(); }, kalto::test::kStateBoundMs));
}
