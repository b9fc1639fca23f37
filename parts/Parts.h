// One part of a model: a shared vertex table with its vertex flags and twelve
// element lists whose elements refer to vertices by index, with the draw
// switches, the display mode, the stored extent, the view caches and an owned
// display copy. The lists most parts never hold and the view state live in
// two blocks made on first use, so a part of one face pays a pointer for each.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/Eye.h"
#include "geometry/Map2D.h"
#include "geometry/P3A.h"
#include "geometry/PartElements.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/P3.h"

class CArchive;
class CDC;
class CFile;
class Message;
class OpGL;

// The element lists few parts hold, and the marked lines.
struct PartsExtraLists {
    TextA texts0{5};
    CircleA circles{30};
    FaceA faces0{0, 30};
    FaceA faces1{0, 30};
    TextA texts{10};
    TextHA textsH{10};
    TextVA textsV{10};
    PointA points2{10};
    // Indices into the line list, for CopyMarkedLines.
    CDWordArray markedLines;

    // Some element in one of the lists (the marked lines not counted).
    bool HasElements() const;
    // Every list empty with auto-grow on, as a new block holds them.
    bool IsBlank() const;
};

// The eye a part was seen with and its two caches.
struct PartsViewState {
    // The eye the view-coordinate cache was made for.
    EyeV eye;
    // Each vertex as the view eye sees it (x right, y depth, z up).
    P3A viewCache{50};
    // The mapping the screen cache was made for.
    Map2D screenMap;
    // The view cache in device pixels.
    Pi2A screenCache{50};
};

class Parts : public CObject {
public:
    // The draw switches, one per element list in list order, then the
    // shading of the 3D faces.
    enum DrawSwitch {
        kDrawText0,
        kDrawLines,
        kDrawCircles,
        kDrawFaces0,
        kDrawFaces1,
        kDrawFaces,
        kDrawEdges,
        kDrawPoints,
        kDrawTexts,
        kDrawTextsH,
        kDrawTextsV,
        kDrawPoints2,
        kDrawShade,
        kDrawSwitchCount
    };

    // The empty part.
    Parts();
    // Deep copy, display copy included; the stored extent starts at zero and
    // the marked lines empty.
    Parts(const Parts& other);
    // Copy; returns this part.
    Parts& operator=(const Parts& other);
    ~Parts() override;

    // RemoveAll (the stored extent cleared), then everything a copy takes
    // from other; this part's marked lines stay. True.
    bool Copy(const Parts& other);
    // As Copy, but other's lists move over instead of being copied; other
    // is left as RemoveAll leaves it. True.
    bool MoveFrom(Parts& other);
    // Empties the vertex table, the flags, every list, both caches, the stored
    // extent and the display copy; every draw switch 1, display mode and
    // levels 0. The view eye, the screen mapping and the marked lines stay. True.
    bool RemoveAll();

    // ---- Vertex table and adding (every position through AddVertex) ----

    // The index of the position: an exactly equal vertex (its flag kept), else
    // a new vertex with the given flag (1 shape, 0 auxiliary).
    int AddVertex(const P3& p, DWORD flag = 1);
    bool AddLine(const P3& start, const P3& end);
    // Start, end (flag 1) and centre (flag 0).
    bool AddArc(const P3& centre, double radius, int attr, const P3& start, const P3& end);
    // Centre (flag 0) and the rim point centre + (radius, 0, 0) as start and end.
    bool AddCircle(const P3& centre, double radius, int attr);
    // Each polygon point in order; one edge entry -1 per corner, link -1.
    bool AddFace0(const P3A& polygon, int attr);
    bool AddFace1(const P3A& polygon, int attr);
    bool AddFace(const P3A& polygon, int attr);
    // A triangle or quadrilateral of the distinct consecutive corners (P0
    // equal to P3 first gives P1, P2, P3) with attribute 1 to the 3D faces;
    // false, adding nothing, when fewer than three remain.
    bool AddQuad(const P3& p0, const P3& p1, const P3& p2, const P3& p3);
    // One quadrilateral for a flat box, six outward-wound faces for a solid
    // one; false when nothing is added.
    bool AddBox(const P3& a, const P3& b);
    // One, four or twelve lines; false when the corners coincide within 1e-7.
    bool AddBoxLines(const P3& a, const P3& b);
    // One, two, four or eight points. True.
    bool AddBoxCorners(const P3& a, const P3& b);
    // A face link of -1 with both vertices already present: both links come
    // from the 3D faces' FindFacesOfSide (-1 where not found).
    bool AddEdge(const P3& start, const P3& end, int kind, int face1, int face2, int attr);
    bool AddPoint(const P3& p);
    bool AddPoints(const P3A& points);
    bool AddPoint2(const P3& p, int attr);
    bool AddPoint2Edges(const P3& p, int attr, const CDWordArray& edges);
    bool AddPoint2List(const P3A& points, int attr);
    // A null text is empty.
    bool AddText0(const P3& anchor, const wchar_t* text);
    bool AddText(const P3& anchor, const wchar_t* text);
    // An empty face name is read from the product profile ("Parts"/
    // "横書フェイス名", default "ＭＳ ゴシック"); the outline empty.
    bool AddTextH(const P3& anchor, const wchar_t* text, double width, double height, double angle,
                  double charAngle, const wchar_t* faceName, int scaled);
    // As AddTextH with "縦書フェイス名", default "@ＭＳ 明朝".
    bool AddTextV(const P3& anchor, const wchar_t* text, double width, double height, double angle,
                  double charAngle, const wchar_t* faceName, int scaled);
    // For each marked line in order, a copy moved by offset. True.
    bool CopyMarkedLines(const P3& offset);
    // Appends the line index to the marked lines. True.
    bool MarkLine(int line);
    // A negative index empties the marked lines, else every entry equal to it
    // goes. 1.
    int UnmarkLine(int line);

    // ---- Replacing: element i of the list becomes e (vertex indices as
    // given). Past the end the list grows to i + 1 and e is written: true. A
    // negative index writes nothing: false. ----
    virtual bool SetText0(int i, const Text& e);
    virtual bool SetLine(int i, const Line1& e);
    virtual bool SetCircle(int i, const Circle& e);
    virtual bool SetFace0(int i, const Face& e);
    virtual bool SetFace1(int i, const Face& e);
    virtual bool SetFace(int i, const Face& e);
    virtual bool SetEdge(int i, const Edge1& e);
    virtual bool SetPoint(int i, const Point& e);
    virtual bool SetText(int i, const Text& e);
    virtual bool SetTextH(int i, const TextH& e);
    virtual bool SetTextV(int i, const TextV& e);
    virtual bool SetPoint2(int i, const Point& e);
    // Vertex i becomes p (the table grows with zero positions); the flags
    // stay. False for a negative index.
    virtual bool SetVertex(int i, const P3& p);

    // ---- Transforms ----
    // Each returns true. One that runs (a factor other than 1, an angle, a
    // flag or an offset other than 0, SetVertices always; exact tests) leaves
    // the element lists, flags, switches and display mode as they are, empties
    // both view caches (grow-by the vertex count + 5) and the stored extent,
    // and applies itself to the display copy, which passes it on to its own.

    // Every vertex times the factor of its axis; radii and text sizes stay.
    virtual bool Scale3(const P3& factors);
    // Every vertex, every circle radius and the two sizes of every horizontal
    // and vertical text times factor.
    virtual bool Scale(double factor);
    // Every vertex turned about X, then Y, then Z (radians), point by point
    // with the arithmetic of the row times MatrixD::SetRotation's matrix, at
    // any vertex count.
    virtual bool Rotate(const P3& angles);
    // Negates x, y and z where the flag is non-zero; an odd flag sum reverses
    // every 3D face (Face::Reverse), so that faces keep facing outwards.
    // Face lists 0 and 1 keep their order.
    virtual bool Mirror(int flagX, int flagY, int flagZ);
    // Vertex i takes position i while i is below both counts; the table
    // neither grows nor shrinks. The display copy is deleted (its vertex
    // table is its own; the painters rebuild it).
    virtual bool SetVertices(const P3A& positions);
    virtual bool Move(const P3& offset);

    // ---- Merging ----

    // Combines other into this part: a copy of other (Copy) when this part
    // has no vertices and display mode 0; MergeLargerFirst when this part has
    // display mode 0, fewer vertices than other and the switch
    // "Debug\Parts"/"oprator+=...UseMerge" (product profile, default 1, read
    // once per process) is on; else Append.
    void operator+=(const Parts& other);
    // A copy of other when this part has no vertices and display mode 0.
    // Else every element of other in list order through the adding
    // operations, so positions already here are shared; edges get their face
    // links searched among this part's 3D faces. Lost on the way: edge
    // attributes (0), face edge lists and links, point attributes (0), links
    // and lists, text outlines, and vertices no element uses. The display
    // copy is deleted when anything was appended; draw switches, display
    // mode and levels stay. True.
    bool Append(const Parts& other);
    // Appends the part with fewer vertices to a copy of the one with more:
    // when other has more, its elements come first and this part takes its
    // display mode, levels, draw switches and display copy. True.
    bool MergeLargerFirst(const Parts& other);

    // ---- Element access: never fails. An index outside a list gives the
    // list's default element, a vertex index outside the table the origin. ----

    int GetVertexCount() const;
    int GetText0Count() const;
    int GetLineCount() const;
    int GetCircleCount() const;
    int GetFace0Count() const;
    int GetFace1Count() const;
    int GetFaceCount() const;
    int GetEdgeCount() const;
    int GetPointCount() const;
    int GetTextCount() const;
    int GetTextHCount() const;
    int GetTextVCount() const;
    int GetPoint2Count() const;

    Text GetText0(int i) const;
    Line1 GetLine(int i) const;
    Circle GetCircle(int i) const;
    Face GetFace0(int i) const;
    Face GetFace1(int i) const;
    Face GetFace(int i) const;
    Edge1 GetEdge(int i) const;
    Point GetPoint(int i) const;
    Text GetText(int i) const;
    TextH GetTextH(int i) const;
    TextV GetTextV(int i) const;
    Point GetPoint2(int i) const;

    P3 GetVertex(int i) const;
    P3 GetLineStart(int i) const;
    P3 GetLineEnd(int i) const;
    P3 GetCirclePos(int i) const;
    P3 GetEdgeStart(int i) const;
    P3 GetEdgeEnd(int i) const;
    P3 GetText0Pos(int i) const;
    P3 GetTextPos(int i) const;
    P3 GetTextHPos(int i) const;
    P3 GetTextVPos(int i) const;
    P3 GetPointPos(int i) const;
    P3 GetPoint2Pos(int i) const;

    // The corner positions of face i in order; empty for a bad face index.
    P3A GetFacePolygon(int i) const;
    P3A GetFace0Polygon(int i) const;
    P3A GetFace1Polygon(int i) const;
    // Start and end of line i.
    P3A GetLinePoints(int i) const;
    // Copy of the outline of text i; empty for a bad index.
    P2A GetTextHOutline(int i) const;
    P2A GetTextVOutline(int i) const;

    // A new part of one element kind, built by the adding operations (its
    // own vertex table with reuse). Face links, edge lists, links and point
    // lists are not carried; EdgeLinesToParts takes the edges of kind 'N',
    // 'l' and 'w' as lines, Points2AsPoints the second points as points.
    virtual Parts Text0ToParts() const;
    virtual Parts LinesToParts() const;
    virtual Parts PointsToParts() const;
    virtual Parts FacesToParts() const;
    virtual Parts EdgesToParts() const;
    virtual Parts Points2ToParts() const;
    virtual Parts EdgeLinesToParts() const;
    virtual Parts Points2AsPoints() const;

    // The stored extent while it has a size on some axis; else the box of
    // vertex 0 (whatever its flag) and every flagged vertex; zero when the
    // table is empty.
    Box3 GetExtent() const;

    // ---- Picking in view coordinates: a rectangle is (minX, minY, maxX,
    // maxY) against a cached vertex's x and z; an index or -1. The picks
    // that take a start index (0 when negative) first make the view cache
    // match the vertices (EnsureViewCache); the others use it as it stands. ----

    int PickVertexInRect(const Box2& rect) const;
    // The first line with both ends cached whose view segment meets the rectangle.
    int PickLineInRect(const Box2& rect, int start);
    // The first point element whose vertex is cached and strictly inside.
    int PickPointInRect(const Box2& rect, int start);
    // The first text of the texts 0 list (not the text list) whose anchor is
    // cached and strictly inside.
    int PickText0InRect(const Box2& rect) const;
    // The first line picked (again from the next one) whose two end
    // positions both equal exactly the positions of point elements; point1
    // and point2 (may be null) receive the first such point elements, -1
    // when no line qualifies.
    int PickLineOnPointsInRect(const Box2& rect, int start, int* point1, int* point2);
    // Region picks: a region is a P3A of more than three points (x across,
    // y up; fewer give -1); a position lies in it when it lies strictly
    // inside a triangle of three consecutive points. A line lies in it with
    // both ends; when the region is five points drawn as an axis-parallel
    // rectangle, also with one end or by crossing a side.
    int PickLineInRegion(const P3A& region, int start);
    int PickPointInRegion(const P3A& region, int start);
    int PickText0InRegion(const P3A& region) const;
    int PickLineOnPointsInRegion(const P3A& region, int start, int* point1, int* point2);

    // ---- View caches ----

    // The view cache becomes the vertices seen by eye; with the same eye
    // only vertices added since are transformed. True.
    bool UpdateViewCache(const EyeM& eye);
    // The screen cache becomes the view cache mapped to device pixels (view
    // depth unused), pinned to the 32-bit range, NaN as 0; with the same
    // mapping only new points are mapped. True.
    bool UpdateScreenCache(const Map2D& map);
    // Brings the cache up to date with the stored eye (or mapping); false
    // when it still does not match, logged once per part.
    bool EnsureViewCache();
    bool EnsureScreenCache();

    // ---- Edge generation ----

    // From the 3D faces: each side two faces run in opposite directions
    // becomes one edge with both face links and the kind of the joint ('e'
    // flat, 'h' below 30 degrees, 'N' sharper or opposite), each side of one
    // face a border edge 'N'; every 'N' edge also becomes a line. Pairs
    // already joined by an edge are left out; a part without edges first
    // takes its lines as edges 'l' (attribute 1). Faces without a normal
    // give no sides. Then MakeFaceEdgeLinks and MakePointEdgeLists. True.
    bool MakeEdges();
    // The same; normals receives the faces' unit normals (FaceAreaVector's
    // unit vector, one a face) it worked them out from, which stay the
    // faces' own while their corners do.
    bool MakeEdges(P3A& normals);
    // Each side of a 3D face with an edge entry below 0 and two different
    // corners takes the first edge joining its corners, when there is one
    // (an edge list shorter than the corners is padded with -1). True.
    bool MakeFaceEdgeLinks();
    // Each second point becomes its vertex and attribute with link -1 and the
    // edges that start or end at its vertex, in edge order. True.
    bool MakePointEdgeLists();

    // ---- Display copy ----

    // The display copy, or null.
    virtual Parts* GetDisplayCopy();
    // The last display copy down the chain, as a copy; a copy of this part
    // when there is none.
    virtual Parts GetDisplayParts() const;
    // Deletes the display copy. True.
    virtual bool DeleteDisplayCopy();
    // Takes ownership of copy as the display copy (a previous one is deleted).
    void SetDisplayCopy(std::unique_ptr<Parts> copy);

    // ---- Subdivision ----
    // Catmull-Clark steps on a working copy (the driver is CCS_FDivMove).
    // The masks add their points through AddVertex and record them in the
    // link fields; the division steps leave this part as it is and return a
    // new one, whose edges are made again. Faces of fewer than three polygon
    // points are not divided; indices that name no vertex, edge or face are
    // treated as absent.

    // Hard limits of CCS_FDivMove besides "CCS_Div_Max_": levels, and faces
    // a level may produce (the level that would pass it is not run).
    static constexpr int kSubdivisionMaxLevels = 4;
    static constexpr int kSubdivisionMaxFaces = 4000000;

    // Each 3D face's link becomes the vertex of its face point, the average
    // of its polygon (a last point equal to the first left out); a face
    // without polygon points is skipped. True.
    bool CCS_FaceMask();
    // Each edge's link becomes its edge point: the midpoint for a sharp edge
    // (attribute non-zero) or an edge with fewer than two face points, else
    // the average of its ends and its two face points. True.
    bool CCS_EdgeMask();
    // Each second point's link becomes its moved position: kept for a fixed
    // point (attribute non-zero) or one with three or more sharp or open
    // edges, the crease rule for two, else (R + Q) / n^2 + P (n - 2) / n.
    // Empty edge lists are filled once by MakePointEdgeLists. True.
    bool CCS_VertMask();
    // After the three masks: every face as quadrilaterals on the moved
    // corners, edge points and face point; crease pieces kept.
    Parts CCS_FaceDivideMove() const;
    // After the face mask: every face as quadrilaterals on its unmoved
    // corners, side midpoints and face point.
    Parts CCS_FaceDivide() const;
    // The faces of divided (CCS_FaceDivide's result) with each point equal to
    // the midpoint of one of this part's edges (the first) moved onto that
    // edge's point.
    Parts CCS_EdgeMove(const Parts& divided) const;
    // The faces of edgeMoved (CCS_EdgeMove's result) with each point equal to
    // a second point's position (the first) moved to that point's moved
    // position (the origin when its link names no vertex).
    Parts CCS_VertexMove(const Parts& edgeMoved) const;
    // A copy of source with other's second points (each position once) and
    // edges (each vertex pair once, face links looked up) added, then
    // MakeEdges.
    static Parts CopyPoints2AndEdges(const Parts& source, const Parts& other);
    // This part subdivided levels times (capped by GetSubdivisionMax, by
    // kSubdivisionMaxLevels and by kSubdivisionMaxFaces); 0 or fewer levels
    // give one division on unmoved positions. The application profile's
    // "Debug"/"Parts::CCS_FDivMove" (default 1) picks the one-step division;
    // 0 the three-step one.
    Parts CCS_FDivMove(int levels) const;
    // "Parts"/"CCS_Div_Max_" of the application's profile, default -1 (no cap).
    static int GetSubdivisionMax();
    // Writes it; the write's result.
    static int SetSubdivisionMax(int max);

    // ---- Convex display copy ----

    // Makes the display copy the painters draw, after CheckSubdivision.
    // With a display copy already: false. Display mode 1: the smoothed copy
    // (CCS_FDivMove of the levels): false. Otherwise, while "CheckConvex" is
    // on and some 3D face of more than three vertices is not convex: a copy
    // of the lines, the points, every 3D face as its convex pieces and the
    // edges, with edges made; its faces have attribute 0, and a face whose
    // division fails enters as its triangles (logged). True, also when no
    // copy was needed.
    virtual bool MakeConvex();
    // A part of a display mode other than 0 and 1 with at most 90 second
    // points, 90 3D faces and 180 edges, some second point or edge of
    // attribute 0 among them, switches to display mode 1 with one level:
    // true. Else false.
    bool CheckSubdivision();

    // ---- OpenGL drawing into the context the renderer prepared (eye,
    // lights, material). The two ints are passed on and otherwise unused. ----

    // MakeConvex first when there is no display copy; then the display
    // copy's DrawGL when there is one. Otherwise the 3D faces lit (lighting
    // on, then off), then lines, crease edges, points and second points
    // unlit. Circles, texts and plane faces are not drawn. True, or the
    // copy's result.
    virtual bool DrawGL(OpGL& gl, int arg1, int arg2);
    // Every 3D face of three or more vertices, whatever its attribute and
    // draw switch: a triangle, or a quadrilateral whose last two vertex
    // indices are equal, as one triangle of its first three vertices; any
    // other face as the three-point pieces of its polygon's triangle
    // division. The triangle calls are serialised process-wide. True.
    virtual bool DrawFacesGL(OpGL& gl, int arg1, int arg2);
    // The triangles DrawFacesGL draws, in its order, each given to emit.
    void ForEachFaceTriangleGL(const std::function<void(const P3&, const P3&, const P3&)>& emit) const;
    // The part DrawGL draws at the end of the display-copy chain, made as
    // DrawGL makes it (MakeConvex where a part has no copy yet).
    Parts& DrawnPartGL();
    // Every line from its first to its second vertex. True.
    virtual bool DrawLinesGL(OpGL& gl, int arg1, int arg2);
    // Every edge of kind 'N', then line width 1. True.
    virtual bool DrawSharpEdgesGL(OpGL& gl, int arg1, int arg2);
    // While the point list's switch is on: all point positions as one point
    // list of size 5, flushed, then point size 1. True.
    virtual bool DrawPointsGL(OpGL& gl, int arg1, int arg2);
    // The same for the second points whose attribute is not 0. True.
    virtual bool DrawPoints2GL(OpGL& gl, int arg1, int arg2);

    // ---- GDI drawing (device pixels through the screen mapping) ----

    // Brings the caches of this part and of each display copy down the
    // chain up to date for eye and map, running MakeConvex on each part of
    // the chain that has no display copy, and draws the last part reached
    // with Draw. A thinning n above 0 draws every k-th 3D face and line (k =
    // count / n, at least 1) and leaves out the texts 0; any other n draws
    // everything. True.
    virtual bool DrawDC(CDC* dc, const EyeM& eye, const Map2D& map, int n);

    // ---- Display state: what a drawing asks of the part beyond its pen ----
    // On this part and each display copy down the chain (made as DrawDC
    // makes them): the view cache brought up to eye, the two caption lists
    // (texts 0 and texts) shown by names and the point list by points. True.
    bool SetDrawState(const EyeM& eye, int names, int points);
    // Captions and points hidden along the chain, for an outline. True.
    bool ClearDrawState();
    // The element lists of this part (not of its display copy) in their
    // painting order. True.
    bool Draw(CDC* dc, const Map2D& map, int n);
    // The list painters: nothing while the list's switch is 0 or the list
    // is empty; selections and modes are restored. True, except DrawFaces
    // without an attribute handle: false.
    bool DrawFaces(CDC* dc, const Map2D& map, int n);
    bool DrawCircles(CDC* dc, const Map2D& map);
    bool DrawFaces0(CDC* dc, const Map2D& map);
    bool DrawFaces1(CDC* dc, const Map2D& map);
    bool DrawSharpEdges(CDC* dc, const Map2D& map);
    bool DrawLines(CDC* dc, const Map2D& map, int n);
    bool DrawPoints(CDC* dc, const Map2D& map);
    bool DrawTexts(CDC* dc, const Map2D& map);
    bool DrawTextsH(CDC* dc, const Map2D& map);
    bool DrawTextsV(CDC* dc, const Map2D& map);
    bool DrawPoints2(CDC* dc, const Map2D& map);
    bool DrawTexts0(CDC* dc, const Map2D& map);
    bool DrawMarkedLines(CDC* dc, const Map2D& map);
    // A square of +-3 pixels about the vertex (or both ends of the line),
    // with the current pen and brush; the At forms first update the view
    // cache for eye. True.
    bool MarkVertex(CDC* dc, const Map2D& map, int vertex);
    bool MarkLineEnds(CDC* dc, const Map2D& map, int line);
    bool MarkVertexAt(CDC* dc, const EyeM& eye, const Map2D& map, int vertex);
    bool MarkLineEndsAt(CDC* dc, const EyeM& eye, const Map2D& map, int line);

    // ---- Parts text file ----

    // The part header line and the thirteen blocks (vertices, texts 0,
    // lines, circles, face lists 0, 1 and 2, edges, points, texts,
    // horizontal and vertical texts, points 2), each line ended by CR LF.
    virtual std::wstring ToText() const;
    // Appends ToText to text.
    virtual void AppendText(std::wstring& text) const;
    // FromLines of the text's lines.
    virtual bool FromText(const std::wstring& text);
    // Empties the part (RemoveAll); without lines that is all (true). Line 1
    // goes to ParseHeader, then each block in order takes its block line and
    // the element lines it counts. False when the lines end before the last
    // block line or inside a block: the arrays keep the lines present.
    virtual bool FromLines(PartsLines lines);
    // Projection kind, the eye position, the minimum and maximum of the
    // extent GetExtent reports (groups of x y z), the vertex flags (group),
    // display mode, subdivision level count.
    virtual std::wstring HeaderText() const;
    // Missing tokens read kind 80, zeros, no flags and -1 for display mode
    // and levels; any kind but '2' and '3' becomes 'P'; the eye's preset
    // code is derived afresh. Flags are appended. True.
    virtual bool ParseHeader(const std::wstring& line);

    // ---- Revolving ----

    // Entries of the marked lines.
    int GetMarkedLineCount() const;
    // Sweeps every marked line about the first axis (X, Y, Z) whose count n
    // is positive in n equal steps, adding each step's quadrilateral to the
    // 3D faces with AddQuad (degenerate ones are dropped), the last closing
    // the ring. The marked lines stay. False when no count is positive.
    bool RevolveMarkedLines(int nx, int ny, int nz);

    // ---- Archive form ----

    // Binary: vertex table, texts 0, lines, circles, face lists 0 to 2,
    // points, texts, horizontal and vertical texts (SerializeBin of each;
    // edges and points 2 are not stored), eye kind i16, eye position and
    // stored extent (f64), vertex flag count i32 and each flag i32. Loading
    // first empties the part (RemoveAll), so nothing of the old contents
    // indexes the new vertex table; the edges, points 2, face attributes
    // (1), face edge lists (-1), text outlines, display mode and levels
    // are those of new elements. A count that is negative or needs more
    // bytes than are left throws CArchiveException(endOfFile) before
    // anything is sized; the archive's other errors pass through.
    virtual void Serialize(CArchive& ar);

    // ---- Fields, in order ----

    P3A m_vertices{50};
    LineA m_lines{30};
    FaceA m_faces{0, 10};
    EdgeA m_edges{30};
    PointA m_points{10};
    // The extent read with the part from a file; preferred by the extent
    // while it has a size. Cleared by RemoveAll, assignment and transforms.
    Box3 m_extent{};
    // One per vertex: 1 a position of the drawn shape, 0 an auxiliary one.
    CDWordArray m_vertexFlags;
    // 1 a smoothed display copy, 0 none, others: the builder decides.
    int m_displayMode = 0;
    // Subdivision steps of a smoothed display copy.
    int m_levels = 0;
    int m_draw[kDrawSwitchCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};

    // ---- The lists and view state behind a pointer: the non-const forms
    // make the block on first use; the const forms read an absent block as
    // a new one (empty lists, the default eye and mapping) without making it. ----

    PartsExtraLists& Extra();
    const PartsExtraLists& Extra() const;
    bool HasExtra() const { return m_extra != nullptr; }
    TextA& Texts0() { return Extra().texts0; }
    const TextA& Texts0() const { return Extra().texts0; }
    CircleA& Circles() { return Extra().circles; }
    const CircleA& Circles() const { return Extra().circles; }
    FaceA& Faces0() { return Extra().faces0; }
    const FaceA& Faces0() const { return Extra().faces0; }
    FaceA& Faces1() { return Extra().faces1; }
    const FaceA& Faces1() const { return Extra().faces1; }
    TextA& Texts() { return Extra().texts; }
    const TextA& Texts() const { return Extra().texts; }
    TextHA& TextsH() { return Extra().textsH; }
    const TextHA& TextsH() const { return Extra().textsH; }
    TextVA& TextsV() { return Extra().textsV; }
    const TextVA& TextsV() const { return Extra().textsV; }
    PointA& Points2() { return Extra().points2; }
    const PointA& Points2() const { return Extra().points2; }
    CDWordArray& MarkedLines() { return Extra().markedLines; }
    const CDWordArray& MarkedLines() const { return Extra().markedLines; }

    PartsViewState& View();
    const PartsViewState& View() const;
    bool HasView() const { return m_view != nullptr; }
    EyeV& ViewEye() { return View().eye; }
    const EyeV& ViewEye() const { return View().eye; }
    P3A& ViewCache() { return View().viewCache; }
    const P3A& ViewCache() const { return View().viewCache; }
    Map2D& ScreenMap() { return View().screenMap; }
    const Map2D& ScreenMap() const { return View().screenMap; }
    Pi2A& ScreenCache() { return View().screenCache; }
    const Pi2A& ScreenCache() const { return View().screenCache; }
    // The view eye becomes eye; the block is made only when eye differs
    // from the one held (code included).
    void SetViewEye(const EyeV& eye);

private:
    // Everything but the stored extent, the marked lines and the grow-by sizes.
    void CopyContents(const Parts& other);
    // visit on this part, then on each display copy down the chain, running
    // MakeConvex where a part has none yet, as the drawing does; stops at
    // visit's false. The last part visited.
    Parts* WalkDisplayChain(const std::function<bool(Parts&)>& visit);
    // The caption and point switches.
    void SetShowSwitches(int names, int points);
    // The common end of a transform that ran: caches and the stored extent
    // emptied, then the same transform on the display copy.
    bool EndTransform(const std::function<void(Parts&)>& sameOnCopy);
    // Append's growth steps: each list grows by other's count of it plus a margin.
    void GrowFor(const Parts& other);
    // Append's steps, in list order: texts 0, lines and circles; the three
    // face lists; edges to second points.
    void AppendListsBeforeFaces(const Parts& other);
    void AppendFaces(const Parts& other);
    void AppendListsAfterFaces(const Parts& other);
    // A face of the corners added in order, one edge entry -1 per corner.
    Face MakeFace(const P3* corners, int count, int attr);
    // The text record of AddTextH and AddTextV, its anchor added; an empty
    // face name read from the product profile's key.
    TextH MakeTextHV(const P3& anchor, const wchar_t* text, double width, double height, double angle,
                     double charAngle, const wchar_t* faceName, int scaled, const wchar_t* key,
                     const wchar_t* defaultFace);

    // The extra lists become from's, copied (a const block) or moved; null
    // reads as a new block. The marked lines stay; a block left blank
    // without marked lines is let go.
    template <typename Block> void AdoptExtra(Block* from);
    // Serialize's element lists in archive order, the extra ones from extra.
    void SerializeLists(CArchive& ar, PartsExtraLists& extra);

    std::unique_ptr<Parts> m_display;
    std::unique_ptr<PartsExtraLists> m_extra;
    std::unique_ptr<PartsViewState> m_view;

    // Element access, picking and caches.
    P3A PolygonOf(const FaceA& list, int i) const;
    bool IsCached(int vertex) const;
    P2 CachedViewPoint(int vertex) const;
    int PickLineOnPoints(const std::function<int(int)>& pickLine, int start, int* point1, int* point2) const;
    // The caches whose mismatch was logged (bits).
    int m_cacheLogged = 0;
    // The face and vertex lists (change stamps and counts) as MakeConvex
    // last found every face convex: it does not look again while they stand.
    struct ConvexSeen {
        uint64_t faces = 0, vertices = 0;
        int faceCount = -1, vertexCount = -1;
        bool operator==(const ConvexSeen&) const = default;
    };
    ConvexSeen m_convexSeen;
    ConvexSeen CurrentFaceLists() const;

    // GDI drawing helpers.
    P3 ViewPoint(int vertex) const;
    POINT ScreenPoint(int vertex) const;
    // The screen points of the face; its bounding box into box.
    std::vector<POINT> FaceScreenPoints(const Face& face, RECT& box) const;
    bool DrawPlaneFaces(CDC* dc, const Map2D& map, const FaceA& list, bool splined);
    bool DrawTextList(CDC* dc, const Map2D& map, const TextA& list);
    bool DrawTextsHV(CDC* dc, const Map2D& map, int vertical);

protected:
    // True when have equals want; else logs text the first time for this
    // part and cache (which: a bit of its own) and answers false.
    bool CacheCountMatches(int have, int want, int which, const wchar_t* text);
};

// The product setting "Parts"/"CheckConvex" (default 1), read once per
// process: 0 turns the convex display copy off.
int GetCheckConvex();

// ---- Edge generation: the parallel loop over the 3D faces ----
// normals[i] becomes the unit normal of face i's polygon area vector (zero
// for a face without area); the list is sized to the face count by the
// caller. progress steps by each block of faces done, on the calling thread
// outside the parallel loop, so its draws may run the window's events.
void Parts_CalcFaceNormalsWorker(P3A& normals, Message& progress, const Parts& part);

// A date or version text as a number: digits kept, the first ',', '-', '/'
// or '.' becomes the decimal point, later tabs, ',', '-', '.', '/' and ':'
// and every blank dropped, other characters kept; read as a number (0 for an
// empty text). "2023/09/25" gives 2023.0925.
double DateTextToNumber(const wchar_t* text);

// ---- Parts text file ----

// True when the path's extension, lower-cased, is "efw".
bool IsPartsTextExt(const wchar_t* path);
// IsPartsTextExt of the file's path; false without a file.
bool IsPartsTextFile(const CFile* file);
// IsPartsTextFile of the archive's file.
bool IsPartsTextArchive(const CArchive& ar);
// "1.20 " and the build date as "%Y/%m/%d".
std::wstring BuildVersionText();
// DateTextToNumber of BuildVersionText (1.20230925 gives 1.2020230925).
double BuildDateValue();
// The build stamp ("%a %b %d %H:%M:%S %Y", given by the build) and the
// program path that the list header names; tests set their own (a null or
// empty text restores the build's or the running program's).
void SetPartsTextOrigin(const wchar_t* buildStamp, const wchar_t* programPath);

// ---- Revolving ----

// The line at start, read as a count c, and the c lines after it (fewer at
// the end of the array), each followed by CR LF; empty when start is
// outside the array.
CString JoinCountedLines(const CStringArray& lines, int start);
// Every line from start to the end, each followed by CR LF; empty when
// start is at or past the end.
CString JoinLinesFrom(const CStringArray& lines, int start);
