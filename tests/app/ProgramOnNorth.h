#pragma once
// The program on a database of project North with its plot N1, every
// validation switch on: the fixture of the tests of ending the program.
#include "projects/ManagerFixture.h"
#include "projects/ProjectRows.h"
#include "shell/ValidationSwitches.h"

#include <QApplication>

namespace kalto::test {

// The child process of a test reads its database's path from here.
inline const char* const kChildDatabase = "KALTO5_ENDING_STATE_DATABASE";

class ProgramOnNorth : public ProgramOnDatabase {
protected:
    void SetUp() override
    {
        ProgramOnDatabase::SetUp();
        if (qEnvironmentVariableIsSet(kChildDatabase)) {
            path = qEnvironmentVariable(kChildDatabase);
            return;
        }
        path = install.newUserDatabase(QStringLiteral("ending.mdb"));
        const db::DatabasePtr db = db::Database::open(path);
        const qint64 project = addProject(*db, QStringLiteral("North"));
        addPlot(*db, project, QStringLiteral("N1"), false);
        for (const QString& key : ValidationFormKeys(0))
            db->execute(QStringLiteral("INSERT INTO tblValidation (ProjectID, Form, Status) VALUES (?, ?, 1)"),
                        {project, key});
    }

    // The program on North, a switch changed in this session (to be saved
    // at the end).
    void openNorth()
    {
        frmProjectManager* manager = startOnDatabase();
        ASSERT_NE(manager, nullptr);
        manager->openProject(listed(manager).indexOf(QStringLiteral("North")));
        ASSERT_NE(gCurrentProjectID, 0);
        QApplication::setActiveWindow(main.get());
        ASSERT_TRUE(kalto::test::activateWindow(main.get()));
        registry::RegistryWrite(registry::kValidationKey, QStringLiteral("Wildlife"), QStringLiteral("0"),
                                registry::kRegSz);
    }

    QString valueAfter(const char* query) const
    {
        return db::Database::open(path)->scalar(QString::fromLatin1(query)).toString();
    }
};

}  // namespace kalto::test
