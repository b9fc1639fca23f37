// The rubber bands (inverting-pen figures that follow the mouse) and the
// matrix-cell highlight. C is a tool's current point, O its offset, A and B
// its reference points 1 and 2 in device pixels (mapped when the tool has a
// mapping). Every figure is drawn only while the tool is placed.
#pragma once

#include "view3d/Mouse.h"

// Cross-hair through C + O over the whole client area; never mapped.
class MouseCrsF : public Mouse0 {
public:
    using Mouse0::Mouse0;
    int Draw() override;
};

// Line from A to C.
class MouseLine : public Mouse1 {
public:
    using Mouse1::Mouse1;
    int Draw() override;
};

// Hollow rectangle spanned by A and C.
class MouseRect : public Mouse1 {
public:
    using Mouse1::Mouse1;
    int Draw() override;
};

// Hollow rectangle of the size of B - A centred on C + O.
class MouseRctF : public Mouse2 {
public:
    using Mouse2::Mouse2;
    int Draw() override;
};

// Line of fixed shape from C + O + ref1 to C + O + ref2; with a mapping the
// offset and ends are world lengths.
class MouseLinF : public Mouse2 {
public:
    using Mouse2::Mouse2;
    int Draw() override;
};

// Line from A in the fixed direction at angle pi - theta whose length follows
// the mouse: A to A + (C - X), X the crossing of the line through A at angle
// pi/2 - theta with the line through C at angle pi - theta.
class MouseLinS : public Mouse1 {
public:
    using Mouse1::Mouse1;
    int Draw() override;
    double m_angle = 0;
};

// The segment A-B swept sideways to the mouse's x.
class MouseRc2H : public Mouse2 {
public:
    using Mouse2::Mouse2;
    int Draw() override;
};

// The segment A-B swept up or down to the mouse's y.
class MouseRc2V : public Mouse2 {
public:
    using Mouse2::Mouse2;
    int Draw() override;
};

// Inverts the matrix cell under the mouse. ref1 holds the origin; the
// current point holds the highlighted cell as (column, row), (-1, -1) for
// none. Cells are (x0 + w column, y0 + h row) to one cell further; points on
// the outer edge are outside.
class MouseMtxR : public Mouse1 {
public:
    MouseMtxR(CWnd* wnd, CPoint origin, CPoint farCorner, CPoint cellSize);
    // 1 without a window, 0 when the window is gone; else moves the
    // highlight (removing the old one; with draw set showing the new cell);
    // 1.
    int MoveTo(CPoint point, int draw) override;
    // The cell of the point, (-1, -1) outside the matrix.
    CPoint CellAt(CPoint point) const;
    CPoint CurrentCell() const;

    int m_x0, m_y0, m_x1, m_y1, m_w, m_h;

private:
    void InvertCell(CDC& dc, CPoint cell) const;
};
