// A file of the given bytes made in a scratch folder; its program path.
#pragma once

#include <string>

#include "system/TextFiles.h"
#include "tests/common/Scratch.h"

inline std::wstring Written(const ScratchFolder& scratch, const char* name, const std::string& bytes)
{
    const std::wstring path = scratch.WidePath(std::string("/") + name);
    WriteFileBytes(path, ByteVec(bytes.begin(), bytes.end()));
    return path;
}
