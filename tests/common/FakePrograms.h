// Fake outside programs for the tests: small scripts in a private folder put
// first on PATH, each recording its arguments one per line in
// <folder>/<name>.args and exiting with the code in <folder>/<name>.exit
// (default 0).
#pragma once

#include <string>

#include "tests/common/Scratch.h"

class FakePrograms {
public:
    FakePrograms() : m_path("PATH", m_dir.Path() + ":" + OldPath()) {}

    // Adds the fake program of that name.
    void Add(const std::string& name) const
    {
        const std::string script = "#!/bin/sh\nd=\"$(dirname \"$0\")\"\nn=\"$(basename \"$0\")\"\n"
                                   "printf '%s\\n' \"$@\" > \"$d/$n.args.tmp\" && mv \"$d/$n.args.tmp\" \"$d/$n.args\"\n"
                                   "[ -f \"$d/$n.exit\" ] && exit \"$(cat \"$d/$n.exit\")\"\nexit 0\n";
        WriteSysFile(m_dir.Path() + "/" + name, script);
        RunSh("chmod 755 \"$0\"", {m_dir.Path() + "/" + name});
    }
    void SetExit(const std::string& name, int code) const
    {
        WriteSysFile(m_dir.Path() + "/" + name + ".exit", std::to_string(code));
    }
    // The recorded arguments joined with "\n" (each followed by one), or
    // "(none)" when the program did not run within the seconds.
    std::string Args(const std::string& name, int seconds = 0) const
    {
        const std::string file = m_dir.Path() + "/" + name + ".args";
        for (int i = 0; i <= seconds * 20; ++i) {
            if (RunSh("test -f \"$0\"", {file}) == 0)
                return ReadSysFile(file);
            if (i < seconds * 20)
                RunSh("sleep 0.05");
        }
        return "(none)";
    }
    const ScratchFolder& Dir() const { return m_dir; }

private:
    static std::string OldPath()
    {
        const char* p = std::getenv("PATH");
        return p ? p : "/usr/bin:/bin";
    }

    ScratchFolder m_dir;
    EnvOverride m_path;
};
