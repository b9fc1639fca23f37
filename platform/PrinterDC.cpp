/*
 * Collects each page in an in-memory picture and copies it to a PDF when the page ends. StartDoc
 * creates the job, StartPage points the device context at a new picture, EndPage detaches and
 * paints it, and EndDoc or AbortDoc releases the job. The job pointer and its pageOpen flag
 * enforce this order: a call out of turn returns 0.
 */
#include "platform/PrinterDC.h"

#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/CDCTarget.h"
#include "platform/SysPath.h"

// The painter draws on the writer, so it is declared later and thus destroyed first.
struct CPdfPrinterDC::Job {
    std::string path;
    std::unique_ptr<QPdfWriter> writer;
    QPainter painter;
    QImage page;
    bool pageOpen = false;
    int pages = 0;
};

namespace {

// An inch is 25.4 mm: 210 mm at 300 dpi gives 2480.3, rounded to 2480 pixels.
int PixelsOf(int mm, int dpi) { return std::max(1, int(std::lround(mm * dpi / 25.4))); }

} // namespace

CPdfPrinterDC::CPdfPrinterDC(int widthMm, int heightMm, int dpi)
    : m_widthMm(std::max(1, widthMm)), m_heightMm(std::max(1, heightMm)), m_dpiValue(std::clamp(dpi, 1, 1200))
{
    AttachPaintDevice(*this, nullptr, m_dpiValue);
    DeviceCaps caps = DeviceCapsOf(DT_RASPRINTER, PixelsOf(m_widthMm, m_dpiValue),
                                   PixelsOf(m_heightMm, m_dpiValue), m_dpiValue, m_dpiValue);
    caps.horzSize = m_widthMm;
    caps.vertSize = m_heightMm;
    SetDeviceCaps(caps);
}

CPdfPrinterDC::~CPdfPrinterDC() { EndDoc(); }

int CPdfPrinterDC::StartDoc(const DOCINFOW* info)
{
    if (m_job || !info || !info->lpszOutput)
        return 0;
    auto job = std::make_unique<Job>();
    job->path = ToSysPath(info->lpszOutput);
    job->writer = std::make_unique<QPdfWriter>(QString::fromStdString(job->path));
    job->writer->setResolution(m_dpiValue);
    job->writer->setPageSize(QPageSize(QSizeF(m_widthMm, m_heightMm), QPageSize::Millimeter));
    job->writer->setPageMargins(QMarginsF(0, 0, 0, 0));
    if (info->lpszDocName)
        job->writer->setTitle(QString::fromStdWString(info->lpszDocName));
    if (!job->painter.begin(job->writer.get()))
        return 0;
    m_job = std::move(job);
    return 1;
}

int CPdfPrinterDC::StartPage()
{
    if (!m_job || m_job->pageOpen)
        return 0;
    // A4 at 600 dpi is 4961 x 7016, about 35 million pixels, and fits the bound below; at 1200 dpi
    // it has about 139 million and is refused.
    const DeviceCaps caps = GetDeviceCapsRecord();
    // A page picture of 256 MiB at the most.
    if (int64_t(caps.horzRes) * caps.vertRes > (int64_t(1) << 26))
        return 0;
    m_job->page = QImage(caps.horzRes, caps.vertRes, QImage::Format_RGB32);
    if (m_job->page.isNull())
        return 0;
    m_job->page.fill(Qt::white);
    AttachPaintDevice(*this, &m_job->page, m_dpiValue);
    SetDeviceCaps(caps);
    m_job->pageOpen = true;
    return 1;
}

int CPdfPrinterDC::EndPage()
{
    if (!m_job || !m_job->pageOpen)
        return 0;
    // The capabilities are saved and put back around the detach, so the context still reports the
    // paper between pages.
    const DeviceCaps caps = GetDeviceCapsRecord();
    DetachPaintDevice(*this);
    SetDeviceCaps(caps);
    // The writer starts out on its first page, so newPage is needed only from the second one on.
    if (m_job->pages > 0)
        m_job->writer->newPage();
    // The page picture fills the paper.
    m_job->painter.drawImage(QRect(0, 0, m_job->writer->width(), m_job->writer->height()), m_job->page);
    m_job->page = QImage();
    m_job->pageOpen = false;
    ++m_job->pages;
    return 1;
}

int CPdfPrinterDC::EndDoc()
{
    if (!m_job)
        return 0;
    if (m_job->pageOpen)
        EndPage();
    m_job->painter.end();
    m_job.reset();
    return 1;
}

int CPdfPrinterDC::AbortDoc()
{
    if (!m_job)
        return 0;
    const DeviceCaps caps = GetDeviceCapsRecord();
    DetachPaintDevice(*this);
    SetDeviceCaps(caps);
    m_job->painter.end();
    // Copied because the job owns the path, and the file is removed only after the writer is gone.
    const std::string path = m_job->path;
    m_job.reset();
    std::remove(path.c_str());
    return 1;
}
