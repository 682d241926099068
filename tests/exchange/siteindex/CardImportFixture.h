/*
 * Lays out card lines by column, writes them to files, runs them through the import window with
 * scripted answers and reads back the tables and logs. A test first starts the project and calls
 * openCards(). It then passes the path from cardFile() to importEnv() or press(), and texts()
 * reduces the returned boxes to comparable strings. VegetationCardImport adds the vegetation line
 * layout and its two logs on the same window.
 */
#pragma once
// The card imports as a user runs them: the card buttons of the site-index
// import window (shown, as an opener offering them would), the file dialog
// and the boxes scripted; card files made line by line as the card layouts
// put their fields.
#include "SiteIndexFixture.h"

#include "exchange/siteindex/ImportWindow.h"
#include "support/ModalDialog.h"

#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace kalto::test {

// The text put at column `first` (from 1), the line padded with blanks to
// reach it.
inline QByteArray put(QByteArray line, int first, const QByteArray& text)
{
    // The line only ever grows: put("P", 8, "mw") needs 8 - 1 + 2 = 9 characters, so blanks fill
    // columns 2 to 7. A line already long enough keeps what stands after the text.
    if (line.size() < first - 1 + text.size())
        line = line.leftJustified(first - 1 + text.size(), ' ');
    line.replace(first - 1, text.size(), text);
    return line;
}

inline QByteArray padded(const QByteArray& line, int length)
{
    // The last argument cuts a longer line, so the result has exactly `length` characters.
    return line.leftJustified(length, ' ', true);
}

class CardImport : public SiteIndexTest {
protected:
    void SetUp() override
    {
        // Must come first: it makes the database and sets projectId, which the rows below refer
        // to.
        SiteIndexTest::SetUp();
        const db::DatabasePtr db = db::Database::open(databasePath);
        // Status starts at 1 so that an import's reset to 0 can be seen.
        for (const char* form : {"Site", "Vegetation", "Soil"})
            db->execute("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, 1)", {projectId, form});
    }

    // An option button clicked on its round mark.
    static void choose(QRadioButton* option)
    {
        // By default QTest clicks the widget's centre, which in a wide button may lie outside the
        // part that reacts.
        QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(6, option->height() / 2));
    }

    // The import window with its card buttons and frames shown.
    exchange::frmImport* openCards()
    {
        main->mnuImportSiteIndex()->trigger();
        exchange::frmImport* window = exchange::LoadedSiteIndexImport();
        EXPECT_TRUE(window && window->isVisible());
        // EXPECT_TRUE does not stop the function, so the null goes back for the caller to assert
        // on.
        if (!window)
            return nullptr;
        for (int i : {0, 1}) {
            window->cmdBtn(i)->show();
            window->Frame1(i)->show();
        }
        return window;
    }

    std::vector<ui::ShownBox> press(exchange::frmImport* window, int button, const QString& path, int boxes = 2)
    {
        // The answers are queued before the key press because the dialogs open while the click is
        // being handled. An empty path cancels the file dialog; such callers pass 0 boxes.
        ui::TestScript script;
        if (path.isEmpty())
            script.cancelFile();
        else
            script.answerFile(path);
        for (int i = 0; i < boxes; ++i)
            script.answerMsgBox(ui::vbOK);
        pressAccessKey(button == 1 ? Qt::Key_E : Qt::Key_V, window->cmdBtn(button));
        EXPECT_EQ(script.failures(), 0);
        return script.shown();
    }

    std::vector<ui::ShownBox> importEnv(exchange::frmImport* window, const QString& path, bool fourCard = true)
    {
        // The layout is chosen before the button is pressed, and one message box is answered.
        choose(fourCard ? window->opt4Card() : window->opt2Card());
        EXPECT_EQ(window->opt4Card()->isChecked(), fourCard);
        return press(window, 1, path, 1);
    }

    QString cardFile(const QString& name, const QList<QByteArray>& lines, const QByteArray& end = "\r\n")
    {
        const QString path = dir.filePath(name);
        QByteArray bytes;
        // The last line gets an end too, so {""} makes a file of one empty line and {} an empty
        // file.
        for (const QByteArray& line : lines)
            bytes += line + end;
        writeFile(path, bytes);
        return path;
    }

    // A four-card record: the plot number and what the test puts on each card.
    static QList<QByteArray> record(const QByteArray& plot, const QByteArray& card1 = {}, const QByteArray& card2 = {},
                                    const QByteArray& card3 = {}, const QByteArray& card4 = {})
    {
        // The plot number takes columns 1 to 7 of card 1 only, over whatever the test put there.
        // The cards are 80, 79, 79 and 37 characters long, and longer ones are cut.
        return {padded(put(card1.isEmpty() ? padded("", 80) : card1, 1, plot.rightJustified(7, ' ')), 80),
                padded(card2, 79), padded(card3, 79), padded(card4, 37)};
    }

    // The name is appended with no separator, so the folder must already end in one.
    QString systemFile(const QString& name) const { return install.systemFolder() + name; }

    QString value(const QString& sql, const QVariantList& params = {}) const
    {
        // Null comes back as an empty string; queries that must show it use ifnull.
        return db::Database::open(databasePath)->scalar(sql, params).toString();
    }

    QStringList texts(const std::vector<ui::ShownBox>& shown, ui::BoxKind kind = ui::BoxKind::Message) const
    {
        // The default kind leaves out the file dialog, which is also among the shown boxes.
        QStringList t;
        for (const ui::ShownBox& box : shown)
            if (box.kind == kind)
                t << box.title + QStringLiteral(": ") + box.text;
        return t;
    }

    QString plotsAndValidation() const
    {
        // A plot P1 without elevation and with flag 0, no growth classes and three statuses of 1
        // read "P1//0 | 0 | 1,1,1". Without ifnull, a Null elevation would drop its plot from
        // group_concat.
        return value("SELECT (SELECT group_concat(PlotNumber || '/' || ifnull(Elevation, '') || '/' || ImportFlag, ' ') "
                     "FROM (SELECT * FROM tblPlotData ORDER BY PlotID)) || ' | ' || "
                     "(SELECT count(*) FROM tblGrowthClassSI) || ' | ' || "
                     "(SELECT group_concat(Status) FROM tblValidation)");
    }

    QString environmentLog() const { return systemFile(QStringLiteral("TabInEnv.err")); }
};

class VegetationCardImport : public CardImport {
protected:
    static QByteArray group(const QByteArray& species, const QByteArray& cover)
    {
        // Eight columns of species, two of cover and "ab" make the twelve of a group; the log
        // shows a and b under Dist and Vig. The cover "5 " stays left in its field, while "5"
        // moves right.
        return species.leftJustified(8, ' ') + cover.rightJustified(2, ' ') + "ab";
    }
    static QByteArray line(const QByteArray& plot, char layer, const QList<QByteArray>& groups)
    {
        // Plot in columns 1 to 7 and layer in 8, so the first group starts at column 9.
        QByteArray l = plot.leftJustified(7, ' ') + layer;
        for (const QByteArray& g : groups)
            l += g;
        return l;
    }
    QString vegLog() const { return systemFile(QStringLiteral("TabInVeg.err")); }
    QString speciesLog() const { return systemFile(QStringLiteral("InSpp.err")); }

    QString species() const
    {
        // Rows come in the order they were added, such as "P1/6/CALARUB=30"; %g drops the ".0" of
        // a whole cover.
        return value("SELECT group_concat(x, ' ') FROM (SELECT p.PlotNumber || '/' || l.Layer || '/' || s.Species || "
                     "'=' || printf('%g', s.Cover) AS x FROM tblPlotData AS p INNER JOIN tblVegLayer AS l ON l.PlotID = p.PlotID "
                     "INNER JOIN tblVegSpecies AS s ON s.VegLayerID = l.VegLayerID ORDER BY s.VegSpeciesID)");
    }
};

}  // namespace kalto::test
