// The selectable-part base of the part information records and the 3D
// dimension classes: a colour, its name and the geometry layer to select by.
#pragma once

#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"

class Parts;

class PartsSel1 : public CObject {
public:
    const char* GetClassName() const override { return "PartsSel1"; }
    // 0x400020 in the base.
    virtual COLORREF GetColorRGB() const { return 0x400020; }
    // "NoSupport" in the base.
    virtual CString GetColorName() const { return L"NoSupport"; }
    // None in the base.
    virtual const Parts* GetSelParts() const { return nullptr; }
};
