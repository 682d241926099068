// What the plot number builder left when the program was stopped part way
// (a plot without a number, a value or a row below it) is gone as soon as
// the database is opened through File > Open, in every project, before any
// project is opened: no list, export or report meets it. A numberless plot
// holding anything stays; a file that cannot be written, or that another
// program holds, opens as before without a word.
#include "exchange/projects/ProjectWorkbook.h"
#include "shell/ShellFixture.h"
#include "support/ForeignLock.h"
#include "support/KeptFromWrites.h"
#include "support/PlainConnection.h"

#include <optional>

using namespace kalto;
using namespace kalto::test;

namespace {

struct Made {
    QString path;
    qint64 north = 0, south = 0;
    std::vector<qint64> left;   // what the builder left, in both projects
    std::vector<qint64> kept;   // numberless, but holding something
};

Made databaseWithBuilderRows(TestInstall& install, const QString& name)
{
    Made m;
    m.path = install.newUserDatabase(name);
    const db::DatabasePtr db = db::Database::open(m.path);
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('North', 0), ('South', 0)");
    m.north = 1;
    m.south = 2;
    const auto plot = [&](qint64 project, const QVariant& number, bool ground = false) {
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, ?)", {project, number, ground ? -1 : 0});
        return db->lastInsertId();
    };
    plot(m.north, "N1");
    plot(m.south, "S1");
    m.left.push_back(plot(m.north, QVariant()));
    m.left.push_back(plot(m.south, QVariant(), true));
    m.left.push_back(plot(m.south, QString()));
    // Numbered with characters that show nothing, beside a plot numbered
    // with nothing: no number either.
    m.left.push_back(plot(m.south, QStringLiteral("\u200B")));
    m.left.push_back(plot(m.north, QStringLiteral(" \u3164\uFE0F")));
    const qint64 withValue = plot(m.south, QVariant());
    db->execute("UPDATE tblPlotData SET Elevation = 850 WHERE PlotID = ?", {withValue});
    const qint64 withTree = plot(m.north, QString());
    db->execute("INSERT INTO tblMensuration (PlotID, TreeNUM) VALUES (?, 1)", {withTree});
    m.kept = {withValue, withTree};
    return m;
}

// Read as another program reads the file.
bool plotThere(const QString& path, qint64 plot)
{
    PlainConnection other(path);
    return other.answer(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE PlotID = %1").arg(plot)) == u"1";
}

// How many plots the workbook export names as plots without a number.
qint64 numberlessNamed(db::Database& db, qint64 project) { return exchange::PlotsTheImportRefuses(db, project).numberless; }

}  // namespace

TEST_F(ShellTest, TheBuildersLeftoversGoWhenTheDatabaseIsOpened)
{
    MdiForm& w = start();
    const Made m = databaseWithBuilderRows(install, QStringLiteral("left.mdb"));
    {
        const db::DatabasePtr db = db::Database::openReadOnly(m.path);
        EXPECT_EQ(numberlessNamed(*db, m.north), 3) << "the workbook export would name them";
        EXPECT_EQ(numberlessNamed(*db, m.south), 4);
        db->close();
    }
    EXPECT_TRUE(openThroughTheMenu(w, m.path, 0).empty()) << "nothing is said of them";
    ASSERT_TRUE(gUserDatabase);
    EXPECT_EQ(gCurrentProjectID, 0) << "no project was opened";
    for (const qint64 plot : m.left)
        EXPECT_FALSE(plotThere(m.path, plot)) << plot;
    for (const qint64 plot : m.kept)
        EXPECT_TRUE(plotThere(m.path, plot)) << plot;
    EXPECT_EQ(numberlessNamed(*gUserDatabase, m.north), 1) << "the plot holding a tree";
    EXPECT_EQ(numberlessNamed(*gUserDatabase, m.south), 1) << "the plot holding an elevation";
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(), 4);
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblMensuration").toInt(), 1);
}

TEST_F(ShellTest, AFileThatCannotBeWrittenOpensWithTheBuildersLeftoversAndWithoutAWord)
{
    MdiForm& w = start();
    const QString elsewhere = install.newUserDatabase(QStringLiteral("elsewhere.mdb"));
    const Made m = databaseWithBuilderRows(install, QStringLiteral("held.mdb"));
    {
        ForeignLock lock(m.path, ForeignLock::Keeps::Writers);
        ASSERT_TRUE(lock.held());
        EXPECT_TRUE(openThroughTheMenu(w, m.path, 0).empty());
        EXPECT_EQ(gUserDatabase->path(), m.path);
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
    }
    for (const qint64 plot : m.left)
        EXPECT_TRUE(plotThere(m.path, plot)) << "held by another program: " << plot;
    {
        KeptFromWrites readOnly(m.path);
        if (!readOnly.held()) {
            GTEST_SKIP() << "the file cannot be kept from writes here";
        }
        const std::vector<ui::ShownBox> shown = openThroughTheMenu(w, m.path, 1);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, QStringLiteral("The database %1 is read-only: changes cannot be saved.").arg(m.path));
        EXPECT_TRUE(openThroughTheMenu(w, elsewhere, 0).empty());
    }
    for (const qint64 plot : m.left)
        EXPECT_TRUE(plotThere(m.path, plot)) << "read-only: " << plot;
    EXPECT_TRUE(openThroughTheMenu(w, m.path, 0).empty());
    for (const qint64 plot : m.left)
        EXPECT_FALSE(plotThere(m.path, plot)) << "the next opening that can write removes it: " << plot;
}
