// The block-layout document: product parts (patterns) placed on a grave
// site, with the site's management information, ten stored eyes, the
// common dimensions, the join reference points between placed parts and
// the 3D dimension annotations. It is what a TVR file holds. The layout owns
// its records by value; the placed-part list owns its records.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "blocklayout/BLInf.h"
#include "blocklayout/EyeBL.h"
#include "blocklayout/FenceBL.h"
#include "blocklayout/ParamBL.h"
#include "blocklayout/Size3BL.h"
#include "blocklayout/Size3D.h"
#include "blocklayout/VertBL.h"
#include "draw2d/FileInf.h"
#include "geometry/Eye.h"
#include "parts/Parts.h"
#include "parts/PartsA.h"
#include "platform/CObject.h"
#include "platform/CString.h"
#include "platform/Collections.h"
#include "system/P3.h"

class CArchive;
class CDC;
class Layer;
class Map2D;
class OpGL;
class CRect;

class BlockLay : public CObject {
public:
    // Every record empty, the eyes at the scale of the part box (the unit
    // eyes stay when that box is zero).
    BlockLay();
    // Copies every record (placed parts deeply); display data not ready.
    BlockLay(const BlockLay& other);
    BlockLay& operator=(const BlockLay& other);
    ~BlockLay() override;
    const char* GetClassName() const override { return "BlockLay"; }

    // --- the TVR file ---
    // Loading: Clear, the file information, the records in the version's
    // form, the messages once, then FreeDeletedParts. Storing:
    // FreeDeletedParts, RefreshFenceBL, the chosen version's header and
    // body. Both hand the archive to CopyPatternsOnce first.
    virtual void Serialize(CArchive& ar);
    // Reads the file; 0 (the layout unchanged) when it is missing (logged)
    // or cannot be opened ("ファイルを読み込むことができません").
    int Open(const wchar_t* path);
    // Writes the file through the safe-replace writer: the old file stays
    // whole unless the new bytes are complete. 0 with "ファイルに保存できません".
    int Save(const wchar_t* path);
    // Appends the text-form lines of the whole layout: the sections of the
    // management information, eyes, common dimensions, join points, 3D
    // dimensions, placed parts and the comment. 1.
    int MakeTextLines(CStringArray& lines);
    // Explains the file information of the layout just read in the
    // long-text box; 0 when loading already showed a message, else 1.
    int CheckFileInf();

    // --- life cycle and records ---
    // Empties the common dimensions, join points, 3D dimensions and placed
    // parts, both flags and the drawing geometry; the management
    // information and eyes stay. 1.
    int Clear();
    // Takes a copy of the fence and scales the eyes by the ratio of the new
    // part box's diagonal to the old one's (unchanged when the old is 0). 1.
    int SetFenceBL(const FenceBL& fence);
    // Identification (when negative), totals, update time and counts of the
    // management information brought up to date. 1.
    int RefreshFenceBL();
    FenceBL GetFenceBL() const { return m_fence; }
    // A copy of eye i (the record's rule for an index out of range).
    EyeV GetEye(int i) const;
    // Replaces eye i; the record's result.
    int SetEye(int i, const EyeV& eye);
    ParamBL& GetParamBL() { return m_params; }
    VertBL& GetVertBL() { return m_verts; }
    Size3BL& GetSize3BL() { return m_size3; }
    BLInf& GetBLInf() { return m_parts; }
    const ParamBL& GetParamBL() const { return m_params; }
    const VertBL& GetVertBL() const { return m_verts; }
    const Size3BL& GetSize3BL() const { return m_size3; }
    const BLInf& GetBLInf() const { return m_parts; }
    // Replaces the 3D dimensions by a copy. 1.
    int SetSize3BL(const Size3BL& size3);
    const FileInf& GetFileInf() const { return m_fileInf; }
    const CString& GetFilePath() const { return m_filePath; }
    int GetMessagesShown() const { return m_messagesShown; }
    Parts& GetSiteParts() { return m_siteParts; }
    const Parts& GetSiteParts() const { return m_siteParts; }
    // Sets the display-data-ready flag to 0; 1.
    int ResetDisplayData();
    // 1 when the display data is not built.
    int IsDisplayDataStale() const { return m_displayReady == 0 ? 1 : 0; }
    void SetDisplayDataReady() { m_displayReady = 1; }

    // --- placed parts (forwarded to the list) ---
    int UsesPattern2007() const;
    int CountPartsOfColour(int colour) const;
    int GetPartCount() const;
    int GetPartCountAll() const { return GetPartCount(); }
    DaverErf* GetPart(int i) const;
    DaverErf* FindCompositeHead(int id) const;
    int SetPartAtGrow(int i, std::unique_ptr<DaverErf> part);
    int AddPart(std::unique_ptr<DaverErf> part);
    Parts GetPartParts(int i) const;
    int SetPartParts(int i, const Parts& parts);
    // Box of placed part i when in range and valid, else six zeros.
    Box3 GetPartExtent(int i) const;
    int CountSize3OfColour(int colour) const;
    int CountSize3() const;
    // 3D dimension i counted through the four groups; null out of range.
    Size3D* GetSize3(int i) const;

    // --- totals ---
    // Sums over the valid placed parts (0 without parts).
    int TotalCost() const;
    int TotalEstimate() const;
    int CountValidParts() const;
    // Cut counts and volumes of the valid placed parts, only those listed
    // when the list is given and not empty.
    double TotalCutCount(const std::vector<int>* list = nullptr) const;
    double TotalVolume(const std::vector<int>* list = nullptr) const;
    // Every placed part recomputes its prices from the management
    // information and the master tables, in parallel over the parts. 1.
    int UpdatePrices();

    // --- queries ---
    // True for a layout that holds nothing yet (no path or a "tvr" one, no
    // placed part, no 3D dimension, only the default common dimensions).
    bool IsNewAndEmpty() const;
    // The first placed part (valid, in order) and then the drawing geometry
    // with a point within 1e-7 of the point: part (-1 for the drawing
    // geometry) and vertex; both -2 and false when none.
    bool FindVertexAt(const P3& point, int* part, int* vertex);
    // Point element k of placed part i, or of the drawing geometry for
    // i < 0; (-100, -100, -100) when i is not below the count, the zero
    // point for a point the geometry lacks. The geometry is read in place.
    P3 GetPointPos(int i, int k) const;
    // As GetPointPos, but says whether the part and its point exist; out is
    // set only then.
    bool FindPointPos(int i, int k, P3& out) const;
    // Sets the site box from the placed parts (x and y from the part box
    // when keepWidthDepth); 0 and no change when the part box is zero.
    int FitSiteToParts(int keepWidthDepth);
    // An empty parts list.
    PartsA MakeEmptyPartsA() const { return PartsA(); }

    // --- orders ---
    // Reorders the placed parts so that each comes after the parts it refers
    // to, and renumbers every reference. 1.
    int SortByLink();
    // Drops the placed parts that are not valid, renumbers the others and
    // every reference ("FreeDeleted", "CallSortLink"). 1.
    int FreeDeletedParts();

    // --- defined with the display and pattern handling ---
    // Every valid placed part takes the part unit of the management
    // information, in parallel over the parts. 1.
    int CheckPatUnit();
    // The user patterns of the placed parts travel with the layout file:
    // copied beside it on storing, taken in on loading. 1.
    int CopyPatternsOnce(CArchive& ar);
    // Builds every placed part's display data on the calling thread and
    // sets display data ready. 1.
    int MakeDisplayData();
    // Builds the display data of the parts that lack it in parallel (value
    // passed to each part's build); display data ready is not set. 1.
    int MakeDisplayDataParallel(int value);
    // The pattern codes of the valid placed parts outside a composite in
    // their four classes, each without repeats; each non-null list is
    // replaced by its class. 1.
    int ClassifyPatternCodes(CStringArray* class1, CStringArray* class2, CStringArray* class3,
                             CStringArray* class4);
    // Appends the codes of classes 3 and 4. 1.
    int GetPatternCodes34(CStringArray& codes);
    // Removes repeated texts, keeping the first of each in order. 1.
    int UniqueStrings(CStringArray& list);

    // --- drawing geometry, site, axis, links and the GDI drawing ---
    // The drawing geometry made anew. With a site (the management
    // information's part box has a size): the ground face of the box, its
    // eight corners as point elements 0..7 (the site dimensions measure
    // between them) and the four ground edges. Without: one point element
    // at the origin and, when "DrawExtent" is set, the extent lines of the
    // layout's box. 1.
    int MakeSiteGeometry();
    // The drawing geometry made anew and drawn: its points under
    // "LayerSvtx", its ground face filled (the complement of palette colour
    // 7 halved) except on plotters and raster printers. The DC's brush is
    // restored. 1.
    int DrawSite(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers);
    // The axis cross near the origin with its "X", "Y", "Z" labels and the
    // site's x edge, in colour code 6; 0 (nothing drawn) when "DrawAxis" is
    // 0, else 1. The DC's pen is restored.
    int DrawAxis(CDC* dc, const EyeM& eye, const Map2D& map);
    // The setting "DrawAxis" of the product profile (default 0).
    int IsAxisDrawn() const;
    // Writes "DrawAxis"; the write's result.
    int SetAxisDrawn(int value);
    // The lines that show how the placed parts are joined, by the link
    // layers: matching joins, joins that do not match (with the marks of
    // MakeLinkErrorMarks) and joins of linked copies, each in its layer's
    // colour, and the lines between the members of a symmetry group. The
    // parts' geometry is read in place. The DC's text colour, pen and brush
    // are restored. 0 for a DC without device handle, else 1.
    int DrawLinks(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers);
    // The whole layout through the eye and map: site, placed parts (by
    // their colour layers; with "Link" set a part whose layer is off is
    // still drawn, in colour 0xFFFF, while a join number is unset), 3D
    // dimensions, links and, under "LayerSvtx", the join points. Builds the
    // display data when stale. 1.
    int Draw(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers);
    // Draw fitted into the rectangle with stored eye 0 aimed at the centre
    // of the layout's box and the default layers; Draw's result.
    int DrawFit(CDC* dc, const RECT& rect);

    // --- extent, export parts, OpenGL drawing and the layout image ---
    // The part box of the management information when it has a size;
    // else the boxes of the valid placed parts joined (invalid ones left
    // out), (0, 0, 0)-(7, 9, 0) when none is valid. Progress
    // "BlockLay::GetExtent" while the parts are walked.
    Box3 GetExtent() const;
    // Every valid placed part as one part (its geometry, with the first
    // derived geometry merged in when mergeDerived), named by its display
    // name or, with colourNames, by its colour's palette name without
    // blanks; with withJoints its joint part follows, named "MEJI" (setting
    // "DaverErf\Export"/"LayerMeji1" non-zero) or "MEJI_" + the name. The
    // display data is built first when a valid part lacks a derived
    // geometry. The parts.
    PartsA& MakeExportParts(PartsA& parts, int mergeDerived, int withJoints, int colourNames);
    // The valid placed parts whose colour layer is on (and their first
    // derived geometry with withDerived), then one part holding the eight
    // corners of GetExtent. The parts.
    PartsA& MakeParts(PartsA& parts, Layer& layers, int withDerived);
    // The geometry of every valid placed part merged into one.
    Parts MakeDisplayParts();
    // The next function number: "BlockLay\2006_08_16"/"FunctionID" read on
    // the first call of the run, then one more on each call (back to 1 past
    // 0x70000000), written back.
    static int NextFunctionID();
    // NextFunctionID combined with the local time: + hour * 10000 +
    // month * 100000000 + day * 1000000 + minute * 100, as an absolute value.
    static int MakeFunctionIDMonthDay();
    // NextFunctionID + day * 10000 + month * 1000000 + hour * 100, as an
    // absolute value.
    static int MakeFunctionIDDayHour();
    // The layout through OpenGL: the drawing geometry's lines, the display
    // data (built when stale, then the parallel build with 0), every placed
    // part whose colour layer is on, and with "LayerSvtx" the parts with a
    // broken join reference thick in palette colour 9 and the join points.
    // 0 when the clear fails (that call only; the next call tries again),
    // else 1.
    int DrawGL(OpGL& gl, const EyeV& eye, const Map2D& map, Layer& layers, int value);
    // An off-screen OpenGL picture of the layout in the rectangle of the
    // memory DC on the background colour. 1 when drawn, 0 when no context
    // could be made.
    static int RenderLayoutGL(BlockLay& layout, CDC* memDC, const EyeV& eye, const Map2D& map, Layer& layers,
                              const CRect& rect, COLORREF background);
    // The layout's image as an EMF of "BlockLay"/"EMFImageSize" (700, 700):
    // kind 2 an OpenGL picture with alpha, any other kind the GDI drawing
    // as vector records. 0 when the file cannot be created (no file left),
    // else 1.
    int SaveImage(const wchar_t* path, int kind);
    // The export parts built and dropped, then "UNICODE 版ではサポートしていません"
    // in a message box. 0.
    int ExportUnsupported();

    // --- consistency checks ---
    // After CheckPatUnit, checks both references of every valid placed part
    // against their stored positions; a broken one (its point elsewhere or
    // missing, or for a composite's member a part outside the composite) is
    // re-attached to the first vertex at the stored position: of another
    // valid part in part and vertex order (the composite's rules and the
    // part's box scaled by 1.1 deciding which parts are searched), else of
    // the drawing geometry as part -1. Own vertices that are not set are
    // found at the reference positions, else at the own offsets from the
    // first point. 1 when every reference and own vertex was found, else 0
    // (what was not found is -1); all parts are visited either way.
    int CheckVertices();

    // --- part lists and pattern files ---
    // The lists read the valid placed parts (colour neither 255 nor 240 and
    // at least one dimension) in list order and change nothing.
    // The colour numbers in use (as 16-bit numbers), ascending, each once;
    // the list is replaced. 1, also for a null list.
    int GetPartColors(CWordArray* colours);
    // The kind texts (empty ones too) in order of first appearance, each
    // once; the list is replaced. 1, also for a null list.
    int GetPartKinds(CStringArray* kinds);
    // The material texts, as GetPartKinds.
    int GetPartMaterials(CStringArray* materials);
    // The indices of the valid parts of the colour (compared as 16-bit
    // numbers), kind text or material text (exact comparison), after the
    // list is emptied. 0 for a null list, else 1.
    int FindPartsByColor(WORD colour, CUIntArray* indices);
    int FindPartsByKind(const CString& kind, CUIntArray* indices);
    int FindPartsByMaterial(const CString& material, CUIntArray* indices);
    // Appends the codes of classes 1, 2, 3 and 4 (ClassifyPatternCodes). 1.
    int GetPatternCodes(CStringArray& codes);
    // Appends the codes of classes 1 and 2. 1.
    int GetPatternCodes12(CStringArray& codes);
    // ClassifyPatternCodes with only the one list, which is replaced. 1.
    int GetPatternClass1(CStringArray& codes);
    int GetPatternClass2(CStringArray& codes);
    int GetPatternClass3(CStringArray& codes);
    int GetPatternClass4(CStringArray& codes);
    // Appends the codes of classes 1, 2, 4 and 3, in that order, whose
    // pattern does not load (BAPat::LoadByName in unit 5 through the
    // pattern folders); a code that is no bare file title is appended
    // without being looked up. 1.
    int GetMissingPatterns(CStringArray& codes);
    // Gives every used user pattern (classes 3 and 4, a bare file title, a
    // user pattern name, not already a private copy) a private copy in the
    // user pattern folder named by its first four characters, "#" and the
    // next free number of a run-wide counter ("%03d"; it starts from the
    // setting "CopyPatBAPOnce" of section "BlockLay\2006_08_16", 500, and
    // is written back), registered for deletion at exit, and points the
    // placed parts of that code at it.
    // Never copies over a file: when all 900 numbers tried are taken, or
    // the pattern file is not found, the parts keep their code and the
    // log says why. A copy that fails points them at the source file. 1.
    int CopyPlacedPatterns();
    // Names the patterns GetMissingPatterns finds in the long-text box (five
    // to a line, each followed by five blanks, the fifth by a line feed);
    // nothing shown when none is missing. 1.
    int ShowMissingParts();

    // --- making and editing common dimensions ---
    // The positive literal numbers outside a multiplication in every placed
    // part's dimension and move formulas, then in the common dimensions,
    // become constant entries (ExtractConstants, RegisterConstants) and the
    // formulas name them. True when a constant was registered.
    bool ConstantsToCommonDims();
    // A common dimension for every dimension and move of every valid placed
    // part (grouped by balloon number and symmetry ID), the part formulas
    // pointed at them; see the source for the steps. The set stays
    // recalculated after every entry. 1.
    int MakeCommonDims();
    // Every part formula back to its value as a plain number (in the part's
    // input unit), the set cleared and "W", "S", "M" made from the extent,
    // then recalculated. 1.
    int DeleteCommonDims();
    // The first placed part with a dimension (its index in *dim) or a move
    // whose whole formula is the entry's name; -1 when none or when the
    // name does not begin with "L" (*dim -1 then, and for a move).
    int FindCommonDimUse(const Param1& entry, int* dim = nullptr);
    // The entry's formula put in place of its name in every part's
    // dimension and move formulas; the entry stays. False when the name does
    // not begin with "L", else true.
    bool ExpandCommonDim(const Param1& entry);
    // Renames every entry that begins with the old prefix ("L" when empty)
    // to the new one ("L_" when empty; both empty: "L" to "L<n>_", n the
    // application profile's "BlockLay\2006_08_16"/"ParamCounter" + 1,
    // cycling 1 to 99); coefficient names keep their first three
    // characters. Formulas are found through one token index per call. The
    // set is recalculated at the end. 1.
    int RenameCommonDims(const wchar_t* oldPrefix, const wchar_t* newPrefix);
    // The name changed in the set and every token of it in the part and
    // set formulas, then recalculated. 1; 0 when old is not in the set
    // (1 at once when the names are equal).
    int RenameCommonDim(const wchar_t* oldName, const wchar_t* newName);

    // --- unit change, site size and positions; debug copies ---
    // After the layout's length unit changed from oldUnit to newUnit: the
    // common dimensions converted (plain-number formulas rewritten,
    // coefficients kept) and recalculated, every placed part brought to the
    // management information's part unit (its input unit too unless keep)
    // and re-evaluated, display data, site box, 3D dimensions and join
    // points brought up to date. Values that moved although they should not
    // have are listed in one box per phase. 1.
    virtual int RecalcUnits(int oldUnit, int newUnit, int keep);
    // The site takes the size (width, depth, height) in the unit (the
    // management information's site unit when not a unit code); the common
    // dimensions, the positions and the prices follow. 1.
    virtual int SetSiteSize(const P3& size, int unit);
    // Every placed part re-evaluated and placed on its reference parts in
    // dependency order (passes in index order; with the setting
    // "敷地展開頂点ＮＧの再計算" a pass that computes nothing is followed by
    // one that computes the first open part anyway); broken references are
    // reported and listed in one box. Display data, site box, 3D dimensions
    // and join points follow. 1.
    virtual int CalcPositions();
    // An outside site size (in the unit when it is a unit code, else in the
    // layout's unit) into the management information's width and depth and
    // the common dimensions "LW", "LD", "LH" (remark: the path's base name);
    // no recalculation. 0 for an all-zero size, else 1.
    virtual int ImportSiteSize(const P3& size, int unit, const wchar_t* path);
    // A copy of the layout saved into the dated Debug work folder as
    // "%H%M_NN.tvr" (the first free counter NN after the last one used),
    // without moving user patterns and without the save question; its path
    // noted in the preview cache's other-files list. With removeAfterwards
    // the copy, its cached title picture and the Debug work folder are
    // deleted. The result of the save; 0 when every counter of the minute is
    // taken.
    virtual int DumpDebugFile(int removeAfterwards);
    // Writes the layout to the path as Save does, but keeps the user
    // patterns where they are and never asks which version to write (the
    // run's answer, else the newest). 0 with "ファイルに保存できません".
    int SaveQuietCopy(const wchar_t* path);

private:
    // Reads the body that follows the file information.
    void LoadBody(CArchive& ar, CString& message);
    // The file information of the version choose picks, then the body in
    // that version's form.
    using TvrVersionChooser = const wchar_t* (*)(bool usesPattern2007, bool firstSize3GroupEmpty);
    void StoreBody(CArchive& ar, TvrVersionChooser choose);
    // Member form of the old versions, by the version read.
    void LoadMembers(CArchive& ar, const FileInf& inf);
    // Every record's member form in the order the writer keeps.
    void SerializeMembers(CArchive& ar);
    // Writes through an archive on memory, then replaces the file at path
    // whole; 0 and the message "ファイルに保存できません" when writing or
    // replacing failed. 1.
    int StoreThroughMemory(const wchar_t* path, const std::function<void(CArchive&)>& write);
    // Text form: the rest of the file as one text, its sections dispatched.
    void LoadText(CArchive& ar, const FileInf& inf, CString& message, const CString& pathLine,
                  const CString& headerLine);

    // The placed part's geometry in place, built once when still empty.
    static const Parts& PlacedGeometry(DaverErf& part);
    // Sum of calc(part, joint, conversion, part unit) over the valid placed
    // parts (only the listed ones when the list is given and not empty).
    template <typename Calc> double SumOverValidParts(const std::vector<int>* list, Calc calc) const;
    // Every valid 3D dimension brought up to date with the layout.
    void RefreshDimensions();
    // Calls fn for every valid 3D dimension of the four groups.
    void ForEachValidDimension(const std::function<void(Size3D&)>& fn);
    // The valid 3D dimensions made anew with their end parts through the
    // map; the others dropped.
    void RebuildDimensions(const std::vector<int>& map);
    // The join points' part indices through the map.
    void MapJoinPoints(const std::vector<int>& map);
    // As MapJoinPoints, then the points left without a sound reference are
    // deleted, the last first.
    void MapJoinPointsDropping(const std::vector<int>& map);

    FenceBL m_fence;
    EyeBL m_eyes;
    ParamBL m_params;
    VertBL m_verts;
    Size3BL m_size3;
    BLInf m_parts;
    FileInf m_fileInf;
    CString m_filePath;
    int m_messagesShown = 0;
    Parts m_siteParts;
    int m_displayReady = 0;
};
