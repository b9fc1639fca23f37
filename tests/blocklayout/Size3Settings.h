// Settings of the 3D dimensions for the scope of a test, written through the
// process's own accessor and removed again at the end.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "blocklayout/EnvSize3.h"

// The unit and decimals value that stands for none set.
constexpr int N = 0x7fff;

class Size3Settings {
public:
    Size3Settings() = default;
    Size3Settings(const Size3Settings&) = delete;
    Size3Settings& operator=(const Size3Settings&) = delete;
    ~Size3Settings()
    {
        for (const auto& [section, key] : m_written)
            TheEnvSize3().WriteString(section.c_str(), key.c_str(), nullptr);
    }
    // Section "Size3" unless another is named.
    Size3Settings& Int(const wchar_t* key, int value, const wchar_t* section = L"Size3")
    {
        TheEnvSize3().WriteInt(section, key, value);
        m_written.emplace_back(section, key);
        return *this;
    }

private:
    std::vector<std::pair<std::wstring, std::wstring>> m_written;
};
