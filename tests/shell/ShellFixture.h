#pragma once
// A fresh installation, registry file and lock file for each test of the
// main window, with the process-wide state cleared before and after.
#include "platform/db/Database.h"
#include "support/Deadline.h"
#include "support/ModalDialog.h"
#include "platform/registry/Registry.h"
#include "platform/ui/Ui.h"
#include "shell/Compaction.h"
#include "shell/Globals.h"
#include "shell/MdiForm.h"
#include "app/Startup.h"
#include "support/TestInstall.h"
#include "support/ValidationToolCloser.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QTest>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <vector>

namespace kalto::test {

inline void ResetShellState()
{
    ForgetCurrentProject();
    gUserDatabase.reset();
    gUserDatabasePath.clear();
    gSystemDatabase.reset();
    gSystemDatabasePath.clear();
    gInstallFolder.clear();
    gDatabaseRefused = false;
    gStatusText.clear();
    gProjectManagerHook = {};
    gSaveValidationSettingsHook = {};
    gCompactionProgressHook = {};
    gCompactionPhaseHook = {};
    // Start-up tells what the settings file cannot take; nothing else does.
    registry::SetStoreFailureHook({});
    ClearProgramEnding();
}

// A file's whole content, or "<missing>" when it cannot be read.
inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A file of that content made, or replaced; false when it cannot be.
inline bool writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

inline QByteArray fileHash(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// The hash of what a database file holds but for the clean mark the
// program keeps in it (CleanMark.h): every definition, and every row of
// every other table, in rowid order.
inline QByteArray contentHash(const QString& path)
{
    sqlite3* db = nullptr;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    const auto each = [&](const QByteArray& sql, const std::function<void(sqlite3_stmt*)>& row) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            hash.addData(QByteArrayView("<unreadable>"));
            return;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) row(stmt);
        sqlite3_finalize(stmt);
    };
    const auto addRow = [&](sqlite3_stmt* stmt) {
        for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
            const int type = sqlite3_column_type(stmt, i);
            const auto* data = static_cast<const char*>(sqlite3_column_blob(stmt, i));
            const QByteArray value = QByteArray::number(type) + ':' + QByteArray(data, sqlite3_column_bytes(stmt, i));
            hash.addData(QByteArray::number(value.size()) + ':' + value);
        }
        hash.addData(QByteArrayView("\n"));
    };
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {};
    }
    each("SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name", addRow);
    QList<QByteArray> tables;
    each("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN ('UsysCleanMark', 'UsysKeptKeys') ORDER BY name",
         [&](sqlite3_stmt* stmt) { tables << QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))); });
    for (const QByteArray& table : tables) {
        hash.addData(table);
        each("SELECT * FROM \"" + QByteArray(table).replace('"', "\"\"") + "\" ORDER BY rowid", addRow);
    }
    sqlite3_close(db);
    return hash.result();
}

// Open Database through the File menu, answering its file dialog with `path`
// and `messages` message boxes with OK; the message boxes shown. The command
// is bounded: one that never returns ends the test process, saying so.
inline std::vector<ui::ShownBox> openThroughTheMenu(MdiForm& w, const QString& path, int messages)
{
    ui::TestScript script;
    script.answerFile(path);
    for (int i = 0; i < messages; ++i) script.answerMsgBox(ui::vbOK);
    {
        const Deadline bound("Open Database of " + path.toStdString(), kStateBoundMs);
        w.mnuOpenDatabase()->trigger();
    }
    EXPECT_EQ(script.failures(), 0) << "a box shown without its answer, opening " << path.toStdString();
    std::vector<ui::ShownBox> shown;
    for (const ui::ShownBox& box : script.shown())
        if (box.kind == ui::BoxKind::Message) shown.push_back(box);
    return shown;
}

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        previousRegistry = qgetenv("KALTO5_REGISTRY");
        qputenv("KALTO5_REGISTRY", dir.filePath(QStringLiteral("registry.ini")).toUtf8());
        registry::RegistryCreateKey(registry::kKaltoKey);
        registry::RegistryCreateKey(registry::kValidationKey);
        registry::RegistryWrite(registry::kKaltoKey, QStringLiteral("Location"), install.folder(), registry::kRegSz);
        options.lockPath = dir.filePath(QStringLiteral("kalto5.lock"));
        ResetShellState();
        gProjectManagerHook = [this](ProjectManagerRequest r) { managerRequests.push_back(r); };
    }

    void TearDown() override
    {
        main.reset();
        ResetShellState();
        qputenv("KALTO5_REGISTRY", previousRegistry);
    }

    // The program started as a user starts it; no box may appear.
    MdiForm& start()
    {
        ui::TestScript script;
        main = StartProgram(options);
        EXPECT_TRUE(main) << "start-up failed";
        EXPECT_TRUE(script.shown().empty());
        if (!main) throw std::runtime_error("start-up failed");
        // Record what the main window asks of the project manager, and let
        // the real project manager answer too.
        auto real = gProjectManagerHook;
        gProjectManagerHook = [this, real](ProjectManagerRequest r) {
            managerRequests.push_back(r);
            if (real) real(r);
        };
        return *main;
    }

    // Runs the start-up timer's one tick.
    void letTimerRun()
    {
        (void)QTest::qWaitFor([this] { return !main->Timer1()->isActive(); }, kalto::test::kStateBoundMs);
    }

    QString startupValue() const { return registry::RegistryRead(registry::kKaltoKey, QStringLiteral("Startup")); }

    test::TestInstall install;
    QTemporaryDir dir;
    QByteArray previousRegistry;
    StartupOptions options;
    std::vector<ProjectManagerRequest> managerRequests;
    // The validation tool that opening or creating a project shows.
    ValidationToolCloser validationTool;
    std::unique_ptr<MdiForm> main;
};

}  // namespace kalto::test
