/*
 * Moves text-line documents between files, memory and drawing surfaces. Load and Save own the file
 * handling and hand an archive to Serialize, whose direction picks the virtual load or store step
 * that a derived document fills in. Storing and drawing share one joining routine, so a picture
 * breaks its lines where the saved text does. Drawing runs from a window or an EMF through
 * DrawLines to DrawText.
 */
#include "productdata/BaseDoc.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "draw2d/MetaFile.h"
#include "platform/CDC.h"
#include "platform/Exceptions.h"
#include "platform/File.h"
#include "platform/Gdi.h"
#include "platform/GdiObjects.h"
#include "platform/MemFile.h"
#include "platform/MessageBox.h"
#include "platform/Wnd.h"
#include "system/FileWait.h"
#include "system/Paths.h"
#include "system/StrToolsCS.h"
#include "system/TextArchive.h"

namespace {

// A font height in logical units for a size in tenths of a point, as the
// framework's point fonts scale it: device pixels by the DC's vertical
// resolution, then into the DC's logical units.
int PointFontHeight(CDC* dc, int tenths)
{
    // Multiplies before dividing, so integer division loses less than one pixel; 720 is 72 points
    // per inch times ten. At 96 dpi, 120 tenths give 96 * 120 / 720 = 16 pixels.
    POINT pt{0, dc->GetDeviceCaps(LOGPIXELSY) * tenths / 720};
    POINT origin{0, 0};
    dc->DPtoLP(&pt);
    dc->DPtoLP(&origin);
    // Both points went through DPtoLP, so an offset of the DC's origin cancels out. A negative
    // height makes GDI match the character height and not the cell height.
    return -std::abs(pt.y - origin.y);
}

} // namespace

// ---- BDoc_Serial ----

int BDoc_Serial::Load(const wchar_t* path)
{
    CFileStatus status;
    if (!CFile::GetStatus(path, status) || status.m_size == 0)
        return 0;
    CFile file;
    if (!FileWait::OpenRead(path, file, CFile::modeRead | CFile::shareDenyWrite))
        return 0;
    try {
        CArchive ar(&file, CArchive::load, 4096);
        const int result = Serialize(ar);
        ar.Close();
        return result;
    } catch (const CException&) {
        return 0;
    }
}

int BDoc_Serial::Save(const wchar_t* path)
{
    CMemFile memory;
    memory.SetFilePath(path);
    int result = 0;
    try {
        CArchive ar(&memory, CArchive::store, 4096);
        result = Serialize(ar);
        // Close flushes the archive's buffer into the memory file, so it has to come before Bytes
        // is read.
        ar.Close();
    } catch (const CException&) {
        return 0;
    }
    // A document that could not be stored leaves the file as it was.
    if (!result)
        return 0;
    const std::vector<BYTE>& bytes = memory.Bytes();
    const std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return ReplaceFileWaiting(path ? path : L"", view) ? result : 0;
}

int BDoc_Serial::Serialize(CArchive& ar)
{
    return ar.IsLoading() ? SerializeLoad(ar) : SerializeStore(ar);
}

// ---- BDocText ----

int BDocText::SerializeLoad(CArchive& ar) { return SerializeLinesCS(ar, m_lines, false); }

int BDocText::SerializeStore(CArchive& ar) { return WriteTextCS(ar, JoinLinesEndedCrLf(m_lines), false); }

BDocText& BDocText::Assign(const BDocText& other)
{
    if (&other == this)
        return *this;
    // Clear would empty the source too if both were the same document, hence the check above.
    Clear();
    m_lines = other.m_lines;
    return *this;
}

int BDocText::ClearLines()
{
    m_lines.RemoveAll();
    return 1;
}

int BDocText::SetLines(const CStringArray& lines)
{
    if (&lines != &m_lines)
        m_lines = lines;
    return 1;
}

CString BDocText::GetLine(int index) const
{
    return index >= 0 && index < GetLineCount() ? m_lines[index] : CString();
}

int BDocText::SetLine(int index, const CString& text)
{
    if (index < 0)
        return 0;
    m_lines.SetAtGrow(index, text);
    return 1;
}

int BDocText::AddLine(const CString& text)
{
    m_lines.Add(text);
    return 1;
}

// ---- BDoc_Draw ----

CString BDoc_Draw::JoinedLines() const { return JoinLinesEndedCrLf(m_lines); }

CString JoinLinesEndedCrLf(const CStringArray& lines)
{
    std::wstring text;
    for (const CString& line : lines) {
        text += line.Std();
        if (!line.Std().ends_with(L"\r\n"))
            text += L"\r\n";
    }
    return CString(text);
}

bool BDoc_Draw::DrawText(CDC* dc, const RECT& rect, const CString& text)
{
    if (!dc)
        return false;
    CFont font;
    font.CreateFont(PointFontHeight(dc, 120), 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0,
                    L"MS UI Gothic");
    CFont* old = dc->SelectObject(&font);
    RECT r = rect;
    const int height = dc->DrawText(text, &r, DT_NOCLIP);
    // The font must leave the DC before CFont's destructor deletes it at the end of this scope.
    dc->SelectObject(old);
    return height > 0;
}

bool BDoc_Draw::DrawLines(CDC* dc, const RECT& rect) { return DrawText(dc, rect, JoinedLines()); }

bool BDoc_Draw::DrawToWindow(CWnd* wnd)
{
    if (!wnd)
        return false;
    CClientDC dc(wnd);
    CRect client;
    wnd->GetClientRect(&client);
    CRgn clip;
    clip.CreateRectRgnIndirect(&client);
    dc.SelectClipRgn(&clip);
    return DrawLines(&dc, client);
}

int BDoc_Draw::SaveImage(const wchar_t* path, int width, int height)
{
    const SIZE size = SaveImageSize(width, height);
    const CString file = SaveImagePath(path);
    MetaFile meta(file);
    const RECT rect{0, 0, size.cx, size.cy};
    if (!meta.Create(AfxGetMainWnd(), &rect, file))
        return 0;
    DrawLines(meta.GetDC(), rect);
    meta.Close();
    return 1;
}

// Examples: 5 x 3 gives 10 x 10, 0 x 200 gives 200 x 200, 300 x 0 gives 300 x 300. Negative values
// count as under 10.
SIZE SaveImageSize(int width, int height)
{
    if (width == 0 && height == 0)
        return {500, 500};
    if (width < 10) {
        height = std::max(height, 10);
        return {height, height};
    }
    if (height < 10)
        return {width, width};
    return {width, height};
}

CString SaveImagePath(const wchar_t* path)
{
    const CString p = path ? path : L"";
    return GetExtCS(p).CompareNoCase(L"emf") == 0 ? p : p + L".EMF";
}
