#pragma once
// The export of one project as an XML document with its schema copy beside
// it. The window asks for the target and the sections; this does the rest
// and says in plain words why it could not.

#include "exchange/xml/XmlSections.h"
#include "platform/db/Database.h"

#include <QDateTime>
#include <QString>
#include <functional>

namespace kalto::xml {

// The installation's schema, copied beside every document.
inline constexpr const char* kSchemaTemplate = "KaltoXmlTemplate.xsd";

// Why a target may not be written, or empty when it may: the open user
// database, a file of the installation's system folder, or a name ending in
// ".xsd" (its schema copy would be the document itself).
QString RefusedTarget(const QString& target, const QString& openDatabasePath, const QString& systemFolder);

// Why the document or its schema copy may not be written (a folder or a
// disk that takes no file, a file marked read-only: files::ReplacementRefusal),
// in the words the export ends with when it meets it; empty when both may
// be. Asked before any question about the target.
QString UnwritableTarget(const QString& target);

struct ExportProgress {
    std::function<void(int plotRows)> started;  // the project's plot rows, full or not
    std::function<void()> step;                 // one plot row handled
};

struct ExportRequest {
    qint64 projectId = 0;
    QString target;          // the document's path
    QString schemaTemplate;  // the installation's schema file
    Sections sections;
    QDateTime when;          // named in the document's comment
};

// Writes the document and the schema copy. The document is written under a
// temporary name and put in place when complete, so a failure leaves an
// existing file as it was and no new file behind. Returns an empty text on
// success, else the reason in plain words.
QString ExportProject(db::Database& db, const ExportRequest& request, const ExportProgress& progress = {});

}  // namespace kalto::xml
