/*
 * Checks a target for an XML export and writes one project to it, with a copy of the schema beside
 * it. RefusedTarget() and UnwritableTarget() answer questions about the target before the export
 * and write nothing themselves. ExportProject() then writes the head, the project's values, the
 * plots and the end through one XmlFile, and commits that file together with the schema copy.
 * Database errors and unwritable characters travel up as exceptions to ExportProject(), which
 * cancels the file and turns them into a text for the user; an empty text means success.
 */
#include "exchange/xml/XmlExport.h"

#include "exchange/xml/XmlDocument.h"
#include "platform/db/FieldTypes.h"
#include "platform/ui/Errors.h"
#include "platform/files/UserFiles.h"
#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>

namespace kalto::xml {

namespace {

const QString kNotWritten = QStringLiteral("The XML file could not be written.");
const QString kSchemaNotCopied =
    QStringLiteral("The schema file could not be copied beside the XML file, so no XML file was written.\n\n");

// The same file whatever the path's spelling (links, "..", a missing file).
QString canonical(const QString& path)
{
    // canonicalFilePath() is empty for a file that does not exist, which is usual for a new
    // target. The folder is then resolved alone and the name put back: with "/link" pointing to
    // "/data", "/link/new.xml" becomes "/data/new.xml". If the folder is missing too, the absolute
    // path has to do.
    const QFileInfo info(path);
    const QString existing = info.canonicalFilePath();
    if (!existing.isEmpty())
        return existing;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return (folder.isEmpty() ? info.absolutePath() : folder) + QLatin1Char('/') + info.fileName();
}

// The project's value elements: every column with a text that is no key
// and that its engine type lets through.
void writeProjectValues(db::Database& db, XmlFile& file, qint64 projectId)
{
    const auto rows = db.query(QStringLiteral("SELECT * FROM tblProjectManager WHERE ProjectID = ?"), {projectId});
    // front() needs a row. ExportProject() has looked the project up before and returns early when
    // it is gone.
    const db::Row& row = rows.front();
    QHash<QString, int> types;
    for (const db::FieldInfo& f : db.fields(QStringLiteral("tblProjectManager")))
        types.insert(f.name.toLower(), f.type);
    const QString indent = AddTab(QString());
    for (int i = 0; i < row.size(); ++i) {
        const QString name = row.names().at(i);
        // The names are compared in lower case because the query and the catalogue may spell them
        // differently. A column the catalogue does not list is treated as text.
        const int type = types.value(name.toLower(), db::dbText);
        const QString text = ValueText(row[i], type);
        // The type goes in as a decimal code, so RuleOfType() lets through "10" and "2" to "7". A
        // numeric column holding 0 has the text "0" but is still left out by the Number rule.
        if (!text.isEmpty() && !IsKeyName(name) && WriteAValue(row[i], text, QString::number(type)))
            file.valueElement(indent, name, text);
    }
}

void writePlots(db::Database& db, XmlFile& file, const ExportRequest& request, const ExportProgress& progress)
{
    // The count covers the skipped plots as well, because the loop below reports a step for a row
    // before it decides whether to export it. Both have to agree, or the progress would not reach
    // its end.
    const int plotRows =
        db.scalar(QStringLiteral("SELECT count(*) FROM tblPlotData WHERE ProjectID = ?"), {request.projectId}).toInt();
    if (progress.started)
        progress.started(plotRows);
    // The plots' keys come from the project's index in key order, so that
    // SQLite reads each plot row once and never sorts whole rows.
    const db::Database::Stmt plots = db.prepare(QStringLiteral(
        "SELECT * FROM tblPlotData WHERE PlotID IN (SELECT PlotID FROM tblPlotData WHERE ProjectID = ?) ORDER BY PlotID"));
    sqlite3_bind_int64(plots.get(), 1, request.projectId);
    // Positions are looked up once, before the first step; -1 means that the table has no such
    // column, which the code below tests for two of them.
    int plotId = -1, orlanti = -1, plotNumber = -1;
    for (int i = 0, n = sqlite3_column_count(plots.get()); i < n; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(plots.get(), i));
        if (name.compare(QLatin1String("PlotID"), Qt::CaseInsensitive) == 0)
            plotId = i;
        else if (name.compare(QLatin1String("Orlanti"), Qt::CaseInsensitive) == 0)
            orlanti = i;
        else if (name.compare(QLatin1String("PlotNumber"), Qt::CaseInsensitive) == 0)
            plotNumber = i;
    }
    const QString plotLevel = AddTab(QString());
    // The writer is given the running statement itself, so it is declared after `plots` and
    // destroyed before it.
    SectionWriter sections(db, file, plots.get(), request.sections, request.projectId, AddTab(plotLevel));
    // Both tags are encoded once, outside the loop. The start is left open inside its attribute:
    // with key 17 the line becomes "<PlotNumber IDvalue='17'>", indented by one level.
    const QByteArray plotStart = Encoded(plotLevel + QLatin1String("<PlotNumber IDvalue='"));
    const QByteArray plotEnd = Encoded(plotLevel + QLatin1String("</PlotNumber>"));
    for (;;) {
        const int rc = sqlite3_step(plots.get());
        if (rc == SQLITE_DONE)
            break;
        if (rc != SQLITE_ROW)
            db.fail(rc);
        // A disk that took no more ends the writing: the commit says why.
        if (file.failed())
            return;
        // Reported before the test below, so skipped plots move the progress too. A plot is
        // exported when its Orlanti is 0; a missing column, a null or another number skips it.
        if (progress.step)
            progress.step();
        // Ground inspection plots, and plots of no known kind, are not exported.
        if (orlanti < 0 || sqlite3_column_type(plots.get(), orlanti) == SQLITE_NULL ||
            sqlite3_column_int64(plots.get(), orlanti) != 0)
            continue;
        const qint64 id = sqlite3_column_int64(plots.get(), plotId);
        try {
            file.appendBytes(plotStart);
            file.appendNumber(id);
            file.appendBytes("'>", 2);
            file.endLine();
            sections.writePlot(id);
            file.appendBytes(plotEnd);
            file.endLine();
        } catch (UnwritableCharacter& unwritable) {
            // The section code knows the field but the plot is added here, where the row is at
            // hand. Without a PlotNumber column the key stands in for it.
            unwritable.plot = plotNumber < 0 ? QString::number(id)
                                             : QString::fromUtf8(reinterpret_cast<const char*>(
                                                   sqlite3_column_text(plots.get(), plotNumber)));
            // A null number would make UnwritableMessage() speak of a field of the project, so it
            // is replaced by a text that is not null.
            if (unwritable.plot.isNull())
                unwritable.plot = QStringLiteral("");
            // The exception was caught by reference, so this passes on the same object with the
            // plot filled in.
            throw;
        }
    }
}

}  // namespace

QString RefusedTarget(const QString& target, const QString& openDatabasePath, const QString& systemFolder)
{
    if (target.endsWith(QLatin1String(".xsd"), Qt::CaseInsensitive))
        return QStringLiteral("The XML file cannot be named \"%1\": its schema copy would take the same name. "
                              "Please choose a name ending in \".xml\".")
            .arg(QFileInfo(target).fileName());
    // The document and its schema copy are both resolved and both compared, since either could
    // land on a protected file: a target "/data/a.xml" also takes "/data/a.xsd".
    const QString file = canonical(target);
    const QString schema = canonical(SchemaCopyPath(target));
    if (!openDatabasePath.isEmpty()) {
        const QString open = canonical(openDatabasePath);
        if (file == open || schema == open)
            return QStringLiteral("The XML file cannot be written over the open database. Please choose another name.");
    }
    if (!systemFolder.isEmpty()) {
        const QString system = QFileInfo(systemFolder).canonicalFilePath();
        // Compares the folder directly holding the file, so a folder below the system folder is
        // not refused here.
        if (!system.isEmpty() && (QFileInfo(file).path() == system || QFileInfo(schema).path() == system))
            return QStringLiteral("The XML file cannot be written into the installation's system folder. "
                                  "Please choose another folder.");
    }
    return QString();
}

QString UnwritableTarget(const QString& target)
{
    const auto notWritten = [](const QString& file, const QString& reason) {
        return QStringLiteral("The file %1 could not be written: %2.")
            .arg(PathShown(file), reason);
    };
    // The document is asked about before its schema copy, and the texts start with the same words
    // as those of ExportProject().
    if (const std::optional<QString> refusal = files::ReplacementRefusal(target))
        return kNotWritten + QStringLiteral("\n\n") + notWritten(target, *refusal);
    const QString schema = SchemaCopyPath(target);
    if (const std::optional<QString> refusal = files::ReplacementRefusal(schema))
        return kSchemaNotCopied + notWritten(schema, *refusal);
    return QString();
}

QString ExportProject(db::Database& db, const ExportRequest& request, const ExportProgress& progress)
{
    if (!QFileInfo(request.schemaTemplate).isFile())
        return QStringLiteral("The schema file \"%1\" was not found in the installation's system folder, so no XML "
                              "file was written.")
            .arg(QFileInfo(request.schemaTemplate).fileName());
    XmlFile file(request.target);
    try {
        // Asked before the file is opened, so that a project deleted meanwhile costs no temporary
        // file and writeProjectValues() can count on its row.
        const auto project = db.query(QStringLiteral("SELECT ProjectName FROM tblProjectManager WHERE ProjectID = ?"),
                                      {request.projectId});
        if (project.empty())
            return QStringLiteral("The project is no longer in the database, so no XML file was written.");
        if (!file.open()) return QStringLiteral("The XML file could not be created.\n\n%1").arg(file.failure());
        file.writeHead(project.front()[0].toString(), request.when, request.target);
        writeProjectValues(db, file, request.projectId);
        writePlots(db, file, request, progress);
        file.writeEnd();
    } catch (const db::DbError& e) {
        file.cancel();
        return ui::DbErrorMessage(e, kNotWritten);
    } catch (const UnwritableCharacter& unwritable) {
        file.cancel();
        return UnwritableMessage(unwritable);
    }
    // The schema copy goes with its document: both take their names, or
    // neither does, and files already there stay as they were.
    const QString& schemaNotCopied = kSchemaNotCopied;
    files::WholeFile schema(SchemaCopyPath(request.target));
    QFile schemaTemplate;
    QString unread;
    if (!files::OpenOrdinaryFile(schemaTemplate, request.schemaTemplate, &unread)) {
        file.cancel();
        return schemaNotCopied + unread;
    }
    // A short write counts as a failure as well: the number of bytes taken has to equal the
    // template's size. Both files are then cancelled, since the document is not to appear without
    // its schema.
    if (!schema.open() || schema.write(schemaTemplate.readAll()) != schemaTemplate.size()) {
        file.cancel();
        schema.cancel();
        return schemaNotCopied + schema.failure();
    }
    if (!file.commit({&schema})) {
        // The order of these tests matters. A failure of the document itself comes first; after
        // that, a document already in place means that the schema alone is missing, and otherwise
        // neither file was put in place.
        if (file.failed()) return kNotWritten + QStringLiteral("\n\n") + file.failure();
        // Where the disk could not give the earlier document back.
        if (file.placed())
            return QStringLiteral("The schema file could not be copied beside the XML file; the XML file was written "
                                  "without it.\n\n") +
                   schema.failure();
        return schemaNotCopied + schema.failure();
    }
    return QString();
}

}  // namespace kalto::xml
