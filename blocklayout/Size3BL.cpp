#include "blocklayout/Size3BL.h"

#include "blocklayout/Size3D.h"
#include "draw2d/Layer.h"

namespace {

constexpr int kDeletedColour = 255;

const wchar_t* const kGroupNames[Size3BL::kGroupCount] = {L"\u3000\u3000敷地寸法", L"\u3000１部材寸法",
                                                          L"複数部材寸法", L"関連なし寸法"};

} // namespace

// ---------------------------------------------------------------- Size3A

Size3A::Size3A() = default;

Size3A::Size3A(const Size3A& other) : CObject()
{
    CopyItems(other);
}

Size3A& Size3A::operator=(const Size3A& other)
{
    if (this != &other)
        CopyItems(other);
    return *this;
}

Size3A::~Size3A() = default;

void Size3A::CopyItems(const Size3A& other)
{
    std::vector<std::unique_ptr<Size3D>> items;
    items.reserve(other.m_items.size());
    for (const auto& item : other.m_items) {
        if (!item) {
            items.push_back(nullptr);
            continue;
        }
        std::unique_ptr<Size3D> copy(NewSize3DOfKind(item->GetKind()));
        *copy = *item;
        items.push_back(std::move(copy));
    }
    m_items = std::move(items);
}

int Size3A::SetName(const wchar_t* name)
{
    m_name = name ? name : L"";
    return 1;
}

int Size3A::CountOfColour(int colour) const
{
    int count = 0;
    for (const auto& item : m_items)
        count += item && item->GetColour() == colour;
    return count;
}

Size3D* Size3A::GetAt(int i) const
{
    return i >= 0 && i < GetCount() ? m_items[i].get() : nullptr;
}

int Size3A::MarkDeleted(int i)
{
    if (i < 0 || i >= GetCount())
        return 0;
    if (Size3D* item = m_items[i].get()) {
        item->SetColour(kDeletedColour);
        item->SetDisplayGeometry(Parts());
    }
    return 1;
}

Parts Size3A::GetDisplayGeometry(int i) const
{
    Size3D* item = GetAt(i);
    return item ? item->GetDisplayGeometry() : Parts();
}

Box3 Size3A::GetExtent(int i) const
{
    Size3D* item = GetAt(i);
    return item ? item->GetDisplayGeometry().GetExtent() : Box3();
}

int Size3A::Add(std::unique_ptr<Size3D> dimension)
{
    m_items.push_back(std::move(dimension));
    return 1;
}

int Size3A::Draw(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers)
{
    const int texts = layers.IsOn(L"LayerSize3");
    const int points = layers.IsOn(L"LayerSvtx");
    if (!texts)
        return 1;
    for (const auto& item : m_items)
        if (item && layers.IsOnColor(item->GetColour()))
            item->Draw(dc, eye, map, texts, texts, points);
    return 1;
}

int Size3A::RemoveAll()
{
    m_items.clear();
    return 1;
}

// ---------------------------------------------------------------- Size3BL

Size3BL::Size3BL()
{
    for (int g = 0; g < kGroupCount; ++g)
        m_groups[g].SetName(kGroupNames[g]);
}

Size3BL::Size3BL(const Size3BL& other) : CObject()
{
    for (int g = 0; g < kGroupCount; ++g)
        m_groups[g] = other.m_groups[g];
}

Size3BL& Size3BL::operator=(const Size3BL& other)
{
    if (this == &other)
        return *this;
    RemoveAll();
    for (int g = 0; g < kGroupCount; ++g)
        m_groups[g] = other.m_groups[g];
    return *this;
}

Size3BL::~Size3BL() = default;

int Size3BL::Add(std::unique_ptr<Size3D> dimension)
{
    if (!dimension)
        return 0;
    switch (dimension->GetKind()) {
    case 3: return m_groups[kSite].Add(std::move(dimension));
    case 2:
        return m_groups[dimension->GetPartIndex() >= 0 ? kOnePart : kSeveralParts].Add(std::move(dimension));
    case 0:
    case 1:
    case 4: return m_groups[kOnePart].Add(std::move(dimension));
    default: return 0;
    }
}

int Size3BL::AddToGroup(int group, std::unique_ptr<Size3D> dimension)
{
    Size3A* target = GetGroup(group);
    return target ? target->Add(std::move(dimension)) : 0;
}

bool Size3BL::HasSiteDimensions() const
{
    return m_groups[kSite].GetCount() > 0;
}

int Size3BL::CountOfColour(int colour) const
{
    int count = 0;
    for (const Size3A& group : m_groups)
        count += group.CountOfColour(colour);
    return count;
}

int Size3BL::GetCount() const
{
    int count = 0;
    for (const Size3A& group : m_groups)
        count += group.GetCount();
    return count;
}

Size3D* Size3BL::GetAt(int i) const
{
    if (i < 0)
        return nullptr;
    for (const Size3A& group : m_groups) {
        if (i < group.GetCount())
            return group.GetAt(i);
        i -= group.GetCount();
    }
    return nullptr;
}

int Size3BL::MarkDeleted(int i)
{
    if (i < 0)
        return 0;
    for (Size3A& group : m_groups) {
        if (i < group.GetCount())
            return group.MarkDeleted(i);
        i -= group.GetCount();
    }
    return 0;
}

Size3A* Size3BL::GetGroup(int group)
{
    return group >= 0 && group < kGroupCount ? &m_groups[group] : nullptr;
}

const Size3A* Size3BL::GetGroup(int group) const
{
    return group >= 0 && group < kGroupCount ? &m_groups[group] : nullptr;
}

int Size3BL::Draw(CDC* dc, const EyeM& eye, const Map2D& map, Layer& layers)
{
    for (Size3A& group : m_groups)
        group.Draw(dc, eye, map, layers);
    return 1;
}

int Size3BL::RemoveAll()
{
    for (Size3A& group : m_groups)
        group.RemoveAll();
    return 1;
}
