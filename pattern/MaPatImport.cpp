// The TVK reader: the text lines of a pattern file into a pattern.
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pattern/MaPat.h"
#include "pattern/MaPatLoadParts.h"
#include "platform/CrtNumbers.h"
#include "system/Dbg.h"
#include "system/Message.h"
#include "system/NumberText.h"

namespace {

// Turns the lines of a pattern text into records and settings of a pattern. A line starting with a
// semicolon selects a mode, and the lines after it are read under that mode until the next such
// line. The import functions all end in MaPat_ImportTextLines, which hands each line to
// MaPatLineImport::Line and then calls Finish once. Finish stores the collected history and
// comment and then settles variables that share their name with a size line, which needs all
// records to be in place.
enum class Mode {
    Unknown, Dropped, Version, Shape, Unit, Name, Cut, Volume, VertexCount,
    Comps, Faces, Vars, SizPs, Mejis, Verts, Edges, History
};

// Header prefixes in the order they are tested (";頂点数" before ";頂点").
const struct {
    const wchar_t* prefix;
    Mode mode;
} kHeaders[] = {
    {L";バージョン", Mode::Version}, {L";形状", Mode::Shape},      {L";単位", Mode::Unit},
    {L";部品名", Mode::Name},        {L";切数", Mode::Cut},        {L";体積", Mode::Volume},
    {L";頂点数", Mode::VertexCount}, {L";Comp", Mode::Comps},      {L";面No", Mode::Faces},
    {L";変数", Mode::Vars},          {L";(寸法線", Mode::SizPs},   {L";(目地)", Mode::Mejis},
    {L";頂点", Mode::Verts},         {L";辺No", Mode::Edges},      {L";History", Mode::History},
};

// Blocks the writer writes anew at every save: read ones are dropped, so a
// file does not grow from load to save.
const wchar_t* const kDroppedHeaders[] = {L";Save Info", L";部品の大きさ"};

// The first matching prefix decides, so a new prefix that begins like a shorter one must stand
// before it. Dropped blocks are tested last, and what matches nothing is Unknown.
Mode HeaderMode(std::wstring_view line)
{
    for (const auto& h : kHeaders)
        if (line.starts_with(h.prefix))
            return h.mode;
    for (const wchar_t* d : kDroppedHeaders)
        if (line.starts_with(d))
            return Mode::Dropped;
    return Mode::Unknown;
}

CString Trimmed(std::wstring_view line)
{
    CString s(line);
    s.TrimRight();
    return s;
}

// The number the line begins with, read from the line alone.
int NumberOf(std::wstring_view line)
{
    // A view carries no terminating zero, so the line is copied first; parsing in place could run
    // on into the text behind it.
    return WinWtoi(std::wstring(line).c_str());
}

// Holds the state between lines: the current mode and the texts that are stored only in Finish. It
// keeps references to the pattern and the load parts, so both must outlive it.
class TvkReader {
public:
    TvkReader(MaPat& pat, const MaPatLoadParts& parts) : m_pat(pat), m_parts(parts) {}

    void Header(std::wstring_view line)
    {
        m_mode = HeaderMode(line);
        // A block of size lines lifts a lower version to 19970920 and leaves a higher one alone.
        // Version data sets the number outright, so a version block read later would replace the
        // lifted one.
        if (m_mode == Mode::SizPs && m_pat.GetVersion() < 19970920)
            m_pat.SetVersion(19970920);
        if (m_mode == Mode::Unknown)
            Unknown(line);
    }
    void Data(std::wstring_view line);
    void Record(std::wstring_view line);
    void Finish()
    {
        m_pat.SetHistory(m_history);
        m_pat.SetComment(m_comment);
    }

private:
    void Unknown(std::wstring_view line)
    {
        // An unknown header and the data lines under it are kept word for word in the comment, so
        // their content is not lost on loading.
        AppendLine(m_comment, line);
        // The debug output is opened at the first unknown line only; a file without such lines
        // creates none.
        if (!m_dbg) {
            m_dbg.emplace();
            m_dbg->m_label = L"ImportText";
        }
        m_dbg->Out(std::wstring(line));
    }

    // Each line gets its own line end, the last one too, so further lines can be appended without
    // a check.
    static void AppendLine(CString& to, std::wstring_view line)
    {
        to.Std().append(line);
        to.Std().append(L"\r\n");
    }

    void Face(std::wstring_view line)
    {
        // Face lines are skipped without a record when the parts do not ask for faces.
        if (m_parts.faces)
            m_pat.AppendFace(std::make_unique<MaFace>(CString(line)));
    }
    void Edge(std::wstring_view line)
    {
        // A handler given in the parts receives the raw line in place of the pattern, which then
        // gets no edge from here. Vert works the same way.
        if (m_parts.edgeLine)
            m_parts.edgeLine(line);
        else
            m_pat.AppendEdge(std::make_unique<MaEdge>(CString(line)));
    }
    void Var(std::wstring_view line)
    {
        auto v = std::make_unique<MaVarS>();
        v->SetLine(line);
        m_pat.AppendVarS(std::move(v));
    }
    void Vert(std::wstring_view line)
    {
        if (m_parts.vertLine)
            m_parts.vertLine(line);
        else
            m_pat.AppendVert(std::make_unique<MaVert>(CString(line)));
    }

    MaPat& m_pat;
    const MaPatLoadParts& m_parts;
    // Starts as Unknown, so data lines before the first header end up in the comment.
    Mode m_mode = Mode::Unknown;
    CString m_history;
    CString m_comment;
    std::optional<Dbg> m_dbg;
};

// Records take their line's only copy.
void TvkReader::Data(std::wstring_view line)
{
    switch (m_mode) {
    case Mode::Unknown: Unknown(line); break;
    case Mode::Dropped: break;
    // The single settings are set anew by each data line of their block, so the last line counts.
    // History lines are collected instead.
    case Mode::Version: m_pat.SetVersion(NumberOf(line)); break;
    case Mode::Shape: m_pat.SetShapeCode(Trimmed(line)); break;
    case Mode::Unit: m_pat.SetUnit(WORD(NumberOf(line))); break;
    case Mode::Name: m_pat.SetPartName(Trimmed(line)); break;
    case Mode::Cut: m_pat.SetCutFormula(Trimmed(line)); break;
    case Mode::Volume: m_pat.SetVolumeFormula(Trimmed(line)); break;
    case Mode::VertexCount: m_pat.SetRefVertexCount(SHORT(NumberOf(line))); break;
    case Mode::Comps:
    case Mode::Faces:
    case Mode::Vars:
    case Mode::SizPs:
    case Mode::Mejis:
    case Mode::Verts:
    case Mode::Edges:
        // With records switched off, these blocks are passed over while settings, history and
        // comment are still read.
        if (m_parts.records)
            Record(line);
        break;
    case Mode::History: AppendLine(m_history, line); break;
    }
}

void TvkReader::Record(std::wstring_view line)
{
    switch (m_mode) {
    case Mode::Comps: m_pat.AppendComp(std::make_unique<MaComp>(CString(line))); break;
    case Mode::Faces: Face(line); break;
    case Mode::Vars: Var(line); break;
    case Mode::SizPs: m_pat.AppendSizP(std::make_unique<MaSizP>(CString(line))); break;
    case Mode::Mejis: m_pat.AppendMeji(std::make_unique<MaMeji>(CString(line))); break;
    case Mode::Verts: Vert(line); break;
    case Mode::Edges: Edge(line); break;
    default: break;
    }
}

// The variables named like a size line (or like one renamed), in table
// order, kept in step with renames.
class VarsByName {
public:
    explicit VarsByName(const MaPat& pat) : m_pat(pat)
    {
        // The "$_" names are collected too, because Finish renames to them and a size line may
        // itself bear such a name. Variables with other names are not indexed, as no size line
        // will ask for them.
        std::unordered_set<std::wstring> names;
        for (int i = 0; i < pat.GetSizPCount(); ++i)
            if (const MaSizP* s = pat.GetSizP(i)) {
                names.insert(s->GetName().Std());
                names.insert(L"$_" + s->GetName().Std());
            }
        // Walking the table upwards leaves each list in ascending order, so its first entry is the
        // first variable of that name.
        for (int i = 0; i < pat.GetVarCount(); ++i)
            if (const MaVarS* v = pat.GetVarS(i); v && names.count(v->GetName().Std()))
                m_byName[v->GetName().Std()].push_back(i);
    }
    // A copy: a rename changes the lists.
    std::vector<int> Of(const CString& name) const
    {
        const auto it = m_byName.find(name.Std());
        return it == m_byName.end() ? std::vector<int>() : it->second;
    }
    // The index i must be listed under the variable's present name, as those returned by Of are;
    // otherwise the erase gets an end iterator. The old list is looked up before SetName changes
    // the key, and lower_bound keeps the new list in table order.
    void Rename(int i, const CString& to)
    {
        MaVarS* v = m_pat.GetVarS(i);
        auto& from = m_byName[v->GetName().Std()];
        from.erase(std::find(from.begin(), from.end(), i));
        auto& list = m_byName[to.Std()];
        list.insert(std::lower_bound(list.begin(), list.end(), i), i);
        v->SetName(to);
    }

private:
    const MaPat& m_pat;
    std::unordered_map<std::wstring, std::vector<int>> m_byName;
};

} // namespace

bool MaPat::ImportText(const CStringArray& lines)
{
    // The views point into the strings of lines, which must stay unchanged until the import
    // returns.
    std::vector<std::wstring_view> views;
    views.reserve(size_t(lines.GetSize()));
    for (const CString& line : lines)
        views.push_back(line.Std());
    return ImportTextLines(views);
}

bool MaPat::ImportTextLines(const std::vector<std::wstring_view>& lines)
{
    return MaPat_ImportTextLines(*this, lines, MaPatLoadParts());
}

struct MaPatLineImport::Reader {
    Reader(MaPat& p, const MaPatLoadParts& parts) : pattern(p), reader(p, parts) {}
    MaPat& pattern;
    TvkReader reader;
    Message progress;
};

MaPatLineImport::MaPatLineImport(MaPat& pattern, const MaPatLoadParts& parts, size_t count)
    : m_reader(std::make_unique<Reader>(pattern, parts))
{
    m_reader->progress.SetTextRange(L"部材データ読み込み中．．．", int(count));
}

// Defaulted here, where Reader is a complete type, since deleting it needs its full definition.
MaPatLineImport::~MaPatLineImport() = default;

void MaPatLineImport::Line(size_t position, std::wstring_view line)
{
    // Empty lines are dropped in every mode, so the history and the comment lose their blank lines
    // as well.
    if (line.empty())
        return;
    // Tested before the mode is looked at, so a semicolon at the start of a line ends any block,
    // even the history.
    if (line[0] == L';') {
        m_reader->reader.Header(line);
        return;
    }
    m_reader->reader.Data(line);
    m_reader->progress.SetPos(int(position));
}

void MaPatLineImport::Finish()
{
    m_reader->reader.Finish();
    // A size line's first variable of its name keeps its value as formula
    // when the formula is only the name; later ones of that name are renamed.
    MaPat& pattern = m_reader->pattern;
    // Built only now, as it needs the names of all size lines and variables read.
    VarsByName byName(pattern);
    for (int i = 0; i < pattern.GetSizPCount(); ++i) {
        const MaSizP* s = pattern.GetSizP(i);
        if (!s)
            continue;
        const std::vector<int> same = byName.Of(s->GetName());
        for (size_t k = 0; k < same.size(); ++k) {
            MaVarS* v = pattern.GetVarS(same[k]);
            if (k == 0) {
                // A formula that is just the variable's own name defines nothing, so the value
                // takes its place. With three variables A and a size line A, the first keeps its
                // name and the other two become "$_A".
                if (v->GetFormula() == v->GetName())
                    v->SetFormula(DoubleToCStr(v->GetValue(), 15));
            } else {
                byName.Rename(same[k], L"$_" + s->GetName());
            }
        }
    }
}

bool MaPat_ImportTextLines(MaPat& pattern, const std::vector<std::wstring_view>& lines, const MaPatLoadParts& parts)
{
    // Empty input fails before the pattern is touched. Otherwise the records are appended to what
    // the pattern already holds.
    if (lines.empty())
        return false;
    MaPatLineImport import(pattern, parts, lines.size());
    for (size_t i = 0; i < lines.size(); ++i)
        import.Line(i, lines[i]);
    import.Finish();
    return true;
}
