// The part container: construction, copies, RemoveAll and the display copy.
#include "parts/Parts.h"

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/CrtNumbers.h"

// Copy and MoveFrom empty the target with RemoveAll before taking over the other part's lists,
// switches and display state, while the copy constructor fills a fresh part through CopyContents
// alone. Rarely used lists and the view state sit in two blocks that the non-const Extra() and
// View() make on first use; const reads of an absent block get an empty one shared within the
// thread. Display copies form an owned chain, so copying or deleting a part does the same to those
// below it. DateTextToNumber stands apart and touches no part.
Parts::Parts()
{
    m_vertexFlags.SetSize(0, 50);
}

Parts::Parts(const Parts& other) : CObject(other)
{
    CopyContents(other);
}

Parts& Parts::operator=(const Parts& other)
{
    Copy(other);
    return *this;
}

Parts::~Parts() { RemoveAll(); }

bool Parts::Copy(const Parts& other)
{
    // RemoveAll below would empty the source as well, so a part copied onto itself has to leave
    // here.
    if (this == &other)
        return true;
    // This runs before anything is read from other, so other must not be a display copy owned by
    // this part: it would be deleted by then.
    RemoveAll();
    CopyContents(other);
    return true;
}

bool Parts::MoveFrom(Parts& other)
{
    if (this == &other)
        return true;
    RemoveAll();
    m_vertexFlags = std::move(other.m_vertexFlags);
    m_vertices = std::move(other.m_vertices);
    m_lines = std::move(other.m_lines);
    m_faces = std::move(other.m_faces);
    m_edges = std::move(other.m_edges);
    m_points = std::move(other.m_points);
    AdoptExtra(other.m_extra.get());
    for (int i = 0; i < kDrawSwitchCount; ++i)
        m_draw[i] = other.m_draw[i];
    // The other part keeps its eye and mapping, as RemoveAll leaves them.
    m_view = other.m_view ? std::make_unique<PartsViewState>(std::move(*other.m_view)) : nullptr;
    m_displayMode = other.m_displayMode;
    m_levels = other.m_levels;
    m_display = std::move(other.m_display);
    // Also resets what was copied rather than moved: draw switches, display mode and levels, and
    // the stored extent, which this part does not take over.
    other.RemoveAll();
    return true;
}

void Parts::CopyContents(const Parts& other)
{
    m_vertexFlags.Copy(other.m_vertexFlags);
    m_vertices = other.m_vertices;
    m_lines = other.m_lines;
    m_faces = other.m_faces;
    m_edges = other.m_edges;
    m_points = other.m_points;
    // get() on a const unique_ptr still yields a non-const pointer; without the cast AdoptExtra
    // would pick its moving branch and empty other's lists.
    AdoptExtra(static_cast<const PartsExtraLists*>(other.m_extra.get()));
    for (int i = 0; i < kDrawSwitchCount; ++i)
        m_draw[i] = other.m_draw[i];
    m_view = other.m_view ? std::make_unique<PartsViewState>(*other.m_view) : nullptr;
    m_displayMode = other.m_displayMode;
    m_levels = other.m_levels;
    // The copy constructor comes back here for the next display copy, so the whole chain is
    // duplicated and nothing is shared.
    m_display = other.m_display ? std::make_unique<Parts>(*other.m_display) : nullptr;
}

template <typename Block> void Parts::AdoptExtra(Block* from)
{
    // The block can go only when it would hold nothing: marked lines belong to this part and are
    // not taken from the source, so they keep it alive.
    if ((!from || from->IsBlank()) && (!m_extra || m_extra->markedLines.IsEmpty())) {
        m_extra.reset();
        return;
    }
    // Source of fresh lists when from is null but marked lines keep the block: each list then gets
    // its initial settings back as well as becoming empty.
    PartsExtraLists blank;
    PartsExtraLists& to = Extra();
    const auto take = [&](auto list) {
        if (!from)
            to.*list = std::move(blank.*list);
        else if constexpr (std::is_const_v<Block>)
            to.*list = from->*list;
        else
            to.*list = std::move(from->*list);
    };
    take(&PartsExtraLists::texts0);
    take(&PartsExtraLists::circles);
    take(&PartsExtraLists::faces0);
    take(&PartsExtraLists::faces1);
    take(&PartsExtraLists::texts);
    take(&PartsExtraLists::textsH);
    take(&PartsExtraLists::textsV);
    take(&PartsExtraLists::points2);
}

bool Parts::RemoveAll()
{
    m_vertices.RemoveAll();
    m_vertexFlags.RemoveAll();
    m_lines.RemoveAll();
    m_faces.RemoveAll();
    m_edges.RemoveAll();
    m_points.RemoveAll();
    // Tested directly, since Extra() would allocate a block just to empty it. The block itself
    // stays, as it may hold marked lines.
    if (m_extra) {
        PartsExtraLists& e = *m_extra;
        e.texts0.RemoveAll();
        e.circles.RemoveAll();
        e.faces0.RemoveAll();
        e.faces1.RemoveAll();
        e.texts.RemoveAll();
        e.textsH.RemoveAll();
        e.textsV.RemoveAll();
        e.points2.RemoveAll();
    }
    if (m_view) {
        m_view->viewCache.RemoveAll();
        m_view->screenCache.RemoveAll();
    }
    for (int& on : m_draw)
        on = 1;
    m_displayMode = 0;
    m_levels = 0;
    // The extent read with the old contents would outlive them.
    m_extent = Box3{};
    m_display.reset();
    return true;
}

bool PartsExtraLists::HasElements() const
{
    return !texts0.IsEmpty() || !circles.IsEmpty() || !faces0.IsEmpty() || !faces1.IsEmpty() || !texts.IsEmpty() ||
           !textsH.IsEmpty() || !textsV.IsEmpty() || !points2.IsEmpty();
}

bool PartsExtraLists::IsBlank() const
{
    // An empty list with auto-grow off is not blank, so AdoptExtra carries that setting over
    // instead of dropping the block.
    const auto on = [](const auto& list) { return list.GetAutoGrow() == 1; };
    return !HasElements() && on(texts0) && on(circles) && on(faces0) && on(faces1) && on(texts) && on(textsH) &&
           on(textsV) && on(points2);
}

PartsExtraLists& Parts::Extra()
{
    if (!m_extra)
        m_extra = std::make_unique<PartsExtraLists>();
    return *m_extra;
}

// An absent block reads as a new one: one per thread, since a face list's
// side index is built as it is read.
const PartsExtraLists& Parts::Extra() const
{
    static thread_local const PartsExtraLists none;
    // A reference taken while the block is absent does not follow a block made later; fetch it
    // again after a non-const Extra().
    return m_extra ? *m_extra : none;
}

PartsViewState& Parts::View()
{
    if (!m_view)
        m_view = std::make_unique<PartsViewState>();
    return *m_view;
}

const PartsViewState& Parts::View() const
{
    static thread_local const PartsViewState none;
    return m_view ? *m_view : none;
}

void Parts::SetViewEye(const EyeV& eye)
{
    // as_const selects the reading overload; the plain call would make the view block even when
    // the eye turns out unchanged.
    const EyeV& held = std::as_const(*this).ViewEye();
    // An eye that IsEqual accepts but whose m_code differs is still stored.
    if (!eye.IsEqual(held) || eye.m_code != held.m_code)
        ViewEye() = eye;
}

Parts* Parts::GetDisplayCopy() { return m_display.get(); }

Parts Parts::GetDisplayParts() const
{
    const Parts* last = this;
    while (last->m_display)
        last = last->m_display.get();
    // The last part has no display copy, so the returned deep copy has none either.
    return *last;
}

bool Parts::DeleteDisplayCopy()
{
    m_display.reset();
    return true;
}

void Parts::SetDisplayCopy(std::unique_ptr<Parts> copy) { m_display = std::move(copy); }

double DateTextToNumber(const wchar_t* text)
{
    std::wstring number;
    bool beforeSeparator = true;
    for (const wchar_t* c = text ? text : L""; *c; ++c) {
        const wchar_t ch = *c;
        if (ch >= L'0' && ch <= L'9') {
            number += ch;
        } else if (beforeSeparator && (ch == L',' || ch == L'-' || ch == L'/' || ch == L'.')) {
            number += L'.';
            beforeSeparator = false;
        } else if (!beforeSeparator && std::wstring_view(L"\t,-./:").find(ch) != std::wstring_view::npos) {
            // Tabs and colons are dropped only once a separator has been seen: "12-5:30" becomes
            // "12.530", while "12:30" keeps its colon.
            continue;
        } else if (ch != L' ') {
            number += ch;
        }
    }
    // A null text, or one of blanks alone, leaves number empty and is read as "0".
    return WinWcstod(number.empty() ? L"0" : number.c_str());
}
