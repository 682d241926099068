// The reader program: reads one file of another program through a library
// that cannot be trusted with a damaged file, converts it into a SQLite file
// and exits (platform/reader/ReaderProcess.h has the why and the answer's
// form). The program that starts it sets its limits; the reader itself
// gives up writing anywhere but its working folder where the kernel lets it.
//
//   kalto5-reader jet <file> <target>   a file of the older releases' engine
//   kalto5-reader xls <file> <target>   an .xls workbook

#include "platform/db/DbError.h"
#include "platform/db/JetFile.h"
#include "platform/reader/ReaderProcess.h"
#include "platform/workbook/IsolatedXls.h"
#include "platform/workbook/Workbook.h"

#include <QCoreApplication>
#include <QDir>

#include <linux/landlock.h>
#include <new>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

using kalto::reader::WriteAnswerLine;

// Writes, removals and new files only beneath `folder`; reading stays free.
void keepWritesIn(const QString& folder)
{
    const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    if (abi < 1) return;  // a kernel without it: the limits still hold
    __u64 writes = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR | LANDLOCK_ACCESS_FS_REMOVE_FILE |
                   LANDLOCK_ACCESS_FS_MAKE_CHAR | LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                   LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO | LANDLOCK_ACCESS_FS_MAKE_BLOCK |
                   LANDLOCK_ACCESS_FS_MAKE_SYM;
#ifdef LANDLOCK_ACCESS_FS_REFER
    if (abi >= 2) writes |= LANDLOCK_ACCESS_FS_REFER;
#endif
#ifdef LANDLOCK_ACCESS_FS_TRUNCATE
    if (abi >= 3) writes |= LANDLOCK_ACCESS_FS_TRUNCATE;
#endif
    landlock_ruleset_attr ruleset{};
    ruleset.handled_access_fs = writes;
    const int rulesetFd = int(syscall(SYS_landlock_create_ruleset, &ruleset, sizeof ruleset, 0));
    if (rulesetFd < 0) return;
    const int folderFd = open(QFile::encodeName(folder).constData(), O_PATH | O_CLOEXEC);
    if (folderFd >= 0) {
        landlock_path_beneath_attr beneath{};
        beneath.allowed_access = writes;
        beneath.parent_fd = folderFd;
        if (syscall(SYS_landlock_add_rule, rulesetFd, LANDLOCK_RULE_PATH_BENEATH, &beneath, 0) == 0 &&
            prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0)
            syscall(SYS_landlock_restrict_self, rulesetFd, 0);
        close(folderFd);
    }
    close(rulesetFd);
}

int readJet(const QString& file, const QString& target)
{
    kalto::db::JetFile jet(file);
    for (const QString& table : jet.tableNames()) WriteAnswerLine({QStringLiteral("table"), table});
    const kalto::db::JetValuesEmptied emptied = jet.copyTo(target);
    for (const auto& [table, count] : emptied)
        WriteAnswerLine({QStringLiteral("emptied"), table, QString::number(count)});
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4) {
        fprintf(stderr, "usage: kalto5-reader jet|xls <file> <target>\n");
        return 64;
    }
    keepWritesIn(QDir::currentPath());
    const QString& mode = args[1];
    try {
        if (mode == u"jet") readJet(args[2], args[3]);
        else if (mode == u"xls") kalto::workbook::ConvertXls(args[2], args[3]);
        else return 64;
    } catch (const kalto::db::DbError& e) {
        WriteAnswerLine({QStringLiteral("refused"), QString::number(e.number()), e.description()});
        return 2;
    } catch (const kalto::workbook::WorkbookError& e) {
        WriteAnswerLine({QStringLiteral("refused"), QStringLiteral("0"), e.reason()});
        return 2;
    } catch (const std::bad_alloc&) {
        return 3;
    }
    WriteAnswerLine({QStringLiteral("done")});
    return 0;
}
