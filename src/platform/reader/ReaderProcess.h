#pragma once
// The reader program (kalto5-reader): the files of other programs that are
// read through third-party C libraries (.xls workbooks, the older releases'
// database files) are read in a process of their own, so that a damaged file
// that crashes the library, makes it loop or makes it grow without bound
// ends only that process. The program is started once per file, under
// limits (address space, processor time, file size, no core file, a wall
// clock), and converts the file into a SQLite file in a temporary folder
// given to it, then exits.
//
// Its answer is on its standard output, one line per item, fields parted by
// tabs and percent-encoded:
//   <item> <field>...      what the caller asked for (table names, counts)
//   refused <number> <description>
//                          the library read the file and refused it (exit 2)
//   done                   the last line of a run that succeeded (exit 0)

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace kalto::reader {

struct ReaderLimits {
    qint64 addressSpace = qint64(1) << 30;  // bytes
    int processorSeconds = 60;
    int wallSeconds = 300;                   // a child blocked on a read is stopped too
    qint64 fileSize = qint64(4) << 30;       // the largest file it may write
    qint64 answerSize = qint64(16) << 20;    // bytes of standard output accepted
};

// The limits every run gets; tests lower them.
ReaderLimits& Limits();

// Where the reader program is: beside the running program unless set.
QString ReaderProgram();
void SetReaderProgram(const QString& path);

using AnswerLine = QStringList;  // the item, then its fields

struct ReaderAnswer {
    enum Outcome {
        Done,     // exit 0 with "done" as the last line
        Refused,  // exit 2 with a "refused" line: the library's own reason
        Damaged,  // died, broke a limit, was stopped or answered nonsense
        Missing,  // the reader program could not be started
    };
    Outcome outcome = Damaged;
    std::vector<AnswerLine> lines;  // every line but "done" and "refused"
    int refusedNumber = 0;
    QString refusedDescription;
};

// Runs the reader with `arguments` in `folder` (its working folder, the only
// place it writes to) and waits for it. The window keeps repainting while it
// waits; the user's keys and clicks wait until it is done. A wait that takes
// long shows the wait window (LongWork.h); its Cancel ends the child and
// throws db::cancelledError().
ReaderAnswer RunReader(const QStringList& arguments, const QString& folder);

// For the reader program: one answer line written out, and the end of a run.
void WriteAnswerLine(const AnswerLine& line);

}  // namespace kalto::reader
