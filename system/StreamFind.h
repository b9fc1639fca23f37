// A fixed text searched for in a text that arrives in pieces, with the
// pieces' joins searched too. Keeps at most the pattern's length.
#pragma once

#include <string>
#include <string_view>

class StreamFind {
public:
    explicit StreamFind(std::wstring_view pattern) : m_pattern(pattern) {}

    // The first match that ends in piece at or after from (and begins after
    // the text given before): the index in piece just past it; npos when
    // there is none yet.
    size_t Find(std::wstring_view piece, size_t from = 0);

private:
    std::wstring m_pattern;
    std::wstring m_tail;
};
