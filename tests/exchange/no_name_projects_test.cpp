// A project the lists would show as "(no name)": a name that is empty once
// the key rule applies (nothing, or characters that cannot be seen alone),
// or one the eye reads as those words (blanks inside as one, full-width
// characters, any letter case). Every import of another database's projects
// refuses a file holding one, naming it, before anything is written; the
// program's own exports refuse to write one before any file is chosen, so
// that what they write comes back through the program's own imports.
#include "support/OnTheDisk.h"
#include "Release22Fixture.h"

#include "shell/PlotKeys.h"

#include <QLabel>

using namespace kalto;
using namespace kalto::test;

namespace {

enum class Release { K22, K30, K42, K50 };

// The names no import takes, as a file may hold them; `seen` says how the
// refusal names them: in quotes as written, or by their code points.
struct NoName {
    QString name;
    bool named;  // the lists' words, however written
};

const NoName kNames[] = {
    {QStringLiteral("(no name)"), true},
    {QStringLiteral("(NO NAME)"), true},
    {QStringLiteral(" (no name) "), true},
    {QStringLiteral(u"(no\u200B name)"), true},
    {QStringLiteral(u"\u00A0(No\u2060 Name)"), true},
    {QStringLiteral("(no  name)"), true},
    {QStringLiteral(u"\uFF08no name\uFF09"), true},
    {QStringLiteral(u"\uFF08\uFF4E\uFF4F\u3000name)"), true},
    {QStringLiteral("(No  Name)"), true},
    {QStringLiteral("\x01\x02"), false},
    {QStringLiteral(u"\u200B\uFE0F"), false},
    {QString(), false},
};

QString refusal(const QString& file, const NoName& n)
{
    if (n.named)
        return QStringLiteral("The file %1 holds a project named \"%2\": that is what the lists show for a project without "
                              "a name, so it could not be told apart from one. Please rename it in that file and try "
                              "again. Nothing was imported.")
            .arg(file, n.name);
    const QString project = n.name.isEmpty() ? QStringLiteral("a project without a name")
                                             : QStringLiteral("a project whose name is only characters that cannot be "
                                                              "seen (%1)")
                                                   .arg(CodePoints(n.name));
    return QStringLiteral("The file %1 holds %2: a project here must have a name that shows, and the lists would show it "
                          "only as \"(no name)\". Please name it in that file and try again. Nothing was imported.")
        .arg(file, project);
}

class NoNameProjects : public Release22Test {
protected:
    // A file of `release` holding the project Fine and one named `name`,
    // each with a plot.
    QString fileOf(Release release, const QString& name, const QString& fileName)
    {
        switch (release) {
        case Release::K22:
            return makeRelease22(fileName, [&](db::Database& db) {
                AddRelease22Row(db, "ProjectManager", {{"ProjectName", "Fine"}});
                AddRelease22Row(db, "ProjectManager", {{"ProjectName", name}});
                addRelease22Plot(db, "Fine", "F1");
                addRelease22Plot(db, name, "N1");
            });
        case Release::K30:
        case Release::K42:
            return makeOlder(release == Release::K30 ? "Template3.mdb" : "Template4.mdb", fileName, [&](db::Database& db) {
                insertSourceRow(db, "tblProjectManager", {{"ProjectID", 1}, {"ProjectName", "Fine"}}, 1);
                insertSourceRow(db, "tblProjectManager", {{"ProjectID", 2}, {"ProjectName", name}}, 2);
            });
        case Release::K50:
            return makeSource(fileName, [&](db::Database& db) {
                db.execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'F1', 0)",
                           {addProject(db, QStringLiteral("Fine"))});
                db.execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'N1', 0)",
                           {addProject(db, name)});
            });
        }
        return {};
    }

    // The file imported through the button of `release`, every box answered
    // OK; the messages shown.
    std::vector<ui::ShownBox> importOf(Release release, frmProjectManager* manager, const QString& file)
    {
        switch (release) {
        case Release::K22: {
            ui::TestScript script;
            script.answerMsgBox(ui::vbOK).answerFile(file).answerMsgBox(ui::vbOK);
            EXPECT_TRUE(pressImportK2(manager, script));
            return messages(script);
        }
        case Release::K30: return importOlder(manager, Qt::Key_3, file, {ui::vbOK});
        case Release::K42: return importOlder(manager, Qt::Key_4, file, {ui::vbOK});
        case Release::K50: return importAnswering(manager, file, ui::vbOK);
        }
        return {};
    }
};

}  // namespace

// Each import, each name: refused by name in one box, the database byte for
// byte as it was, no link left, the project list as it was.
TEST_F(NoNameProjects, EveryImportRefusesAProjectTheListsWouldShowAsNoName)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        addProject(*user, "Alpha");
        addProject(*user, "(no name)");  // as an older file may hold it
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QStringList listedBefore = listed(manager);
    const QByteArray before = fileHash(path);
    const std::pair<Release, const char*> imports[] = {
        {Release::K22, "2.2"}, {Release::K30, "3.0"}, {Release::K42, "4.2"}, {Release::K50, "5.0"}};
    int n = 0;
    for (const auto& [release, caption] : imports) {
        for (const NoName& name : kNames) {
            SCOPED_TRACE(std::string("Import Kalto ") + caption + ": [" + name.name.toStdString() + "]");
            const QString file = fileOf(release, name.name, QStringLiteral("noname%1.mdb").arg(++n));
            const std::vector<ui::ShownBox> shown = importOf(release, manager, file);
            ASSERT_FALSE(shown.empty());
            EXPECT_EQ(shown.back().text.toStdString(), refusal(file, name).toStdString());
            EXPECT_EQ(shown.back().title, QStringLiteral("Import Projects"));
            EXPECT_EQ(fileHash(path), before) << "the database is unchanged byte for byte";
            EXPECT_EQ(linkNamesLeft(*gUserDatabase), QStringList());
            EXPECT_EQ(listed(manager), listedBefore);
        }
    }
}

// A database an older file made holds projects the lists show as "(no
// name)": Export Kalto 4.2 (the whole database) and Export Kalto 5.0 (the
// project chosen) name them before any file is chosen and write nothing;
// once they are renamed, the 4.2 file comes back through Import Kalto 4.2.
TEST_F(NoNameProjects, TheProgramsOwnExportsRefuseWhatItsImportsWouldBeforeWriting)
{
    path = install.newUserDatabase("user.mdb");
    {
        const db::DatabasePtr user = db::Database::open(path);
        for (const QString& name : {QStringLiteral("Alpha"), QStringLiteral("(no  name)"), QStringLiteral("\x01\x02")})
            user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'P1', 0)",
                          {addProject(*user, name)});
    }
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    EXPECT_EQ(listed(manager), (QStringList{"Alpha", "(no  name) (Project 2 of 3)", "(no name) (Project 3 of 3)"}))
        << "the lists show them alike: each by its place";
    const QString target = install.path("out.mdb");
    const QString both = QStringLiteral("\"(no  name)\" (Project 2 of 3), \"(no name)\" (Project 3 of 3)");
    const auto refused = [](const QString& projects, const char* import, bool one) {
        return (one ? QStringLiteral("The project %1 cannot be exported: the lists show its name as they show a project "
                                     "without a name, and %2 refuses a file holding such a project. Please give it a "
                                     "name of its own with Rename a Project, then export again. Nothing was written.")
                    : QStringLiteral("The projects %1 cannot be exported: the lists show their names as they show a "
                                     "project without a name, and %2 refuses a file holding such projects. Please give "
                                     "each a name of its own with Rename a Project, then export again. Nothing was "
                                     "written."))
            .arg(projects, QLatin1String(import));
    };
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(button(manager, "cmdExport4"), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return script.pendingAnswers() == 0; }, "the refusal"));
        ASSERT_EQ(script.shown().size(), 1u) << "no file is chosen";
        EXPECT_EQ(script.shown()[0].text.toStdString(), refused(both, "Import Kalto 4.2", false).toStdString());
        EXPECT_EQ(script.shown()[0].title, "Export Kalto 4.2");
    }
    for (int row : {1, 2}) {
        SCOPED_TRACE(row);
        projectList(manager)->setCurrentRow(row);
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QApplication::setActiveWindow(main.get());
        projectList(manager)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(projectList(manager), Qt::Key_0, Qt::AltModifier);  // "Export Kalto 5.&0"
        EXPECT_TRUE(waitFor([&] { return script.pendingAnswers() == 0; }, "the refusal"));
        ASSERT_EQ(script.shown().size(), 1u) << "neither the filter question nor a file";
        EXPECT_EQ(script.shown()[0].text.toStdString(),
                  refused(both.split(QStringLiteral(", ")).value(row - 1), "Import Kalto 5.0", true).toStdString());
    }
    EXPECT_FALSE(QFile::exists(target));

    // Renamed, the whole database goes, and comes back beside itself once
    // its own projects are renamed again.
    gUserDatabase->execute("UPDATE tblProjectManager SET ProjectName = 'Beta' WHERE ProjectID = 2");
    gUserDatabase->execute("UPDATE tblProjectManager SET ProjectName = 'Gamma' WHERE ProjectID = 3");
    {
        ui::TestScript script;
        script.answerFile(target).answerMsgBox(ui::vbOK);
        QTest::mouseClick(button(manager, "cmdExport4"), Qt::LeftButton);
        EXPECT_TRUE(waitFor([&] { return script.pendingAnswers() == 0; }, "the export"));
        EXPECT_EQ(script.shown().back().text, SaidOnTheDisk("Finished Export", target));
    }
    gUserDatabase->execute("UPDATE tblProjectManager SET ProjectName = ProjectName || '2'");
    importOlder(manager, Qt::Key_4, target, {});
    EXPECT_EQ(columnValues(*gUserDatabase, "SELECT ProjectName FROM tblProjectManager ORDER BY ProjectID"),
              (QVariantList{"Alpha2", "Beta2", "Gamma2", "Alpha", "Beta", "Gamma"}));
}
