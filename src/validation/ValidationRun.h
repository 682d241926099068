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
//                       .listColumn = "HumusFormCode"},
//                      [](const db::Row& r) { return "Soil Form, PlotNumber: " + ... ; });
//   });

#include "platform/db/Database.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kalto::validation {

// The usual check: one coded column against the code column of its list.
struct CodeCheck {
    QString column;                                 // the coded column, "MoistureRegimeSub"
    QString table = QStringLiteral("tblPlotData");  // where it lives: the plot row or a child table on PlotID
    QString childColumn;  // a child row's identifying column, selected and sorted after the plot number
    QString listTable;    // "USysTableOfListsEnv"
    QString listColumn;   // its code column, "MoistureCode"
};

// The SELECT of the usual check: PlotNumber, the child column when there is
// one, and the coded column, of the rows whose value is neither Null nor
// empty and carried as code by no row of the list, sorted by plot number
// (then the child column). Its parameters: the ProjectID, the Orlanti flag.
QString CodeCheckSql(const CodeCheck& check);

// A value as a result line shows it: Null as nothing.
QString LineText(const QVariant& value);

class ValidationRun {
public:
    ValidationRun(db::Database& database, qint64 projectId, bool groundInspection);

    db::Database& database() const { return m_database; }
    qint64 projectId() const { return m_projectId; }
    bool groundInspection() const { return m_groundInspection; }
    // tblPlotData.Orlanti of the plots read: -1 ground inspection, 0 full plots.
    int plotFlag() const { return m_groundInspection ? -1 : 0; }

    // Runs a check's SELECT, given the project and the plot flag as its two
    // parameters. Throws db::DbError.
    std::vector<db::Row> select(const QString& sql) const;
    // The usual check: one result line per row it returns.
    void checkCodes(const CodeCheck& check, const std::function<QString(const db::Row&)>& line);

    void addLine(const QString& line) { m_lines.append(line); }
    const QStringList& lines() const { return m_lines; }
    bool clean() const { return m_lines.isEmpty(); }

private:
    db::Database& m_database;
    qint64 m_projectId;
    bool m_groundInspection;
    QStringList m_lines;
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
