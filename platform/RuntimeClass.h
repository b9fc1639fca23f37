// The framework's run-time class records: a class name, a schema number, a
// creation function and the serialiser that archives call, registered by
// name so that archives can make objects of stored classes.
#pragma once

#include "platform/WinTypes.h"

class CArchive;
class CObject;

struct CRuntimeClass {
    const char* m_lpszClassName;
    WORD m_wSchema;
    CObject* (*m_pfnCreateObject)();
    // Loads or stores the object's data; null while the class has none.
    void (*m_pfnSerialize)(CObject*, CArchive&);
    const CRuntimeClass* m_pBaseClass;

    // A new object of the class; null when it has no creation function.
    CObject* CreateObject() const { return m_pfnCreateObject ? m_pfnCreateObject() : nullptr; }
    // This class or one of its bases is base.
    bool IsDerivedFrom(const CRuntimeClass* base) const;

    // The registered class of that name (at most 63 characters), or null.
    static const CRuntimeClass* FromName(const char* name);
};

// Registers a class for loading by name; a second class of one name is
// ignored. Returns the record (for static registration).
const CRuntimeClass* RegisterRuntimeClass(const CRuntimeClass* record);
