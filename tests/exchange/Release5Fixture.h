#pragma once
// The program on a user database of the test's own, and source databases of
// release 5 to import into it through "Import Kalto &5.0".
#include "projects/ManagerFixture.h"
#include "support/ModalDialog.h"
#include "projects/ProjectTreeFixture.h"
#include "support/OlderLayout.h"

#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace kalto::test {

// A row with every column filled from `seed`, keys included when `set`
// gives them. The columns of the current layout that the older one lacks
// stay empty (but for the partial-cover flag), so that a source of either
// layout can hold the same data.
inline void insertSourceRow(db::Database& db, const QString& table, const QVariantMap& set, int seed)
{
    QStringList names, marks;
    QVariantList values;
    int n = 0;
    for (const db::FieldInfo& f : db.fields(table)) {
        QVariant value;
        bool given = false;
        for (auto it = set.begin(); it != set.end(); ++it)
            if (it.key().compare(f.name, Qt::CaseInsensitive) == 0) {
                value = it.value();
                given = true;
            }
        const bool currentOnly = std::any_of(kCurrentLayoutOnlyColumns.begin(), kCurrentLayoutOnlyColumns.end(),
                                             [&](const auto& c) { return c.first == table && c.second == f.name; });
        if (!given && (f.primaryKey || (currentOnly && f.name != u"TerrainPartialCoverFlag")))
            continue;
        if (!given)
            value = sampleValue(f, seed + n);
        ++n;
        names << db::Database::quoteName(f.name);
        marks << QStringLiteral("?");
        values << value;
    }
    db.execute(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(db::Database::quoteName(table), names.join(", "), marks.join(", ")),
               values);
}

// Beta (ProjectID 7, stem analysis) with plot 70: two trees, a row in every
// other plot table, layer 700 with the species 7001 and 7002, an attribute
// row on 7001; Gamma without plots. Returns Gamma's key.
inline qint64 fillRelease5Source(db::Database& db)
{
    insertSourceRow(db, "tblProjectManager",
                    {{"ProjectID", 7}, {"ProjectName", "Beta"}, {"Agency", "O'Neil Forests"}, {"StemAnalysis", -1},
                     {"ProjectType", 0}, {"TMP", 3}},
                    1);
    insertSourceRow(db, "tblProjectManager", {{"ProjectName", "Gamma"}, {"ProjectType", 0}, {"TMP", QVariant()}}, 2);
    const qint64 gamma = db.lastInsertId();
    insertSourceRow(db, "tblPlotData",
                    {{"PlotID", 70}, {"ProjectID", 7}, {"PlotNumber", "ABCDEFGHIJKLMNO"}, {"Orlanti", 0},
                     {"TerrainPartialCoverFlag", -1}, {"TMP", 5}},
                    10);
    for (const QString& table : kPlotChildTables)
        insertSourceRow(db, table, {{"PlotID", 70}}, 20);
    insertSourceRow(db, "tblMensuration", {{"PlotID", 70}, {"TreeNUM", 2}}, 30);
    insertSourceRow(db, "tblVegLayer", {{"VegLayerID", 700}, {"PlotID", 70}, {"Layer", "1"}, {"TMP", 9}}, 40);
    insertSourceRow(db, "tblVegSpecies", {{"VegSpeciesID", 7001}, {"VegLayerID", 700}, {"Species", "PLATANUS"}}, 50);
    insertSourceRow(db, "tblVegSpecies", {{"VegSpeciesID", 7002}, {"VegLayerID", 700}, {"Species", "ABIES"}}, 60);
    insertSourceRow(db, "tblVegExtraInfo", {{"VegSpeciesID", 7001}}, 70);
    return gamma;
}

class Release5Test : public ProgramOnDatabase {
protected:
    // A database of the current layout, made from the template by `fill`.
    QString makeSource(const QString& name, const std::function<void(db::Database&)>& fill)
    {
        const QString source = install.newUserDatabase(name);
        const db::DatabasePtr db = db::Database::open(source);
        fill(*db);
        db->close();
        return source;
    }

    static QPushButton* button(frmProjectManager* manager, const char* name)
    {
        return manager->findChild<QPushButton*>(QLatin1String(name));
    }

    // "Import Kalto &5.0" pressed by its access key with `script` answering,
    // until the import has ended.
    void importWith(frmProjectManager* manager, ui::TestScript& script)
    {
        QApplication::setActiveWindow(main.get());
        projectList(manager)->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(projectList(manager), Qt::Key_5, Qt::AltModifier);
        // The access key presses the button a moment later; the import runs
        // inside that press.
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return script.pendingAnswers() == 0 && button(manager, "cmdImportK5")->isEnabled(); }, kalto::test::kStateBoundMs))
            << "the import did not take every answer";
    }

    void importFile(frmProjectManager* manager, const QString& file, ui::TestScript& script)
    {
        script.answerFile(file);
        importWith(manager, script);
    }

    // The messages shown, but the file dialog.
    static std::vector<ui::ShownBox> messages(const ui::TestScript& script)
    {
        std::vector<ui::ShownBox> shown;
        for (const ui::ShownBox& box : script.shown())
            if (box.kind == ui::BoxKind::Message)
                shown.push_back(box);
        return shown;
    }

    // Imports `file`, answering the one message the import shows; the
    // messages shown.
    std::vector<ui::ShownBox> importAnswering(frmProjectManager* manager, const QString& file, int answer)
    {
        ui::TestScript script;
        script.answerFile(file).answerMsgBox(answer);
        importWith(manager, script);
        return messages(script);
    }

    static QStringList linkNamesLeft(db::Database& db)
    {
        QStringList names;
        for (const db::Row& row : db.query(
                 "SELECT name FROM temp.sqlite_master WHERE name LIKE 'Attach%' UNION ALL "
                 "SELECT name FROM main.sqlite_master WHERE name LIKE 'Attach%' UNION ALL "
                 "SELECT name FROM pragma_database_list WHERE name = 'linked'"))
            names << row[0].toString();
        return names;
    }
};

}  // namespace kalto::test
