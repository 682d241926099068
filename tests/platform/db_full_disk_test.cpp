// A change to a database that the disk has no room for is refused in words
// that name the file and the disk it lies on, not only that a disk is full.
#include "platform/db/Database.h"
#include "platform/ui/Errors.h"
#include "support/SmallDisk.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using namespace kalto;
using namespace kalto::db;

TEST(FullDisk, AChangeTheDiskHasNoRoomForNamesTheFileAndTheDisk)
{
    test::SmallDisk disk(256 * 1024);
    if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
    const QString path = disk.filePath(QStringLiteral("season.mdb"));
    const DatabasePtr db = Database::open(path, true);
    db->execute(QStringLiteral("CREATE TABLE notes (text TEXT)"));
    std::optional<DbError> refused;
    for (int i = 0; i < 1000 && !refused; ++i) {
        try {
            db->execute(QStringLiteral("INSERT INTO notes VALUES (printf('%.*c', 20000, 'n'))"));
        } catch (const DbError& e) {
            refused = e;
        }
    }
    ASSERT_TRUE(refused) << "the disk took every change";
    EXPECT_EQ(refused->number(), errDiskFull);
    EXPECT_EQ(ui::DbErrorMessage(*refused, QStringLiteral("The plot could not be saved.")).toStdString(),
              QStringLiteral("The plot could not be saved.\n\nThe database %1 could not be written: there is not enough "
                             "space left on the disk that holds its folder %2.")
                  .arg(path, QDir::cleanPath(disk.path()))
                  .toStdString());
    db->close();
}
