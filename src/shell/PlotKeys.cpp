#include "shell/PlotKeys.h"

namespace kalto {

namespace {

// The characters QString::trimmed() takes for blanks, then the format
// characters a paste brings along unseen, so that the database trims a
// stored key exactly as a typed one is trimmed.
const QString kDropped = QStringLiteral(
    "char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, 8196, 8197, 8198, 8199, 8200, 8201, 8202, "
    "8232, 8233, 8239, 8287, 12288, 8203, 8204, 8205, 8288, 65279)");

bool dropped(QChar c)
{
    switch (c.unicode()) {
    case 0x200B:  // zero-width space
    case 0x200C:  // zero-width non-joiner
    case 0x200D:  // zero-width joiner
    case 0x2060:  // word joiner
    case 0xFEFF:  // byte-order mark, the old zero-width no-break space
        return true;
    default:
        return c.isSpace();
    }
}

// A plot's kind: a ground-inspection plot has Orlanti set; one whose kind
// is not set is a full plot.
QString kindSql(const QString& alias) { return QStringLiteral("(coalesce(%1.Orlanti, 0) <> 0)").arg(alias); }

}  // namespace

QString TypedKey(const QString& typed)
{
    qsizetype first = 0;
    qsizetype end = typed.size();
    while (first < end && dropped(typed[first]))
        ++first;
    while (end > first && dropped(typed[end - 1]))
        --end;
    return typed.mid(first, end - first);
}

bool SameKey(const QString& a, const QString& b)
{
    // Letter case as the database's NOCASE folds it: A to Z only.
    const auto folded = [](const QString& key) {
        QString out = TypedKey(key);
        for (QChar& c : out)
            if (c >= u'A' && c <= u'Z')
                c = QChar(c.unicode() + (u'a' - u'A'));
        return out;
    };
    return folded(a) == folded(b);
}

QString KeySql(const QString& expression) { return QStringLiteral("trim(%1, %2)").arg(expression, kDropped); }

QString SameKeySql(const QString& column, const QString& key)
{
    return QStringLiteral("%1 = %2 COLLATE NOCASE").arg(column, KeySql(key));
}

int TrimStoredPlotNumbers(db::Database& db, std::optional<qint64> project)
{
    // The numbers stored untrimmed, read from the index on project and
    // number alone: a file whose numbers are all trimmed is not written.
    const QString scope = project ? QStringLiteral("ProjectID = ?1 AND ") : QString();
    const QVariantList params = project ? QVariantList{*project} : QVariantList{};
    const QString untrimmed = QStringLiteral("SELECT PlotID FROM tblPlotData WHERE %1PlotNumber <> %2")
                                  .arg(scope, KeySql(QStringLiteral("PlotNumber")));
    if (db.scalar(QStringLiteral("SELECT EXISTS (%1)").arg(untrimmed), params).toInt() == 0)
        return 0;
    // One group per project, kind and key; a group that has a number stored
    // trimmed is found by it and stays as it is.
    const QString key = KeySql(QStringLiteral("o.PlotNumber"));
    return db.execute(
        QStringLiteral("UPDATE tblPlotData SET PlotNumber = %1 WHERE PlotID IN (SELECT min(o.PlotID) FROM tblPlotData AS o "
                       "WHERE o.PlotID IN (%2) AND NOT EXISTS (SELECT 1 FROM tblPlotData AS t "
                       "WHERE t.ProjectID = o.ProjectID AND t.PlotNumber = %3 AND %4 = %5) "
                       "GROUP BY o.ProjectID, %5, %3 COLLATE NOCASE)")
            .arg(KeySql(QStringLiteral("PlotNumber")), untrimmed, key, kindSql(QStringLiteral("t")),
                 kindSql(QStringLiteral("o"))),
        params);
}

int TrimStoredProjectNames(db::Database& db)
{
    const QString untrimmed = QStringLiteral("%1.ProjectName <> %2");
    const QString key = KeySql(QStringLiteral("o.ProjectName"));
    if (db.scalar(QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblProjectManager AS o WHERE %1)")
                      .arg(untrimmed.arg(QStringLiteral("o"), key)))
            .toInt() == 0)
        return 0;
    return db.execute(
        QStringLiteral("UPDATE tblProjectManager SET ProjectName = %1 WHERE rowid IN (SELECT min(o.rowid) "
                       "FROM tblProjectManager AS o WHERE %2 AND NOT EXISTS (SELECT 1 FROM tblProjectManager AS t "
                       "WHERE t.ProjectName = %3) GROUP BY %3 COLLATE NOCASE)")
            .arg(KeySql(QStringLiteral("ProjectName")), untrimmed.arg(QStringLiteral("o"), key), key));
}

int TrimStoredKeys(db::Database& db)
{
    db::Transaction tx(db);
    const int trimmed = TrimStoredProjectNames(db) + TrimStoredPlotNumbers(db);
    tx.commit();
    return trimmed;
}

}  // namespace kalto
