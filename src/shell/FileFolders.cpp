#include "shell/FileFolders.h"

#include "platform/registry/Registry.h"
#include "shell/Globals.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace kalto {

namespace {

QString valueName(const QString& kind) { return QStringLiteral("LastFolder") + kind; }

// Inside the installation folder (or the folder itself)?
bool isInstallation(const QString& folder)
{
    if (gInstallFolder.isEmpty())
        return false;
    const QString install = QDir::cleanPath(QFileInfo(gInstallFolder).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    return path == install || path.startsWith(install + QLatin1Char('/'));
}

bool usable(const QString& folder)
{
    return !folder.isEmpty() && QFileInfo(folder).isDir() && !isInstallation(folder);
}

}  // namespace

QString StartFolder(const QString& kind)
{
    const QString last = registry::RegistryRead(registry::kKaltoKey, valueName(kind));
    if (usable(last))
        return last;
    if (!gUserDatabasePath.isEmpty()) {
        const QString databaseFolder = QFileInfo(gUserDatabasePath).absolutePath();
        if (usable(databaseFolder))
            return databaseFolder;
    }
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (usable(documents))
        return documents;
    return QDir::homePath();
}

void RememberFolder(const QString& kind, const QString& chosenFile)
{
    const QString folder = QFileInfo(chosenFile).absolutePath();
    if (folder.isEmpty() || isInstallation(folder))
        return;
    // Not in the way of what the dialog was for (opening a database).
    registry::RegistryWriteSoon(registry::kKaltoKey, valueName(kind), folder, registry::kRegSz);
}

std::optional<QString> ChooseFileToOpen(ui::FileDialogOptions options, const QString& kind)
{
    options.initialDir = StartFolder(kind);
    std::optional<QString> chosen = ui::OpenFileDialog(options);
    if (chosen && !chosen->isEmpty())
        RememberFolder(kind, *chosen);
    return chosen;
}

std::optional<QString> ChooseFileToSave(ui::FileDialogOptions options, const QString& kind)
{
    options.initialDir = StartFolder(kind);
    std::optional<QString> chosen = ui::SaveFileDialog(options);
    if (chosen && !chosen->isEmpty())
        RememberFolder(kind, *chosen);
    return chosen;
}

}  // namespace kalto
