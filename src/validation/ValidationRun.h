#pragma once
// A validation run: what one form holds for every plot of the open project
// of one plot kind, checked against the code lists of the system database.
// A form's validator adds a result line for each value that is not in its
// list; a run that added none is clean, the condition for switching that
// form's validation ON. A run only reads the project.
//
// Validators are registered by the form key whose switch they guard, so
// each form's checks are one registration:
//
//   RegisterValidator("Soil", [](ValidationRun& run) {
//       run.checkCodes({.column = "HumusForm", .listTable = "USysTableOfListsSoil",
//                       .listColumn = "HumusCode"},
//                      [](const db::Row& r) { return "Soil Form, PlotNumber: " + ... ; });
//   });

#include "platform/db/Database.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace kalto::validation {

// The usual check: one coded column against the code column of its list.
struct CodeCheck {
    QString column;                                 // the coded column, "MoistureRegimeSub"
    QString table = QStringLiteral("tblPlotData");  // where it lives: the plot row or a child table on PlotID
    // A child row's identifying column, selected after the plot number
    // (unless it is the coded column itself) and sorted by.
    QString childColumn;
    QString listTable;    // "USysTableOfListsEnv"
    QString listColumn;   // its code column, "MoistureCode"
    // Some forms' lists judge an empty text like any code; most skip it.
    bool skipEmpty = true;
    // Lines by plot number (then the child column), or as the rows come.
    bool sorted = true;
    // A list row counts only when this column of it is filled too (a code
    // whose description is missing is reported); empty when any row counts.
    QString listFilled = {};
};

// The SELECT of the usual check: PlotNumber, the child column when there is
// one, and the coded column last, of the rows whose value is not Null (nor
// empty, unless the check judges it) and carried as code by no row of the
// list, sorted by plot number (then the child column) unless the check
// leaves the order to the database. Its parameters: the ProjectID, the
// Orlanti flag.
QString CodeCheckSql(const CodeCheck& check);

// A value as a result line shows it: Null as nothing.
QString LineText(const QVariant& value);

// A statement a run has run, with its parameters.
struct RunStatement {
    QString sql;
    QVariantList params;
};

class ValidationRun {
public:
    ValidationRun(db::Database& database, qint64 projectId, bool groundInspection);

    db::Database& database() const { return m_database; }
    qint64 projectId() const { return m_projectId; }
    bool groundInspection() const { return m_groundInspection; }
    // tblPlotData.Orlanti of the plots read: -1 ground inspection, 0 full plots.
    int plotFlag() const { return m_groundInspection ? -1 : 0; }

    // Runs a check's SELECT, given the project and the plot flag as its two
    // parameters (or the parameters given). Throws db::DbError. A first
    // column PlotNumber holding a number that twins of the run's plots share
    // as the eye reads them comes with the plot's place, "P1 (Plot 2 of 5)",
    // so that no two lines name different plots alike.
    std::vector<db::Row> select(const QString& sql);
    std::vector<db::Row> select(const QString& sql, const QVariantList& params);
    // The usual check: one result line per row it returns.
    void checkCodes(const CodeCheck& check, const std::function<QString(const db::Row&)>& line);
    // Makes a saved query the checks read anew, as a TEMP view of this
    // connection: one of that name, whatever earlier runs left. Throws
    // db::DbError.
    void recreateQuery(const QString& name, const QString& selectSql);

    // The statements run so far, in order (a plain connection repeats them
    // in the benchmark).
    const std::vector<RunStatement>& statements() const { return m_statements; }

    void addLine(const QString& line) { m_lines.append(line); }
    const QStringList& lines() const { return m_lines; }
    bool clean() const { return m_lines.isEmpty(); }

private:
    db::Database& m_database;
    qint64 m_projectId;
    bool m_groundInspection;
    QStringList m_lines;
    std::vector<RunStatement> m_statements;
    // The stored numbers of the run's twins, each held by one plot, with
    // the words that name it; read at the first row that needs them.
    std::optional<QHash<QString, QString>> m_twinsShown;

    void nameTwinsByPlace(std::vector<db::Row>& rows);
};

// A form's validator: appends the lines of its checks, in their order.
using Validator = std::function<void(ValidationRun&)>;

void RegisterValidator(const QString& formKey, Validator validator);
void UnregisterValidator(const QString& formKey);
bool HasValidator(const QString& formKey);

// The validators a switch needs: the form's own, or for "Orlanti" (the
// ground inspection form, which holds every other form's data) the seven
// others in the order Site, Vegetation, Soil, Mensuration, CWD, Wildlife,
// TreeAttributesForWildlife.
QStringList ValidatorKeysFor(const QString& formKey);
// Those of them that are not registered.
QStringList MissingValidators(const QString& formKey);

// Runs the validators of a switch on the open project: the form's own on the
// full plots, or for "Orlanti" all seven on the ground-inspection plots, into
// one list of lines. A validator that is not registered is skipped. Throws
// db::DbError.
QStringList RunValidation(db::Database& database, qint64 projectId, const QString& formKey);

}  // namespace kalto::validation
