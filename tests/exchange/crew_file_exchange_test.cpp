// "Import Kalto &5.0" of a file as crews meet it (CrewFile.h, its project
// without a name and the one another tool named "(no name)" left out, as no
// import takes them): as it is, read-only and with
// another tool's user_version. Its twins arrive as stored, found by every
// lookup and listed apart by their place; once they are in, the same
// projects are refused, named by their place; the source keeps every byte.
#include "Release5Fixture.h"

#include "shell/PlotKeys.h"
#include "support/CrewFile.h"

using namespace kalto;
using namespace kalto::test;

TEST_F(Release5Test, AFileAsCrewsMeetItArrivesWithItsTwinsApartAndIsThenRefusedByPlace)
{
    path = install.newUserDatabase("user.mdb");
    frmProjectManager* manager = startOnDatabase();
    ASSERT_TRUE(manager);
    const QString clash = QStringLiteral(u"The Project(s):  \"Gam ma\" (Project 1 of 2), \"Gam\u2800ma\" (Project 2 of 2) "
                                         "already exist(s) in this database.  Please Rename conflicting Project(s) and try "
                                         "again.  Nothing was imported from the file %1.");
    const auto found = [](const QString& column, const QString& typed) {
        const KeyCondition same = SameKeyCondition(*gUserDatabase, column, typed);
        const QString table = column == "ProjectName" ? "tblProjectManager" : "tblPlotData";
        return gUserDatabase->scalar("SELECT count(*) FROM " + table + " WHERE " + same.sql, same.params).toInt();
    };
    for (const CrewFileKind kind : {CrewFileKind::AsItIs, CrewFileKind::ReadOnly, CrewFileKind::OtherToolsVersion}) {
        SCOPED_TRACE(CrewFileKindName(kind));
        const QString source = MakeCrewFile(install.newUserDatabase("made.mdb"), dir.path(), CrewFileKind::AsItIs);
        ASSERT_FALSE(source.isEmpty());
        {
            PlainConnection other(source);
            ASSERT_EQ(other.run("DELETE FROM tblPlotData WHERE ProjectID IN (3, 4); DELETE FROM tblProjectManager WHERE "
                                "ProjectID IN (3, 4); DELETE FROM tblMineralHorizons WHERE PlotID IN (13, 14);" +
                                QString(kind == CrewFileKind::OtherToolsVersion ? "PRAGMA user_version = 1258291207" : "")),
                      SQLITE_OK);
        }
        if (kind == CrewFileKind::ReadOnly) {
            ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), 0444), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(source).absolutePath()).constData(), 0555), 0);
        }
        const QByteArray before = fileHash(source);
        ui::TestScript script;
        script.answerFile(source);
        if (kind != CrewFileKind::AsItIs) script.answerMsgBox(ui::vbOK);
        importWith(manager, script);
        const std::vector<ui::ShownBox> shown = messages(script);
        if (kind == CrewFileKind::AsItIs) {
            EXPECT_TRUE(shown.empty());
        } else {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].text.toStdString(), clash.arg(source).toStdString());
        }
        EXPECT_EQ(listed(manager), (QStringList{"Gam ma (Project 1 of 2)", QStringLiteral(u"Gam\u2800ma (Project 2 of 2)")}));
        EXPECT_EQ(found("ProjectName", "GAM MA"), 2);
        EXPECT_EQ(found("PlotNumber", "p1"), 3);
        EXPECT_EQ(found("PlotNumber", QStringLiteral(u"\u00E41")), 2);
        EXPECT_EQ(found("PlotNumber", QStringLiteral(u"P\u00A01")), 2);
        EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(), 12);
        EXPECT_EQ(fileHash(source), before) << "the source keeps every byte";
        ReleaseCrewFile(source);
    }
}
