// A Paste Form with nothing to paste: the copy was closed with the paste
// window, or the last copy found nothing. It says so, asks nothing and
// writes nothing; and the Utilities menu follows the form in front through
// copies and pastes.

#include "copy_paste_fixture.h"

#include "forms/PlotForm.h"

#include <QAction>
#include <QPushButton>

using namespace kalto;
using namespace kalto::test;

namespace {

struct FormCase {
    const char* formName;
    QPushButton* (MdiForm::*button)() const;
    const char* column;  // a column of the form's data on the plot row; none: a list of its own
};

const FormCase kForms[] = {
    {"frmSite1", &MdiForm::cmdSite, "SiteSurveyor"},
    {"frmSoil", &MdiForm::cmdSoil, "SoilSurveyor"},
    {"frmMensuration", &MdiForm::cmdMensuration, "MensurationSurveyor"},
    {"frmWild1998", &MdiForm::cmdWildlifeHabitat, nullptr},
};

class NothingToPaste : public CopyPasteTest {
protected:
    // S1 and T1 hold data of every form of the table; E1 none.
    void fill()
    {
        for (const FormCase& c : kForms) {
            if (!c.column)
                continue;
            setPlot("S1", QString::fromLatin1(c.column), "Ann");
            setPlot("T1", QString::fromLatin1(c.column), "Tom");
        }
        for (const char* number : {"S1", "T1"})
            rows("INSERT INTO tblWildlifeHabitatList (PlotID, WildlifeSpecies) VALUES (?, 'M-URAM')", {plot(number)});
    }
    PlotForm* openForm(const FormCase& c) { return open((w->*c.button)(), QString::fromLatin1(c.formName)); }
};

TEST_F(NothingToPaste, AfterCloseThePasteFormIsGreyAndTheTargetKeepsItsData)
{
    fill();
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.formName);
        PlotForm* form = openForm(c);
        ASSERT_NE(form, nullptr);
        copy(form);
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(form->cmdPaste()->isEnabled()) << "the copy offers its paste";
        click(window()->cmdClose());
        EXPECT_EQ(window(), nullptr);
        EXPECT_FALSE(form->cmdPaste()->isEnabled()) << "the copy went with the window";
        EXPECT_FALSE(w->mnuPaste()->isEnabled());
        find(form, "T1");
        const QString before = snapshot("T1");
        EXPECT_TRUE(pressWith(form->cmdPaste(), {}).empty()) << "a grey button asks nothing";
        EXPECT_EQ(snapshot("T1"), before);
    }
}

TEST_F(NothingToPaste, AnEmptyCopySaysSoAtEitherPasteAndAsksNothing)
{
    fill();
    const QString nothing = QStringLiteral("There is nothing to paste: the last \"Copy Form\" found nothing to copy on its "
                                           "plot. Nothing was pasted.");
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.formName);
        PlotForm* form = openForm(c);
        ASSERT_NE(form, nullptr);
        find(form, "S1");
        copy(form);
        ASSERT_TRUE(form->cmdPaste()->isEnabled());
        find(form, "E1");
        copy(form);
        ASSERT_NE(window(), nullptr);
        ASSERT_TRUE(listed().isEmpty()) << "the open window is left empty";
        ASSERT_TRUE(form->cmdPaste()->isEnabled()) << "an empty copy leaves the button as it was";

        find(form, "T1");
        const QString before = snapshot("T1");
        std::vector<ui::ShownBox> shown = pasteOnForm(form, {ui::vbOK});
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_FALSE(isOverwriteQuestion(shown[0])) << "T1 holds data, but nothing would overwrite it";
        EXPECT_EQ(shown[0].text, nothing);
        EXPECT_EQ(shown[0].title, "Paste Form");
        EXPECT_EQ(shown[0].buttons, ui::vbOKOnly);
        EXPECT_FALSE(form->cmdPaste()->isEnabled());
        EXPECT_EQ(snapshot("T1"), before);

        shown = pasteInWindow({ui::vbOK});
        ASSERT_EQ(shown.size(), 1u) << "the window's own \"Paste\" alike";
        EXPECT_EQ(shown[0].text, nothing);
        EXPECT_EQ(snapshot("T1"), before);
        copypaste::UnloadPasteWindow();
    }
}

// The site form keeps the menu on, also when it comes after a form that
// keeps it off, with a copy and its paste window on the way.
TEST_F(NothingToPaste, TheUtilitiesMenuFollowsTheFormInFront)
{
    fill();
    QAction* utilities = w->mnuUtilities();
    PlotForm* site = open(w->cmdSite(), "frmSite1");
    ASSERT_NE(site, nullptr);
    EXPECT_TRUE(utilities->isEnabled()) << "on the site form";
    for (const FormCase& c : kForms) {
        if (QString::fromLatin1(c.formName) == u"frmSite1")
            continue;
        SCOPED_TRACE(c.formName);
        PlotForm* other = open(site->switchButton(c.formName), c.formName);
        ASSERT_NE(other, nullptr);
        EXPECT_FALSE(utilities->isEnabled()) << "off on the " << c.formName;
        copy(other);
        find(other, "E1");
        EXPECT_TRUE(pasteInWindow().empty());
        copypaste::UnloadPasteWindow();
        open(other->switchButton("frmSite1"), "frmSite1");
        EXPECT_TRUE(utilities->isEnabled()) << "on again with the site form in front";
        find(site, "S1");
        copy(site);
        ASSERT_NE(window(), nullptr);
        click(window()->cmdClose());
        EXPECT_TRUE(utilities->isEnabled()) << "and after its paste window has gone";
    }
}

}  // namespace
