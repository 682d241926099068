// Plot numbers and project names: what the program stores for a key typed
// and what the database takes for a key stored are computed and compared
// alike, for every blank, format character and letter a keyboard or a paste
// can bring; a lookup through the index finds exactly the keys that are one.
#include "shell/PlotKeys.h"
#include "support/QueryPlans.h"
#include "support/TestInstall.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace kalto;

namespace {

QString u(const char* utf8) { return QString::fromUtf8(utf8); }

std::string shown(const QString& key)
{
    std::string out;
    for (const uint c : key.toUcs4())
        out += c >= 0x20 && c < 0x7F ? std::string(1, char(c)) : "<" + QString::number(c, 16).toStdString() + ">";
    return out;
}

}  // namespace

TEST(PlotKeys, FormatCharactersGoAnywhereBlanksAtTheEndsAndLettersFoldBeyondAToZ)
{
    // Each format character a paste or an input method brings, inside a key
    // and at its ends.
    const char32_t formats[] = {0x00AD, 0x061C, 0x180E, 0x200B, 0x200C, 0x200D, 0x200E, 0x200F, 0x202A, 0x202B,
                                0x202C, 0x202D, 0x202E, 0x2060, 0x2066, 0x2067, 0x2068, 0x2069, 0xFEFF, 0xE0001,
                                0x1D173};
    for (const char32_t f : formats) {
        const QString c = QString::fromUcs4(&f, 1);
        SCOPED_TRACE(shown(c));
        for (const QString& typed : {QStringLiteral("P") + c + QStringLiteral("7"), c + QStringLiteral("P7"),
                                     QStringLiteral("P7") + c, c + QStringLiteral(" P") + c + c + QStringLiteral("7 ") + c}) {
            EXPECT_EQ(TypedKey(typed), QStringLiteral("P7")) << shown(typed);
            EXPECT_TRUE(SameKey(typed, QStringLiteral("p7"))) << shown(typed);
        }
    }
    const struct {
        QString typed, stored, folded;
    } cases[] = {
        {u(" \tP 1\u00A0\u3000"), u("P 1"), u("p 1")},  // blanks inside are seen and stay
        {u("\u00C41"), u("\u00C41"), u("\u00E41")},      // Ä1 is ä1
        {u("A\u03081"), u("\u00C41"), u("\u00E41")},     // A and a combining diaeresis: composed
        {u("A\u200B\u03081"), u("\u00C41"), u("\u00E41")},
        {u("\u01C5"), u("\u01C5"), u("\u01C6")},           // a title-case letter
        {u("\u212A1"), u("K1"), u("k1")},                // the Kelvin sign is K
        {u("\u017F1"), u("\u017F1"), u("\u017F1")},      // the long s keeps its own: no key of ASCII is its twin
        {u("\U00010400x"), u("\U00010400x"), u("\U00010428x")},  // beyond the basic plane
        {u("GAMMA\u200E"), u("GAMMA"), u("gamma")},
        {u("\u200B"), u(""), u("")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.typed));
        EXPECT_EQ(shown(TypedKey(c.typed)), shown(c.stored));
        EXPECT_EQ(shown(FoldedKey(c.typed)), shown(c.folded));
        EXPECT_EQ(TypedKey(TypedKey(c.typed)), TypedKey(c.typed));
    }
    EXPECT_FALSE(SameKey(u("P 1"), u("P1")));
    EXPECT_FALSE(SameKey(u("\u017F1"), u("s1")));
    EXPECT_FALSE(SameKey(u("\u00C41"), u("A1")));
}

// Every character of the basic plane, and those beyond it that are format
// characters or letters with a case: the database computes what the
// program computes, whichever way it is asked, and no character beyond
// ASCII folds to one of ASCII.
TEST(PlotKeys, TheProgramAndTheDatabaseComputeEveryCharacterAlike)
{
    test::TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    std::vector<char32_t> characters;
    for (char32_t n = 1; n < 0x110000; ++n) {
        if (n >= 0xD800 && n <= 0xDFFF)
            continue;  // halves of a pair, no characters of their own
        if (n < 0x10000 || QChar::category(n) == QChar::Other_Format || QChar::toCaseFolded(n) != n)
            characters.push_back(n);
    }
    const QString sql = QStringLiteral("SELECT %1, %2, %3, %4 = 1")
                            .arg(RowKeySql(*db, QStringLiteral("?1")), FoldedKeySql(*db, QStringLiteral("?1")),
                                 RowKeySql(*db, QStringLiteral("?2")))
                            .arg(SameKeyJoinSql(*db, RowKeySql(*db, QStringLiteral("?1")), QStringLiteral("?2")));
    int differing = 0;
    for (const char32_t n : characters) {
        const QString c = QString::fromUcs4(&n, 1);
        const QString around = c + u'x' + c + u'y' + c;
        // (Composing may make one of ASCII of it, as the Kelvin sign is K:
        // then it is stored so.)
        const QString stored = TypedKey(c), folded = FoldedKey(c);
        if (stored.size() == 1 && stored[0].unicode() >= 0x80 && folded[0].unicode() < 0x80)
            ADD_FAILURE() << shown(c) << " folds to ASCII";
        const std::vector<db::Row> rows = db->query(sql, {around, c});
        const bool same = rows[0][0].toString() == TypedKey(around) && rows[0][1].toString() == FoldedKey(around) &&
                          rows[0][2].toString() == TypedKey(c) && (rows[0][3].toInt() == 1) == SameKey(around, c);
        if (!same && ++differing <= 10)
            ADD_FAILURE() << shown(around) << ": the database gives " << shown(rows[0][0].toString()) << ", "
                          << shown(rows[0][1].toString()) << ", the program " << shown(TypedKey(around)) << ", "
                          << shown(FoldedKey(around));
    }
    EXPECT_EQ(differing, 0);
    // What is kept of a stored key is kept byte for byte, even bytes that
    // are no UTF-8.
    const struct {
        const char* stored;
        const char* kept;
    } bytes[] = {{"2050318020", "503180"}, {"5031FF", "5031FF"}, {"E2808B50318020E2808B", "503180"},
                 {"50E2808B31FF", "5031FF"}};
    for (const auto& b : bytes) {
        SCOPED_TRACE(b.stored);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT hex(%1)")
                                 .arg(RowKeySql(*db, QStringLiteral("CAST(X'%1' AS TEXT)").arg(QLatin1String(b.stored)))))
                      .toString(),
                  QLatin1String(b.kept));
    }
}

// Keys stored as typed, looked up every way the program looks them up: the
// lookup finds exactly the stored keys that are one with the key typed,
// through the index on project and number where the stored keys are clean,
// by comparing each stored key of the project where they are not.
TEST(PlotKeys, ALookupFindsExactlyTheKeysThatAreOne)
{
    test::TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('P', 0), ('Q', 0)");
    // Keys made of pieces that are alike or nearly: letters of both cases
    // within and beyond ASCII, a composed letter and its parts, a long s,
    // the Kelvin sign, blanks and format characters.
    const QStringList pieces = {"a", "A", "s", "S", "\u017F", "k", "\u212A", "\u00E4", "\u00C4", "A\u0308", "1", " ", "\u200B", "\u00AD", "\u0394", "\u03B4"};
    std::mt19937 random(79);
    std::set<QString> typed;
    while (typed.size() < 600) {
        QString key;
        const int length = 1 + int(random() % 4);
        for (int i = 0; i < length; ++i)
            key += pieces[int(random() % pieces.size())];
        typed.insert(key);
    }
    std::vector<QString> stored;
    for (const QString& key : typed) {
        const QString clean = TypedKey(key);
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (1, ?)", {clean});
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (2, ?)", {clean + u'x'});
        stored.push_back(clean);
    }
    const test::StatementLog statements(*db);
    for (const bool clean : {true, false}) {
        NoteStoredKeys(*db, clean);
        int wrong = 0;
        for (const QString& key : typed) {
            const KeyCondition same = SameKeyCondition(*db, QStringLiteral("PlotNumber"), key);
            std::multiset<QString> found, expected;
            for (const db::Row& row :
                 db->query(QStringLiteral("SELECT PlotNumber FROM tblPlotData WHERE ProjectID = ? AND ") + same.sql,
                           QVariantList{1} + same.params))
                found.insert(row[0].toString());
            for (const QString& s : stored)
                if (SameKey(s, key))
                    expected.insert(s);
            if (found != expected && ++wrong <= 5)
                ADD_FAILURE() << (clean ? "clean: " : "not clean: ") << shown(key) << " found " << found.size()
                              << " of " << expected.size();
        }
        EXPECT_EQ(wrong, 0);
    }
    NoteStoredKeys(*db, true);
    // Row by row: each stored key finds its twins the same way.
    const std::vector<db::Row> pairs = db->query(
        QStringLiteral("SELECT o.PlotNumber, (SELECT count(*) FROM tblPlotData AS t WHERE t.ProjectID = 1 AND %1) "
                       "FROM tblPlotData AS o WHERE o.ProjectID = 1")
            .arg(SameKeyJoinSql(*db, QStringLiteral("t.PlotNumber"), QStringLiteral("o.PlotNumber"))));
    for (const db::Row& row : pairs) {
        const auto twins = std::count_if(stored.begin(), stored.end(), [&](const QString& s) { return SameKey(s, row[0].toString()); });
        EXPECT_EQ(row[1].toLongLong(), twins) << shown(row[0].toString());
    }
    // Every lookup of a clean file went through the index on the numbers.
    EXPECT_EQ(test::KeyLookupsNotIndexed(*db, statements.statements()).join("\n").toStdString(), "");
    const QStringList plan = test::PlanLines(*db, QStringLiteral("SELECT 1 FROM tblPlotData AS t, tblPlotData AS o WHERE "
                                                                 "o.ProjectID = 1 AND t.ProjectID = 1 AND %1")
                                                      .arg(SameKeyJoinSql(*db, QStringLiteral("t.PlotNumber"),
                                                                          QStringLiteral("o.PlotNumber"))));
    EXPECT_TRUE(plan.join(" / ").contains("SEARCH t USING COVERING INDEX idx_tblPlotData_Project_PlotNumber (ProjectID=? "
                                          "AND PlotNumber>? AND PlotNumber<?)"))
        << plan.join(" / ").toStdString();
}
