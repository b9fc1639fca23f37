// A raster printer that writes its pages to a PDF file: a device context of
// technology DT_RASPRINTER whose pages are pictures at the printer's DPI,
// each put on one PDF page of the paper's size when the page ends.
#pragma once

#include <memory>

#include "platform/CDC.h"

struct DOCINFOW {
    int cbSize = sizeof(DOCINFOW);
    const wchar_t* lpszDocName = nullptr;
    // The PDF file to write (the program's path form).
    const wchar_t* lpszOutput = nullptr;
    const wchar_t* lpszDatatype = nullptr;
    DWORD fwType = 0;
};

class CPdfPrinterDC : public CDC {
public:
    // Paper of widthMm x heightMm at dpi (1 to 1200); the capabilities
    // report the printable area as the whole paper.
    CPdfPrinterDC(int widthMm, int heightMm, int dpi);
    ~CPdfPrinterDC() override;

    // Opens the output; a positive job number, or 0 (SP_ERROR's place) for
    // no output path, one that cannot be written, or a document open.
    int StartDoc(const DOCINFOW* info);
    // A new white page to draw on; 0 outside a document, inside a page, or
    // for a page picture over 2^26 pixels.
    int StartPage();
    // Puts the page into the file; 0 without a page.
    int EndPage();
    // Ends the file (a page still open ends first); 0 without a document.
    int EndDoc();
    // Drops the document and the file.
    int AbortDoc();

    struct Job;

private:
    std::unique_ptr<Job> m_job;
    int m_widthMm, m_heightMm, m_dpiValue;
};
