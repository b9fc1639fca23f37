// The family of further band figures for drawing and measuring with the
// mouse: arcs and circles through reference points, parallel copies and
// sweeps of a segment, slanted and turned frames, a point-list shape carried,
// scaled or turned with the mouse, a polyline or spline to the mouse,
// measurement texts and a text that follows the mouse.
// Each figure is the Draw of a tool of its own and follows the bands'
// discipline (inverting pen, nothing while the current point is not placed).
//
// C is the current point, O the offset, A and B reference points 1 and 2 in
// device pixels (mapped when the tool has a mapping). World C is C in world
// units when the tool has a mapping, else C. A centre mark is the ellipse
// (X - 1, Y - 1, X + 1, Y + 1) around a centre.
#pragma once

#include <string>

#include "geometry/P3A.h"
#include "view3d/Mouse.h"

// ---- two points
// Arc about A of radius |C - A| from the direction A->C to A->B, led in by a
// line from A; a full circle when C is on B.
class BandPieByCursor : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
// Arc through A, B and C, its ends the two points farthest apart; centre mark.
class BandArc3PointsSorted : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
// Arc about A of radius |B - A| from A->C to A->B, led in from A, then a line to B.
class BandPieByRef : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
// Arc from A to C through B; centre mark.
class BandArcThroughRef2 : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
// Arc through A and B centred where the parallel to A-B through C meets the
// bisector of A-B; centre mark.
class BandArcByBisector : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
// Arc from A to B through C; centre mark.
class BandArcThroughCursor : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
// Circle through A, B and C (hollow); centre mark.
class BandCircle3Points : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
// Circle about BandArcByBisector's centre through B, with the context's brush.
class BandCircleByBisector : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
// Side lines through A and B parallel to M->C (M the middle of A-B) to the
// horizontal (vertical) line through C.
class BandSweepH : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
class BandSweepV : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
// A-B and its copy moved so that its middle lies on C (only along x, only y).
class BandParallelCopy : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
class BandParallelCopyH : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };
class BandParallelCopyV : public Mouse2 { public: using Mouse2::Mouse2; int Draw() override; };

// ---- one point
// Circle about A through C (hollow), with or without a centre mark.
class BandCircleAtRef : public Mouse1 { public: using Mouse1::Mouse1; int Draw() override; };
class BandCircleAtRefPlain : public Mouse1 { public: using Mouse1::Mouse1; int Draw() override; };
// Hollow ellipse about C + O of the size of reference point 1 (times the
// mapping's scale).
class BandEllipseFixed : public Mouse1 { public: using Mouse1::Mouse1; int Draw() override; };
// Line from A to (C.x, A.y), or to (A.x, C.y).
class BandHorizontal : public Mouse1 { public: using Mouse1::Mouse1; int Draw() override; };
class BandVertical : public Mouse1 { public: using Mouse1::Mouse1; int Draw() override; };
// Hollow rectangle about A with a corner at C; centre mark at A.
class BandRectCentred : public Mouse1 { public: using Mouse1::Mouse1; int Draw() override; };

// ---- two points and an angle theta (radians)
class BandAngleFigure : public Mouse2 {
public:
    using Mouse2::Mouse2;
    double m_theta = 0;
};
// Nothing below 5 degrees. Side lines through A and B at the direction of
// A->B plus 180 degrees minus theta, to the horizontal (vertical) line
// through C.
class BandSlantSweepH : public BandAngleFigure { public: using BandAngleFigure::BandAngleFigure; int Draw() override; };
class BandSlantSweepV : public BandAngleFigure { public: using BandAngleFigure::BandAngleFigure; int Draw() override; };
// The rectangle A, B with its edges turned towards C and its sides by -theta
// (the direction plus 90 degrees for the quarter form).
class BandTurnedFrame : public BandAngleFigure { public: using BandAngleFigure::BandAngleFigure; int Draw() override; };
class BandTurnedFrameQuarter : public BandAngleFigure { public: using BandAngleFigure::BandAngleFigure; int Draw() override; };
// Nothing below 5 degrees. A-B and its copy moved along the slanted line
// through C.
class BandSlantCopy : public BandAngleFigure { public: using BandAngleFigure::BandAngleFigure; int Draw() override; };

// ---- one point and a value w
class BandValueFigure : public Mouse1 {
public:
    using Mouse1::Mouse1;
    double m_w = 0;
};
// Closed outline of width w (pixels) around A->C, w / 2 beyond both ends.
class BandThickLine : public BandValueFigure { public: using BandValueFigure::BandValueFigure; int Draw() override; };
// Rectangles of the aspect of (10, 0) turned by |w| (an angle; nothing at
// 0, pi/2, pi, 3 pi/2): from A towards C, or centred on A.
class BandRectAspect : public BandValueFigure { public: using BandValueFigure::BandValueFigure; int Draw() override; };
class BandRectAspectCentred : public BandValueFigure { public: using BandValueFigure::BandValueFigure; int Draw() override; };

// ---- one point and two vectors relative to A
class BandVectorFigure : public Mouse1 {
public:
    using Mouse1::Mouse1;
    P2 m_v1, m_v2;

protected:
    // V1 and V2 in device pixels (times the mapping's scale, and its signs
    // when asked).
    P2 Vector(const P2& v, bool withSigns) const;
};
// Line from M + V1 to M + V2, M the middle of A and C.
class BandSegmentAtMidpoint : public BandVectorFigure { public: using BandVectorFigure::BandVectorFigure; int Draw() override; };
// A + V1 to A + V2 turned about A by the direction A->C, moved by C - A,
// by (C - A) / 2, or not moved.
class BandSegmentTurnedAtCursor : public BandVectorFigure { public: using BandVectorFigure::BandVectorFigure; int Draw() override; };
class BandSegmentTurnedHalfway : public BandVectorFigure { public: using BandVectorFigure::BandVectorFigure; int Draw() override; };
class BandSegmentTurned : public BandVectorFigure { public: using BandVectorFigure::BandVectorFigure; int Draw() override; };

// ---- a shape S (segments in pairs, or one polyline) and an anchor N
class BandShapeFigure : public Mouse0 {
public:
    using Mouse0::Mouse0;
    P2A m_shape;
    P2 m_anchor;

protected:
    // C in world units (device-to-world of the mapping), else C.
    P2 WorldCurrent() const;
    // The points to device ints (through GetMapOrOwn with a mapping).
    std::vector<CPoint> ToDevice(const P2A& points);
    // The pairs 0-1, 2-3, ...; filtered: a pair of equal ends, one shorter
    // than "Mouse"/"DrawLineMin" (1..100, shapes above 30 points) and, when
    // once is set, one drawn already in this call are left out.
    void DrawPairs(CDC& dc, const std::vector<CPoint>& pts, bool filtered, bool once);
    // The shape turned by the direction N -> world C and moved by the point.
    P2A Turned(const P2& to) const;
};
class BandShapeFit : public BandShapeFigure { public: using BandShapeFigure::BandShapeFigure; int Draw() override; };
class BandShapeCentred : public BandShapeFigure { public: using BandShapeFigure::BandShapeFigure; int Draw() override; };
class BandShapeTurnedAtCursor : public BandShapeFigure { public: using BandShapeFigure::BandShapeFigure; int Draw() override; };
class BandShapeTurnedAtMidpoint : public BandShapeFigure { public: using BandShapeFigure::BandShapeFigure; int Draw() override; };
class BandShapeTurnedAtAnchor : public BandShapeFigure { public: using BandShapeFigure::BandShapeFigure; int Draw() override; };
class BandShapeAtCursor : public BandShapeFigure { public: using BandShapeFigure::BandShapeFigure; int Draw() override; };
class BandShapeAtMidpoint : public BandShapeFigure { public: using BandShapeFigure::BandShapeFigure; int Draw() override; };
// S and world C as one polyline, or a spline through them (20 steps a
// segment), with a centre mark at every point.
class BandPolylineToCursor : public BandShapeFigure { public: using BandShapeFigure::BandShapeFigure; int Draw() override; };
class BandSplineToCursor : public BandShapeFigure { public: using BandShapeFigure::BandShapeFigure; int Draw() override; };

// ---- measurement texts: filled glyph outlines (DrawTextOutline) of mode 0,
// height 20, width 0, both angles 0, the default face and weight 500; n is
// the text's character count. Label gives the text and its device position.
template <typename Base> class BandLabel : public Base {
public:
    using Base::Base;
    int Draw() override;
    virtual std::wstring Label(P2& at) const = 0;
};
// The angle from A->C to A->B in whole degrees (truncated, 360 added when
// negative) at (C.x + 10 n, C.y - 30).
class BandAngleText : public BandLabel<Mouse2> { public: using BandLabel::BandLabel; std::wstring Label(P2& at) const override; };
// The differences of world C from reference point 1 in x and y, truncated,
// as "dx dy": absolute at (C.x - 10 n, C.y - 10), signed at
// (C.x - 10 n, C.y + 10).
class BandOffsetText : public BandLabel<Mouse1> { public: using BandLabel::BandLabel; std::wstring Label(P2& at) const override; };
class BandOffsetTextSigned : public BandLabel<Mouse1> { public: using BandLabel::BandLabel; std::wstring Label(P2& at) const override; };
// The distance of world C from reference point 1, truncated, at
// (C.x + 10 n, C.y - 10).
class BandDistanceText : public BandLabel<Mouse1> { public: using BandLabel::BandLabel; std::wstring Label(P2& at) const override; };

// ---- a text that follows the mouse
class BandTextFigure : public Mouse0 {
public:
    using Mouse0::Mouse0;
    int m_mode = 0;
    std::wstring m_text;
    double m_width = 0, m_height = 0;
    // Degrees: the line's angle and the characters' angle.
    double m_angle1 = 0, m_angle2 = 0;
    // The default face when empty.
    std::wstring m_face;
    int m_weight = 0;

protected:
    // The text with the fields at the world point (device pixels without a
    // mapping), angle 1 increased by turn degrees; with a mapping the point
    // is mapped and the height and width are multiplied by its scale.
    void DrawTextAt(CDC& dc, const P2& world, double turn);
};
// The text at world C + O.
class BandText : public BandTextFigure { public: using BandTextFigure::BandTextFigure; int Draw() override; };
// phi is the direction from the anchor N to world C; the text turned by phi
// (angle 1 + phi) at world C, at the middle of N and world C, or at N, each
// plus O turned by phi.
class BandTurnedTextFigure : public BandTextFigure {
public:
    using BandTextFigure::BandTextFigure;
    P2 m_anchor;

protected:
    void DrawTurnedAt(CDC& dc, const P2& world);
};
class BandTextTurnedAtCursor : public BandTurnedTextFigure { public: using BandTurnedTextFigure::BandTurnedTextFigure; int Draw() override; };
class BandTextTurnedAtMidpoint : public BandTurnedTextFigure { public: using BandTurnedTextFigure::BandTurnedTextFigure; int Draw() override; };
class BandTextTurnedAtAnchor : public BandTurnedTextFigure { public: using BandTurnedTextFigure::BandTurnedTextFigure; int Draw() override; };

// A device point in world units of the mapping (the rotation not undone).
P2 DeviceToWorld(const Map2D& map, CPoint device);
// The tool's current point in world units of its mapping, or itself
// without one.
P2 WorldCurrentOf(const Mouse0& tool);

// "Mouse"/"DrawLineMin" of the product profile (0).
int GetDrawLineMin();
