// The comment block at the top of every file a mesh writer makes: which
// writer made it, the program and its build, the time, the model's size, and
// the names read and written. One row of fixed values per writer; the block
// comes in the form that suits the writer's comment syntax.
#pragma once

#include <string>
#include <vector>

#include "system/P3.h"

class GonsA;
class d3D_PgonsA;

// How a writer receives its block.
enum class ExportHeaderForm {
    Obj,     // one entry: "#", CR LF, every line with CR LF, "#" without one
    Line,    // one entry per line, "#\t" before and after
    LineMqo, // one entry per line, "#\t" before, "#\t\r\n" after
    Ply,     // one entry per line, "comment" before and after
    Xml,     // one entry: every line followed by CR LF
    Ew7,     // one entry: CR LF, then every line followed by CR LF
};

// The tail of the size line.
enum class ExportSizeTail {
    T1,        // "\tsize= " + count + "\t" (model units)
    T2,        // "\tm\tsize= " + count + "\t" (metres)
    T3,        // "\tm" (metres)
    T4,        // "\t" (model units)
    EfkExtent, // T1, then "Extent= " min "\t" max "\t" unless min is 0 0 0
};

// The fixed values of one writer's block.
struct ExportHeaderRow {
    ExportHeaderForm form;
    const wchar_t* label;    // "OBJ Exporter \t1.40\t"
    const wchar_t* revision; // "%Y/%m/%d %H:%M:%S"
    const wchar_t* source;   // without extension
    bool fifteen;            // numbers by DoubleToCStr 15, else DoubleToWStr 6
    ExportSizeTail tail;
    bool contact;      // a contact line (the prefix alone) ends the lines
    bool paddedLabels; // Size, Read and Save labels end "\t    \t" (efk)
};

// The writers. Gons*: the polygon-set writers; Pgons*: the drawing-side
// writers (AMF, 3MF and COLLADA in the first block's shape, with the contact
// line; the others in the six-line shape without it); Efk: the polyline
// writer, in the six-line shape.
enum class ExportWriter {
    GonsObj, GonsAc3d, GonsMqo, GonsPly, GonsWrl, GonsX3d, GonsDqv, GonsAmf, Gons3mf, GonsDae, GonsEw7,
    PgonsObj, PgonsAc3d, PgonsMqo, PgonsPly, PgonsWrl, PgonsX3d, PgonsDqv, PgonsAmf, Pgons3mf, PgonsDae, PgonsEw7,
    Efk,
};
const ExportHeaderRow& ExportHeaderRowOf(ExportWriter writer);

// The build, program and time texts of the EXE and Time lines.
struct ExportStamps {
    std::wstring build;   // "%Y/%m/%d %H:%M:%S" of this build
    std::wstring program; // the program file's full path
    std::wstring now;     // the local time "%Y/%m/%d %H:%M:%S"
};
// The stamps of this build and this moment. Every writer that makes a block
// (and every save that reaches one) takes the stamps as its last parameter,
// these by default; a caller that needs other texts hands them in.
ExportStamps CurrentExportStamps();

// What a block shows: the model's box as handed to the writer (before any
// turn or scaling), its count (sets, or polyline groups for efk), the name
// on the Read line, the output path as given, and the EXE and Time stamps.
struct ExportHeaderModel {
    Box3 extent;
    size_t count = 0;
    std::wstring read;
    std::wstring save;
    ExportStamps stamps;
};
// The block's values of polygon sets (their box, count of sets and name)
// and of drawing-side sets (the array's box, count and name) written to the
// output path with the stamps.
ExportHeaderModel ExportHeaderModelOf(const GonsA& model, const std::wstring& outputPath, const ExportStamps& stamps);
ExportHeaderModel ExportHeaderModelOf(const d3D_PgonsA& model, const std::wstring& outputPath,
                                      const ExportStamps& stamps);

// The size text: "W = " w "\tD = " d "\tH = " h and the row's tail (metres
// for T2 and T3).
std::wstring ExportSizeText(const ExportHeaderRow& row, const ExportHeaderModel& model);
// The block as the row's form hands it over (see ExportHeaderForm). In the
// line forms the Read and Save texts have their control characters made "_"
// (LineSafeName), so no comment line breaks.
std::vector<std::wstring> ExportHeaderEntries(const ExportHeaderRow& row, const ExportHeaderModel& model);
// The same for a writer's row.
std::vector<std::wstring> ExportHeaderEntries(ExportWriter writer, const ExportHeaderModel& model);
