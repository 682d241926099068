#pragma once
// The one frame every import of another database's projects runs in; each
// release gives only its values (ImportDefinition).
//
//   1. The release's notice, if any, then the file dialog; Cancel or an
//      empty name ends it quietly.
//   2. The kind test (ClassifyDatabase): a file that cannot be read gets the
//      reason, one of another kind the release's answer.
//   3. The working copy of the file, and the release's preparation.
//   4. frmGauge from 0 up, "Attaching Tables"; the links to the copy.
//   5. The name-clash test: the names as the user database spells them, in
//      its order, compared as the lists show them; a file without projects,
//      or with one named as the lists show a project without a name, is
//      refused. Nothing has been written.
//   6. One transaction: TMP cleared, the project rows, eight validation rows
//      per new project (Status 0), the release's steps, its finishing.
//   7. A clean run is committed silently. Otherwise one message lists per
//      table what was left out or emptied and asks whether to keep the
//      rest; a failure of the run itself rolls back and says why (in the
//      release's words when it gives them).
//   8. The links dropped, the gauge hidden, the project list reloaded when
//      rows were kept.
//
// Every statement runs on gUserDatabase: a link exists only on the
// connection that made it. The settings store is never written: the
// validation switches it holds belong to the project open in the forms.

#include "exchange/projects/ImportTally.h"
#include "exchange/projects/WorkingCopy.h"
#include "projects/Linking.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace kalto {
class frmProjectManager;
}

namespace kalto::exchange {

class ImportRun;

struct ImportStep {
    QString caption;       // on frmGauge's Label1
    int progress = 0;      // Gauge1's value
    int yieldsBefore = 1;  // times the step lets the event loop run first
    // Rows copied from a linked table (RowCopy of Linking.h: the target, the
    // source link, the foreign key and the receiving parent), each value as
    // its column takes it and refused rows left out, counted; or work of the
    // release's own; or neither: the caption and the value only.
    std::optional<RowCopy> copy = std::nullopt;
    std::function<void(ImportRun&)> work = {};
};

struct ImportDefinition {
    // Shown on every click, before the dialog; none when empty.
    QString notice = {};
    QString dialogTitle;
    std::vector<int> acceptedKinds;
    // A readable file of another kind: whether to go on with it, after
    // telling or asking the user.
    std::function<bool(const QString& file, int kind)> otherKind;
    // The message for a file without projects to import; %1 is the file.
    QString noProjectsMessage;
    // Between the working copy and the links: the user database's layout,
    // changes to the copy.
    std::function<void(ImportRun&)> prepare = {};
    // The project rows: from this link, every column the user's table
    // shares, TMP holding the source ProjectID.
    QString projectSource = QStringLiteral("AttachtblProjectManager");
    // The project columns copied besides TMP; every shared one when empty.
    QStringList projectColumns = {};
    std::vector<ImportStep> steps;
    // After the last step, inside the transaction.
    std::function<void(ImportRun&)> finish = {};
    int gaugeMaximum = 19;
    // What could not be done, shown before the reason of a failed run.
    QString failureAction = QStringLiteral("The projects could not be imported. Nothing was added to the database.");
    // Tells the user that the run failed and was undone, in place of
    // failureAction and the reason.
    std::function<void(const db::DbError&)> showFailure = {};
};

// The validation switches of a new project, in the order they are written.
extern const QStringList kImportedValidationForms;

// What a run gives its preparation, work steps and finishing.
class ImportRun {
public:
    ImportRun(db::Database& db, QString chosenFile, int kind);
    db::Database& db() { return m_db; }
    const QString& chosenFile() const { return m_file; }
    int kind() const { return m_kind; }
    const WorkingCopy& workingCopy() const { return *m_copy; }
    WorkingCopy& workingCopy() { return *m_copy; }
    ImportTally& tally() { return *m_tally; }

    // Copies rows as every copy step does: each shared column's value as its
    // column takes it, rows the user database refuses left out, both
    // counted under the target table; a source without the table or its key
    // columns copies nothing and is counted as missing. Returns the rows
    // written.
    int copyRows(RowCopy copy);

    // SQL selecting `value` as the user table's column takes it.
    QString fitted(const QString& table, const QString& column, const QString& value);

    // Notes the columns of every table of `copy` (the working copy, before
    // a preparation completes it from a template): a column the statements
    // read that the chosen file lacked is then named, with the values it
    // leaves empty, though the completed copy holds it empty.
    void recordFileLayout(db::Database& copy);
    // Whether the chosen file's table held `column`: as recorded, else as
    // the linked copy holds it.
    bool fileHeld(const QString& table, const QString& column);

private:
    friend bool ImportFile(const ImportDefinition&, const QString&);
    bool sourceHas(const QString& link, const QStringList& columns);

    db::Database& m_db;
    QString m_file;
    int m_kind;
    std::unique_ptr<WorkingCopy> m_copy;
    std::unique_ptr<ImportTally> m_tally;
    std::optional<QHash<QString, QStringList>> m_fileLayout;  // by table, in small letters
};

// Eight validation rows, all OFF, for each project whose TMP is set; rows a
// deleted project left under the same key go first.
void WriteImportedValidationRows(db::Database& db);

// The names of the user database that the projects of `projectSource` (a
// link) would repeat, each in double quotes, as the user database spells
// them and in its order; compared as the lists show them (by the key rule,
// a project without a name as the one an older file named in the words
// that show it).
QStringList ClashingProjectNames(db::Database& db, const QString& projectSource);
// Tells the user which projects of the file clash.
void ShowProjectClash(const QString& file, const QStringList& clashes);

// The projects of `projectSource` (a link) that no import takes, as the
// lists would show them as the words for a project without a name
// (ShowsAsNoName), in the file's order: those named in those words or
// near them, each in double quotes as the file spells it, and those whose
// name shows nothing, each in words ("a project without a name").
struct NoNameProjects {
    QStringList named;
    QStringList nameless;
    bool empty() const { return named.isEmpty() && nameless.isEmpty(); }
};
NoNameProjects NoNameProjectNames(db::Database& db, const QString& projectSource);
// Tells the user that the file `file` holds such projects.
void ShowNoNameProjects(const QString& file, const NoNameProjects& projects);

// The names and plot numbers of the projects an import made (those with a
// TMP) stored trimmed, as typed ones are; twins stay as they came.
void TrimImportedKeys(db::Database& db);
// The plot numbers alone.
void TrimImportedPlotNumbers(db::Database& db);

// The message for a chosen file that is no longer there.
QString FileGoneMessage(const QString& file);

// Asks whether to keep what could be imported when the tally holds losses,
// naming the file when given; true at once when it holds none.
bool KeepWhatWasImported(const ImportTally& tally, const QString& file = {});

// Runs an import from the project manager's button: the dialog, the import
// of the chosen file, the project list reloaded.
void RunImport(const ImportDefinition& definition, frmProjectManager& manager);

// Imports the projects of a file into gUserDatabase, from the kind test on.
// True when its rows were kept. False when nothing was written: it ended
// before its transaction (a refusal, a clash, a file that cannot be read or
// linked), the run failed and was undone, or the user chose not to keep it.
bool ImportFile(const ImportDefinition& definition, const QString& file);

}  // namespace kalto::exchange
