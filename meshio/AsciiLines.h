// The lines of an ASCII text file read straight from its bytes: for a file
// whose bytes are all ASCII (none zero, none above 0x7F) every encoding the
// text readers detect decodes each byte to the same character, so the lines
// ScanTextLines gives are these bytes split the same way. The mesh readers
// parse them in place and take the decoded road for any other file.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Which lines a reader parses: Auto takes the bytes of an ASCII file and the
// decoded text otherwise; Decoded always takes the decoded text.
enum class TextRoad { Auto, Decoded };

// ScanTextLines(path, false, ...)'s lines as byte views, handed to sink one
// at a time until it answers false (memory within one part of the file and
// one line). False, before any line, for a file that is missing, unreadable,
// empty or not all ASCII: the caller then takes the decoded road.
bool ScanAsciiLines(const std::wstring& path, const std::function<bool(std::string_view)>& sink);

// Consecutive lines of ScanAsciiLines held together, so that a reader can
// parse them in parallel and take the results in file order.
class AsciiLineBlock {
public:
    size_t size() const { return m_ends.size(); }
    std::string_view operator[](size_t i) const
    {
        const size_t begin = i ? m_ends[i - 1] : 0;
        return std::string_view(m_text).substr(begin, m_ends[i] - begin);
    }

    void Add(std::string_view line)
    {
        m_text.append(line);
        m_ends.push_back(m_text.size());
    }
    void Clear()
    {
        m_text.clear();
        m_ends.clear();
    }
    size_t Bytes() const { return m_text.size(); }

private:
    std::string m_text;
    std::vector<size_t> m_ends;
};

// ScanAsciiLines' lines in blocks of a few thousand lines (fewer when they
// are long), each handed to sink until it answers false.
bool ScanAsciiLineBlocks(const std::wstring& path, const std::function<bool(const AsciiLineBlock&)>& sink);

// True when no byte is zero or above 0x7F.
bool IsPlainAscii(const unsigned char* bytes, size_t count);
