// Where the file dialogs start: the folder last used for the kind of file,
// else the open database's folder, else the user's documents; never the
// installation folder.
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "shell/FileFolders.h"
#include "shell/Globals.h"
#include "support/TestInstall.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kalto;

namespace {

class FileFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedInstall = gInstallFolder;
        savedDatabase = gUserDatabasePath;
        gInstallFolder = install.folder();
        // The program's key, as the installation makes it.
        registry::RegistryCreateKey(registry::kKaltoKey);
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("survey"))));
        ASSERT_TRUE(QDir().mkpath(work.filePath(QStringLiteral("exports"))));
    }
    void TearDown() override
    {
        gInstallFolder = savedInstall;
        gUserDatabasePath = savedDatabase;
    }

    bool inInstallation(const QString& folder) const
    {
        return QDir(folder).absolutePath().startsWith(QDir(install.folder()).absolutePath());
    }

    std::optional<QString> save(const QString& kind, const QString& answer, QString* startedIn)
    {
        ui::TestScript script;
        script.answerFile(answer);
        ui::FileDialogOptions options;
        options.title = QStringLiteral("Save");
        const std::optional<QString> chosen = ChooseFileToSave(options, kind);
        *startedIn = script.shown().empty() ? QString() : script.shown().front().initialDir;
        return chosen;
    }

    test::TestInstall install;
    QTemporaryDir work;
    QString savedInstall;
    QString savedDatabase;
};

}  // namespace

TEST_F(FileFolders, StartInTheLastFolderOfTheKindElseTheDatabasesElseTheDocuments)
{
    const QString survey = work.filePath(QStringLiteral("survey"));
    const QString exports = work.filePath(QStringLiteral("exports"));

    // A database kept in the installation folder: its folder is not offered.
    gUserDatabasePath = install.folder() + QStringLiteral("user.mdb");
    for (const QString& kind : {file_kind::kWorkbook, file_kind::kXml, file_kind::kExport, file_kind::kDatabase}) {
        const QString start = StartFolder(kind);
        EXPECT_FALSE(inInstallation(start)) << start.toStdString();
        EXPECT_TRUE(QFileInfo(start).isDir()) << start.toStdString();
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        EXPECT_TRUE(start == documents || start == QDir::homePath()) << start.toStdString();
    }

    // The open database's folder.
    gUserDatabasePath = survey + QStringLiteral("/plots.mdb");
    QString startedIn;
    ASSERT_EQ(save(file_kind::kWorkbook, exports + QStringLiteral("/plots.xlsx"), &startedIn),
              exports + QStringLiteral("/plots.xlsx"));
    EXPECT_EQ(startedIn, survey);

    // The folder last used for workbooks, and only for them.
    save(file_kind::kWorkbook, exports + QStringLiteral("/again.xlsx"), &startedIn);
    EXPECT_EQ(startedIn, exports);
    save(file_kind::kXml, survey + QStringLiteral("/plots.xml"), &startedIn);
    EXPECT_EQ(startedIn, survey) << "the XML files have a folder of their own";

    // A file put into the installation folder all the same is not remembered.
    save(file_kind::kExport, install.folder() + QStringLiteral("lost.mdb"), &startedIn);
    save(file_kind::kExport, exports + QStringLiteral("/kept.mdb"), &startedIn);
    EXPECT_EQ(startedIn, survey);

    // A remembered folder that is gone: the database's again.
    ASSERT_TRUE(QDir(exports).removeRecursively());
    save(file_kind::kWorkbook, survey + QStringLiteral("/x.xlsx"), &startedIn);
    EXPECT_EQ(startedIn, survey);
}
