// The drawing objects: pens, brushes and fonts. Each holds its description
// (LOGPEN, LOGBRUSH, LOGFONTW) once created; a device context copies the
// description when the object is selected, so deleting an object never
// leaves a context drawing with freed state.
#pragma once

#include "platform/CObject.h"
#include "platform/Gdi.h"

class CGdiObject;
using HGDIOBJ = CGdiObject*;

class CGdiObject : public CObject {
public:
    ~CGdiObject() override = default;
    const char* GetClassName() const override { return "CGdiObject"; }

    // OBJ_PEN, OBJ_BRUSH or OBJ_FONT.
    virtual UINT GetObjectType() const = 0;
    // Copies the description into out when cb is at least its size; the
    // bytes copied, or the size needed when out is null; 0 when the object
    // holds none or cb is too small.
    virtual int GetObject(int cb, void* out) const = 0;
    // True when the object holds a description.
    bool IsCreated() const { return m_created; }
    HGDIOBJ GetSafeHandle() { return m_created ? this : nullptr; }
    // Drops the description; stock objects keep theirs.
    virtual BOOL DeleteObject();

protected:
    CGdiObject() = default;
    CGdiObject(const CGdiObject&) = default;
    CGdiObject& operator=(const CGdiObject&) = default;
    // Copies a description of n bytes after the rules of GetObject.
    int CopyOut(const void* desc, int n, int cb, void* out) const;

    bool m_created = false;

private:
    void MakeStock() { m_stock = true; }
    bool m_stock = false;
    friend HGDIOBJ GetStockObject(int);
};

class CPen : public CGdiObject {
public:
    CPen() = default;
    CPen(int style, int width, COLORREF color) { CreatePen(style, width, color); }
    const char* GetClassName() const override { return "CPen"; }
    UINT GetObjectType() const override { return OBJ_PEN; }
    int GetObject(int cb, void* out) const override;
    BOOL CreatePen(int style, int width, COLORREF color);
    BOOL CreatePenIndirect(const LOGPEN* desc);
    BOOL GetLogPen(LOGPEN* out) const { return GetObject(sizeof(LOGPEN), out) != 0; }
    const LOGPEN& Desc() const { return m_desc; }

private:
    LOGPEN m_desc;
};

class CBrush : public CGdiObject {
public:
    CBrush() = default;
    explicit CBrush(COLORREF color) { CreateSolidBrush(color); }
    const char* GetClassName() const override { return "CBrush"; }
    UINT GetObjectType() const override { return OBJ_BRUSH; }
    int GetObject(int cb, void* out) const override;
    BOOL CreateSolidBrush(COLORREF color);
    BOOL CreateBrushIndirect(const LOGBRUSH* desc);
    BOOL GetLogBrush(LOGBRUSH* out) const { return GetObject(sizeof(LOGBRUSH), out) != 0; }
    const LOGBRUSH& Desc() const { return m_desc; }

private:
    LOGBRUSH m_desc;
};

class CFont : public CGdiObject {
public:
    CFont() = default;
    const char* GetClassName() const override { return "CFont"; }
    UINT GetObjectType() const override { return OBJ_FONT; }
    int GetObject(int cb, void* out) const override;
    // The face name is cut to 31 characters and ended.
    BOOL CreateFontIndirect(const LOGFONTW* desc);
    BOOL CreateFontIndirectW(const LOGFONTW* desc) { return CreateFontIndirect(desc); }
    BOOL GetLogFont(LOGFONTW* out) const { return GetObject(sizeof(LOGFONTW), out) != 0; }
    const LOGFONTW& Desc() const { return m_desc; }

private:
    LOGFONTW m_desc;
};

// The process-wide stock object; null for an unknown index. Stock objects
// live for the whole run and cannot be deleted.
HGDIOBJ GetStockObject(int index);
// obj->GetObject; 0 for a null object.
int GetObject(HGDIOBJ obj, int cb, void* out);
inline int GetObjectW(HGDIOBJ obj, int cb, void* out) { return GetObject(obj, cb, out); }
