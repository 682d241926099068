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

// Not a list of the characters that show nothing but their class: every
// default-ignorable character (variation selectors, the combining grapheme
// joiner, the fillers, tags, ...) goes wherever it stands, and every blank
// between characters reads as a plain space.
TEST(PlotKeys, EveryCharacterThatShowsNothingGoesAndEveryBlankInsideIsASpace)
{
    // The ends and a character inside each range of the class.
    const char32_t ignorable[] = {0x00AD, 0x034F, 0x061C, 0x115F, 0x1160, 0x17B4, 0x17B5, 0x180B, 0x180F, 0x200B,
                                  0x200F, 0x202A, 0x202E, 0x2060, 0x2065, 0x206F, 0x3164, 0xFE00, 0xFE0F, 0xFEFF,
                                  0xFFA0, 0xFFF0, 0xFFF8, 0x1BCA0, 0x1BCA3, 0x1D173, 0x1D17A, 0xE0000, 0xE0001,
                                  0xE007F, 0xE0100, 0xE01EF, 0xE0FFF};
    for (const char32_t c : ignorable) {
        const QString x = QString::fromUcs4(&c, 1);
        SCOPED_TRACE(shown(x));
        for (const QString& typed : {u("Q") + x + u("1"), u("Q1") + x, x + u("Q1"), u("Gam") + x + u("ma")})
            EXPECT_EQ(shown(TypedKey(typed)), shown(TypedKey(typed).startsWith(u'G') ? u("Gamma") : u("Q1")));
    }
    // Blanks between characters: every space separator, and a tab.
    const char32_t blanks[] = {0x0009, 0x00A0, 0x1680, 0x2000, 0x2001, 0x2002, 0x2005, 0x2009, 0x200A, 0x202F, 0x205F,
                               0x3000};
    for (const char32_t c : blanks) {
        const QString x = QString::fromUcs4(&c, 1);
        SCOPED_TRACE(shown(x));
        EXPECT_EQ(shown(TypedKey(u("P") + x + u("1"))), "P 1");
        EXPECT_TRUE(SameKey(u("P") + x + u("1"), u("p 1")));
        EXPECT_EQ(shown(TypedKey(x + u("P") + x + x + u("1") + x)), "P  1");
    }
    // What shows stays: marks that combine, letters, a visible format
    // character's neighbours.
    EXPECT_EQ(shown(TypedKey(u("A\u034F\u0308"))), shown(u("\u00C4")));
    EXPECT_FALSE(SameKey(u("Q1"), u("Q\u03081")));
    EXPECT_FALSE(SameKey(u("P 1"), u("P  1")));
}

// Every control character but the blanks shows nothing and goes, as a
// paste brings them; a character that draws as an empty space is a blank.
// A key of nothing else has no number.
TEST(PlotKeys, ControlCharactersGoAndCharactersDrawnBlankAreSpaces)
{
    std::vector<char32_t> controls;
    for (char32_t c = 0x01; c <= 0x1F; ++c)
        if (c < 0x09 || c > 0x0D)
            controls.push_back(c);
    for (char32_t c = 0x7F; c <= 0x9F; ++c)
        if (c != 0x85)
            controls.push_back(c);
    for (const char32_t c : controls) {
        const QString x = QString::fromUcs4(&c, 1);
        SCOPED_TRACE(shown(x));
        for (const QString& typed : {u("P") + x + u("1"), x + u("P1"), u("P1") + x, u(" P") + x + x + u("1 ")})
            EXPECT_EQ(shown(TypedKey(typed)), "P1");
        EXPECT_EQ(shown(TypedKey(u("Gam") + x + u("ma"))), "Gamma");
        EXPECT_TRUE(SameKey(u("p") + x + u("1"), u("P1")));
        EXPECT_EQ(shown(TypedKey(x + x)), "");
        EXPECT_EQ(shown(TypedKey(u("A") + x + u("\u03081"))), shown(u("\u00C41")));
    }
    // The blanks a line holds stay blanks; the next-line control too.
    EXPECT_EQ(shown(TypedKey(u("P\t1"))), "P 1");
    EXPECT_EQ(shown(TypedKey(u("P\u00851"))), "P 1");
    const char32_t drawnBlank[] = {0x2800, 0x1D159};
    for (const char32_t c : drawnBlank) {
        const QString x = QString::fromUcs4(&c, 1);
        SCOPED_TRACE(shown(x));
        EXPECT_EQ(shown(TypedKey(u("P") + x + u("1"))), "P 1");
        EXPECT_EQ(shown(TypedKey(u("Gam") + x + u("ma"))), "Gam ma");
        EXPECT_TRUE(SameKey(u("p") + x + u("1"), u("P 1")));
        EXPECT_FALSE(SameKey(u("P") + x + u("1"), u("P1")));
        EXPECT_EQ(shown(TypedKey(x + u("P1") + x)), "P1");
        EXPECT_EQ(shown(TypedKey(x)), "");
    }
    // Fillers show nothing, whether Unicode counts them ignorable or not.
    EXPECT_EQ(shown(TypedKey(u("P\U00016FE41"))), "P1");
    // The database reads a stored key alike, through its short way for keys
    // of ASCII too.
    test::TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    for (const QString& stored : {u("P\u00011"), u("\u007FP1"), u("p1\u001F"), u("P") + QChar(0) + u("1"), u("P\u28001"),
                                  u(" P\u009F1\t")}) {
        SCOPED_TRACE(shown(stored));
        const std::vector<db::Row> rows = db->query(QStringLiteral("SELECT %1, %2, %3 = 1")
                                                        .arg(RowKeySql(*db, QStringLiteral("?1")),
                                                             FoldedKeySql(*db, QStringLiteral("?1")),
                                                             SameKeyJoinSql(*db, RowKeySql(*db, QStringLiteral("?1")), QStringLiteral("?2"))),
                                                    {stored, u("P1")});
        EXPECT_EQ(shown(rows[0][0].toString()), shown(TypedKey(stored)));
        EXPECT_EQ(shown(rows[0][1].toString()), shown(FoldedKey(stored)));
        EXPECT_EQ(rows[0][2].toInt() == 1, SameKey(stored, u("P1")));
    }
}

// A key that composing its characters lengthens past the most a column
// holds is refused with words that say so.
TEST(PlotKeys, AKeyLongerOnceComposedIsSaidToBe)
{
    const QString shin = QString(8, QChar(0xFB2A));  // each is two characters once composed
    ASSERT_EQ(TypedKey(shin).size(), 16);
    const struct {
        QString typed;
        QString words;
    } cases[] = {
        {shin, "Plot numbers can be at most 15 characters. Once its characters are composed, as it is stored, this one "
               "is 16 characters long."},
        {QString(16, u'P'), "Plot numbers can be at most 15 characters."},
        {u(" ") + QString(15, u'P') + u("\u200B "), ""},
        {QString(7, QChar(0xFB2A)), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(shown(c.typed));
        EXPECT_EQ(KeyTooLongWords(c.typed, 15, QStringLiteral("Plot numbers")).toStdString(), c.words.toStdString());
    }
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
        if (n < 0x10000 || (n >= 0xE0000 && n <= 0xE0FFF) || QChar::category(n) == QChar::Other_Format ||
            QChar::toCaseFolded(n) != n)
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
        if (TypedKey(stored) != stored || TypedKey(TypedKey(around)) != TypedKey(around))
            ADD_FAILURE() << shown(c) << " is stored otherwise when stored again";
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

// Keys stored as typed, and twins an older file keeps stored otherwise,
// looked up every way the program looks them up: the lookup finds exactly
// the stored keys that are one with the key typed, through the index on
// project and number for a key of ASCII, whether the connection keeps the
// keys stored otherwise or there are too many of them to keep.
TEST(PlotKeys, ALookupFindsExactlyTheKeysThatAreOne)
{
    test::TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('P', 0), ('Q', 0), ('R', 0)");
    // Keys made of pieces that are alike or nearly: letters of both cases
    // within and beyond ASCII, a composed letter and its parts, a long s,
    // the Kelvin sign, blanks of several kinds and characters that show
    // nothing.
    const QStringList pieces = {"a", "A", "s", "S", "\u017F", "k", "\u212A", "\u00E4", "\u00C4", "A\u0308", "1", " ",
                                "\u00A0", "\u200B", "\u00AD", "\uFE0F", "\u0394", "\u03B4"};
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
    int n = 0;
    db::Transaction fill(*db);
    for (const QString& key : typed) {
        const QString clean = TypedKey(key);
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (1, ?)", {clean});
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (2, ?)", {clean + u'x'});
        stored.push_back(clean);
        // Every third a twin stored as an earlier build stored it.
        if (++n % 3 == 0 && key != clean && !TypedKey(key).isEmpty()) {
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (1, ?)", {key});
            stored.push_back(key);
        }
    }
    fill.commit();
    const auto lookUpAll = [&](const char* how, bool asciiOnly) {
        int wrong = 0;
        for (const QString& key : typed) {
            if (asciiOnly && !std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() < 0x80; }))
                continue;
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
                ADD_FAILURE() << how << ": " << shown(key) << " found " << found.size() << " of " << expected.size();
        }
        EXPECT_EQ(wrong, 0) << how;
    };
    // The keys stored otherwise, read at the first lookup and kept.
    NoteStoredKeys(*db, false);
    lookUpAll("kept", false);
    EXPECT_FALSE(StoredKeysClean(*db));
    {
        const test::StatementLog statements(*db);
        lookUpAll("kept, of ASCII", true);
        EXPECT_EQ(test::KeyLookupsNotIndexed(*db, statements.statements()).join("\n").toStdString(), "");
    }
    // More stored otherwise than a connection keeps: each key of the
    // project is compared.
    {
        db::Transaction many(*db);
        for (int i = 0; i <= 10000; ++i)
            db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (3, ?)", {QStringLiteral("Z%1 ").arg(i)});
        many.commit();
    }
    NoteStoredKeys(*db, false);
    lookUpAll("too many to keep", false);

    // Row by row over a file whose keys are all clean: each stored key finds
    // its twins through the index alone.
    db->execute("DELETE FROM tblPlotData WHERE PlotNumber <> " + RowKeySql(*db, "PlotNumber"));
    stored.erase(std::remove_if(stored.begin(), stored.end(), [](const QString& s) { return TypedKey(s) != s; }),
                 stored.end());
    NoteStoredKeys(*db, false);
    EXPECT_TRUE(StoredKeysClean(*db));
    const std::vector<db::Row> pairs = db->query(
        QStringLiteral("SELECT o.PlotNumber, (SELECT count(*) FROM tblPlotData AS t WHERE t.ProjectID = 1 AND %1) "
                       "FROM tblPlotData AS o WHERE o.ProjectID = 1")
            .arg(SameKeyJoinSql(*db, QStringLiteral("t.PlotNumber"), QStringLiteral("o.PlotNumber"))));
    for (const db::Row& row : pairs) {
        const auto twins = std::count_if(stored.begin(), stored.end(), [&](const QString& s) { return SameKey(s, row[0].toString()); });
        EXPECT_EQ(row[1].toLongLong(), twins) << shown(row[0].toString());
    }
    const QStringList plan = test::PlanLines(*db, QStringLiteral("SELECT 1 FROM tblPlotData AS t, tblPlotData AS o WHERE "
                                                                 "o.ProjectID = 1 AND t.ProjectID = 1 AND %1")
                                                      .arg(SameKeyJoinSql(*db, QStringLiteral("t.PlotNumber"),
                                                                          QStringLiteral("o.PlotNumber"))));
    EXPECT_TRUE(plan.join(" / ").contains("SEARCH t USING COVERING INDEX idx_tblPlotData_Project_PlotNumber (ProjectID=? "
                                          "AND PlotNumber>? AND PlotNumber<?)"))
        << plan.join(" / ").toStdString();
}

// Plots of two projects paired by their numbers, twins stored otherwise
// among them: every pair once, as SameKey pairs them, whether the file
// keeps numbers stored otherwise or not.
TEST(PlotKeys, PlotsOfTwoProjectsArePairedByEveryNumberTheyShare)
{
    test::TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    db->execute("INSERT INTO tblProjectManager (ProjectName, ProjectType) VALUES ('A', 0), ('B', 0)");
    const std::vector<std::pair<int, QString>> plots = {
        {1, u("K1")},    {1, u("k\u200B1")}, {1, u("P1 ")},      {1, u("\u00C42")}, {1, u("Z9")}, {1, u("\u00E42\uFE0F")},
        {2, u("K1")},    {2, u(" k1")},      {2, u("p1")},       {2, u("\u00E42")}, {2, u("Y9")}, {2, u("P\u00A01")},
    };
    std::vector<qint64> ids;
    for (const auto& [project, number] : plots) {
        db->execute("INSERT INTO tblPlotData (ProjectID, PlotNumber) VALUES (?, ?)", {project, number});
        ids.push_back(db->lastInsertId());
    }
    for (const bool clean : {false, true}) {
        if (clean) {
            db->execute("DELETE FROM tblPlotData WHERE PlotNumber <> " + RowKeySql(*db, "PlotNumber"));
        }
        NoteStoredKeys(*db, false);
        std::multiset<std::pair<qint64, qint64>> found, expected;
        for (const db::Row& row : db->query(PlotPairsOfOneNumberSql(*db, "1", "2")))
            found.insert({row[0].toLongLong(), row[1].toLongLong()});
        for (const db::Row& a : db->query("SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = 1"))
            for (const db::Row& b : db->query("SELECT PlotID, PlotNumber FROM tblPlotData WHERE ProjectID = 2"))
                if (SameKey(a[1].toString(), b[1].toString()))
                    expected.insert({a[0].toLongLong(), b[0].toLongLong()});
        EXPECT_EQ(found, expected) << (clean ? "clean" : "twins kept");
        EXPECT_EQ(expected.size(), clean ? 2u : 7u);
    }
}
