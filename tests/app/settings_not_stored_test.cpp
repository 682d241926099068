// A settings file that cannot be written loses nothing of a project: the
// project's switches, stored OFF, show OFF in the validation tool and on the
// forms, its rows of tblValidation are the same after leaving to the project
// manager and after Exit, and what the file could not take is said once.
#include "forms/PlotForm.h"
#include "platform/db/LongWork.h"
#include "platform/files/WholeFile.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/LongWorkWindow.h"
#include "projects/ManagerFixture.h"
#include "projects/ProjectRows.h"
#include "shell/ValidationSwitches.h"
#include "support/FolderSyncs.h"
#include "support/HeldAddressSpace.h"
#include "support/LongWorkWindow.h"
#include "validation/ValidationTool.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <functional>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kalto;
using namespace kalto::test;

namespace {

enum class Store { Writable, FullDisk, ReadOnlyFile, ReadOnlyFolder, NoValidationKey };

struct StoreCase {
    const char* name;
    Store store;
    // What the one message says, after the file's name; empty: nothing is said.
    const char* words;
};

const StoreCase kStores[] = {
    {"Writable", Store::Writable, ""},
    {"FullDisk", Store::FullDisk, " could not be written: there is not enough space left on the disk"},
    {"ReadOnlyFile", Store::ReadOnlyFile, " could not be written: it is marked read-only."},
    {"ReadOnlyFolder", Store::ReadOnlyFolder, " could not be written: its folder %1 is marked read-only."},
    {"NoValidationKey", Store::NoValidationKey, " has no key \"SOFTWARE\\Kalto5\\Validation\""},
};

// North, its switches all OFF in its rows, on a settings file that holds
// another project's, all ON.
class NorthSwitchedOff : public ProgramOnDatabase {
protected:
    void SetUp() override
    {
        ProgramOnDatabase::SetUp();
        path = install.newUserDatabase(QStringLiteral("north.mdb"));
        const db::DatabasePtr db = db::Database::open(path);
        const qint64 project = addProject(*db, QStringLiteral("North"));
        addPlot(*db, project, QStringLiteral("N1"), false);
        for (const QString& key : ValidationFormKeys(0))
            db->execute(QStringLiteral("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, 0)"),
                        {project, key});
        db->close();
        // Another project's switches, every one ON, are what the file holds.
        for (const QString& key : ValidationFormKeys(0))
            registry::RegistryWrite(registry::kValidationKey, key, QStringLiteral("1"), registry::kRegSz);
    }

    void TearDown() override
    {
        files::gWholeFileStepHook = nullptr;
        if (!locked.isEmpty()) ::chmod(QFile::encodeName(locked).constData(), 0755);
        ProgramOnDatabase::TearDown();
    }

    // The settings file made unwritable as the case says.
    void spoilStore(Store store)
    {
        const QString file = registry::registryFilePath();
        switch (store) {
        case Store::Writable:
            break;
        case Store::FullDisk:
            files::gWholeFileStepHook = [](files::WholeFileStep step, const QString& target) {
                return step == files::WholeFileStep::Write && target.endsWith(QStringLiteral("registry.ini")) ? ENOSPC : 0;
            };
            break;
        case Store::ReadOnlyFile:
            ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
            break;
        case Store::ReadOnlyFolder: {
            locked = dir.filePath(QStringLiteral("locked"));
            ASSERT_TRUE(QDir().mkpath(locked));
            ASSERT_TRUE(QFile::copy(file, locked + QStringLiteral("/registry.ini")));
            qputenv("KALTO5_REGISTRY", (locked + QStringLiteral("/registry.ini")).toUtf8());
            ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0555), 0);
            break;
        }
        case Store::NoValidationKey: {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("[SOFTWARE\\Kalto5]\nLocation=sz:" + install.folder().toUtf8() + "\n");
            break;
        }
        }
    }

    // The program started, its timers run, and File > Open Database given the
    // file, with the words about the settings file answered when they come.
    MdiForm& openTheDatabase(ui::TestScript& script, bool storeSpeaks)
    {
        MdiForm& w = start();
        letTimerRun();
        validationTool.setEnabled(false);
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
        if (storeSpeaks) script.answerMsgBox(ui::vbOK);
        return w;
    }

    // Exit, and the rows the file keeps after it.
    QStringList rowsAfterExit(MdiForm& w)
    {
        w.mnuExit()->trigger();
        EXPECT_TRUE(ProgramEnding());
        return rows();
    }

    static QStringList messagesShown(const ui::TestScript& script)
    {
        QStringList said;
        for (const ui::ShownBox& box : script.shown())
            if (box.kind == ui::BoxKind::Message) said << box.text;
        return said;
    }

    QStringList rows() const
    {
        QStringList out;
        for (const db::Row& r : db::Database::open(path)->query(
                 QStringLiteral("SELECT v.ValidationID, v.Form, v.Status FROM tblValidation AS v JOIN tblProjectManager "
                                "AS p ON p.ProjectID = v.ProjectID WHERE p.ProjectName = 'North' ORDER BY 1")))
            out << r[0].toString() + u' ' + r[1].toString() + u'=' + r[2].toString();
        return out;
    }

    // North opened by a double click in the project list; what the switch
    // grid of the validation tool, shown at once, holds.
    QStringList openNorthSeeingTheTool()
    {
        QStringList shown;
        openNorthWithTheTool([&shown](validation::frmValidation* tool) {
            ui::DataGrid* grid = tool->SSDBGrid1();
            for (int r = 0; r < grid->rows(); ++r)
                shown << grid->cellText(r, 0) + u'=' + grid->cellValue(r, 1).toString().trimmed();
        });
        return shown;
    }

    // North opened so, `inTool` run in the validation tool shown at once,
    // which then goes.
    void openNorthWithTheTool(const std::function<void(validation::frmValidation*)>& inTool)
    {
        whenModal<validation::frmValidation>([&inTool](validation::frmValidation* tool) {
            inTool(tool);
            QTest::keyClick(tool, Qt::Key_R, Qt::AltModifier);
        });
        frmProjectManager* manager = ProjectManagerWindow();
        auto* list = projectList(manager);
        const QPoint entry = list->visualItemRect(list->item(listed(manager).indexOf(QStringLiteral("North")))).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, entry);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, entry);
        EXPECT_TRUE(waitFor([] { return QApplication::activeModalWidget() == nullptr; }, QStringLiteral("the tool to go")));
    }

    QString locked;
};

class UnwritableSettings : public NorthSwitchedOff, public ::testing::WithParamInterface<StoreCase> {};

TEST_P(UnwritableSettings, TheProjectsSwitchesStayOffAndTheirRowsStayAsTheyWere)
{
    const StoreCase& c = GetParam();
    spoilStore(c.store);
    const QString file = registry::registryFilePath();
    const QByteArray fileBefore = fileBytes(file);
    const QStringList rowsBefore = rows();
    ASSERT_EQ(rowsBefore.size(), 8);
    QStringList off;
    for (const QString& key : ValidationFormKeys(0)) off << key + QStringLiteral("=0");

    ui::TestScript script;
    MdiForm& w = openTheDatabase(script, !QString::fromLatin1(c.words).isEmpty());
    ASSERT_TRUE(ProjectManagerWindow() && ProjectManagerWindow()->isVisible());

    EXPECT_EQ(openNorthSeeingTheTool(), off) << "the validation tool";
    ASSERT_NE(gCurrentProjectID, 0);
    QTest::mouseClick(w.cmdSite(), Qt::LeftButton);
    PlotForm* site = LoadedPlotForm(QStringLiteral("frmSite1"));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->lblValidation()->text(), QStringLiteral("OFF")) << "the site form";

    // Back to the project manager, which writes the switches back.
    QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
    EXPECT_EQ(rows(), rowsBefore) << "after the Project Manager button";

    EXPECT_EQ(openNorthSeeingTheTool(), off) << "the validation tool, the project opened again";
    EXPECT_EQ(rowsAfterExit(w), rowsBefore) << "after Exit";

    const QStringList said = messagesShown(script);
    EXPECT_EQ(script.failures(), 0);
    if (QString::fromLatin1(c.words).isEmpty()) {
        EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
        EXPECT_TRUE(fileBytes(file).contains("Soil=sz:0")) << "the file took the switches";
        return;
    }
    ASSERT_EQ(said.size(), 1) << "said once: " << said.join(u'\n').toStdString();
    QString words = QString::fromLatin1(c.words);
    if (c.store == Store::ReadOnlyFolder) words = words.arg(locked);
    const QString expected = QStringLiteral("The settings file ") + file + words;
    EXPECT_TRUE(said[0].startsWith(expected)) << said[0].toStdString();
    EXPECT_TRUE(said[0].contains(QStringLiteral("nothing of a project is lost"))) << said[0].toStdString();
    if (c.store != Store::NoValidationKey) {
        EXPECT_EQ(fileBytes(file), fileBefore) << "the file is as it was";
        EXPECT_TRUE(said[0].contains(QStringLiteral("will not remember the database you opened last")))
            << said[0].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Stores, UnwritableSettings, ::testing::ValuesIn(kStores),
                         [](const auto& info) { return std::string(info.param.name); });

class SlowSettingsDisk : public ProgramOnDatabase {};

// A disk slow to take the settings file (its sync takes a second): File >
// Open shows the project list at once and names the database in the
// settings file on the store's own thread, while the windows answer
// (reading and setting the settings too) and wait for nothing: no wait
// window comes up. The file holds the name, and what was set meanwhile, at
// the end.
TEST_F(SlowSettingsDisk, OpenDatabaseShowsTheProjectListBeforeTheSettingsFileIsWritten)
{
    if (!RunInChildProcess(QStringLiteral("on a disk slow to take registry.ini"), 300000,
                           SlowSyncs(QStringLiteral("registry.ini"), 1000)))
        return;
    path = install.newUserDatabase(QStringLiteral("north.mdb"));
    {
        const db::DatabasePtr db = db::Database::open(path);
        addProject(*db, QStringLiteral("North"));
        db->close();
    }
    const LongWorkWindowInstalled installed;
    db::setLongWorkThreshold(db::kLongWorkThresholdMs);
    MdiForm& w = start();
    letTimerRun();
    const QString file = registry::registryFilePath();

    int ticksBeforeInFile = 0;
    bool listShown = true, readBack = true, waitWindowUp = false;
    QTimer watch;
    watch.setInterval(25);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (ui::LongWorkWindow* wait = ui::longWorkWindow(); wait && wait->isVisible()) waitWindowUp = true;
        frmProjectManager* manager = ProjectManagerWindow();
        if (!manager || fileBytes(file).contains("Startup=sz:" + path.toUtf8())) return;
        ++ticksBeforeInFile;
        listShown = listShown && manager->isVisible() && listed(manager) == QStringList{QStringLiteral("North")};
        readBack = readBack && registry::RegistryRead(registry::kKaltoKey, QStringLiteral("Startup")) == path;
        if (ticksBeforeInFile == 1)
            registry::RegistryWriteSoon(registry::kKaltoKey, QStringLiteral("Probe"), QStringLiteral("set meanwhile"),
                                        registry::kRegSz);
    });
    watch.start();
    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
        EXPECT_TRUE(script.shown().size() == 1u) << "the file dialog and nothing else";
    }
    EXPECT_TRUE(ProjectManagerWindow() && ProjectManagerWindow()->isVisible());
    EXPECT_FALSE(fileBytes(file).contains(QFile::encodeName(path))) << "not yet: the opening does not wait for it";
    EXPECT_TRUE(waitFor([&] { return fileBytes(file).contains("Startup=sz:" + path.toUtf8()); },
                        QStringLiteral("the settings file to name the database"), 60000));
    watch.stop();
    registry::RegistryFlush();
    EXPECT_GE(ticksBeforeInFile, 10) << "the windows answered while the settings file was synced";
    EXPECT_TRUE(listShown) << "the project list showed while the settings were written";
    EXPECT_TRUE(readBack);
    EXPECT_FALSE(waitWindowUp) << "nothing waited for the settings file";
    EXPECT_TRUE(fileBytes(file).contains("Probe=sz:set meanwhile"))
        << "what was set meanwhile went in after it: " << fileBytes(file).constData();
}

// What another program does to the settings file while a project is open.
struct ChangeCase {
    const char* name;
    std::function<bool(const QString& file)> change;
    const char* cause;  // what is said once; empty: nothing
};

// The file's text with `from` replaced by `to`, written in place by an editor.
std::function<bool(const QString&)> editedInPlace(QByteArray from, QByteArray to)
{
    return [from, to](const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) return false;
        QByteArray text = f.readAll();
        f.close();
        text.replace(from, to);
        return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text) == text.size();
    };
}

// The file removed and something else made in its place.
std::function<bool(const QString&)> swappedFor(std::function<bool(const QByteArray& name)> make)
{
    return [make](const QString& file) { return QFile::remove(file) && make(QFile::encodeName(file)); };
}

const ChangeCase kChanges[] = {
    {"AnotherCopyOpenedAProjectWithEverySwitchOn", editedInPlace("=sz:0", "=sz:1"), ""},
    {"AnEditorSetSiteOn", editedInPlace("Site=sz:0", "Site=sz:1"), ""},
    {"SwappedForANamedPipe", swappedFor([](const QByteArray& name) { return ::mkfifo(name.constData(), 0600) == 0; }),
     "it is a named pipe, not an ordinary file"},
    {"SwappedForALinkToADeviceThatNeverEnds",
     swappedFor([](const QByteArray& name) { return ::symlink("/dev/zero", name.constData()) == 0; }),
     "it is a device, not an ordinary file"},
    {"SwappedForAFileOf64MB",
     swappedFor([](const QByteArray& name) {
         QFile f(QFile::decodeName(name));
         return f.open(QIODevice::WriteOnly) && f.resize(qint64(64) << 20);
     }),
     "it holds 64 MB or more, far more than any settings file holds"},
};

class SettingsChangedElsewhereBy : public NorthSwitchedOff, public ::testing::WithParamInterface<ChangeCase> {
protected:
    // The project's switches as its rows hold them, by form.
    QStringList switches() const
    {
        QStringList out;
        for (const QString& row : rows()) out << row.section(u' ', 1);
        out.sort();
        return out;
    }
};

// The settings file changed by something else while a project is open:
// another copy of the program that opened its own project, an editor, or
// the file swapped for a named pipe, a device or a file of megabytes. The
// open project's switches are the run's own: the forms keep showing them,
// a switch the user sets goes into the project's rows, and nothing the file
// says now does; what cannot be read is said once, and nothing waits or
// grows.
TEST_P(SettingsChangedElsewhereBy, NothingItPutsInTheFileReachesTheProjectsRows)
{
    if (!RunHeldToAddressSpace(qint64(4) << 30, 300000))
        return;
    const ChangeCase& c = GetParam();
    db::Database::open(path)->execute(QStringLiteral("UPDATE tblValidation SET Status = 1 WHERE Form = 'Soil'"));
    QStringList expected = switches();
    expected.replaceInStrings(QStringLiteral("Soil=1"), QStringLiteral("Soil=0"));
    const QString file = registry::registryFilePath();

    ui::TestScript script;
    MdiForm& w = openTheDatabase(script, false);
    ASSERT_TRUE(ProjectManagerWindow() && ProjectManagerWindow()->isVisible());
    bool changed = false;
    openNorthWithTheTool([&](validation::frmValidation* tool) {
        // The run's switches reach the file; then it changes under the run.
        registry::RegistryFlush();
        changed = c.change(file);
        // Soil turned OFF in the tool.
        script.answerMsgBox(ui::vbYes);
        if (*c.cause) script.answerMsgBox(ui::vbOK);
        ui::DataGrid* grid = tool->SSDBGrid1();
        int row = 0;
        while (row < grid->rows() && grid->cellText(row, 0) != QStringLiteral("Soil")) ++row;
        grid->view()->scrollTo(grid->view()->model()->index(row, 1));
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, grid->cellRect(row, 1).center());
    });
    ASSERT_TRUE(changed);
    ASSERT_NE(gCurrentProjectID, 0);
    QTest::mouseClick(w.cmdSite(), Qt::LeftButton);
    PlotForm* site = LoadedPlotForm(QStringLiteral("frmSite1"));
    ASSERT_NE(site, nullptr);
    EXPECT_EQ(site->lblValidation()->text(), QStringLiteral("OFF")) << "the site form keeps the run's switch";

    QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
    EXPECT_EQ(switches(), expected) << "after the Project Manager button";
    w.mnuExit()->trigger();
    EXPECT_TRUE(ProgramEnding());
    EXPECT_EQ(switches(), expected) << "after Exit";

    const QStringList said = messagesShown(script);
    EXPECT_EQ(script.failures(), 0);
    ASSERT_EQ(said.size(), *c.cause ? 2 : 1) << said.join(u'\n').toStdString();
    EXPECT_EQ(said[0], QStringLiteral("This will turn the validation OFF for Soil in the entire Project."));
    if (*c.cause) {
        EXPECT_TRUE(said[1].startsWith(QStringLiteral("The settings file %1 could not be written: %2.")
                                           .arg(file, QString::fromLatin1(c.cause))))
            << said[1].toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Changes, SettingsChangedElsewhereBy, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// Reads of tblValidation refused while the project opens; every other read
// and write goes through.
int refuseSwitchReads(void*, int action, const char* table, const char*, const char*, const char*)
{
    return action == SQLITE_READ && table && QString::fromUtf8(table).compare(u"tblValidation", Qt::CaseInsensitive) == 0
               ? SQLITE_DENY
               : SQLITE_OK;
}

class UnreadSwitchRows : public UnwritableSettings {};

// A project whose switch rows cannot be read opens with every form's
// validation ON, says so, and leaving (the Project Manager button, Exit)
// writes none of those ON switches over the rows it keeps OFF.
TEST_F(UnreadSwitchRows, LeavingKeepsTheRowsTheProjectCouldNotGive)
{
    const QStringList rowsBefore = rows();
    ASSERT_EQ(rowsBefore.size(), 8);
    QStringList on;
    for (const QString& key : ValidationFormKeys(0)) on << key + QStringLiteral("=1");

    ui::TestScript script;
    MdiForm& w = openTheDatabase(script, false);
    ASSERT_TRUE(ProjectManagerWindow() && ProjectManagerWindow()->isVisible());
    ASSERT_TRUE(gUserDatabase);
    ::sqlite3_set_authorizer(gUserDatabase->handle(), refuseSwitchReads, nullptr);
    script.answerMsgBox(ui::vbOK);
    EXPECT_EQ(openNorthSeeingTheTool(), on) << "the validation tool";
    ::sqlite3_set_authorizer(gUserDatabase->handle(), nullptr, nullptr);
    ASSERT_NE(gCurrentProjectID, 0);

    QTest::mouseClick(w.cmdProjectManager(), Qt::LeftButton);
    EXPECT_EQ(rows(), rowsBefore) << "after the Project Manager button";
    ::sqlite3_set_authorizer(gUserDatabase->handle(), refuseSwitchReads, nullptr);
    script.answerMsgBox(ui::vbOK);
    EXPECT_EQ(openNorthSeeingTheTool(), on) << "the project opened again";
    ::sqlite3_set_authorizer(gUserDatabase->handle(), nullptr, nullptr);
    EXPECT_EQ(rowsAfterExit(w), rowsBefore) << "after Exit";

    const QStringList said = messagesShown(script);
    EXPECT_EQ(script.failures(), 0);
    ASSERT_EQ(said.size(), 2) << said.join(u'\n').toStdString();
    EXPECT_TRUE(said[0].startsWith(QStringLiteral("The validation switches of the project North could not be read, so "
                                                  "every form's validation is ON while it is open.")))
        << said[0].toStdString();
}

}  // namespace
