// The list of parts: construction, copies and appending.
#include "parts/PartsA.h"

#include "platform/Exceptions.h"
#include "system/Message.h"

PartsA::PartsA() : m_parts(10) {}

PartsA::PartsA(int count, int growBy) : m_parts(count, growBy) {}

// The list's copy keeps its change stamp, so the mark holds for it as it is.
PartsA::PartsA(const PartsA& other)
    : CObject(other), Parts_A_Base(other), m_parts(other.m_parts), m_name(other.GetName().Std()),
      m_cleaned(other.m_cleaned), m_cleanedStamp(other.m_cleanedStamp), m_cleanedCount(other.m_cleanedCount)
{
}

PartsA& PartsA::operator=(const PartsA& other)
{
    if (this == &other)
        return *this;
    const bool cleaned = other.IsCleaned();
    RemoveAll();
    const int count = other.GetSize();
    m_parts.SetSize(count, 1);
    Message progress(L"部品の複写中 ...");
    progress.SetTotal(count);
    for (int i = 0; i < count; ++i) {
        m_parts.GetData()[i] = other.m_parts.GetData()[i];
        progress.Step();
    }
    SetName(other.GetName());
    if (cleaned)
        MarkCleaned();
    return *this;
}

PartsA::~PartsA() { RemoveAll(); }

bool PartsA::RemoveAll()
{
    // A fresh list, not an emptied one: a model's parts leave no room behind.
    const int autoGrow = m_parts.GetAutoGrow();
    m_parts = AutoGrowArray<Parts1>();
    m_parts.SetAutoGrow(autoGrow);
    return true;
}

bool PartsA::SetName(const wchar_t* name)
{
    m_name = name ? name : L"";
    return true;
}

CString PartsA::GetName() const { return CString(m_name.c_str()); }

void PartsA::MarkCleaned()
{
    m_cleaned = true;
    m_cleanedStamp = m_parts.ChangeStamp();
    m_cleanedCount = m_parts.GetSize();
}

bool PartsA::IsCleaned() const
{
    // Appending leaves the stamp: the count tells.
    return m_cleaned && m_cleanedStamp == m_parts.ChangeStamp() && m_cleanedCount == m_parts.GetSize();
}

int PartsA::Add(const Parts1& part) { return m_parts.Add(part); }

int PartsA::Append(const PartsA& other)
{
    if (this == &other)
        throw CInvalidArgException(L"PartsA::Append of a list to itself");
    const int before = GetSize();
    for (const Parts1& part : other.m_parts)
        m_parts.Add(part);
    return before;
}

void PartsA::ForEachPartShown(const std::function<void(Parts1&)>& draw)
{
    Message progress;
    progress.SetTextRange(L"表示データ生成中．．．", GetSize(), 0x008000);
    for (int i = 0; i < GetSize(); ++i) {
        progress.Step();
        draw(At(i));
    }
}
