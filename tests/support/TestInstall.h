#pragma once
// A throw-away installation for tests: the built system and template
// databases copied into a temporary folder, the system database attached to
// every database the test opens.
#include "platform/db/Database.h"

#include <QString>
#include <QTemporaryDir>

namespace kalto::test {

class TestInstall {
public:
    TestInstall();
    ~TestInstall();
    // The install folder, ending with "/".
    QString folder() const;
    QString systemFolder() const { return folder() + QStringLiteral("system/"); }
    QString systemDatabasePath() const { return systemFolder() + QStringLiteral("system.mdb"); }
    QString templatePath() const { return systemFolder() + QStringLiteral("template.mdb"); }
    // A fresh user database copied from the template.
    QString newUserDatabase(const QString& name = QStringLiteral("user.mdb")) const;
    db::DatabasePtr openNewUserDatabase(const QString& name = QStringLiteral("user.mdb")) const;
    QString path(const QString& relative) const { return folder() + relative; }

private:
    QTemporaryDir m_dir;
};

}  // namespace kalto::test
