// A folder whose permissions let no one write in it was marked read-only by
// its owner: compacting a database in it is refused, whoever runs the
// program (the superuser too, whom permissions do not keep out), and the
// file stays as it was, byte for byte, with nothing put beside it.
#include "ShellFixture.h"

#include "platform/ui/Ui.h"

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using namespace kalto;
using kalto::test::fileBytes;
using kalto::test::ShellTest;

TEST_F(ShellTest, AFolderMarkedReadOnlyRefusesCompactionWhoeverRunsTheProgram)
{
    MdiForm& w = start();
    const QString folder = install.folder() + QStringLiteral("/kept read-only");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/season.mdb");
    ASSERT_TRUE(QFile::copy(install.newUserDatabase(QStringLiteral("season.mdb")), path));
    const QString backup = install.systemFolder() + QStringLiteral("comp_bkp.mdb");
    ASSERT_FALSE(QFileInfo::exists(backup));
    const QByteArray bytes = fileBytes(path);
    const QString shownFolder = QDir::toNativeSeparators(QFileInfo(folder).canonicalFilePath());
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0555), 0);

    ui::TestScript script;
    script.answerFile(path).answerMsgBox(ui::vbOK);
    w.mnuCompactDatabase()->trigger();
    const std::vector<ui::ShownBox> shown = script.shown();
    ::chmod(QFile::encodeName(folder).constData(), 0755);

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              QStringLiteral("An error has occured and the database was not successfully compacted.\n\n"
                             "You do not have permission to write in the folder %1.")
                  .arg(shownFolder)
                  .toStdString());
    EXPECT_TRUE(fileBytes(path) == bytes) << "the file is as it was, byte for byte";
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"season.mdb"}) << "nothing put beside it";
    EXPECT_FALSE(QFileInfo::exists(backup)) << "no backup written";
}
