#include "xmlformats/ZAEManifest.h"

#include "system/Paths.h"
#include "system/TextFiles.h"
#include "system/Xml_Out.h"

bool ZAE_WriteManifest(const std::wstring& daePath)
{
    std::wstring text = L"<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n";
    // Escaped: a file name holding "&" or "<" would break the document.
    text += L"<dae_root>" + Xml_EscapeText(GetFileNameSz(daePath.c_str())) + L"</dae_root>\r\n";
    const std::wstring path = AddLastSep(GetFolderSz(daePath.c_str()), L'\\') + L"manifest.xml";
    return SaveTextUTF8(path, text, false);
}
