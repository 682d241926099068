#pragma once
// The program on a user database of the test's own, and databases of
// releases 3.0 and 4.2, made from the installation's templates, to import
// through "Import Kalto &3.0" and "Import Kalto &4.2".
#include "Release5Fixture.h"
#include "support/ModalDialog.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPointer>

namespace kalto::test {

inline QVariantList columnValues(db::Database& db, const QString& sql, const QVariantList& params = {})
{
    QVariantList values;
    for (const db::Row& row : db.query(sql, params)) values << row[0];
    return values;
}

class OlderReleaseTest : public Release5Test {
protected:
    // A file of the layout of `templateName`, filled by `fill`.
    QString makeOlder(const QString& templateName, const QString& name, const std::function<void(db::Database&)>& fill)
    {
        const QString file = install.path(name);
        QFile::remove(file);
        EXPECT_TRUE(QFile::copy(install.systemFolder() + templateName, file));
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        const db::DatabasePtr db = db::Database::open(file);
        fill(*db);
        db->close();
        return file;
    }

    // The button of `accessKey` pressed with `script` answering, until the
    // import has ended.
    void pressImport(frmProjectManager* manager, Qt::Key accessKey, ui::TestScript& script)
    {
        const char* name = accessKey == Qt::Key_3 ? "cmdImportK3" : "cmdImportK4";
        QApplication::setActiveWindow(main.get());
        projectList(manager)->setFocus(Qt::OtherFocusReason);
        // The import may close the manager: then it has ended too.
        const QPointer<frmProjectManager> alive(manager);
        QTest::keyClick(projectList(manager), accessKey, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return script.pendingAnswers() == 0 && (!alive || button(alive, name)->isEnabled()); }, kalto::test::kStateBoundMs))
            << "the import did not take every answer";
        EXPECT_EQ(script.failures(), 0) << "a box came without a scripted answer";
    }

    // The notice answered, `file` chosen, then `answers` for what follows.
    std::vector<ui::ShownBox> importOlder(frmProjectManager* manager, Qt::Key accessKey, const QString& file,
                                          std::initializer_list<int> answers = {})
    {
        ui::TestScript script;
        script.answerMsgBox(ui::vbOK).answerFile(file);
        for (int a : answers) script.answerMsgBox(a);
        pressImport(manager, accessKey, script);
        return messages(script);
    }
};

}  // namespace kalto::test
