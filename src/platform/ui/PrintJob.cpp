#include "platform/ui/PrintJob.h"

#include "platform/files/WholeFile.h"
#include "platform/text/CharactersShown.h"

#include <QDir>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

namespace kalto::ui {

namespace {

QString fileReason(const QString& path, const QString& error)
{
    return QStringLiteral("the file %1 could not be written (%2)").arg(PathShown(path), error);
}

}  // namespace

PrintJob::PrintJob(QPrinter& printer) : m_printer(printer)
{
    const QString path = printer.outputFileName();
    if (printer.outputFormat() != QPrinter::PdfFormat || path.isEmpty()) {
        if (!m_painter.begin(&printer))
            m_failure = printerReason();
        return;
    }
    // The printer's own file output would replace the file before the first
    // page and keep no reason for a failure: the pages go through a writer
    // of ours, set up as the printer is.
    m_file = std::make_unique<files::WholeFile>(path);
    if (!m_file->open()) {
        m_failure = fileReason(path, m_file->reason());
        return;
    }
    m_writer = std::make_unique<QPdfWriter>(m_file.get());
    m_writer->setPdfVersion(printer.pdfVersion());
    m_writer->setResolution(printer.resolution());
    m_writer->setPageLayout(printer.pageLayout());
    m_writer->setTitle(printer.docName());
    m_writer->setCreator(printer.creator());
    if (!m_painter.begin(m_writer.get()))
        m_failure = fileReason(path, QStringLiteral("the PDF writer could not start"));
}

PrintJob::~PrintJob()
{
    if (!m_ended)
        drop();
}

QPagedPaintDevice* PrintJob::device() const
{
    if (m_writer)
        return m_writer.get();
    return &m_printer;
}

std::optional<QString> PrintJob::finish()
{
    if (m_ended)
        return std::nullopt;
    m_ended = true;
    if (!m_failure.isEmpty()) {
        if (m_file)
            m_file->cancel();
        return m_failure;
    }
    const bool ended = m_painter.end();
    if (!m_file)
        return ended ? std::nullopt : std::optional<QString>(printerReason());
    m_writer.reset();
    // A disk that took no more says so below, before anything the writer says.
    if (!ended && !m_file->failed()) {
        m_file->cancel();
        return fileReason(m_file->target(), QStringLiteral("the PDF writer did not finish it"));
    }
    if (!m_file->commit())
        return fileReason(m_file->target(), m_file->reason());
    return std::nullopt;
}

void PrintJob::drop()
{
    if (m_ended)
        return;
    m_ended = true;
    if (m_painter.isActive()) {
        if (!m_file)
            m_printer.abort();
        m_painter.end();
    }
    m_writer.reset();
    if (m_file)
        m_file->cancel();
}

QString PrintJob::printerReason() const
{
    const QString name = m_printer.printerName();
    if (name.isEmpty())
        return QStringLiteral("no printer is set up on this computer");
    if (QPrinterInfo::printerInfo(name).isNull())
        return QStringLiteral("the printer \"%1\" is not set up on this computer").arg(name);
    if (m_printer.printerState() == QPrinter::Error)
        return QStringLiteral("the printer \"%1\" reports an error").arg(name);
    return QStringLiteral("the printer \"%1\" did not take the print").arg(name);
}

}  // namespace kalto::ui
