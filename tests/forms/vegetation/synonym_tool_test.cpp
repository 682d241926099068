// The synonym tool as the vegetation form's "Synonym &Lookup" opens it: the
// six searches in their order (the first with hits wins), the markers and
// the bold caption, the hit navigation, the old codes, the life form's
// layers, pattern characters, and the rename mode's answer.

#include "veg_form_fixture.h"
#include "support/ModalDialog.h"

#include "forms/vegetation/SynonymTool.h"
#include "platform/ui/DataGrid.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "support/LayoutCheck.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// Two species with a name in common, one holding "50%" and one "50x" in its
// common name, one with an underscore; ZZOLD1 and ZZOLD2 both merged into
// XAAA.
class SynonymToolTest : public VegFormTest {
protected:
    void SetUp() override
    {
        VegFormTest::SetUp();
        if (HasFatalFailure())
            return;
        gSystemDatabase->execute(QStringLiteral(
            "INSERT INTO USysAllSpecs (Code, LatinName, CommonName, Lifeform, UserAdded) VALUES"
            " ('XAAA', 'Testia prima', 'sedge 50% wet', 12, 0),"
            " ('XBBB', 'Testia secunda xaaa', 'sedge 50x wet', 13, 0),"
            " ('XCCC', 'Quercus_x', 'oak', 3, 0)"));
        gSystemDatabase->execute(QStringLiteral(
            "INSERT INTO USysAllSpecsOLD (OldCode, NewCode, ScientificName, CommonName) VALUES"
            " ('ZZOLD1', 'XAAA', 'Oldia prima', NULL), ('ZZOLD2', 'XAAA', 'Oldia prima', 'old sedge')"));
    }

    // Types the text into the search box and presses Alt+S; the search has
    // run when it returns.
    static void searchFor(veg::frmSynonym* tool, const QString& text)
    {
        typeInto(tool->txtEnterName(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        // An access key presses the button for a moment before it clicks.
        EXPECT_TRUE(QTest::qWaitFor([tool] { return !tool->cmdSearch()->isDown(); }, kalto::test::kStateBoundMs));
    }
    static QString markers(veg::frmSynonym* tool)
    {
        QString out;
        for (int i = 10; i < 16; ++i)
            out += tool->Label1(i)->text().isEmpty() ? QStringLiteral("-") : tool->Label1(i)->text();
        return out;
    }
    static int boldCaption(veg::frmSynonym* tool)
    {
        int bold = -1;
        for (int i = 4; i < 10; ++i)
            if (tool->Label1(i)->font().bold())
                bold = bold < 0 ? i : 99;
        return bold;
    }
    static QString oldCodes(veg::frmSynonym* tool)
    {
        QStringList rows;
        const ui::DataGrid* g = tool->grdOldCodes();
        for (int r = 0; r < g->rows(); ++r)
            rows << g->cellText(r, 0) + u'/' + g->cellText(r, 1) + u'/' + g->cellText(r, 2);
        return rows.join(QStringLiteral(" | "));
    }
};

}  // namespace

TEST(SynonymPatterns, LifeFormLayersAndLikePatterns)
{
    const std::pair<const char*, const char*> layers[] = {
        {"12", "Herb"}, {"0", "Tree/Shrub, Herb, or Moss"}, {"3", "Tree/Shrub or Moss"},
        {"10", "Moss"}, {"13", "Other"}, {"", ""},
    };
    for (const auto& [lifeform, shown] : layers)
        EXPECT_EQ(str(veg::LifeformLayers(QString::fromLatin1(lifeform))), shown) << lifeform;
    // The user's * and ? are patterns; %, _ and the escape itself are plain characters.
    const std::pair<const char*, const char*> patterns[] = {
        {"PIN*CON", "%PIN%CON%"}, {"A?C", "%A_C%"}, {"50%", "%50\\%%"}, {"A_B", "%A\\_B%"}, {"A\\B", "%A\\\\B%"},
        {"[AB]", "%[AB]%"},
    };
    for (const auto& [text, pattern] : patterns)
        EXPECT_EQ(str(veg::SynonymLikePattern(QString::fromLatin1(text))), pattern) << text;
}

TEST_F(SynonymToolTest, SearchesInOrderAndShowsTheHitsFromTheVegetationForm)
{
    ASSERT_TRUE(openVeg());
    bool shown = false;
    whenModal<veg::frmSynonym>([&shown](veg::frmSynonym* tool) {
        shown = true;
        EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->txtEnterName()->hasFocus(); }, kalto::test::kStateBoundMs));
        EXPECT_EQ(str(tool->windowTitle()), "Synonym Tool");
        EXPECT_FALSE(tool->Frame1()->isVisible());
        EXPECT_FALSE(tool->cmdBtn(0)->isVisible());
        EXPECT_FALSE(tool->cmdSearch()->isEnabled());
        EXPECT_EQ(str(oldCodes(tool)), "(empty)/(empty)/(empty)");
        typeInto(tool->txtEnterName(), QStringLiteral("   "));
        EXPECT_FALSE(tool->cmdSearch()->isEnabled()) << "blanks are no search";

        struct Case {
            const char* text;
            const char* codes;  // the hits, in order
            const char* markers;
            int boldLabel;
            const char* navigator;
            const char* oldCodes;
        };
        const Case cases[] = {
            // An exact code wins although names hold it too.
            {"xaaa", "XAAA", "Y-----", 4, "   New Code 1 of 1", "ZZOLD1/Oldia prima/ | ZZOLD2/Oldia prima/old sedge"},
            // Two old codes of one species find it once.
            {"zzold2", "XAAA", "NY----", 5, "   New Code 1 of 1", "ZZOLD1/Oldia prima/ | ZZOLD2/Oldia prima/old sedge"},
            {"testia", "XAAA XBBB", "NNY---", 6, "   New Code 1 of 2", "ZZOLD1/Oldia prima/ | ZZOLD2/Oldia prima/old sedge"},
            {"tes*sec?nda", "XBBB", "NNY---", 6, "   New Code 1 of 1", "(none found)/(none found)/(none found)"},
            {"oldia", "XAAA", "NNNY--", 7, "   New Code 1 of 1", "ZZOLD1/Oldia prima/ | ZZOLD2/Oldia prima/old sedge"},
            // % and _ are the characters themselves.
            {"50%", "XAAA", "NNNNY-", 8, "   New Code 1 of 1", "ZZOLD1/Oldia prima/ | ZZOLD2/Oldia prima/old sedge"},
            // A quote is a character like any other.
            {"trapper's", "RHODCOL", "NNNNY-", 8, "   New Code 1 of 1", "LEDUGLA/Ledum glandulosum/trapper's tea"},
            {"S_X", "XCCC", "NNY---", 6, "   New Code 1 of 1", "(none found)/(none found)/(none found)"},
            {"old sedge", "XAAA", "NNNNNY", 9, "   New Code 1 of 1", "ZZOLD1/Oldia prima/ | ZZOLD2/Oldia prima/old sedge"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.text);
            ui::TestScript quiet;
            searchFor(tool, QString::fromLatin1(c.text));
            QStringList codes;
            for (int i = 0; i < tool->hitCount(); ++i) {
                tool->showHit(i);
                codes << tool->txtNewCode()->text();
            }
            tool->showHit(0);
            EXPECT_EQ(str(codes.join(u' ')), c.codes);
            EXPECT_EQ(str(markers(tool)), c.markers);
            EXPECT_EQ(boldCaption(tool), c.boldLabel);
            EXPECT_EQ(str(tool->Data1Caption()->text()), c.navigator);
            EXPECT_EQ(tool->Data1Button(2)->isEnabled(), tool->hitCount() != 1);
            EXPECT_EQ(str(oldCodes(tool)), c.oldCodes);
            EXPECT_TRUE(tool->Frame1()->isVisible());
            EXPECT_EQ(QApplication::focusWidget(), tool->txtNewCode());
        }
        EXPECT_EQ(str(tool->txtEnterName()->text()), "OLD SEDGE") << "searched in upper case";
        EXPECT_EQ(str(tool->txtScience()->text()), "Testia prima");
        EXPECT_EQ(str(tool->txtCommon()->text()), "sedge 50% wet");
        EXPECT_EQ(str(tool->txtLifeform()->text()), "12");
        EXPECT_EQ(str(tool->txtLayers()->text()), "Herb");

        // Stepping through two hits.
        searchFor(tool, QStringLiteral("testia"));
        QTest::mouseClick(tool->Data1Button(2), Qt::LeftButton);
        EXPECT_EQ(str(tool->Data1Caption()->text()), "   New Code 2 of 2");
        // The keyboard steps too: Tab reaches the navigator.
        tool->Data1Button(2)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), tool->Data1Button(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(str(tool->Data1Caption()->text()), "   New Code 1 of 2");
        QTest::mouseClick(tool->Data1Button(3), Qt::LeftButton);
        EXPECT_EQ(str(tool->txtNewCode()->text()), "XBBB");
        EXPECT_EQ(str(tool->txtLayers()->text()), "Other");
        EXPECT_TRUE(LayoutFits(tool));

        // The old codes cannot be changed.
        {
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK);
            typeCell(tool->grdOldCodes(), 0, 0, QStringLiteral("Q"));
            keyIn(Qt::Key_Tab);
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(str(script.shown()[0].title), "Read Only");
            EXPECT_TRUE(script.shown()[0].text.startsWith("The data in this table cannot be changed.\n\n"));
            keyIn(Qt::Key_Escape);
        }
        EXPECT_EQ(str(tool->grdOldCodes()->cellText(0, 0)), "(none found)");

        // Nothing found, also for a species a crew added to the list.
        for (const char* text : {"xyz", "PINUCON"}) {
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK);
            searchFor(tool, QString::fromLatin1(text));
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(str(script.shown()[0].text), "The text: \"" + QString::fromLatin1(text).toUpper().toStdString() +
                                                       "\", was not found as a new or old species code.  Please try a "
                                                       "different spelling.");
            EXPECT_EQ(str(script.shown()[0].title), "Not Found");
            EXPECT_EQ(str(markers(tool)), "NNNNNN");
            EXPECT_EQ(str(oldCodes(tool)), "(none found)/(none found)/(none found)");
            EXPECT_TRUE(tool->txtNewCode()->text().isEmpty());
        }
        QTest::keyClick(tool, Qt::Key_Escape);
    });
    click(veg->cmdLookup());
    EXPECT_TRUE(shown);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeModalWidget() == nullptr; }, kalto::test::kStateBoundMs));
}

TEST_F(SynonymToolTest, RenameModeAnswersWithTheAcceptedCodeOrNothing)
{
    struct Case {
        const char* code;
        const char* key;  // the button pressed; null: the window closed
        const char* answer;
    };
    const Case cases[] = {{"zzold1", "A", "XAAA"}, {"XAAA", "C", ""}, {"XAAA", nullptr, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key ? c.key : "closed");
        whenModal<veg::frmSynonym>([&c](veg::frmSynonym* tool) {
            EXPECT_TRUE(QTest::qWaitFor([tool] { return tool->hitCount() > 0 && tool->cmdBtn(0)->isEnabled(); }, kalto::test::kStateBoundMs));
            EXPECT_FALSE(tool->cmdSearch()->isVisible());
            EXPECT_FALSE(tool->txtEnterName()->isEnabled());
            EXPECT_EQ(str(markers(tool)), c.code[0] == 'z' ? "NY----" : "Y-----");
            // The tool is the active window once whenModal acts: its access keys are heard.
            if (c.key)
                QTest::keyClick(tool, c.key[0], Qt::AltModifier);
            else
                tool->close();
        });
        EXPECT_EQ(str(veg::LookUpSynonym(QString::fromLatin1(c.code))), c.answer);
    }
    // Found nothing: told, then closed at once without an answer.
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    EXPECT_TRUE(veg::LookUpSynonym(QStringLiteral("XYZ")).isEmpty());
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(str(script.shown()[0].title), "Not Found");
}
