// The edit copy of an SVG file whose DOCTYPE declaration the XML reader
// cannot take: the declaration becomes a comment.
#include <mutex>
#include <set>
#include <string>

#include "parts/P_A_SVG.h"
#include "system/DelFiles.h"
#include "system/FileContents.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/ReadFailure.h"
#include "system/StrToolsCS.h"
#include "system/TempFolders.h"
#include "system/TextArchive.h"
#include "system/TextEncoding.h"
#include "system/TextFiles.h"
#include "system/Xml_Read.h"

namespace {

const wchar_t* EncodingFolder(int code)
{
    switch (code) {
    case ENC_UNKNOWN: return L"Unknown_";
    case ENC_UTF8: return L"UTF__8__";
    case ENC_UTF16LE: return L"UTF_16__";
    case ENC_UTF16BE: return L"UTF_16BE";
    case ENC_SJIS: return L"ShiftJIS";
    default: return L"Other___";
    }
}

// Registers each path once in the list deleted at exit.
void RegisterForDeletion(const CString& path)
{
    static DelFileE list;
    static std::mutex lock;
    static std::set<std::wstring> known;
    const std::lock_guard<std::mutex> guard(lock);
    if (known.insert(path.Std()).second)
        list.Add(path);
}

// The text with the declaration from "<!D" up to "<svg" framed by "<!--\t"
// and "\t-->\r\n", when "<?xml", "?>", "<!D", ">", "<svg" and ">" follow one
// another; false (the text unchanged) otherwise. The markers are ASCII, so
// the bytes of UTF-8 and Shift-JIS text are searched as they stand.
template <class S>
bool WrapDoctype(S& text)
{
    static const char* const markers[] = {"<?xml", "?>", "<!D", ">", "<svg", ">"};
    size_t hits[6];
    size_t from = 0;
    for (int k = 0; k < 6; ++k) {
        const std::string m = markers[k];
        hits[k] = text.find(S(m.begin(), m.end()), from);
        if (hits[k] == S::npos)
            return false;
        from = hits[k] + 1;
    }
    const std::string open = "<!--\t", close = "\t-->\r\n";
    S out = text.substr(0, hits[2]);
    out += S(open.begin(), open.end());
    out += text.substr(hits[2], hits[4] - hits[2]);
    out += S(close.begin(), close.end());
    out += text.substr(hits[4]);
    text = std::move(out);
    return true;
}

// The bytes of the copy: the file's own bytes, wrapped where it can be.
ByteVec EditedBytes(const std::wstring& source)
{
    ByteVec bytes = ReadFileBytes(source);
    std::string text(bytes.begin(), bytes.end());
    if (WrapDoctype(text))
        bytes.assign(text.begin(), text.end());
    return bytes;
}

// A UTF-16 file is read as text and written little endian with a mark.
bool WriteWideCopy(const std::wstring& source, const CString& copy)
{
    CString text;
    if (!ReadTextFileCS(source.c_str(), text))
        return false;
    std::wstring wide = text.Std();
    if (!WrapDoctype(wide))
        return WriteFileBytes(copy.Std(), ReadFileBytes(source));
    return SaveTextFileCS(copy, CString(wide), true);
}

} // namespace

CString SVG_MakeEditCopy(const wchar_t* path)
{
    const std::wstring source = path ? path : L"";
    const int code = GetTextFileEncodingCS(source.c_str());
    const CString temp = GetTempFolderCS();
    if (temp.IsEmpty())
        return CString();
    const CString dated = AddLastSepCS(temp) + L"Edit_SVG.tmp\\20120620";
    const CString folder = dated + L"\\" + EncodingFolder(code);
    if (!FolderExistsW(folder.Std()))
        CreateFoldersCS(folder);
    const CString copy = folder + L"\\" + GetFileNameCS(source.c_str());
    RegisterForDeletion(copy);
    RegisterForDeletion(folder);
    RegisterForDeletion(dated);
    bool written = false;
    if (code == ENC_UTF16LE || code == ENC_UTF16BE)
        written = WriteWideCopy(source, copy);
    else if (code == ENC_UNKNOWN || code == ENC_UTF8)
        written = WriteFileBytes(copy.Std(), EditedBytes(source));
    else
        written = WriteFileBytes(copy.Std(), ReadFileBytes(source));
    return written ? copy : CString();
}

Xml_E Xml_ReadSvg(const std::wstring& path)
{
    ReadFailure refused;
    Xml_E root;
    {
        ReadFailureScope why;
        root = Xml_ReadFile(path);
        refused = why.Failure();
    }
    // A document refused for its cost is refused in a copy too.
    ReportReadFailure(refused);
    if (!root.IsEmpty() || !refused.IsEmpty())
        return root;
    const CString copy = SVG_MakeEditCopy(path.c_str());
    return copy.IsEmpty() ? Xml_E() : Xml_ReadFile(copy.Std());
}
