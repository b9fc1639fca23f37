// A part with its own pen, brush and hatch and a name.
#pragma once

#include <string>

#include "draw2d/MetricPBH.h"
#include "parts/Parts.h"
#include "platform/CString.h"

class Parts1 : public Parts, public MetricPBH {
public:
    // Pen style 0, width 0.3 mm, colour 0x7F7F7F, units 1.5 and 1.5 mm;
    // brush hollow (1), colour 0xFFFFFF, hatch code 11; hatch width 0.2,
    // angle 0, interval 2.5; empty name.
    Parts1();
    Parts1(const Parts1& other);
    // A copy of parts with MetricPBH's own defaults (pen width 0.2, colour 0,
    // brush solid, hatch code 0, unlike Parts1()), then the pen colour and
    // style given.
    Parts1(const Parts& parts, COLORREF color, int16_t penStyle, const wchar_t* name);
    // The part, the name, then the eleven metric values.
    Parts1& operator=(const Parts1& other);
    ~Parts1() override;

    virtual bool SetName(const wchar_t* name);
    virtual CString GetName() const;
    virtual bool SetPenColor(COLORREF color);
    virtual COLORREF GetPenColor() const;
    virtual bool SetPenStyle(int style);
    virtual int GetPenStyle() const;
    // Pen and brush colour become color, the brush solid (0); the rest stays.
    // The colour comes as an int so that the pen's and the brush's own
    // SetColor(COLORREF) keep their meaning and are not overridden.
    virtual bool SetColor(int color);

    // Draws the part with its own pen (colour pulled off black and white
    // towards grey), brush and hatch; the text colour is the pen colour
    // meanwhile. Everything of dc is restored. True.
    virtual bool DrawDC(CDC* dc, const EyeM& eye, const Map2D& map);
    using Parts::DrawDC;
    // The pen colour as the material, opaque (alpha 0.5 and source-alpha
    // blending on while the application setting "Debug"/"OpenGL_AlphaSupport"
    // is not 0), the pen style as the line stipple (1: 0xFF00, 2: 0xCCCC,
    // else stippling off), then Parts::DrawGL. True.
    bool DrawGL(OpGL& gl, int arg1, int arg2) override;

    // ---- Parts text file ----

    // The part line, then Parts::ToText (ToText gives both).
    void AppendText(std::wstring& text) const override;
    // Line 1 to FromFileText, the rest to Parts::FromLines; true without
    // lines (FromText splits a text and comes here).
    bool FromLines(PartsLines lines) override;
    // The part line: pen colour, pen style, the name in double quotes
    // (PartsNameText), and three groups of single-quoted values: pen
    // (style, width, colour, unit width, unit length), brush (style, colour,
    // hatch code), hatch (width, angle, interval).
    virtual std::wstring ToFileText() const;
    // Token 1 the pen colour (-1 when missing), 2 the pen style (0), 3 the
    // name (empty); each item of the three groups sets its value, a missing
    // item leaves it. True.
    virtual bool FromFileText(const std::wstring& line);

    // ---- Archive form ----

    // Parts::Serialize, then pen colour i32, pen style i32 and the name.
    // Loading sets those three; pen width and units, brush and hatch keep
    // what the part had.
    void Serialize(CArchive& ar) override;

    CString m_name;
    // The two header integers: the type (1 marks a part whose vertices a
    // pattern keeps, a linked component) and its parameter. Not stored in
    // the parts files.
    int m_type = 0;
    int m_param = 0;
};
