// Shared by the document tests: a scratch folder, byte access to its files
// and to the hand-made fixtures, and cases run in a child test process
// (another ANSI code page, a file-size limit).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/Collections.h"
#include "platform/SysPath.h"
#include "tests/common/Scratch.h"

class DocFixture : public testing::Test {
protected:
    ScratchFolder m_scratch;

    // Program path of a scratch file.
    std::wstring P(const std::string& name) const { return m_scratch.WidePath("/" + name); }
    std::string Sys(const std::string& name) const { return m_scratch.Path() + "/" + name; }
    std::string Get(const std::string& name) const { return ReadSysFile(Sys(name)); }
    void Put(const std::string& name, const std::string& bytes) const { WriteSysFile(Sys(name), bytes); }

    // A fixture's bytes, copied into the scratch folder under its own name.
    static std::string Fixture(const std::string& name)
    {
        return ReadSysFile(std::string(QUELT_TEST_DATA) + "/docs/" + name);
    }
    std::wstring CopyFixture(const std::string& name, const std::string& as = {}) const
    {
        const std::string target = as.empty() ? name : as;
        Put(target, Fixture(name));
        return P(target);
    }
};

// A string array of the texts.
inline CStringArray CsLines(std::initializer_list<const wchar_t*> texts)
{
    CStringArray lines;
    for (const wchar_t* t : texts)
        lines.Add(t);
    return lines;
}

// The variable that tells a child case where its files lie; a child case
// returns at once without it.
constexpr const char* kDocChildVar = "QUELT_DOC_CHILD_DIR";

// Runs the test filter in a child of the test program with the shell
// prelude and the environment assignments; its exit code.
inline int RunDocChild(const std::string& prelude, const std::string& filter, const std::string& env)
{
    return RunSh(prelude + " " + env + " exec \"$0\" --gtest_filter=" + filter + " >/dev/null 2>&1",
                 {QUELT_TEST_BIN_DIR "/test_productdata"});
}

// The folder a child case works in; empty in the parent run.
inline std::string DocChildDir()
{
    const char* dir = std::getenv(kDocChildVar);
    return dir ? dir : "";
}
