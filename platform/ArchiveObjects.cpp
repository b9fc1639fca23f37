// The framework's object and class tags in archives.
#include <cstring>
#include <string>

#include "platform/Archive.h"
#include "platform/CObject.h"

namespace {

// The null tag matches entry 0 of the load array, so ReadObject gives null for it through its
// ordinary lookup.
constexpr WORD kNullTag = 0;
constexpr WORD kNewClassTag = 0xFFFF;
constexpr WORD kClassTag = 0x8000;
constexpr DWORD kBigClassTag = 0x80000000;
constexpr WORD kBigObjectTag = 0x7FFF;
constexpr DWORD kMaxMapCount = 0x3FFFFFFE;
constexpr WORD kMaxClassName = 64;

} // namespace

void CArchive::WriteClass(const CRuntimeClass* cls)
{
    CheckStoring();
    // One map serves classes and objects, as they draw their indices from the same count.
    if (const auto it = m_storeMap.find(cls); it != m_storeMap.end()) {
        // Index 5 goes out as 0x8005; index 0x7FFF and above would run into the marker values, so
        // they take the long form.
        if (it->second < kBigObjectTag)
            *this << WORD(kClassTag | it->second);
        else
            *this << kBigObjectTag << UINT(kBigClassTag | it->second);
        return;
    }
    const WORD length = WORD(std::strlen(cls->m_lpszClassName));
    *this << kNewClassTag << cls->m_wSchema << length;
    Write(cls->m_lpszClassName, length);
    if (m_mapCount >= kMaxMapCount)
        throw CArchiveException(CArchiveException::badIndex, m_strFileName.Std());
    // Numbered after its description is written, as ReadClass appends its entry after reading one;
    // both sides must count alike.
    m_storeMap[cls] = m_mapCount++;
}

void CArchive::WriteObject(const CObject* object)
{
    CheckStoring();
    if (!object) {
        *this << kNullTag;
        return;
    }
    if (const auto it = m_storeMap.find(object); it != m_storeMap.end()) {
        if (it->second < kBigObjectTag)
            *this << WORD(it->second);
        else
            *this << kBigObjectTag << UINT(it->second);
        return;
    }
    const CRuntimeClass* cls = object->GetRuntimeClass();
    if (!cls || !cls->m_pfnSerialize)
        throw CArchiveException(CArchiveException::badClass, m_strFileName.Std());
    // The class takes its index before the object: a first object gets 2, its new class 1.
    WriteClass(cls);
    if (m_mapCount >= kMaxMapCount)
        throw CArchiveException(CArchiveException::badIndex, m_strFileName.Std());
    // Entered before the serialiser runs, so that an object that refers back to itself is written
    // as an index instead of without end.
    m_storeMap[object] = m_mapCount++;
    cls->m_pfnSerialize(const_cast<CObject*>(object), *this);
}

const CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* requested, UINT* schema, DWORD* objectTag)
{
    CheckLoading();
    WORD tag = 0;
    *this >> tag;
    DWORD obTag = 0;
    if (tag == kBigObjectTag) {
        UINT big = 0;
        *this >> big;
        obTag = big;
    } else {
        // Moves the class bit from bit 15 to bit 31: 0x8005 becomes 0x80000005, the same shape as
        // the long form. 0xFFFF also gets the class bit, so the new-class case is told by the raw
        // tag below.
        obTag = (DWORD(tag & kClassTag) << 16) | (tag & ~kClassTag);
    }
    if (!(obTag & kBigClassTag)) {
        if (objectTag)
            *objectTag = obTag;
        return nullptr;
    }
    const CRuntimeClass* cls = nullptr;
    if (tag == kNewClassTag) {
        WORD storedSchema = 0, length = 0;
        *this >> storedSchema >> length;
        // Names of up to 63 bytes pass; the bound holds before the string is allocated.
        if (length >= kMaxClassName)
            throw CArchiveException(CArchiveException::badClass, m_strFileName.Std());
        std::string name(length, '\0');
        if (Read(name.data(), length) != length)
            throw CArchiveException(CArchiveException::endOfFile, m_strFileName.Std());
        cls = CRuntimeClass::FromName(name.c_str());
        if (!cls)
            throw CArchiveException(CArchiveException::badClass, m_strFileName.Std());
        if (cls->m_wSchema != storedSchema)
            throw CArchiveException(CArchiveException::badSchema, m_strFileName.Std());
        if (schema)
            *schema = storedSchema;
        m_loadArray.push_back({cls, true});
        ++m_mapCount;
    } else {
        const DWORD index = obTag & ~kBigClassTag;
        // Entry 0 is the reserved null, and an index that leads to an object is no class.
        if (index == 0 || index >= m_loadArray.size() || !m_loadArray[index].isClass)
            throw CArchiveException(CArchiveException::badIndex, m_strFileName.Std());
        cls = static_cast<const CRuntimeClass*>(m_loadArray[index].ptr);
        if (schema)
            *schema = cls->m_wSchema;
    }
    if (requested && !cls->IsDerivedFrom(requested))
        throw CArchiveException(CArchiveException::badClass, m_strFileName.Std());
    return cls;
}

CObject* CArchive::ReadObject(const CRuntimeClass* requested)
{
    UINT schema = 0;
    DWORD obTag = 0;
    const CRuntimeClass* cls = ReadClass(requested, &schema, &obTag);
    if (!cls) {
        // An object tag must not lead to a class entry, whose pointer has another type.
        if (obTag >= m_loadArray.size() || m_loadArray[obTag].isClass)
            throw CArchiveException(CArchiveException::badIndex, m_strFileName.Std());
        CObject* object = const_cast<CObject*>(static_cast<const CObject*>(m_loadArray[obTag].ptr));
        if (object && requested && !(object->GetRuntimeClass() && object->GetRuntimeClass()->IsDerivedFrom(requested)))
            throw CArchiveException(CArchiveException::badClass, m_strFileName.Std());
        return object;
    }
    if (!cls->m_pfnSerialize)
        throw CArchiveException(CArchiveException::badClass, m_strFileName.Std());
    CObject* object = cls->CreateObject();
    if (!object)
        throw CArchiveException(CArchiveException::badClass, m_strFileName.Std());
    // The index is kept, not a reference, because nested loads may grow the array and move its
    // entries.
    const size_t index = m_loadArray.size();
    // Entered before loading, in step with WriteObject, so that references back to this object
    // find it.
    m_loadArray.push_back({object, false});
    ++m_mapCount;
    try {
        cls->m_pfnSerialize(object, *this);
    } catch (...) {
        // A later reference to the failed object reads as null.
        m_loadArray[index].ptr = nullptr;
        delete object;
        throw;
    }
    return object;
}
