#include "projects/PlotChoices.h"

#include "shell/PlotKeys.h"

#include <QSet>

#include <sqlite3.h>

#include <algorithm>

namespace kalto {

namespace {

// The kinds as the forms read them: a plot whose kind is not set is in no
// form's list.
const char* const kProjectPlots =
    "SELECT PlotID, PlotNumber, Orlanti <> 0 FROM tblPlotData WHERE ProjectID = ? AND Orlanti IS NOT NULL "
    "ORDER BY Orlanti <> 0, PlotID";

// One kind's plots, in the forms' order, from the index that holds that
// kind's numbers by PlotID (a file that lacks it reads them all the same).
const char* const kFullPlots =
    "SELECT PlotID, PlotNumber, 0 FROM tblPlotData WHERE ProjectID = ? AND Orlanti = 0 ORDER BY PlotID";
const char* const kGroundPlots =
    "SELECT PlotID, PlotNumber, 1 FROM tblPlotData WHERE ProjectID = ? AND Orlanti <> 0 ORDER BY PlotID";

// The rows of one of the statements above: PlotID, number, kind.
std::vector<PlotChoice> readPlots(db::Database& db, const char* select, qint64 projectId)
{
    std::vector<PlotChoice> plots;
    const QString sql = QString::fromLatin1(select);
    // Grown as read: counting them first would read them twice.
    auto stmt = db.prepare(sql);
    db.bindAll(stmt.get(), {projectId});
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        PlotChoice p;
        p.plotId = sqlite3_column_int64(stmt.get(), 0);
        if (sqlite3_column_type(stmt.get(), 1) != SQLITE_NULL)
            p.number = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt.get(), 1)),
                                         sqlite3_column_bytes(stmt.get(), 1));
        p.groundInspection = sqlite3_column_int(stmt.get(), 2) != 0;
        plots.push_back(std::move(p));
    }
    if (rc != SQLITE_DONE)
        db.fail(rc, sql);
    return plots;
}

// Marks the plots whose numbers are one key: those of one folded key, found
// among those of one hash of it, which stand together once sorted by it.
void markTwins(std::vector<PlotChoice>& plots)
{
    // The hash of the folded key's characters; a number of ASCII letters,
    // digits and marks alone is its key once its letters are in one case,
    // without making the key.
    const auto hashOf = [](const QString& number) {
        quint64 h = 1469598103934665603ull;
        const auto add = [&h](char16_t u) { h = (h ^ u) * 1099511628211ull; };
        const bool plain = std::all_of(number.begin(), number.end(),
                                       [](QChar c) { return c.unicode() > u' ' && c.unicode() < 0x7F; });
        if (plain) {
            for (const QChar c : number)
                add(c.unicode() >= u'A' && c.unicode() <= u'Z' ? char16_t(c.unicode() + 32) : c.unicode());
        } else {
            for (const QChar c : FoldedKey(number))
                add(c.unicode());
        }
        return h;
    };
    std::vector<std::pair<quint64, size_t>> hashes;  // the folded key's hash, the plot
    hashes.reserve(plots.size());
    for (size_t i = 0; i < plots.size(); ++i)
        hashes.emplace_back(hashOf(plots[i].number), i);
    std::sort(hashes.begin(), hashes.end());
    std::vector<std::pair<QString, size_t>> run;  // the folded key, the plot
    for (size_t start = 0; start < hashes.size();) {
        size_t end = start + 1;
        while (end < hashes.size() && hashes[end].first == hashes[start].first)
            ++end;
        if (end - start > 1) {
            run.clear();
            for (size_t i = start; i < end; ++i)
                run.emplace_back(FoldedKey(plots[hashes[i].second].number), hashes[i].second);
            std::sort(run.begin(), run.end());
            // Plots without a number are told apart by their places too.
            for (size_t a = 0; a < run.size(); ++a)
                for (size_t b = a + 1; b < run.size() && run[b].first == run[a].first; ++b) {
                    PlotChoice& x = plots[run[a].second];
                    PlotChoice& y = plots[run[b].second];
                    x.twin = y.twin = true;
                    if (x.groundInspection == y.groundInspection)
                        x.kindTwin = y.kindTwin = true;
                }
        }
        start = end;
    }
}

}  // namespace

QString PlotKindName(bool groundInspection)
{
    return groundInspection ? QStringLiteral("GIF Form") : QStringLiteral("Long Form");
}

QString PlotPlace(const PlotChoice& plot)
{
    return QStringLiteral("Plot ") + QString::number(plot.place) + QStringLiteral(" of ") + QString::number(plot.ofKind);
}

QString PlotKindAndPlace(const PlotChoice& plot)
{
    return QStringLiteral("%1, %2").arg(PlotKindName(plot.groundInspection), PlotPlace(plot));
}

QString PlotShown(const PlotChoice& plot)
{
    // A character that shows nothing or breaks the line is shown by its code.
    const QString number = CharactersShown(plot.number);
    if (!plot.twin)
        return number;
    const QString place = QStringLiteral("(%1)").arg(PlotKindAndPlace(plot));
    // A number of blanks or of nothing would only push the words aside;
    // one of what shows nothing is named by its codes.
    if (TypedKey(plot.number).isEmpty() && number == plot.number)
        return place;
    return number + QLatin1Char(' ') + place;
}

QHash<QString, QString> TwinNumbersByPlace(db::Database& db, qint64 projectId, std::optional<bool> groundInspection)
{
    QHash<QString, QString> shown;
    QSet<QString> twice;
    for (const PlotChoice& plot : ProjectPlotChoices(db, projectId)) {
        if (groundInspection ? plot.groundInspection != *groundInspection || !plot.kindTwin : !plot.twin)
            continue;
        if (shown.contains(plot.number))
            twice.insert(plot.number);
        shown.insert(plot.number, groundInspection ? QStringLiteral("%1 (%2)").arg(CharactersShown(plot.number), PlotPlace(plot))
                                                   : PlotShown(plot));
    }
    for (const QString& number : twice)
        shown.remove(number);
    return shown;
}

QString TwinsToPickMessage(const QString& number, std::optional<bool> groundInspection)
{
    const QString plot = groundInspection ? PlotKindName(*groundInspection) + QStringLiteral(" plot") : QStringLiteral("plot");
    return QStringLiteral("More than one %1 of this project is numbered %2 (%3). Please pick the plot from the list.")
        .arg(plot, number, PlotNumberRuleWords());
}

std::vector<PlotChoice> ProjectPlotChoices(db::Database& db, qint64 projectId)
{
    std::vector<PlotChoice> plots = readPlots(db, kProjectPlots, projectId);
    const auto groundStart = std::find_if(plots.begin(), plots.end(), [](const PlotChoice& p) { return p.groundInspection; });
    const int full = int(groundStart - plots.begin());
    const int ground = int(plots.size()) - full;
    for (size_t i = 0; i < plots.size(); ++i) {
        PlotChoice& p = plots[i];
        p.place = p.groundInspection ? int(i) - full + 1 : int(i) + 1;
        p.ofKind = p.groundInspection ? ground : full;
    }
    markTwins(plots);
    return plots;
}

std::vector<PlotChoice> KindPlotChoices(db::Database& db, qint64 projectId, bool groundInspection)
{
    std::vector<PlotChoice> plots = readPlots(db, groundInspection ? kGroundPlots : kFullPlots, projectId);
    const int count = int(plots.size());
    for (int i = 0; i < count; ++i) {
        plots[size_t(i)].place = i + 1;
        plots[size_t(i)].ofKind = count;
    }
    markTwins(plots);
    return plots;
}

std::optional<PlotChoice> PlotChoiceOf(db::Database& db, qint64 plotId)
{
    const std::vector<db::Row> rows = db.query(
        QStringLiteral("SELECT p.ProjectID, p.PlotNumber, p.Orlanti <> 0, "
                       "(SELECT count(*) FROM tblPlotData o WHERE o.ProjectID = p.ProjectID AND (o.Orlanti <> 0) = "
                       "(p.Orlanti <> 0) AND o.PlotID <= p.PlotID), "
                       "(SELECT count(*) FROM tblPlotData o WHERE o.ProjectID = p.ProjectID AND (o.Orlanti <> 0) = "
                       "(p.Orlanti <> 0)) "
                       "FROM tblPlotData p WHERE p.PlotID = ? AND p.Orlanti IS NOT NULL"),
        {plotId});
    if (rows.empty())
        return std::nullopt;
    const db::Row& row = rows.front();
    PlotChoice p;
    p.plotId = plotId;
    p.number = row[1].toString();
    p.groundInspection = row[2].toInt() != 0;
    p.place = row[3].toInt();
    p.ofKind = row[4].toInt();
    if (!TypedKey(p.number).isEmpty()) {
        p.twin = PlotsNumbered(db, row[0].toLongLong(), p.number).size() > 1;
        p.kindTwin = p.twin && PlotsNumbered(db, row[0].toLongLong(), p.number, p.groundInspection).size() > 1;
        return p;
    }
    // Plots without a number, as the lists tell them apart (markTwins).
    const std::vector<db::Row> numberless =
        db.query(QStringLiteral("SELECT count(*), count(CASE WHEN (Orlanti <> 0) = ? THEN 1 END) FROM tblPlotData WHERE "
                                "ProjectID = ? AND Orlanti IS NOT NULL AND (PlotNumber IS NULL OR %1 = '')")
                     .arg(RowKeySql(db, QStringLiteral("PlotNumber"))),
                 {p.groundInspection ? 1 : 0, row[0]});
    p.twin = !numberless.empty() && numberless.front()[0].toInt() > 1;
    p.kindTwin = p.twin && numberless.front()[1].toInt() > 1;
    return p;
}

std::vector<qint64> PlotsNumbered(db::Database& db, qint64 projectId, const QString& typed,
                                  std::optional<bool> groundInspection)
{
    std::vector<qint64> plots;
    if (TypedKey(typed).isEmpty())
        return plots;
    const KeyCondition same = SameKeyCondition(db, QStringLiteral("PlotNumber"), typed);
    QString sql = QStringLiteral("SELECT PlotID FROM tblPlotData WHERE ProjectID = ? AND ") + same.sql;
    QVariantList params = QVariantList{projectId} + same.params;
    if (groundInspection) {
        sql += QStringLiteral(" AND (Orlanti <> 0) = ?");
        params << (*groundInspection ? 1 : 0);
    }
    for (const db::Row& row : db.query(sql + QStringLiteral(" ORDER BY PlotID"), params))
        plots.push_back(row[0].toLongLong());
    return plots;
}

}  // namespace kalto
