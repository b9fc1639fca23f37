/*
 * Writes a model to a numbered debug file in the dated work folder when a caller asks for it. A
 * plain list of sets is first wrapped in a model, so every dump passes through open_dump_eqa and
 * draws from the one counter.
 */
#include "meshio/EqaDump.h"

#include <atomic>

#include "meshio/OBJWrite.h"
#include "system/NumberText.h"
#include "system/Profile.h"
#include "system/ShellExec.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"
#include "system/ToolPreferences.h"

namespace {

// Dumps only name files; readers on several threads may dump at once.
std::atomic<int> g_dumpCounter{0};

} // namespace

bool IsEqaDumpOn()
{
    return Profile().GetInt(L"Debug", L"DbgDump", 0) != 0;
}

bool open_dump_eqa(const GonsA& model)
{
    if (model.empty())
        return false;
    std::wstring folder = GetDatedWorkFolder();
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    // Each caller draws its own number, even with several threads, and a failed write still uses
    // it up.
    const int number = g_dumpCounter.fetch_add(1, std::memory_order_relaxed);
    if (number == 0 && GetIsFlag(L"open_dump_eqa"))
        OpenExplorer(folder.c_str());
    std::wstring name = folder + NowToText(L"%H%M_") + IntToWStrPad0(number, 10, 4);
    // Three sets dumped as number 5 at 14:05 give "1405_0005.3.eqa".
    if (model.size() > 1)
        name += L"." + std::to_wstring(model.size());
    return GonsA_ToOBJ(model, name + L".eqa");
}

bool DumpGonsToEQA(const std::vector<Gons1>& sets)
{
    GonsA model;
    model.assign(sets.begin(), sets.end());
    return open_dump_eqa(model);
}

int EqaDumpCounter()
{
    return g_dumpCounter.load(std::memory_order_relaxed);
}
