// The pen, brush and hatch in use on a device, in device pixels and the
// platform's pen and brush records, and the current record of the thread
// that draws (drawing routines read copies of it).
#pragma once

#include <cstdint>

#include "draw2d/StoreValue.h"
#include "platform/Gdi.h"
#include "platform/WinTypes.h"

class LOG_PBH {
public:
    // Sets the begun flag and returns true; on a record already begun ends
    // (and resets) it, begins again and returns false.
    virtual bool Begin();
    // False when not begun; else resets and clears the begun flag, true.
    virtual bool End();
    // The reset values: pens and brushes zero, units 3 and 3, hatch colour
    // white, code 1, line width 0, angle 45, interval 5.0, not begun.
    virtual bool Reset();

    virtual int GetPenStyle() const { return int(m_f.pen.lopnStyle); }
    virtual int GetPenWidth() const { return int(m_f.pen.lopnWidth.x); }
    virtual COLORREF GetPenColor() const { return m_f.pen.lopnColor; }
    virtual int GetUnitWidth() const { return m_f.unitWidth; }
    virtual int GetUnitLength() const { return m_f.unitLength; }
    virtual int GetBrushStyle() const { return int(m_f.brush.lbStyle); }
    virtual COLORREF GetHatchColor() const { return m_f.hatchColor; }
    virtual int GetHatchCode() const { return m_f.hatchCode; }
    virtual int GetHatchWidth() const { return m_f.hatchWidth; }
    virtual int GetHatchAngle() const { return m_f.hatchAngle; }
    virtual double GetHatchInterval() const { return m_f.hatchInterval; }

    virtual bool SetPenStyle(int style) { return StoreValue(m_f.pen.lopnStyle, style); }
    virtual bool SetPenWidth(int width) { return StoreValue(m_f.pen.lopnWidth.x, width); }
    virtual bool SetPenColor(COLORREF color) { return StoreValue(m_f.pen.lopnColor, color); }
    virtual bool SetUnitWidth(int width) { return StoreValue(m_f.unitWidth, width); }
    virtual bool SetUnitLength(int length) { return StoreValue(m_f.unitLength, length); }
    virtual bool SetBrushStyle(int style) { return StoreValue(m_f.brush.lbStyle, style); }
    virtual bool SetHatchColor(COLORREF color) { return StoreValue(m_f.hatchColor, color); }
    virtual bool SetHatchCode(int code) { return StoreValue(m_f.hatchCode, code); }
    virtual bool SetHatchWidth(int width) { return StoreValue(m_f.hatchWidth, width); }
    // Stores the low 16 bits.
    virtual bool SetHatchAngle(int angle) { return StoreValue(m_f.hatchAngle, angle); }
    virtual bool SetHatchInterval(double interval) { return StoreValue(m_f.hatchInterval, interval); }

    virtual LOGPEN* PenRecord() { return &m_f.pen; }
    virtual LOGBRUSH* BrushRecord() { return &m_f.brush; }

    bool IsBegun() const { return m_f.begun != 0; }

private:
    // The fields in their reset values.
    struct Fields {
        int begun = 0;
        LOGPEN pen;
        int unitWidth = 3;
        int unitLength = 3;
        LOGBRUSH brush;
        COLORREF hatchColor = 0xFFFFFF;
        int hatchCode = 1;
        int hatchWidth = 0;
        int16_t hatchAngle = 45;
        double hatchInterval = 5.0;
    };
    Fields m_f;
};

// The current record of the calling thread, reset values at its first use.
LOG_PBH& CurrentLogPBH();

// Begins the current record afresh and fills it and the output records (a
// null one stands for the current record's own): pen style, width (pixels)
// and colour, brush style, colour and hatch. An own pen style (10 and above)
// stays in the current record while the output pen is solid; a hatched brush
// (style 2) with an own hatch (10 and above) gets output hatch 0, and its
// colour, code, line width, angle and interval go into the current record.
// True.
bool SetCurrentPBH(int penStyle, int penWidth, COLORREF penColor, int unitWidth, int unitLength, int brushStyle,
                   COLORREF brushColor, int hatchCode, int hatchWidth, int hatchAngle, double hatchInterval,
                   LOGPEN* outPen = nullptr, LOGBRUSH* outBrush = nullptr);
// SetCurrentPBH with unit width and length 0.
bool SetCurrentPBHNoUnits(int penStyle, int penWidth, COLORREF penColor, int brushStyle, COLORREF brushColor,
                          int hatchCode, int hatchWidth, int hatchAngle, double hatchInterval,
                          LOGPEN* outPen = nullptr, LOGBRUSH* outBrush = nullptr);
// SetCurrentPBH whose pen style is ownStyle when that is 10 or more.
bool SetCurrentPBHOwnStyle(int penStyle, int penWidth, COLORREF penColor, int ownStyle, int unitWidth,
                           int unitLength, int brushStyle, COLORREF brushColor, int hatchCode, int hatchWidth,
                           int hatchAngle, double hatchInterval, LOGPEN* outPen = nullptr,
                           LOGBRUSH* outBrush = nullptr);
// Ends the current record (which resets it); true.
bool EndCurrentPBH();
