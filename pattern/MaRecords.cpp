#include "pattern/MaRecords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <atomic>
#include <mutex>
#include <string_view>

#include "pattern/MaPat.h"
#include "pattern/MaVertLinker.h"
#include "platform/CharClass.h"
#include "platform/CrtNumbers.h"
#include "platform/MsvcFormat.h"
#include "system/DoubleChars.h"
#include "system/EnvKAVO.h"
#include "system/NumberText.h"
#include "system/StrTools.h"
#include "system/StrToolsCS.h"
#include "system/ValueText.h"

namespace {

using Tokens = std::vector<std::wstring>;

// The record tokenizer: blank, CR, LF and comma; quoted runs stay whole.
Tokens SplitRecordLine(const CString& line)
{
    CString trimmed(line);
    trimmed.TrimRight();
    return SplitAny(trimmed.Std(), L" \r\n,");
}

bool Has(const Tokens& t, size_t position) { return t.size() >= position; }
const std::wstring& Tok(const Tokens& t, size_t position) { return t[position - 1]; }
int IntOf(const std::wstring& s) { return WinWtoi(s.c_str()); }
double DoubleOf(const std::wstring& s) { return WinWcstod(s.c_str()); }

void ReadInt(const Tokens& t, size_t position, int& field)
{
    if (Has(t, position))
        field = IntOf(Tok(t, position));
}

void ReadText(const Tokens& t, size_t position, CString& field)
{
    if (Has(t, position))
        field = Tok(t, position);
}

// A number of the file counted from 1, counted from 0; the smallest int
// stays as it is (below every index) instead of overflowing.
int ZeroBased(int n)
{
    return n == INT_MIN ? n : n - 1;
}

CString Quoted(const CString& text, wchar_t quote) { return CString(QuoteText(text.Std(), quote)); }

// The reader run on the token alone (ending in a NUL), as on a token copy.
template <typename Read> auto Terminated(std::wstring_view token, Read read)
{
    wchar_t small[64];
    if (token.size() < std::size(small)) {
        std::copy(token.begin(), token.end(), small);
        small[token.size()] = 0;
        return read(small);
    }
    return read(std::wstring(token).c_str());
}

// Calls add with each token of SplitRecordLine, untrimmed, as a view into
// the line: blank, CR, LF and comma separate; quoted runs stay whole.
// False when the last token is a quote never closed (it runs to the end).
template <typename Add> bool ForEachToken(std::wstring_view line, Add add)
{
    size_t pos = 0;
    bool closed = true;
    for (;;) {
        size_t from = pos;
        if (pos < line.size() && (line[pos] == L'"' || line[pos] == L'\'')) {
            from = line.find(line[pos], pos + 1);
            if (from == std::wstring_view::npos) {
                closed = false;
                break;
            }
            ++from;
        }
        const size_t at = line.find_first_of(L" \r\n,", from);
        if (at == std::wstring_view::npos)
            break;
        add(line.substr(pos, at - pos));
        pos = at + 1;
    }
    if (pos < line.size())
        add(line.substr(pos));
    return closed;
}

std::wstring_view TrimmedRight(std::wstring_view line)
{
    size_t end = line.size();
    while (end > 0 && IsSpaceW(line[end - 1]))
        --end;
    return line.substr(0, end);
}

// A token that is only a sign and up to nine digits is read here (the
// tables hold millions); any other goes through WinWtoi.
int IntOfToken(std::wstring_view token)
{
    const size_t sign = !token.empty() && (token[0] == L'-' || token[0] == L'+') ? 1 : 0;
    const size_t digits = token.size() - sign;
    if (digits == 0 || digits > 9)
        return Terminated(token, WinWtoi);
    int value = 0;
    for (size_t i = sign; i < token.size(); ++i) {
        if (token[i] < L'0' || token[i] > L'9')
            return Terminated(token, WinWtoi);
        value = value * 10 + int(token[i] - L'0');
    }
    return sign && token[0] == L'-' ? -value : value;
}

// Whether the token is a plain decimal number: an optional minus, digits
// with at most one point among or after them, and an optional exponent of
// digits with an optional sign.
bool IsPlainDecimal(std::wstring_view token)
{
    size_t i = !token.empty() && token[0] == L'-' ? 1 : 0;
    const auto digits = [&token, &i] {
        const size_t from = i;
        while (i < token.size() && token[i] >= L'0' && token[i] <= L'9')
            ++i;
        return i - from;
    };
    size_t mantissa = digits();
    if (i < token.size() && token[i] == L'.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0)
        return false;
    if (i < token.size() && (token[i] == L'e' || token[i] == L'E')) {
        ++i;
        if (i < token.size() && (token[i] == L'+' || token[i] == L'-'))
            ++i;
        if (digits() == 0)
            return false;
    }
    return i == token.size();
}

// WinWcstod of the token alone. A plain decimal token is read by
// std::from_chars, which rounds as wcstod does: the tables hold millions of
// numbers. Any other token, and one whose value lies beyond the doubles'
// normal range, goes through WinWcstod.
double DoubleOfToken(std::wstring_view token)
{
    char text[64];
    if (token.size() < sizeof text && IsPlainDecimal(token)) {
        std::copy(token.begin(), token.end(), text);
        double value = 0;
        const auto [end, error] = std::from_chars(text, text + token.size(), value);
        if (error == std::errc() && end == text + token.size() && (value == 0 || std::fabs(value) >= DBL_MIN))
            return value;
    }
    return Terminated(token, [](const wchar_t* s) { return WinWcstod(s); });
}

// The tokens of SplitRecordLine as views into the line, without a copy
// each: the tables are read whole by every load and clean-up step. Only the
// first kKept tokens are kept; all of them are counted.
class LineFields {
public:
    static constexpr size_t kKept = 8;

    explicit LineFields(std::wstring_view line)
    {
        m_openQuote = !ForEachToken(TrimmedRight(line), [this](std::wstring_view token) { Add(token); });
    }

    size_t Count() const { return m_count; }
    // Whether the last token is a quote never closed (it runs to the end).
    bool EndsInOpenQuote() const { return m_openQuote; }
    bool Has(size_t position) const { return m_count >= position; }
    std::wstring_view Tok(size_t position) const { return m_tokens[position - 1]; }
    int Int(size_t position) const { return IntOfToken(Tok(position)); }
    double Double(size_t position) const { return DoubleOfToken(Tok(position)); }
    void ReadInt(size_t position, int& field) const
    {
        if (Has(position))
            field = Int(position);
    }
    void ReadText(size_t position, CString& field) const
    {
        if (Has(position))
            field.Std().assign(Tok(position));
    }
    void ReadText(size_t position, RecordText& field) const
    {
        if (Has(position))
            field.Assign(Tok(position));
    }

private:
    void Add(std::wstring_view token)
    {
        if (m_count < kKept)
            m_tokens[m_count] = token;
        ++m_count;
    }

    std::array<std::wstring_view, kKept> m_tokens;
    size_t m_count = 0;
    bool m_openQuote = false;
};

// Every number n of the tokens with n - 1 >= 0, as n - 1.
void AppendIndexTokens(std::wstring_view text, CDWordArray& out)
{
    ForEachToken(text, [&out](std::wstring_view token) {
        const int n = IntOfToken(token);
        if (n >= 1)
            out.Add(DWORD(n - 1));
    });
}

// The token without the quotes around it (as Unquote takes them).
std::wstring_view Unquoted(std::wstring_view token)
{
    if (token.size() >= 2 && token.front() == token.back() && (token.front() == L'"' || token.front() == L'\''))
        token = token.substr(1, token.size() - 2);
    return token;
}

// index + 1 of each entry, separated by blanks (an index wraps as an int).
template <typename List> void AppendNumberList(std::wstring& out, const List& list)
{
    for (INT_PTR i = 0; i < list.GetSize(); ++i) {
        if (i > 0)
            out += L' ';
        AppendInt(out, int(unsigned(list[i]) + 1u));
    }
}

CString NumberList(const CDWordArray& list)
{
    std::wstring out;
    AppendNumberList(out, list);
    return CString(std::move(out));
}

void AppendNumber15(std::wstring& out, double value) { AppendDoubleText(out, value, 15); }

CString Number15(double value)
{
    std::wstring s;
    AppendNumber15(s, value);
    return CString(std::move(s));
}

// The face editing switches: "FaceEdit" read at the first construction and
// every 10000th after it, with the last value as default.
std::atomic<unsigned> g_faceConstructions{0};
std::atomic<int> g_faceEdit{0};

int FaceEditSwitch()
{
    const unsigned n = g_faceConstructions.fetch_add(1, std::memory_order_relaxed);
    if (n % 10000 == 0)
        g_faceEdit.store(EnvKAVO_GetInt(L"Debug\\MaPat", L"FaceEdit", g_faceEdit.load()));
    return g_faceEdit.load();
}

std::atomic<unsigned> g_varNameGeneration{0};

} // namespace

void ResetFaceEditSwitch()
{
    g_faceConstructions.store(0, std::memory_order_relaxed);
}

// --- MaComp --------------------------------------------------------------------

MaComp::MaComp(CString line) : TextLine(std::move(line))
{
    const Tokens t = SplitRecordLine(TextLine);
    ReadInt(t, 1, CompNo);
    ReadText(t, 2, Name);
    ReadInt(t, 3, Color);
    ReadInt(t, 4, Style);
    ReadInt(t, 5, Type);
    ReadInt(t, 6, ParaC1);
    ReadText(t, 7, ParaS1);
    Name = Unquote(Name.Std());
    ParaS1 = Unquote(ParaS1.Std());
}

MaComp& MaComp::CopyFrom(const MaComp& o)
{
    TextLine = o.TextLine;
    CompNo = o.CompNo;
    Color = o.Color;
    Name = o.Name;
    Style = o.Style;
    Type = o.Type;
    ParaC1 = o.ParaC1;
    ParaS1 = o.ParaS1;
    return *this;
}

int MaComp::MakeText()
{
    CString s;
    s.Format(L"%d %s %d %d %d %d %s", CompNo, Quoted(Name, L'\'').GetString(), Color, Style, Type, ParaC1,
             Quoted(ParaS1, L'\'').GetString());
    return SetText(s);
}

// --- MaFace --------------------------------------------------------------------

MaFace::MaFace(CString line)
{
    // Numbers, then either one quoted vertex list and the component or the
    // bare vertex numbers up to the end.
    size_t position = 0;
    bool quoted = false;
    CDWordArray vertices;
    ForEachToken(TrimmedRight(line.Std()), [&](std::wstring_view token) {
        ++position;
        if (position == 1)
            No = IntOfToken(token);
        else if (position == 2)
            ArcNo = IntOfToken(token);
        else if (position == 3)
            JointFlag = IntOfToken(token);
        else if (position == 4 && !token.empty() && token.front() == L'"' && token.back() == L'"') {
            quoted = true;
            if (token.size() >= 2)
                token = token.substr(1, token.size() - 2);
            AppendIndexTokens(token, vertices);
        } else if (!quoted) {
            const int n = IntOfToken(token);
            if (n >= 1)
                vertices.Add(DWORD(n - 1));
        } else if (position == 5) {
            Comp = IntOfToken(token);
        }
    });
    TextLine.Assign(line.Std());
    if (FaceEditSwitch() != 0)
        ApplyEditSwitches(vertices);
    Vertices.Assign(vertices);
}

void MaFace::ApplyEditSwitches(CDWordArray& vertices)
{
    const INT_PTR n = vertices.GetSize();
    if (EnvKAVO_GetInt(L"Debug\\MaPat", L"FaceLastSet", 0) != 0 && n > 0 && vertices[0] != vertices[n - 1])
        vertices.Add(vertices[0]);
    if (EnvKAVO_GetInt(L"Debug\\MaPat", L"FaceInverse", 0) != 0) {
        std::reverse(vertices.GetData(), vertices.GetData() + vertices.GetSize());
        const INT_PTR m = vertices.GetSize();
        // A closed ring stays closed: rotate by one and repeat the new first.
        if (m > 1 && vertices[0] == vertices[m - 1]) {
            for (INT_PTR i = 0; i + 1 < m; ++i)
                vertices[i] = vertices[i + 1];
            vertices[m - 1] = vertices[0];
        }
    }
}

MaFace& MaFace::CopyFrom(const MaFace& o)
{
    TextLine = o.TextLine;
    LineBare = o.LineBare;
    No = o.No;
    Comp = o.Comp;
    ArcNo = o.ArcNo;
    JointFlag = o.JointFlag;
    Vertices = o.Vertices;
    return *this;
}

int MaFace::GetVertex(int i) const
{
    return i >= 0 && i < Vertices.GetSize() ? int(Vertices[i]) : -1;
}

int MaFace::SetVertices(const CDWordArray& vertices)
{
    KeepLine();
    Vertices.Assign(vertices);
    return 1;
}

int MaFace::SetVertices(const FaceCorners& vertices)
{
    KeepLine();
    Vertices = vertices;
    return 1;
}

int MaFace::MakeText()
{
    return MakeTextFor(GetPatSaveVersion());
}

int MaFace::MakeTextFor(int saveVersion)
{
    TextLine.MarkMade();
    LineBare = saveVersion == 19970920;
    return 1;
}

std::wstring MaFace::MadeLine() const
{
    // Without a format: a save of a large model makes every face line.
    std::wstring s;
    for (int field : {No, ArcNo, JointFlag}) {
        AppendInt(s, field);
        s += L' ';
    }
    if (!LineBare)
        s += L'"';
    AppendNumberList(s, Vertices);
    if (!LineBare) {
        s += L"\",";
        AppendInt(s, Comp);
    }
    return s;
}

int MaFace::ReverseVertices()
{
    KeepLine();
    std::reverse(Vertices.GetData(), Vertices.GetData() + Vertices.GetSize());
    return 1;
}

// --- MaVarS --------------------------------------------------------------------

MaVarS::MaVarS(CString line)
{
    SetLine(line.Std());
}

int MaVarS::SetLine(std::wstring_view line)
{
    ReadFields(line);
    TextLine.Assign(line);
    return 1;
}

void MaVarS::ReadFields(std::wstring_view line)
{
    const LineFields t(line);
    No = t.Has(1) ? ZeroBased(t.Int(1)) : -1;
    Name.Assign(t.Has(2) ? t.Tok(2) : std::wstring_view());
    Value = t.Has(3) ? t.Double(3) : 0;
    Direction = -1;
    if (t.Has(4)) {
        Direction = t.Int(4);
        if (Direction == 0 && !t.Tok(4).empty())
            Direction = int(t.Tok(4)[0]);
    }
    Formula.Assign(Unquoted(t.Has(5) ? t.Tok(5) : std::wstring_view()));
    Description.Assign(Unquoted(t.Has(6) ? t.Tok(6) : std::wstring_view()));
    Note.Clear();
}

int MaVarS::RereadText()
{
    TextLine.Read([this](std::wstring_view line) { ReadFields(line); });
    return 1;
}

MaVarS& MaVarS::CopyFrom(const MaVarS& o)
{
    TextLine = o.TextLine;
    No = o.No;
    Name = o.Name;
    NameChanged();
    Value = o.Value;
    Direction = o.Direction;
    Formula = o.Formula;
    Description = o.Description;
    return *this;
}

unsigned MaVarS::NameGeneration()
{
    return g_varNameGeneration.load(std::memory_order_acquire);
}

void MaVarS::NameChanged()
{
    g_varNameGeneration.fetch_add(1, std::memory_order_acq_rel);
}

int MaVarS::SetName(const CString& name)
{
    Name.Assign(name.Std());
    NameChanged();
    return 1;
}

int MaVarS::SetFormula(const CString& formula)
{
    if (Description.IsEmpty())
        Description = Formula;
    Formula.Assign(formula.Std());
    Note.Clear();
    return 1;
}

CString MaVarS::GetLabel() const
{
    return IsSizeVar() ? Name.Get() : Formula.Get();
}

int MaVarS::LineVersion() const
{
    // The pieces of the line with CR LF appended, less one: the CR LF gives
    // an empty piece of its own (a trailing comma one more), unless an open
    // quote runs over it. So four fields are the 19970620 line, five (the
    // 1997 layout) 19970720 and six (with the description) 20051020.
    const int n = TextLine.Read([](std::wstring_view text) {
        const LineFields fields(text);
        const std::wstring_view line = TrimmedRight(text);
        int count = int(fields.Count());
        if (fields.EndsInOpenQuote())
            --count;
        else if (!line.empty() && line.back() == L',')
            ++count;
        return count;
    });
    if (n >= 6)
        return 20051020;
    if (n == 5)
        return 19970720;
    if (n == 4)
        return 19970620;
    return 0;
}

int MaVarS::NameNumber() const
{
    return Name.Read([](std::wstring_view name) { return WinWtoi(name.data() + 1); });
}

bool MaVarS::IsNamed() const { return !Name.IsEmpty() && Name.At(0) != L'$'; }
// Prefix tests in place: the sort and the clean-up ask every variable.
bool MaVarS::IsInputSize() const { return Name.StartsWith(L"$@"); }
bool MaVarS::IsUnderscored() const { return Name.StartsWith(L"_"); }

bool MaVarS::IsNonLength() const
{
    static const wchar_t* const kPrefixes[] = {L"T", L"N", L"I", L"K", L"@VT", L"@VN", L"@VI", L"@VF", L"@VK"};
    return std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                       [this](const wchar_t* p) { return Name.StartsWith(p); });
}

int MaVarS::MakeText()
{
    return MakeTextFor(GetPatSaveVersion());
}

int MaVarS::MakeTextFor(int base)
{
    // Built in a buffer kept by the thread: the clean-up steps remake every
    // line of the table, and the line's own buffer takes the copy.
    thread_local CString line;
    std::wstring& s = line.Std();
    s.clear();
    // The name as "%s" writes it: up to a NUL.
    AppendInt(s, No + 1);
    s += L' ';
    Name.Read([&s](std::wstring_view name) { s += std::wstring_view(name.data()); });
    s += L' ';
    AppendNumber15(s, Value);
    s += L' ';
    AppendInt(s, Direction);
    s += L' ';
    Formula.Read([&s, base](std::wstring_view formula) {
        while (!formula.empty() && IsSpaceW(formula.back()))
            formula.remove_suffix(1);
        while (!formula.empty() && IsSpaceW(formula.front()))
            formula.remove_prefix(1);
        const bool blank = formula.find_first_not_of(L' ') == std::wstring_view::npos;
        // The formula without its blanks, "0" when nothing is left; in
        // quotes unless the version writes it bare (a comma or TAB asks for
        // double quotes in the 20052000 layout).
        const bool spaced = formula.find_first_of(L",\t") != std::wstring_view::npos;
        const bool quote = base != 19970920 && (base == 20052000 ? spaced : base != 20051020);
        const wchar_t mark = base == 20052000 ? L'"' : L'\'';
        if (quote)
            s += mark;
        if (blank)
            s += L'0';
        for (wchar_t c : formula)
            if (c != L' ')
                s += c;
        if (quote)
            s += mark;
    });
    if (base != 19970920) {
        s += L" \"";
        Description.Read([&s](std::wstring_view text) { s += text; });
        s += L'"';
    }
    TextLine.Assign(s);
    return 1;
}

// --- MaSizP --------------------------------------------------------------------

MaSizP::MaSizP(CString line) : TextLine(std::move(line))
{
    const Tokens t = SplitRecordLine(TextLine);
    if (Has(t, 1))
        No = ZeroBased(IntOf(Tok(t, 1)));
    if (Has(t, 2))
        Name = CString(Tok(t, 2)).Mid(1);
    if (Has(t, 3))
        Value = DoubleOf(Tok(t, 3));
    ReadInt(t, 4, Direction);
    for (size_t i = 0; i < 6; ++i)
        ReadText(t, 5 + i, Refs[i]);
}

MaSizP& MaSizP::CopyFrom(const MaSizP& o)
{
    TextLine = o.TextLine;
    No = o.No;
    Name = o.Name;
    Value = o.Value;
    Direction = o.Direction;
    for (int i = 0; i < 6; ++i)
        Refs[i] = o.Refs[i];
    StartRef = o.StartRef;
    EndRef = o.EndRef;
    StartPoint = o.StartPoint;
    EndPoint = o.EndPoint;
    return *this;
}

int MaSizP::MakeText()
{
    CString s;
    s.Format(L"%d $%s %s %d %s %s %s %s %s %s", No + 1, Name.GetString(), Number15(Value).GetString(), Direction,
             Refs[0].GetString(), Refs[1].GetString(), Refs[2].GetString(), Refs[3].GetString(),
             Refs[4].GetString(), Refs[5].GetString());
    return SetText(s);
}

int MaSizP::LinkByNumber(const MaVarSArray& vars)
{
    int index[6];
    for (int i = 0; i < 6; ++i)
        index[i] = std::max(0, ZeroBased(IntOf(Refs[i].Std())));
    StartRef = Vector3<int>{index[0], index[1], index[2]};
    EndRef = Vector3<int>{index[3], index[4], index[5]};
    double* coords[6] = {&StartPoint.x, &StartPoint.y, &StartPoint.z, &EndPoint.x, &EndPoint.y, &EndPoint.z};
    for (int i = 0; i < 6; ++i)
        if (size_t(index[i]) < vars.size() && vars[size_t(index[i])])
            *coords[i] = vars[size_t(index[i])]->GetValue();
    return 1;
}

// --- MaMeji --------------------------------------------------------------------

MaMeji::MaMeji(CString line) : TextLine(std::move(line))
{
    const Tokens t = SplitRecordLine(TextLine);
    if (Has(t, 1))
        No = ZeroBased(IntOf(Tok(t, 1)));
    if (Has(t, 2) && Tok(t, 2).size() > 1)
        Name = Tok(t, 2).substr(1);
    ReadInt(t, 4, Direction);
    if (Has(t, 5)) {
        // Empty and non-positive entries are skipped, as in a face list.
        AppendIndexTokens(Unquote(Tok(t, 5)), Faces);
        if (!Faces.IsEmpty())
            LastFace = int(Faces[Faces.GetSize() - 1]);
    }
}

MaMeji& MaMeji::CopyFrom(const MaMeji& o)
{
    TextLine = o.TextLine;
    No = o.No;
    Name = o.Name;
    Direction = o.Direction;
    LastFace = o.LastFace;
    Faces.Copy(o.Faces);
    return *this;
}

int MaMeji::GetFace(int i) const
{
    return i >= 0 && i < Faces.GetSize() ? int(Faces[i]) : -1;
}

int MaMeji::SetFace(int i, int face)
{
    if (i < 0)
        return 1;
    Faces.SetAtGrow(i, DWORD(face));
    return 1;
}

int MaMeji::MakeText()
{
    const CString faces = Faces.GetSize() <= 1 ? CString(std::to_wstring(LastFace + 1)) : Quoted(NumberList(Faces), L'"');
    CString s;
    s.Format(L"%d $%s %d %d %s", No + 1, Name.GetString(), 0, Direction, faces.GetString());
    return SetText(s);
}

// --- MaVert --------------------------------------------------------------------

MaVert::MaVert(CString line) : TextLine(line.Std())
{
    const LineFields t(line.Std());
    t.ReadInt(1, No);
    t.ReadText(2, RefX);
    t.ReadText(3, RefY);
    t.ReadText(4, RefZ);
    t.ReadInt(5, Comp);
    t.ReadInt(6, Sharp);
}

bool MaVert::PlainRefs(std::wstring_view line, Vector3<int>& numbers)
{
    const LineFields t(line);
    int* const number[3] = {&numbers.x, &numbers.y, &numbers.z};
    for (size_t i = 0; i < 3; ++i) {
        if (!t.Has(2 + i))
            return false;
        const std::wstring_view token = t.Tok(2 + i);
        // The decimal text of a number of up to nine digits, as AppendInt writes it.
        const size_t sign = !token.empty() && token[0] == L'-' ? 1 : 0;
        const size_t digits = token.size() - sign;
        if (digits == 0 || digits > 9 || (token[sign] == L'0' && (digits > 1 || sign)))
            return false;
        if (std::any_of(token.begin() + sign, token.end(), [](wchar_t c) { return c < L'0' || c > L'9'; }))
            return false;
        *number[i] = IntOfToken(token);
    }
    return true;
}

MaVert& MaVert::CopyFrom(const MaVert& o)
{
    TextLine = o.TextLine;
    No = o.No;
    Comp = o.Comp;
    Sharp = o.Sharp;
    RefX = o.RefX;
    RefY = o.RefY;
    RefZ = o.RefZ;
    Index = o.Index;
    Position = o.Position;
    return *this;
}

int MaVert::SetRefs(CString x, CString y, CString z)
{
    RefX.Assign(x.Std());
    RefY.Assign(y.Std());
    RefZ.Assign(z.Std());
    return 1;
}

int MaVert::MakeText()
{
    TextLine.MarkMade();
    return 1;
}

std::wstring MaVert::MadeLine() const
{
    // Without a format: a save makes every vertex line.
    std::wstring s;
    for (int field : {No, Index.x + 1, Index.y + 1, Index.z + 1, Comp, Sharp}) {
        if (!s.empty())
            s += L' ';
        AppendInt(s, field);
    }
    return s;
}

int MaVert::SetIndices(const Vector3<int>& index)
{
    if (index.x != Index.x || index.y != Index.y || index.z != Index.z)
        KeepLine();
    Index = index;
    return 1;
}

namespace {

// One reference resolved by name: "0" is none with coordinate 0.
template <typename Lookup>
void LinkOneName(const MaVarSArray& vars, const RecordText& ref, Lookup lookup, int& index, double& coord)
{
    if (ref.Read([](std::wstring_view text) { return text == L"0"; })) {
        index = -1;
        coord = 0;
        return;
    }
    index = lookup(ref.Get().Std());
    if (index >= 0)
        coord = vars[size_t(index)]->GetValue();
}

// One reference resolved by number from 1: outside the table it is none.
void LinkOneNumber(const MaVarSArray& vars, int n, int& index, double& coord)
{
    index = n >= 1 && size_t(n) <= vars.size() ? n - 1 : -1;
    if (index >= 0 && vars[size_t(index)])
        coord = vars[size_t(index)]->GetValue();
}

// The same for the reference's text read as a number.
void LinkOneNumber(const MaVarSArray& vars, const RecordText& ref, int& index, double& coord)
{
    // The view ends in a NUL.
    LinkOneNumber(vars, ref.Read([](std::wstring_view text) { return WinWtoi(text.data()); }), index, coord);
}

} // namespace

VarNameIndex::VarNameIndex(const MaVarSArray& vars, bool plainOnly)
{
    m_first.reserve(vars.size());
    for (size_t i = 0; i < vars.size(); ++i) {
        const MaVarS* v = vars[i].get();
        if (!v) {
            if (plainOnly)
                break;
            continue;
        }
        if (!plainOnly || v->IsPlainName())
            m_first.emplace(std::move(v->GetName().Std()), int(i));
    }
}

int VarNameIndex::Find(const std::wstring& name) const
{
    const auto it = m_first.find(name);
    return it == m_first.end() ? -1 : it->second;
}

bool MaVert::FindVarByName(const MaVarSArray& vars, const CString& name, double& value, int& position)
{
    for (size_t i = 0; i < vars.size(); ++i) {
        if (vars[i] && vars[i]->NameText().Equals(name.Std())) {
            value = vars[i]->GetValue();
            position = int(i);
            return true;
        }
    }
    position = -1;
    return false;
}

int MaVert::LinkByName(const MaVarSArray& vars)
{
    const auto scan = [&vars](const std::wstring& name) {
        double value = 0;
        int position = -1;
        FindVarByName(vars, CString(name), value, position);
        return position;
    };
    Vector3<int> linked = Index;
    LinkOneName(vars, RefX, scan, linked.x, Position.x);
    LinkOneName(vars, RefY, scan, linked.y, Position.y);
    LinkOneName(vars, RefZ, scan, linked.z, Position.z);
    return MaVert::SetIndices(linked);
}

int MaVert::LinkByName(const MaVarSArray& vars, const VarNameIndex& index)
{
    const auto find = [&index](const std::wstring& name) { return index.Find(name); };
    Vector3<int> linked = Index;
    LinkOneName(vars, RefX, find, linked.x, Position.x);
    LinkOneName(vars, RefY, find, linked.y, Position.y);
    LinkOneName(vars, RefZ, find, linked.z, Position.z);
    return MaVert::SetIndices(linked);
}

int MaVert::LinkByNumber(const MaVarSArray& vars)
{
    Vector3<int> linked = Index;
    LinkOneNumber(vars, RefX, linked.x, Position.x);
    LinkOneNumber(vars, RefY, linked.y, Position.y);
    LinkOneNumber(vars, RefZ, linked.z, Position.z);
    return MaVert::SetIndices(linked);
}

MaVertLinker::MaVertLinker(int version, const MaVarSArray& vars) : m_version(version), m_vars(vars)
{
    if (version == 19970620)
        m_names = std::make_unique<VarNameIndex>(vars, false);
}

void MaVertLinker::LinkNumbers(const Vector3<int>& numbers, P3& position, Vector3<int>& indices) const
{
    position = P3();
    indices = Vector3<int>();
    LinkOneNumber(m_vars, numbers.x, indices.x, position.x);
    LinkOneNumber(m_vars, numbers.y, indices.y, position.y);
    LinkOneNumber(m_vars, numbers.z, indices.z, position.z);
}

void MaVertLinker::Link(MaVert& v) const
{
    if (m_version == 0)
        return;
    if (m_names)
        v.LinkByName(m_vars, *m_names);
    else
        v.LinkByNumber(m_vars);
}

// --- MaEdge --------------------------------------------------------------------

char MaEdge::CharOfFlag(int flag)
{
    static const char kChars[] = {'N', 'h', 'w', 'e'};
    return flag >= 0 && flag <= 3 ? kChars[flag] : static_cast<char>(flag);
}

int MaEdge::FlagOfChar(char c)
{
    switch (c) {
    case 'N': return 0;
    case 'h': return 1;
    case 'w': return 2;
    case 'e': return 3;
    default: return c;
    }
}

namespace {

// The ends (from 0) and the display flag of an edge line's fields; a
// missing field leaves its value.
void ReadEdgeEnds(const LineFields& t, int& start, int& end, int& flag)
{
    if (t.Has(2))
        start = ZeroBased(t.Int(2));
    if (t.Has(3))
        end = ZeroBased(t.Int(3));
    t.ReadInt(4, flag);
}

} // namespace

MaEdge::LineEnds MaEdge::ReadLineEnds(std::wstring_view line)
{
    int start = -1, end = -1, flag = -1;
    ReadEdgeEnds(LineFields(line), start, end, flag);
    return {start, end, CharOfFlag(flag)};
}

MaEdge::MaEdge(CString line) : TextLine(line.Std())
{
    const LineFields t(line.Std());
    t.ReadInt(1, No);
    ReadEdgeEnds(t, Start, End, DispFlag);
    t.ReadInt(5, LeftFace);
    t.ReadInt(6, RightFace);
    t.ReadInt(7, Comp);
    t.ReadInt(8, Sharp);
    DispChar = CharOfFlag(DispFlag);
}

MaEdge& MaEdge::CopyFrom(const MaEdge& o)
{
    TextLine = o.TextLine;
    No = o.No;
    Comp = o.Comp;
    Sharp = o.Sharp;
    Start = o.Start;
    End = o.End;
    DispFlag = o.DispFlag;
    DispChar = o.DispChar;
    LeftFace = o.LeftFace;
    RightFace = o.RightFace;
    return *this;
}

int MaEdge::MakeText()
{
    DispFlag = FlagOfChar(DispChar);
    TextLine.MarkMade();
    return 1;
}

std::wstring MaEdge::MadeLine() const
{
    std::wstring s;
    for (int field : {No, Start + 1, End + 1, DispFlag, LeftFace, RightFace, Comp, Sharp}) {
        if (!s.empty())
            s += L' ';
        AppendInt(s, field);
    }
    return s;
}

