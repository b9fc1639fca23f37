/*
 * Answers GDI-style font requests (text metrics, glyph outlines, text extents, the font's file) by
 * choosing a scalable file through fontconfig and reading it with FreeType. A LOGFONTW leads to a
 * file, then to an open face and a pixel size; a glyph is then loaded, turned or transformed, and
 * rewritten as TrueType curve records with its metrics. One process-wide engine holds the library
 * handles and the caches. Apart from Shutdown its methods do not lock, so the free functions at
 * the end must hold Lock() around each engine call.
 */
#include "platform/FontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/CharClass.h"
#include "platform/Utf8.h"

namespace {

constexpr LONG kDefaultCellHeight = 16;
// The em in pixels stays where its coordinates fit 16.16 values.
constexpr double kMaxPpem = 8192;
constexpr const char* kGothic = "IPAGothic";
constexpr const char* kPGothic = "IPAPGothic";

// Windows' Japanese faces and the installed face that stands in for each.
struct FaceAlias {
    const wchar_t* windows;
    const char* local;
};
constexpr FaceAlias kFaceAliases[] = {
    {L"ＭＳ ゴシック", kGothic}, {L"ＭＳ 明朝", kGothic}, {L"ＭＳ Ｐゴシック", kPGothic},
    {L"ＭＳ Ｐ明朝", kPGothic}, {L"MS Gothic", kGothic}, {L"MS Mincho", kGothic},
    {L"MS PGothic", kPGothic}, {L"MS PMincho", kPGothic}, {L"MS UI Gothic", kPGothic},
    {L"メイリオ", kPGothic}, {L"Meiryo", kPGothic}, {L"Meiryo UI", kPGothic},
    {L"游ゴシック", kPGothic}, {L"Yu Gothic", kPGothic}, {L"游明朝", kPGothic},
    {L"Yu Mincho", kPGothic}, {L"System", kGothic}, {L"Terminal", kGothic},
};

struct FontFile {
    std::string path;
    int index = 0;
    // Orders the keys of m_faces. One file may hold several faces, so the index counts as well as
    // the path.
    bool operator<(const FontFile& o) const { return path != o.path ? path < o.path : index < o.index; }
};

// An open face with the values its sizes are computed from (font units).
struct Face {
    // Null after a failed open; the entry stays in m_faces so that the file is not tried again.
    FT_Face face = nullptr;
    double upem = 1000;
    double ascent = 800;
    double descent = 200;
    double avgWidth = 0;
    double maxWidth = 0;
    // The 26.6 size last given to FreeType by SetSize. The starting 0 matches no request, since
    // Primary allows no less than 1 pixel, which is 64.
    FT_F26Dot6 setX = 0, setY = 0;
};

// The pixel sizes of one request.
struct Size {
    double ppemX = 0;
    double ppemY = 0;
    double ScaleX(const Face& f) const { return ppemX / f.upem; }
    double ScaleY(const Face& f) const { return ppemY / f.upem; }
};

// One glyph as the device context receives it.
struct Glyph {
    TTOutline outline;
    GLYPHMETRICS gm;
};

class Engine {
public:
    static Engine& Get()
    {
        // Never destroyed: contexts may measure during static destruction.
        static Engine* const engine = new Engine;
        return *engine;
    }
    std::mutex& Lock() { return m_lock; }
    // Frees fontconfig at exit; later lookups find no font file.
    void Shutdown();

    // The face of lf and its size; null when no font can be had.
    Face* Primary(const LOGFONTW& lf, Size& size);
    // The face that draws ch: face itself when it has the character, else
    // fontconfig's fallback for it, else face with its missing-glyph shape.
    Face* ForChar(Face* face, UINT ch, FT_UInt& glyph);
    bool LoadGlyph(const LOGFONTW& lf, UINT ch, const MAT2& mat, Glyph& out);
    bool Metrics(const LOGFONTW& lf, TEXTMETRICW& tm);
    std::optional<FontFile> FileOf(const LOGFONTW& lf);

private:
    Engine();
    std::optional<FontFile> Match(FcPattern* pattern, const FcCharSet* mustHave);
    Face* Open(const FontFile& file);
    void SetSize(Face& f, const Size& size);

    std::mutex m_lock;
    FT_Library m_lib = nullptr;
    FcConfig* m_fc = nullptr;
    // Keyed by face name without its @ and by weight and slant together. Failed lookups are kept
    // too, as empty values.
    std::map<std::pair<std::wstring, LONG>, std::optional<FontFile>> m_files;
    // Keyed by the character alone, so one fallback serves it whatever font was asked for.
    std::map<UINT, std::optional<FontFile>> m_fallbacks;
    // Entries are never removed, so a Face* that was handed out stays valid. One Face serves all
    // sizes of its file, which is why SetSize must run before each glyph load.
    std::map<FontFile, std::unique_ptr<Face>> m_faces;
    // Glyphs made, by font, character and matrix: a text draws the same
    // characters again and again, each asked twice (size, then outline).
    // Emptied whole when it reaches kMaxGlyphs.
    static constexpr size_t kMaxGlyphs = 4096;
    static std::string GlyphKey(const LOGFONTW& lf, UINT ch, const MAT2& mat);
    std::unordered_map<std::string, Glyph> m_glyphs;
};

Engine::Engine()
{
    // Neither library is required for construction: a null m_lib makes Open fail and a null m_fc
    // makes FileOf find nothing, and both reach the caller as an ordinary failure.
    if (FT_Init_FreeType(&m_lib) != 0)
        m_lib = nullptr;
    m_fc = FcInit() ? FcConfigGetCurrent() : nullptr;
    // fontconfig's configuration holds blocks that only FcFini frees.
    std::atexit([] { Get().Shutdown(); });
}

void Engine::Shutdown()
{
    // The lock keeps FcFini from running under another thread's lookup. With m_fc null and the
    // caches empty, a later request finds no file and fails in Primary, although the FreeType
    // faces remain open.
    std::lock_guard<std::mutex> hold(m_lock);
    if (!m_fc)
        return;
    m_fc = nullptr;
    m_files.clear();
    m_fallbacks.clear();
    m_glyphs.clear();
    FcFini();
}

std::wstring FaceKey(const LOGFONTW& lf)
{
    // A name that fills all LF_FACESIZE places has no terminator, so the length is bounded.
    // Dropping the @ lets the vertical and the upright form share one file.
    std::wstring name(lf.lfFaceName, wcsnlen(lf.lfFaceName, LF_FACESIZE));
    return !name.empty() && name[0] == L'@' ? name.substr(1) : name;
}

bool IsVerticalFace(const LOGFONTW& lf) { return lf.lfFaceName[0] == L'@'; }

std::string FamilyOf(const std::wstring& face)
{
    // The comparison is exact, case included. A name not in the table goes to fontconfig as it is.
    for (const FaceAlias& a : kFaceAliases)
        if (face == a.windows)
            return a.local;
    return face.empty() ? kGothic : WideToUtf8(face);
}

// Takes over the pattern and destroys it on each path. FcFontMatch returns the nearest font even
// when nothing really fits, so with mustHave the result counts only if its character set covers
// the wanted one.
std::optional<FontFile> Engine::Match(FcPattern* pattern, const FcCharSet* mustHave)
{
    FcConfigSubstitute(m_fc, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(m_fc, pattern, &result);
    std::optional<FontFile> file;
    FcChar8* path = nullptr;
    FcCharSet* has = nullptr;
    int index = 0;
    if (match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        (!mustHave || (FcPatternGetCharSet(match, FC_CHARSET, 0, &has) == FcResultMatch &&
                       FcCharSetIsSubset(mustHave, has)))) {
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        // The path belongs to the match, so it is copied before the match is destroyed.
        file = FontFile{reinterpret_cast<const char*>(path), index};
    }
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return file;
}

std::optional<FontFile> Engine::FileOf(const LOGFONTW& lf)
{
    // Weights past 1000 match as 1000.
    const LONG weight = lf.lfWeight > 0 ? std::min<LONG>(lf.lfWeight, 1000) : FW_NORMAL;
    // Weight and slant share one number: 700 upright gives 1400 and 700 italic 1401. A weight of
    // zero or less was already taken as FW_NORMAL.
    const auto key = std::make_pair(FaceKey(lf), weight * 2 + (lf.lfItalic ? 1 : 0));
    const auto it = m_files.find(key);
    if (it != m_files.end())
        return it->second;
    std::optional<FontFile> file;
    if (m_fc) {
        FcPattern* p = FcPatternCreate();
        const std::string family = FamilyOf(key.first);
        FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
        // fontconfig has its own weight scale, on which 400 becomes 80 and 700 becomes 200.
        FcPatternAddInteger(p, FC_WEIGHT, FcWeightFromOpenType(std::clamp<int>(weight, 1, 1000)));
        FcPatternAddInteger(p, FC_SLANT, lf.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(p, FC_SCALABLE, FcTrue);
        file = Match(p, nullptr);
    }
    m_files[key] = file;
    return file;
}

Face* Engine::Open(const FontFile& file)
{
    auto& slot = m_faces[file];
    // A filled slot with a null face records an earlier failure.
    if (slot)
        return slot->face ? slot.get() : nullptr;
    slot = std::make_unique<Face>();
    Face& f = *slot;
    // FT_New_Face can succeed on a font that is not scalable; the face is then open and has to be
    // closed below.
    if (!m_lib || FT_New_Face(m_lib, file.path.c_str(), file.index, &f.face) != 0 || !FT_IS_SCALABLE(f.face)) {
        if (f.face)
            FT_Done_Face(f.face);
        f.face = nullptr;
        return nullptr;
    }
    f.upem = f.face->units_per_EM > 0 ? f.face->units_per_EM : 1000;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f.face, FT_SFNT_OS2));
    // FreeType gives the OS/2 table version 0xFFFF when the font has none. If neither source
    // yields a positive cell height, the defaults of the struct stay, so Primary never divides by
    // zero.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        f.ascent = os2->usWinAscent;
        f.descent = os2->usWinDescent;
    } else if (f.face->ascender - f.face->descender > 0) {
        f.ascent = f.face->ascender;
        // FreeType's descender is negative below the baseline, while descent is kept as a positive
        // distance like usWinDescent.
        f.descent = -f.face->descender;
    }
    // Must stay above zero, because Primary divides by it when a width is requested.
    f.avgWidth = os2 && os2->version != 0xFFFF && os2->xAvgCharWidth > 0 ? os2->xAvgCharWidth : f.upem / 2;
    f.maxWidth = std::max<double>(f.face->bbox.xMax - f.face->bbox.xMin, f.avgWidth);
    return &f;
}

Face* Engine::Primary(const LOGFONTW& lf, Size& size)
{
    const std::optional<FontFile> file = FileOf(lf);
    Face* f = file ? Open(*file) : nullptr;
    if (!f)
        return nullptr;
    const double height = lf.lfHeight == 0 ? kDefaultCellHeight : std::fabs(double(lf.lfHeight));
    // A negative lfHeight is the em height, a positive one the whole cell. With upem 2048, ascent
    // 1900 and descent 660, a height of 20 gives 20 * 2048 / 2560 = 16 pixels per em, and -20
    // gives 20.
    size.ppemY = lf.lfHeight < 0 ? height : height * f->upem / (f->ascent + f->descent);
    // lfWidth asks for an average character width: with upem 1000 and avgWidth 500, a width of 10
    // gives 20 pixels per em across. Zero keeps the font's own proportions.
    size.ppemX = lf.lfWidth != 0 ? std::fabs(double(lf.lfWidth)) * f->upem / f->avgWidth : size.ppemY;
    size.ppemY = std::clamp(size.ppemY, 1.0, kMaxPpem);
    size.ppemX = std::clamp(size.ppemX, 1.0, kMaxPpem);
    return f;
}

Face* Engine::ForChar(Face* face, UINT ch, FT_UInt& glyph)
{
    glyph = FT_Get_Char_Index(face->face, ch);
    // Index 0 is the missing-glyph shape. The fallback search needs fontconfig, so without it the
    // font's own shape is used.
    if (glyph != 0 || !m_fc)
        return face;
    auto it = m_fallbacks.find(ch);
    if (it == m_fallbacks.end()) {
        FcCharSet* set = FcCharSetCreate();
        FcCharSetAddChar(set, ch);
        FcPattern* p = FcPatternCreate();
        FcPatternAddCharSet(p, FC_CHARSET, set);
        FcPatternAddBool(p, FC_SCALABLE, FcTrue);
        it = m_fallbacks.emplace(ch, Match(p, set)).first;
        // Freed only after Match, which reads the set as mustHave; the pattern was already
        // destroyed there.
        FcCharSetDestroy(set);
    }
    Face* other = it->second ? Open(*it->second) : nullptr;
    const FT_UInt g = other ? FT_Get_Char_Index(other->face, ch) : 0;
    // glyph is still 0 here, so the caller draws the missing-glyph shape of the first face.
    if (g == 0)
        return face;
    glyph = g;
    return other;
}

void Engine::SetSize(Face& f, const Size& size)
{
    const auto x = FT_F26Dot6(std::lround(size.ppemX * 64)), y = FT_F26Dot6(std::lround(size.ppemY * 64));
    if (x == f.setX && y == f.setY)
        return;
    // At 72 dots per inch one point is one pixel, so the 26.6 point sizes are pixel sizes: 16
    // pixels per em is passed as 1024.
    FT_Set_Char_Size(f.face, x, y, 72, 72);
    f.setX = x;
    f.setY = y;
}

// 26.6 to 16.16, pinned to 32 bits.
FIXED FixedFrom26Dot6(FT_Pos v)
{
    // A pixel is 64 units in 26.6 and 65536 in 16.16, hence the factor 1024: 1.5 pixels go from 96
    // to 98304. The product is formed in 64 bits so that it can be pinned before it is narrowed.
    const int64_t raw = std::clamp<int64_t>(int64_t(v) * 1024, INT32_MIN, INT32_MAX);
    return FixedFromRaw(int32_t(raw));
}

POINTFX PointFrom(const FT_Vector& v)
{
    POINTFX p;
    p.x = FixedFrom26Dot6(v.x);
    p.y = FixedFrom26Dot6(v.y);
    return p;
}

FT_Vector Mid(const FT_Vector& a, const FT_Vector& b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Gathers one contour's records the way GDI gives them: runs of lines in
// one record, each run of quadratic control points with its end in one
// record (implied on-curve midpoints left out), cubic segments in threes.
class ContourWriter {
public:
    explicit ContourWriter(TTOutline& out) : m_out(out) {}

    void On(const FT_Vector& p)
    {
        // The control points waiting since the last on-curve point decide what this point ends: a
        // quadratic run, a cubic segment or, with none waiting, a line.
        if (!m_conic.empty()) {
            m_conic.push_back(PointFrom(p));
            Emit(TT_PRIM_QSPLINE, m_conic);
        } else if (!m_cubic.empty()) {
            m_cubic.push_back(PointFrom(p));
            Emit(TT_PRIM_CSPLINE, m_cubic);
        } else {
            m_line.push_back(PointFrom(p));
            Emit(TT_PRIM_LINE, m_line);
        }
    }
    void Conic(const FT_Vector& p, const FT_Vector* next)
    {
        // One record holds at most 65,535 points: end a long run on an
        // explicit midpoint.
        if (m_conic.size() == 65533 && next) {
            m_conic.push_back(PointFrom(p));
            m_conic.push_back(PointFrom(Mid(p, *next)));
            Emit(TT_PRIM_QSPLINE, m_conic);
            return;
        }
        m_conic.push_back(PointFrom(p));
    }
    void Cubic(const FT_Vector& p) { m_cubic.push_back(PointFrom(p)); }

    // Ends the contour; a last line back to the start stays implied.
    void Finish(const POINTFX& start)
    {
        // Lines and cubics may still be pending; they must be in the outline before its last
        // record is examined.
        Flush();
        if (m_out.contours.back().curveCount == 0)
            return;
        TTCurve& last = m_out.curves.back();
        const POINTFX& end = m_out.points.back();
        // For a triangle A, B, C the closing On(A) makes a line record B, C, A, and A is taken off
        // again. A contour of a single point is left with a count of 0, so its record goes too. A
        // curve that ends at the start keeps its end point.
        if (last.type == TT_PRIM_LINE && FixedRaw(end.x) == FixedRaw(start.x) && FixedRaw(end.y) == FixedRaw(start.y)) {
            m_out.points.pop_back();
            if (--last.count == 0) {
                m_out.curves.pop_back();
                --m_out.contours.back().curveCount;
            }
        }
    }

private:
    void Emit(WORD type, std::vector<POINTFX>& pts)
    {
        // Neighbouring segments of one type share a record until its 16-bit count would overflow.
        // The points of a segment are added together, so a cubic's three never fall into different
        // records.
        if (type != m_type || m_pending.size() + pts.size() > 65535)
            Flush();
        m_type = type;
        m_pending.insert(m_pending.end(), pts.begin(), pts.end());
        pts.clear();
        // A quadratic record ends at its on-curve point.
        if (type == TT_PRIM_QSPLINE)
            Flush();
    }
    void Flush()
    {
        if (!m_pending.empty())
            m_out.AddCurve(m_type, m_pending.data(), m_pending.size());
        m_pending.clear();
        m_type = 0;
    }

    TTOutline& m_out;
    // m_conic and m_cubic hold control points until an on-curve point ends them, m_line only
    // carries one point to Emit, and m_pending is the record still open.
    std::vector<POINTFX> m_line, m_conic, m_cubic, m_pending;
    WORD m_type = 0;
};

void AddContour(const FT_Outline& o, int first, int last, TTOutline& out)
{
    const int n = last - first + 1;
    // Indexes wrap around the contour, so the walk may start at any point and run past the last
    // one.
    auto tag = [&](int i) { return FT_CURVE_TAG(o.tags[first + (i % n)]); };
    auto pt = [&](int i) { return o.points[first + (i % n)]; };
    // The start is the first on-curve point, or the last, or the midpoint
    // between two control points.
    int startAt = 0;
    FT_Vector start = pt(0);
    bool implied = false;
    if (tag(0) == FT_CURVE_TAG_CONIC) {
        if (tag(n - 1) == FT_CURVE_TAG_ON) {
            startAt = n - 1;
            start = pt(n - 1);
        } else {
            start = Mid(pt(n - 1), pt(0));
            implied = true;
            startAt = -1;
        }
    }
    out.BeginContour(PointFrom(start));
    ContourWriter w(out);
    // An implied start is no point of the outline, so all n points are walked; a real start is
    // left out. For four control points startAt is -1 and the walk visits 0, 1, 2, 3; with an
    // on-curve start at 0 it visits 1, 2, 3.
    const int count = implied ? n : n - 1;
    for (int k = 1; k <= count; ++k) {
        const int i = startAt + k + n;
        const FT_Vector p = pt(i);
        if (tag(i) == FT_CURVE_TAG_ON) {
            w.On(p);
        } else if (tag(i) == FT_CURVE_TAG_CONIC) {
            const FT_Vector next = pt(i + 1);
            w.Conic(p, k < count ? &next : nullptr);
        } else {
            w.Cubic(p);
        }
    }
    // Returning to the start ends a curve still waiting for its end point; otherwise it adds the
    // closing line that Finish removes.
    w.On(start);
    w.Finish(PointFrom(start));
}

void OutlineRecords(const FT_Outline& o, TTOutline& out)
{
    out.Clear();
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
        // FreeType stores the index of each contour's last point, so the next contour begins one
        // after it. Empty or out-of-range contours are skipped.
        const int last = o.contours[c];
        if (last >= first && last < o.n_points)
            AddContour(o, first, last, out);
        first = last + 1;
    }
}

// Turns the outline a quarter to the left within the cell: the em box
// stays where it was, the cell's top becoming its left side.
void TurnForVertical(FT_Outline& o, FT_Pos ascent, FT_Pos descent)
{
    for (int i = 0; i < o.n_points; ++i) {
        const FT_Vector p = o.points[i];
        // With ascent 880 and descent 120, the top left corner (0, 880) moves to (0, -120) and the
        // top right (1000, 880) to (0, 880), so an em box 1000 wide covers the same area as
        // before.
        o.points[i] = {ascent - p.y, p.x - descent};
    }
}

bool IsIdentity(const MAT2& m)
{
    return FixedRaw(m.eM11) == 0x10000 && FixedRaw(m.eM22) == 0x10000 && FixedRaw(m.eM12) == 0 &&
           FixedRaw(m.eM21) == 0;
}

FT_Vector Transformed(const MAT2& m, FT_Pos x, FT_Pos y)
{
    // Coordinates are 26.6 and matrix entries 16.16, so dividing by 65536 returns to 26.6: an
    // entry of 0x8000 (one half) turns 128 into 64. The products need 64 bits.
    const auto t = [](int64_t a, int64_t b, int64_t v, int64_t w) {
        return FT_Pos((a * v + b * w) / 65536);
    };
    return {t(FixedRaw(m.eM11), FixedRaw(m.eM21), x, y), t(FixedRaw(m.eM12), FixedRaw(m.eM22), x, y)};
}

// Dividing as a double rounds negative values downwards as well: -1, a 64th of a pixel left of the
// origin, gives -1 where integer division would give 0.
LONG Round26Dot6Floor(FT_Pos v) { return LONG(std::floor(v / 64.0)); }
LONG Round26Dot6Ceil(FT_Pos v) { return LONG(std::ceil(v / 64.0)); }

// The metrics of a glyph from its outline and advance (26.6); an empty
// outline has a black box of one pixel.
GLYPHMETRICS MetricsOf(FT_Outline& o, FT_Vector advance)
{
    GLYPHMETRICS gm;
    if (o.n_points > 0) {
        FT_BBox box;
        FT_Outline_Get_BBox(&o, &box);
        // The box grows outwards to whole pixels: xMin 70 and xMax 200 give left 1, right 4 and a
        // width of 3. A flat outline still gets one pixel.
        const LONG left = Round26Dot6Floor(box.xMin), top = Round26Dot6Ceil(box.yMax);
        gm.gmBlackBoxX = UINT(std::max<LONG>(1, Round26Dot6Ceil(box.xMax) - left));
        gm.gmBlackBoxY = UINT(std::max<LONG>(1, top - Round26Dot6Floor(box.yMin)));
        gm.gmptGlyphOrigin = {left, top};
    } else {
        gm.gmBlackBoxX = gm.gmBlackBoxY = 1;
    }
    const auto cell = [](FT_Pos v) { return SHORT(std::clamp<long>(std::lround(v / 64.0), INT16_MIN, INT16_MAX)); };
    gm.gmCellIncX = cell(advance.x);
    gm.gmCellIncY = cell(advance.y);
    return gm;
}

std::string Engine::GlyphKey(const LOGFONTW& lf, UINT ch, const MAT2& mat)
{
    // The raw bytes are the key, including whatever follows the face name's terminator. Equal
    // fonts that differ there get separate entries, which costs a second load but never gives a
    // wrong glyph.
    std::string key(sizeof lf + sizeof ch + sizeof mat, '\0');
    std::memcpy(key.data(), &lf, sizeof lf);
    std::memcpy(key.data() + sizeof lf, &ch, sizeof ch);
    std::memcpy(key.data() + sizeof lf + sizeof ch, &mat, sizeof mat);
    return key;
}

bool Engine::LoadGlyph(const LOGFONTW& lf, UINT ch, const MAT2& mat, Glyph& out)
{
    std::string key = GlyphKey(lf, ch, mat);
    if (const auto made = m_glyphs.find(key); made != m_glyphs.end()) {
        out = made->second;
        return true;
    }
    Size size;
    Face* primary = Primary(lf, size);
    if (!primary)
        return false;
    FT_UInt index = 0;
    Face* f = ForChar(primary, ch, index);
    // The size worked out from the primary font is used for a fallback face too, so both draw with
    // the same em.
    SetSize(*f, size);
    // Without these flags FreeType could fit the outline to the pixel grid or return an embedded
    // bitmap, which has no outline.
    if (FT_Load_Glyph(f->face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
        return false;
    FT_GlyphSlot slot = f->face->glyph;
    // Stands in for a glyph without an outline: with no points the loops below do nothing and
    // MetricsOf takes its empty case.
    static FT_Outline empty{};
    FT_Outline& o = slot->format == FT_GLYPH_FORMAT_OUTLINE ? slot->outline : empty;
    // linearHoriAdvance is in 16.16 pixels and the shift makes it 26.6: 10.5 pixels go from 688128
    // to 672.
    FT_Vector advance{FT_Pos(slot->linearHoriAdvance >> 10), 0};
    // Characters of other display widths keep their outline and advance even in a vertical face.
    if (IsVerticalFace(lf) && CharDisplayWidth(wchar_t(ch)) == 2) {
        // The turned glyph advances by the primary font's cell.
        const FT_Pos ascent = std::lround(primary->ascent * size.ScaleY(*primary) * 64);
        const FT_Pos descent = std::lround(primary->descent * size.ScaleY(*primary) * 64);
        TurnForVertical(o, ascent, descent);
        advance = {ascent + descent, 0};
    }
    // The matrix comes after the turn, which relies on the untransformed cell. Both change the
    // outline inside FreeType's glyph slot, which the next load overwrites.
    if (!IsIdentity(mat)) {
        for (int i = 0; i < o.n_points; ++i)
            o.points[i] = Transformed(mat, o.points[i].x, o.points[i].y);
        advance = Transformed(mat, advance.x, advance.y);
    }
    OutlineRecords(o, out.outline);
    out.gm = MetricsOf(o, advance);
    if (m_glyphs.size() >= kMaxGlyphs)
        m_glyphs.clear();
    m_glyphs.emplace(std::move(key), out);
    return true;
}

bool Engine::Metrics(const LOGFONTW& lf, TEXTMETRICW& tm)
{
    Size size;
    Face* f = Primary(lf, size);
    if (!f)
        return false;
    const double sy = size.ScaleY(*f), sx = size.ScaleX(*f);
    tm = TEXTMETRICW();
    tm.tmAscent = LONG(std::lround(f->ascent * sy));
    tm.tmDescent = LONG(std::lround(f->descent * sy));
    // Summed from the rounded parts, so height always equals ascent plus descent.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    // The part of the cell beyond the em: a height of 20 at 16 pixels per em leaves 4. It is held
    // at 0 when the em is taller than the cell.
    tm.tmInternalLeading = std::max<LONG>(0, tm.tmHeight - LONG(std::lround(size.ppemY)));
    tm.tmAveCharWidth = LONG(std::lround(f->avgWidth * sx));
    tm.tmMaxCharWidth = LONG(std::lround(f->maxWidth * sx));
    tm.tmWeight = lf.lfWeight > 0 ? lf.lfWeight : FW_NORMAL;
    tm.tmDigitizedAspectX = tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x30FB;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = lf.lfItalic;
    tm.tmUnderlined = lf.lfUnderline;
    tm.tmStruckOut = lf.lfStrikeOut;
    // Outline font with TrueType outlines; bit 0 set means variable pitch.
    tm.tmPitchAndFamily = BYTE(0x06 | (FT_IS_FIXED_WIDTH(f->face) ? 0 : 1));
    tm.tmCharSet = lf.lfCharSet == DEFAULT_CHARSET ? SHIFTJIS_CHARSET : lf.lfCharSet;
    return true;
}

MAT2 IdentityMat()
{
    MAT2 m;
    m.eM11 = m.eM22 = FixedFromRaw(0x10000);
    return m;
}

} // namespace

bool FontTextMetrics(const LOGFONTW& lf, TEXTMETRICW& tm)
{
    Engine& e = Engine::Get();
    std::lock_guard<std::mutex> hold(e.Lock());
    return e.Metrics(lf, tm);
}

bool FontGlyph(const LOGFONTW& lf, UINT ch, TTOutline& outline, GLYPHMETRICS& gm)
{
    Engine& e = Engine::Get();
    std::lock_guard<std::mutex> hold(e.Lock());
    // A local glyph is filled first, so outline and gm keep their values on failure.
    Glyph g;
    if (!e.LoadGlyph(lf, ch, IdentityMat(), g))
        return false;
    outline = std::move(g.outline);
    gm = g.gm;
    return true;
}

DWORD FontGlyphOutline(const LOGFONTW& lf, UINT ch, UINT format, GLYPHMETRICS* gm, DWORD cb, void* buffer,
                       const MAT2* mat)
{
    if (!gm || !mat || (format != GGO_METRICS && format != GGO_NATIVE))
        return GDI_ERROR;
    Engine& e = Engine::Get();
    std::lock_guard<std::mutex> hold(e.Lock());
    Glyph g;
    if (!e.LoadGlyph(lf, ch, *mat, g))
        return GDI_ERROR;
    *gm = g.gm;
    // The metrics are already stored here, so the caller gets them even when the buffer turns out
    // too small.
    if (format == GGO_METRICS)
        return 0;
    const size_t need = TTOutlineSize(g.outline);
    // Keeps the size within a DWORD and distinct from GDI_ERROR.
    if (need > 0xFFFFFFF0u)
        return GDI_ERROR;
    // A call without a buffer asks for the size; the call that follows with one normally finds the
    // glyph in the cache.
    if (cb == 0 || !buffer)
        return DWORD(need);
    if (cb < need)
        return GDI_ERROR;
    WriteTTOutline(g.outline, static_cast<BYTE*>(buffer));
    return DWORD(need);
}

bool FontTextExtent(const LOGFONTW& lf, const wchar_t* text, int n, SIZE& size)
{
    TEXTMETRICW tm;
    if (!FontTextMetrics(lf, tm))
        return false;
    size = SIZE();
    size.cy = tm.tmHeight;
    GLYPHMETRICS gm;
    const MAT2 identity = IdentityMat();
    // Each character takes the lock anew, so this must not be called with it held. Rounded
    // advances are added: three of 10.5 pixels give 33. A character that fails adds nothing, and
    // null text leaves a width of 0.
    for (int i = 0; text && i < n; ++i)
        if (FontGlyphOutline(lf, UINT(text[i]), GGO_METRICS, &gm, 0, nullptr, &identity) != GDI_ERROR)
            size.cx += gm.gmCellIncX;
    return true;
}

std::wstring FontFileName(const LOGFONTW& lf)
{
    Engine& e = Engine::Get();
    std::lock_guard<std::mutex> hold(e.Lock());
    // This is the matched file, which need not have been opened; its face index is not passed on.
    const std::optional<FontFile> f = e.FileOf(lf);
    return f ? Utf8ToWide(f->path) : std::wstring();
}
