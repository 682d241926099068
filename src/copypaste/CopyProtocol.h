#pragma once
// What every form's copy class shares: the rows a copy offers, the sorted
// listing through the work table tmpCopyTable, the texts values are carried
// in, the existing-data question, the copy of a plot's child rows and the
// paste itself, one transaction from the first value to the last row.
//
// A copy class has a Get method (copy, or with yesCopy false only the probe:
// does the plot about to be pasted into hold data of the form?) and a Put
// method, which describes its paste as a PasteRecipe and hands it to Paste():
//
//   void CopySoil::PutSoil()
//   {
//       PasteRecipe recipe{.formName = "frmSoil", .what = "soil data"};
//       recipe.probe = [this] { return GetSoil(false); };
//       recipe.columns = {{"SoilSurveyor", "SoilSurveyor"}, ...};
//       recipe.groups = {{"OrganicHorizons", {"the organic horizons", [](qint64 t, qint64 s) { ... }}}};
//       recipe.refresh = [](PlotForm& form) { ... };
//       Paste(recipe);
//   }

#include "copypaste/CopyState.h"
#include "copypaste/PasteWindow.h"
#include "forms/PlotForm.h"
#include "platform/db/Database.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace kalto::copypaste {

inline const QString kCopyingData = QStringLiteral("Copying Data");
inline const QString kPastingData = QStringLiteral("Pasting Data");

// --- The current plot ------------------------------------------------------------

// The plot recordset of a kind (gFullPlots or gGroundInspectionPlots); nullptr
// while none is open.
db::Recordset* PlotsOf(PlotKind kind);
// The PlotID of its current row; none when there is no current row.
std::optional<qint64> CurrentPlotId(PlotKind kind);
// A column of the current row (Null when there is no current row).
QVariant CurrentValue(PlotKind kind, const QString& column);
// Whether the SELECT, given the PlotID as its one parameter, finds a row:
// "SELECT 1 FROM tblMensuration WHERE PlotID = ?".
bool PlotHasRows(const QString& select, qint64 plotId);

// --- Copying -----------------------------------------------------------------------

// A row for a group of child rows: its caption starts with "_" and it
// carries " ": the rows themselves are read when the paste runs.
CopyRow GroupRow(const QString& key, const QString& caption);
// The text a stored value is carried in: dates as "mm/dd/yyyy", Yes/No as
// "True" or "False", numbers as written with a point; none when the value
// holds nothing (Null, or the empty text).
std::optional<QString> CarriedText(const QVariant& value, const std::optional<db::FieldInfo>& field);
// A header row for a column of the current plot row, when it holds a value.
std::optional<CopyRow> StoredRow(PlotKind kind, const QString& column, const QString& key, const QString& caption);
// Whether a column of the current plot row holds a value.
bool StoredHoldsValue(PlotKind kind, const QString& column);

// The rows as the paste window lists them: through a new tmpCopyTable, read
// back by caption (case not counting, so the "_" groups come first).
// Throws db::DbError when the table cannot be written.
std::vector<CopyRow> SortedByCaption(const std::vector<CopyRow>& rows);
// Shows the paste window beside the form copied and puts the rows into it in
// place of what it held.
void ListInPasteWindow(const std::vector<CopyRow>& rows, const QWidget* form);
// The end of a copy that lists its rows by caption: the form's "Paste Form"
// enabled and the sorted rows listed; nothing at all when there are none.
void ListByCaption(PlotForm* form, const std::vector<CopyRow>& rows);
// Empties the paste window's grid when the window is loaded.
void ClearPasteWindow();
// Records the plot a copy takes child rows from (gCopyPaste.OldID).
void SetCopiedPlot(qint64 plotId);
// The start of a copy that shows the paste window before it gathers its
// rows: the window shown beside the form and emptied, the current plot
// recorded as the one copied. Returns that plot; none when there is no
// current row.
std::optional<qint64> BeginCopyInEmptyWindow(PlotKind kind, const QWidget* form);
// Runs the copy of a form; a database failure is told in plain words ("The
// site form could not be copied.") and the copy goes no further. A screen
// reader hears what was copied from which plot, or that nothing was.
void RunCopy(const QString& formName, const QString& what, const std::function<void()>& copy);

// A form's copy label and its "Paste Form" button; a form that is not
// loaded has neither.
void ShowCopyLabel(PlotForm* form, const QString& caption);
void EnablePasteForm(PlotForm* form);

// --- Pasting -----------------------------------------------------------------------

// Why a paste finds nothing to paste: the Paste Form window closed, or
// listing nothing, or no copy yet.
QString NothingToPasteMessage();
// "There is existing data. Do you want to overwrite it?": true on Yes.
bool AskOverwrite();

// A plot's child rows of one table (or part of one): the target's are
// deleted and the source's inserted again under the target's PlotID, with
// new keys given in the order of the source keys.
struct ChildRows {
    QString table{};
    QStringList columns{};  // copied as they stand
    QString key{};        // the source rows' key, whose order the new rows follow
    QString condition{};  // more of the WHERE for both statements (no values in it); empty: all of the plot's
    bool descending = false;
    QString sourceCondition{};  // more of the WHERE for the source rows only: those worth copying
};
void CopyChildRows(const ChildRows& rows, qint64 target, qint64 source);

enum class AfterPaste { Unload, Hide, KeepOpen };

struct GroupPaste {
    QString description;  // "the organic horizons": named when they cannot be pasted
    std::function<void(qint64 target, qint64 source)> copy;
};

struct PasteRecipe {
    QString formName{};  // "frmSoil"
    PlotKind kind = PlotKind::Full;
    QString what{};      // "soil data": named when nothing could be pasted
    QString pastingCaption = kPastingData;
    // The probe: whether the plot pasted into already holds data of the form.
    std::function<bool()> probe{};
    // The header keys the paste knows, each with the plot column it writes.
    std::map<QString, QString> columns{};
    // The group keys the paste knows.
    std::map<QString, GroupPaste> groups{};
    // Shows the plot again on the form (when it is loaded).
    std::function<void(PlotForm& form)> refresh{};
    AfterPaste window = AfterPaste::Unload;
};

// The paste: the ticked rows of the paste window written into the current
// plot of the form's kind, after the existing-data question when the probe
// finds data. With nothing in the window it says so and asks nothing; with
// no row ticked it asks nothing and says that nothing was pasted. One transaction: a value or row the database refuses undoes
// everything and is told; the window keeps its rows. A paste into the very
// plot that was copied passes its groups over (it holds those rows already).
void Paste(const PasteRecipe& recipe);

}  // namespace kalto::copypaste
