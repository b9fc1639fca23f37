// The part container: construction, copies, RemoveAll and the display copy.
#include "parts/Parts.h"

#include <string>
#include <string_view>
#include <utility>

#include "platform/CrtNumbers.h"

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
    if (this == &other)
        return true;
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
    m_texts0 = std::move(other.m_texts0);
    m_lines = std::move(other.m_lines);
    m_circles = std::move(other.m_circles);
    m_faces0 = std::move(other.m_faces0);
    m_faces1 = std::move(other.m_faces1);
    m_faces = std::move(other.m_faces);
    m_edges = std::move(other.m_edges);
    m_points = std::move(other.m_points);
    m_texts = std::move(other.m_texts);
    m_textsH = std::move(other.m_textsH);
    m_textsV = std::move(other.m_textsV);
    m_points2 = std::move(other.m_points2);
    for (int i = 0; i < kDrawSwitchCount; ++i)
        m_draw[i] = other.m_draw[i];
    m_viewEye = other.m_viewEye;
    m_viewCache = std::move(other.m_viewCache);
    m_screenMap = other.m_screenMap;
    m_screenCache = std::move(other.m_screenCache);
    m_displayMode = other.m_displayMode;
    m_levels = other.m_levels;
    m_display = std::move(other.m_display);
    other.RemoveAll();
    return true;
}

void Parts::CopyContents(const Parts& other)
{
    m_vertexFlags.Copy(other.m_vertexFlags);
    m_vertices = other.m_vertices;
    m_texts0 = other.m_texts0;
    m_lines = other.m_lines;
    m_circles = other.m_circles;
    m_faces0 = other.m_faces0;
    m_faces1 = other.m_faces1;
    m_faces = other.m_faces;
    m_edges = other.m_edges;
    m_points = other.m_points;
    m_texts = other.m_texts;
    m_textsH = other.m_textsH;
    m_textsV = other.m_textsV;
    m_points2 = other.m_points2;
    for (int i = 0; i < kDrawSwitchCount; ++i)
        m_draw[i] = other.m_draw[i];
    m_viewEye = other.m_viewEye;
    m_viewCache = other.m_viewCache;
    m_screenMap = other.m_screenMap;
    m_screenCache = other.m_screenCache;
    m_displayMode = other.m_displayMode;
    m_levels = other.m_levels;
    m_display = other.m_display ? std::make_unique<Parts>(*other.m_display) : nullptr;
}

bool Parts::RemoveAll()
{
    m_vertices.RemoveAll();
    m_vertexFlags.RemoveAll();
    m_texts0.RemoveAll();
    m_lines.RemoveAll();
    m_circles.RemoveAll();
    m_faces0.RemoveAll();
    m_faces1.RemoveAll();
    m_faces.RemoveAll();
    m_edges.RemoveAll();
    m_points.RemoveAll();
    m_texts.RemoveAll();
    m_textsH.RemoveAll();
    m_textsV.RemoveAll();
    m_points2.RemoveAll();
    m_viewCache.RemoveAll();
    m_screenCache.RemoveAll();
    for (int& on : m_draw)
        on = 1;
    m_displayMode = 0;
    m_levels = 0;
    // The extent read with the old contents would outlive them.
    m_extent = Box3{};
    m_display.reset();
    return true;
}

Parts* Parts::GetDisplayCopy() { return m_display.get(); }

Parts Parts::GetDisplayParts() const
{
    const Parts* last = this;
    while (last->m_display)
        last = last->m_display.get();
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
            continue;
        } else if (ch != L' ') {
            number += ch;
        }
    }
    return WinWcstod(number.empty() ? L"0" : number.c_str());
}
