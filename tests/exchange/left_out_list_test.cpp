// A release-2.2 file whose child tables name thousands of plots it does not
// have: the question that ends the import names every one of them, so that
// the crew can copy the list and mend the file, and on a small screen the
// box that asks it still shows its question and its buttons.
#include "Release22Fixture.h"

#include "exchange/projects/ImportTally.h"
#include "support/ScreenOfSize.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>

using namespace kalto;
using namespace kalto::test;
using exchange::frmUpgrade;

namespace {

// The child tables of the file, each with the column its plot number is in.
const std::pair<const char*, const char*> kChildTables[] = {
    {"EntryDat_Mineral", "Plotnumber"},   {"EntryDat_Humus", "Plotnumber"},      {"EntryDat_CWD2", "PlotNumber"},
    {"EntryDat_Mensuration", "Plotnumber"}, {"EntryDat_WildlifeTree", "Plotnumber"}, {"EntryDat_ABCover", "PlotNumber"},
    {"EntryDat_Veg", "PlotNumber"},       {"EntryDat_CWD", "PlotNumber"},        {"EntryDat_WildlifeData", "Plotnumber"},
    {"EntryDat_WildlifeData2", "Plotnumber"},
};

QString missingPlot(int n) { return QStringLiteral("Z%1").arg(n); }

class LeftOutList : public Release22Test {
protected:
    // Project South with its one plot S1; `rows` rows in each of the first
    // `tables` child tables, each naming a plot Z0, Z1 ... that the file
    // does not have.
    QString makeFile(int tables, int rows)
    {
        return makeRelease22("many.mdb", [&](db::Database& db) {
            db::Transaction tx(db);
            AddRelease22Row(db, "ProjectManager", {{"ProjectName", "South"}});
            addRelease22Plot(db, "South", "S1");
            for (int t = 0; t < tables; ++t)
                for (int n = 0; n < rows; ++n)
                    AddRelease22Row(db, QString::fromLatin1(kChildTables[t].first),
                                    {{"ProjectName", "South"}, {QString::fromLatin1(kChildTables[t].second), missingPlot(n)}});
            tx.commit();
        });
    }

    // Imports the file through the wizard, answering No to the question
    // that ends it (nothing is kept); that question.
    ui::ShownBox importAndRefuse(const QString& file)
    {
        if (!manager) {
            path = install.newUserDatabase("user.mdb");
            manager = startOnDatabase();
        }
        if (!manager) return {};
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerFile(file);
        importThroughWizard(manager, script, [&](frmUpgrade& w) {
            script.answerMsgBox(ui::vbYes).answerMsgBox(ui::vbNo);
            for (int press = 0; press < 6 && messages(script).size() < 3; ++press) click(wizardButton(w, "cmdNext"));
            click(wizardButton(w, "cmdCancel"));
        });
        const std::vector<ui::ShownBox> shown = messages(script);
        EXPECT_EQ(shown.size(), 3u);
        return shown.size() == 3 ? shown[2] : ui::ShownBox{};
    }

    frmProjectManager* manager = nullptr;
};

// 500 rows in each of ten tables, 5,000 rows left out: every place named in the
// question, which on a 1366 x 768 screen keeps its question and buttons in
// sight and shows the list in a text that scrolls and can be copied.
TEST_F(LeftOutList, EveryPlaceIsNamedAndTheQuestionFitsASmallScreen)
{
    if (!RunOnScreenOfSize({1366, 768})) return;
    const int rows = 500;
    const ui::ShownBox question = importAndRefuse(makeFile(10, rows));
    ASSERT_TRUE(question.text.startsWith(QStringLiteral("Some of the data of "))) << question.text.toStdString();
    ASSERT_TRUE(question.text.endsWith(QStringLiteral("Keep what could be imported?")));
    // The species of either cover table go to one table, each plot's rows
    // named together.
    for (int n : {0, 1, rows / 2, rows - 1})
        EXPECT_EQ(question.text.count(QStringLiteral("    plot \"%1\" of project \"South\": ").arg(missingPlot(n))), 9)
            << "named in each table: " << missingPlot(n).toStdString();
    EXPECT_FALSE(question.text.contains(QStringLiteral("... and"))) << "nothing is counted in place of its name";
    EXPECT_EQ(gUserDatabase->scalar("SELECT count(*) FROM tblProjectManager").toInt(), 0) << "undone on No";

    // The box the program shows for it, measured on the screen.
    const std::unique_ptr<QMessageBox> box = ui::MakeMessageBox(question);
    box->show();
    ASSERT_TRUE(waitExposed(box.get()));
    const QRect screen = box->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(box->frameGeometry()))
        << box->frameGeometry().width() << " x " << box->frameGeometry().height() << " at " << box->frameGeometry().y();
    ASSERT_EQ(box->buttons().size(), 2);
    for (QAbstractButton* button : box->buttons()) {
        EXPECT_TRUE(button->isVisible());
        EXPECT_TRUE(screen.contains(QRect(button->mapToGlobal(QPoint(0, 0)), button->size())))
            << button->text().toStdString() << " is off the screen";
    }
    const auto shownOnScreen = [&](const QWidget* w) {
        return w->isVisible() && w->height() > 0 && screen.contains(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    };
    bool asked = false;
    for (const QLabel* label : box->findChildren<QLabel*>())
        asked = asked || (label->text() == QStringLiteral("Keep what could be imported?") && shownOnScreen(label));
    EXPECT_TRUE(asked) << "the question is in sight";
    auto* list = box->findChild<QPlainTextEdit*>();
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(shownOnScreen(list));
    EXPECT_TRUE(list->isReadOnly());
    EXPECT_TRUE(list->textInteractionFlags() & Qt::TextSelectableByKeyboard) << "selected and copied by keyboard too";
    EXPECT_TRUE(question.text.contains(list->toPlainText())) << "the list as the import gave it";
    EXPECT_EQ(list->toPlainText().count(QStringLiteral("    plot \"Z")), 9 * rows) << "the whole list, to be copied";
    box->close();
}

// Past a fixed number of lines for the whole question, the places left are
// counted with the tables they are in, each named with its count: two
// tables of the file whose rows go to one table (the two cover tables) are
// two tables.
TEST_F(LeftOutList, PastItsBoundTheListSaysHowManyMoreAndInHowManyTables)
{
    const qint64 listed = exchange::ImportTally::kPlacesListed;
    const int rows = int(listed / 2) + 3;
    const auto fill = [](std::vector<std::pair<const char*, int>> tables) {
        return [tables](db::Database& db) {
            db::Transaction tx(db);
            AddRelease22Row(db, "ProjectManager", {{"ProjectName", "South"}});
            addRelease22Plot(db, "South", "S1");
            for (const auto& [table, count] : tables) {
                const QString name = QString::fromLatin1(table);
                const bool covers = name == u"EntryDat_ABCover";
                for (int n = 0; n < count; ++n) {
                    // The cover rows name plots of their own: each its own line.
                    QVariantMap row{{"ProjectName", "South"}, {covers || name == u"EntryDat_Veg" ? "PlotNumber" : "Plotnumber",
                                                               missingPlot(covers ? 1000 + n : n)}};
                    if (covers) row.insert("A_Cover", 1);  // one species row of layer A
                    AddRelease22Row(db, name, row);
                }
            }
            tx.commit();
        };
    };
    // Each table still counts all its rows.
    QStringList heads;
    for (const char* table : {"EntryDat_Mineral", "EntryDat_Humus", "EntryDat_CWD2"})
        heads << QStringLiteral("%1 (in the file): %2 rows left out").arg(QLatin1String(table)).arg(rows);
    const struct {
        const char* name;
        std::function<void(db::Database&)> fill;
        qint64 named;  // rows named in the question
        QString more;
        QStringList heads;
    } cases[] = {
        {"three tables", fill({{"EntryDat_Mineral", rows}, {"EntryDat_Humus", rows}, {"EntryDat_CWD2", rows}}), listed,
         QStringLiteral("    ... and %1 more in 2 tables: %2 in EntryDat_Mineral (in the file), %3 in EntryDat_Humus "
                        "(in the file)\n")
             .arg(3 * rows - listed)
             .arg(2 * rows - listed)
             .arg(rows),
         heads},
        {"the cover tables too",
         fill({{"EntryDat_Mensuration", int(listed)}, {"EntryDat_Humus", 4}, {"EntryDat_ABCover", 2}, {"EntryDat_Veg", 3}}),
         listed,
         QStringLiteral("    ... and 9 more in 3 tables: 4 in EntryDat_Humus (in the file), 5 in EntryDat_ABCover and "
                        "EntryDat_Veg (in the file)\n"),
         {QStringLiteral("EntryDat_ABCover and EntryDat_Veg (in the file): 5 rows left out")}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::ShownBox question = importAndRefuse(makeRelease22(QStringLiteral("many%1.mdb").arg(++n), c.fill));
        EXPECT_EQ(question.text.count(QStringLiteral("    plot \"Z")), c.named);
        EXPECT_TRUE(question.text.contains(c.more)) << question.text.right(2000).toStdString();
        for (const QString& head : c.heads) EXPECT_TRUE(question.text.contains(head)) << head.toStdString();
    }
}

}  // namespace
