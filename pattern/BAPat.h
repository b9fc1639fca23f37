// A pattern placed in a block layout: a parametric pattern (kind 0) or a
// legacy block pattern (kind 1) behind one interface, the name and unit it
// was loaded with, its placement (rotation in degrees, mirror flags and the
// translation position + offset - origin) and eight cached layers of built
// geometry, each kind once in pattern coordinates and once placed.
#pragma once

#include <array>
#include <functional>

#include "geometry/P3A.h"
#include "parts/Parts.h"
#include "parts/PartsA.h"
#include "parts/Pgon.h"
#include "pattern/MaPat.h"
#include "pattern/OnDemand.h"
#include "pattern/Pat.h"
#include "platform/Archive.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/WinGdiTypes.h"
#include "platform/WinTypes.h"
#include "system/P3.h"

class CDC;
class OpGL;
class EyeV;
class EyeM;
class Map2D;

// Angles in degrees to radians (pi as 3.141592653589793).
P3 DegreesToRadians(const P3& degrees);

// Mirror flags in X, Y and Z.
using MirrorFlags = std::array<int, 3>;

class BAPat : public CObject {
public:
    // Empty patterns, unit 0x7fff, kind 0, zero box, placement and layers.
    BAPat();
    // See Assign; the six layers besides the body pair start empty.
    BAPat(const BAPat& other);
    BAPat& operator=(const BAPat& other) { return Assign(other); }
    ~BAPat() override;
    const char* GetClassName() const override { return "BAPat"; }

    // Copies both patterns, title, unit, kind, name, box, the body layer
    // pair, rotation, mirror flags and the three points; the other six
    // layers keep their contents.
    virtual BAPat& Assign(const BAPat& other);
    // Empties both patterns, the eight layers and the box, kind 0, name
    // empty; unit, title and placement stay. 1.
    virtual int Reset();

    // Kind 0 whose pattern needs the 2007 format.
    virtual bool NeedsFormat2007() const;
    virtual int GetKind() const { return Kind; }
    virtual bool IsMaPat() const { return Kind == 0; }
    virtual CString GetName() const { return Name; }
    // The file the last LoadByName found (empty for a legacy table or none).
    virtual CString GetFoundPath() const { return FoundPath; }

    virtual int SetTitle(const CString& title) { Title = title; return 1; }
    virtual CString GetTitle() const { return Title; }
    // The unit it was loaded in (0x7fff unset).
    virtual WORD GetUnit() const { return Unit; }
    // The pattern's own unit for kind 0; 5 (legacy lengths are stored in bu).
    virtual WORD GetPatternUnit() const;

    virtual P3 GetRotation() const { return Rotation; }
    virtual MirrorFlags GetMirror() const { return Mirror; }
    virtual P3 GetPosition() const { return Position; }
    virtual P3 GetOffset() const { return Offset; }
    virtual P3 GetOrigin() const { return Origin; }
    virtual int SetRotation(const P3& degrees) { Rotation = degrees; return 1; }
    virtual int SetMirror(const MirrorFlags& flags) { Mirror = flags; return 1; }
    virtual int SetPosition(const P3& p) { Position = p; return 1; }
    virtual int SetOffset(const P3& p) { Offset = p; return 1; }
    virtual int SetOrigin(const P3& p) { Origin = p; return 1; }
    virtual Box3 GetBox() const { return Box; }

    // Empties the four placed layers (body, faces and edges, size lines,
    // joints), so that the next request places them anew. 1.
    virtual int ClearPlacedParts();

    // Rotates by the rotation (degrees to radians), mirrors by the flags and
    // moves by position + offset - origin, in that order.
    virtual bool Place(Parts& parts) const;
    virtual bool Place(PartsA& parts) const;
    // position + offset - origin.
    P3 GetTranslation() const { return Position + Offset - Origin; }

    // For a planar outline without a repeated start (the polygon's flags),
    // finds the first edge i -> i + 1 that the outline also walks backwards
    // (a bridge) and, when i > 0, rotates the points to begin at i + 1 and
    // rebuilds the polygon from them. 1.
    static int StartAfterBridge(P3A& points, Pgon& polygon);
    // The first such i (exact point compare), or -1; by a hash of the
    // directed edges.
    static int FindBridge(const P3A& points);

    // What a loader loaded: kind (0 MaPat, 1 legacy), unit and name. 1.
    int SetLoaded(int kind, WORD unit, const CString& name)
    {
        Kind = kind;
        Unit = unit;
        Name = name;
        return 1;
    }

    // Copies the pattern of the old code, with its companions, under the
    // new user code (both bare 8-character titles) and writes the renaming
    // into the history of the item file (when its folder holds exactly one)
    // and of the new pattern file; false when the old pattern is missing or
    // the new pattern file exists (UserPatCopy.cpp).
    static bool OnceSaveUserPat(const wchar_t* oldCode, const wchar_t* newCode);

    // --- Drawing (pattern/BAPatDraw.cpp) ----------------------------------------
    // Kind 0 forwards each OpenGL slot to the pattern's; kind 1 draws the
    // legacy arrays, switched by "BAPat\DrawFlags". Each returns 1.

    // Kind 1: frame cleared, eye (and light) set on GetBox, the elements
    // in their palette colours, one flush.
    virtual int DrawGL(OpGL& gl, const EyeV& eye, int view);
    // The placed body layer (built when empty, setting the box) into the
    // device context, whatever the kind. 1.
    virtual int Draw(CDC* dc, const EyeM* eye, const Map2D* map);
    virtual int DrawFacesGL(OpGL& gl, const EyeV& eye, int view);
    virtual int DrawSizesGL(OpGL& gl, const EyeV& eye, int view);
    virtual int DrawJointsGL(OpGL& gl, const EyeV& eye, int view);
    virtual int DrawVertsGL(OpGL& gl, const EyeV& eye, int view);
    virtual int DrawLinesGL(OpGL& gl, const EyeV& eye, int view);
    virtual int DrawExtraGL(OpGL& gl, const EyeV& eye, int view);
    // An EMF picture of the placed pattern at the path, seen in parallel
    // from (7, -10, 6) times the box diagonal: kind 2 rendered with OpenGL
    // and given a transparent background, any other kind drawn as parts.
    // false when the metafile cannot be made.
    virtual bool MakeImage(const wchar_t* path, int kind, int size);
    // The picture's side for MakeImage: size x size from 50 up, else the
    // "BAPat"/"EMFImageSize" product setting (600 x 600); each side at
    // least 16.
    static CSize ImageSize(int size);
    // DrawGL rendered off screen at the rectangle's size on the background
    // and copied into the rectangle of target; 0 when the picture cannot
    // be made.
    virtual int DrawOffScreen(CDC* target, const EyeM& eye, const CRect& rect, COLORREF background);

    // The patterns and layers, for the loaders and geometry builders.
    MaPat& GetMaPat() { return *PatM; }
    const MaPat& GetMaPat() const { return *PatM; }
    Pat& GetPat() { return *Legacy; }
    const Pat& GetPat() const { return *Legacy; }

    // The layers in pattern coordinates and placed.
    // kFaceEdge holds the faces built with edges, kFace those built without.
    enum Layer { kBody, kFaceEdge, kSizeLine, kJoint, kFace, kLayerKinds };
    // A layer is made on the first non-const access; an absent one reads as
    // the shared empty part.
    Parts& GetLayer(Layer kind) { return *Layers[size_t(kind)].local; }
    Parts& GetPlacedLayer(Layer kind) { return *Layers[size_t(kind)].placed; }
    const Parts& GetLayer(Layer kind) const { return *Layers[size_t(kind)].local; }
    const Parts& GetPlacedLayer(Layer kind) const { return *Layers[size_t(kind)].placed; }

    // --- Loading by name and by file --------------------------------------------

    // Resolves a pattern name (see BAPatLoad.cpp) and loads it in unit;
    // records name and unit only when the load succeeded.
    virtual bool LoadByName(const CString& name, WORD unit, int option);
    // Loads a file by its extension: tvk and tvh into the MaPat, tvq by its
    // title, any other through the legacy reader.
    virtual bool Load(const CString& path, WORD unit, int option);
    virtual int SetLayoutPath(const CString& path) { LayoutPath = path; return 1; }
    virtual CString GetLayoutPath() const { return LayoutPath; }
    // Empties the layers but the size lines; recalculates.
    virtual bool AfterLoad();
    // tvk and tvh only: another extension shows a message and neither reads
    // nor writes.
    virtual int Serialize(CArchive& ar);
    // Whether Serialize takes a file of this path: callers check before they
    // open a file for storing, so that a refused store truncates nothing.
    static bool CanSerializeTo(const wchar_t* path);

    // --- The loaded pattern, whichever kind -----------------------------------

    virtual WORD GetPatUnit() const { return GetPatternUnit(); }
    virtual bool GetVertexPoints(P3A& out) const;
    virtual bool GetFacePoints(int i, P3A& out);
    // The outline of face i; a curved two-edge legacy face as closed cells.
    virtual bool GetFaceOutline(int i, P3A& out);
    // The cells of the points w of a curved two-edge face whose split
    // positions are p and q; matching halves (2 (q / 2) = size - 1) give the
    // quads of a face split at its start whatever p is.
    static void TwoEdgeCells(const P3A& w, int p, int q, P3A& out);
    virtual int GetFaceCount() const;
    virtual int CountSizes() const;
    virtual int CountJoints() const;
    virtual int FindSize(const CString& name) const;
    virtual int FindJoint(const CString& name) const;
    virtual int GetJointFace(int i) const;
    virtual CString GetSizeName(int i) const;
    virtual double GetSizeValue(int i) const;
    virtual CString GetSizeValueText(int i) const;
    virtual CString GetJointName(int i) const;
    virtual double GetJointValue(int i) const;
    virtual CString GetJointValueText(int i) const;
    virtual CString GetPartName() const;
    virtual CString GetCutFormula() const;
    virtual CString GetVolumeFormula() const;
    virtual bool SetSizeValue(int i, double value);
    virtual bool SetSizeValueByName(const CString& name, double value);
    virtual bool SetSizeFormula(int i, const CString& text);
    virtual bool SetSizeFormulaByName(const CString& name, const CString& text);
    virtual bool SetJointValue(int i, double value);
    virtual bool SetJointValueByName(const CString& name, double value);
    virtual bool SetJointFormula(int i, const CString& text);
    virtual bool SetJointFormulaByName(const CString& name, const CString& text);
    virtual bool SetPartName(const CString& text);
    virtual bool SetCutFormula(const CString& text);
    virtual bool SetVolumeFormula(const CString& text);

    // --- Placement and geometry -------------------------------------------------

    // The move, the target centre and the reference centre (position,
    // offset and origin). Setters store only.
    virtual P3 GetMove() const { return Position; }
    virtual P3 GetTargetCentre() const { return Offset; }
    virtual P3 GetReferenceCentre() const { return Origin; }
    virtual int SetMove(const P3& p) { return SetPosition(p); }
    virtual int SetTargetCentre(const P3& p) { return SetOffset(p); }
    virtual int SetReferenceCentre(const P3& p) { return SetOrigin(p); }
    // Empties the placed body, face and joint layers (not the size lines).
    virtual int OnPlacementChanged();

    virtual Parts MakeParts();
    virtual Parts MakeLineParts();
    virtual Parts MakeVertexParts();
    virtual Parts MakeFaceParts(bool withEdges);
    virtual Parts MakeSizeParts();
    virtual Parts MakeJointParts();
    virtual Parts MakeFacePart(int i, int unused);
    virtual Parts MakeSizePart(int i, bool withLines);
    virtual Parts MakeJointPart(int i, bool outline);
    virtual Parts MakeAxisLineMinus(int axis) const;
    virtual Parts MakeAxisLinePlus(int axis) const;
    virtual Parts MakeAxisCorner(int axis) const;
    // The placed layers, built and placed on first use.
    virtual Parts GetParts();
    virtual Parts GetEdgeParts(bool withEdges);
    virtual Parts GetSizeParts();
    virtual Parts GetJointParts();
    virtual bool GetSizeLine(int i, P3& start, P3& end, CString& name) const;
    virtual bool PlacePoints(P3A& points) const;
    virtual bool PlaceParts(Parts& parts) const { return Place(parts); }
    virtual PartsA MakePartsA() const { return PartsA(); }
    // Loops of an outline before a division (see StartAfterBridge). 1.
    static int PrepareLoops(P3A& points, Pgon& polygon) { return StartAfterBridge(points, polygon); }
    // How many layers were built (tests of the caches).
    int GetBuildCount() const { return Builds; }

protected:
    bool LoadCandidate(const CString& path, WORD unit, int option);
    bool LoadLegacy(const CString& path, WORD unit, int option);
    Parts& CachedLayer(Layer kind, const std::function<Parts()>& make);
    void ClearBuiltLayers();
    // RemoveAll on a layer that was made; an absent one stays absent.
    static void EmptyLayer(OnDemand<Parts>& layer)
    {
        if (layer.Made())
            layer->RemoveAll();
    }
    Parts LegacyFaceEdges();
    void DumpFace(int i, const P3A& points) const;

    CString LayoutPath;
    // Set while LoadByName loads a candidate: a TVQ file then goes to the
    // legacy reader instead of back to LoadByName.
    int ByNameDepth = 0;
    int Builds = 0;
    // The two pattern kinds, made when first used (a placed part holds at
    // most one of them, and many hold none).
    OnDemand<MaPat> PatM;
    OnDemand<Pat> Legacy;
    CString Title;
    WORD Unit = 0x7FFF;
    int Kind = 0;
    CString Name;
    CString FoundPath;
    Box3 Box;
    struct LayerPair {
        OnDemand<Parts> local;
        OnDemand<Parts> placed;
    };
    std::array<LayerPair, kLayerKinds> Layers;
    P3 Rotation;
    MirrorFlags Mirror{};
    P3 Position;
    P3 Offset;
    P3 Origin;
};
