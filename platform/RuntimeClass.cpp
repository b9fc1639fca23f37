/*
 * Keeps one process-wide map from class name to record, filled by registration and searched by
 * name, with a mutex held around each access. The map stores bare pointers, so a registered record
 * must stay alive as long as lookups can happen.
 */
#include "platform/RuntimeClass.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace {

struct Registry {
    std::mutex lock;
    std::map<std::string, const CRuntimeClass*> classes;
};

Registry& Classes()
{
    // Built on first use, so registrations made by static initialisers elsewhere find a
    // constructed map whatever their order.
    static Registry registry;
    return registry;
}

} // namespace

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const
{
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const char* name)
{
    Registry& r = Classes();
    std::lock_guard<std::mutex> guard(r.lock);
    const auto it = r.classes.find(name ? name : "");
    return it == r.classes.end() ? nullptr : it->second;
}

const CRuntimeClass* RegisterRuntimeClass(const CRuntimeClass* record)
{
    Registry& r = Classes();
    std::lock_guard<std::mutex> guard(r.lock);
    r.classes.emplace(record->m_lpszClassName, record);
    return record;
}
