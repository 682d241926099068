// Plot numbers and project names: what the program stores for a key typed
// and what the database takes for a key stored are trimmed and compared
// alike, for every blank a keyboard or a paste can bring.
#include "shell/PlotKeys.h"
#include "support/TestInstall.h"

#include <gtest/gtest.h>

using namespace kalto;

TEST(PlotKeys, TheProgramAndTheDatabaseTrimAndCompareKeysAlike)
{
    test::TestInstall install;
    const db::DatabasePtr db = install.openNewUserDatabase();
    const QString keys[] = {
        QStringLiteral("P1"),          QStringLiteral(" P1"),           QStringLiteral("p1 "),
        QStringLiteral("\tP1\r\n"),    QStringLiteral("\u00a0P1\u3000"), QStringLiteral("P 1"),
        QStringLiteral("\u00fc1 "),    QStringLiteral("\u00dc1"),        QStringLiteral("  "),
    };
    for (const QString& a : keys) {
        SCOPED_TRACE(a.toStdString());
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT ") + KeySql(QStringLiteral("?")), {a}).toString(), TypedKey(a));
        for (const QString& b : keys) {
            const bool sameInTheDatabase =
                db->scalar(QStringLiteral("SELECT ") + SameKeySql(QStringLiteral("?"), QStringLiteral("?")), {a, b})
                    .toInt() == 1;
            EXPECT_EQ(sameInTheDatabase, SameKey(a, b)) << b.toStdString();
        }
    }
    EXPECT_TRUE(SameKey(QStringLiteral(" p1\t"), QStringLiteral("P1")));
    EXPECT_FALSE(SameKey(QStringLiteral("P 1"), QStringLiteral("P1")));
}
