// The part information of a block layout's placed part: a BInf with link
// ids (part, compound, symmetry, balloon, linkable), pricing results, a
// colour record with its texture, a bounding box and three cached layers of
// drawn geometry.
#pragma once

#include <array>

#include "draw2d/Color4M.h"
#include "parts/Parts.h"
#include "pattern/BInf.h"
#include "pattern/OnDemand.h"

class CDC;
class MastersC;
class MastersG;
class MastersM;
class OpGL;

class DaverErf : public BInf {
public:
    // Three dimensions named "CX", "CY" and "CZ".
    DaverErf();
    // The BInf copy, the link ids, prices, colours and texture; names, box
    // and drawn layers start empty.
    DaverErf(const DaverErf& other);
    // As the copy; names, box and drawn layers keep their contents.
    DaverErf& operator=(const DaverErf& other);
    ~DaverErf() override;
    const char* GetClassName() const override { return "DaverErf"; }

    // The palette colour of Color and its name; the first drawn layer.
    COLORREF GetColorRGB() const override;
    CString GetColorName() const override;
    const Parts* GetSelParts() const override { return &*Drawn[0]; }

    virtual int SetPartNo(int v) { PartNo = v; return 1; }
    virtual int SetCompoundNo(int v) { CompoundNo = v; return 1; }
    virtual int SetCompoundId(int v) { CompoundId = v; return 1; }
    virtual int SetSymmetryId(int v) { SymmetryId = v; return 1; }
    virtual int SetBalloon(int v) { Balloon = v; return 1; }
    virtual int SetLinkable(int v) { Linkable = v; return 1; }
    virtual int GetPartNo() const { return PartNo; }
    virtual int GetCompoundNo() const { return CompoundNo; }
    virtual bool HasCompoundNo() const { return CompoundNo >= 0; }
    // The part belongs to a compound: its compound number is 0 or more.
    virtual bool InCompound() const { return CompoundNo >= 0; }
    // The part is a compound: its compound id is 0 or more.
    virtual bool HasCompoundId() const { return CompoundId >= 0; }
    virtual int GetCompoundId() const { return CompoundId; }
    virtual int GetSymmetryId() const { return SymmetryId; }
    virtual int GetBalloon() const { return Balloon; }
    virtual int GetLinkable() const { return Linkable; }
    virtual CString GetNameText(int i) const;
    virtual int GetPartNumber() const { return PartNo; }
    virtual int GetCompoundNumber() const { return CompoundNo; }
    virtual CString GetTypeName() const { return NameTexts[0]; }
    virtual CString GetMaterialName() const { return NameTexts[1]; }
    virtual CString GetGoodsName() const { return NameTexts[2]; }
    virtual int GetUnitCost() const { return CostUnitPrice; }
    virtual int GetCost() const { return CostAmount; }
    virtual int GetUnitPrice() const { return PriceUnitPrice; }
    virtual int GetPrice() const { return PriceAmount; }
    virtual Color4M GetColor4M() const { return Colors; }

    // The six link numbers, each followed by ",", then the BInf row.
    CString ExportCsvRow() const override;
    // BInf's store, then for 245..250 the link number _wtoi of the text as
    // given (quotes kept, so a quoted number reads 0). 1.
    int SetByColumnCode(const CString& text, WORD code) override;

    // The list row of the part: tag, balloon, display name, polish, shape,
    // unit, cut count and volume, the four triple groups, flips, the codes
    // with their names, tally, linkable and six money figures. 0 (nothing
    // appended) for an empty shape, else 1.
    int AddValueTexts(CStringArray& row) const override;
    // The name; else " " + the goods name, or "  " + the type name, when
    // that is set and not "未登録"; else ten ideographic spaces.
    virtual CString DisplayName() const;
    // The palette index's two- or three-letter tag ("??-" for an unknown
    // index) followed by the part number "%03d".
    virtual CString ColorNumberTag() const;
    // "A", "B" and "H" each with its joint width sum ("Dec"/"寸法"
    // decimals), those not 0 joined by a blank; one blank when all are 0.
    virtual CString JointWidthText() const;
    virtual int GetCostUnitPrice() const { return CostUnitPrice; }
    virtual int GetCostAmount() const { return CostAmount; }
    virtual int GetPriceUnitPrice() const { return PriceUnitPrice; }
    virtual int GetPriceAmount() const { return PriceAmount; }
    virtual Color4M GetColors() const { return Colors; }
    virtual CString GetTextureName() const { return TextureName; }
    // The title of the placed pattern. 1.
    virtual int SetPatternTitle(const CString& title) { return Pattern.SetTitle(title); }
    // The first drawn layer holds a vertex.
    virtual bool HasFirstDrawnParts() const;
    // The second drawn layer holds a vertex.
    virtual bool HasDrawnParts() const;

    // ---- Drawn geometry, masters, colour and texture ----

    // Layer 0 built afresh: for a part in a compound a box of its first
    // three dimensions (with the line from the reference centre back by the
    // move, the bottom diagonals, the ridge lines and the line between the
    // placement points) placed and labelled with ColorNumberTag; else the
    // placed pattern's geometry, and its joints into layer 2. The bounding
    // box follows layer 0; a copy of it.
    virtual Parts MakeParts();
    Parts GetPatternParts() override { return MakeParts(); }
    // Layer 0, built when empty (a part outside a compound brings its
    // pattern up to date first) and then labelled with ColorNumberTag and
    // JointWidthText at the centre of its extent; a copy of it.
    Parts GetParts() override;
    // The bounding box of layer 0 (built first when empty).
    virtual Box3 GetExtent();
    // false without index; else the first vertex of GetParts equal to q
    // within 1e-7 gives its position and true; none leaves -2 and false.
    virtual bool FindVertex(const P3& q, int* index);
    // Every dimension, joint, rotation and move set again from its formula,
    // then the cut count and volume (joints deducted, shaku by
    // "DaverErf\BlockBAPat"/"UnitCnv3Input"); the drawn layers emptied. true.
    virtual bool ReapplyFormulas(const VarCnv* variables, int unit);
    // The cut count and volume calculated (joint flag, shaku flag, unit),
    // then ApplyMasters. true.
    virtual bool LookUpMasters(int jointFlag, int shakuFlag, int unit, const MastersC& types,
                               const MastersM& materials, const MastersG& goods);
    // Layer 0 := parts, bounding box its extent, layers 1 and 2 emptied.
    virtual bool SetParts(const Parts& parts);
    // The faces-and-edges layer (layer 1). A part in a compound: MakeParts.
    // Otherwise, when the layer is empty, the shape is first tried on a
    // copy (LoadShape in no unit); when that fails the empty layer. The
    // pattern is brought up to date with this record (the record keeps its
    // own sizes and placement), then layer 1 := the pattern's edge parts
    // and layer 2 := its joint parts. A copy of layer 1.
    Parts GetEdgeParts(bool withEdges) override;
    // Layer 1, built by GetEdgeParts with edges when empty; a copy of it.
    virtual Parts GetFaceEdgeParts();
    // Layer 2, after GetEdgeParts without edges when layer 1 is empty; a
    // copy of it.
    virtual Parts GetJointParts();
    // Layer 0 (built when empty) takes the display state of a drawing: the
    // eye, whether its labels are shown and whether its points are. true.
    virtual bool SetDrawParams(const EyeM& eye, int names, int points);

    // ---- Drawing ----

    // Layer 0 with the display state (eye, names, points) in a pen of
    // "DaverErf"/"PenWidth" millimetres (default 0.3) and the colour of the
    // palette index color (the part's Color when 0) for the device; the
    // pen is solid unless link asks for the link marks: dotted while
    // Place1Vertex is negative, else dashed for Place2Vertex, dash-dot for
    // Part1Vertex, dash-dot-dot for Part2Vertex. With joints, layer 2 too.
    // The DC's text colour is that colour while drawing. 1.
    virtual int DrawDC(CDC* dc, const EyeM& eye, const Map2D& map, int names, int joints, int points, int link,
                       int color);
    // Layer 0 (built when empty) without labels and points, in a solid pen
    // of "PenWidth" in the part's colour for the device. 1.
    virtual int DrawOutlineDC(CDC* dc, const EyeM& eye, const Map2D& map);
    // Layers 0 and 1 built when empty; then by "DaverErf\OpenGL": layer 0
    // unlit in the line colour ("DrawLine", or the OpenGL line-colour
    // setting 1), else only a line width of 0.1; layer 1 in the face colour
    // ("DrawFace", lit by "Lighting"); layer 2 unlit in palette colour
    // "MejiColor" ("DrawMeji"); palette colour 15 at the end. The line
    // colour is white under face-colour settings 1 and 2, else the part's
    // colour under line-colour setting 1, else palette colour 8; the face
    // colour the first shade of the colour record when MaterialCode is set,
    // else of the part's palette colour under face-colour settings 1 and 2,
    // else palette colour 15. value is passed to the parts. 1.
    virtual int DrawGL(OpGL& gl, const EyeV& eye, int value);

    // The placed pattern's size line or joint part, placed, into out.
    virtual Parts& MakeSizePart(Parts& out, int size);
    virtual Parts& MakeJointPart(Parts& out, int joint);
    // Start and end of the pattern's size line, placed.
    virtual P3A& GetSizeLinePoints(int size, P3A& out);
    // The pattern's face i or its vertices, placed with this part's own
    // rotation, flips and move (face points reversed for an odd number of
    // flips). true.
    virtual bool GetFacePoints(int face, P3A& out);
    virtual bool GetVertexPoints(P3A& out);
    // The placed pattern's layout path. Its result.
    virtual int SetLayoutPath(const CString& path) { return Pattern.SetLayoutPath(path); }
    // Names, amounts, colours and texture from the type, material and goods
    // masters with the cut count as it stands (the master steps of the
    // lookup): zero amounts for a part outside the tally; a goods row takes
    // precedence over the material row; "未登録" for missing rows. Costs
    // and prices are computed in 64 bits and kept within int. true.
    virtual bool ApplyMasters(const MastersC& types, const MastersM& materials, const MastersG& goods);
    // t < 1: the stored texture (false), else the material code (true), else
    // the palette entry's texture file (false) or its name and colours
    // (true). t >= 1: texture t of the part's colour from the master
    // "Col_Tex.csv" (its default written when missing) when its copy exists
    // (false); else the palette colour four times (true). true means "draw
    // with the colours".
    virtual bool GetTexture(CString& texture, Color4M& colors, SHORT t);

    // Turns parts with the compound this record belongs to: nothing when
    // CompoundId is negative or the compound is neither turned nor mirrored
    // (within 1e-7); else about the midpoint of this record's placement
    // points, by the compound's rotation (degrees) and mirror flags. 1.
    virtual int TurnWithCompound(const DaverErf& compound, Parts& parts) const;

    // The move formula of axis 0, 1 or 2 replaced by its negation and
    // evaluated; another axis 0.
    virtual int NegateMoveFormula(int axis, const VarCnv* variables, int unit);
    virtual int NegateMoveX(const VarCnv* variables, int unit);
    virtual int NegateMoveY(const VarCnv* variables, int unit);
    virtual int NegateMoveZ(const VarCnv* variables, int unit);
    // The negated formula: empty, "0" and "0.0" stay; a plain number is
    // negated; "0-(X)" whose brackets hold the whole rest gives X; anything
    // else "0-(" + text + ")". Blanks around are trimmed first.
    virtual CString NegateFormulaText(const CString& formula) const;
    // With the flag and joints whose "A", "B" and "H" widths are not all 0:
    // the dimensions "A", "B" and "H" reduced by them become plain number
    // formulas and every joint formula is emptied. 1.
    virtual int FoldJointsIntoSizes(int flag);

    // The link numbers under the names of their columns.
    int SetPartNumber(int v) { return SetPartNo(v); }
    int SetCompoundNumber(int v) { return SetCompoundNo(v); }
    int SetBalloonNumber(int v) { return SetBalloon(v); }

    // A drawn layer is made on the first non-const access; an absent one
    // reads as the shared empty part.
    Parts& GetDrawnLayer(int i) { return *Drawn[size_t(i)]; }
    const Parts& GetDrawnLayer(int i) const { return *Drawn[size_t(i)]; }

    int PartNo = 0;
    int CompoundNo = -1;
    int CompoundId = -1;
    int SymmetryId = -1;
    int Balloon = -1;
    int Linkable = 1;
    std::array<CString, 3> NameTexts;
    int CostUnitPrice = 0;
    int CostAmount = 0;
    int PriceUnitPrice = 0;
    int PriceAmount = 0;
    Color4M Colors{-1, -1, -1, -1};
    CString TextureName;
    Box3 DrawBox;
    std::array<OnDemand<Parts>, 3> Drawn;

private:
    void CopyLinks(const DaverErf& other);
    // Layer 0 (and layer 2 with joints) in a pen of the style, "PenWidth"
    // and the colour.
    void DrawLayersDC(CDC* dc, const EyeM& eye, const Map2D& map, int penStyle, COLORREF color, int joints);
};
