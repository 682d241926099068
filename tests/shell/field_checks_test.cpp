// The field-entry checks and the per-field save: the rules by field type,
// size, "Is Not Null" rule and default, the messages under "Invalid Data
// Entry", and what reaches the database.
#include "platform/db/Recordset.h"
#include "support/ModalDialog.h"
#include "platform/ui/Ui.h"
#include "shell/FieldChecks.h"
#include "support/DefaultLocale.h"
#include "support/TestInstall.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// Runs CheckControlEntry, CheckGridCellEntry and SaveControlValue against real tables, mostly one
// of a single row. A box carries its field's name as a tag and is checked under a script that
// answers the message boxes; the save then writes it through the recordset, and the result is read
// back by SQL. The check judges, reports and may fill in an emptied box, but writes nothing to the
// database. The save does not need the check to have run, and refills the box when the field
// refuses the value. A form therefore checks first and saves only what was accepted, as the test
// driven by keys does.
const QString kMessageStart = QStringLiteral("Please limit your entry for ");

// Gives each test an install, a database and a table of its own, so a test may change the row or
// point rs at another table without touching the next one.
class FieldChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        db = install.openNewUserDatabase();
        // The third and fourth entries of a column are its "Is Not Null" rule and its default.
        // Req5 has both and Req0 only the rule, which is what separates "takes the default" from
        // "takes 0" when a box is emptied; Offset has neither and may become Null.
        db->createTable(QStringLiteral("tblChecks"),
                        {{"Offset", "SMALLINT"},
                         {"Slope", "BYTE"},
                         {"Req5", "SMALLINT", true, "5"},
                         {"Req0", "LONG", true},
                         {"Ratio", "DOUBLE"},
                         {"Notes30", "VARCHAR(30)"},
                         {"Flag1", "VARCHAR(1)"},
                         {"SurveyDate", "DATETIME"},
                         {"Memo", "LONGTEXT"},
                         {"Checked", "YESNO"}},
                        true, QStringLiteral("CheckID"));
        // The values differ from those the tests enter, so a save that did nothing can be told
        // from one that worked. Ratio, Flag1, Memo and Checked are not named here and start as
        // Null.
        db->execute(QStringLiteral("INSERT INTO tblChecks (Offset, Slope, Req5, Req0, Notes30, SurveyDate)"
                                   " VALUES (120, 10, 7, 8, 'old', '2020-05-01')"));
        rs = Recordset::openTable(db, QStringLiteral("tblChecks"));
    }

    // Asks the database and not the recordset, so a value still waiting in an open edit is not
    // taken for a saved one. There is no WHERE: the answer is clear only while tblChecks holds a
    // single row.
    QVariant stored(const QString& field)
    {
        return db->scalar(QStringLiteral("SELECT %1 FROM tblChecks").arg(Database::quoteName(field)));
    }

    // A text box bound to the field, holding the text.
    std::unique_ptr<QLineEdit> box(const QString& field, const QString& text)
    {
        auto edit = std::make_unique<QLineEdit>();
        // The tag is the only link between box and field: the check and the save are given the
        // control alone and look the field up by it.
        ui::setTag(edit.get(), field);
        edit->setText(text);
        return edit;
    }

    // Checks, answering the one message when a message is expected, and
    // returns it (empty when none was shown).
    QString checkShowing(QWidget* control, bool messageExpected, bool* rejected)
    {
        ui::TestScript script;
        // An answer is laid ready only where a message should come. The script ends with this
        // call, so no answer is left over for the next check.
        if (messageExpected) script.answerMsgBox(ui::vbOK);
        *rejected = CheckControlEntry(*rs, control);
        if (script.shown().empty()) return QString();
        // Title, icon and buttons are the same for every refusal and are tested here, which leaves
        // the callers only the text to compare.
        const ui::ShownBox& b = script.shown().front();
        EXPECT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(b.title, QStringLiteral("Invalid Data Entry"));
        EXPECT_EQ(b.icon, ui::vbCritical);
        EXPECT_EQ(b.buttons, ui::vbOKOnly);
        return b.text;
    }

    // Members are destroyed in reverse order: the recordset goes before the database it reads, and
    // the install goes last. Keep this order when adding members.
    test::TestInstall install;
    DatabasePtr db;
    RecordsetPtr rs;
};

}  // namespace

TEST_F(FieldChecks, ControlEntryRulesByFieldType)
{
    // One character more than Notes30 holds. The first case has exactly 30, so the limit itself is
    // shown to be allowed.
    const QString text31(31, u'x');
    struct Case {
        const char* field;
        QString text;
        QString message;  // empty: accepted
    };
    // The message tells which rule failed, and the rules run from form to range. For the SMALLINT
    // Offset, "12a" is no number at all, "-3.5" is a number but not a whole one, and "40000" is
    // whole but beyond 32767. "1e2" in Offset is refused as not whole, while "1e3" in the DOUBLE
    // Ratio is refused as not numeric. The range follows the type, so "300" fails in the BYTE
    // Slope though a SMALLINT would hold it.
    const Case cases[] = {
        {"Notes30", QString(30, u'x'), {}},
        {"Notes30", text31, kMessageStart + "Notes30 to 30 characters."},
        {"Flag1", "A", {}},
        {"Flag1", "AB", kMessageStart + "Flag1 to 1 character."},
        {"Offset", "12a", kMessageStart + "Offset to numeric characters."},
        {"Offset", " 12 ", {}},
        {"Offset", "-3", {}},
        // Whole numbers only where the field holds whole numbers: what is
        // stored is what the box shows.
        {"Offset", "-3.5", kMessageStart + "Offset to whole numbers."},
        {"Offset", "1e2", kMessageStart + "Offset to whole numbers."},
        // Texts the C library reads as numbers are none.
        {"Offset", "inf", kMessageStart + "Offset to numeric characters."},
        {"Ratio", "nan", kMessageStart + "Ratio to numeric characters."},
        {"Ratio", "-infinity", kMessageStart + "Ratio to numeric characters."},
        // Plain decimal form only: an exponent would be stored as another text
        // than the box shows.
        {"Ratio", "1e3", kMessageStart + "Ratio to numeric characters."},
        {"Ratio", "2.5", {}},
        {"Ratio", "-.5", {}},
        {"Ratio", "1,5", kMessageStart + "Ratio to numeric characters."},
        {"Slope", "255", {}},
        {"Slope", "300", kMessageStart + "Slope to numbers from 0 to 255."},
        {"Offset", "40000", kMessageStart + "Offset to numbers from -32768 to 32767."},
        // Never refused by these checks, whatever the text.
        {"SurveyDate", "not a date", {}},
        {"Memo", QString(5000, u'm'), {}},
        {"Checked", "maybe", {}},
    };
    // The expected message also gives the expected verdict: a case with no message must be
    // accepted, and one with a message must be rejected.
    for (const Case& c : cases) {
        auto edit = box(QString::fromLatin1(c.field), c.text);
        bool rejected = false;
        const QString message = checkShowing(edit.get(), !c.message.isEmpty(), &rejected);
        EXPECT_EQ(rejected, !c.message.isEmpty()) << c.field << " '" << c.text.left(40).toStdString() << "'";
        EXPECT_EQ(message, c.message) << c.field;
        EXPECT_EQ(edit->text(), c.text) << "a checked text stays as typed for correction";
    }
}

TEST_F(FieldChecks, AcceptedNumberWithBlanksIsStoredAsNumber)
{
    auto edit = box(QStringLiteral("Offset"), QStringLiteral(" 12 "));
    bool rejected = true;
    checkShowing(edit.get(), false, &rejected);
    ASSERT_FALSE(rejected);
    SaveControlValue(*rs, edit.get());
    const QVariant v = stored(QStringLiteral("Offset"));
    // The type is tested as well as the value, because a stored text " 12 " would also convert to
    // 12 and pass the next line.
    EXPECT_EQ(v.typeId(), QMetaType::LongLong);
    EXPECT_EQ(v.toLongLong(), 12);
}

// Where a comma is the decimal separator it is taken beside the point; the
// number is stored as a number. Thousands separators are not taken.
TEST_F(FieldChecks, NumbersWithTheLocalesDecimalSeparator)
{
    // In German the comma is the decimal separator and the point groups thousands. "1.5" must
    // still be read as one and a half, not as 15.
    const test::DefaultLocale german(QLocale(QLocale::German, QLocale::Germany));

    struct Case {
        const char* field;
        const char* text;
        QString message;  // empty: accepted
        QVariant stored;  // afterwards, when accepted
    };
    // "1.234,5" has a grouping point before the comma and is refused, as is "1,5,0" with its two
    // separators. "12,0" is refused in Offset although its value is whole: the rule goes by how
    // the text is written, not by what it comes to.
    const Case cases[] = {
        {"Ratio", "1,5", {}, 1.5},
        {"Ratio", " -3,25 ", {}, -3.25},
        {"Ratio", "1.5", {}, 1.5},
        {"Ratio", "1.234,5", kMessageStart + "Ratio to numeric characters.", {}},
        {"Ratio", "1,5,0", kMessageStart + "Ratio to numeric characters.", {}},
        {"Offset", "12", {}, 12},
        {"Offset", "12,0", kMessageStart + "Offset to whole numbers.", {}},
        {"Slope", "300", kMessageStart + "Slope to numbers from 0 to 255.", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " <- " + c.text);
        auto edit = box(QString::fromLatin1(c.field), QString::fromLatin1(c.text));
        bool rejected = false;
        EXPECT_EQ(checkShowing(edit.get(), !c.message.isEmpty(), &rejected), c.message);
        EXPECT_EQ(rejected, !c.message.isEmpty());
        // A refused text is not to be saved, so these cases have no stored value to compare.
        if (rejected) continue;
        // The save returns false here for a value that does reach the row, as the next line
        // confirms.
        EXPECT_FALSE(SaveControlValue(*rs, edit.get()));
        EXPECT_EQ(stored(QString::fromLatin1(c.field)).toDouble(), c.stored.toDouble());
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text)) << "the box keeps what was typed";
    }

    // A grid cell holds the number as the database takes it.
    const CellCheck cell = CheckGridCellEntry(*rs, QStringLiteral("Ratio"), QStringLiteral("2,5"));
    EXPECT_FALSE(cell.rejected);
    EXPECT_EQ(cell.value.toString(), QStringLiteral("2.5"));
}

// Blanks count as empty. Req5 is required and has a default, so the box is filled with 5; Req0 is
// required without one and gets 0; Offset is not required, so its box ends up empty and the field
// Null. The check has already changed the box when the save reads it, which is why the shown text
// is tested between the two.
TEST_F(FieldChecks, EmptiedNumberBoxTakesDefaultZeroOrNull)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* shown;
        QVariant stored;
    };
    const Case cases[] = {
        {"Req5", "", "5", 5},
        {"Req0", "", "0", 0},
        {"Req0", "   ", "0", 0},
        {"Offset", "", "", QVariant()},
        {"Offset", "  ", "", QVariant()},
    };
    for (const Case& c : cases) {
        const QString field = QString::fromLatin1(c.field);
        // Put back before each case, to values none of the cases expects. Otherwise the second
        // Req0 case would find the 0 of the first and pass even if nothing were saved.
        db->execute(QStringLiteral("UPDATE tblChecks SET Req5 = 7, Req0 = 8, Offset = 120"));
        auto edit = box(field, QString::fromLatin1(c.typed));
        bool rejected = true;
        checkShowing(edit.get(), false, &rejected);
        EXPECT_FALSE(rejected) << c.field;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.shown)) << c.field;
        SaveControlValue(*rs, edit.get());
        const QVariant v = stored(field);
        EXPECT_EQ(v.isNull(), c.stored.isNull()) << c.field << " '" << c.typed << "'";
        // A Null converts to 0, so comparing numbers alone could not tell Null from the 0 that
        // Req0 takes. The test for Null comes first, and the number is compared only where there
        // should be one.
        if (!c.stored.isNull()) {
            EXPECT_EQ(v.toLongLong(), c.stored.toLongLong()) << c.field;
        }
    }
}

TEST_F(FieldChecks, ClearingANumberStoresNullEvenWithoutTheCheck)
{
    auto edit = box(QStringLiteral("Ratio"), QString());
    // Ratio is Null in the row SetUp makes. Without a number there first, the test would pass even
    // if the save did nothing.
    db->execute(QStringLiteral("UPDATE tblChecks SET Ratio = 2.5"));
    SaveControlValue(*rs, edit.get());
    EXPECT_TRUE(stored(QStringLiteral("Ratio")).isNull());
}

TEST_F(FieldChecks, SavedTextsAndDatesReachTheRow)
{
    struct Case {
        const char* field;
        QString typed;
        QVariant stored;
    };
    // What is stored depends on the type: an emptied text field keeps an empty text, while an
    // emptied date becomes Null. Dates are typed month first and stored year first, so 06/15/2021
    // becomes 2021-06-15, and a yes/no field stores -1 for a typed 1. The apostrophes would end an
    // SQL literal early if the text were pasted into a statement. Each empty case follows a filled
    // one for the same field, so it has something to clear.
    const Case cases[] = {
        {"Notes30", "O'Brien's plot", "O'Brien's plot"},
        {"Notes30", "", ""},
        {"SurveyDate", "06/15/2021", "2021-06-15"},
        {"SurveyDate", "", QVariant()},
        {"Memo", "long notes", "long notes"},
        {"Checked", "1", -1},
    };
    for (const Case& c : cases) {
        auto edit = box(QString::fromLatin1(c.field), c.typed);
        SaveControlValue(*rs, edit.get());
        const QVariant v = stored(QString::fromLatin1(c.field));
        EXPECT_EQ(v.isNull(), c.stored.isNull()) << c.field;
        if (!c.stored.isNull()) {
            EXPECT_EQ(v.toString(), c.stored.toString()) << c.field;
        }
        EXPECT_EQ(edit->text(), c.typed) << "a saved value stays as typed";
    }
}

// A value the field refuses is never left in the box as if it were saved:
// the box shows the stored value again.
TEST_F(FieldChecks, RefusedValueRefillsTheBoxFromTheStoredValue)
{
    struct Case {
        const char* field;
        const char* typed;
        const char* refilled;
    };
    // The refilled text is the stored value in the form the box shows it, not as it lies in the
    // database: 2020-05-01 comes back as 05/01/2020.
    const Case cases[] = {
        {"SurveyDate", "13/45/2020", "05/01/2020"},
        {"SurveyDate", "not a date", "05/01/2020"},
        {"Slope", "300", "10"},
        {"Notes30", "this text is far too long for its field", "old"},
    };
    for (const Case& c : cases) {
        auto edit = box(QString::fromLatin1(c.field), QString::fromLatin1(c.typed));
        const QVariant before = stored(QString::fromLatin1(c.field));
        // Called without the check on purpose: the refusal has to come from the field itself.
        // "300" would never get this far through CheckControlEntry, but "not a date" would, since
        // the check lets any text pass for a date field.
        SaveControlValue(*rs, edit.get());
        EXPECT_EQ(stored(QString::fromLatin1(c.field)), before) << c.field;
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.refilled)) << c.field;
        EXPECT_FALSE(rs->editing()) << "the row is not left in edit mode";
    }
    // The recordset still writes afterwards.
    auto edit = box(QStringLiteral("Slope"), QStringLiteral("20"));
    SaveControlValue(*rs, edit.get());
    EXPECT_EQ(stored(QStringLiteral("Slope")).toInt(), 20);
}

TEST_F(FieldChecks, ControlWithoutTagIsNeitherCheckedNorSaved)
{
    // With the tag "Offset" this text would be refused, so its acceptance shows that no field rule
    // was applied.
    auto edit = box(QString(), QStringLiteral("12a"));
    EXPECT_FALSE(CheckControlEntry(*rs, edit.get()));
    SaveControlValue(*rs, edit.get());
    EXPECT_EQ(stored(QStringLiteral("Offset")).toInt(), 120);
    EXPECT_EQ(stored(QStringLiteral("Notes30")).toString(), QStringLiteral("old"));
}

// A tag that matches no field is a mistake in the form and not in the entry, so both checks pass
// the DbError on instead of showing a message. The save lets no exception out, so a form that
// saved without checking would not learn of the wrong name this way.
TEST_F(FieldChecks, UnknownFieldReachesTheCaller)
{
    auto edit = box(QStringLiteral("NoSuchField"), QStringLiteral("1"));
    EXPECT_THROW(CheckControlEntry(*rs, edit.get()), DbError);
    EXPECT_THROW(CheckGridCellEntry(*rs, QStringLiteral("NoSuchField"), QStringLiteral("1")), DbError);
    EXPECT_NO_THROW(SaveControlValue(*rs, edit.get())) << "the save reports nothing";
}

TEST_F(FieldChecks, MultiLinePlainTextBoxIsSavedAndRefilled)
{
    // QPlainTextEdit is no QLineEdit and gives its text by another method, so the check and the
    // save must recognise both kinds of box. The line break inside the text has to survive as
    // well.
    QPlainTextEdit memo;
    ui::setTag(&memo, QStringLiteral("Memo"));
    memo.setPlainText(QStringLiteral("line one\nline two"));
    EXPECT_FALSE(CheckControlEntry(*rs, &memo));
    SaveControlValue(*rs, &memo);
    EXPECT_EQ(stored(QStringLiteral("Memo")).toString(), QStringLiteral("line one\nline two"));
}

// The plot recordset of the forms joins the project; the field rules still
// come from the plot table.
TEST_F(FieldChecks, RulesComeFromTheTableBehindAJoinedRecordset)
{
    db->execute(QStringLiteral("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('P', 0)"));
    const qint64 project = db->lastInsertId();
    db->execute(QStringLiteral("INSERT INTO tblPlotData (ProjectID, PlotNumber, Orlanti) VALUES (?, '1', 0)"), {project});
    // The last argument names the table and the key behind the join. The query draws columns from
    // two tables, so without it nothing here would say whose field rules apply or which row a save
    // should change.
    auto plots = Recordset::open(db,
                                 QStringLiteral("SELECT tblPlotData.*, tblProjectManager.ProjectName FROM tblProjectManager"
                                                " INNER JOIN tblPlotData ON tblProjectManager.ProjectID = tblPlotData.ProjectID"
                                                " WHERE tblPlotData.ProjectID = ? ORDER BY tblPlotData.PlotID"),
                                 {project}, {QStringLiteral("tblPlotData"), QStringLiteral("PlotID")});
    // One character over the 15 that PlotNumber takes.
    auto number = box(QStringLiteral("PlotNumber"), QString(16, u'9'));
    // checkShowing always checks against the fixture's rs, so this test scripts its message
    // itself. Only one answer is laid ready, since the zone checked later must be accepted
    // silently.
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    EXPECT_TRUE(CheckControlEntry(*plots, number.get()));
    ASSERT_EQ(script.shown().size(), 1u);
    EXPECT_EQ(script.shown().front().text, kMessageStart + "PlotNumber to 15 characters.");

    auto zone = box(QStringLiteral("UTMZone"), QStringLiteral("10"));
    EXPECT_FALSE(CheckControlEntry(*plots, zone.get()));
    // The save goes through the joined recordset too, and the query after it finds the value in
    // tblPlotData itself.
    SaveControlValue(*plots, zone.get());
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT UTMZone FROM tblPlotData")).toInt(), 10);
}

TEST_F(FieldChecks, GridCellRulesByFieldType)
{
    struct Case {
        const char* field;
        QString text;
        QString message;  // empty: accepted
        QVariant value;   // the cell's value afterwards; invalid: Null
    };
    // There is no box to fill in, so the check hands back the value the cell should hold. An
    // emptied cell gives the default "5", "0" or an invalid QVariant, which stands for Null. Other
    // texts come back as typed, even the blanks of " 7 " and the texts that were refused, so the
    // user can correct them. The case with an empty field name is a column bound to no field,
    // where anything passes.
    const Case cases[] = {
        {"Offset", "", {}, QVariant()},
        {"Offset", "  ", {}, QVariant()},
        {"Req5", "", {}, "5"},
        {"Req0", " ", {}, "0"},
        {"Offset", " 7 ", {}, " 7 "},
        {"Offset", "7b", kMessageStart + "Offset to numeric characters.", "7b"},
        {"Offset", "7.5", kMessageStart + "Offset to whole numbers.", "7.5"},
        {"Offset", "nan", kMessageStart + "Offset to numeric characters.", "nan"},
        {"Slope", "300", kMessageStart + "Slope to numbers from 0 to 255.", "300"},
        {"Notes30", QString(31, u'n'), kMessageStart + "Notes30 to 30 characters.", QString(31, u'n')},
        {"Flag1", "AB", kMessageStart + "Flag1 to 1 character.", "AB"},
        {"SurveyDate", "junk", {}, "junk"},
        {"Memo", QString(400, u'm'), {}, QString(400, u'm')},
        {"Checked", "x", {}, "x"},
        {"", "anything", {}, "anything"},
    };
    for (const Case& c : cases) {
        ui::TestScript script;
        if (!c.message.isEmpty()) script.answerMsgBox(ui::vbOK);
        const CellCheck result = CheckGridCellEntry(*rs, QString::fromLatin1(c.field), c.text);
        EXPECT_EQ(result.rejected, !c.message.isEmpty()) << c.field << " '" << c.text.left(40).toStdString() << "'";
        // An invalid QVariant turns into an empty string, the same as an empty text would.
        // Validity is compared first so that Null and "" are not confused.
        EXPECT_EQ(result.value.isValid(), c.value.isValid()) << c.field;
        if (c.value.isValid()) {
            EXPECT_EQ(result.value.toString(), c.value.toString()) << c.field;
        }
        if (!c.message.isEmpty()) {
            // Stops the test here if no message came, since front() on an empty list is undefined.
            ASSERT_EQ(script.shown().size(), 1u) << c.field;
            EXPECT_EQ(script.shown().front().text, c.message);
            EXPECT_EQ(script.shown().front().title, QStringLiteral("Invalid Data Entry"));
            EXPECT_EQ(script.shown().front().icon, ui::vbCritical);
        }
    }
}

TEST_F(FieldChecks, GridCellCheckFromFieldMetadata)
{
    // The name is asked for in lower case on purpose: the lookup ignores case, and the message
    // below still uses the spelling the table was made with, "Req5".
    const auto field = db->field(QStringLiteral("tblChecks"), QStringLiteral("req5"));
    ASSERT_TRUE(field);
    // This form of the check works from the field's description alone and needs no recordset.
    EXPECT_EQ(CheckGridCellEntry(*field, QString()).value.toString(), QStringLiteral("5"));
    ui::TestScript script;
    script.answerMsgBox(ui::vbOK);
    EXPECT_TRUE(CheckGridCellEntry(*field, QStringLiteral("five")).rejected);
    EXPECT_EQ(script.shown().front().text, kMessageStart + "Req5 to numeric characters.");
}

// The calling order of a data form, driven by keys: the check on leaving
// the box, the focus kept on a refusal, the save on acceptance.
TEST_F(FieldChecks, FormKeepsFocusOnRefusalAndSavesOnLeaving)
{
    // Plays the part of a data form for one box: on FocusOut it checks, then either calls the
    // focus back or saves, never both.
    struct SaveOnLeaving : QObject {
        Recordset& rs;
        explicit SaveOnLeaving(Recordset& r) : rs(r) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::FocusOut) {
                auto* control = static_cast<QWidget*>(watched);
                // While FocusOut is being handled the focus is still on its way to the next box,
                // and a direct setFocus() could be undone by that move. Queued, the call runs once
                // the move is over, which is why the test has to process events before it looks at
                // the focus. Naming the control as the receiver drops the call if the control is
                // gone by then.
                if (CheckControlEntry(rs, control))
                    QMetaObject::invokeMethod(control, [control] { control->setFocus(); }, Qt::QueuedConnection);
                else
                    SaveControlValue(rs, control);
            }
            // False passes the event on, so the box still does its own work on losing the focus.
            return false;
        }
    } handler(*rs);

    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* elevation = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    layout->addWidget(elevation);
    layout->addWidget(other);
    ui::setTag(elevation, QStringLiteral("Offset"));
    elevation->installEventFilter(&handler);
    form.show();
    // Widgets get focus events only in an active window. Without one the filter would never run,
    // so the test stops here instead of failing later for unclear reasons.
    ASSERT_TRUE(kalto::test::activateWindow(&form));
    elevation->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(elevation->hasFocus());

    {
        // The script ends with this block. The steps after it are all accepted entries and should
        // bring up no message.
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK);
        QTest::keyClicks(elevation, QStringLiteral("12a"));
        // Tab moves the focus to the other box, and the check with its message runs inside that
        // move. The queued call that brings the focus back runs in processEvents.
        QTest::keyClick(elevation, Qt::Key_Tab);
        QApplication::processEvents();
        ASSERT_EQ(script.shown().size(), 1u);
        EXPECT_EQ(script.shown().front().text, kMessageStart + "Offset to numeric characters.");
    }
    EXPECT_TRUE(elevation->hasFocus()) << "the user stays in the box to correct it";
    EXPECT_EQ(elevation->text(), QStringLiteral("12a"));
    // The box was never filled from the row, so the 120 still stored shows that the refused text
    // was not written.
    EXPECT_EQ(stored(QStringLiteral("Offset")).toInt(), 120);

    // Removes only the "a" and leaves "12". This works because the focus came back through
    // setFocus(): a QLineEdit entered by Tab selects its whole text, and Backspace would then have
    // emptied it.
    QTest::keyClick(elevation, Qt::Key_Backspace);
    QTest::keyClick(elevation, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(stored(QStringLiteral("Offset")).toInt(), 12);

    // Clearing the box and leaving it clears the field.
    elevation->setFocus();
    QApplication::processEvents();
    // Delete removes the selection; with the cursor at the end of the text and nothing selected it
    // would remove nothing. Offset is not required, so the emptied box gives Null.
    elevation->selectAll();
    QTest::keyClick(elevation, Qt::Key_Delete);
    QTest::keyClick(elevation, Qt::Key_Tab);
    QApplication::processEvents();
    EXPECT_TRUE(stored(QStringLiteral("Offset")).isNull());
}

// Values impossible by definition are refused in boxes and grid cells alike,
// naming the field and its range; each bound itself is taken, and readings
// that are not parts of a whole (a clinometer's percent down) keep theirs.
TEST_F(FieldChecks, ValuesImpossibleByDefinitionAreRefusedWithTheirRange)
{
    // The columns are declared with plain types and no limits, and the table exists only in this
    // test, so the ranges must follow from the field names. CrownClosure, T1Azimuth and Aspect are
    // all SMALLINT and still get three different ranges.
    db->createTable(QStringLiteral("tblBounds"),
                    {{"T1LineLengthObserved1", "SINGLE"}, {"Cover", "SINGLE"}, {"CrownClosure", "SMALLINT"},
                     {"RemainingBark", "SMALLINT"}, {"WildlifeTreeMinDBH", "SINGLE"}, {"T1Azimuth", "SMALLINT"},
                     {"Aspect", "SMALLINT"}, {"LatitudeMinute", "SMALLINT"}, {"LatitudeSecond", "SINGLE"},
                     {"SlopeBottom", "SINGLE"}, {"AgeBH", "SMALLINT"}},
                    true, QStringLiteral("BoundsID"));
    db->execute(QStringLiteral("INSERT INTO tblBounds (Cover) VALUES (1)"));
    // Replaces the fixture's recordset, and checkShowing follows it. stored() still reads
    // tblChecks and is of no use in this test.
    rs = Recordset::openTable(db, QStringLiteral("tblBounds"));
    const QString atLeast0 = QStringLiteral(" to numbers of 0 or more.");
    const QString percent = QStringLiteral(" to numbers from 0 to 100.");
    struct Case {
        const char* field;
        const char* text;
        QString message;  // empty: accepted
    };
    // The ends of the ranges differ: an azimuth may be 360, an aspect stops at 359 but also takes
    // 999, and minutes and seconds must stay below 60, so 59.9 passes and 60 does not. Where the
    // type sets a limit as well, the message joins the two: AgeBH gets 0 from its own rule and
    // 32767 from SMALLINT, while a SINGLE length is only told "0 or more".
    const Case cases[] = {
        {"T1LineLengthObserved1", "-5", kMessageStart + "T1LineLengthObserved1" + atLeast0},
        {"T1LineLengthObserved1", "0", {}},
        {"Cover", "-5", kMessageStart + "Cover" + percent},
        {"Cover", "0", {}},
        {"Cover", "100", {}},
        {"Cover", "100.5", kMessageStart + "Cover" + percent},
        {"CrownClosure", "150", kMessageStart + "CrownClosure" + percent},
        {"RemainingBark", "150", kMessageStart + "RemainingBark" + percent},
        {"WildlifeTreeMinDBH", "-7", kMessageStart + "WildlifeTreeMinDBH" + atLeast0},
        {"AgeBH", "-1", kMessageStart + "AgeBH to numbers from 0 to 32767."},
        {"T1Azimuth", "400", kMessageStart + "T1Azimuth to numbers from 0 to 360."},
        {"T1Azimuth", "360", {}},
        {"T1Azimuth", "0", {}},
        {"Aspect", "999", {}},
        {"Aspect", "-10", kMessageStart + "Aspect to numbers from 0 to 359 (or 999)."},
        {"Aspect", "360", kMessageStart + "Aspect to numbers from 0 to 359 (or 999)."},
        {"Aspect", "359", {}},
        {"LatitudeMinute", "75", kMessageStart + "LatitudeMinute to numbers from 0 to less than 60."},
        {"LatitudeMinute", "59", {}},
        {"LatitudeSecond", "60", kMessageStart + "LatitudeSecond to numbers from 0 to less than 60."},
        {"LatitudeSecond", "59.9", {}},
        {"SlopeBottom", "-40", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        auto edit = box(QString::fromLatin1(c.field), QString::fromLatin1(c.text));
        bool rejected = false;
        EXPECT_EQ(checkShowing(edit.get(), !c.message.isEmpty(), &rejected), c.message);
        EXPECT_EQ(rejected, !c.message.isEmpty());
        EXPECT_EQ(edit->text(), QString::fromLatin1(c.text)) << "kept as typed";

        // checkShowing used up its own script, so the grid cell's message needs an answer of its
        // own.
        ui::TestScript script;
        if (!c.message.isEmpty())
            script.answerMsgBox(ui::vbOK);
        const CellCheck cell = CheckGridCellEntry(*rs, QString::fromLatin1(c.field), QString::fromLatin1(c.text));
        EXPECT_EQ(cell.rejected, !c.message.isEmpty()) << "in a grid cell";
        // Box and cell must give word for word the same message, or both none.
        EXPECT_EQ(script.shown().empty() ? QString() : script.shown().front().text, c.message);
    }
}
