// Every grid cell of the forms that takes a number reads it as the number
// boxes do, through the real program: "1e2" (which the platform would take
// for 100), "12,5" where the point is the decimal separator, and "-5" in a
// field whose meaning has no negative values are refused with the form's own
// message, and nothing is stored. A species cover, a percentage, is refused
// above 100 too, naming its range as the strata covers beside it do.

#include "forms/main_road_fixture.h"
#include "forms/PlotForm.h"
#include "forms/trees/CoarseWoodyForm.h"
#include "forms/trees/MensurationForm.h"
#include "forms/trees/TreeAttributesForm.h"
#include "forms/vegetation/VegForm.h"
#include "forms/wildlife/WildlifeForm.h"
#include "platform/ui/DataGrid.h"
#include "shell/MdiForm.h"
#include "support/DefaultLocale.h"
#include "support/ModalDialog.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace kalto;
using namespace kalto::test;

namespace {

using FormNumberCells = MainRoadTest;

// One number column of one form: how to reach its grid, what each refusal must say, and where an
// accepted entry would be stored. A new column needs only a new row in kCells.
struct NumberCell {
    const char* name;
    // A pointer to the main window's accessor, not to a button, since the table is built before
    // any window exists.
    QPushButton* (MdiForm::*button)() const;
    QString formName;
    std::function<ui::DataGrid*(PlotForm*)> grid;
    const char* column;
    // An empty text makes the test expect kNumeric, the message that names no field.
    const char* notANumber;  // the message for "1e2" and "12,5"
    const char* negative;    // the message for "-5"
    const char* table;       // where the cell's rows are stored
    // The stored field can differ from the grid column: the tree and shrub column "A1" is stored
    // in Cover.
    const char* field;
};

const QString kNumeric = QStringLiteral("Please limit your entry to numeric characters.");
const QString kCoverRange = QStringLiteral("Please limit your entry for Cover to numbers from 0 to 100.");

// The three cover rows count the same field of tblVegSpecies, so a value wrongly stored by one of
// them makes the later ones fail too.
const NumberCell kCells[] = {
    {"tree attributes DBH", &MdiForm::cmdTreeAttributes, trees::kTreeAttributesFormName,
     [](PlotForm* f) { return qobject_cast<trees::TreeAttributesForm*>(f)->grid(); }, "DBH",
     "Please limit your entry for DBH to numeric characters.",
     "Please limit your entry for DBH to numbers of 0 or more.", "tblTreeAttributesWildlife", "DBH"},
    {"mensuration DBH", &MdiForm::cmdMensuration, trees::kMensurationFormName,
     [](PlotForm* f) { return qobject_cast<trees::MensurationForm*>(f)->grid(); }, "DBH",
     "Please limit your entry for DBH to numeric characters.",
     "Please limit your entry for DBH to numbers of 0 or more.", "tblMensuration", "DBH"},
    {"woody debris piece diameter", &MdiForm::cmdCWD, trees::kCoarseWoodyFormName,
     [](PlotForm* f) { return qobject_cast<trees::CoarseWoodyForm*>(f)->grid(0); }, "Diameter",
     "Please limit your entry for Diameter to numeric characters.",
     "Please limit your entry for Diameter to numbers of 0 or more.", "tblCWDList", "Diameter"},
    {"woody debris piece length", &MdiForm::cmdCWD, trees::kCoarseWoodyFormName,
     [](PlotForm* f) { return qobject_cast<trees::CoarseWoodyForm*>(f)->grid(0); }, "Length",
     "Please limit your entry for Length to numeric characters.",
     "Please limit your entry for Length to numbers of 0 or more.", "tblCWDList", "Length"},
    {"wildlife distance", &MdiForm::cmdWildlifeHabitat, wildlife::kWildlifeFormName,
     [](PlotForm* f) { return qobject_cast<wildlife::WildlifeForm*>(f)->SSDBGrid1(wildlife::kRatingsGrid); },
     "ContextDistance1", "Please limit your entry for ContextDistance1 to numeric characters.",
     "Please limit your entry for ContextDistance1 to numbers of 0 or more.", "tblWildlifeHabitatList",
     "ContextDistance1"},
    {"tree and shrub cover", &MdiForm::cmdVeg, veg::kVegFormName,
     [](PlotForm* f) { return qobject_cast<veg::VegForm*>(f)->grdTreeShrub(); }, "A1", "",
     "Please limit your entry for Cover to numbers from 0 to 100.", "tblVegSpecies", "Cover"},
    {"herb cover", &MdiForm::cmdVeg, veg::kVegFormName,
     [](PlotForm* f) { return qobject_cast<veg::VegForm*>(f)->grdVeg(1); }, "Cover", "",
     "Please limit your entry for Cover to numbers from 0 to 100.", "tblVegSpecies", "Cover"},
    {"moss cover", &MdiForm::cmdVeg, veg::kVegFormName,
     [](PlotForm* f) { return qobject_cast<veg::VegForm*>(f)->grdVeg(2); }, "Cover", "",
     "Please limit your entry for Cover to numbers from 0 to 100.", "tblVegSpecies", "Cover"},
};

// Keys where the focus is.
void type(const QString& text)
{
    // The focus widget is looked up again for each key, so the text follows the focus if the first
    // key opens an editor. toLatin1 gives 0 for characters outside Latin-1, so the entries must
    // stay within it.
    for (const QChar c : text)
        QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
}

void key(Qt::Key k) { QTest::keyClick(QApplication::focusWidget(), k); }

}  // namespace

// Opens each form from the main window, types every entry into the grid's new row, expects exactly
// one refusal, then counts the stored values and goes back to the main menu. All cells share one
// running program and one database, so each pass must leave no form or half-typed row behind.
TEST_F(FormNumberCells, TypedNumbersAreReadAsTheBoxesReadThem)
{
    // Makes the point the decimal separator whatever the machine's settings, as "12,5" could
    // otherwise be a valid number. It comes before the program starts.
    DefaultLocale c{QLocale::c()};
    const QString path = databaseWithTwelvePlots();
    MdiForm& w = startWithProject(path);
    // A fatal failure inside a helper ends only that helper, so the test has to stop itself here.
    ASSERT_FALSE(HasFatalFailure());
    // The final counts come from the database and not from the grid, which may show an entry that
    // was never written.
    const db::DatabasePtr file = db::Database::open(path);

    for (const NumberCell& cell : kCells) {
        SCOPED_TRACE(cell.name);
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(kalto::test::activateWindow(&w));
        QTest::mouseClick((w.*cell.button)(), Qt::LeftButton);
        PlotForm* form = shownPlotForm(cell.formName);
        ASSERT_NE(form, nullptr) << "the form shown with its lists filled";
        ui::DataGrid* grid = cell.grid(form);
        ASSERT_NE(grid, nullptr);
        const int col = grid->column(QString::fromLatin1(cell.column))->index();
        const QString notANumber = *cell.notANumber ? QString::fromLatin1(cell.notANumber) : kNumeric;

        // "1e2" and "12,5" are not read as numbers at all, while "-5" and "150" are numbers out of
        // range and get a message naming the range.
        const std::pair<QString, QString> entries[] = {
            {"1e2", notANumber}, {"12,5", notANumber}, {"-5", QString::fromLatin1(cell.negative)}, {"150", kCoverRange}};
        for (const auto& [typed, message] : entries) {
            // Only a percentage has an upper limit; 150 is a valid diameter, length or distance
            // and would bring no refusal.
            if (typed == u"150" && QLatin1String(cell.field) != u"Cover")
                continue;
            SCOPED_TRACE(typed.toStdString());
            // Repeated for every entry because the keys go to the application's focus widget,
            // which is null while no window is active.
            QApplication::setActiveWindow(&w);
            ASSERT_TRUE(kalto::test::activateWindow(&w));
            // Row indexes start at 0, so rows() is one past the last row, the grid's empty new
            // row.
            ASSERT_TRUE(clickIntoCell(grid, grid->rows(), col)) << "the grid takes the new row's focus";
            ui::TestScript script;
            // The answer is queued before typing, since the refusal appears while the Tab key is
            // still being handled.
            script.answerMsgBox(ui::vbOK);
            type(typed);
            key(Qt::Key_Tab);
            const std::vector<ui::ShownBox> shown = script.shown();
            EXPECT_EQ(shown.size(), 1u) << "one refusal";
            // The size check above does not stop the test, so an empty list must not be indexed
            // here.
            EXPECT_EQ(shown.empty() ? QString() : shown[0].text, message);
            EXPECT_EQ(shown.empty() ? QString() : shown[0].title, "Invalid Data Entry");
            // Tab would have moved to another column had the entry been accepted.
            EXPECT_EQ(grid->col(), col) << "the cell keeps the entry";
            // The user gives the entry up.
            key(Qt::Key_Escape);
            // The first Escape undoes the cell and the second the row, so the next entry starts on
            // an untouched new row.
            key(Qt::Key_Escape);
        }
        // Checked once after all entries of the cell. It counts the whole table, so the project
        // must start without any value in this field. Table and field names cannot be bound as SQL
        // parameters and are put into the text.
        EXPECT_EQ(file->scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 IS NOT NULL")
                                   .arg(QLatin1String(cell.table), QLatin1String(cell.field)))
                      .toInt(),
                  0)
            << "nothing stored";
        QTest::mouseClick(form->cmdMainMenu(), Qt::LeftButton);
    }
}
