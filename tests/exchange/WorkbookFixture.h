#pragma once
// The project manager's workbook buttons driven as a user drives them: a
// project chosen in the list with the mouse, the dialogs and boxes
// scripted. Also what a workbook carries of a project, and what another
// reader (openpyxl) reads from the workbooks the program writes.
#include "projects/ManagerFixture.h"
#include "projects/ProjectTreeFixture.h"
#include "support/Python.h"

#include "exchange/projects/ProjectWorkbook.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace kalto::test {

// What the workbook carries of a project, without keys: its plots with the
// columns the plot sheet holds, their child rows, and layer → species/cover.
inline QStringList carriedContent(db::Database& db, qint64 project)
{
    const QStringList notCarried = {"PlotID", "ProjectID", "SiteSeriesFlag", "QelUnitFlag", "MoistureRegimeFlag",
                                    "TerrainMoreGeoInNotesFlag", "TerrainPartialCoverFlag", "WhaCWDNotes",
                                    "ImportFlag", "pHMineral"};
    QStringList plots;
    for (const db::Row& plot : db.query("SELECT * FROM tblPlotData WHERE ProjectID = ?", {project})) {
        const QVariant id = plot.value("PlotID");
        QStringList parts{rowText(plot, notCarried)};
        for (const QString& table : kPlotChildTables) {
            QStringList rows;
            const QString key = keyOf(db, table);
            for (const db::Row& row : db.query(QStringLiteral("SELECT * FROM %1 WHERE PlotID = ?").arg(table), {id}))
                rows << rowText(row, QStringList(notCarried) << key);
            rows.sort();
            parts << table + ": " + rows.join(" | ");
        }
        QStringList layers;
        for (const db::Row& layer : db.query("SELECT VegLayerID, Layer FROM tblVegLayer WHERE PlotID = ?", {id})) {
            QStringList species;
            for (const db::Row& s : db.query("SELECT DISTINCT Species, Cover FROM tblVegSpecies WHERE VegLayerID = ?",
                                             {layer[0]}))
                species << s[0].toString() + "=" + s[1].toString();
            species.sort();
            layers << layer[1].toString() + ": " + species.join(",");
        }
        layers.sort();
        parts << "veg: " + layers.join(" | ");
        plots << parts.join("\n");
    }
    plots.sort();
    return plots;
}

class WorkbookExchange : public ProgramOnUserDatabase {
protected:
    // P1 with a full and a ground inspection plot, each with every kind of
    // child row, and two species rows of one layer alike in species and
    // cover.
    qint64 addP1()
    {
        const qint64 p1 = addProject(*user, "P1");
        const qint64 full = addPlot(*user, p1, "F1", false, 10);
        addPlot(*user, p1, "G'1", true, 40);
        const QVariant layer = user->scalar("SELECT min(VegLayerID) FROM tblVegLayer WHERE PlotID = ?", {full});
        user->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'PLNTX', 12.5)", {layer});
        user->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, 'PLNTX', 12.5)", {layer});
        return p1;
    }


    void choose(frmProjectManager* manager, const QString& entry)
    {
        QListWidget* list = projectList(manager);
        const QList<QListWidgetItem*> found = list->findItems(entry, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << entry.toStdString();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.front()).center());
    }

    // Clicks a button of the manager; the command runs inside the click.
    std::vector<ui::ShownBox> press(frmProjectManager* manager, const char* button, ui::TestScript& script)
    {
        auto* b = manager->findChild<QPushButton*>(button);
        EXPECT_TRUE(b && b->isEnabled());
        if (b) QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(script.pendingAnswers(), 0) << button << " took every answer";
        EXPECT_EQ(script.failures(), 0) << button << " showed no box without an answer";
        return script.shown();
    }

    // `asked`: the project holds values the workbook cannot, and the
    // question about them is answered Yes.
    std::vector<ui::ShownBox> exportTo(frmProjectManager* manager, const QString& entry, const QString& target,
                                       bool asked = false)
    {
        choose(manager, entry);
        ui::TestScript script;
        script.answerFile(target);
        if (asked) script.answerMsgBox(ui::vbYes);
        script.answerMsgBox(ui::vbOK);
        return press(manager, "cmdExportExcel", script);
    }

    // The import of `file`, then `more` answers; the final message answered.
    std::vector<ui::ShownBox> importFrom(frmProjectManager* manager, const QString& file,
                                         const std::function<void(ui::TestScript&)>& more = {})
    {
        ui::TestScript script;
        script.answerFile(file);
        if (more) more(script);
        return press(manager, "cmdImportExcel", script);
    }

    static QLabel* label(frmProjectManager* manager) { return manager->findChild<QLabel*>("lblImport"); }

    int stagingTables() const
    {
        return gUserDatabase->scalar("SELECT count(*) FROM temp.sqlite_master WHERE name LIKE 'tmpEx%'").toInt();
    }

};

// The rows of one sheet of a workbook made by openpyxl: each row a map of
// heading to value (a number, a text; a column not named stays empty),
// written under the workbook's headings in their order; `merged` ranges
// ("L2:L3") are merged as a spreadsheet user merges them.
struct OpenpyxlSheet {
    OpenpyxlSheet(QString sheet, std::vector<QVariantMap> rows, QStringList merged = {})
        : sheet(std::move(sheet)), rows(std::move(rows)), merged(std::move(merged)) {}
    QString sheet;
    std::vector<QVariantMap> rows;
    QStringList merged;
};

// Writes, with openpyxl, a project workbook at `path`: the eleven sheets
// headed by their columns (but those in `leaveOut`), holding `content`.
// False, with a failure recorded, when openpyxl could not write it.
inline bool writeWithOpenpyxl(const QString& path, const std::vector<OpenpyxlSheet>& content,
                              const QStringList& leaveOut = {})
{
    QJsonArray sheets;
    for (const exchange::WorkbookSheet& layout : exchange::ProjectWorkbookSheets()) {
        if (leaveOut.contains(layout.name)) continue;
        QJsonArray rows{QJsonArray::fromStringList(layout.columns)};
        QJsonArray merged;
        for (const OpenpyxlSheet& given : content) {
            if (given.sheet != layout.name) continue;
            for (const QVariantMap& values : given.rows) {
                QJsonArray row;
                for (const QString& column : layout.columns) row << QJsonValue::fromVariant(values.value(column));
                rows << row;
            }
            merged = QJsonArray::fromStringList(given.merged);
        }
        sheets << QJsonObject{{"name", layout.name}, {"rows", rows}, {"merged", merged}};
    }
    const QString sheetsFile = path + ".json";
    {
        QFile file(sheetsFile);
        if (!file.open(QIODevice::WriteOnly)) {
            ADD_FAILURE() << "could not write " << sheetsFile.toStdString();
            return false;
        }
        file.write(QJsonDocument(sheets).toJson());
    }
    const bool written = RunPython(QStringLiteral("import sys, json, openpyxl\n"
                                                  "book = openpyxl.Workbook()\n"
                                                  "book.remove(book.active)\n"
                                                  "for sheet in json.load(open(sys.argv[2])):\n"
                                                  "    ws = book.create_sheet(sheet['name'])\n"
                                                  "    for row in sheet['rows']:\n"
                                                  "        ws.append(row)\n"
                                                  "    for ref in sheet['merged']:\n"
                                                  "        ws.merge_cells(ref)\n"
                                                  "book.save(sys.argv[1])\n"),
                                   {path, sheetsFile}, QStringLiteral("openpyxl writing ") + path)
                             .has_value();
    QFile::remove(sheetsFile);
    return written;
}

// What a Python script prints about the cells of a workbook, given the
// file and the cells ("sheet!A1") as its arguments; empty, with a failure
// recorded, when it could not read them.
inline QByteArray openpyxlRun(const char* script, const QString& file, const QStringList& cells)
{
    return RunPython(QStringLiteral("import sys, json, openpyxl\n"
                                    "book = openpyxl.load_workbook(sys.argv[1])\n"
                                    "values = [book[ref.split('!')[0]][ref.split('!')[1]].value "
                                    "for ref in sys.argv[2:]]\n") +
                         QLatin1String(script),
                     QStringList{file} + cells, QStringLiteral("openpyxl reading ") + file)
        .value_or(QByteArray());
}

// What openpyxl reads from cells of a workbook, one line per cell asked,
// as Python's repr.
// A text as Python's ascii() writes it (openpyxlReads' lines): quoted, each
// character beyond ASCII as its escape.
inline QString pythonAscii(const QString& text)
{
    QString out = QStringLiteral("'");
    for (const uint c : text.toUcs4()) {
        if (c == '\'' || c == '\\')
            out += QLatin1Char('\\') + QChar(c);
        else if (c >= 0x20 && c < 0x7F)
            out += QChar(c);
        else if (c < 0x100)
            out += QStringLiteral("\\x%1").arg(c, 2, 16, QLatin1Char('0'));
        else if (c < 0x10000)
            out += QStringLiteral("\\u%1").arg(c, 4, 16, QLatin1Char('0'));
        else
            out += QStringLiteral("\\U%1").arg(c, 8, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('\'');
}

inline QStringList openpyxlReads(const QString& file, const QStringList& cells)
{
    return QString::fromLatin1(openpyxlRun("for v in values: print(ascii(v))\n", file, cells))
        .split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace kalto::test
