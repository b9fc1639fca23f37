// The steps of the block-layout export that do not touch the layout: the
// base-36 code counter of the pattern files, their names, the box test, the
// usable-part test and the size formulas over the common dimensions.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "calc/VarCnv.h"
#include "parts/Parts.h"
#include "parts/PartsA.h"
#include "platform/CString.h"
#include "platform/WinTypes.h"
#include "system/P3.h"

class DaverErf;

// Codes are taken modulo this value ("zzz" in base 36), so "zzy" is the last.
constexpr int kTvrCodeLimit = 46655;

// The names of the three common dimensions: "LW", "LD", "LH".
CString SizeVarLW();
CString SizeVarLD();
CString SizeVarLH();

// The value of a base-36 text (either letter case; reading stops at the
// first other character, 0 when none is read).
int ParseTvrCode(const wchar_t* text);
// Three base-36 digits, padded with "0", letters in lower case.
CString FormatTvrCode(int code);
// The code after last: (last + 1) modulo kTvrCodeLimit, raised by 10 when
// its text's leading decimal digits read as the code itself (0..9).
int NextTvrCode(int last);
// "PartsCnvTV\2010_09_30"/"PostNo_CnvKAVO" (default "AAA") as a code.
int ReadTvrCounter();
// The code back into the setting as FormatTvrCode writes it.
void WriteTvrCounter(int code);

// The folder the pattern files of a layout go to: the layout's folder, or
// the current folder for a bare file name (never the root).
CString TvrPatternFolder(const wchar_t* layoutPath);
// folder\PPPP@CCC.TVK with the four-digit prefix and the code; only the
// file name is turned to upper case.
CString TvrPatternPath(const CString& folder, int prefix, int code);
// The next code after last whose pattern file does not exist yet; -1 when
// every code is taken.
int NextFreeTvrCode(int last, const CString& folder, int prefix);

// At least 2 vertices, and a 3D face, or a line when the model is flat.
bool IsUsableTvrPart(const Parts& part, bool flat);
// Six 3D faces, each a quadrilateral (a repeated first point dropped)
// whose two halves have equal area vectors (within 1e-7) along an axis.
bool IsBoxPart(const Parts& part);

// var + "*" + part + "/" + whole, numbers with 15 significant digits;
// empty when whole is not above 0.
CString TvrSizeFormula(const CString& var, double part, double whole);

// Writes one part's pattern to a path; false when it could not.
using TvrPatternSaver = std::function<bool(const Parts& part, const CString& path)>;
// The pattern file of one part: with a box file (the standard box pattern
// found) and a box part, that file, nothing written and code kept; else the
// next free code after code is taken (code moves to it) and the part saved
// there. Empty when no code is free or the save failed.
CString TvrPartPattern(const Parts& part, const CString& boxFile, int& code, const CString& folder, int prefix,
                       const TvrPatternSaver& save);

// One part's pattern: its edges made afresh with display modes 'w', a
// converter of this part alone converted, the pattern given the unit and
// saved to the path. The save's result.
bool SaveTvrPattern(const Parts& part, WORD unit, const CString& path);

// The layout document the TVR export fills and the TVR reader opens. The
// document lives in a folder above this one, so the program hands its
// maker in at start.
class TvrLayoutBuilder {
public:
    virtual ~TvrLayoutBuilder() = default;
    // The part unit of the layout's management information.
    virtual WORD PartUnit() const = 0;
    // The model's width, depth and height (in the part unit) as the part
    // size of the management information.
    virtual void SetModelSize(double w, double d, double h) = 0;
    // The common dimensions: the model's box as the site box, then "LW",
    // "LD" and "LH" with the sizes, recalculated. A copy of their calculator.
    virtual VarCnv CommonDims(const Box3& box, double w, double d, double h) = 0;
    // Appends a placed part, which the layout owns from then on.
    virtual void AddPart(std::unique_ptr<DaverErf> part) = 0;
    // Writes the layout file; false when it could not be written.
    virtual bool Save(const wchar_t* path) = 0;
    // Reads a layout file in place of this layout; false (nothing read)
    // when it cannot be read.
    virtual bool Open(const wchar_t* path) = 0;
    // Every valid placed part as one part, its derived geometry merged in,
    // without joint parts, named by its display name.
    virtual PartsA ExportParts() = 0;
    // The shape names (pattern file titles) of the placed parts, in order.
    virtual std::vector<CString> PatternNames() const = 0;
};

using TvrLayoutMaker = std::unique_ptr<TvrLayoutBuilder> (*)();
// The maker of a new, empty layout, which lives in a folder above this one:
// every executable hands it over at start (the program's
// InstallQueltServices). nullptr: none, the export and the reading of TVR
// files fail and report the missing maker (ReportMissingService).
void SetTvrLayoutMaker(TvrLayoutMaker maker);
TvrLayoutMaker GetTvrLayoutMaker();
