// The card files' line reader on a file that is one huge line (what a
// wrong file chosen in the card dialog may be), beside the least plain
// reading needs to find that line's end: 64 KB blocks read and scanned
// once for a line end with memchr. Each figure is the median of the
// repetitions; the peak memory is the reading process's own (each
// repetition reads in a child process of its own, so that one run's peak
// does not hide another's).
//
//   bench_card_lines [megabytes] [repetitions]
#include "exchange/siteindex/FixedColumns.h"
#include "BenchTiming.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace kalto;

namespace {

struct Run {
    bench::Time time;
    long peakKb = 0;
};

// Runs `work` in a child process: its time and its peak resident memory.
Run inChild(void (*work)(const char*), const char* path)
{
    int fds[2];
    if (pipe(fds) != 0)
        bench::die(nullptr, "pipe");
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        Run run;
        run.time = bench::seconds([&] { work(path); });
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        run.peakKb = usage.ru_maxrss;
        if (write(fds[1], &run, sizeof run) != ssize_t(sizeof run))
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Run run;
    if (read(fds[0], &run, sizeof run) != ssize_t(sizeof run))
        bench::die(nullptr, "read the child's figures");
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return run;
}

void throughLineReader(const char* path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly))
        bench::die(nullptr, "open the file");
    exchange::LineReader reader(file);
    QByteArray line;
    while (reader.next(line)) {
    }
    if (!reader.failed())
        bench::die(nullptr, "the long line was not refused");
}

void plain(const char* path)
{
    FILE* f = std::fopen(path, "rb");
    if (!f)
        bench::die(nullptr, "open the file");
    std::vector<char> block(1 << 16);
    size_t got = 0;
    size_t line = 0;
    // The line is too long as soon as its end is not within the allowed length.
    while ((got = std::fread(block.data(), 1, block.size(), f)) > 0) {
        if (std::memchr(block.data(), '\n', got) || std::memchr(block.data(), '\r', got))
            break;
        line += got;
        if (line > size_t(exchange::LineReader::kLongestLine))
            break;
    }
    std::fclose(f);
}

}  // namespace

int main(int argc, char** argv)
{
    const long megabytes = argc > 1 ? std::atol(argv[1]) : 288;
    const int repetitions = argc > 2 ? std::atoi(argv[2]) : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one-line.env"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            bench::die(nullptr, "write the file");
        const QByteArray block(1 << 20, 'x');
        for (long i = 0; i < megabytes; ++i)
            file.write(block);
        file.write("\r\n");
    }
    const QByteArray local = path.toLocal8Bit();
    std::vector<bench::Time> program, plainTimes;
    long programKb = 0, plainKb = 0;
    for (int i = 0; i < repetitions; ++i) {
        const Run a = inChild(throughLineReader, local.constData());
        const Run b = inChild(plain, local.constData());
        program.push_back(a.time);
        plainTimes.push_back(b.time);
        programKb = std::max(programKb, a.peakKb);
        plainKb = std::max(plainKb, b.peakKb);
    }
    char heading[64];
    std::snprintf(heading, sizeof heading, "a %ld MB line", megabytes);
    bench::printMillisecondTables(heading, {{"refused as too long", &program, &plainTimes}});
    std::printf("\nPeak resident memory of the reading process: line reader %ld KB, plain %ld KB\n", programKb, plainKb);
    return 0;
}
