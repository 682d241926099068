/*
 * Runs a helper program as a child process under resource limits and turns its standard output
 * into a ReaderAnswer; the same code also holds the writer the helper answers with. RunReader
 * starts the child, polls it until it ends, is cancelled or breaks a limit, then parses the
 * collected bytes. The outcome starts as Damaged and changes only on a failed start or when exit
 * code and closing line agree, so every other early return reports damage. Writer and parser share
 * one encoding and must change together.
 */
#include "platform/reader/ReaderProcess.h"

#include "platform/db/LongWork.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <linux/close_range.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kalto::reader {

namespace {

QString& programOverride()
{
    static QString path;
    return path;
}

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by a macro, Clang through __has_feature, so both are asked.
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

void setLimit(int resource, rlim_t value)
{
    // Soft and hard limit are equal, so an unprivileged child cannot raise its own limit again.
    const rlimit limit{value, value};
    setrlimit(resource, &limit);
}

// Tabs, line breaks and percent signs are encoded while spaces stay readable: a field "a b<tab>c"
// goes out as "a b%09c", so no field can break the line format.
QByteArray encoded(const QString& field) { return field.toUtf8().toPercentEncoding(" "); }

}  // namespace

ReaderLimits& Limits()
{
    static ReaderLimits limits;
    return limits;
}

QString ReaderProgram()
{
    if (!programOverride().isEmpty()) return programOverride();
    // Beside the running program, installed or in the build folder.
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    return QFileInfo(self).absolutePath() + QStringLiteral("/kalto5-reader");
}

// An empty path brings back the lookup beside the running program.
void SetReaderProgram(const QString& path) { programOverride() = path; }

ReaderAnswer RunReader(const QStringList& arguments, const QString& folder)
{
    ReaderAnswer answer;
    // A copy, so that a change to Limits() while events are processed below does not alter a run
    // under way.
    const ReaderLimits limits = Limits();
    QProcess process;
    process.setProgram(ReaderProgram());
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    // The libraries' complaints are of no use to the user.
    if (!kAddressSanitizer) process.setStandardErrorFile(QProcess::nullDevice());
    else process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process.setStandardInputFile(QProcess::nullDevice());
    // Between fork and exec: only system calls.
    process.setChildProcessModifier([limits] {
        // The address space an AddressSanitizer build reserves is far above
        // any limit: its own RSS limit stands in (below).
        if (!kAddressSanitizer) setLimit(RLIMIT_AS, rlim_t(limits.addressSpace));
        setLimit(RLIMIT_CPU, rlim_t(limits.processorSeconds));
        setLimit(RLIMIT_FSIZE, rlim_t(limits.fileSize));
        setLimit(RLIMIT_CORE, 0);
        // Nothing this program holds open (the user's database) is handed on.
        syscall(SYS_close_range, 3U, ~0U, CLOSE_RANGE_CLOEXEC);
    });
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Its temporary files too go in the one folder it may write to.
    env.insert(QStringLiteral("TMPDIR"), folder);
    env.insert(QStringLiteral("SQLITE_TMPDIR"), folder);
    // The sanitizer counts in MB: the default 1 << 30 bytes shifted by 20 gives 1024. Options
    // already in the variable are kept in front.
    if (kAddressSanitizer)
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   env.value(QStringLiteral("ASAN_OPTIONS")) +
                       QStringLiteral(":hard_rss_limit_mb=%1").arg(limits.addressSpace >> 20));
    process.setProcessEnvironment(env);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted(30000)) {
        answer.outcome = ReaderAnswer::Missing;
        return answer;
    }

    QByteArray output;
    bool stopped = false;
    const QDeadlineTimer deadline(qint64(limits.wallSeconds) * 1000);
    db::LongWork work(1);
    while (!process.waitForFinished(50)) {
        // waitForFinished also returns false for a child that had already ended, for instance
        // while events were processed.
        if (process.state() == QProcess::NotRunning) break;
        try {
            work.ping();
        } catch (const db::DbError&) {
            // Cancelled: the child ends with the read, which leaves nothing.
            process.kill();
            // Waits without a time limit, so the child no longer writes to the folder when the
            // caller gets the exception.
            process.waitForFinished(-1);
            throw;
        }
        // Drained each round, so the size check sees a flood of output early.
        output += process.readAllStandardOutput();
        if (output.size() > limits.answerSize || deadline.hasExpired()) {
            stopped = true;
            process.kill();
            process.waitForFinished(-1);
            break;
        }
        // Timers and queued calls do run here, so other code may be entered before this function
        // returns.
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    // Fetches what arrived after the last round; the size is therefore checked once more.
    output += process.readAllStandardOutput();
    if (stopped || process.exitStatus() != QProcess::NormalExit || output.size() > limits.answerSize) return answer;

    const int code = process.exitCode();
    bool done = false;
    bool refused = false;
    for (const QByteArray& raw : output.split('\n')) {
        if (raw.isEmpty()) continue;
        if (done) return answer;  // nothing after the end
        AnswerLine line;
        // Split first, decoded after: an encoded tab stays inside its field.
        for (const QByteArray& field : raw.split('\t')) line << QString::fromUtf8(QByteArray::fromPercentEncoding(field));
        if (line.front() == u"done" && line.size() == 1) {
            done = true;
        } else if (line.front() == u"refused" && line.size() == 3) {
            bool ok = false;
            answer.refusedNumber = line[1].toInt(&ok);
            // A second refusal or a number that does not parse leaves the outcome Damaged.
            if (!ok || refused) return answer;
            answer.refusedDescription = line[2];
            refused = true;
        } else {
            answer.lines.push_back(std::move(line));
        }
    }
    // Exit 0 without "done" stays Damaged, which catches an answer cut short. Lines may be filled
    // even then, so callers must look at the outcome first.
    if (code == 0 && done && !refused) answer.outcome = ReaderAnswer::Done;
    else if (code == 2 && refused && !done) answer.outcome = ReaderAnswer::Refused;
    return answer;
}

void WriteAnswerLine(const AnswerLine& line)
{
    QByteArray out;
    for (const QString& field : line) {
        if (!out.isEmpty()) out += '\t';
        out += encoded(field);
    }
    out += '\n';
    fwrite(out.constData(), 1, size_t(out.size()), stdout);
    // Standard output to a pipe is buffered in blocks; flushing gets each line out even if the
    // process crashes later.
    fflush(stdout);
}

}  // namespace kalto::reader
