// The project manager's commands on a file as crews meet it (CrewFile.h):
// its twins, a project without a name beside one named "(no name)" by
// another tool, read-only, and with another tool's user_version.
#include "EditingDialogDriving.h"
#include "CrewFileFixture.h"

#include "platform/ui/DataGrid.h"
#include "projects/Merge.h"
#include "projects/NewProjectDialog.h"
#include "projects/Split.h"
#include "platform/registry/Registry.h"
#include "shell/ValidationSwitches.h"
#include "shell/PlotKeys.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

using namespace kalto;
using namespace kalto::test;

namespace {

class CrewFileProjects : public OnCrewFile {
protected:
    QPushButton* button(frmProjectManager* manager, const char* name)
    {
        return manager->findChild<QPushButton*>(QString::fromLatin1(name));
    }
};

// Entries the eye reads alike.
QStringList alike(const QStringList& entries)
{
    QHash<QString, int> seen;
    for (const QString& e : entries) ++seen[FoldedKey(e)];
    QStringList twins;
    for (const QString& e : entries)
        if (seen.value(FoldedKey(e)) > 1) twins << e;
    return twins;
}

}  // namespace

// The manager's list names every project the eye reads alike by its place
// ("Gam ma" beside "Gam", braille pattern blank, "ma"; a project without a
// name beside one another tool named "(no name)"), on every kind of file.
TEST_F(CrewFileProjects, TheManagersListNamesProjectsReadAlikeByTheirPlace)
{
    const QStringList shown = {"Gam ma (Project 1 of 4)", QString::fromUtf8("Gam\u2800ma (Project 2 of 4)"),
                               "(no name) (Project 3 of 4)", "(no name) (Project 4 of 4)"};
    for (const CrewFileKind kind : {CrewFileKind::AsItIs, CrewFileKind::ReadOnly, CrewFileKind::OtherToolsVersion}) {
        SCOPED_TRACE(CrewFileKindName(kind));
        frmProjectManager* manager = startOn(kind);
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(str(listed(manager)), str(shown));
        EXPECT_EQ(str(alike(listed(manager))), "");
        leave();
    }
}

// On the file read-only, whoever runs the program: New Project, Rename a
// Project, Delete a Project, Merge 2 Projects and Split Project each say
// plainly that nothing could be written, never that anything was done, and
// the file stays byte for byte.
TEST_F(CrewFileProjects, EveryProjectCommandOnTheReadOnlyFileSaysSoAndWritesNothing)
{
    frmProjectManager* manager = startOn(CrewFileKind::ReadOnly);
    ASSERT_NE(manager, nullptr);
    const QByteArray before = fileHash(path);
    const QString readOnly = QStringLiteral("\n\nThe database is read-only: changes cannot be saved.");
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbYes).answerMsgBox(ui::vbOK);
    script.answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK).answerMsgBox(ui::vbOK);
    whenModal<frmNewProject>([&](frmNewProject* d) {
        QApplication::setActiveWindow(d);
        auto* name = ui::findControl<QLineEdit>(d, QStringLiteral("Text1"));
        typeInto(name, QStringLiteral("Delta"));
        QTest::mouseClick(ui::findControl<QRadioButton>(d, ui::controlName(QStringLiteral("Option1"), 0)), Qt::LeftButton);
        QTest::mouseClick(ui::findControl<QPushButton>(d, QStringLiteral("Command1")), Qt::LeftButton);
        if (d->isVisible()) QTest::mouseClick(ui::findControl<QPushButton>(d, QStringLiteral("Command2")), Qt::LeftButton);
    });
    QTest::mouseClick(button(manager, "cmdCreateProject"), Qt::LeftButton);
    inEditingDialog([&](frmProjectEditing& d) {
        pickComboRow(d.SSDBCombo1(), 1);
        typeInto(d.Text1(), QStringLiteral("Delta"));
        accessKey(&d, Qt::Key_N);  // "Re&name"
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(d.Text1()->text(), "Delta") << "what was typed stays";
        d.reject();
    });
    QTest::mouseClick(button(manager, "cmdRename"), Qt::LeftButton);
    projectList(manager)->setCurrentRow(2);
    inEditingDialog([&](frmProjectEditing& d) {
        accessKey(&d, Qt::Key_D);  // "&Delete"
        if (d.isVisible()) d.reject();
    });
    QTest::mouseClick(button(manager, "cmdDeleteProject"), Qt::LeftButton);
    inModalWindow<frmMerge>(manager, Qt::Key_M, [&](frmMerge& d) {
        pickComboRow(d.SSDBCombo1(0), 0);
        pickComboRow(d.SSDBCombo1(1), 1);
        pressAccessKey(&d, Qt::Key_T);
        typeInto(d.Text1(), QStringLiteral("Merged"));
        pressAccessKey(&d, Qt::Key_M);
        EXPECT_EQ(d.Text1()->text(), "Merged");
        d.close();
    });
    projectList(manager)->setCurrentRow(0);
    QTest::mouseClick(button(manager, "cmdSplit"), Qt::LeftButton);
    EXPECT_EQ(script.failures(), 0);
    EXPECT_EQ(str(shownTexts(script)),
              str(QStringList{"The project could not be created." + readOnly,
                              "The project could not be renamed; nothing was changed." + readOnly,
                              "Are you sure you want to delete project (no name) (Project 3 of 4)?",
                              "The project could not be deleted; nothing was changed." + readOnly,
                              "There are no duplicate Plot Numbers.",
                              "The projects could not be merged. Nothing was changed." + readOnly,
                              "The plots of the project could not be listed." + readOnly}));
    EXPECT_EQ(fileHash(path), before) << "nothing was written";
    EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden), QStringList{"crew.mdb"});
}

// A switch changed while a project of the read-only file is open cannot be
// stored: the box that says so names the file, as the engine's words do not.
TEST_F(CrewFileProjects, SwitchesThatCannotBeSavedNameTheFile)
{
    frmProjectManager* manager = startOn(CrewFileKind::ReadOnly);
    ASSERT_NE(manager, nullptr);
    auto* list = projectList(manager);
    const QPoint entry = list->visualItemRect(list->item(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
    ASSERT_NE(gCurrentProjectID, 0) << "the project opened";
    for (const QString& key : ValidationFormKeys(0))
        registry::RegistryWrite(registry::kValidationKey, key, QStringLiteral("0"), registry::kRegSz);

    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    QTest::mouseClick(main->cmdProjectManager(), Qt::LeftButton);
    EXPECT_EQ(str(shownTexts(script)),
              str(QStringList{"The validation switches could not be saved in the database " +
                              QDir::toNativeSeparators(path) +
                              ".\n\nThe database is read-only: changes cannot be saved."}));
}
