// The bracket-text tree on arbitrary text and openers: the first byte gives
// the number of opener bytes that follow (0 to 4), the rest is the text, one
// character per byte. The value tree and the compact tree must agree, and
// searches and keywords must end on any nesting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "meshio/Nst_E.h"

namespace {

size_t CountNodes(const Nst_E& root)
{
    size_t n = 0;
    std::vector<const Nst_E*> pending{&root};
    while (!pending.empty()) {
        const Nst_E* e = pending.back();
        pending.pop_back();
        ++n;
        for (const Nst_E& c : e->Children())
            pending.push_back(&c);
    }
    return n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const size_t count = std::min<size_t>(data[0] % 5, size - 1);
    std::wstring openers;
    for (size_t i = 1; i <= count; ++i)
        if (data[i])
            openers += wchar_t(data[i]);
    const std::wstring text(data + 1 + count, data + size);
    const Nst_E root = Nst_E_FromText(text, openers.c_str());
    const Nst_Tree tree(WideToUnits(text), openers.c_str());
    FuzzCheck(CountNodes(root) == tree.NodeCount());
    for (const wchar_t* name : {L"Shape", L"a", L""}) {
        const Nst_E* found = root.FindRef(name);
        FuzzCheck((found == nullptr) == (tree.Find(0, WideToUnits(name)) == Nst_Tree::kNone));
        if (found)
            (void)found->GetKeyword();
    }
    const Nst_E copy = root.GetChild(0);
    (void)copy.GetKeyword();
    return 0;
}
