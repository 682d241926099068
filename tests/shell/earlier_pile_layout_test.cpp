// A database of an earlier build kept the class of the spaces in a debris
// pile in a number column, which refused the class codes "s", "m" and "l".
// Opening it makes the column text; the rows and what they held stay.

#include "shell/ShellFixture.h"

using namespace kalto;
using namespace kalto::db;
using kalto::test::ShellTest;

// Remakes tblCWDPile with PileInterSpace as SINGLE in a fresh user database, fills two rows and
// closes it, then opens the same file through the main window's menu, so that the conversion runs
// where a user would meet it. The result is read from gUserDatabase, which that opening sets. One
// row holds a number and the other a Null, and the updates at the end show what the new text
// column takes and what it still refuses.
TEST_F(ShellTest, PileSpaceClassOfAnEarlierBuildBecomesTextOnOpening)
{
    MdiForm& w = start();
    const QString path = install.newUserDatabase(QStringLiteral("piles.mdb"));
    {
        const DatabasePtr db = Database::open(path);
        db->execute(QStringLiteral("DROP TABLE tblCWDPile"));
        db->execute(QStringLiteral(
            "CREATE TABLE tblCWDPile (PileID INTEGER PRIMARY KEY AUTOINCREMENT, "
            "PlotID LONG NOT NULL REFERENCES tblPlotData(PlotID) ON DELETE CASCADE, PileNumber SMALLINT, "
            "PileSizeLength SINGLE, PileSizeWidth SINGLE, PileSizeHeight SINGLE, PileDiameter SINGLE, PileInterSpace SINGLE)"));
        // SQLite by itself would keep a text such as 's' in a SINGLE column. The refusal expected
        // further down rests on these guards.
        db->installTypeGuards(QStringLiteral("tblCWDPile"));
        db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Piles', 0)"));
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'P1', 0)"),
                    {db->lastInsertId()});
        const qint64 plot = db->lastInsertId();
        db->execute(QStringLiteral("INSERT INTO tblCWDPile (PlotID, PileNumber, PileSizeLength, PileInterSpace) VALUES (?, 1, 2.5, 2)"),
                    {plot});
        db->execute(QStringLiteral("INSERT INTO tblCWDPile (PlotID, PileNumber) VALUES (?, 2)"), {plot});
        EXPECT_THROW(db->execute(QStringLiteral("UPDATE tblCWDPile SET PileInterSpace = 's'")), DbError);
        db->close();
    }
    {
        ui::TestScript script;
        script.answerFile(path);
        w.mnuOpenDatabase()->trigger();
        // The file dialog answered above is the one entry; a message about the conversion would
        // make it two.
        EXPECT_EQ(script.shown().size(), 1u) << "no message";
    }
    ASSERT_TRUE(gUserDatabase);
    Database& db = *gUserDatabase;
    const std::optional<FieldInfo> field = db.field(QStringLiteral("tblCWDPile"), QStringLiteral("PileInterSpace"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->type, dbText);
    // quote() gives the value as an SQL literal, which shows its type: text 2 comes back as '2' in
    // quotes, a number without them, and a Null as the word NULL.
    const auto rows = db.query(QStringLiteral("SELECT PileNumber, PileSizeLength, quote(PileInterSpace) FROM tblCWDPile ORDER BY PileID"));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0][1].toDouble(), 2.5);
    EXPECT_EQ(rows[0][2].toString(), "'2'");
    EXPECT_EQ(rows[1][2].toString(), "NULL");
    db.execute(QStringLiteral("UPDATE tblCWDPile SET PileInterSpace = 's' WHERE PileNumber = 2"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT PileInterSpace FROM tblCWDPile WHERE PileNumber = 2")).toString(), "s");
    // Text does not mean unlimited: eleven characters are over the column's size.
    EXPECT_THROW(db.execute(QStringLiteral("UPDATE tblCWDPile SET PileInterSpace = ?"), {QString(11, u'x')}), DbError);
    db.integrityCheck();
}
