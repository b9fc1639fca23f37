// Pens, brushes and hatches in millimetres and whole degrees, independent of
// any output device, and the fixed names of the hatch codes.
#pragma once

#include <cstdint>
#include <string>

#include "draw2d/StoreValue.h"
#include "platform/WinTypes.h"

// Pen: style codes 0..5 are the platform's, 10 and above the program's own
// band styles (drawn along a band of unit width, cell by cell of unit length).
class MetricP {
public:
    virtual int GetStyle() const { return m_style; }
    virtual double GetWidth() const { return m_width; }
    virtual COLORREF GetColor() const { return m_color; }
    virtual double GetUnitWidth() const { return m_unitWidth; }
    virtual double GetUnitLength() const { return m_unitLength; }
    // out receives a copy of the pen; returns out.
    virtual MetricP& CopyOut(MetricP& out) const;
    // Stores the low 16 bits.
    virtual bool SetStyle(int style) { return StoreValue(m_style, style); }
    virtual bool SetWidth(double width) { return StoreValue(m_width, width); }
    virtual bool SetColor(COLORREF color) { return StoreValue(m_color, color); }
    virtual bool SetUnitWidth(double width) { return StoreValue(m_unitWidth, width); }
    virtual bool SetUnitLength(double length) { return StoreValue(m_unitLength, length); }
    virtual bool CopyFrom(const MetricP& other);
    // All five values exactly equal.
    virtual bool Equals(const MetricP& other) const;
    virtual bool NotEquals(const MetricP& other) const { return !Equals(other); }

private:
    int16_t m_style = 0;
    double m_width = 0.2;
    COLORREF m_color = 0;
    double m_unitWidth = 1.5;
    double m_unitLength = 1.5;
};

// Brush: style 0 solid, 1 hollow, 2 hatched; the colour is also the hatch
// lines' colour.
class MetricB {
public:
    virtual int GetStyle() const { return m_style; }
    virtual COLORREF GetColor() const { return m_color; }
    virtual int GetHatch() const { return m_hatch; }
    virtual MetricB& CopyOut(MetricB& out) const;
    // Stores the low 16 bits.
    virtual bool SetStyle(int style) { return StoreValue(m_style, style); }
    virtual bool SetColor(COLORREF color) { return StoreValue(m_color, color); }
    virtual bool SetHatch(int hatch) { return StoreValue(m_hatch, hatch); }
    virtual bool CopyFrom(const MetricB& other);
    virtual bool Equals(const MetricB& other) const;
    virtual bool NotEquals(const MetricB& other) const { return !Equals(other); }

private:
    int16_t m_style = 0;
    COLORREF m_color = 0xFFFFFF;
    int32_t m_hatch = 0;
};

// Hatch: a positive interval is in model units and scales with the drawing, a
// negative one is |interval| millimetres on the output device.
class MetricH {
public:
    virtual double GetWidth() const { return m_width; }
    virtual int GetAngle() const { return m_angle; }
    virtual double GetInterval() const { return m_interval; }
    virtual MetricH& CopyOut(MetricH& out) const;
    virtual bool SetWidth(double width) { return StoreValue(m_width, width); }
    // Stores the low 16 bits.
    virtual bool SetAngle(int angle) { return StoreValue(m_angle, angle); }
    virtual bool SetInterval(double interval) { return StoreValue(m_interval, interval); }
    virtual bool CopyFrom(const MetricH& other);
    virtual bool Equals(const MetricH& other) const;
    virtual bool NotEquals(const MetricH& other) const { return !Equals(other); }

private:
    double m_width = 0.2;
    int16_t m_angle = 0;
    double m_interval = 2.5;
};

// The pen, brush and hatch of a drawn element. Unqualified pen, copy and
// comparison names are the pen's, as in the record's first table.
class MetricPBH : public MetricP, public MetricB, public MetricH {
public:
    using MetricP::CopyFrom;
    using MetricP::CopyOut;
    using MetricP::Equals;
    using MetricP::GetColor;
    using MetricP::GetStyle;
    using MetricP::GetWidth;
    using MetricP::NotEquals;
    using MetricP::SetColor;
    using MetricP::SetStyle;
    using MetricP::SetWidth;

    // out receives a copy of the whole record; returns out.
    virtual MetricPBH& CopyOut(MetricPBH& out) const;
    virtual bool CopyFromParts(const MetricP& pen, const MetricB& brush, const MetricH& hatch);
    virtual bool CopyFrom(const MetricPBH& other);
    // Pen, brush and hatch each equal by its own test.
    virtual bool Equals(const MetricPBH& other) const;
    virtual bool NotEquals(const MetricPBH& other) const { return !Equals(other); }

    MetricP& Pen() { return *this; }
    const MetricP& Pen() const { return *this; }
    MetricB& Brush() { return *this; }
    const MetricB& Brush() const { return *this; }
    MetricH& Hatch() { return *this; }
    const MetricH& Hatch() const { return *this; }
};

// The name text of a hatch code: its name padded with blanks to 14
// characters and a tab, then for codes 0..5 a short picture; a code without
// a name of its own is "HS_....." padded, a tab and the code in decimal.
std::wstring HatchCodeName(int code);
