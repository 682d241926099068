// Plot numbers an earlier build stored with blanks and format characters,
// in a file the program cannot store them clean in: on the real Site form,
// Find finds each number as the windows show it, in a file that cannot be
// written; in a file another program held while it was opened, the plot
// number builder refuses a number such a plot has, once the file is free.

#include "forms/PlotForm.h"
#include "forms/main_road_fixture.h"
#include "forms/site/SiteForm.h"
#include "projects/PlotNumberDialog.h"
#include "support/ForeignLock.h"
#include "support/KeysTyped.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace kalto;
using namespace kalto::test;

using SiteKeysMainRoad = MainRoadTest;

namespace {

// As an earlier build stored them; the project is "Road".
const char* const kStored[] = {"R01", "\tP2", "P3\u00A0", "P4\u200B", "\u2060P5", "\uFEFFP6", "P\u200B7", " p8\u00AD",
                               "\u00C49", "\u007FQ1\u0001", "R\u28002"};

QString databaseOfAnEarlierBuild(TestInstall& install)
{
    const QString path = install.newUserDatabase(QStringLiteral("earlier keys.mdb"));
    const db::DatabasePtr db = db::Database::open(path);
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('Road', 0)"));
    for (const char* number : kStored)
        db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (1, ?, 0)"),
                    {QString::fromUtf8(number)});
    db->close();
    return path;
}

// "&Site" on the main window; the form once it is shown, else nullptr.
site::SiteForm* openSite(MdiForm& w)
{
    QTest::mouseClick(w.cmdSite(), Qt::LeftButton);
    return qobject_cast<site::SiteForm*>(shownPlotForm(site::kSiteFormName));
}

qint64 plotOf(int index) { return index + 1; }

}  // namespace

TEST_F(SiteKeysMainRoad, FindOnAFileThatCannotBeWrittenFindsEachNumberAsTheWindowsShowIt)
{
    const QString path = databaseOfAnEarlierBuild(install);
    const QByteArray before = fileHash(path);
    // As for a user without write permission; tests may run as the
    // superuser, whom permissions do not stop, so the engine opens it so.
    db::DatabasePtr readOnly = db::Database::openReadOnly(path);
    MdiForm& w = startWithProject(path, 1);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(shownWhileOpening.size(), 2u) << "the file dialog and the read-only notice";
    site::SiteForm* site = openSite(w);
    ASSERT_NE(site, nullptr);

    const struct {
        const char* typed;
        int plot;  // the index in kStored; -1: not found
    } cases[] = {
        {"P2", 1},         {"p3", 2},           {" P4 ", 3},          {"P5\u200B", 4},    {"P6", 5},
        {"P7", 6},         {"P\u00AD8", 7},     {"\u00E49", 8},       {"A\u03089", 8},    {"R01", 0},
        {"P9", -1},        {"P 2", -1},
        // A control character shows nothing; a braille pattern blank is a blank.
        {"q1", 9},         {"Q\u00011", 9},     {"r 2", 10},          {"R\u28002", 10},  {"R2", -1},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString());
        QTest::mouseClick(site->cmdMoveLast(), Qt::LeftButton);
        ui::TestScript script;
        script.answerInput(typed);
        if (c.plot < 0)
            script.answerMsgBox(ui::vbOK);
        QTest::mouseClick(site->cmdFind(), Qt::LeftButton);
        if (c.plot < 0) {
            ASSERT_EQ(script.shown().size(), 2u);
            EXPECT_EQ(script.shown()[1].text, QStringLiteral("PlotNumber '%1' was not found.").arg(typed.trimmed()));
            continue;
        }
        EXPECT_EQ(script.shown().size(), 1u) << "no not-found message";
        EXPECT_EQ(site->txtPlotID()->text(), QString::number(plotOf(c.plot)));
    }
    main.reset();
    readOnly->close();
    readOnly.reset();
    gUserDatabase.reset();
    gFullPlots.reset();
    EXPECT_EQ(fileHash(path), before) << "the file is unchanged";
}

// Held by another program while it was opened, the file keeps its numbers
// as they were stored; the builder, once the file is free, refuses a
// number such a plot has, and takes one none has.
TEST_F(SiteKeysMainRoad, TheBuilderRefusesANumberAPlotOfAFileHeldAtItsOpeningHas)
{
    const QString path = databaseOfAnEarlierBuild(install);
    MdiForm& w = start();
    letTimerRun();
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(kalto::test::activateWindow(&w));
    {
        ForeignLock other(path, ForeignLock::Keeps::Writers);
        ASSERT_TRUE(other.held());
        openProject(w, path, 0);
        ASSERT_EQ(shownWhileOpening.size(), 1u) << "the file dialog and nothing else";
    }
    EXPECT_EQ(gUserDatabase->scalar("SELECT PlotNumber FROM tblPlotData WHERE PlotID = 2").toString(), "\tP2")
        << "stored as it was";
    site::SiteForm* site = openSite(w);
    ASSERT_NE(site, nullptr);
    const struct {
        const char* typed;
        const char* refused;  // the number the refusal names; nullptr: added
    } cases[] = {
        {"P2", "P2"}, {"P\u200B7", "P7"}, {"P8", "P8"}, {"\u00E49", "\u00E49"}, {"P10", nullptr},
        {"Q\u00011", "Q1"}, {"R\u28002", "R 2"},
    };
    for (const auto& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        SCOPED_TRACE(typed.toStdString());
        ui::TestScript script;
        if (c.refused)
            script.answerMsgBox(ui::vbOK);
        bool offered = false;
        whenModal<frmPlotNumber>([&](frmPlotNumber* dialog) {
            offered = true;
            auto* entry = dialog->findChild<QLineEdit*>(QStringLiteral("Text2"));
            entry->setFocus();
            TypeKeys(entry, typed);
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("Command1")), Qt::LeftButton);
            if (dialog->isVisible())
                QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel")), Qt::LeftButton);
        });
        QTest::mouseClick(site->cmdNewPlot(), Qt::LeftButton);
        ASSERT_TRUE(offered);
        if (c.refused) {
            ASSERT_EQ(script.shown().size(), 1u);
            EXPECT_EQ(script.shown()[0].text, QStringLiteral("The Plot Number= %1  already exists in the database. "
                                                             "Please choose a different Plot Number.")
                                                  .arg(QString::fromUtf8(c.refused)));
        } else {
            EXPECT_TRUE(script.shown().empty());
            EXPECT_EQ(site->Text1(23)->text(), typed);
        }
    }
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblPlotData").toInt(), int(std::size(kStored)) + 1);
}
