// The product and user pattern folders of a test, inside a scratch folder.
#pragma once

#include <string>

#include "system/EnvKAVO.h"
#include "tests/common/Scratch.h"

// The product and user pattern folders inside a scratch folder.
class PatternFolders {
public:
    PatternFolders()
    {
        RunSh("mkdir -p \"$0/kavo\" \"$0/user\"", {m_scratch.Path()});
        SetKAVO_PatData(Kavo().c_str());
        SetUser_PatData(User().c_str());
    }
    ~PatternFolders()
    {
        SetKAVO_PatData(L"");
        SetUser_PatData(L"");
    }
    std::wstring Kavo() const { return m_scratch.WidePath("/kavo"); }
    std::wstring User() const { return m_scratch.WidePath("/user"); }
    // Makes the file (and its folders) below the scratch folder.
    std::wstring Make(const std::string& rel, const std::string& bytes = "x") const
    {
        RunSh("mkdir -p \"$(dirname \"$0\")\"", {m_scratch.Path() + rel});
        WriteSysFile(m_scratch.Path() + rel, bytes);
        return m_scratch.WidePath(rel);
    }
    const ScratchFolder& Scratch() const { return m_scratch; }

private:
    ScratchFolder m_scratch;
};
