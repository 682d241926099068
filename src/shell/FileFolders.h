#pragma once
// Where the file dialogs start. Each kind of file (databases, workbooks, XML,
// exports, imports) starts in the folder last used for that kind, else in
// the folder of the open database, else in the user's documents folder; the
// program's own installation folder is never offered, since files kept
// there would go with an uninstall.

#include "platform/ui/Ui.h"

#include <QString>
#include <optional>

namespace kalto {

namespace file_kind {
inline const QString kDatabase = QStringLiteral("Database");
inline const QString kWorkbook = QStringLiteral("Workbook");
inline const QString kXml = QStringLiteral("Xml");
inline const QString kExport = QStringLiteral("Export");
inline const QString kImport = QStringLiteral("Import");
}  // namespace file_kind

// The folder a dialog for this kind of file starts in.
QString StartFolder(const QString& kind);

// Remembers the folder of a file the user chose for this kind.
void RememberFolder(const QString& kind, const QString& chosenFile);

// The file dialogs, started in StartFolder(kind); the folder of the file
// chosen is remembered for the next dialog of the kind.
std::optional<QString> ChooseFileToOpen(ui::FileDialogOptions options, const QString& kind);
std::optional<QString> ChooseFileToSave(ui::FileDialogOptions options, const QString& kind);

}  // namespace kalto
