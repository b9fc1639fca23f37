// The axis cross of a 3D view and a lightweight camera eye.
#pragma once

#include <memory>

#include "geometry/Eye.h"
#include "system/P3.h"

class CDC;
class Map2D;
class Parts;

// Three short lines along +X, +Y and +Z labelled "X", "Y" and "Z", just
// outside the lower corner of a box and sized in proportion to it.
class Axis {
public:
    Axis();
    virtual ~Axis();
    Axis(const Axis&) = delete;
    Axis& operator=(const Axis&) = delete;

    // Size 0.1, offset (-0.02, -0.02, 0), box zero, figure emptied. 1.
    virtual int Reset();
    // Each rebuilds the figure. 1.
    virtual int SetSize(double size);
    virtual int SetOffset(double x, double y, double z);
    virtual int SetBox(const Box3& box);
    virtual Box3 GetBox() const { return m_box; }
    // The lines from offset x d to + size x d along each axis (d the box
    // diagonal), labels at their far ends, all moved by the box minimum. 1.
    virtual int Build();
    // The figure with a one-pixel pen of palette colour 6; 0 without drawing
    // while "Axis"/"DrawAxis" is off.
    virtual int Draw(CDC* dc, const EyeM& eye, const Map2D& map);

    const Parts& GetFigure() const { return *m_figure; }

private:
    double m_size = 0.1;
    P3 m_offset{-0.02, -0.02, 0};
    Box3 m_box{};
    std::unique_ptr<Parts> m_figure;
};

// Product profile "Axis"/"DrawAxis" (default 1).
int IsDrawAxis();
int SetDrawAxis(int value);
// Writes the negation of IsDrawAxis.
int ToggleDrawAxis();

// An eye as a camera: position relative to the centre, and the centre.
class V_eye {
public:
    virtual ~V_eye() = default;

    virtual P3 GetPos() const { return m_pos; }
    virtual P3 GetCenter() const { return m_center; }
    virtual P3 EyePoint() const { return m_pos + m_center; }
    // 2 atan2(m, r): m the largest distance from the centre to a box corner
    // (the first such corner k in the box's corner order), r the distance
    // from the eye point to k (1 when 0). Radians.
    virtual double ViewAngleOfBox(const Box3& box) const;
    double MaxDistanceToBox(const Box3& box) const { return ViewAngleOfBox(box); }

    int m_kind = 'P';
    int m_code = 0;
    P3 m_pos{0, 0, 1};
    P3 m_center{};
};
