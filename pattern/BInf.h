// The information record of one part placed in a block layout (one CSV row
// of a layout): shape code, units, cut count and volume with their formulas,
// up to 100 dimensions and 100 joints, rotation, move and mirroring, the
// master codes, the placement points, and the placed pattern that gives the
// part its geometry.
//
// DimCount and JointCount come from CSV rows and files: wherever they bound
// a loop or a copy they count at most kBInfMaxItems, and an index at or
// above the count, or above 99, is refused.
#pragma once

#include <array>
#include <utility>

#include "pattern/BAPat.h"
#include "pattern/OnDemand.h"
#include "pattern/PartsSel1.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "system/P3.h"

class VarCnv;

constexpr int kBInfMaxItems = 100;

// A plain factor's name: first character "T", "N", "I" or "K", or first
// three "@VT", "@VN", "@VI", "@VF", "@VK", "LT_", "LN_", "LI_", "LF_", "LK_".
bool IsCoefficientVarName(const wchar_t* name);
// A cut count or volume rounded: with roundOff, moved 1e-10 away from 0 and
// snapped to 0.1^decimals (negative values towards zero); else scaled by
// 1.0000000000001 and snapped to 1e-10.
double RoundQuantity(double x, bool roundOff, int decimals);

class BInf : public PartsSel1 {
public:
    BInf();
    // Every field; dimensions and joints only up to their counts (at most
    // 100). The pattern is not copied: it starts empty.
    BInf(const BInf& other);
    // Every field as the copy; entries beyond the counts keep their earlier
    // contents. The pattern is reset when the source's pattern name has
    // three characters or more and differs from this one's.
    BInf& operator=(const BInf& other);
    ~BInf() override;
    const char* GetClassName() const override { return "BInf"; }

    // Part information has nothing of its own to serialise.
    virtual void Serialize(CArchive&) {}

    virtual bool NeedsFormat2007() const { return Pattern.NeedsFormat2007(); }
    // A colour other than 240 and 255 and at least one dimension.
    virtual bool HasColorAndSizes() const;
    // Rewrites a numeric shape code of the old numbering into the form the
    // pattern files use (see the source); false for an empty shape or one
    // that begins with a double-byte character.
    virtual bool NormalizeShape();

    // The formula's value: 0 when empty; the dimensions below DimCount (and
    // the given variables first) are its variables. A formula with an
    // upper-case letter (a variable) is returned as it comes; a plain number
    // is converted from InputUnit to unit (shaku by "DaverErf\BlockBAPat"/
    // "UnitCnv3Input").
    virtual double EvalFormula(const wchar_t* formula, const VarCnv* variables, int unit) const;

    // ---- The placed pattern ----
    // PartUnit, when not a unit code, becomes unit when that is one, else
    // InputUnit. 1 when unit is the pattern's and InputUnit; else the
    // pattern reloaded by Shape in unit unless it is already that one, then
    // SyncPattern.
    virtual int LoadPattern(WORD unit);
    // Loads the pattern by Shape in PartUnit when its name differs (0 when
    // that fails, the record unchanged), pushes the record's dimensions,
    // joints and placement into it, then AfterLoad when sizes changed or it
    // was reloaded, else ClearPlacedParts when the placement changed. 1.
    virtual int SyncPattern();
    // PartUnit as LoadPattern; the pattern reloaded by Shape when the unit
    // or the shape differs from the loaded one; then UpdatePattern.
    virtual int SetPatternUnit(WORD unit);
    // As SyncPattern, but OnPlacementChanged when only the placement changed.
    virtual int UpdatePattern();

    // ---- Units, formulas and quantities ----
    // Loads the pattern by shape in PartUnit (0 on failure), corrects its
    // plain input sizes ("Draw"/"InCnv3_M法", "InCnvRound") and takes it
    // over (TakeOverPattern).
    virtual int LoadShape(const CString& shape, WORD unit);
    // See the conversions of the stored formulas and values by unit.
    virtual int SetInputUnit(WORD inputUnit, WORD valueUnit);
    virtual int SetPartUnit(WORD unit);
    // 0 when i is not below DimCount or above 99; else the formula stored,
    // evaluated, the other dimensions re-evaluated (unless "SkipCalcOtherExp"),
    // the pattern's size set and cut count and volume recomputed. 1.
    virtual int SetSizeFormula(int i, const CString& formula, const VarCnv* variables, int unit);
    virtual int SetSizeFormulaByName(const CString& name, const CString& formula, const VarCnv* variables, int unit);
    // 0 when i is not below JointCount or above 99; else the formula and its
    // value stored and cut count and volume recomputed. 1.
    virtual int SetJointFormula(int i, const CString& formula, const VarCnv* variables, int unit);
    virtual int SetJointFormulaByName(const CString& name, const CString& formula, const VarCnv* variables, int unit);
    // Axis 0, 1, 2; another axis 0. Rotations are degrees, never converted.
    virtual int SetRotationFormula(int axis, const CString& formula, const VarCnv* variables);
    virtual int SetRotationXFormula(const CString& formula, const VarCnv* variables);
    virtual int SetRotationYFormula(const CString& formula, const VarCnv* variables);
    virtual int SetRotationZFormula(const CString& formula, const VarCnv* variables);
    virtual int SetMoveFormula(int axis, const CString& formula, const VarCnv* variables, int unit);
    virtual int SetMoveXFormula(const CString& formula, const VarCnv* variables, int unit);
    virtual int SetMoveYFormula(const CString& formula, const VarCnv* variables, int unit);
    virtual int SetMoveZFormula(const CString& formula, const VarCnv* variables, int unit);
    // The formula and its quantity stored. 1.
    virtual int SetCutFormula(const CString& formula, int jointFlag, int shakuFlag, int unit);
    virtual int SetVolumeFormula(const CString& formula, int jointFlag, int shakuFlag, int unit);
    // The cut count (in shaku) or volume (in metres) of the dimensions in
    // unit, joints deducted from "A", "B" and "H" with jointFlag, rounded by
    // "DaverErf"/"Not_Round_Sai_Vol"; with outText the formula written with
    // the values in textUnit.
    virtual double CalcCutCount(int jointFlag, int shakuFlag, int unit, CString* outText, int textUnit, int width,
                                int precision, int fill) const;
    virtual double CalcVolume(int jointFlag, int shakuFlag, int unit, CString* outText, int textUnit, int width,
                              int precision, int fill) const;
    // Dimension i is a plain factor (IsCoefficientVarName of its name);
    // never with "DaverErf"/"IgnoreCoefficient".
    virtual bool IsCoefficientSize(int i) const;
    // Takes the pattern of shape in unit: dimensions (at most 30), joints
    // (at most 30), names and quantity formulas; placement and codes
    // cleared. 1.
    virtual int TakeOverPattern(const CString& shape, WORD unit);
    // The dimension values, "A", "B" and "H" (trailing blanks ignored)
    // reduced by their joint widths with jointFlag.
    void GetSizeValues(int jointFlag, std::array<double, kBInfMaxItems>& values) const;
    // The sum over the distinct joint names "M<axis>..." of the largest
    // value of each.
    double SumJointWidths(wchar_t axis) const;

    // ---- Setters ----
    virtual int SetName(const CString& s) { Name = s; return 1; }
    virtual int SetShape(const CString& s) { Shape = s; return 1; }
    virtual int SetUseTVK(int v) { UseTVK = v; return 1; }
    virtual int SetColor(SHORT c) { Color = c; return 1; }
    virtual int SetMirrorX(WORD v) { MirrorX = v; return 1; }
    virtual int SetMirrorY(WORD v) { MirrorY = v; return 1; }
    virtual int SetMirrorZ(WORD v) { MirrorZ = v; return 1; }
    virtual int SetKindCode(const CString& s) { KindCode = s; return 1; }
    virtual int SetMaterialCode(const CString& s) { MaterialCode = s; return 1; }
    virtual int SetGoodsCode(const CString& s) { GoodsCode = s; return 1; }
    virtual int SetTally(int v) { Tally = v; return 1; }
    virtual int SetCostPrice(int v) { CostPrice = v; return 1; }
    virtual int SetProcessingFee(int v) { ProcessingFee = v; return 1; }
    virtual int SetPolish(const CString& s) { Polish = s; return 1; }
    virtual int SetPlacePoint1(const P3& p) { PlacePoint1 = p; return 1; }
    virtual int SetPlacePoint2(const P3& p) { PlacePoint2 = p; return 1; }
    virtual int SetPartPoint1(const P3& p) { PartPoint1 = p; return 1; }
    virtual int SetPartPoint2(const P3& p) { PartPoint2 = p; return 1; }
    virtual int SetPlace1(int part, int vertex) { Place1Part = part; Place1Vertex = vertex; return 1; }
    virtual int SetPlace2(int part, int vertex) { Place2Part = part; Place2Vertex = vertex; return 1; }
    virtual int SetPartVertices(int v1, int v2) { Part1Vertex = v1; Part2Vertex = v2; return 1; }

    // ---- CSV row (the columns of GetBInfColumns) ----
    // The 236 fields, each followed by ",", then one blank. A text never
    // breaks or shifts the row: CR and LF become blanks, and a text that
    // would split on reading is quoted (see the source).
    virtual CString ExportCsvRow() const;
    virtual CString ExportCsvRowFwd() const { return ExportCsvRow(); }
    // Stores one field by its column code (codes outside 1..233 and 0
    // store nothing here). 1.
    virtual int SetByColumnCode(const CString& text, WORD code);
    virtual int SetByColumnCodeFwd(const CString& text, WORD code) { return SetByColumnCode(text, code); }
    // Splits the row at LF, CR, comma and TAB (quoted runs whole) and stores
    // each non-empty field i below both counts with codes[i] through the
    // virtual SetByColumnCode; then NormalizeShape. 1.
    virtual int ImportCsvRow(const CString& row, const CWordArray& codes);

    // ---- Value texts (one text per list column, appended to row) ----
    // Name, shape, ten dimension names with "%5.1f" values (two empty texts
    // beyond the count), the rotations "%5.1f", the flips "ON"/"OFF", the
    // cut-count and volume formulas with "%7.3f" values: 32 texts. 0 (and
    // nothing appended) for an empty shape, else 1.
    virtual int AddValueTexts(CStringArray& row) const;
    // Ten triples of dimension name, formula and size value (three empty
    // texts beyond the count). 1.
    virtual int AddSizeTexts(CStringArray& row) const;
    // Four joint triples, as the dimensions. 1.
    virtual int AddJointTexts(CStringArray& row) const;
    // "X", "Y", "Z" each with its rotation formula and angle value. 1.
    virtual int AddRotationTexts(CStringArray& row) const;
    // "X", "Y", "Z" each with its move formula and size value. 1.
    virtual int AddMoveTexts(CStringArray& row) const;

    // ---- Getters ----
    virtual CString GetName() const { return Name; }
    virtual CString GetShape() const { return Shape; }
    virtual int GetUseTVK() const { return UseTVK; }
    virtual WORD GetPartUnit() const { return PartUnit; }
    virtual WORD GetInputUnit() const { return InputUnit; }
    virtual SHORT GetColor() const { return Color; }
    virtual CString GetCutFormula() const { return CutFormula; }
    virtual CString GetVolumeFormula() const { return VolumeFormula; }
    virtual double GetCutValue() const { return CutValue; }
    virtual double GetVolumeValue() const { return VolumeValue; }
    virtual WORD GetDimCount() const { return DimCount; }
    virtual WORD GetJointCount() const { return JointCount; }
    // Entry i below the count (and 100); empty or 0 otherwise.
    virtual CString GetDimName(int i) const;
    virtual CString GetDimFormula(int i) const;
    virtual double GetDimValue(int i) const;
    virtual CString GetJointName(int i) const;
    virtual CString GetJointFormula(int i) const;
    virtual double GetJointValue(int i) const;
    // The rotation and move values as points; the mirror flags.
    virtual P3 GetRotation() const { return {RotX, RotY, RotZ}; }
    virtual P3 GetMove() const { return {MoveX, MoveY, MoveZ}; }
    virtual MirrorFlags GetMirrorFlags() const { return {MirrorX, MirrorY, MirrorZ}; }
    virtual CString GetKindCode() const { return KindCode; }
    virtual CString GetMaterialCode() const { return MaterialCode; }
    virtual CString GetGoodsCode() const { return GoodsCode; }
    virtual int GetTally() const { return Tally; }
    virtual int GetCostPrice() const { return CostPrice; }
    virtual int GetProcessingFee() const { return ProcessingFee; }
    virtual CString GetPolish() const { return Polish; }
    virtual P3 GetPlacePoint1() const { return PlacePoint1; }
    virtual P3 GetPlacePoint2() const { return PlacePoint2; }
    // Each coordinate the mean of the two points.
    virtual P3 GetPlaceMid() const;
    virtual P3 GetPartPoint1() const { return PartPoint1; }
    virtual P3 GetPartPoint2() const { return PartPoint2; }
    virtual P3 GetPartMid() const;
    virtual int GetPlace1Part() const { return Place1Part; }
    virtual int GetPlace2Part() const { return Place2Part; }
    virtual int GetPlace1Vertex() const { return Place1Vertex; }
    virtual int GetPlace2Vertex() const { return Place2Vertex; }
    virtual int GetPart1Vertex() const { return Part1Vertex; }
    virtual int GetPart2Vertex() const { return Part2Vertex; }

    // ---- The accessors under the names of the record's columns ----
    // Setters answer 1; indexed getters give the empty text or 0 for an
    // index not below the count or above 99.
    int SetPatternFileFlag(int v) { return SetUseTVK(v); }
    int GetPatternFileFlag() const { return GetUseTVK(); }
    int SetColour(SHORT c) { return SetColor(c); }
    SHORT GetColour() const { return GetColor(); }
    bool HasColourAndSizes() const { return HasColorAndSizes(); }
    int SetFlipX(WORD v) { return SetMirrorX(v); }
    int SetFlipY(WORD v) { return SetMirrorY(v); }
    int SetFlipZ(WORD v) { return SetMirrorZ(v); }
    int SetKind(const CString& s) { return SetKindCode(s); }
    int SetMaterial(const CString& s) { return SetMaterialCode(s); }
    int SetGoods(const CString& s) { return SetGoodsCode(s); }
    int SetProcessingCost(int v) { return SetCostPrice(v); }
    int SetPlacementPoint1(const P3& p) { return SetPlacePoint1(p); }
    int SetPlacementPoint2(const P3& p) { return SetPlacePoint2(p); }
    int SetPlacement1(int part, int vertex) { return SetPlace1(part, vertex); }
    int SetPlacement2(int part, int vertex) { return SetPlace2(part, vertex); }
    int SetPartVertex1(int v) { Part1Vertex = v; return 1; }
    int SetPartVertex2(int v) { Part2Vertex = v; return 1; }
    double GetCutCount() const { return GetCutValue(); }
    double GetVolume() const { return GetVolumeValue(); }
    WORD GetSizeCount() const { return GetDimCount(); }
    CString GetSizeName(int i) const { return GetDimName(i); }
    CString GetSizeFormula(int i) const { return GetDimFormula(i); }
    double GetSizeValue(int i) const { return GetDimValue(i); }
    // Axis 0, 1, 2 as X, Y, Z; another axis the empty text or 0.
    CString GetRotationLabel(int axis) const { return AxisLabel(axis); }
    CString GetRotationFormula(int axis) const;
    double GetRotationValue(int axis) const;
    CString GetRotationLabelX() const { return L"X"; }
    CString GetRotationLabelY() const { return L"Y"; }
    CString GetRotationLabelZ() const { return L"Z"; }
    CString GetRotationXFormula() const { return RotXFormula; }
    CString GetRotationYFormula() const { return RotYFormula; }
    CString GetRotationZFormula() const { return RotZFormula; }
    double GetRotationX() const { return RotX; }
    double GetRotationY() const { return RotY; }
    double GetRotationZ() const { return RotZ; }
    CString GetMoveLabel(int axis) const { return AxisLabel(axis); }
    CString GetMoveFormula(int axis) const;
    double GetMoveValue(int axis) const;
    CString GetMoveLabelX() const { return L"X"; }
    CString GetMoveLabelY() const { return L"Y"; }
    CString GetMoveLabelZ() const { return L"Z"; }
    CString GetMoveXFormula() const { return MoveXFormula; }
    CString GetMoveYFormula() const { return MoveYFormula; }
    CString GetMoveZFormula() const { return MoveZFormula; }
    double GetMoveX() const { return MoveX; }
    double GetMoveY() const { return MoveY; }
    double GetMoveZ() const { return MoveZ; }
    CString GetFlipLabel(int axis) const { return AxisLabel(axis); }
    CString GetFlipText(int axis) const;
    CString GetFlipLabelX() const { return L"X"; }
    CString GetFlipLabelY() const { return L"Y"; }
    CString GetFlipLabelZ() const { return L"Z"; }
    CString GetFlipXText() const { return GetFlipText(0); }
    CString GetFlipYText() const { return GetFlipText(1); }
    CString GetFlipZText() const { return GetFlipText(2); }
    WORD GetFlipX() const { return MirrorX; }
    WORD GetFlipY() const { return MirrorY; }
    WORD GetFlipZ() const { return MirrorZ; }
    MirrorFlags GetFlips() const { return GetMirrorFlags(); }
    CString GetKind() const { return GetKindCode(); }
    CString GetMaterial() const { return GetMaterialCode(); }
    CString GetGoods() const { return GetGoodsCode(); }
    int GetProcessingCost() const { return GetCostPrice(); }
    P3 GetPlacementPoint1() const { return PlacePoint1; }
    P3 GetPlacementPoint2() const { return PlacePoint2; }
    P3 GetPlacementCentre() const { return GetPlaceMid(); }
    double GetPlacementPoint1X() const { return PlacePoint1.x; }
    double GetPlacementPoint1Y() const { return PlacePoint1.y; }
    double GetPlacementPoint1Z() const { return PlacePoint1.z; }
    double GetPlacementPoint2X() const { return PlacePoint2.x; }
    double GetPlacementPoint2Y() const { return PlacePoint2.y; }
    double GetPlacementPoint2Z() const { return PlacePoint2.z; }
    int GetPlacementPart1() const { return Place1Part; }
    int GetPlacementPart2() const { return Place2Part; }
    int GetPlacementVertex1() const { return Place1Vertex; }
    int GetPlacementVertex2() const { return Place2Vertex; }
    // The pattern's placed geometry and edges.
    virtual Parts GetPatternParts() { return Pattern.GetParts(); }
    virtual Parts GetParts() { return GetPatternParts(); }
    virtual Parts GetEdgeParts(bool withEdges) { return Pattern.GetEdgeParts(withEdges); }
    Parts GetEdges(bool withEdges, int) { return GetEdgeParts(withEdges); }
    // "X", "Y", "Z" for the axes 0, 1, 2; empty otherwise.
    static CString AxisLabel(int axis);

    BAPat& GetPattern() { return Pattern; }
    const BAPat& GetPattern() const { return Pattern; }

    // A count from a row or file as a bound of loops and copies.
    static int ClampCount(int count) { return count < 0 ? 0 : count > kBInfMaxItems ? kBInfMaxItems : count; }
    // i is below the count and at most 99.
    static bool ValidIndex(int i, int count) { return i >= 0 && i < ClampCount(count); }

    CString Name;
    CString Shape;
    int UseTVK = 0;
    SHORT Color = 240;
    WORD InputUnit = 0x7FFF;
    WORD PartUnit = 0x7FFF;
    CString CutFormula;
    CString VolumeFormula;
    double CutValue = 0.0;
    double VolumeValue = 0.0;
    WORD DimCount = 0;
    // Dimensions and joints: indexed as arrays of 100, stored as written
    // (most parts use a few of them).
    ItemSlots<CString, kBInfMaxItems> DimNames;
    ItemSlots<CString, kBInfMaxItems> DimFormulas;
    ItemSlots<double, kBInfMaxItems> DimValues;
    WORD JointCount = 0;
    ItemSlots<CString, kBInfMaxItems> JointNames;
    ItemSlots<CString, kBInfMaxItems> JointFormulas;
    ItemSlots<double, kBInfMaxItems> JointValues;
    CString RotXFormula;
    double RotX = 0.0;
    CString RotYFormula;
    double RotY = 0.0;
    CString RotZFormula;
    double RotZ = 0.0;
    CString MoveXFormula;
    double MoveX = 0.0;
    CString MoveYFormula;
    double MoveY = 0.0;
    CString MoveZFormula;
    double MoveZ = 0.0;
    WORD MirrorX = 0;
    WORD MirrorY = 0;
    WORD MirrorZ = 0;
    CString KindCode;
    CString MaterialCode;
    CString GoodsCode;
    int Tally = 1;
    int CostPrice = 0;
    int ProcessingFee = 0;
    CString Polish;
    P3 PlacePoint1;
    P3 PlacePoint2;
    P3 PartPoint1;
    P3 PartPoint2;
    int Place1Part = -1;
    int Place2Part = -1;
    int Place1Vertex = -1;
    int Place2Vertex = -1;
    int Part1Vertex = -1;
    int Part2Vertex = -1;
    BAPat Pattern;

private:
    // Every field but the pattern; dimensions and joints up to the counts.
    void CopyFields(const BInf& other);
    // The field of a real column (10, 11, 15 + 3k, 106 + 3k, the rotation and
    // move values, the placement points); null for another code.
    double* RealField(WORD code);
    // The field of a text column; null for another code.
    CString* TextField(WORD code);
    // The field of a 32-bit integer column; null for another code.
    int* IntField(WORD code);
    // The field of a 16-bit column; null for another code.
    WORD* WordField(WORD code);
    // The colour column "色": a colour code (or letter code) into a palette index.
    void SetColorCode(const CString& text);
    // The quantity of formula in the unit `to` (shaku or metre), rounded
    // with the decimals given.
    double CalcQuantity(const CString& formula, int to, bool roundOff, int decimals, int jointFlag, int shakuFlag,
                        int unit, CString* outText, int textUnit, int width, int precision, int fill) const;
    // The dimensions registered in calc, converted from unit to `to`
    // (coefficients unconverted).
    void RegisterSizes(VarCnv& calc, const std::array<double, kBInfMaxItems>& values, int unit, int to,
                       int shakuFlag) const;
    // Cut count and volume recomputed with the "Fence" settings.
    void RecalcQuantities(int unit);
    // The other dimensions re-evaluated after one changed from oldValue.
    void ReevaluateSizes(double oldValue, const VarCnv* variables, int unit);
    // Dimension i evaluated (a coefficient in InputUnit).
    double EvalSize(int i, const VarCnv* variables, int unit) const;
    // Pushes dimensions, joints and placement into the pattern; whether a
    // size (first) or the placement (second) changed.
    std::pair<bool, bool> PushToPattern();
    // PartUnit made valid from unit, else InputUnit.
    void ValidatePartUnit(WORD unit);
    // The pattern's plain input sizes corrected after a load by shape.
    void CorrectLoadedSizes();
    // Part of SetInputUnit: a plain number formula in the new unit.
    bool RewritePlainFormula(CString& formula, double value, WORD oldInput, WORD newInput, WORD valueUnit,
                             int shaku) const;
};

// The next row written reads "DaverErf\Export"/"CODE_AddQuotM" again (tests).
void ResetCsvRowSettings();
