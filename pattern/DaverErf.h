// The part information of a block layout's placed part: a BInf with link
// ids (part, compound, symmetry, balloon, linkable), pricing results, a
// colour record with its texture, a bounding box and three cached layers of
// drawn geometry.
#pragma once

#include <array>

#include "parts/Parts.h"
#include "pattern/BInf.h"
#include "productdata/Color4M.h"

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
    const Parts* GetSelParts() const override { return &Drawn[0]; }

    virtual int SetPartNo(int v) { PartNo = v; return 1; }
    virtual int SetCompoundNo(int v) { CompoundNo = v; return 1; }
    virtual int SetCompoundId(int v) { CompoundId = v; return 1; }
    virtual int SetSymmetryId(int v) { SymmetryId = v; return 1; }
    virtual int SetBalloon(int v) { Balloon = v; return 1; }
    virtual int SetLinkable(int v) { Linkable = v; return 1; }
    virtual int GetPartNo() const { return PartNo; }
    virtual int GetCompoundNo() const { return CompoundNo; }
    virtual bool HasCompoundNo() const { return CompoundNo >= 0; }
    virtual bool InCompound() const { return CompoundId >= 0; }
    virtual int GetCompoundId() const { return CompoundId; }
    virtual int GetSymmetryId() const { return SymmetryId; }
    virtual int GetBalloon() const { return Balloon; }
    virtual int GetLinkable() const { return Linkable; }
    virtual CString GetNameText(int i) const;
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

    Parts& GetDrawnLayer(int i) { return Drawn[size_t(i)]; }
    const Parts& GetDrawnLayer(int i) const { return Drawn[size_t(i)]; }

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
    std::array<Parts, 3> Drawn;

private:
    void CopyLinks(const DaverErf& other);
};
