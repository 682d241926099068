// Plot numbers and project names: what the program stores for a key typed
// and what the database takes for a key stored are trimmed and compared
// alike, for every blank and format character a keyboard or a paste can
// bring.
#include "shell/PlotKeys.h"
#include "support/TestInstall.h"

#include <gtest/gtest.h>

#include <set>

using namespace kalto;

TEST(PlotKeys, TheProgramAndTheDatabaseTrimAndCompareKeysAlike)
{
    test::TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    const QString keys[] = {
        QStringLiteral("P1"),          QStringLiteral(" P1"),           QStringLiteral("p1 "),
        QStringLiteral("\tP1\r\n"),    QStringLiteral("\u00a0P1\u3000"), QStringLiteral("P 1"),
        QStringLiteral("\u00fc1 "),    QStringLiteral("\u00dc1"),        QStringLiteral("  "),
        QStringLiteral("P1\u200b"),    QStringLiteral("\ufeffp1"),       QStringLiteral("\u2060 P1\u200c\u200d"),
        QStringLiteral("\u200b"),      QStringLiteral("P\u200b1"),       QStringLiteral("\u200b\u00a0\ufeff"),
    };
    for (const QString& a : keys) {
        SCOPED_TRACE(a.toStdString());
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT ") + KeySql(QStringLiteral("?")), {a}).toString(), TypedKey(a));
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT ") + RowKeySql(*db, QStringLiteral("?")), {a}).toString(), TypedKey(a));
        for (const QString& b : keys) {
            // A stored key as the program stores it, against a key as typed.
            const bool sameInTheDatabase =
                db->scalar(QStringLiteral("SELECT ") + SameKeySql(KeySql(QStringLiteral("?")), QStringLiteral("?")), {a, b})
                    .toInt() == 1;
            EXPECT_EQ(sameInTheDatabase, SameKey(a, b)) << b.toStdString();
        }
    }
    EXPECT_TRUE(SameKey(QStringLiteral(" p1\t"), QStringLiteral("P1")));
    EXPECT_TRUE(SameKey(QStringLiteral("P1\u200b"), QStringLiteral("\ufeffp1\u2060")));
    EXPECT_FALSE(SameKey(QStringLiteral("P 1"), QStringLiteral("P1")));
    EXPECT_FALSE(SameKey(QStringLiteral("P\u200b1"), QStringLiteral("P1")));
    EXPECT_EQ(TypedKey(QStringLiteral("\u200b \u200dP\u200b1\u00a0\u2060\ufeff")), QStringLiteral("P\u200b1"));
}

// Every character of the basic plane: the database drops at the ends of a
// key exactly those the program drops, whichever way it computes the key.
TEST(PlotKeys, TheProgramAndTheDatabaseDropTheSameCharacters)
{
    test::TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    std::set<int> inTheDatabase, rowByRow, inTheProgram;
    const QString around = QStringLiteral("char(n) || 'x' || char(n)");
    db->forEachRow(QStringLiteral("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 65535) "
                                  "SELECT n, %1 = 'x', %2 = 'x' FROM c WHERE n < 55296 OR n > 57343")
                       .arg(KeySql(around), RowKeySql(*db, around)),
                   {}, [&](const db::Row& row) {
                       if (row[1].toInt() == 1)
                           inTheDatabase.insert(row[0].toInt());
                       if (row[2].toInt() == 1)
                           rowByRow.insert(row[0].toInt());
                   });
    for (int n = 1; n <= 65535; ++n) {
        if (n >= 0xD800 && n <= 0xDFFF)
            continue;  // halves of a pair, no characters of their own
        const QString c{QChar(char16_t(n))};
        if (TypedKey(c + u'x' + c) == u"x")
            inTheProgram.insert(n);
    }
    EXPECT_EQ(inTheDatabase, inTheProgram);
    EXPECT_EQ(rowByRow, inTheProgram);
    // What is kept of a stored key is kept byte for byte, even bytes that
    // are no UTF-8.
    const struct {
        const char* stored;
        const char* kept;
    } bytes[] = {{"2050318020", "503180"}, {"5031FF", "5031FF"}, {"E2808B50318020E2808B", "503180"}};
    for (const auto& b : bytes) {
        SCOPED_TRACE(b.stored);
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT hex(%1)")
                                 .arg(RowKeySql(*db, QStringLiteral("CAST(X'%1' AS TEXT)").arg(QLatin1String(b.stored)))))
                      .toString(),
                  QLatin1String(b.kept));
    }
    for (const int format : {0x200B, 0x200C, 0x200D, 0x2060, 0xFEFF, 0x20, 0xA0, 0x3000})
        EXPECT_TRUE(inTheProgram.count(format)) << std::hex << format;
    EXPECT_EQ(inTheProgram.count(0x200E), 0u) << "a mark of writing direction is kept";
    EXPECT_EQ(inTheProgram.count('x'), 0u);
}
