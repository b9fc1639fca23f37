// A pen or brush made for the time of one drawing call: selected into the
// context on making, and on leaving the previous one selected again and
// the temporary one deleted.
#pragma once

#include "platform/CDC.h"

template <typename Obj, typename Desc> class TempObject {
public:
    TempObject(CDC* dc, const Desc& desc) : m_dc(dc)
    {
        Create(desc);
        m_old = m_dc->SelectObject(&m_obj);
    }
    ~TempObject()
    {
        if (m_old)
            m_dc->SelectObject(m_old);
        m_obj.DeleteObject();
    }
    TempObject(const TempObject&) = delete;
    TempObject& operator=(const TempObject&) = delete;

private:
    void Create(const LOGPEN& desc) { m_obj.CreatePenIndirect(&desc); }
    void Create(const LOGBRUSH& desc) { m_obj.CreateBrushIndirect(&desc); }

    CDC* m_dc;
    Obj m_obj;
    Obj* m_old = nullptr;
};

using TempPen = TempObject<CPen, LOGPEN>;
using TempBrush = TempObject<CBrush, LOGBRUSH>;

inline LOGPEN MakeLogPen(UINT style, int width, COLORREF color)
{
    LOGPEN p;
    p.lopnStyle = style;
    p.lopnWidth.x = width;
    p.lopnColor = color;
    return p;
}

inline LOGBRUSH MakeLogBrush(UINT style, COLORREF color)
{
    LOGBRUSH b;
    b.lbStyle = style;
    b.lbColor = color;
    return b;
}
