// Start-up, the main window's layout and menus, and leaving the program.
#include "ShellFixture.h"

#include "shell/ShellWidgets.h"
#include "shell/SingleInstance.h"
#include "shell/CodeLists.h"
#include "support/ForeignLock.h"
#include "support/NamedPipe.h"

#include <QDir>
#include <QMenuBar>
#include <QScopeGuard>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace kalto;
using kalto::test::ShellTest;

namespace {

// Probes by taking the lock itself: a negative descriptor means that someone holds it, and closing
// a good one gives the lock straight back. The tests run the program inside their own process, so
// the probe has to fail against a holder in the same process too.
bool lockIsFree(const QString& path)
{
    const int fd = detail::lockFile(QFile::encodeName(path).constData());
    if (fd >= 0) ::close(fd);
    return fd >= 0;
}

// Every item of a menu, depth first: "caption [name] flags", separators "-".
void describeMenu(const QMenu* menu, const QString& prefix, QStringList& out)
{
    // Walks the actions in menu order, so the list shows the order of the items as well as their
    // captions. A separator is listed as "-" alone, without the name and flags that the other
    // items get.
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            out << prefix + QStringLiteral("-");
            continue;
        }
        QString line = prefix + a->text() + QStringLiteral(" [") + a->objectName() + QLatin1Char(']');
        // The flag is the item's own state and is not taken from its parent: "P&rint" is listed
        // with " off" while "Print &Grid" below it is listed without.
        if (!a->isEnabled()) line += QStringLiteral(" off");
        if (a->isCheckable()) line += QStringLiteral(" check");
        out << line;
        // Each level adds two blanks to the prefix, so the depth of an item can be read from its
        // line: an item of "P&rint", itself at two blanks, gets four.
        if (a->menu()) describeMenu(a->menu(), prefix + QStringLiteral("  "), out);
    }
}

}  // namespace

// Both copies run in this one process and share its globals. The test therefore also shows that a
// refused start leaves the first copy's window, folder and database as they were.
TEST_F(ShellTest, SecondCopyIsRefusedWhileTheFirstKeepsRunning)
{
    MdiForm& first = start();
    // Taken before the second start, so that a refused copy that cleared or replaced either global
    // shows up in the comparisons below.
    const QString installFolder = gInstallFolder;
    const db::DatabasePtr system = gSystemDatabase;

    {
        ui::TestScript script;
        // The answer is queued first because the box comes up inside StartProgram. The size check
        // afterwards shows that it was the one box and that no second message followed.
        script.answerMsgBox(ui::vbOK);
        EXPECT_FALSE(StartProgram(options));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("Cannot load program again."));
        EXPECT_EQ(script.shown()[0].title, QStringLiteral("The requested application is already open"));
        EXPECT_EQ(script.shown()[0].icon, ui::vbExclamation);
    }
    // The flag is global to the process, so the refused copy raises it although the first copy is
    // still up. A test that starts the program again after a refusal clears it first.
    EXPECT_TRUE(ProgramEnding()) << "the second copy ends";
    // The first copy is untouched and still holds the lock.
    EXPECT_TRUE(first.isVisible());
    EXPECT_EQ(frmMdiForm(), &first);
    EXPECT_EQ(gInstallFolder, installFolder);
    EXPECT_EQ(gSystemDatabase, system);
    EXPECT_TRUE(gSystemDatabase->isOpen());
    EXPECT_FALSE(lockIsFree(options.lockPath));

    // Letting go of the first copy is what frees the lock. The probe above found it taken, so
    // finding it free here shows the release and not a lock that was never held.
    main.reset();
    EXPECT_TRUE(lockIsFree(options.lockPath)) << "the lock goes with the program";
}

// A real child process takes the lock and is killed while holding it, so none of its own clean-up
// runs. The lock must go because the system closes a dead process's descriptors, not because the
// program removes anything.
TEST_F(ShellTest, LockOfAKilledCopyIsGoneAtOnce)
{
    // Encoded before the fork, as building the byte array allocates memory, which the child must
    // not do.
    const QByteArray path = QFile::encodeName(options.lockPath);
    // The pipe orders the two processes: the parent goes on only after the child has tried for the
    // lock. Without it StartProgram could run first and find the lock free.
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Only async-signal-safe calls between fork and the end.
        const char held = detail::lockFile(path.constData()) >= 0 ? 'y' : 'n';
        (void)!::write(pipeFds[1], &held, 1);
        // pause() returns after a handled signal, so the loop is what keeps the child alive, and
        // its descriptor open, until it is killed.
        for (;;) ::pause();
    }
    ::close(pipeFds[1]);
    char held = 0;
    // Blocks until the child reports. The parent has closed its own write end, so if the child
    // dies before writing, the read returns 0 and the assertion fails instead of waiting for good.
    ASSERT_EQ(::read(pipeFds[0], &held, 1), 1);
    ::close(pipeFds[0]);
    // An 'n' would mean that the child never had the lock, and the refusal below would then prove
    // nothing about it.
    EXPECT_EQ(held, 'y');

    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        EXPECT_FALSE(StartProgram(options)) << "another process runs the program";
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].text, QStringLiteral("Cannot load program again."));
    }
    // The refused start left the ending flag raised; it is lowered before the program is started
    // for real.
    ClearProgramEnding();

    ::kill(child, SIGKILL);
    // kill() only sends the signal. Waiting for the child makes sure that it has ended and its
    // descriptor is closed before the next start tries the lock.
    int status = 0;
    ::waitpid(child, &status, 0);
    start();
    EXPECT_TRUE(main->isVisible());
}

// Three ways to have no usable location must end alike: one box, no database open, no install
// folder, the template unchanged and the lock given back. Only the unreadable settings file adds
// its cause to the text.
TEST_F(ShellTest, MissingLocationEndsBeforeAnythingIsOpened)
{
    enum class Store { EmptyValue, NoKey, Unreadable };
    struct Case {
        const char* what;
        Store store;
        // What follows the box's own words: the settings file's cause.
        QString cause;
    };
    const QString file = registry::registryFilePath();
    const Case cases[] = {
        {"empty value", Store::EmptyValue, {}},
        {"no key at all", Store::NoKey, {}},
        // Reinstalling would not help: the file is there but cannot be read.
        {"a settings file that cannot be read", Store::Unreadable,
         QStringLiteral("\n\nThe settings file %1 cannot be read: a folder of that name is in its place.").arg(file)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts without a settings file. For NoKey that is the whole set-up, which is
        // why no branch below handles it.
        QFile::remove(file);
        if (c.store == Store::EmptyValue) {
            registry::RegistryCreateKey(registry::kKaltoKey);
            registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), QString(), registry::kRegSz);
        }
        // A folder in its place, which no one reads as a file, whoever runs the test.
        if (c.store == Store::Unreadable) {
            // mkpath makes a directory under the settings file's own name. Taking permissions away
            // would not do, since they do not stop the superuser from reading.
            ASSERT_TRUE(QDir().mkpath(file));
        }
        // Removes the folder even when an assertion leaves the test early. In the other two rounds
        // the path is no folder, so rmdir fails and changes nothing.
        const auto back = qScopeGuard([&] { QDir().rmdir(file); });
        const QByteArray templateBefore = test::fileHash(install.templatePath());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        EXPECT_FALSE(StartProgram(options));
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown()[0].title, QStringLiteral("Missing Initialization File"));
        EXPECT_TRUE(script.shown()[0].text.startsWith(QStringLiteral("Kalto cannot be found in your windows registry.  ")))
            << script.shown()[0].text.toStdString();
        // The opening words checked above are 49 characters long with their two closing blanks, so
        // a length over 50 means that more text follows them.
        EXPECT_GT(script.shown()[0].text.size(), 50) << "a sentence on whom to ask follows";
        // Compares two truth values: the settings file is mentioned exactly when the case has a
        // cause, so the first two rounds also fail if it is named without need.
        EXPECT_EQ(script.shown()[0].text.contains(QStringLiteral("\n\nThe settings file")), !c.cause.isEmpty())
            << script.shown()[0].text.toStdString();
        if (!c.cause.isEmpty()) {
            EXPECT_TRUE(script.shown()[0].text.contains(c.cause) && script.shown()[0].text.endsWith(u'.'))
                << "the cause in a whole sentence: " << script.shown()[0].text.toStdString();
        }
        EXPECT_EQ(script.shown()[0].icon, ui::vbInformation);
        EXPECT_TRUE(ProgramEnding());
        EXPECT_FALSE(gSystemDatabase);
        EXPECT_FALSE(gUserDatabase);
        EXPECT_TRUE(gInstallFolder.isEmpty());
        EXPECT_EQ(test::fileHash(install.templatePath()), templateBefore);
        // The start got far enough to show its box and then gave up; a lock still held here would
        // refuse every later start of this process.
        EXPECT_TRUE(lockIsFree(options.lockPath));
        ClearProgramEnding();
    }
}

// The location in the settings is left as it was and only the system database is missing. The
// start therefore fails with the general "Error" box and not with the one for a missing location.
TEST_F(ShellTest, BrokenInstallationIsReportedAndEndsTheProgram)
{
    QFile::remove(install.systemDatabasePath());
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    EXPECT_FALSE(StartProgram(options));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, QStringLiteral("Error"));
    // Only the file's name and the start of the error number are matched, which leaves the rest of
    // the wording free to change.
    EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("system.mdb"))) << script.shown()[0].text.toStdString();
    EXPECT_TRUE(script.shown()[0].text.contains(QStringLiteral("(Error #")));
    EXPECT_TRUE(ProgramEnding());
    EXPECT_FALSE(gSystemDatabase);
}

// A named pipe beside the system database, where the engine keeps its
// journal: start-up names it instead of waiting on it for good.
TEST_F(ShellTest, ANamedPipeBesideTheSystemDatabaseIsNamedAndTheProgramEnds)
{
    // Opening a named pipe for reading normally blocks until a writer comes, so a start-up that
    // simply opened the journal would hang.
    const test::NamedPipe pipe(install.systemDatabasePath() + QStringLiteral("-journal"));
    ASSERT_TRUE(pipe.made());
    const test::NamedPipe::Guard guard(pipe, QStringLiteral("start-up"));
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    {
        // The bound covers the start alone: its block closes before the checks on the box begin.
        const test::Deadline bound("start-up", test::kStateBoundMs);
        EXPECT_FALSE(StartProgram(options));
    }
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].title, QStringLiteral("Error"));
    EXPECT_TRUE(script.shown()[0].text.startsWith(
        QStringLiteral("The file %1 cannot be read: it is a named pipe, not an ordinary file.").arg(pipe.path())))
        << script.shown()[0].text.toStdString();
    EXPECT_TRUE(ProgramEnding());
    EXPECT_FALSE(gSystemDatabase);
}

TEST_F(ShellTest, AfterStartUpOnlyTheBandsAndTheDatabaseCommandsAreOffered)
{
    // Whatever database the last run had open.
    const QString last = install.newUserDatabase(QStringLiteral("last.mdb"));
    // The value names a database that exists, so the later check that no user database is open
    // cannot pass merely for want of a file.
    registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Startup"), last, registry::kRegSz);

    MdiForm& w = start();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Kalto 5"));
    EXPECT_EQ(w.objectName(), QStringLiteral("frmMdiForm"));
    for (const char* name : {"cmdProjectManager", "cmdSite", "cmdSoil", "cmdVeg", "cmdMensuration", "cmdTreeAttributes",
                             "cmdCWD", "cmdWildlifeHabitat", "cmdOrlanti"}) {
        ASSERT_TRUE(w.button(QString::fromLatin1(name))) << name;
        EXPECT_FALSE(w.button(QString::fromLatin1(name))->isVisible()) << name;
        // isVisible() is false for any child of a hidden panel, so it alone would not tell whether
        // the button is hidden. Without its own hidden state the button would appear as soon as
        // the main panel is shown.
        EXPECT_TRUE(w.button(QString::fromLatin1(name))->isHidden()) << name << " is hidden itself, not only its panel";
    }
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(w.Label(i)->isHidden()) << i;
    EXPECT_TRUE(w.Picture(1)->isHidden()) << "the main panel";
    EXPECT_TRUE(w.Picture(2)->isVisible()) << "the top band";
    EXPECT_TRUE(w.txtPlotID()->isHidden());
    EXPECT_EQ(w.txtPlotID()->text(), QStringLiteral("Text1"));

    EXPECT_FALSE(w.mnuUtilities()->isEnabled());
    EXPECT_FALSE(w.mnuPrint()->isEnabled());
    EXPECT_FALSE(w.mnuExportToExcel()->isEnabled());
    EXPECT_FALSE(w.mnuExportGridToFile()->isEnabled());
    EXPECT_FALSE(w.mnuPaste()->isEnabled());
    for (const char* on : {"mnuCreateNewDatabase", "mnuOpenDatabase", "mnuCompactDatabase", "mnuExit", "mnuAbout", "mnuLookup"})
        EXPECT_TRUE(w.action(QString::fromLatin1(on))->isEnabled()) << on;

    // The installation was found and the system database is held.
    EXPECT_EQ(gInstallFolder, install.folder());
    EXPECT_EQ(gSystemDatabasePath, install.systemDatabasePath());
    ASSERT_TRUE(gSystemDatabase);
    EXPECT_TRUE(gSystemDatabase->tableExists(QStringLiteral("USysAllSpecs")));
    EXPECT_FALSE(gUserDatabase) << "no database is opened at start-up";

    // The pictures come from the system folder.
    const std::pair<int, const char*> pictures[] = {
        {1, "forest.jpg"}, {2, "Resource.jpg"}, {3, "forests.jpg"}, {4, "SmallResource.jpg"}, {5, "Smallforests.jpg"}};
    for (const auto& [n, file] : pictures) {
        auto* box = qobject_cast<PictureBox*>(w.Picture(n));
        ASSERT_TRUE(box) << n;
        const QImage expected(install.systemFolder() + QString::fromLatin1(file));
        // A picture that failed to load has an empty size, which would equal that of an empty box;
        // without this check a missing file could pass the comparison.
        ASSERT_FALSE(expected.isNull()) << file;
        EXPECT_EQ(box->picture().size(), expected.size()) << file;
    }
    EXPECT_EQ(w.Picture(4)->size(), QSize(271, 61)) << "auto-sized to SmallResource.jpg";

    // The code lists load on the first tick after the window is up.
    EXPECT_TRUE(w.Label1()->isVisible()) << "seen although the main panel is hidden";
    EXPECT_EQ(w.Label1()->text(), QStringLiteral("Loading drop downs. Please wait"));
    // Both points are mapped to the window, so their difference is the label's offset from the
    // band's corner: 5475 twips across, and the band's 1590 plus the label's own 3075 down.
    EXPECT_EQ(w.Label1()->mapTo(&w, QPoint()) - w.Picture(2)->mapTo(&w, QPoint()),
              QPoint(ui::twipsToPixels(5475), ui::twipsToPixels(1590) + ui::twipsToPixels(3075)))
        << "where it sits on the main panel, below the top band";
    // start() returns with the timer still pending, which is why the waiting label can be checked
    // first. letTimerRun() then lets it fire, and the label goes.
    EXPECT_TRUE(w.Timer1()->isActive());
    letTimerRun();
    EXPECT_FALSE(w.Timer1()->isActive()) << "the timer runs once";
    EXPECT_TRUE(w.Label1()->isHidden());
}

TEST_F(ShellTest, MenuTreeHasItsCaptionsNamesAndStartStates)
{
    MdiForm& w = start();
    QStringList tree;
    // The bar's own entries are written here without a prefix, and describeMenu lists what is
    // below each of them from two blanks on.
    for (const QAction* top : w.menuBar()->actions()) {
        QString line = top->text() + QStringLiteral(" [") + top->objectName() + QLatin1Char(']');
        if (!top->isEnabled()) line += QStringLiteral(" off");
        tree << line;
        describeMenu(top->menu(), QStringLiteral("  "), tree);
    }
    const QStringList expected = {
        QStringLiteral("&File [mnuFile]"),
        QStringLiteral("  &Create a New Database [mnuCreateNewDatabase]"),
        QStringLiteral("  &Open Database [mnuOpenDatabase]"),
        QStringLiteral("  Com&pact a Database [mnuCompactDatabase]"),
        QStringLiteral("  P&rint [mnuPrint] off"),
        QStringLiteral("    Print &Grid [mnuPrintGrid]"),
        QStringLiteral("    &Include Row Shading [mnuIncludeRowShading] check"),
        QStringLiteral("  Export Grid to &Excel [mnuExportToExcel] off"),
        QStringLiteral("  Export Grid to &File [mnuExportGridToFile] off"),
        QStringLiteral("  E&xit [mnuExit]"),
        QStringLiteral("&Utilities [mnuUtilities] off"),
        QStringLiteral("  &Delete Plot [mnuDeletePlot]"),
        QStringLiteral("  &Rename Plot [mnuRenamePlot]"),
        QStringLiteral("  &Table Entry Tool [mnuTableEntryTool]"),
        QStringLiteral("  -"),
        QStringLiteral("  Rename S&pecies Code [mnuRenameSpeciesCode]"),
        QStringLiteral("  -"),
        QStringLiteral("  &Validate Data [mnuValidateData]"),
        QStringLiteral("  -"),
        QStringLiteral("  Reportin&g Tool [mnuReportingTool]"),
        QStringLiteral("  -"),
        QStringLiteral("  &Bramtor [mnuBramtor]"),
        QStringLiteral("    I&mport Site Index [mnuImportSiteIndex]"),
        QStringLiteral("    E&xport to Bramtor [mnuExportToBramtor]"),
        QStringLiteral("    Export &All Projects [mnuExportAllProjects] check"),
        QStringLiteral("&Help [mnuHelp]"),
        QStringLiteral("  Lookup Lists [mnuLookup]"),
        QStringLiteral("  &About [mnuAbout]"),
    };
    // The whole list is compared at once, so an item added, moved or renamed fails the test just
    // as a missing one does.
    EXPECT_EQ(tree, expected) << tree.join(u'\n').toStdString();

    // The Edit menu is popped up by the data forms, never in the bar.
    QStringList edit;
    describeMenu(w.mnuEdit(), QString(), edit);
    EXPECT_EQ(edit, (QStringList{QStringLiteral("Copy Form [mnuCopy]"), QStringLiteral("Paste Form [mnuPaste] off")}));
    EXPECT_FALSE(w.menuBar()->actions().contains(w.mnuEdit()->menuAction()));

    // Access keys only, no shortcuts.
    for (const QAction* a : w.findChildren<QAction*>()) EXPECT_TRUE(a->shortcut().isEmpty()) << a->objectName().toStdString();
}

// Positions are given in twips and converted by the same function for the expected rectangles. A
// control that is moved on purpose needs its row changed here too.
TEST_F(ShellTest, ControlsSitWhereTheFormPutsThem)
{
    MdiForm& w = start();
    struct Case {
        const char* name;
        int left, top, width, height;
    };
    const Case cases[] = {
        {"cmdProjectManager", 8910, 0, 1320, 420}, {"cmdSite", 855, 1335, 1815, 465},
        {"cmdSoil", 840, 1920, 1815, 465},         {"cmdVeg", 840, 2520, 1815, 465},
        {"cmdMensuration", 840, 3120, 1815, 465},  {"cmdTreeAttributes", 2880, 1320, 1815, 698},
        {"cmdCWD", 2880, 2040, 1815, 698},         {"cmdWildlifeHabitat", 2880, 2760, 1815, 698},
        {"cmdOrlanti", 7095, 1920, 1815, 698},     {"Shape1", 600, 720, 4335, 3135},
        {"Shape2", 6900, 960, 2175, 1935},         {"Label(0)", 1275, 225, 2925, 450},
        {"Label(1)", 2625, 5325, 4500, 375},       {"Label(2)", 6960, 1020, 2055, 900},  // inside Shape2
        {"Label(3)", 480, 840, 4485, 300},
    };
    for (const Case& c : cases) {
        // Searching from the main panel and not from the window proves that the control belongs to
        // the panel and is hidden and shown with it.
        QWidget* control = w.Picture(1)->findChild<QWidget*>(QString::fromLatin1(c.name));
        ASSERT_TRUE(control) << c.name << " lies on the main panel";
        // geometry() counts from the parent's corner. Label(2) lies within Shape2, 6960 to 9015
        // twips across against 6900 to 9075, yet its position is counted from the panel and not
        // from the shape.
        EXPECT_EQ(control->geometry(), QRect(ui::twipsToPixels(c.left), ui::twipsToPixels(c.top), ui::twipsToPixels(c.width),
                                             ui::twipsToPixels(c.height)))
            << c.name;
    }
    EXPECT_EQ(w.txtPlotID()->pos(), QPoint(ui::twipsToPixels(6885), ui::twipsToPixels(2790)));
    EXPECT_EQ(w.cmdTreeAttributes()->text(), QStringLiteral("T&ree Attributes    for Wildlife"));
    EXPECT_EQ(w.cmdCWD()->text(), QStringLiteral("&Coarse Woody        Debris"));
    EXPECT_EQ(w.cmdWildlifeHabitat()->text(), QStringLiteral("&Wildlife   Habitat"));
    EXPECT_EQ(w.Label(2)->text(), QStringLiteral("GROUND INSPECTION FORM"));
    EXPECT_EQ(w.Label(3)->text(), QStringLiteral("QM417 ECOSYSTEM FIELD FORM"));

    // The top band keeps its height; the main panel, once shown, reaches to
    // the bottom of the window and leaves no room for child windows.
    EXPECT_EQ(w.Picture(2)->height(), ui::twipsToPixels(1590));
    EXPECT_EQ(w.Picture(2)->width(), w.centralWidget()->width());
    w.Picture(1)->show();
    w.resize(800, 600);
    // Showing and resizing only take full effect once the layout's events have been handled;
    // measured before that, the sizes could still be the old ones.
    QCoreApplication::processEvents();
    EXPECT_EQ(w.Picture(1)->mapTo(w.centralWidget(), QPoint(0, w.Picture(1)->height())).y(),
              w.centralWidget()->height());
    EXPECT_EQ(w.Picture(1)->width(), w.centralWidget()->width());
    EXPECT_EQ(w.mdiArea()->height(), 0);
    w.Picture(1)->hide();
    QCoreApplication::processEvents();
    // The other half of the rule: hiding the panel must give the room back, so that the child area
    // starts right below the band.
    EXPECT_GT(w.mdiArea()->height(), 0) << "child windows get the room below the top band";
    EXPECT_EQ(w.mdiArea()->y(), w.Picture(2)->height());
}

TEST_F(ShellTest, MainButtonsFollowTheProjectType)
{
    MdiForm& w = start();
    const std::vector<QPushButton*> always = {w.cmdSite(), w.cmdVeg(), w.cmdSoil(), w.cmdMensuration(), w.cmdOrlanti(),
                                              w.cmdProjectManager()};
    const std::vector<QPushButton*> ordinaryOnly = {w.cmdTreeAttributes(), w.cmdCWD(), w.cmdWildlifeHabitat()};
    // An ordinary project, then a site-index project in the same run, then an ordinary one again.
    for (int type : {0, 1, 0}) {
        SCOPED_TRACE(type);
        // Set before the call, as ShowMainButtons takes the project's type from this global and
        // not from an argument.
        gCurrentProjectType = type;
        w.ShowMainButtons();
        for (QPushButton* b : always) EXPECT_FALSE(b->isHidden()) << b->objectName().toStdString();
        // Type 0 shows these three and type 1 hides them. The third round, back at type 0, fails
        // if a button once hidden is not shown again.
        for (QPushButton* b : ordinaryOnly) EXPECT_EQ(b->isHidden(), type != 0) << b->objectName().toStdString();
        for (int i = 0; i < 4; ++i) EXPECT_FALSE(w.Label(i)->isHidden());
        EXPECT_EQ(gWildlifeFormsHidden, type != 0);
    }
    // The last round was of type 0, so all nine buttons are on show and each of them has to be
    // hidden by this call.
    w.HideMainButtons();
    for (QPushButton* b : always) EXPECT_TRUE(b->isHidden());
    for (QPushButton* b : ordinaryOnly) EXPECT_TRUE(b->isHidden());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(w.Label(i)->isHidden());
}

// Both ways out, the menu item and the close box, are tried with and without a project. The way
// out must make no difference; the project alone decides whether the switches are saved.
TEST_F(ShellTest, LeavingSavesTheSwitchesOnlyOfAnOpenProject)
{
    struct Case {
        const char* how;
        bool projectOpen;
        bool byCloseBox;
    };
    const Case cases[] = {
        {"Exit with a project", true, false},
        {"close box with a project", true, true},
        {"Exit without a project", false, false},
        {"close box without a project", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        MdiForm& w = start();
        // A database is open in all four rounds, so the two without a save show that an open
        // database is not enough and a project must be open in it.
        gUserDatabase = install.openNewUserDatabase();
        int saves = 0;
        // The hook holds a reference to this round's counter, so it must not be called once the
        // round is over.
        gSaveValidationSettingsHook = [&] { ++saves; };
        // 0 stands for no open project. The 3 only has to differ from it: the test adds no project
        // of that number.
        gCurrentProjectID = c.projectOpen ? 3 : 0;
        if (c.byCloseBox) w.close();
        else w.mnuExit()->trigger();
        // Counted and not merely noted, so that a way out that saved twice, once for the command
        // and once for the closing window, would fail.
        EXPECT_EQ(saves, c.projectOpen ? 1 : 0);
        EXPECT_TRUE(ProgramEnding());
        main.reset();
        // Clears the globals the round has set, so that the next start does not begin with an open
        // project or a raised ending flag.
        test::ResetShellState();
    }
}

// The soil form offers "X" for no mycelia and no droppings; a system
// database an earlier installation delivered says "N" instead, so a code
// picked from the form's own list failed its validation. Start-up brings
// such a database's lists to the form's codes, once; one that another
// program holds keeps its lists and the program starts as ever.
TEST_F(ShellTest, StartUpBringsAnEarlierSystemDatabasesListsToTheFormsCodes)
{
    const QString path = install.systemDatabasePath();
    // Reads the column through the file and not from the program's lists, so it shows what is
    // stored. A column name cannot be a bound parameter, so it is put into the text; rowid order
    // keeps the codes in their list order.
    const auto codes = [&path](const char* column) {
        QStringList out;
        for (const db::Row& row :
             db::Database::open(path)->query(QStringLiteral("SELECT %1 FROM USysTableOfListsSoil WHERE %1 IS NOT NULL "
                                                            "ORDER BY rowid").arg(QLatin1String(column))))
            out << row[0].toString();
        return out;
    };
    const auto deliverEarlierLists = [&path] {
        // One statement changes both columns: 'X' becomes 'N' in each, and the ELSE keeps other
        // codes and Nulls as they are.
        db::Database::open(path)->execute(QStringLiteral(
            "UPDATE USysTableOfListsSoil SET MycelAbCode = CASE MycelAbCode WHEN 'X' THEN 'N' ELSE MycelAbCode END, "
            "FecalAbCode = CASE FecalAbCode WHEN 'X' THEN 'N' ELSE FecalAbCode END"));
    };
    const QStringList current{"X", "F", "C", "A"};
    deliverEarlierLists();
    ASSERT_EQ(codes("MycelAbCode"), QStringList({"N", "F", "C", "A"}));

    {
        SCOPED_TRACE("another program holds the system database");
        // Only writers are kept out, so the program can still read its lists from the file but
        // cannot change them.
        test::ForeignLock lock(path, test::ForeignLock::Keeps::Writers);
        ASSERT_TRUE(lock.held());
        start();  // no box
        // The lists are loaded by the timer and not by start(), so the tick has to run before they
        // are looked at.
        letTimerRun();
        EXPECT_TRUE(gListMycelAb.value(0).startsWith(QStringLiteral("N\t"))) << "the lists it holds";
        main.reset();
        test::ResetShellState();
    }
    // Read again after the lock is gone, to show that the start under the lock neither changed the
    // file nor left a change to be made later.
    EXPECT_EQ(codes("MycelAbCode"), QStringList({"N", "F", "C", "A"}));

    // Same file, now without the lock: this start must change the stored codes and also load the
    // new ones in the same run, as the lists below already show "X".
    start();
    letTimerRun();
    EXPECT_EQ(codes("MycelAbCode"), current);
    EXPECT_EQ(codes("FecalAbCode"), current);
    EXPECT_TRUE(gListMycelAb.value(0).startsWith(QStringLiteral("X\tNone")));
    EXPECT_TRUE(gListFecalAb.value(0).startsWith(QStringLiteral("X\tNone")));
    main.reset();
    test::ResetShellState();

    // Brought up to date, the file is not written again.
    const QByteArray before = test::fileHash(path);
    start();
    letTimerRun();
    main.reset();
    test::ResetShellState();
    // The hash covers the whole file, so even a write that stored the same codes again could be
    // noticed, not just a changed list.
    EXPECT_EQ(test::fileHash(path), before);
}
