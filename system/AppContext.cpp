/*
 * Keeps one process-wide application state behind a mutex and hands out copies or answers worked
 * out under the lock, so no reference to the state leaves these functions. Both setters advance
 * the generation in the same locked section as the change, so whoever sees a new number and then
 * reads the state gets that change or a later one.
 */
#include "system/AppContext.h"

#include <mutex>

namespace {

std::mutex& ContextMutex()
{
    // Never destroyed: profiles may be built by exit-time code.
    static std::mutex& mutex = *new std::mutex;
    return mutex;
}

AppContext& Context()
{
    static AppContext& context = *new AppContext;
    return context;
}

unsigned g_generation = 0;

} // namespace

AppContext GetAppContext()
{
    std::lock_guard<std::mutex> lock(ContextMutex());
    return Context();
}

void SetAppContext(const AppContext& context)
{
    std::lock_guard<std::mutex> lock(ContextMutex());
    Context() = context;
    ++g_generation;
}

bool AppObjectExists()
{
    std::lock_guard<std::mutex> lock(ContextMutex());
    return Context().exists;
}

bool AppUsesRegistry()
{
    std::lock_guard<std::mutex> lock(ContextMutex());
    return Context().exists && !Context().registryKey.empty();
}

void SetAppProfileName(const std::wstring& name)
{
    std::lock_guard<std::mutex> lock(ContextMutex());
    Context().profileName = name;
    ++g_generation;
}

unsigned AppContextGeneration()
{
    std::lock_guard<std::mutex> lock(ContextMutex());
    return g_generation;
}

AppContext QueltAppContext()
{
    return AppContext{true, L"GorvaIT\\KAVO", L"Quelt"};
}
