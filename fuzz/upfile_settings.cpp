// The upload settings file on arbitrary bytes: every getter, the server
// split and the link addresses. The size limit stays within 1 to 32 MiB, the
// link folder is protocol-relative and ends with "/", and no server with
// user information comes out.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/common/FuzzEnv.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/TextFiles.h"
#include "web/UpFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzHome();
    const std::wstring path = GetUpFileIniPath();
    CreateFolders(GetFolder(path));
    if (!WriteFileBytes(path, ByteVec(data, data + size)))
        return 0;
    const uint32_t limit = GetUpMaxFileSize();
    FuzzCheck(limit >= (1u << 20) && limit <= (32u << 20) && limit % (1u << 20) == 0);
    const std::wstring server = GetUploadServer();
    FuzzCheck(server.find(L'@') == std::wstring::npos);
    const UploadServer parts = SplitUploadServer(server);
    FuzzCheck(parts.host.size() + parts.portText.size() <= server.size());
    const std::wstring folder = GetLinkFolder();
    FuzzCheck(folder.starts_with(L"//") && folder.ends_with(L"/"));
    FuzzCheck(GetLinkBase().ends_with(L"/"));
    (void)GetNameTo7Bit();
    (void)GetPathLinkHtml();
    (void)GetSelfCertificate();
    (void)GetCertificateChecksOff();
    (void)GetIndexPageName(L"");
    return 0;
}
