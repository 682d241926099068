#pragma once
// A print under way on the printer the print dialog gave: a job of that
// printer, or, for a print into a file, a file that takes its name only once
// the print is whole, so that a failed or dropped print leaves a file
// already there as it was. A print that fails says why in plain words: the
// file system's reason, or what is known of the printer.

#include <QPainter>
#include <QString>

#include <memory>
#include <optional>

class QPagedPaintDevice;
class QPdfWriter;
class QPrinter;

namespace kalto::files {
class WholeFile;
}

namespace kalto::ui {

class PrintJob {
public:
    explicit PrintJob(QPrinter& printer);
    ~PrintJob();  // a job neither finished nor dropped is dropped
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;

    // Whether pages can be drawn; when not, finish() says why.
    bool isActive() const { return m_painter.isActive(); }
    QPainter& painter() { return m_painter; }
    QPagedPaintDevice* device() const;

    // Ends the print: nullopt when it went out whole, else the reason.
    std::optional<QString> finish();
    // Ends the print keeping nothing of it.
    void drop();

private:
    QString printerReason() const;

    QPrinter& m_printer;
    std::unique_ptr<files::WholeFile> m_file;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    QString m_failure;  // why the print could not start
    bool m_ended = false;
};

}  // namespace kalto::ui
