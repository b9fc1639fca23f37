// Path data of SVG input: lines, circular arcs and the control polygons of
// cubic segments, read token by token through a cursor over the value.
#include <algorithm>
#include <cmath>
#include <deque>
#include <string>

#include "draw2d/SvgTokens.h"
#include "geometry/LineCircle.h"
#include "parts/P_A_SVG.h"
#include "platform/CharClass.h"

namespace {

// Ten tokens "m" after the data: a segment's missing numbers read 0.
constexpr int kGuardTokens = 10;
const wchar_t kGuard[] = L"m m m m m m m m m m ";

struct PathToken {
    bool command = false;
    wchar_t letter = 0; // lower case
    bool upper = false;
    double number = 0;  // 0 for a command
    int integer = 0;
};

PathToken Decode(const std::wstring& text)
{
    PathToken t;
    if (!text.empty() && IsAlphaW(text[0])) {
        t.command = true;
        t.upper = IsUpperW(text[0]);
        t.letter = text[0] >= L'A' && text[0] <= L'Z' ? wchar_t(text[0] - L'A' + L'a') : text[0];
        return t;
    }
    t.number = SvgReadNumber(text);
    t.integer = SvgReadInt(text);
    return t;
}

// The tokens from index i on, decoded as the reading reaches them: only the
// window of the next few tokens is held.
class TokenWindow {
public:
    explicit TokenWindow(const std::wstring& d) : m_cursor(d, kGuard, true), m_count(m_cursor.Count()) {}
    size_t Count() const { return m_count; }
    const PathToken& At(size_t j)
    {
        while (m_first + m_window.size() <= j) {
            m_cursor.Next(&m_text);
            m_window.push_back(Decode(m_text));
        }
        return m_window[j - m_first];
    }
    void DropBefore(size_t i)
    {
        while (m_first < i && !m_window.empty()) {
            m_window.pop_front();
            ++m_first;
        }
    }

private:
    SvgTokenCursor m_cursor;
    size_t m_count;
    std::deque<PathToken> m_window;
    size_t m_first = 0;
    std::wstring m_text;
};

// Sums of huge finite numbers can overflow: such a coordinate reads 0, as
// a number beyond the double range does.
double Finite(double v)
{
    return std::isfinite(v) ? v : 0;
}

P3 At(const P2& p)
{
    return P3(Finite(p.x), Finite(p.y), 0);
}

// Ends a diameter apart (within the geometry tolerance, relative above a
// radius of 1): the circles about them touch, which the crossing search
// counts as no crossing.
bool IsHalfCircle(const P2& a, const P2& b, double r)
{
    return r > 0 && std::fabs(a.Distance(b) - 2 * r) <= 1e-7 * std::max(1.0, r);
}

class PathReader {
public:
    PathReader(Parts1& part, const std::wstring& d) : m_part(part), m_tokens(d) {}
    void Run();

private:
    double Num(size_t j) { return m_tokens.At(m_i + j).number; }
    // The point (x, y) of tokens j, j + 1, relative to the current point
    // unless absolute.
    P2 Target(double x, double y) const { return m_absolute ? P2(x, y) : P2(m_cur.x + x, m_cur.y + y); }
    void Command(const PathToken& t);
    void Segment();
    void Line(const P2& end);
    void Cubic();
    void Arc();

    Parts1& m_part;
    TokenWindow m_tokens;
    size_t m_i = 0;
    P2 m_cur{0, 0};
    P2 m_start{0, 0};
    bool m_startPending = true;
    wchar_t m_command = 0;
    bool m_absolute = false;
};

void PathReader::Run()
{
    while (m_i + kGuardTokens < m_tokens.Count()) {
        m_tokens.DropBefore(m_i);
        const PathToken t = m_tokens.At(m_i);
        if (t.command)
            Command(t);
        else
            Segment();
    }
}

void PathReader::Command(const PathToken& t)
{
    m_absolute = t.upper;
    m_command = t.letter;
    if (m_command == L'z') {
        m_part.AddLine(At(m_cur), At(m_start));
        m_startPending = true;
        m_cur = m_start;
        m_i += 1;
    } else if (m_command == L'm') {
        m_cur = Target(Num(1), Num(2));
        if (m_startPending) {
            m_start = m_cur;
            m_startPending = false;
        }
        m_i += 3;
    } else {
        m_i += 1;
    }
}

void PathReader::Segment()
{
    switch (m_command) {
    case L'l':
    case L'm':
        Line(Target(Num(0), Num(1)));
        m_i += 2;
        break;
    case L'h':
        Line(m_absolute ? P2(Num(0), m_cur.y) : P2(m_cur.x + Num(0), m_cur.y));
        m_i += 1;
        break;
    case L'v':
        Line(m_absolute ? P2(m_cur.x, Num(0)) : P2(m_cur.x, m_cur.y + Num(0)));
        m_i += 1;
        break;
    case L'c':
        Cubic();
        m_i += 6;
        break;
    case L'a':
        Arc();
        m_i += 7;
        break;
    default:
        m_i += 1;
        break;
    }
}

void PathReader::Line(const P2& end)
{
    m_part.AddLine(At(m_cur), At(end));
    m_cur = end;
}

// The control polygon, in face list 1 and in face list 0.
void PathReader::Cubic()
{
    const P2 c1 = Target(Num(0), Num(1)), c2 = Target(Num(2), Num(3)), end = Target(Num(4), Num(5));
    P3A polygon;
    for (const P2& p : {m_cur, c1, c2, end})
        polygon.Add(At(p));
    m_part.AddFace1(polygon, 0);
    m_part.AddFace0(polygon, 0);
    m_cur = end;
}

// Circular arcs only: unequal radii give a line, ends farther apart than
// the diameter (or equal) give nothing.
void PathReader::Arc()
{
    const double rx = Num(0), ry = Num(1);
    const bool large = m_tokens.At(m_i + 3).integer != 0;
    const bool sweep = m_tokens.At(m_i + 4).integer != 0;
    const P2 end = Target(Num(5), Num(6));
    if (rx != ry) {
        Line(end);
        return;
    }
    P2 first, second;
    bool found = CircleCross2D(m_cur, rx, end, rx, &first, &second);
    if (!found && IsHalfCircle(m_cur, end, rx)) {
        // The two circles touch: a half circle about the middle.
        first = second = P2((m_cur.x + end.x) / 2, (m_cur.y + end.y) / 2);
        found = true;
    }
    if (found) {
        const double d = (m_cur.Angle(first) - m_cur.Angle(end)) * 180 / 3.141592653589793;
        const P2 a = d < 0 ? first : second;
        const P2 b = d < 0 ? second : first;
        const P2 centre = large == sweep ? a : b;
        const P2 from = sweep ? end : m_cur;
        const P2 to = sweep ? m_cur : end;
        m_part.AddArc(At(centre), rx, 0, At(from), At(to));
    }
    m_cur = end;
}

} // namespace

void SVG_ReadPathData(Parts1& part, const std::wstring& d)
{
    PathReader(part, d).Run();
}

int SVG_PathToParts(SvgPartSink& sink, const Xml_E& e, const MetricPBH& pen)
{
    Parts1 part;
    part.MetricPBH::CopyFrom(pen);
    for (const Xml_Attribute& a : e.Attributes()) {
        if (a.Name() == L"d")
            SVG_ReadPathData(part, a.Value());
    }
    if (part.GetVertexCount() > 0)
        sink.Add(std::move(part));
    return 1;
}
