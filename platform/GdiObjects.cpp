#include "platform/GdiObjects.h"

#include <cstring>
#include <cwchar>

BOOL CGdiObject::DeleteObject()
{
    if (!m_created || m_stock)
        return FALSE;
    m_created = false;
    return TRUE;
}

int CGdiObject::CopyOut(const void* desc, int n, int cb, void* out) const
{
    if (!m_created)
        return 0;
    if (!out)
        return n;
    if (cb < n)
        return 0;
    std::memcpy(out, desc, size_t(n));
    return n;
}

int CPen::GetObject(int cb, void* out) const { return CopyOut(&m_desc, sizeof m_desc, cb, out); }

BOOL CPen::CreatePen(int style, int width, COLORREF color)
{
    LOGPEN desc;
    desc.lopnStyle = UINT(style);
    desc.lopnWidth.x = width;
    desc.lopnColor = color;
    return CreatePenIndirect(&desc);
}

BOOL CPen::CreatePenIndirect(const LOGPEN* desc)
{
    if (!desc || m_created)
        return FALSE;
    m_desc = *desc;
    m_created = true;
    return TRUE;
}

int CBrush::GetObject(int cb, void* out) const { return CopyOut(&m_desc, sizeof m_desc, cb, out); }

BOOL CBrush::CreateSolidBrush(COLORREF color)
{
    LOGBRUSH desc;
    desc.lbColor = color;
    return CreateBrushIndirect(&desc);
}

BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* desc)
{
    if (!desc || m_created)
        return FALSE;
    m_desc = *desc;
    m_created = true;
    return TRUE;
}

int CFont::GetObject(int cb, void* out) const { return CopyOut(&m_desc, sizeof m_desc, cb, out); }

BOOL CFont::CreateFontIndirect(const LOGFONTW* desc)
{
    if (!desc || m_created)
        return FALSE;
    m_desc = *desc;
    m_desc.lfFaceName[LF_FACESIZE - 1] = L'\0';
    m_created = true;
    return TRUE;
}

namespace {

// Windows' system font on a Japanese installation: "System", bold, a cell
// of 16 pixels, Shift-JIS.
LOGFONTW SystemFontDesc()
{
    LOGFONTW lf;
    lf.lfHeight = 16;
    lf.lfWidth = 7;
    lf.lfWeight = FW_BOLD;
    lf.lfCharSet = SHIFTJIS_CHARSET;
    std::wcscpy(lf.lfFaceName, L"System");
    return lf;
}

} // namespace

HGDIOBJ GetStockObject(int index)
{
    // Never destroyed: stock objects may be selected into contexts that
    // outlive static destruction.
    static CPen* const blackPen = new CPen(PS_SOLID, 0, RGB(0, 0, 0));
    static CPen* const whitePen = new CPen(PS_SOLID, 0, RGB(255, 255, 255));
    static CPen* const nullPen = new CPen(PS_NULL, 0, 0);
    static CBrush* const whiteBrush = new CBrush(RGB(255, 255, 255));
    static CBrush* const blackBrush = new CBrush(RGB(0, 0, 0));
    static CBrush* const nullBrush = [] {
        LOGBRUSH lb;
        lb.lbStyle = BS_NULL;
        auto* b = new CBrush;
        b->CreateBrushIndirect(&lb);
        return b;
    }();
    static CFont* const systemFont = [] {
        const LOGFONTW lf = SystemFontDesc();
        auto* f = new CFont;
        f->CreateFontIndirect(&lf);
        return f;
    }();
    static const bool marked = (blackPen->MakeStock(), whitePen->MakeStock(), nullPen->MakeStock(),
                                whiteBrush->MakeStock(), blackBrush->MakeStock(), nullBrush->MakeStock(),
                                systemFont->MakeStock(), true);
    (void)marked;
    switch (index) {
    case BLACK_PEN: return blackPen;
    case WHITE_PEN: return whitePen;
    case NULL_PEN: return nullPen;
    case WHITE_BRUSH: return whiteBrush;
    case BLACK_BRUSH: return blackBrush;
    case NULL_BRUSH: return nullBrush;
    case SYSTEM_FONT: return systemFont;
    default: return nullptr;
    }
}

int GetObject(HGDIOBJ obj, int cb, void* out) { return obj ? obj->GetObject(cb, out) : 0; }
