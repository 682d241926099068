/*
 * Imports the projects of a chosen Access file into the open user database. RunImport asks for the
 * file; ImportFile tests its kind, makes a working copy, links that copy's tables and refuses
 * names that do not show or that clash. Only then does one transaction copy the projects, followed
 * by the definition's own steps, mostly through ImportRun::copyRows. An ImportTally shared by
 * those steps gathers what was lost or altered, and its report decides whether the user is asked
 * before the commit. The order matters: the TMP column must be cleared and refilled before
 * anything looks for the imported projects.
 */
#include "exchange/projects/ImportRunner.h"

#include "exchange/projects/LinkedRun.h"
#include "platform/db/TypeGuards.h"
#include "platform/ui/Errors.h"
#include "platform/ui/Ui.h"
#include "projects/ProjectChoices.h"
#include "projects/ProjectManager.h"
#include "shell/Globals.h"
#include "shell/PlotKeys.h"
#include "shell/UserDatabase.h"
#include "shell/WaitWindows.h"
#include "shell/FileFolders.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QPointer>

#include <algorithm>

namespace kalto::exchange {

using db::Database;
using db::DbError;

// Each imported project gets one tblValidation row per name here, with status 0, so two projects
// give 16 rows.
const QStringList kImportedValidationForms = {
    QStringLiteral("Site"),       QStringLiteral("Soil"), QStringLiteral("Mensuration"),
    QStringLiteral("ORLANTI"),    QStringLiteral("Vegetation"), QStringLiteral("CWD"),
    QStringLiteral("Wildlife"),   QStringLiteral("TreeAttributesForWildlife"),
};

namespace {

const QString kAttach = QLatin1String(kAttachPrefix);

// Cuts by length alone, so the link must begin with the attach prefix.
QString linkedTable(const QString& link) { return link.mid(kAttach.size()); }

struct SourceColumn {
    QString name;
    QString declaredType;
};

}  // namespace

// A project key may have been used before, and the rows of a deleted
// project stay: they go first.
void WriteImportedValidationRows(Database& db)
{
    // A filled TMP marks the projects of this import, which is why ImportFile clears the column
    // before copying.
    for (const db::Row& row : db.query(QStringLiteral("SELECT ProjectID FROM tblProjectManager "
                                                      "WHERE TMP IS NOT NULL ORDER BY rowid"))) {
        db.execute(QStringLiteral("DELETE FROM tblValidation WHERE ProjectID = ?"), {row[0]});
        for (const QString& form : kImportedValidationForms)
            db.execute(QStringLiteral("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, 0)"),
                       {row[0], form});
    }
}

// Returns the names in this database, not the file's, that match a project of the file, quoted for
// the message. An empty list means no clash.
QStringList ClashingProjectNames(Database& db, const QString& projectSource)
{
    // Names compare as the crew reads them in the lists (however they are
    // written): the file's names are stored as typed when they come in, and
    // a project without a name is listed in words an older file may have
    // named one with. Each side is read once, the file's names looked up
    // through an index made of them.
    const auto shown = [&](const QString& name) {
        // An empty folded name becomes the folded no-name words, so an unnamed project here
        // matches one in the file called by those words. Each use leaves one placeholder, hence
        // noName is bound twice.
        return QStringLiteral("coalesce(nullif(%1, ''), ?)").arg(FoldedKeySql(db, name));
    };
    const QString noName = FoldedKey(NoNameWords());
    QStringList names;
    std::optional<std::vector<ProjectChoice>> listed;
    for (const db::Row& row : db.query(
             QStringLiteral("SELECT u.ProjectName, u.ProjectID FROM tblProjectManager AS u WHERE %1 IN "
                            "(SELECT %2 FROM %3 AS s) ORDER BY u.rowid")
                 .arg(shown(QStringLiteral("u.ProjectName")), shown(QStringLiteral("s.ProjectName")),
                      tableInStatement(db, projectSource)),
             {noName, noName})) {
        names << QLatin1Char('"') + ProjectNameShown(row[0].toString()) + QLatin1Char('"');
        // Twins an older file keeps, which may read alike, by their place.
        if (!listed) listed = ProjectChoices(db);
        // ProjectChoices is read at the first clash only and then reused. The place is added just
        // for twins, whose quoted names alone could look the same.
        for (const ProjectChoice& p : *listed)
            if (p.projectId == row[1].toLongLong() && p.twin) names.back() += QStringLiteral(" (%1)").arg(ProjectPlace(p));
    }
    return names;
}

// Sorts the file's unusable names into two groups: those with readable text that looks like the
// no-name words, and those with nothing to read. A name that shows properly is passed over.
NoNameProjects NoNameProjectNames(Database& db, const QString& projectSource)
{
    // A file's projects are few: each name is read and judged as the eye
    // reads it.
    NoNameProjects found;
    for (const db::Row& row :
         db.query(QStringLiteral("SELECT s.ProjectName FROM %1 AS s").arg(tableInStatement(db, projectSource)))) {
        const QString name = row[0].toString();
        if (!ShowsAsNoName(name)) continue;
        // The order of the tests matters: text that can be read goes to named, a truly empty name
        // is nameless, and what remains has only unseen characters, so its code points are given
        // instead.
        if (!TypedKey(name).isEmpty())
            found.named << QLatin1Char('"') + name + QLatin1Char('"');
        else if (name.isEmpty())
            found.nameless << QStringLiteral("a project without a name");
        else
            found.nameless << QStringLiteral("a project whose name is only characters that cannot be seen (%1)")
                                  .arg(CodePoints(name));
    }
    return found;
}

void ShowNoNameProjects(const QString& file, const NoNameProjects& projects)
{
    QStringList told;
    // Picks the pronoun by count.
    const auto them = [](qsizetype n) { return n == 1 ? QStringLiteral("it") : QStringLiteral("them"); };
    if (!projects.named.isEmpty())
        told << QStringLiteral("The file %1 holds %2 named %3: that is what the lists show for a project without a name, "
                               "so it could not be told apart from one.")
                    .arg(file, projects.named.size() == 1 ? QStringLiteral("a project") : QStringLiteral("projects"),
                         projects.named.join(QStringLiteral(", ")));
    if (!projects.nameless.isEmpty())
        told << QStringLiteral("%1 %2: a project here must have a name that shows, and the lists would show %3 only "
                               "as \"%4\".")
                    .arg(projects.named.isEmpty() ? QStringLiteral("The file %1 holds").arg(file)
                                                  : QStringLiteral("It also holds"),
                         projects.nameless.join(QStringLiteral(", ")), them(projects.nameless.size()), NoNameWords());
    // One named and one nameless project give "rename them"; a single nameless one gives "name
    // it".
    const QString rename = projects.named.isEmpty() ? QStringLiteral("name") : QStringLiteral("rename");
    told << QStringLiteral("Please %1 %2 in that file and try again. Nothing was imported.")
                .arg(rename, them(projects.named.size() + projects.nameless.size()));
    ui::MsgBox(told.join(QLatin1Char(' ')), ui::vbOKOnly, QStringLiteral("Import Projects"));
}

void TrimImportedPlotNumbers(Database& db)
{
    for (const db::Row& row : db.query(QStringLiteral("SELECT ProjectID FROM tblProjectManager WHERE TMP IS NOT NULL")))
        TrimStoredPlotNumbers(db, row[0].toLongLong());
}

// The project names are trimmed without naming a project, the plot numbers only for projects with
// TMP filled.
void TrimImportedKeys(Database& db)
{
    TrimStoredProjectNames(db);
    TrimImportedPlotNumbers(db);
}

void ShowProjectClash(const QString& file, const QStringList& clashes)
{
    // The arg() call belongs to the last literal only, so a "%1" inside a project name is not
    // replaced by the file name.
    ui::MsgBox(QStringLiteral("The Project(s):  ") + clashes.join(QStringLiteral(", ")) +
                   QStringLiteral(" already exist(s) in this database.  Please Rename conflicting Project(s) "
                                  "and try again.  Nothing was imported from the file %1.")
                       .arg(file),
               ui::vbOKOnly, QStringLiteral("Import Projects"));
}

QString FileGoneMessage(const QString& file)
{
    return QStringLiteral("The file %1 cannot be found: it may have been moved or deleted.").arg(file);
}

// True without asking when the tally is clean. Otherwise the user's answer decides, and anything
// but Yes means the import is not committed.
bool KeepWhatWasImported(const ImportTally& tally, const QString& file)
{
    if (tally.clean()) return true;
    const QString head = file.isEmpty() ? QStringLiteral("Some of the data could not be imported:\n\n")
                                        : QStringLiteral("Some of the data of %1 could not be imported:\n\n").arg(file);
    return ui::MsgBox(head + tally.report().join(QLatin1Char('\n')) +
                          QStringLiteral("\n\nKeep what could be imported?"),
                      ui::vbYesNo | ui::vbQuestion, QStringLiteral("Import Projects")) == ui::vbYes;
}

ImportRun::ImportRun(Database& db, QString chosenFile, int kind) : m_db(db), m_file(std::move(chosenFile)), m_kind(kind) {}

// Tells whether the link exists and has all the columns, ignoring case. With an empty column list
// the link alone is enough.
bool ImportRun::sourceHas(const QString& link, const QStringList& columns)
{
    if (!LinkedTables(m_db).contains(link, Qt::CaseInsensitive)) return false;
    const auto rows = m_db.query(QStringLiteral("SELECT name FROM pragma_table_info(?, ?)"),
                                 {linkedTable(link), QLatin1String(kLinkedSchema)});
    return std::all_of(columns.begin(), columns.end(), [&](const QString& column) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const db::Row& r) { return r[0].toString().compare(column, Qt::CaseInsensitive) == 0; });
    });
}

// Remembers the tables and columns of the given database as they are now. From then on fileHeld
// answers from this record, so a column added to the working copy later does not count as held by
// the file.
void ImportRun::recordFileLayout(Database& copy)
{
    QHash<QString, QStringList> layout;
    // Table names are lowered because fileHeld looks them up that way; column names keep their
    // case and are compared without it.
    for (const db::Row& r : copy.query(QStringLiteral("SELECT m.name, c.name FROM sqlite_master AS m, "
                                                      "pragma_table_info(m.name) AS c WHERE m.type = 'table'")))
        layout[r[0].toString().toLower()] << r[1].toString();
    m_fileLayout = std::move(layout);
}

bool ImportRun::fileHeld(const QString& table, const QString& column)
{
    // A table absent from the record yields an empty list and so false.
    if (m_fileLayout) return m_fileLayout->value(table.toLower()).contains(column, Qt::CaseInsensitive);
    return !m_db.query(QStringLiteral("SELECT 1 FROM pragma_table_info(?, ?) WHERE name = ? COLLATE NOCASE"),
                       {table, QLatin1String(kLinkedSchema), column})
                .empty();
}

// Needs m_tally, which ImportFile makes after the project checks: the steps may call this,
// definition.prepare may not. An unknown column throws, which ends the whole import in
// ImportFile's catch.
QString ImportRun::fitted(const QString& table, const QString& column, const QString& value)
{
    const std::optional<db::FieldInfo> field = m_db.field(table, column);
    if (!field) throw DbError(db::errUnknownField, QStringLiteral("The table %1 has no column %2.").arg(table, column));
    return m_tally->fitted(table, *field, value);
}

// Runs one table's copy and enters its outcome in the tally. The RowCopy is taken by value because
// the value reader, the counting and the refusal rule are added to it here. Returns the number of
// rows written.
int ImportRun::copyRows(RowCopy copy)
{
    const QString target = copy.target;
    const std::vector<db::FieldInfo> targetFields = m_db.fields(target);
    // Only columns the copy cannot do without are required: the link to the parent and, when keys
    // are carried, the primary key. A source lacking them is noted and skipped, and the import
    // goes on.
    QStringList keys;
    if (!copy.parent.isEmpty()) keys << copy.foreignKey;
    if (copy.carriesKey)
        for (const db::FieldInfo& f : targetFields)
            if (f.primaryKey) keys << f.name;
    if (!sourceHas(copy.source, keys)) {
        m_tally->noteMissing(target);
        return 0;
    }

    const QString sourceName = linkedTable(copy.source);
    const QString schema = QLatin1String(kLinkedSchema);
    std::vector<SourceColumn> sourceColumns;
    for (const db::Row& r :
         m_db.query(QStringLiteral("SELECT name, type FROM pragma_table_info(?, ?)"), {sourceName, schema}))
        sourceColumns.push_back({r[0].toString(), r[1].toString()});
    // The source's CREATE TABLE text, searched below for the guards its columns already have.
    const QString sourceSql =
        m_db.scalar(QStringLiteral("SELECT sql FROM %1.sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE")
                        .arg(schema),
                    {sourceName})
            .toString();

    // A row the target refuses is to be left out rather than end the import; the tally shows the
    // difference.
    copy.leaveOutRefusedRows = true;
    // The lambda refers to local variables of this method, so the step built from it must run
    // before the method returns, as it does below.
    copy.readValue = [&](const QString& column, const QString& value) {
        const auto field = std::find_if(targetFields.begin(), targetFields.end(), [&](const db::FieldInfo& f) {
            return f.name.compare(column, Qt::CaseInsensitive) == 0;
        });
        // A column unknown to the target, or without constraints there, needs no fitting.
        if (field == targetFields.end() || db::guards::columnConstraints(*field).isEmpty()) return value;
        // A source column guarded as its target is guarded holds nothing the
        // target would refuse: read as it is, it costs nothing.
        const auto source = std::find_if(sourceColumns.begin(), sourceColumns.end(), [&](const SourceColumn& c) {
            return c.name.compare(column, Qt::CaseInsensitive) == 0;
        });
        if (source != sourceColumns.end()) {
            // The constraint text is built from the source's own name, type and size, since that
            // is how its CREATE statement would spell it. All three tests must hold: a source text
            // of size 20 going into a target of size 10 fails on size and is fitted.
            db::FieldInfo read;
            read.name = source->name;
            const db::DeclaredType declared = db::parseDeclaredType(source->declaredType);
            read.type = declared.type;
            read.size = declared.size;
            if (read.type == field->type && read.size == field->size &&
                sourceSql.contains(db::guards::columnConstraints(read)))
                return value;
        }
        return m_tally->fitted(target, *field, value);
    };
    // Must come before copyStep, which builds the step from this expression.
    copy.newParentKey = m_tally->counted(target, copy.newParentKey);

    // Several steps may fill the same target, so only the growth counts: if the count goes from 40
    // to 50, this step is noted with 10 rows selected against its own number written.
    const qint64 before = m_tally->selected(target);
    const int written = runCopyStep(m_db, copyStep(m_db, copy));
    m_tally->noteCopied(target, m_tally->selected(target) - before, written);
    // Values already emptied while the working copy was made are charged to the target this source
    // table fills.
    for (const auto& [table, values] : m_copy->valuesEmptied())
        if (table.compare(sourceName, Qt::CaseInsensitive) == 0) m_tally->noteEmptied(target, values);
    // A column asked for that the file lacks leaves it empty in every row.
    for (const QString& column : copy.onlyColumns)
        if (!fileHeld(sourceName, column)) m_tally->noteColumnLacked(target, column, sourceName, column, written);
    return written;
}

// Returns without a word when no database is open or the dialog is cancelled.
void RunImport(const ImportDefinition& definition, frmProjectManager& manager)
{
    if (!gUserDatabase) return;
    // ImportFile lets events run, and the manager may be destroyed meanwhile; the pointer is
    // tested after the import has returned.
    const QPointer<frmProjectManager> managerAlive(&manager);
    if (!definition.notice.isEmpty()) ui::MsgBox(definition.notice);
    ui::FileDialogOptions options;
    options.title = definition.dialogTitle;
    options.filter = QStringLiteral("Access database (*.mdb)|*.mdb");
    options.defaultExtension = QStringLiteral("mdb");
    options.fileName = QStringLiteral("*.mdb");
    options.fileMustExist = true;
    const std::optional<QString> chosen = ChooseFileToOpen(options, file_kind::kImport);
    if (!chosen || chosen->isEmpty()) return;
    // Only what was written is listed again: a refused run changed nothing,
    // and a list read again from a database another program holds would
    // close the manager.
    if (ImportFile(definition, *chosen) && managerAlive) managerAlive->LoadListBox();
}

// Returns true only when the transaction was committed. Each refusal or failure on the way shows
// its own box, except a refused kind, and returns false.
bool ImportFile(const ImportDefinition& definition, const QString& file)
{
    if (!gUserDatabase) return false;
    // What was set aside beside the file is said in the box that ends the
    // import, or alone when none does.
    const ui::ToldWithNextBox told;
    // The import keeps to this database to the end, even if gUserDatabase is changed while events
    // run.
    const db::DatabasePtr database = gUserDatabase;
    // The file may have gone since the dialog showed it: that is no file of
    // another kind. What is there but is no file is refused by the kind test.
    if (!QFileInfo::exists(file)) {
        ui::MsgBox(FileGoneMessage(file));
        return false;
    }
    const DatabaseClassification classified = ClassifySource(file);
    if (classified.unreadable) {
        ui::MsgBox(UnreadableDatabaseMessage(file, *classified.unreadable));
        return false;
    }
    const auto& accepted = definition.acceptedKinds;
    const bool acceptedKind = std::find(accepted.begin(), accepted.end(), classified.kind) != accepted.end();
    // A kind not listed goes on only when the definition has an otherKind function and it agrees;
    // no box is shown here otherwise.
    if (!acceptedKind && !(definition.otherKind && definition.otherKind(file, classified.kind))) return false;

    ImportRun run(*database, file, classified.kind);
    try {
        // Declared inside the try block, so the busy cursor is gone before a catch shows its box.
        const ui::BusyCursor busy;
        run.m_copy = std::make_unique<WorkingCopy>(file);
        if (definition.prepare) definition.prepare(run);
    } catch (const DbError& e) {
        if (KeepsTheFileUnread(e))
            ui::MsgBox(UnreadableDatabaseMessage(file, e));
        else
            ui::ShowDbError(e, QStringLiteral("The file %1 could not be read.").arg(file));
        return false;
    }

    // Optional, so that reset() can take the gauge away before any message box appears.
    std::optional<ProgressGauge> gauge(std::in_place, definition.gaugeMaximum, QStringLiteral("Attaching Tables"), 1);
    const LinksDropped links(*database);
    try {
        DetachTables(*database);
        AttachTables(*database, run.workingCopy().path());
    } catch (const DbError& e) {
        gauge.reset();
        ui::ShowDbError(e, QStringLiteral("The file %1 could not be linked.").arg(file));
        return false;
    }

    bool committed = false;
    try {
        // A file of another kind taken on the user's word, whose project
        // table is empty or was only completed from a template, holds
        // nothing this import reads: it says so rather than importing nothing.
        if (!run.sourceHas(definition.projectSource, {QStringLiteral("ProjectID"), QStringLiteral("ProjectName")}) ||
            (!acceptedKind &&
             database->scalar(QStringLiteral("SELECT count(*) FROM %1").arg(tableInStatement(*database, definition.projectSource)))
                     .toLongLong() == 0)) {
            gauge.reset();
            ui::MsgBox(definition.noProjectsMessage.arg(file));
            return false;
        }
        // Tested before the clashes: a nameless project in the file would otherwise be reported as
        // clashing with an unnamed one here.
        const NoNameProjects noName = NoNameProjectNames(*database, definition.projectSource);
        if (!noName.empty()) {
            // The links go before the box, so they are not held while it waits for the user.
            DetachTables(*database);
            gauge.reset();
            ShowNoNameProjects(file, noName);
            return false;
        }
        const QStringList clashes = ClashingProjectNames(*database, definition.projectSource);
        if (!clashes.isEmpty()) {
            DetachTables(*database);
            gauge.reset();
            ShowProjectClash(file, clashes);
            return false;
        }

        run.m_tally = std::make_unique<ImportTally>(*database);
        // From here to the commit all writing is one transaction; an exception or a No from the
        // user leaves the block without committing.
        db::Transaction tx(*database);
        // Without this, projects still marked by an earlier import would count as new, and
        // WriteImportedValidationRows would set their statuses back to 0.
        ClearTMPfields(*database);
        QCoreApplication::processEvents();
        gauge->step(QStringLiteral("Appending tblProjectManager"), 2);
        // Pairs TMP with the file's own ProjectID, so the new project rows can be matched to the
        // file's keys later.
        RowCopy projects{QStringLiteral("tblProjectManager"), definition.projectSource, QStringLiteral("TMP"),
                         QStringLiteral("s.ProjectID"), {}, {}, false};
        projects.onlyColumns = definition.projectColumns;
        run.copyRows(projects);
        WriteImportedValidationRows(*database);
        for (const ImportStep& step : definition.steps) {
            // Lets pending events, such as the gauge's painting, run before the step.
            for (int i = 0; i < step.yieldsBefore; ++i) QCoreApplication::processEvents();
            gauge->step(step.caption, step.progress);
            // A step with both a copy and a work function runs only the copy; one with neither
            // just moves the gauge.
            if (step.copy)
                run.copyRows(*step.copy);
            else if (step.work)
                step.work(run);
        }
        if (definition.finish) definition.finish(run);
        // Comes after finish, so keys written there are trimmed too.
        TrimImportedKeys(*database);

        // A clean tally asks nothing and the gauge may stay; otherwise it must go before the
        // question.
        if (!run.tally().clean()) gauge.reset();
        if (KeepWhatWasImported(run.tally(), file)) {
            tx.commit();
            committed = true;
        }
    } catch (const CopyRefused& e) {
        // CopyRefused is caught ahead of DbError so that the message can name the table.
        gauge.reset();
        if (definition.showFailure)
            definition.showFailure(e);
        else
            ui::ShowDbError(e, QStringLiteral("The rows for %1 could not be copied. %2").arg(e.table(), definition.failureAction));
    } catch (const DbError& e) {
        gauge.reset();
        if (definition.showFailure)
            definition.showFailure(e);
        else
            ui::ShowDbError(e, definition.failureAction);
    }
    // Does nothing if a branch above has already removed the gauge.
    gauge.reset();
    // The transaction ended with the try block. SQLite will not detach a database that an open
    // transaction is still reading.
    DetachTables(*database);
    return committed;
}

}  // namespace kalto::exchange
