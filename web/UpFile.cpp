#include "web/UpFile.h"

#include <cstdlib>
#include <cwctype>

#include "platform/FileTrust.h"
#include "platform/SpecialFolders.h"
#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/StrTools.h"
#include "system/SysInfo.h"
#include "system/ToolPreferences.h"

namespace {

constexpr wchar_t kSection[] = L"Preference_202206";
constexpr wchar_t kDefaultPhpFn[] = L"/Wrenkit/upload/share/upload.php";

// The leading decimal digits as an unsigned number, cut to its low 16 bits.
uint16_t LeadingDigits16(const std::wstring& text)
{
    uint32_t n = 0;
    for (wchar_t c : text) {
        if (c < L'0' || c > L'9')
            break;
        n = (n * 10 + uint32_t(c - L'0')) & 0xFFFFu;
    }
    return uint16_t(n);
}

// The value, or the default when the value is empty.
std::wstring NonEmptyOr(const std::wstring& value, const wchar_t* def) { return value.empty() ? def : value; }

// Left and right of the last backslash, else of the last slash.
size_t LastSeparator(const std::wstring& path)
{
    const size_t back = path.rfind(L'\\');
    return back != std::wstring::npos ? back : path.rfind(L'/');
}

std::wstring WithSlash(const std::wstring& text)
{
    return !text.empty() && (text.back() == L'/' || text.back() == L'\\') ? text : text + L"/";
}

// Where "User=" starts in the text, exact first, then in any case.
size_t FindUserKey(const std::wstring& text)
{
    const size_t exact = text.find(L"User=");
    if (exact != std::wstring::npos)
        return exact;
    std::wstring lower = text;
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(c));
    return lower.find(L"user=");
}

} // namespace

std::wstring GetUpFileIniPath()
{
    const std::wstring docs = DelLastSep(GetSpecialFolder(CSIDL_COMMON_DOCUMENTS));
    return UnifyPathSep(docs + L"/Temp/Wrenkit/_Setting/UpFile.ini", L'\\');
}

std::wstring GetUpFileSetting(const std::wstring& key, const std::wstring& def)
{
    const std::wstring path = GetUpFileIniPath();
    // Another common-documents folder may be shared: its file decides where
    // files are sent, so it must be beyond other users' reach.
    const char* shared = std::getenv("QUELT_COMMON_DOCUMENTS");
    if (shared && *shared && FileExistsW(path) && !IsTrustedFile(path)) {
        WriteLogLine(L"UpFile.ini ignored: other users can write it\t" + path);
        return def;
    }
    return ReadIniValue(path, kSection, key, def);
}

std::wstring GetNameTo7Bit() { return GetUpFileSetting(L"name_to_7bit", L"1"); }
std::wstring GetOpenHttp() { return GetUpFileSetting(L"open_http", L"https"); }
std::wstring GetPathLinkHtml() { return GetUpFileSetting(L"path_link_html", L""); }
std::wstring GetSelfCertificate() { return GetUpFileSetting(L"self_certificate", L""); }
std::wstring GetCertificateChecksOff() { return GetUpFileSetting(L"certificate_checks_off", L""); }

std::wstring GetUploadServer()
{
    const std::wstring server = GetUpFileSetting(L"server", L"");
    if (server.find(L'@') != std::wstring::npos) {
        WriteLogLine(L"UpFile.ini: a server with user information is not used");
        return L"";
    }
    return server;
}

std::wstring GetPhpFn() { return NonEmptyOr(GetUpFileSetting(L"php_fn", kDefaultPhpFn), kDefaultPhpFn); }

uint32_t GetUpMaxFileSize()
{
    uint32_t n = LeadingDigits16(NonEmptyOr(GetUpFileSetting(L"up_max_file_size", L"10M"), L"10M"));
    if (n == 0)
        n = 1;
    if (n > 32)
        n = 32;
    return n * 1048576u;
}

std::wstring GetLinkFolder()
{
    const std::wstring address = L"//" + GetUploadServer() + GetPhpFn();
    // A script name without a folder leaves the host's root, never a cut
    // into the leading "//".
    const size_t found = LastSeparator(address);
    const size_t sep = found < 2 ? address.size() : found;
    const std::wstring folder = address.substr(0, sep);
    const std::wstring name = sep < address.size() ? address.substr(sep + 1) : std::wstring();
    const size_t user = FindUserKey(name);
    if (user != std::wstring::npos)
        return WithSlash(folder) + name.substr(user + 5) + L"/";
    return WithSlash(folder) + L"data/";
}

std::wstring GetLinkBase()
{
    const std::wstring scheme = GetOpenHttp();
    return scheme + (scheme.empty() ? L"" : L":") + WithSlash(GetLinkFolder());
}

std::wstring GetIndexPageName(const std::wstring& name)
{
    return name.empty() ? GetUserName7Bit() + L"_index.htm" : name;
}

std::wstring GetUserName7Bit() { return NameTo7Bit(UserName()); }

UploadServer SplitUploadServer(const std::wstring& server)
{
    UploadServer parts;
    size_t colon = server.find(L':');
    if (server.starts_with(L'[')) {
        // An IPv6 address keeps its colons inside its brackets.
        colon = server.find(L"]:");
        if (colon != std::wstring::npos)
            ++colon;
    }
    if (colon == std::wstring::npos) {
        parts.host = server;
        return parts;
    }
    parts.host = server.substr(0, colon);
    const size_t next = server.find(L':', colon + 1);
    parts.portText = server.substr(colon + 1, next == std::wstring::npos ? std::wstring::npos : next - colon - 1);
    parts.port = LeadingDigits16(parts.portText);
    return parts;
}
