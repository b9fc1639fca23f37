// The document chain: documents loaded and saved as a whole file through an
// archive (BDoc_Serial), documents of text lines (BDocText) and documents
// that draw their lines as text into a device context or an EMF file
// (BDoc_Draw).
#pragma once

#include "platform/Archive.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "platform/WinGdiTypes.h"

class CDC;
class CWnd;

class BaseDoc {
public:
    BaseDoc() = default;
    virtual ~BaseDoc() = default;
    BaseDoc(const BaseDoc&) = default;
    BaseDoc& operator=(const BaseDoc&) = default;

    // Nothing here; derived documents empty their content. 1.
    virtual int Clear() { return 1; }
};

class BDoc_Serial : public BaseDoc {
public:
    // 0 for a missing, empty or unopenable file (after the sharing wait);
    // otherwise the result of Serialize over a loading archive. What was read
    // is added to the document (a caller wanting the file alone clears first).
    virtual int Load(const wchar_t* path);
    // Serialize into memory, then replaces the file whole after the sharing
    // wait (temporary file, flushed, renamed over it). 0, with the old file
    // as it was, when Serialize or the write fails.
    virtual int Save(const wchar_t* path);
    // SerializeLoad or SerializeStore by the archive's direction.
    virtual int Serialize(CArchive& ar);
    virtual int SerializeLoad(CArchive&) { return 0; }
    virtual int SerializeStore(CArchive&) { return 0; }
};

class BDocText : public BDoc_Serial {
public:
    int Clear() override { return ClearLines(); }
    // Loading: the archive's text (mark, XML declaration or ANSI code page)
    // split at CR LF, appended to the lines. 1.
    int SerializeLoad(CArchive& ar) override;
    // Storing: the lines with CR LF after each (none after one that ends
    // so), Shift-JIS when the ANSI code page is 932 and all converts, else
    // FF FE and UTF-16LE. 1.
    int SerializeStore(CArchive& ar) override;

    // Clear (this document's), then a copy of the other's lines.
    virtual BDocText& Assign(const BDocText& other);
    virtual int ClearLines();
    virtual CStringArray& GetLines() { return m_lines; }
    virtual int SetLines(const CStringArray& lines);
    virtual int GetLineCount() const { return static_cast<int>(m_lines.GetSize()); }
    // Empty for an index out of range.
    virtual CString GetLine(int index) const;
    // 0 for a negative index; otherwise grows with empty lines as needed. 1.
    virtual int SetLine(int index, const CString& text);
    virtual int AddLine(const CString& text);

protected:
    CStringArray m_lines;
};

class BDoc_Draw : public BDocText {
public:
    // The text in a 12-point "MS UI Gothic" scaled for the DC, left and top
    // aligned, broken at CR LF, tabs not expanded, not clipped. True when
    // the drawn height is above 0.
    virtual bool DrawText(CDC* dc, const RECT& rect, const CString& text);
    // An EMF of the size (see SaveImageSize) at path, or path + ".EMF" when
    // its extension is not "emf", with the lines drawn into it. 1 when the
    // metafile could be made.
    virtual int SaveImage(const wchar_t* path, int width, int height);
    // DrawLines into the window's client area, clipped to it.
    virtual bool DrawToWindow(CWnd* wnd);
    // The lines, each followed by CR LF as when storing, through DrawText.
    virtual bool DrawLines(CDC* dc, const RECT& rect);

    // The lines joined as they are stored and drawn.
    CString JoinedLines() const;
};

// The lines, each followed by CR LF unless it already ends with CR LF (an
// empty line stays an empty line).
CString JoinLinesEndedCrLf(const CStringArray& lines);

// The picture size SaveImage uses: 0 x 0 gives 500 x 500; a width under 10
// becomes the height (itself at least 10); otherwise a height under 10
// becomes the width.
SIZE SaveImageSize(int width, int height);
// The EMF path SaveImage writes: the path itself when its extension is
// "emf" (any case), else the path with ".EMF" appended.
CString SaveImagePath(const wchar_t* path);
