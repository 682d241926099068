// "Export a Project to Excel" with what the workbook cannot hold as it
// stands: long notes, columns the layout leaves out, and a disk that will
// not take the file. Each through the project manager's button, the boxes
// scripted, the file read back with openpyxl and through the import.
#include "WorkbookFixture.h"
#include "support/FileSizeHeld.h"
#include "support/HeldAddressSpace.h"
#include "support/OpenpyxlCells.h"

#include "platform/workbook/Workbook.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using namespace kalto;
using namespace kalto::test;

namespace {

// SiteNotes in the plot sheet.
const QString kNotesCell = QStringLiteral("tblPlotData!BT2");

const QString kQuestionTitle = QStringLiteral("Export a Project to Excel");

class WorkbookExport : public WorkbookExchange {
protected:
    // A project of plots holding nothing but their number and `notes`.
    static qint64 addNotesProject(db::Database& db, const QString& name, const QStringList& notes)
    {
        const qint64 project = addProject(db, name);
        for (int i = 0; i < notes.size(); ++i)
            db.execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, SiteNotes) VALUES (?, ?, 0, ?)",
                       {project, QStringLiteral("N%1").arg(i + 1), notes[i]});
        return project;
    }

    // The notes of plot N1 after `file` is imported into the database
    // without the project.
    QVariant notesAfterImport(frmProjectManager* manager, const QString& name, const QString& file)
    {
        gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectName = ?", {name});
        const std::vector<ui::ShownBox> shown = importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
        EXPECT_EQ(shown.back().text, "Excel import successful.");
        return gUserDatabase->scalar("SELECT p.SiteNotes FROM tblPlotData p JOIN tblProjectManager m ON m.ProjectID = "
                                     "p.ProjectID WHERE m.ProjectName = ? AND p.PlotNumber = 'N1'",
                                     {name});
    }

    // The files of a folder, hidden ones too.
    static QStringList filesIn(const QString& folder)
    {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // A folder of its own for the workbooks of a test.
    QString outFolder()
    {
        const QString folder = install.path("out");
        QDir().mkpath(folder);
        return folder;
    }
};

// 30,000 characters in 2,000 lines, each ended by `lineBreak`.
QString linedNote(const QString& lineBreak)
{
    QString note;
    const int width = 15 - int(lineBreak.size());
    for (int line = 0; line < 2000; ++line)
        note += QStringLiteral("L%1 \u00e9t\u00e9 ____").arg(line, 4, 10, QLatin1Char('0')).left(width) + lineBreak;
    return note;
}

// `length` letters that pack badly, the same for the same seed.
QString scatteredLetters(int length, quint32 seed)
{
    QRandomGenerator random(seed);
    QString text(length, u' ');
    for (QChar& c : text) c = QChar(u'a' + random.bounded(26));
    return text;
}

}  // namespace

// A note of 30,000 characters in 2,000 lines goes out whole, whichever
// line breaks it holds: openpyxl reads it as stored. The workbook is read
// back by the import into identical rows.
TEST_F(WorkbookExport, ALongNoteWithLineBreaksGoesOutAndComesBackWhole)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const struct {
        const char* lines;
        QString lineBreak;
        const char* file;
    } cases[] = {{"typed in the notes window", "\n", "notes.xlsx"}, {"of an older release", "\r\n", "older.xlsx"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        const QString note = linedNote(c.lineBreak);
        ASSERT_EQ(note.size(), 30000);
        ASSERT_EQ(note.count(c.lineBreak), 2000);
        const qint64 project = addNotesProject(*gUserDatabase, "Notes", {note});
        manager->LoadListBox();
        const std::vector<ui::ShownBox> shown = exportTo(manager, "Notes", install.path(c.file));
        ASSERT_EQ(shown.size(), 2u) << "nothing to ask about";
        ASSERT_EQ(shown[1].text, "Export to Excel successful.");
        EXPECT_EQ(OpenpyxlTexts(install.path(c.file), {kNotesCell}), QStringList{note});
        gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectID = ?", {project});
    }

    const QString note = linedNote("\n");
    const qint64 project = addNotesProject(*gUserDatabase, "Notes", {note});
    const QStringList before = carriedContent(*gUserDatabase, project);
    EXPECT_EQ(notesAfterImport(manager, "Notes", install.path("notes.xlsx")).toString(), note);
    const qint64 back = gUserDatabase->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'Notes'").toLongLong();
    EXPECT_EQ(carriedContent(*gUserDatabase, back), before);
}

// The program reads back whatever workbook it writes, however large: here
// a plot sheet of about 280 MB unpacked, far past anything the reader holds
// in memory, as a project of 100,000 plots with long notes writes. To make
// it cheaply, 240 plots each have their eight notes full, and the notes are
// mostly "&", "<" and ">", which the sheet holds as escapes of four or five
// bytes. Python's zipfile gives the size of the sheet unpacked.
TEST_F(WorkbookExport, AWorkbookOfHundredsOfMegabytesImportsBackWhole)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QStringList notes = {"SiteNotes",   "MensurationComments", "VegNotes",           "SoilNotes",
                               "CWDComments", "WHAComments",         "WildlifeTreeComments", "TreeAttributesComments"};
    QStringList filled;
    for (const QString& column : notes)
        filled << QStringLiteral("substr(printf('%d %s ', i, '%1') || replace(hex(zeroblob(8000)), '00', '&<&>'), 1, "
                                 "32000)")
                      .arg(column);
    const qint64 project = addProject(*gUserDatabase, "Big");
    gUserDatabase->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 240) "
                                          "INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, %1) "
                                          "SELECT ?, 'B' || i, 0, %2 FROM n")
                               .arg(notes.join(u','), filled.join(u',')),
                           {project});
    const QStringList before = carriedContent(*gUserDatabase, project);
    manager->LoadListBox();
    const QString file = outFolder() + "/big.xlsx";
    const std::vector<ui::ShownBox> shown = exportTo(manager, "Big", file);
    ASSERT_EQ(shown.size(), 2u) << "nothing to ask about";
    ASSERT_EQ(shown[1].text, "Export to Excel successful.");
    const std::optional<QByteArray> unpacked =
        RunPython("import sys, zipfile\n"
                  "print(zipfile.ZipFile(sys.argv[1]).getinfo('xl/worksheets/sheet1.xml').file_size)\n",
                  {file}, "python's zipfile reading " + file);
    ASSERT_TRUE(unpacked);
    EXPECT_GT(unpacked->trimmed().toLongLong(), 256ll << 20) << "the plot sheet unpacks past 256 MB";

    gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectID = ?", {project});
    ASSERT_EQ(importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); }).back().text,
              "Excel import successful.");
    const QVariant back = gUserDatabase->scalar("SELECT ProjectID FROM tblProjectManager WHERE ProjectName = 'Big'");
    ASSERT_TRUE(back.isValid());
    EXPECT_TRUE(carriedContent(*gUserDatabase, back.toLongLong()) == before) << "every plot and note came back";
}

// A note longer than a cell holds is named, with its plot and length,
// before anything is written; Yes writes the rest with the note cut to
// what a cell holds, No writes nothing.
TEST_F(WorkbookExport, ANoteLongerThanACellIsNamedBeforeWriting)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString folder = outFolder();
    const QString file = folder + "/long.xlsx";
    const struct {
        const char* name;
        int answer;
        int pairAt;     // where a character of two halves begins; -1: none
        int cellHolds;  // the characters that go out
    } cases[] = {
        {"No", ui::vbNo, -1, 0},
        {"Yes", ui::vbYes, -1, 32767},
        {"Yes, a character of two halves at the cut", ui::vbYes, 32766, 32766},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString note = scatteredLetters(40000, 7);
        if (c.pairAt >= 0) note.replace(c.pairAt, 2, QString::fromUtf8("\xf0\x9f\x8c\xb2"));
        ASSERT_EQ(note.size(), 40000);
        addNotesProject(*gUserDatabase, "Long", {note});
        manager->LoadListBox();
        choose(manager, "Long");
        ui::TestScript script;
        script.answerFile(file).answerMsgBox(c.answer);
        if (c.answer == ui::vbYes) script.answerMsgBox(ui::vbOK);
        const std::vector<ui::ShownBox> shown = press(manager, "cmdExportExcel", script);
        ASSERT_EQ(shown.size(), c.answer == ui::vbYes ? 3u : 2u);
        EXPECT_EQ(shown[1].title, kQuestionTitle);
        EXPECT_EQ(shown[1].buttons & 7, ui::vbYesNo);
        EXPECT_EQ(shown[1].text, "These texts are longer than a cell holds; they will be cut at 32,767 characters:\n\n"
                                 "tblPlotData.SiteNotes of plot N1 (40,000 characters)\n\nExport the rest?");
        if (c.answer == ui::vbNo) {
            EXPECT_EQ(filesIn(folder), QStringList()) << "No writes nothing";
            EXPECT_FALSE(label(manager)->isVisible());
        } else {
            EXPECT_EQ(shown[2].text, "Export to Excel successful.");
            EXPECT_EQ(OpenpyxlTexts(file, {kNotesCell}), QStringList{note.left(c.cellHolds)});
            EXPECT_EQ(notesAfterImport(manager, "Long", file).toString(), note.left(c.cellHolds));
        }
        gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectName = 'Long'");
    }
}

// A season with mineral pH, species attributes, a plot with three site
// series (and the flags its dialog sets) and a validation switch on: the
// question names each column with the rows holding a value, before
// anything is written, and No writes nothing.
TEST_F(WorkbookExport, WhatTheLayoutCannotCarryIsNamedBeforeWriting)
{
    const qint64 season = addProject(*user, "Season");
    addValidation(*user, season, "Soil", 1);
    addValidation(*user, season, "Site", 0);
    user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, SiteSeries, SiteSeries2, SiteSeries3, "
                  "SiteSeriesFlag, MoistureRegimeFlag) VALUES (?, 'S1', 0, '01', '02', '03', -1, -1)",
                  {season});
    const qint64 s1 = user->lastInsertId();
    user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'S2', 0)", {season});
    const qint64 s2 = user->lastInsertId();
    for (const QVariantList& horizon : {QVariantList{s1, "Bm", 5.5}, QVariantList{s1, "C", 6.1}, QVariantList{s2, "Bf", QVariant()}})
        user->execute("INSERT INTO tblMineralHorizons (PlotID, Horizon, pHMineral) VALUES (?, ?, ?)", horizon);
    user->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, 'B')", {s1});
    const qint64 layer = user->lastInsertId();
    for (const char* species : {"ROSANUT", "SYMPALB"}) {
        user->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, 5)", {layer, species});
        const qint64 row = user->lastInsertId();
        user->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode, ValueCode) VALUES (?, 'VIG', '2')", {row});
        if (QLatin1String(species) == "ROSANUT")
            user->execute("INSERT INTO tblVegExtraInfo (VegSpeciesID, VegExtraInfoCode) VALUES (?, 'PHEN')", {row});
    }
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QByteArray held = fileBytes(path);
    const QString folder = outFolder();
    const QString file = folder + "/season.xlsx";

    choose(manager, "Season");
    ui::TestScript script;
    script.answerFile(file).answerMsgBox(ui::vbNo);
    const std::vector<ui::ShownBox> shown = press(manager, "cmdExportExcel", script);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].title, kQuestionTitle);
    EXPECT_EQ(shown[1].text, QStringLiteral("The workbook layout has no place for these columns; their values will not be in "
                                            "%1:\n\n"
                                            "tblValidation.Status (1 row)\n"
                                            "tblPlotData.SiteSeriesFlag (1 row)\n"
                                            "tblPlotData.MoistureRegimeFlag (1 row)\n"
                                            "tblMineralHorizons.pHMineral (2 rows)\n"
                                            "tblVegExtraInfo.VegExtraInfoCode (3 rows)\n"
                                            "tblVegExtraInfo.ValueCode (2 rows)\n\n"
                                            "Export the rest?")
                                 .arg(file));
    EXPECT_EQ(filesIn(folder), QStringList()) << "No writes nothing";
    EXPECT_FALSE(label(manager)->isVisible());
    EXPECT_EQ(fileBytes(path), held);

    const std::vector<ui::ShownBox> agreed = exportTo(manager, "Season", file, true);
    ASSERT_EQ(agreed.size(), 3u);
    EXPECT_EQ(agreed[2].text, "Export to Excel successful.");
    EXPECT_EQ(filesIn(folder), QStringList{"season.xlsx"});
}

// Rows the workbook has no place for are named as left out; rows it holds
// that its import refuses or cannot place are named as written, with what
// the import does: a row below a plot belongs to the plot whose number it
// carries, a species to its plot's layer by the layer's code.
TEST_F(WorkbookExport, RowsTheWorkbookCannotTellApartAreNamed)
{
    const qint64 rows = addProject(*user, "Rows");
    const auto plot = [&](const QVariant& number) {
        user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, ?, 0)", {rows, number});
        return user->lastInsertId();
    };
    const auto layer = [&](qint64 plotId, const QVariant& code, int species) {
        user->execute("INSERT INTO tblVegLayer (PlotID, Layer) VALUES (?, ?)", {plotId, code});
        const qint64 id = user->lastInsertId();
        for (int s = 0; s < species; ++s)
            user->execute("INSERT INTO tblVegSpecies (VegLayerID, Species, Cover) VALUES (?, ?, 1)",
                          {id, QStringLiteral("SP%1").arg(s)});
    };
    // A plot without a number that holds a value (one holding nothing is
    // what the builder left, gone when the database is opened).
    user->execute("UPDATE tblPlotData SET Elevation = 850 WHERE PlotID = ?", {plot(QVariant())});
    plot("D1");
    const qint64 d1 = plot("d1 ");
    // More plots without a number, of either kind: each named by its place.
    user->execute("UPDATE tblPlotData SET Elevation = 851 WHERE PlotID = ?", {plot(QStringLiteral(u"\u200B"))});
    user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Elevation) VALUES (?, '', -1, 852)", {rows});
    // An older file's twin holding a line feed: named on one line, by its codes.
    plot(QStringLiteral("Q\n1"));
    plot("q 1");
    layer(d1, "A", 1);
    layer(d1, "a", 2);
    layer(d1, "B", 0);
    layer(d1, QVariant(), 1);
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString file = outFolder() + "/rows.xlsx";
    choose(manager, "Rows");
    ui::TestScript script;
    script.answerFile(file).answerMsgBox(ui::vbNo);
    const std::vector<ui::ShownBox> shown = press(manager, "cmdExportExcel", script);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              QStringLiteral("The workbook layout has no place for these columns; their values will not be in %1:\n\n"
                             "tblVegLayer.Layer (1 row, layers without species)\n"
                             "tblVegSpecies.Species (1 row, species rows alike another of their layer in species and "
                             "cover)\n\n"
                             "These plots will be in %1, but Import From Excel refuses the whole workbook until each of "
                             "them has a plot number of its own (blanks around a number, characters that cannot be "
                             "seen in it, the kind of blank between its characters and its letter case do not tell "
                             "numbers apart; Utilities > Rename Plot "
                             "renumbers one plot):\n\n"
                             "\"D1\" and \"d1 \" (long-form plots)\n"
                             "\"Q<U+000A>1\" and \"q 1\" (long-form plots)\n"
                             "a plot without a plot number (Long Form, Plot 1 of 6)\n"
                             "a plot without a plot number (Long Form, Plot 4 of 6)\n"
                             "a plot without a plot number (GIF Form, Plot 1 of 1)\n\n"
                             "These rows will be in %1, but Import From Excel cannot place them as they are here:\n\n"
                             "tblVegLayer.Layer (1 row, layers whose code another layer of their plot has too: they "
                             "become one)\n"
                             "tblVegSpecies.Species (1 row, species of layers without a layer code: they are left out)\n\n"
                             "Export the rest?")
                  .arg(file)
                  .toStdString());
    EXPECT_FALSE(QFile::exists(file));
}

// A project without a name that shows (an older file may hold one): the
// question before writing says that Import From Excel refuses its workbook
// until it is named.
TEST_F(WorkbookExport, AProjectWithoutANameIsSaidBeforeWriting)
{
    user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, 'N1', 0)",
                  {addProject(*user, QStringLiteral("\x01\x02"))});
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString file = outFolder() + "/nameless.xlsx";
    choose(manager, "(no name)");
    ui::TestScript script;
    script.answerFile(file).answerMsgBox(ui::vbNo);
    const std::vector<ui::ShownBox> shown = press(manager, "cmdExportExcel", script);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].text.contains(QStringLiteral("The project has no name that shows (the lists show it as (no "
                                                      "name)): Import From Excel refuses %1 until its plots name a "
                                                      "project (Rename a Project names it).\n\n")
                                           .arg(file)))
        << shown[1].text.toStdString();
    EXPECT_FALSE(QFile::exists(file)) << "No writes nothing";
}

// A workbook the disk will not take whole: the message says why in plain
// words, naming the file; a file of that name stays as it was, nothing is
// left beside it, and the program goes on.
TEST_F(WorkbookExport, AWorkbookTheDiskWillNotTakeIsNamedWithTheReason)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString folder = outFolder();
    constexpr rlim_t kLimit = 64 * 1024;
    const QString tooLarge = QStringLiteral("An error exporting has occurred: the workbook %1 could not be written: it would "
                                            "be larger than the largest file the program may write.\r\n%2");
    // Comments of rows below plot N1, a sheet of 150 rows for each.
    const std::pair<const char*, const char*> below[] = {{"tblOrganicHorizons", "Comment"},
                                                          {"tblMineralHorizons", "Comments"},
                                                          {"tblWildlifeHabitatList", "PlotTypeComments"},
                                                          {"tblWildlifeManagement", "ManagementComments"}};
    const struct {
        const char* name;
        QStringList notes;    // of the plots
        bool textsBelow;      // comments of 255 scattered letters in each of `below`
        bool earlier;         // a file of the name is there before
    } cases[] = {
        // The plot sheet outgrows the limit while the packed file would
        // not: the writer's own scratch file is cut short without a word.
        {"a sheet beyond the limit", QStringList(12, QString(30000, u'n')), false, false},
        // Each sheet within the limit, the packed file beyond it.
        {"the file beyond the limit", {scatteredLetters(20000, 1)}, true, true},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Full%1").arg(++n);
        const qint64 project = addNotesProject(*gUserDatabase, name, c.notes);
        if (c.textsBelow) {
            const QVariant plot = gUserDatabase->scalar("SELECT PlotID FROM tblPlotData WHERE ProjectID = ?", {project});
            quint32 seed = 10;
            db::Transaction tx(*gUserDatabase);
            for (const auto& [table, column] : below)
                for (int row = 0; row < 150; ++row)
                    gUserDatabase->execute(QStringLiteral("INSERT INTO %1 (PlotID, %2) VALUES (?, ?)").arg(table, column),
                                           {plot, scatteredLetters(255, ++seed)});
            tx.commit();
        }
        manager->LoadListBox();
        const QString file = folder + "/" + name + ".xlsx";
        if (c.earlier) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("earlier content");
        }
        const QStringList filesBefore = filesIn(folder);
        std::vector<ui::ShownBox> shown;
        {
            const FileSizeHeld held(kLimit);
            ASSERT_TRUE(held.set());
            shown = exportTo(manager, name, file);
        }
        ASSERT_EQ(shown.size(), 2u);
        EXPECT_EQ(shown[1].text, tooLarge.arg(QDir::toNativeSeparators(file),
                                              c.earlier ? "The file there is as it was." : "Nothing was written."));
        EXPECT_EQ(filesIn(folder), filesBefore) << "nothing left beside it";
        if (c.earlier) {
            EXPECT_EQ(fileBytes(file), "earlier content");
        }
        EXPECT_FALSE(label(manager)->isVisible());

        // Without the limit the same export goes through.
        ASSERT_EQ(exportTo(manager, name, file).back().text, "Export to Excel successful.");
        EXPECT_EQ(OpenpyxlTexts(file, {kNotesCell}), QStringList{c.notes.front()});
    }
}

// The same in a process of its own, where the system's signal for a file
// grown past the limit does what the system makes it do: the program
// ignores it, so the write fails and is reported, and the program goes on.
TEST_F(WorkbookExport, TheProgramOutlivesAWorkbookBeyondTheFileSizeLimit)
{
    if (!RunInChildProcess(QStringLiteral("with a file-size limit"), 300000)) return;
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    addNotesProject(*gUserDatabase, "Big", QStringList(12, QString(30000, u'n')));
    manager->LoadListBox();
    const QString file = outFolder() + "/Big.xlsx";
    std::vector<ui::ShownBox> shown;
    {
        const FileSizeHeld held(64 * 1024, FileSizeHeld::KeepSignal);
        ASSERT_TRUE(held.set());
        shown = exportTo(manager, "Big", file);
    }
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1].text.toStdString(),
              QStringLiteral("An error exporting has occurred: the workbook %1 could not be written: it would be "
                             "larger than the largest file the program may write.\r\nNothing was written.")
                  .arg(QDir::toNativeSeparators(file))
                  .toStdString());
    EXPECT_EQ(filesIn(outFolder()), QStringList());
    ASSERT_EQ(exportTo(manager, "Big", file).back().text, "Export to Excel successful.");
}

// What an export that was killed left beside the name it was writing (a
// half-written workbook under ".<name>.<8 hex digits>.tmp") goes at the next
// export to that name once it is minutes old; one just made, by an export
// running now, stays, and so does every file the workbook export does not
// make for that name, however much it looks like a temporary of its own.
TEST_F(WorkbookExport, TheNextExportRemovesOnlyWhatAKilledExportOfThatFileLeft)
{
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    addNotesProject(*gUserDatabase, "Small", {QStringLiteral("short")});
    manager->LoadListBox();
    const QString folder = outFolder();
    const struct {
        const char* name;
        qint64 age;
        bool kept;
    } cases[] = {
        {".Small.xlsx.0badf00d.tmp", 600, false},  // a killed export of this file
        {".Small.xlsx.kalto-new", 600, true},      // a database writer's work name: not the workbook's
        {".Small.xlsx.2b3c4d5e.tmp", 10, true},    // an export writing it now
        {".budget.deadbeef.tmp", 600, true},       // another program's, or another file's
        {".notes.kalto-new", 600, true},
        {".x.xlsx.1a2b3c4d.tmp", 600, true},
        {".Small.xlsx.notes.tmp", 600, true},
        {".notes.tmp", 600, true},
        {"Small.xlsx.1a2b3c4d.tmp", 600, true},
    };
    for (const auto& c : cases) {
        QFile f(folder + "/" + c.name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("PK\x03\x04 cut off");
        f.close();
        const QDateTime when = QDateTime::currentDateTime().addSecs(-c.age);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(when, QFileDevice::FileModificationTime));
    }
    ASSERT_EQ(exportTo(manager, "Small", folder + "/Small.xlsx").back().text, "Export to Excel successful.");
    for (const auto& c : cases) EXPECT_EQ(QFile::exists(folder + "/" + c.name), c.kept) << c.name;
    EXPECT_TRUE(QFile::exists(folder + "/Small.xlsx"));
}

// Plots of one kind whose numbers are one key make the import refuse the
// whole workbook: the export names exactly them before it writes anything,
// and calls nothing left out that it writes. Yes writes every plot and every
// row below them, as openpyxl reads them back value for value; the import of
// that workbook then refuses it for those plots and no other.
TEST_F(WorkbookExport, TwinsAreNamedAsPlotsTheImportRefusesAndAreWrittenWhole)
{
    const QString refusedHead = QStringLiteral(
        "These plots will be in %1, but Import From Excel refuses the whole workbook until each of them has a plot "
        "number of its own (blanks around a number, characters that cannot be seen in it, the kind of blank between "
        "its characters and its letter case do not tell numbers apart; Utilities > Rename Plot renumbers one plot):\n\n");
    const QString unplacedHead =
        QStringLiteral("These rows will be in %1, but Import From Excel cannot place them as they are here:\n\n");
    const struct {
        const char* name;
        std::vector<std::pair<QString, bool>> plots;  // number and ground inspection, in PlotID order
        QString question;  // %1 the file; empty: none asked
        QString importRefusal;  // what the import's refusal names; empty: it imports
    } cases[] = {
        {"letter case twins and a ground inspection plot of their number",
         {{"P1", false}, {"p1", false}, {"P1", true}, {"G2", true}},
         refusedHead + "\"P1\" and \"p1\" (long-form plots)\n\n" + unplacedHead +
             "tblPlotData.PlotNumber (3 rows, a long-form plot and a ground inspection plot share each of these "
             "numbers: the rows below them go to neither)\n\nExport it all the same?",
         "rows 2 and 3: plot number \"P1\" (long-form plots)"},
        {"ground inspection twins that a blank tells apart", {{"S1", false}, {"G1", true}, {"g1 ", true}},
         refusedHead + "\"G1\" and \"g1 \" (ground inspection plots)\n\nExport it all the same?",
         "rows 3 and 4: plot number \"G1\" (ground inspection plots)"},
        {"no twins", {{"P1", false}, {"G1", true}}, {}, {}},
        // Twins that read alike are told apart by their places.
        {"a letter composed and written as its parts",
         {{"P1", false}, {QStringLiteral(u"\u00C42"), false}, {QStringLiteral(u"A\u03082"), false}},
         refusedHead + QStringLiteral(u"\"\u00C42\" (Plot 2 of 3) and \"A\u03082\" (Plot 3 of 3) (long-form plots)\n\n"
                                      "Export it all the same?"),
         QStringLiteral(u"rows 3 and 4: plot number \"\u00C42\" (long-form plots)")},
    };
    std::vector<qint64> projects;
    for (const auto& c : cases) {
        const qint64 project = addProject(*user, QStringLiteral("Twins %1").arg(projects.size() + 1));
        int tree = 0;
        for (const auto& [number, ground] : c.plots) {
            user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Elevation) VALUES (?, ?, ?, ?)",
                          {project, number, ground ? -1 : 0, 1000 + tree});
            user->execute("INSERT INTO tblMensuration (PlotID, TreeNUM, DBH) VALUES (?, ?, ?)",
                          {user->lastInsertId(), ++tree, 10.5 * tree});
        }
        projects.push_back(project);
    }
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const exchange::WorkbookSheet& plotSheet = exchange::WorkbookSheetNamed("tblPlotData");
    const QString orlanti = workbook::ColumnLetters(int(plotSheet.columns.indexOf("Orlanti")));
    const QString elevation = workbook::ColumnLetters(int(plotSheet.columns.indexOf("Elevation")));
    for (size_t k = 0; k < std::size(cases); ++k) {
        const auto& c = cases[k];
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("Twins %1").arg(k + 1);
        const QString file = outFolder() + QStringLiteral("/twins%1.xlsx").arg(k + 1);
        const std::vector<ui::ShownBox> shown = exportTo(manager, name, file, !c.question.isEmpty());
        ASSERT_EQ(shown.size(), c.question.isEmpty() ? 2u : 3u);
        if (!c.question.isEmpty()) {
            EXPECT_EQ(shown[1].title, kQuestionTitle);
            EXPECT_EQ(shown[1].text.toStdString(), c.question.arg(file).toStdString());
        }
        EXPECT_EQ(shown.back().text, "Export to Excel successful.");

        // Every plot and its tree, row by row in the order the plots were made.
        QStringList cells, stored;
        int row = 2;
        for (const db::Row& plot : gUserDatabase->query(
                 "SELECT p.PlotNumber, p.Orlanti, p.Elevation, m.TreeNUM, m.DBH FROM tblPlotData p "
                 "JOIN tblMensuration m ON m.PlotID = p.PlotID WHERE p.ProjectID = ? ORDER BY p.PlotID",
                 {projects[k]})) {
            cells << QStringLiteral("tblPlotData!B%1").arg(row) << QStringLiteral("tblPlotData!%1%2").arg(orlanti).arg(row)
                  << QStringLiteral("tblPlotData!%1%2").arg(elevation).arg(row);
            stored << pythonAscii(plot[0].toString()) << plot[1].toString() << plot[2].toString();
            ++row;
        }
        EXPECT_EQ(openpyxlReads(file, cells), stored) << "the plot sheet as stored";
        QStringList trees, treeCells;
        for (int r = 2; r < row; ++r)
            treeCells << QStringLiteral("tblMensuration!A%1").arg(r) << QStringLiteral("tblMensuration!B%1").arg(r)
                      << QStringLiteral("tblMensuration!C%1").arg(r);
        for (const db::Row& tree : gUserDatabase->query(
                 "SELECT p.PlotNumber, m.TreeNUM, m.DBH FROM tblPlotData p JOIN tblMensuration m ON m.PlotID = p.PlotID "
                 "WHERE p.ProjectID = ? ORDER BY p.PlotNumber, m.TreeNUM, p.PlotID",
                 {projects[k]}))
            trees << pythonAscii(tree[0].toString()) << tree[1].toString() << tree[2].toString();
        EXPECT_EQ(openpyxlReads(file, treeCells), trees) << "every tree, twins' too";

        // The import refuses the workbook for exactly the plots named.
        const qint64 projectsBefore = gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toLongLong();
        const std::vector<ui::ShownBox> imported = importFrom(manager, file, [&](ui::TestScript& s) {
            s.answerInput(name + " back").answerMsgBox(ui::vbOK);
        });
        ASSERT_FALSE(imported.empty());
        if (c.importRefusal.isEmpty()) {
            EXPECT_EQ(imported.back().text, "Excel import successful.");
        } else {
            EXPECT_TRUE(imported.back().text.contains(c.importRefusal)) << imported.back().text.toStdString();
            EXPECT_EQ(imported.back().text.count("plot number \""), 1) << "no other plot is named";
            EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toLongLong(), projectsBefore);
        }
    }
}

// A workbook holds a project's name and no other column of it: the type of
// a site-index project is named before writing, and the project comes back
// from the workbook as an ordinary one.
TEST_F(WorkbookExport, ASiteIndexProjectIsToldItComesBackAsAnOrdinaryOne)
{
    const qint64 stems = addProject(*user, "Stems", 1);
    user->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti, Elevation) VALUES (?, 'S1', 0, 850)", {stems});
    frmProjectManager* manager = startProgram();
    ASSERT_TRUE(manager);
    const QString file = outFolder() + "/stems.xlsx";
    const std::vector<ui::ShownBox> shown = exportTo(manager, "Stems", file, true);
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1].title, kQuestionTitle);
    EXPECT_TRUE(shown[1].text.contains("\ntblProjectManager.ProjectType (1 row)\n")) << shown[1].text.toStdString();
    EXPECT_EQ(shown[2].text, "Export to Excel successful.");

    gUserDatabase->execute("DELETE FROM tblProjectManager WHERE ProjectName = 'Stems'");
    const std::vector<ui::ShownBox> back = importFrom(manager, file, [](ui::TestScript& s) { s.answerMsgBox(ui::vbOK); });
    EXPECT_EQ(back.back().text, "Excel import successful.");
    const auto rows = gUserDatabase->query(
        "SELECT m.ProjectType, p.Elevation FROM tblProjectManager m JOIN tblPlotData p ON p.ProjectID = m.ProjectID "
        "WHERE m.ProjectName = 'Stems'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].toInt(), 0) << "an ordinary project";
    EXPECT_EQ(rows[0][1].toInt(), 850);
}
