/*
 * Looks for the bare file name in its exact spelling first and lists the folder only when that
 * fails; gInstallFolder is read at each call, so it must be set beforehand.
 */
#include "shell/InstallationFiles.h"

#include "shell/Globals.h"

#include <QDir>
#include <QFileInfo>

namespace kalto {

QString InstallationFile(const QString& name)
{
    QString fileName = name;
    fileName.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Section -1 is what follows the last slash: "\System\Template.mdb" becomes
    // "/System/Template.mdb", then "Template.mdb".
    fileName = fileName.section(QLatin1Char('/'), -1);
    // No slash is put in between: gInstallFolder must already end in one, as MdiForm::Load
    // ensures.
    const QString folder = gInstallFolder + QStringLiteral("system/");
    if (QFileInfo::exists(folder + fileName)) return folder + fileName;
    for (const QString& entry : QDir(folder).entryList(QDir::Files))
        if (entry.compare(fileName, Qt::CaseInsensitive) == 0) return folder + entry;
    return folder + fileName;
}

}  // namespace kalto
