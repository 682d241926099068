// The tree file for the site-index program as a user makes it: "E&xport to
// Bramtor" or "Export &All Projects", the list in the grid, "&Export" and
// the file compared byte for byte.
#include "SiteIndexFixture.h"

#include "exchange/siteindex/ExportWindow.h"
#include "platform/ui/DataGrid.h"
#include "platform/files/WholeFile.h"
#include "support/FileSizeHeld.h"
#include "support/ForeignLock.h"
#include "support/LayoutCheck.h"

#include <QFileInfo>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>

#include <cerrno>
#include <optional>

namespace kalto::test {
namespace {

using exchange::frmExport;

class TreeExport : public SiteIndexTest {
protected:
    // The trees of the golden file, with those that must stay out.
    void addGoldenTrees()
    {
        const qint64 p1 = addPlot("P001", "IDF");
        addTree(p1, 1234, "Fd", 85, 23.4);
        addTree(p1, 1241, "Fd", 90, 20.0, -1);  // a summary row
        addTree(p1, 1242, QVariant(), 90, 20.0);  // no species
        const qint64 p2 = addPlot("P002", "CWH");
        addTree(p2, 1236, "fd", 40, 123.456);
        addTree(p2, 1235, "Fd", 60, 5.5);
        const qint64 p3 = addPlot("P003", QVariant());
        addTree(p3, 1238, "Sxw", 120, 10);
        addTree(p3, 1237, "Sx", 30, QVariant());
        // Zones compare exactly: "cwh" is not a coastal zone.
        const qint64 p4 = addPlot("P004", "cwh");
        addTree(p4, 1243, "At", 25, 8);
        addTree(p4, 1239, "Hw", 70, 15.25);
        const qint64 p5 = addPlot("P123456789ABCDE", "MH");
        addTree(p5, 1240, "Cw", 200, 30);
    }

    frmExport* openExport(QAction* command)
    {
        ui::TestScript script;
        command->trigger();
        EXPECT_TRUE(script.shown().empty()) << "a box while the list was gathered";
        frmExport* window = exchange::LoadedTreeExport();
        EXPECT_TRUE(window && window->isVisible());
        activateMainWindow();
        return window;
    }

    QStringList column(frmExport* window, const QString& name) const
    {
        ui::DataGrid* grid = window->SSDBGrid1();
        const int c = grid->column(name) ? grid->column(name)->index() : -1;
        QStringList cells;
        for (int r = 0; c >= 0 && r < grid->rows(); ++r)
            cells << grid->cellText(r, c);
        return cells;
    }

    QStringList rowCells(frmExport* window, int row) const
    {
        QStringList cells;
        ui::DataGrid* grid = window->SSDBGrid1();
        for (int c = 0; c < grid->columnCount(); ++c)
            cells << grid->cellText(row, c);
        return cells;
    }

    // "E&xport to Bramtor" gathering a list that leaves plots out: the one
    // box that names them.
    QString leftOutMessage()
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        main->mnuExportToBramtor()->trigger();
        activateMainWindow();
        EXPECT_EQ(script.shown().size(), 1u);
        const QString told = script.shown().empty() ? QString() : script.shown()[0].text;
        EXPECT_TRUE(told.startsWith("The trees of these plots are left out of the list:")) << told.toStdString();
        return told;
    }

    // "&Export" by its access key, the file chosen; the boxes shown.
    std::vector<ui::ShownBox> exportTo(frmExport* window, const QString& path, int messages = 1)
    {
        ui::TestScript script;
        script.answerFile(path);
        for (int i = 0; i < messages; ++i)
            script.answerMsgBox(ui::vbOK);
        pressAccessKey(Qt::Key_E, window->cmdExport());
        return script.shown();
    }
};

TEST_F(TreeExport, GoldenFileHoldsEachTreeInItsColumns)
{
    addGoldenTrees();
    startWithProject();
    frmExport* window = openExport(main->mnuExportToBramtor());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Export to Bramtor");
    EXPECT_EQ(window->SSDBGrid1()->caption(), exchange::kTreeListCaption);
    EXPECT_FALSE(main->Picture(1)->isVisible());
    EXPECT_FALSE(main->mnuUtilities()->isEnabled());
    EXPECT_FALSE(main->mnuExportAllProjects()->isChecked());
    EXPECT_TRUE(LayoutFits(window));

    QStringList captions;
    for (int c = 0; c < window->SSDBGrid1()->columnCount(); ++c)
        captions << window->SSDBGrid1()->column(c)->caption();
    EXPECT_EQ(captions, QStringList({"Project", "Plot Number", "MensurationID", "Tree Spp", "AgeBH", "Total Height"}));
    ASSERT_EQ(window->SSDBGrid1()->rows(), 9);
    EXPECT_EQ(rowCells(window, 0),
              QStringList({"20 char", "15 char", "10 char", "4 char", "6 char", "8 char"}));
    EXPECT_EQ(rowCells(window, 1), QStringList({"ABCDEFGHIJ", "P001", "1234", "Fdi", "85", "23.40"}));
    EXPECT_EQ(column(window, "Height").mid(1),
              QStringList({"23.40", "05.50", "123.46", "", "10.00", "15.25", "08.00", "30.00"}));

    const QString path = dir.filePath("trees");
    const std::vector<ui::ShownBox> shown = exportTo(window, path);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, ui::BoxKind::SaveFile);
    EXPECT_EQ(shown[0].title, "Choose a filename for Exported Data");
    EXPECT_EQ(shown[0].filter, "Bramtor(*.in)|*.in");
    EXPECT_EQ(shown[0].defaultExtension, "in");
    EXPECT_TRUE(QFileInfo(shown[0].initialDir).isDir() && !QDir(shown[0].initialDir).absolutePath().startsWith(QDir(gInstallFolder).absolutePath()))
        << "a folder of the user's, never the installation folder: " << shown[0].initialDir.toStdString();
    EXPECT_EQ(shown[1].text, "Export is complete.");
    EXPECT_EQ(readFile(path), readFile(QStringLiteral(KALTO5_TEST_DATA_DIR "/siteindex/trees.in")));
}

TEST_F(TreeExport, AllProjectsListsEveryProjectInNameOrderAndTheOpenProjectItsOwn)
{
    const qint64 own = addPlot("P1", "IDF");
    addTree(own, 10, "Pl", 50, 20);
    const qint64 other = addProject("Aardvark");
    addTree(addPlot("Z9", "CDF", other), 30, "Pl", 40, 12);
    addTree(addPlot("A1", "CDF", other), 31, "Ba", 40, 12);
    const qint64 stem = addProject("Stems", true);
    addTree(addPlot("S1", "IDF", stem), 40, "Fd", 40, 12);
    startWithProject();

    frmExport* window = openExport(main->mnuExportAllProjects());
    ASSERT_TRUE(window);
    EXPECT_TRUE(main->mnuExportAllProjects()->isChecked());
    EXPECT_FALSE(main->Picture(2)->isVisible());
    EXPECT_FALSE(main->Picture(3)->isVisible());
    EXPECT_EQ(column(window, "Project"), QStringList({"20 char", "Aardvark", "Aardvark", "ABCDEFGHIJ"}));
    EXPECT_EQ(column(window, "Plot Number"), QStringList({"15 char", "A1", "Z9", "P1"}));
    EXPECT_EQ(column(window, "Tree Spp"), QStringList({"4 char", "Ba", "Plc", "Pli"}));

    pressAccessKey(Qt::Key_R, window->cmdReturn());
    EXPECT_TRUE(waitFor([] { return !exchange::LoadedTreeExport(); }, "the export window to close"));
    EXPECT_TRUE(main->Picture(1)->isVisible());
    EXPECT_TRUE(main->mnuUtilities()->isEnabled());

    // The mark is cleared before the window reads it.
    window = openExport(main->mnuExportToBramtor());
    ASSERT_TRUE(window);
    EXPECT_EQ(column(window, "MensurationID"), QStringList({"10 char", "10"}));
}

TEST_F(TreeExport, AnEmptyConversionListListsTheTreesUnconverted)
{
    addTree(addPlot("P1", "CWH"), 10, "Fd", 50, 20);
    addTree(addPlot("P2", "IDF"), 11, "Sx", 50, 20);
    {
        const db::DatabasePtr system = db::Database::open(install.systemDatabasePath());
        system->execute("UPDATE USysTableOfListsMen SET ConvertSpp4Bramtor = NULL");
    }
    startWithProject();
    frmExport* window = openExport(main->mnuExportToBramtor());
    ASSERT_TRUE(window);
    EXPECT_EQ(column(window, "Tree Spp"), QStringList({"4 char", "Fd", "Sw"}));
}

// The file is one byte a character: a plot it could not name stays out of
// the list, named, so that its site index is not lost on the way back. A
// tree whose species is empty (not Null) is listed.
TEST_F(TreeExport, PlotsTheFileCannotNameAreLeftOutNamedAndEmptySpeciesListed)
{
    addTree(addPlot("P1", "IDF"), 10, "Fd", 50, 20);
    addTree(addPlot(QStringLiteral(u"Łódź-1"), "IDF"), 11, "Fd", 50, 20);
    addTree(addPlot(QStringLiteral(u"Montréal"), "IDF"), 12, "", 50, 20);
    // Either side of the last character the file can hold, and one beyond
    // the first 65,536.
    addTree(addPlot(QStringLiteral(u"Pÿ"), "IDF"), 13, "Fd", 50, 20);
    addTree(addPlot(QStringLiteral(u"PĀ"), "IDF"), 14, "Fd", 50, 20);
    addTree(addPlot(QStringLiteral(u"P\U0001F332"), "IDF"), 15, "Fd", 50, 20);
    startWithProject();
    const QString told = leftOutMessage();
    EXPECT_TRUE(told.contains(QStringLiteral(u"\nplot \"Łódź-1\" of project \"ABCDEFGHIJ\"\n"))) << told.toStdString();
    for (const QString& plot : {QStringLiteral(u"PĀ"), QStringLiteral(u"P\U0001F332")})
        EXPECT_TRUE(told.contains(QStringLiteral(u"plot \"%1\" of project").arg(plot))) << told.toStdString();
    frmExport* window = exchange::LoadedTreeExport();
    ASSERT_TRUE(window);
    EXPECT_EQ(column(window, "Plot Number"), QStringList({"15 char", QStringLiteral(u"Montréal"), "P1", QStringLiteral(u"Pÿ")}));
    EXPECT_EQ(column(window, "Tree Spp"), QStringList({"4 char", "", "Fdi", "Fdi"}));
}

// Twins that read alike, a letter composed and written as its parts: the
// one the file cannot name is named with its place, as the lists name it.
TEST_F(TreeExport, ATwinLeftOutIsNamedWithItsPlace)
{
    addTree(addPlot(QStringLiteral(u"\u00C41"), "IDF"), 10, "Fd", 50, 20);
    addTree(addPlot(QStringLiteral(u"A\u03081"), "IDF"), 11, "Fd", 50, 20);
    startWithProject();
    const QString told = leftOutMessage();
    EXPECT_TRUE(told.contains(QStringLiteral(u"\nplot \"A\u03081\" (Long Form, Plot 2 of 2) of project \"ABCDEFGHIJ\"")))
        << told.toStdString();
    frmExport* window = exchange::LoadedTreeExport();
    ASSERT_TRUE(window);
    EXPECT_EQ(column(window, "Plot Number"), QStringList({"15 char", QStringLiteral(u"\u00C41")}));
}

// Plots an older file keeps as twins, spelled with a character that would
// break the file's line or its columns (a line feed, U+0001, a tab, DEL, a
// next-line control) or that shows nothing (a zero-width space, which the
// file's characters lack), and a plot one of whose trees has a tab in its
// species: each is named, its control characters shown by their codes, and
// left out with its trees; every line of the file is one tree in its 63
// columns.
TEST_F(TreeExport, ControlCharactersThatWouldBreakTheFileLeaveTheirPlotOutNamed)
{
    const struct {
        QString sound;  // the twin the file carries
        QString broken;
        QString shown;
    } twins[] = {
        {"Q 1", QStringLiteral("Q\n1"), "Q<U+000A>1"},
        {"P1", QStringLiteral(u"P\u00011"), "P<U+0001>1"},
        {"T 1", QStringLiteral("T\t1"), "T<U+0009>1"},
        {"D1", QStringLiteral(u"D\u007F1"), "D<U+007F>1"},
        {"N 1", QStringLiteral(u"N\u00851"), "N<U+0085>1"},
        // A character that shows nothing is named by its code too.
        {"Z1", QStringLiteral(u"Z\u200B1"), "Z<U+200B>1"},
    };
    qint64 key = 10;
    QStringList carried;
    for (const auto& t : twins) {
        addTree(addPlot(t.sound, "IDF"), key++, "Fd", 50, 20);
        addTree(addPlot(t.broken, "IDF"), key++, "Fd", 60, 21);
        carried << t.sound;
    }
    const qint64 species = addPlot("S1", "IDF");
    addTree(species, key++, "Fd", 70, 22);
    addTree(species, key++, QStringLiteral("F\td"), 70, 22);
    startWithProject();
    const QString told = leftOutMessage();
    for (const auto& t : twins)
        EXPECT_TRUE(told.contains(QStringLiteral("\nplot \"%1\" (Long Form, ").arg(t.shown))) << told.toStdString();
    EXPECT_TRUE(told.contains("\nplot \"S1\" of project \"ABCDEFGHIJ\"\n")) << told.toStdString();
    frmExport* window = exchange::LoadedTreeExport();
    ASSERT_TRUE(window);
    carried.sort();
    EXPECT_EQ(column(window, "Plot Number"), QStringList{"15 char"} + carried);

    const QString path = dir.filePath("trees.in");
    const std::vector<ui::ShownBox> shown = exportTo(window, path);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Export is complete.");
    QStringList numbers;
    EXPECT_EQ(forEachLine(path,
                          [&](qint64, const QByteArray& line) {
                              EXPECT_EQ(line.size(), 63) << line.toStdString();
                              for (const char c : line)
                                  EXPECT_TRUE(uchar(c) >= 0x20 && uchar(c) != 0x7F) << line.toHex().toStdString();
                              numbers << QString::fromLatin1(line.mid(20, 15)).trimmed();
                          }),
              qint64(carried.size()));
    EXPECT_EQ(numbers, carried);
    EXPECT_EQ(readFile(path).count("\r\n"), carried.size());
}

// A disk that takes not all of the tree file, at its last block, at the
// sync or at the rename: the box names the file and the cause, never
// "complete", and the folder is as it was, a file already there byte for
// byte. With room, the same export writes the file.
TEST_F(TreeExport, ADiskThatTakesNotAllOfTheFileLeavesItAsItWasAndSaysWhy)
{
    addGoldenTrees();
    startWithProject();
    frmExport* window = openExport(main->mnuExportToBramtor());
    ASSERT_TRUE(window);
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString path = out.filePath("trees.in");
    const QString diskFull = QStringLiteral("there is not enough space left on the disk that holds its folder %1").arg(out.path());
    const struct {
        const char* what;
        rlim_t limit;  // 0: none
        files::WholeFileStep step;
        int error;  // 0: none made at `step`
        QString reason;
    } cases[] = {
        {"a file-size limit of 100 bytes", 100, files::WholeFileStep::Write, 0,
         "it would be larger than the largest file the program may write"},
        {"a full disk at the write", 0, files::WholeFileStep::Write, ENOSPC, diskFull},
        {"a full disk told at the sync", 0, files::WholeFileStep::Sync, ENOSPC, diskFull},
        {"its name refused", 0, files::WholeFileStep::Place, EROFS,
         QStringLiteral("its folder %1 is on a disk that can only be read").arg(out.path())},
    };
    const auto contents = [&] {
        QStringList found;
        for (const QString& name : QDir(out.path()).entryList(QDir::Files | QDir::Hidden))
            found << name + ": " + QString::fromLatin1(readFile(out.filePath(name)).toHex());
        return found;
    };
    for (const auto& c : cases) {
        for (const bool earlier : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (earlier ? ", over an earlier file" : ", a new file"));
            if (earlier) writeFile(path, "earlier trees\r\n");
            const QStringList before = contents();
            std::vector<ui::ShownBox> shown;
            {
                std::optional<FileSizeHeld> held;
                if (c.limit) held.emplace(c.limit);
                if (c.error)
                    files::gWholeFileStepHook = [&](files::WholeFileStep step, const QString&) {
                        return step == c.step ? c.error : 0;
                    };
                shown = exportTo(window, path);
                files::gWholeFileStepHook = nullptr;
            }
            ASSERT_EQ(shown.size(), 2u);
            EXPECT_EQ(shown[1].text.toStdString(),
                      QStringLiteral("The file %1 could not be written: %2.").arg(path, c.reason).toStdString());
            EXPECT_EQ(contents(), before);
            QFile::remove(path);
        }
    }
    const std::vector<ui::ShownBox> shown = exportTo(window, path);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, "Export is complete.");
    EXPECT_EQ(readFile(path), readFile(QStringLiteral(KALTO5_TEST_DATA_DIR "/siteindex/trees.in")));
}

TEST_F(TreeExport, NoTreesSaysSoAndWritesAnEmptyFile)
{
    addPlot("P1", "IDF");
    startWithProject();
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    main->mnuExportToBramtor()->trigger();
    activateMainWindow();
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown()[0].text, "No records found.");
    frmExport* window = exchange::LoadedTreeExport();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->SSDBGrid1()->rows(), 0);
    const QString path = dir.filePath("none.in");
    const std::vector<ui::ShownBox> shown = exportTo(window, path);
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(readFile(path), QByteArray());
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text, QStringLiteral("The file %1 was written, but it holds no tree: no tree was listed.")
                                 .arg(QDir::toNativeSeparators(path)))
        << "never \"complete\" of an empty file";
}

// A gathering that fails (another program holds the file) leaves no list:
// "&Export" then asks for no file, writes none and says so, even when an
// earlier gathering of the same database listed trees.
TEST_F(TreeExport, AfterAFailedGatheringNothingIsWrittenAndThatIsSaid)
{
    addTree(addPlot("P1", "IDF"), 10, "Fd", 50, 20);
    startWithProject();
    frmExport* window = openExport(main->mnuExportToBramtor());
    ASSERT_TRUE(window);
    ASSERT_EQ(window->SSDBGrid1()->rows(), 2);
    window->unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    {
        ForeignLock lock(databasePath, ForeignLock::Keeps::Everyone);
        ASSERT_TRUE(lock.held());
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        main->mnuExportToBramtor()->trigger();
        activateMainWindow();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_TRUE(script.shown()[0].text.startsWith("The trees could not be gathered.")) << script.shown()[0].text.toStdString();
    }
    window = exchange::LoadedTreeExport();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->SSDBGrid1()->rows(), 0);

    const QString path = dir.filePath("trees.in");
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    pressAccessKey(Qt::Key_E, window->cmdExport());
    ASSERT_EQ(script.shown().size(), 1u) << "no file is asked for";
    EXPECT_EQ(script.shown()[0].kind, ui::BoxKind::Message);
    EXPECT_TRUE(script.shown()[0].text.startsWith("No file was written: the trees could not be gathered"))
        << script.shown()[0].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.in", ".*.in*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(TreeExport, TheOpenDatabaseIsRefusedAsTargetAndStaysAsItWas)
{
    addTree(addPlot("P1", "IDF"), 10, "Fd", 50, 20);
    startWithProject();
    frmExport* window = openExport(main->mnuExportToBramtor());
    ASSERT_TRUE(window);
    const QByteArray before = fileHash(databasePath);
    const std::vector<ui::ShownBox> shown = exportTo(window, databasePath);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].text.contains(QDir::toNativeSeparators(databasePath))) << shown[1].text.toStdString();
    EXPECT_FALSE(shown[1].text.contains("complete"));
    EXPECT_EQ(fileHash(databasePath), before);

    // A file of the installation's system folder is refused too.
    const QString systemFile = install.systemFolder() + "trees.in";
    const std::vector<ui::ShownBox> again = exportTo(window, systemFile);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_FALSE(QFileInfo::exists(systemFile));
}

TEST_F(TreeExport, AFileThatCannotBeWrittenIsNamedAndCancelWritesNothing)
{
    addTree(addPlot("P1", "IDF"), 10, "Fd", 50, 20);
    startWithProject();
    frmExport* window = openExport(main->mnuExportToBramtor());
    ASSERT_TRUE(window);
    const QString path = dir.filePath("no such folder/trees.in");
    const std::vector<ui::ShownBox> shown = exportTo(window, path);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].text.contains(QDir::toNativeSeparators(path))) << shown[1].text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(path));

    ui::TestScript script;
    script.cancelFile();
    pressAccessKey(Qt::Key_E, window->cmdExport());
    EXPECT_EQ(script.shown().size(), 1u);
}

}  // namespace
}  // namespace kalto::test
