#include "shell/SettingsNotStored.h"

#include "platform/ui/Ui.h"

#include <QDir>

namespace kalto {

QString SettingsNotStoredMessage(const registry::StoreFailure& failure)
{
    const QString file = QDir::toNativeSeparators(failure.file);
    if (failure.missingKey.compare(registry::kValidationKey, Qt::CaseInsensitive) == 0)
        return QStringLiteral("The settings file %1 has no key \"%2\", which setting up Kalto makes, so the validation "
                              "switches cannot be stored in it.\n\n"
                              "Kalto keeps them while it runs and in each project's own database, so nothing of a "
                              "project is lost.")
            .arg(file, failure.missingKey);
    if (!failure.missingKey.isEmpty())
        return QStringLiteral("The settings file %1 has no key \"%2\", so what Kalto keeps under it is kept only while "
                              "it runs and will not be remembered after it ends.")
            .arg(file, failure.missingKey);
    return QStringLiteral("The settings file %1 could not be written: %2.\n\n"
                          "Kalto keeps what you set while it runs, but after it ends it will not remember the database "
                          "you opened last, the folders you chose files in or the project type you chose last. The "
                          "validation switches are kept in each project's own database, so nothing of a project is "
                          "lost.")
        .arg(file, failure.cause);
}

void TellWhenSettingsAreNotStored()
{
    registry::SetStoreFailureHook(
        [](const registry::StoreFailure& failure) { ui::Tell(SettingsNotStoredMessage(failure), ui::vbExclamation); });
}

}  // namespace kalto
