/*
 * Publishes a model's page and hands its link on. PublishPageAndOpen uploads through
 * UploadModelPages, which comes back here to SelectUploadFiles to send the side files and sort out
 * the pages; OpenOrMailLink then acts on the finished address.
 */
#include "web/Publish.h"

#include <cwctype>

#include "system/Files.h"
#include "system/LogMessage.h"
#include "system/Paths.h"
#include "system/ShellExec.h"
#include "web/PageSet.h"
#include "web/S_Mail.h"
#include "web/UpFile.h"
#include "web/UploadFolder.h"

namespace {

bool IsWebAddress(const std::wstring& link)
{
    std::wstring lower = link.substr(0, 8);
    for (wchar_t& c : lower)
        c = wchar_t(std::towlower(c));
    return lower.starts_with(L"http://") || lower.starts_with(L"https://");
}

} // namespace

bool PublishPageAndOpen(const std::wstring& modelPath, const GonsA& model, const std::wstring& pageName)
{
    const std::wstring page = pageName.empty() ? GetUserName7Bit() + L".htm" : pageName;
    // Called to drop a reason left by an earlier upload, so that the message below can only name a
    // failure of this one.
    TakeUploadFailure();
    const bool ok = UploadModelPages(modelPath, model, page);
    if (ok)
        OpenOrMailLink(GetLinkBase() + page, L'O');
    else
        LogMessageBox(PublishFailedText(TakeUploadFailure()).c_str(), MB_OK | MB_ICONEXCLAMATION);
    return ok;
}

std::wstring PublishFailedText(const std::wstring& reason)
{
    std::wstring text = L"モデルのページをアップロードできませんでした\n" + GetLinkBase();
    if (!reason.empty())
        text += L"\n" + reason;
    return text;
}

std::vector<std::wstring> SelectUploadFiles(const std::vector<std::wstring>& files, bool* othersSent)
{
    const uint64_t limit = GetUpMaxFileSize();
    std::vector<std::wstring> pages;
    std::vector<std::wstring> others;
    for (const std::wstring& file : files) {
        const F_Stat st(file);
        // A file of exactly the limit still passes. What is dropped here is in neither list and
        // does not turn othersSent false.
        if (st.IsError() || !st.IsFile() || st.GetSize() > limit)
            continue;
        const std::wstring ext = GetExtLower(file);
        // An emf thumbnail or eqa model counts as "other" and is uploaded below, before the caller
        // sends the pages.
        const bool page = ext == L"png" || ext == L"jpg" || ext == L"htm" || ext == L"html" || ext == L"svg";
        (page ? pages : others).push_back(file);
    }
    const bool sent = UploadWithIndex(others, L"", L"", L"", L"");
    if (othersSent)
        *othersSent = sent;
    return pages;
}

bool OpenOrMailLink(const std::wstring& link, wchar_t code)
{
    if (code == L'O' || code == L'o') {
        if (IsWebAddress(link)) {
            S_Exec open;
            open.SetVerb(L"open");
            open.SetParam(link.c_str());
            open.Execute();
        } else {
            WriteLogLine(L"link not opened: not an http or https address\t" + link);
        }
    } else if (code == L'S' || code == L's') {
        S_Mail mail;
        mail.SetText(link);
        mail.Send();
    }
    CopyTextToClipboard(link.c_str());
    return true;
}
