// Large input files of the benchmarks: random bytes, or ASCII lines of
// random letters (64 bytes each) without any XML or model word.
#pragma once

#include <random>
#include <string>

#include "platform/File.h"

inline void MakeBigFile(const std::wstring& path, size_t bytes, bool text, unsigned seed)
{
    std::mt19937 random(seed);
    std::string part(1u << 20, ' ');
    CFile file(path.c_str(), CFile::modeCreate | CFile::modeWrite);
    for (size_t done = 0; done < bytes; done += part.size()) {
        for (size_t i = 0; i < part.size(); ++i)
            part[i] = text ? (i % 64 == 63 ? '\n' : char('a' + random() % 26)) : char(random());
        file.Write(part.data(), static_cast<UINT>(part.size()));
    }
    file.Close();
}
