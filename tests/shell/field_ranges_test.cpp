// Every number field of every form has the range its meaning gives it: a
// walk over every number column of the plot tables, each typed into a box
// and into a grid cell below, at and above its bounds.
#include "platform/db/Recordset.h"
#include "platform/ui/Ui.h"
#include "shell/FieldChecks.h"
#include "shell/FieldRanges.h"
#include "support/TestInstall.h"

#include <QLineEdit>
#include <cmath>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;

namespace {

// Walks the number columns of the plot tables in a new user database and checks that values at
// their bounds are taken and values just outside are refused with the right message. Each probe is
// written as text and goes through two entry paths, a tagged line edit checked against a recordset
// and a grid cell checked from the field description alone, and both must agree. A second test
// pins the exact wording for chosen fields. The type test relies on the codes from dbByte to
// dbDouble being one unbroken run of number types.
bool isNumberType(int type) { return type >= dbByte && type <= dbDouble; }

// The tables the forms write; work tables, the version record and the
// validation results are the program's own.
bool isFormTable(const QString& table)
{
    // The prefix match is case sensitive, so a work table named Tmp... falls out by its name
    // alone, while tblValidation has to be excluded by hand.
    return table.startsWith(QLatin1String("tbl")) && table != QLatin1String("tblValidation");
}

// Fixed notation keeps exponents out of the probes, since the checks refuse them: 100 gives "100"
// and -0.5 gives "-0.5". One decimal is enough for the half steps used below.
QString numberText(double v) { return QString::number(v, 'f', std::floor(v) == v ? 0 : 1); }

struct Typed {
    bool rejected;
    QString message;
};

// The tag is the only link between the box and its column. An OK is queued only when a refusal is
// expected; accepted text should raise no message, which comes back as an empty string.
Typed typeIntoBox(Recordset& rs, const QString& field, const QString& text, bool refusalExpected)
{
    QLineEdit box;
    ui::setTag(&box, field);
    box.setText(text);
    ui::TestScript script;
    if (refusalExpected)
        script.answerMsgBox(ui::vbOK);
    const bool rejected = CheckControlEntry(rs, &box);
    // Holds for refused text too: the check may reject an entry but not rewrite it.
    EXPECT_EQ(box.text(), text) << "kept as typed";
    return {rejected, script.shown().empty() ? QString() : script.shown().front().text};
}

Typed typeIntoCell(const FieldInfo& field, const QString& text, bool refusalExpected)
{
    ui::TestScript script;
    if (refusalExpected)
        script.answerMsgBox(ui::vbOK);
    const bool rejected = CheckGridCellEntry(field, text).rejected;
    return {rejected, script.shown().empty() ? QString() : script.shown().front().text};
}

}  // namespace

TEST(FieldRanges, EveryNumberFieldOfEveryFormIsRefusedOutsideItsRangeAndTakesItsBounds)
{
    test::TestInstall install;
    DatabasePtr db = install.openNewUserDatabase();
    int ranged = 0;
    for (const QString& table : db->tableNames()) {
        if (!isFormTable(table))
            continue;
        RecordsetPtr rs = Recordset::openTable(db, table);
        for (const FieldInfo& field : db->fields(table)) {
            if (!isNumberType(field.type))
                continue;
            SCOPED_TRACE((table + QLatin1Char('.') + field.name).toStdString());
            const std::optional<NumberField> meaning = NumberFieldMeaning(field.name);
            // Ends the whole test at the first unclassified field, because the next line
            // dereferences the meaning.
            ASSERT_TRUE(meaning) << "a number field without a meaning, and so without a range";
            if (meaning->kind != NumberFieldKind::Ranged)
                continue;
            ++ranged;
            const std::optional<FieldRange> range = AllowedRange(field, field.name);
            ASSERT_TRUE(range);
            // Built with RangeText itself, so this walk proves that the message names the field
            // and its range, not how the range is worded.
            const QString refusal =
                QStringLiteral("Please limit your entry for %1 to %2.").arg(field.name, RangeText(*range));
            const bool whole = field.type == dbByte || field.type == dbInteger || field.type == dbLong;
            // The smallest step the column type can show: with a low bound of 0, a whole column is
            // probed at -1 and the others at -0.5.
            const double step = whole ? 1 : 0.5;

            struct Probe {
                double value;
                bool accepted;
            };
            std::vector<Probe> probes{{range->low, true}, {range->low - step, false}};
            // An infinite high means there is no upper bound, so nothing is probed above.
            if (std::isfinite(range->high)) {
                if (range->highIncluded)
                    probes.push_back({range->high, true});
                else
                    probes.push_back({range->high - step, true});
                // An included high of 100 in a whole column gives 100 taken and 101 refused; an
                // excluded high of 360 gives 359 taken and 360 refused.
                probes.push_back({range->highIncluded ? range->high + step : range->high, false});
            }
            // A single value accepted apart from the range, as 999 is for Aspect.
            if (range->alsoAllowed)
                probes.push_back({*range->alsoAllowed, true});
            for (const Probe& p : probes) {
                const QString text = numberText(p.value);
                SCOPED_TRACE(text.toStdString());
                const Typed box = typeIntoBox(*rs, field.name, text, !p.accepted);
                EXPECT_EQ(box.rejected, !p.accepted) << "in a box";
                EXPECT_EQ(box.message, p.accepted ? QString() : refusal) << "in a box";
                const Typed cell = typeIntoCell(field, text, !p.accepted);
                EXPECT_EQ(cell.rejected, !p.accepted) << "in a grid cell";
                EXPECT_EQ(cell.message, p.accepted ? QString() : refusal) << "in a grid cell";
            }
            // Plain decimal form only.
            const Typed exponent = typeIntoCell(field, QStringLiteral("1e1"), true);
            // Refused for its form whatever the range, so only the rejection is compared, not the
            // range message.
            EXPECT_TRUE(exponent.rejected) << "1e1";
        }
    }
    // Without this count, a walk that found no tables or no ranged fields would pass.
    EXPECT_GT(ranged, 90) << "the walk reached the plot tables";
}

// The faults as a crew met them: each value below was stored without a word.
TEST(FieldRanges, ValuesOnceStoredSilentlyAreRefusedNamingTheRange)
{
    test::TestInstall install;
    DatabasePtr db = install.openNewUserDatabase();
    struct Case {
        const char* table;
        const char* field;
        const char* text;
        const char* message;
    };
    // The messages are spelled out in full to fix the wording of open, closed and extended ranges.
    // 1e2 equals 100, which lies within 0 to 100, so its message speaks of numeric characters
    // instead.
    const Case cases[] = {
        {"tblMensuration", "DBH", "-5", "Please limit your entry for DBH to numbers of 0 or more."},
        {"tblPlotData", "WildlifeTreeMinDBH", "-7",
         "Please limit your entry for WildlifeTreeMinDBH to numbers of 0 or more."},
        {"tblMensuration", "TreeSiteIndex", "-1", "Please limit your entry for TreeSiteIndex to numbers of 0 or more."},
        {"tblPlotData", "SubstrateRocks", "-5", "Please limit your entry for SubstrateRocks to numbers from 0 to 100."},
        {"tblPlotData", "SubstrateRocks", "150", "Please limit your entry for SubstrateRocks to numbers from 0 to 100."},
        {"tblPlotData", "SubstrateRocks", "1e2", "Please limit your entry for SubstrateRocks to numeric characters."},
        {"tblPlotData", "Aspect", "360", "Please limit your entry for Aspect to numbers from 0 to 359 (or 999)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.text);
        RecordsetPtr rs = Recordset::openTable(db, QString::fromLatin1(c.table));
        const Typed box = typeIntoBox(*rs, QString::fromLatin1(c.field), QString::fromLatin1(c.text), true);
        EXPECT_TRUE(box.rejected);
        EXPECT_EQ(box.message, QString::fromLatin1(c.message));
    }
}
