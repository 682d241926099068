// A field catalogue copied by an earlier build is brought to the template's:
// dates typed Date/Time, the habitat plot columns filed apart from the
// wildlife tree columns.
#include "shell/UserDatabase.h"
#include "support/TestInstall.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace kalto;

namespace {

QByteArray hashOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256) : QByteArray();
}

QStringList catalogue(db::Database& db)
{
    QStringList rows;
    for (const db::Row& r : db.query("SELECT Form, Field, \"Type\" FROM tmpObjectDefinition WHERE \"Table\" = 'tblPlotData' "
                                     "AND (Form LIKE 'Wildl%' OR Field LIKE '%Date') ORDER BY Field"))
        rows << r[0].toString() + " " + r[1].toString() + " " + r[2].toString();
    return rows;
}

}  // namespace

TEST(FieldCatalogue, EarlierCopiesGetTheDateTypesAndTheHabitatGroup)
{
    test::TestInstall install;
    const QString path = install.newUserDatabase();
    QStringList shipped;
    {
        const db::DatabasePtr templ = db::Database::open(install.templatePath());
        shipped = catalogue(*templ);
    }
    EXPECT_EQ(shipped.filter("Date/Time").size(), 4) << shipped.join("\n").toStdString();
    EXPECT_EQ(shipped.filter(QRegularExpression("^Wildlfe ")).size(), 8) << shipped.join("\n").toStdString();
    EXPECT_EQ(shipped.filter(QRegularExpression("^Wildlife WildlifeTree")).size(), 9);

    const db::DatabasePtr db = db::Database::open(path);
    // As earlier builds copied it.
    db->execute("UPDATE tmpObjectDefinition SET \"Type\" = 'Text' WHERE \"Type\" = 'Date/Time'");
    db->execute("UPDATE tmpObjectDefinition SET Form = 'Wildlife' WHERE Form = 'Wildlfe'");
    ASSERT_NE(catalogue(*db), shipped);
    ASSERT_TRUE(BringToCurrentLayout(*db));
    EXPECT_EQ(catalogue(*db), shipped);

    // A catalogue that has them already is not written.
    const QByteArray before = hashOf(path);
    ASSERT_TRUE(BringToCurrentLayout(*db));
    EXPECT_EQ(hashOf(path), before);
}
