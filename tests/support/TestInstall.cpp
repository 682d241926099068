#include "support/TestInstall.h"

#include <QDir>
#include <QFile>
#include <stdexcept>

namespace kalto::test {

TestInstall::TestInstall()
{
    if (!m_dir.isValid()) throw std::runtime_error("no temporary folder");
    QDir().mkpath(systemFolder());
    const QDir source(QStringLiteral(KALTO5_SYSTEM_DIR));
    for (const QString& name : source.entryList(QDir::Files)) {
        if (!QFile::copy(source.filePath(name), systemFolder() + name))
            throw std::runtime_error("cannot copy the installation files");
    }
    db::Database::setSystemDatabasePath(systemDatabasePath());
}

TestInstall::~TestInstall() { db::Database::setSystemDatabasePath(QString()); }

QString TestInstall::folder() const { return m_dir.path() + QLatin1Char('/'); }

QString TestInstall::newUserDatabase(const QString& name) const
{
    const QString target = folder() + name;
    QFile::remove(target);
    if (!QFile::copy(templatePath(), target)) throw std::runtime_error("cannot copy the template");
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

db::DatabasePtr TestInstall::openNewUserDatabase(const QString& name) const
{
    return db::Database::open(newUserDatabase(name));
}

}  // namespace kalto::test
