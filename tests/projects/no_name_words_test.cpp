// The words the lists show for a project without a name are never a name:
// every window that takes a project name refuses them, however they are
// typed. An older file, as another program (the sqlite3 shell) wrote it,
// may already hold a project named so beside one without a name, and twins
// "Gam" and "gam": the lists tell them apart by their place, and Merge 2
// Projects acts on the rows picked, never on the words they show, and never
// merges a project with itself.
#include "EditingDialogDriving.h"
#include "ManagerFixture.h"

#include "platform/ui/DataGrid.h"
#include "projects/Merge.h"
#include "projects/NewProjectDialog.h"
#include "projects/Split.h"
#include "support/PlainConnection.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace kalto;
using namespace kalto::test;

namespace {

std::string str(const QString& s) { return s.toStdString(); }
std::string str(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

const QString kRefused = QStringLiteral("\"(no name)\" is what the lists show for a project without a name, so it "
                                        "cannot be a project's name. Please choose another name.");

// What the key rule folds into "(no name)", what the eye reads as it
// (blanks inside as one, full-width characters, letter case), and what the
// key rule empties: each refused as the lists would show it.
const struct {
    QString typed;
    QString refused;
} kTyped[] = {
    {QStringLiteral("(no name)"), kRefused},
    {QStringLiteral("(NO NAME)"), kRefused},
    {QStringLiteral(" (no name) "), kRefused},
    {QString::fromUtf8("(no\u200B name)"), kRefused},
    {QString::fromUtf8("\u00A0(No Name)\u2060"), kRefused},
    {QStringLiteral("(no  name)"), kRefused},
    {QStringLiteral("(No  Name)"), kRefused},
    {QString::fromUtf8("\uFF08no name\uFF09"), kRefused},
    {QString::fromUtf8("(\uFF4E\uFF4F\u3000NAME)"), kRefused},
    {QStringLiteral("\x01\x02"),
     QStringLiteral("A project's name must show: what was typed is only characters that cannot be seen (U+0001 U+0002), "
                    "and the lists would show it only as \"(no name)\". Please choose another name.")},
    {QString::fromUtf8("\u200B\u2060"),
     QStringLiteral("A project's name must show: what was typed is only characters that cannot be seen (U+200B U+2060), "
                    "and the lists would show it only as \"(no name)\". Please choose another name.")},
};

// The combos' rows, as the merge window lists them: the project without a
// name and the one named "(no name)", and the twins, told apart by place.
const QStringList kListed = {"Alpha", "(no name) (Project 2 of 5)", "(no name) (Project 3 of 5)",
                             "Gam (Project 4 of 5)", "gam (Project 5 of 5)"};

class NoNameWords : public ProgramOnDatabase {
protected:
    void SetUp() override
    {
        ProgramOnDatabase::SetUp();
        path = install.newUserDatabase(QStringLiteral("older.mdb"));
        PlainConnection other(path);
        // Each project's plots tell where a merged plot came from: their
        // numbers are one key across projects, written otherwise.
        ASSERT_EQ(other.run(QString::fromUtf8(
                      "INSERT INTO tblProjectManager (ProjectID, ProjectName, ProjectType) VALUES (1, 'Alpha', 0), "
                      "(2, '\u200B', 0), (3, '(no name)', 0), (4, 'Gam', 0), (5, 'gam', 0);"
                      "INSERT INTO tblPlotData (PlotID, ProjectID, PlotNumber, Orlanti) VALUES (1, 1, 'A1', 0), "
                      "(2, 2, 'N1', 0), (3, 2, 'S1', 0), (4, 3, 'n1', 0), (5, 3, 'X1', 0), "
                      "(6, 4, 'G1', 0), (7, 4, 'G2', 0), (8, 5, 'g2', 0), (9, 5, 'G3', 0);")),
                  SQLITE_OK)
            << other.error().toStdString();
    }

    QStringList column(const QString& sql, const QVariantList& params = {})
    {
        QStringList values;
        for (const db::Row& row : db::Database::open(path)->query(sql, params))
            values << row[0].toString();
        return values;
    }
    QStringList projects() { return column("SELECT ProjectName FROM tblProjectManager ORDER BY ProjectID"); }
    QStringList plotsOf(const QString& name)
    {
        return column("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = (SELECT ProjectID FROM tblProjectManager "
                      "WHERE ProjectName = ?) ORDER BY PlotID",
                      {name});
    }
    void inMerge(frmProjectManager* manager, std::function<void(frmMerge&)> drive)
    {
        inModalWindow<frmMerge>(manager, Qt::Key_M, std::move(drive));  // "&Merge 2 Projects"
    }
};

QStringList comboRows(const ui::DataCombo* combo)
{
    QStringList rows;
    for (int r = 0; r < combo->rows(); ++r)
        rows << combo->list().value(r);
    return rows;
}

QStringList gridRows(const ui::DataGrid* grid)
{
    QStringList rows;
    for (int r = 0; r < grid->rows(); ++r)
        rows << grid->cellText(r, 0);
    return rows;
}

}  // namespace

// "(no name)", in any case, with blanks or characters that show nothing
// around or in it, full-width or with blanks doubled, and a name of
// characters that cannot be seen alone, typed (or pasted) in New Project,
// Rename a Project, Merge's new name and both of Split's names: refused in
// plain words, the box keeping what was typed and the focus, nothing
// written.
TEST_F(NoNameWords, TheListsWordsAreRefusedInEveryWindowThatTakesAName)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    const QStringList before = projects();
    for (const auto& c : kTyped) {
        const QString& typed = c.typed;
        const QString& refused = c.refused;
        SCOPED_TRACE(str(typed));
        ui::TestScript script;
        for (int i = 0; i < 6; ++i)
            script.answerMsgBox(ui::vbOK);
        whenModal<frmNewProject>([&](frmNewProject* d) {
            QApplication::setActiveWindow(d);
            auto* name = ui::findControl<QLineEdit>(d, QStringLiteral("Text1"));
            typeInto(name, typed);
            QTest::mouseClick(ui::findControl<QRadioButton>(d, ui::controlName(QStringLiteral("Option1"), 0)),
                              Qt::LeftButton);
            QTest::mouseClick(ui::findControl<QPushButton>(d, QStringLiteral("Command1")), Qt::LeftButton);
            EXPECT_TRUE(d->isVisible()) << "the dialog stays";
            EXPECT_EQ(str(name->text()), str(typed));
            EXPECT_EQ(QApplication::focusWidget(), name);
            QTest::mouseClick(ui::findControl<QPushButton>(d, QStringLiteral("Command2")), Qt::LeftButton);  // "&Cancel"
        });
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdCreateProject")), Qt::LeftButton);
        inEditingDialog([&](frmProjectEditing& d) {
            pickComboRow(d.SSDBCombo1(), 0);
            typeInto(d.Text1(), typed);
            accessKey(&d, Qt::Key_N);  // "Re&name"
            EXPECT_TRUE(d.isVisible());
            EXPECT_EQ(str(d.Text1()->text()), str(typed));
            EXPECT_EQ(QApplication::focusWidget(), d.Text1());
            d.reject();
        });
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdRename")), Qt::LeftButton);
        inMerge(manager, [&](frmMerge& d) {
            pickComboRow(d.SSDBCombo1(0), 0);
            pickComboRow(d.SSDBCombo1(1), 3);
            pressAccessKey(&d, Qt::Key_T);
            ASSERT_TRUE(d.cmdMerge()->isEnabled());
            typeInto(d.Text1(), typed);
            pressAccessKey(&d, Qt::Key_M);
            EXPECT_EQ(str(d.Text1()->text()), str(typed));
            EXPECT_EQ(QApplication::focusWidget(), d.Text1());
            d.close();
        });
        projectList(manager)->setCurrentRow(0);
        inModalWindow<frmSplit>(manager, Qt::Key_S, [&](frmSplit& w) {  // "&Split Project"
            for (int box : {0, 1}) {
                typeInto(w.Text1(box), typed);
                typeInto(w.Text1(1 - box), QStringLiteral("S2"));
                pressAccessKey(&w, Qt::Key_S);
                EXPECT_EQ(QApplication::focusWidget(), w.Text1(box));
                EXPECT_EQ(str(w.Text1(box)->text()), str(typed));
            }
            w.close();
        });
        EXPECT_EQ(script.failures(), 0);
        const QStringList shown = shownTexts(script);
        // Merge's test says its word first.
        EXPECT_EQ(str(shown), str(QStringList{refused, refused, "There are no duplicate Plot Numbers.", refused,
                                              refused, refused}));
        ASSERT_EQ(script.shown().size(), 6u);
        EXPECT_EQ(script.shown()[1].title, "Renaming Project");
        EXPECT_EQ(str(projects()), str(before)) << "nothing was written";
    }
}

// Merge 2 Projects: every project listed once, those the lists show alike
// told apart by their place; the rows picked are merged, as the database
// shows after, whichever way round; a name typed that fits both asks which.
TEST_F(NoNameWords, MergeActsOnTheRowsPicked)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(str(listed(manager)), str(kListed));
    const struct {
        const char* name;
        int a, b;  // rows picked
        QString duplicate;
        QStringList merged;
    } cases[] = {
        {"without a name, then named so", 1, 2, "N1", {"N1", "S1", "X1"}},
        {"named so, then without a name", 2, 1, "n1", {"n1", "X1", "S1"}},
        {"Gam, then gam", 3, 4, "G2", {"G1", "G2", "G3"}},
        {"gam, then Gam", 4, 3, "g2", {"g2", "G3", "G1"}},
    };
    int made = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("M%1").arg(++made);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
        inMerge(manager, [&](frmMerge& d) {
            if (made == 1) {
                EXPECT_EQ(str(comboRows(d.SSDBCombo1(0))), str(kListed));
            }
            pickComboRow(d.SSDBCombo1(0), c.a);
            pickComboRow(d.SSDBCombo1(1), c.b);
            EXPECT_EQ(str(d.SSDBCombo1(0)->text()), str(comboRows(d.SSDBCombo1(0))[c.a]));
            pressAccessKey(&d, Qt::Key_T);
            EXPECT_EQ(str(gridRows(d.SSDBGrid1())), str(c.duplicate));
            typeInto(d.Text1(), name);
            pressAccessKey(&d, Qt::Key_M);
            d.close();
        });
        EXPECT_EQ(str(shownTexts(script)),
                  str(QStringList{"There are duplicate Plot Numbers you may continue but the duplicates will not be "
                                  "merged.",
                                  "Merge complete."}));
        EXPECT_EQ(str(plotsOf(name)), str(c.merged));
    }
    EXPECT_EQ(column("SELECT count(*) FROM tblPlotData WHERE ProjectID <= 5"), QStringList{"9"}) << "the sources kept";

    // Typed, "(no name)" fits both: the pick is asked for and nothing tested;
    // a row's own words typed are that row (the merges made count too).
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    inMerge(manager, [&](frmMerge& d) {
        typeInto(d.SSDBCombo1(0)->lineEdit(), QStringLiteral("(No Name)"));
        typeInto(d.SSDBCombo1(1)->lineEdit(), QStringLiteral("gam (Project 5 of 9)"));
        pressAccessKey(&d, Qt::Key_T);
        EXPECT_FALSE(d.cmdMerge()->isEnabled());
        EXPECT_EQ(QApplication::focusWidget(), d.SSDBCombo1(0)->lineEdit());
        pickComboRow(d.SSDBCombo1(0), 3);
        pressAccessKey(&d, Qt::Key_T);
        EXPECT_EQ(str(gridRows(d.SSDBGrid1())), "G2");
        d.close();
    });
    EXPECT_EQ(str(shownTexts(script)),
              str(QStringList{"More than one project of this database is listed as (no name) (projects without a name "
                              "are listed so, and an older file may hold one named so). Please pick the project from "
                              "the list.",
                              "There are duplicate Plot Numbers you may continue but the duplicates will not be "
                              "merged."}));
}

// One project as A and as B, however the lists show it and however it was
// chosen, is refused in plain words before anything is tested or merged.
TEST_F(NoNameWords, AProjectIsNeverMergedWithItself)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    const auto refusal = [](const QString& project) {
        return QStringLiteral("Project A and Project B are one project: %1. A project cannot be merged with itself: "
                              "please choose two different projects.")
            .arg(project);
    };
    const struct {
        const char* name;
        int pickA, pickB;  // -1: typed instead
        QString typedA, typedB;
        QString message;
    } cases[] = {
        {"the same row twice", 1, 1, {}, {}, refusal("(no name), Project 2 of 5")},
        {"a twin's row twice", 4, 4, {}, {}, refusal("gam, Project 5 of 5")},
        {"picked, then its name typed", 0, -1, {}, "ALPHA ", refusal("Alpha, Project 1 of 5")},
        {"its row's words typed, then picked", -1, 2, "(no name) (Project 3 of 5)", {}, refusal("(no name), Project 3 of 5")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        inMerge(manager, [&](frmMerge& d) {
            if (c.pickA >= 0)
                pickComboRow(d.SSDBCombo1(0), c.pickA);
            else
                typeInto(d.SSDBCombo1(0)->lineEdit(), c.typedA);
            if (c.pickB >= 0)
                pickComboRow(d.SSDBCombo1(1), c.pickB);
            else
                typeInto(d.SSDBCombo1(1)->lineEdit(), c.typedB);
            pressAccessKey(&d, Qt::Key_T);
            EXPECT_FALSE(d.cmdMerge()->isEnabled()) << "no merge without a test of two projects";
            EXPECT_EQ(d.SSDBGrid1()->rows(), 0);
            typeInto(d.Text1(), QStringLiteral("Self"));
            pressAccessKey(&d, Qt::Key_M);
            d.close();
        });
        EXPECT_EQ(str(shownTexts(script)), str(c.message));
        EXPECT_EQ(projects().size(), 5) << "nothing was made";
    }
}

// Delete a Project names the one picked by its place, and deletes it alone;
// "(no name)" typed asks which.
TEST_F(NoNameWords, DeleteSaysWhichOfTheProjectsShownAlikeItDeletes)
{
    frmProjectManager* manager = startOnDatabase();
    ASSERT_NE(manager, nullptr);
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        inEditingDialog([&](frmProjectEditing& d) {
            typeIntoCombo(d.SSDBCombo1(), QStringLiteral(" (NO name)"));
            accessKey(&d, Qt::Key_D);  // "&Delete"
            EXPECT_TRUE(d.isVisible()) << "waiting for the pick";
            d.reject();
        });
        projectList(manager)->clearSelection();
        QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdDeleteProject")), Qt::LeftButton);
        EXPECT_EQ(script.shown().size(), 1u);
    }
    projectList(manager)->setCurrentRow(2);
    ui::TestScript script;
    script.answerMsgBox(ui::vbYes);
    inEditingDialog([&](frmProjectEditing& d) { accessKey(&d, Qt::Key_D); });
    QTest::mouseClick(manager->findChild<QPushButton*>(QStringLiteral("cmdDeleteProject")), Qt::LeftButton);
    EXPECT_EQ(str(shownTexts(script)), "Are you sure you want to delete project (no name) (Project 3 of 5)?");
    EXPECT_EQ(str(projects()), str(QStringList{"Alpha", "", "Gam", "gam"}));
    EXPECT_EQ(str(column("SELECT PlotNumber FROM tblPlotData ORDER BY PlotID")),
              str(QStringList{"A1", "N1", "S1", "G1", "G2", "g2", "G3"}));
}
