// What the user typed in a data form stays theirs when another window is
// put over the form. The Utilities menu's tools first store the entry of the
// form in front, or refuse it as moving to another form does, the form
// staying in front with the entry.
//
// A form left behind another window with its entry unchecked all the same
// (a window the program puts over the form by itself) is checked at every
// way of leaving: the entry goes into the plot the form shows, or it is
// named in the one question, and going back brings the form to the front
// with the entry and the focus in its box, the tool giving way. Leaving the
// project for another database or for the project manager stops at such a
// refusal the same way. The desktop's end names it on standard error (the
// ending tests' table).
//
// Opening a menu runs no check: File > Exit by keys reaches the question as
// the mouse does.
#include "app/ProgramOnNorth.h"
#include "forms/site/SiteForm.h"
#include "platform/ui/DateBox.h"
#include "shell/Program.h"
#include "support/CoveredForm.h"
#include "support/UserLeaving.h"
#include "tools/TableEntryTool.h"

#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace kalto::test {

namespace {

// An entry typed on the Site form of plot N2: its box, what is typed, the
// form's own refusal with the answer that keeps the entry (none: the entry
// is valid), what the question names, and its field as stored before.
struct SiteEntry {
    const char* name;
    QLineEdit* (*box)(site::SiteForm*);
    const char* typed;
    const char* ownTitle;
    int ownAnswer;
    const char* field;
    const char* before;
};

QLineEdit* elevation(site::SiteForm* site) { return site->Text1(19); }
QLineEdit* aspect(site::SiteForm* site) { return site->Text1(21); }
QLineEdit* siteDate(site::SiteForm* site) { return site->MaskEdBox1(); }

const std::vector<SiteEntry>& siteEntries()
{
    static const std::vector<SiteEntry> all = {
        {"Valid", elevation, "1300", nullptr, 0, "Elevation", "1200"},
        {"OutOfRange", aspect, "500", "Invalid Data Entry", ui::vbOK, "Aspect", "(null)"},
        {"NoDate", siteDate, "31/31/2026", "Date Problem", ui::vbNo, "Date", "(null)"},
    };
    return all;
}

std::string entryName(std::size_t index) { return siteEntries()[index].name; }

}  // namespace

// Project North with the plots N1 (elevation 1100) and N2 (1200).
class CoveredSiteForm : public ProgramOnNorth {
protected:
    void SetUp() override
    {
        ProgramOnNorth::SetUp();
        if (HasFatalFailure())
            return;
        const db::DatabasePtr db = db::Database::open(path);
        addPlot(*db, db->scalar(QStringLiteral("SELECT ProjectID FROM tblProjectManager")).toLongLong(),
                QStringLiteral("N2"), false);
        db->execute(QStringLiteral("UPDATE tblPlotData SET Elevation = 1100 WHERE PlotNumber = 'N1'"));
        db->execute(QStringLiteral("UPDATE tblPlotData SET Elevation = 1200 WHERE PlotNumber = 'N2'"));
    }

    // The Site form on N2, the entry typed in its box, which keeps the focus.
    site::SiteForm* typeOnSite(const SiteEntry& entry)
    {
        site::SiteForm* site = openSiteForm(*main);
        if (!site)
            return nullptr;
        QTest::mouseClick(site->cmdMoveNext(), Qt::LeftButton);
        EXPECT_EQ(site->Text1(23)->text(), "N2");
        typeInto(entry.box(site), QString::fromLatin1(entry.typed));
        return site;
    }

    // The same, the form then left behind the Table Entry Tool with the
    // entry unchecked.
    site::SiteForm* typeUnderTheTool(const SiteEntry& entry)
    {
        site::SiteForm* site = typeOnSite(entry);
        if (!site)
            return nullptr;
        if (!putToolOverTheForm(*main)) {
            ADD_FAILURE() << "the tool is in front";
            return nullptr;
        }
        EXPECT_EQ(stored(entry), entry.before) << "nothing was checked as the tool came";
        return site;
    }

    // "Utilities", then the item, with the mouse.
    void chooseFromUtilities(QAction* item)
    {
        QMenuBar* bar = main->menuBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main->mnuUtilities()).center());
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!waitFor([&menu] { return (menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr; },
                     QStringLiteral("the Utilities menu open"), kStateBoundMs))
            return;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    }

    QString stored(const SiteEntry& entry, const QString& plot = QStringLiteral("N2")) const
    {
        return db::Database::open(path)
            ->scalar(QStringLiteral("SELECT IFNULL(CAST(\"%1\" AS TEXT), '(null)') FROM tblPlotData WHERE PlotNumber = ?")
                         .arg(QString::fromLatin1(entry.field)),
                     {plot})
            .toString();
    }

    // The form in front with the entry in its box and the focus in it, the
    // tool gone from the screen, nothing stored.
    void expectBackOnTheEntry(site::SiteForm* site, const SiteEntry& entry)
    {
        EXPECT_TRUE(site->isVisible());
        EXPECT_EQ(main->mdiArea()->currentSubWindow(), site->subWindow()) << "the form is in front";
        EXPECT_FALSE(main->Picture(1)->isVisible()) << "the main menu does not cover it";
        const tools::frmTable* tool = tools::LoadedTableEntryTool();
        EXPECT_TRUE(!tool || !tool->isVisible()) << "the tool gave way";
        EXPECT_EQ(entry.box(site)->text(), QString::fromLatin1(entry.typed)) << "the entry is still there";
        EXPECT_TRUE(focusIn(entry.box(site))) << "with the focus in its box";
        EXPECT_EQ(stored(entry), entry.before);
    }
};

// The tool chosen from the Utilities menu with the mouse over an entry
// being typed: stored first, or refused with the form kept in front.
class ToolOverAnEntry : public CoveredSiteForm, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(ToolOverAnEntry, IsOpenedOnlyOnceTheEntryIsIn)
{
    const SiteEntry& entry = siteEntries()[GetParam()];
    ASSERT_NO_FATAL_FAILURE(openNorth());
    site::SiteForm* site = typeOnSite(entry);
    ASSERT_NE(site, nullptr);
    {
        ui::TestScript script;
        if (entry.ownTitle)
            script.answerMsgBox(entry.ownAnswer);
        chooseFromUtilities(main->mnuTableEntryTool());
        EXPECT_EQ(script.failures(), 0);
        EXPECT_EQ(script.pendingAnswers(), 0);
        if (entry.ownTitle && !script.shown().empty()) {
            EXPECT_EQ(script.shown().front().title, QString::fromLatin1(entry.ownTitle)) << "the form's own refusal";
        }
    }
    const tools::frmTable* tool = tools::LoadedTableEntryTool();
    if (!entry.ownTitle) {
        EXPECT_TRUE(tool && tool->isVisible()) << "the tool is up";
        EXPECT_EQ(stored(entry), QString::fromLatin1(entry.typed)) << "stored before the tool came";
        EXPECT_EQ(stored(entry, QStringLiteral("N1")), entry.field == QStringLiteral("Elevation") ? "1100" : "(null)")
            << "into the plot the form shows";
        return;
    }
    expectBackOnTheEntry(site, entry);
}

INSTANTIATE_TEST_SUITE_P(Entries, ToolOverAnEntry, ::testing::Range<std::size_t>(0, siteEntries().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return entryName(info.param); });

// Each of the user's ways of leaving the program with the entry under the tool.
class LeavingWithAnEntryUnderTheTool : public CoveredSiteForm,
                                       public ::testing::WithParamInterface<std::tuple<std::size_t, UserWay>> {};

TEST_P(LeavingWithAnEntryUnderTheTool, StoresItOrNamesItAndGoesBackToIt)
{
    const SiteEntry& entry = siteEntries()[std::get<0>(GetParam())];
    const UserWay way = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(openNorth());
    site::SiteForm* site = typeUnderTheTool(entry);
    ASSERT_NE(site, nullptr);

    if (!entry.ownTitle) {
        ui::TestScript quiet;
        EXPECT_TRUE(leaveBy(*main, way));
        EXPECT_TRUE(quiet.shown().empty()) << "nothing to ask";
        EXPECT_EQ(stored(entry), QString::fromLatin1(entry.typed)) << "the entry went in";
        EXPECT_EQ(stored(entry, QStringLiteral("N1")), "1100") << "into the plot the form shows";
        return;
    }

    const auto leave = [&](int question) {
        ui::TestScript script;
        script.answerMsgBox(entry.ownAnswer).answerMsgBox(question);
        const bool ended = leaveBy(*main, way);
        EXPECT_EQ(script.failures(), 0);
        const std::vector<ui::ShownBox>& shown = script.shown();
        EXPECT_EQ(shown.size(), 2u) << "the form's own refusal, then the question";
        if (shown.size() == 2u) {
            EXPECT_EQ(shown[0].title, QString::fromLatin1(entry.ownTitle));
            EXPECT_EQ(shown[1].title, kLeavingTitle);
            EXPECT_TRUE(shown[1].text.contains(QStringLiteral("plot N2"))
                        && shown[1].text.contains(QStringLiteral("= ") + QString::fromLatin1(entry.typed)))
                << shown[1].text.toStdString();
            EXPECT_EQ(shown[1].captions, QStringList({"&Leave Without It", "&Go Back"}));
        }
        return ended;
    };

    EXPECT_FALSE(leave(ui::vbNo)) << "\"Go Back\": the program stays up";
    EXPECT_FALSE(ProgramEnding());
    expectBackOnTheEntry(site, entry);

    EXPECT_TRUE(leave(ui::vbYes)) << "\"Leave Without It\" ends the program";
    EXPECT_TRUE(ProgramEnding());
    EXPECT_EQ(stored(entry), entry.before) << "the entry was not stored";
    EXPECT_EQ(valueAfter("SELECT Status FROM tblValidation WHERE Form = 'Wildlife'"), "0") << "the switches were saved";
}

INSTANTIATE_TEST_SUITE_P(
    EntriesAndWays, LeavingWithAnEntryUnderTheTool,
    ::testing::Combine(::testing::Range<std::size_t>(0, siteEntries().size()),
                       ::testing::ValuesIn(kUserWays)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, UserWay>>& info) {
        return entryName(std::get<0>(info.param)) + "_" + nameOf(std::get<1>(info.param));
    });

// Another database, or the project manager, with the entry under the tool:
// stored first, or the command stops at the form's refusal with the form
// in front.
class LeavingTheProjectWithAnEntryUnderTheTool
    : public CoveredSiteForm,
      public ::testing::WithParamInterface<std::tuple<std::size_t, ProjectWay>> {};

TEST_P(LeavingTheProjectWithAnEntryUnderTheTool, StoresItOrStopsAtItsRefusal)
{
    const SiteEntry& entry = siteEntries()[std::get<0>(GetParam())];
    const ProjectWay way = std::get<1>(GetParam());
    ASSERT_NO_FATAL_FAILURE(openNorth());
    site::SiteForm* site = typeUnderTheTool(entry);
    ASSERT_NE(site, nullptr);
    if (way == ProjectWay::ProjectManager) {
        // The main menu is reached through the tool's own "&Main Menu",
        // which reads the plots again from the first.
        QTest::mouseClick(tools::LoadedTableEntryTool()->cmdMainMenu(), Qt::LeftButton);
        ASSERT_TRUE(main->Picture(1)->isVisible());
    }

    ui::TestScript script;
    if (entry.ownTitle)
        script.answerMsgBox(entry.ownAnswer);
    else if (way != ProjectWay::ProjectManager)
        script.cancelFile();
    leaveProjectBy(*main, way);
    EXPECT_EQ(script.failures(), 0);
    EXPECT_EQ(script.pendingAnswers(), 0);
    const frmProjectManager* manager = ProjectManagerWindow();
    const bool managerShown = manager && manager->isVisible();

    if (!entry.ownTitle) {
        EXPECT_EQ(stored(entry), QString::fromLatin1(entry.typed)) << "the entry went in first";
        EXPECT_EQ(stored(entry, QStringLiteral("N1")), "1100") << "into the plot the form shows";
        EXPECT_EQ(managerShown, way == ProjectWay::ProjectManager);
        return;
    }
    ASSERT_EQ(script.shown().size(), 1u) << "the form's own refusal, and no file asked for";
    EXPECT_EQ(script.shown()[0].title, QString::fromLatin1(entry.ownTitle));
    EXPECT_FALSE(managerShown);
    EXPECT_EQ(gCurrentProjectName, "North");
    expectBackOnTheEntry(site, entry);
}

INSTANTIATE_TEST_SUITE_P(
    EntriesAndWays, LeavingTheProjectWithAnEntryUnderTheTool,
    ::testing::Combine(::testing::Range<std::size_t>(0, siteEntries().size()),
                       ::testing::Values(ProjectWay::OpenDatabase, ProjectWay::CreateNewDatabase,
                                         ProjectWay::ProjectManager)),
    [](const ::testing::TestParamInfo<std::tuple<std::size_t, ProjectWay>>& info) {
        return entryName(std::get<0>(info.param)) + "_" + nameOf(std::get<1>(info.param));
    });

// A refused entry in the form in front: Alt gives the keyboard to the menu
// bar and Escape gives it back, with no check and no box; File > Exit by
// keys then runs the check and asks, as the mouse does.
class MenusByKeysOverARefusedEntry : public CoveredSiteForm, public ::testing::WithParamInterface<UserWay> {};

TEST_P(MenusByKeysOverARefusedEntry, ReachExitAndItsQuestion)
{
    const SiteEntry& entry = siteEntries()[1];
    ASSERT_NO_FATAL_FAILURE(openNorth());
    site::SiteForm* site = typeOnSite(entry);
    ASSERT_NE(site, nullptr);
    {
        ui::TestScript none;
        QTest::keyClick(entry.box(site), Qt::Key_Alt);
        EXPECT_TRUE(main->menuBar()->hasFocus()) << "Alt gives the keyboard to the menu bar";
        QTest::keyClick(main->menuBar(), Qt::Key_Escape);
        EXPECT_TRUE(none.shown().empty()) << "no check ran";
        EXPECT_TRUE(focusIn(entry.box(site))) << "Escape gives it back to the box";
    }
    ui::TestScript script;
    script.answerMsgBox(entry.ownAnswer).answerMsgBox(ui::vbNo);
    EXPECT_FALSE(leaveBy(*main, GetParam()));
    ASSERT_EQ(script.shown().size(), 2u);
    EXPECT_EQ(script.shown()[0].title, QString::fromLatin1(entry.ownTitle));
    EXPECT_EQ(script.shown()[1].title, kLeavingTitle);
    expectBackOnTheEntry(site, entry);
}

INSTANTIATE_TEST_SUITE_P(Ways, MenusByKeysOverARefusedEntry,
                         ::testing::Values(UserWay::FileExitByKeys, UserWay::FileExitByArrows),
                         [](const ::testing::TestParamInfo<UserWay>& info) { return nameOf(info.param); });

// The plot under the entry deleted meanwhile (by another computer on the
// shared file): the entry is not written into another plot, and leaving
// names it.
TEST_F(CoveredSiteForm, EntryForAPlotGoneMeanwhileIsNamedNotWrittenElsewhere)
{
    const SiteEntry& entry = siteEntries()[0];
    ASSERT_NO_FATAL_FAILURE(openNorth());
    site::SiteForm* site = typeUnderTheTool(entry);
    ASSERT_NE(site, nullptr);
    db::Database::open(path)->execute(QStringLiteral("DELETE FROM tblPlotData WHERE PlotNumber = 'N2'"));

    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbNo);
    EXPECT_FALSE(leaveBy(*main, UserWay::FileExit)) << "\"Go Back\"";
    EXPECT_EQ(script.failures(), 0);
    ASSERT_EQ(script.shown().size(), 2u) << "the refused write, then the question";
    EXPECT_TRUE(script.shown()[0].text.startsWith(QStringLiteral("Your entry for Elevation was not saved.")))
        << script.shown()[0].text.toStdString();
    EXPECT_EQ(script.shown()[1].title, kLeavingTitle);
    EXPECT_TRUE(script.shown()[1].text.contains(QStringLiteral("= 1300"))) << script.shown()[1].text.toStdString();
    EXPECT_EQ(stored(entry, QStringLiteral("N1")), "1100") << "not into another plot";
    EXPECT_EQ(entry.box(site)->text(), "1300") << "the entry is still there";
}

}  // namespace kalto::test
