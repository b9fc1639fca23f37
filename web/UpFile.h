// The upload component's settings: one INI file of its own that configures
// the upload server for every program of the tool family, and the addresses
// derived from it under which uploaded files are reached. Read anew on every
// call; nothing here writes the file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// <common documents>\Temp\Wrenkit\_Setting\UpFile.ini
std::wstring GetUpFileIniPath();
// The key's value in section "Preference_202206", or the default. A file in
// a common-documents folder set apart from the user's own (the environment
// names it) counts only when no other user could have written it; otherwise
// the defaults apply and the log says why.
std::wstring GetUpFileSetting(const std::wstring& key, const std::wstring& def);

std::wstring GetNameTo7Bit();     // "name_to_7bit", "1"
std::wstring GetOpenHttp();       // "open_http", "https"
std::wstring GetPathLinkHtml();   // "path_link_html", empty
// "self_certificate", empty: the one certificate file a secure upload
// trusts; a value naming no readable file fails every secure upload.
std::wstring GetSelfCertificate();
// "certificate_checks_off", empty: exactly "1" turns a secure upload's
// certificate and host checks off.
std::wstring GetCertificateChecksOff();
// "server"; empty by default (nothing is uploaded then). A value carrying
// user information ("name:secret@host") is refused: empty, one log line.
std::wstring GetUploadServer();
// "php_fn"; an empty value gives "/Wrenkit/upload/share/upload.php".
std::wstring GetPhpFn();
// "up_max_file_size" (default "10M"): its leading digits' low 16 bits, 0 as
// 1 and above 32 as 32, in MiB.
uint32_t GetUpMaxFileSize();

// "//" server php_fn's folder, then the name after "User=" in its file part
// (any case) and "/", else "data/".
std::wstring GetLinkFolder();
// open_http, ":" when that is not empty, GetLinkFolder ending with "/".
std::wstring GetLinkBase();
// The name, else GetUserName7Bit() + "_index.htm".
std::wstring GetIndexPageName(const std::wstring& name);
// The log-on name made 7-bit and file-name safe.
std::wstring GetUserName7Bit();

// A server text split into host and port: "[v6-address]:port" at "]:" (the
// brackets stay with the host), any other text at its first ":". The port is
// the leading digits' low 16 bits, 0 when there are none.
struct UploadServer {
    std::wstring host;
    std::wstring portText;
    uint16_t port = 0;
};
UploadServer SplitUploadServer(const std::wstring& server);

// 16 random hex digits, a new draw each call.
std::string RandomHex16();
// Where a boundary's random part comes from (RandomHex16 for uploads).
using BoundaryRandom = std::string (*)();
// A multipart boundary: "-----UpFile__" + local "%H%M%S" + "_" + the
// random part.
std::string MakeUploadBoundary(BoundaryRandom random = RandomHex16);
// The POST body: the boundary line, the part's head naming "file_img" and
// the file's name (with '"', CR and LF as %22, %0D, %0A), the file's bytes
// and the closing line. With the "Debug" setting the body is also written
// to the dated work folder as <name>.txt.
std::string MakeMultipartBody(const std::wstring& file, const std::string& boundary);
// The boundary and MakeMultipartBody of the file, the boundary drawn again
// (from random) while it occurs in the file's bytes.
struct UploadBody {
    std::string boundary;
    std::string body;
};
UploadBody MakeUploadBody(const std::wstring& file, BoundaryRandom random = RandomHex16);
// The bytes written whole to <dated work folder>\<name>.
bool WriteBytesToDatedWorkFolder(const std::string& bytes, const std::wstring& name);

// Why the last upload that failed did, as a text for the user (the server's
// host and the network's error, the HTTP status, or the setting at fault;
// for UploadFiles the first attempt's reason of the file that failed);
// emptied by the call.
std::wstring TakeUploadFailure();

// One POST of the file to the server's script. True only for a 2xx answer.
// False without a request for a missing file, a folder, or one above the
// size limit; a server text with user information is never used. An empty
// scheme takes the "open_http" setting; "https" or port 443 go secure.
bool UploadFile(const std::wstring& scheme, const std::wstring& server, const std::wstring& object,
                const std::wstring& file);
// Every regular file of the list in turn (others skipped); a file that
// fails stops the list with false. Empty server and object take the
// settings. After a failed plain-HTTP attempt the file is sent again, then
// to the host without its port; a secure attempt is never repeated in clear.
bool UploadFiles(const std::vector<std::wstring>& files, const std::wstring& scheme, const std::wstring& server,
                 const std::wstring& object);
