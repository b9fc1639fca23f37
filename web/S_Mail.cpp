/*
 * Collects subject, text, recipients and attachments and sends them by running xdg-email with one
 * argument list. When the program does not start or reports an error, the attachments are copied
 * into a new temporary folder, which is opened for the user. Adding attachments as a list
 * overwrites subject and text with the file names, so SetSubject and SetText must be called after
 * AddAttachments or SetAttachments.
 */
#include "web/S_Mail.h"

#include <algorithm>
#include <unordered_set>

#include "platform/MessageBox.h"
#include "platform/PathResolve.h"
#include "platform/Process.h"
#include "system/DelFiles.h"
#include "system/Files.h"
#include "system/Paths.h"
#include "system/ShellExec.h"
#include "system/StrTools.h"
#include "system/TempFolders.h"
#include "system/TimeText.h"

namespace {

constexpr wchar_t kSendFailed[] = L"メールを送信できませんでした";

bool IsRegularFile(const std::wstring& path)
{
    const F_Stat st(path);
    return !st.IsError() && st.IsFile();
}

// An address a mail program takes as one recipient and nothing else.
bool IsPlainAddress(const std::wstring& address)
{
    // Recipients stand bare at the end of the argument list, where a leading "-" would be read as
    // an option.
    if (address.empty() || address.front() == L'-')
        return false;
    // "a@b" passes; "@b", "a@" and "a@b@c" do not.
    if (std::count(address.begin(), address.end(), L'@') != 1 || address.front() == L'@' || address.back() == L'@')
        return false;
    return std::none_of(address.begin(), address.end(), [](wchar_t c) { return c <= L' ' || c == 0x7F; });
}

// Keeps the first of equal items and the order: {a, b, a} gives {a, b}. Items are compared
// exactly, case included.
std::vector<std::wstring> WithoutRepeats(const std::vector<std::wstring>& items)
{
    std::vector<std::wstring> kept;
    std::unordered_set<std::wstring> seen;
    for (const std::wstring& item : items)
        if (seen.insert(item).second)
            kept.push_back(item);
    return kept;
}

// Send folders and their copies, deleted when the program ends.
DelFF_E& SendFolderList()
{
    static DelFF_E list;
    return list;
}

} // namespace

// The path is searched once per object; an empty result makes IsAvailable false for the object's
// whole life.
S_Mail::S_Mail() : m_program(FindProgramInPath(L"xdg-email")) {}

bool S_Mail::IsAvailable() { return !m_program.empty(); }

bool S_Mail::Clear()
{
    m_subject.clear();
    m_text.clear();
    m_attachments.clear();
    m_recipients.clear();
    return true;
}

bool S_Mail::SetSubject(const std::wstring& text)
{
    m_subject = text;
    return true;
}

bool S_Mail::SetText(const std::wstring& text)
{
    m_text = text;
    return true;
}

std::wstring S_Mail::GetSubject() { return m_subject; }
std::wstring S_Mail::GetText() { return m_text; }

bool S_Mail::ClearRecipients()
{
    m_recipients.clear();
    return true;
}

bool S_Mail::SetRecipient(const std::wstring& address)
{
    // Cleared before the new address is checked: a refused address leaves no recipient at all.
    m_recipients.clear();
    return AddRecipient(address);
}

bool S_Mail::AddRecipient(const std::wstring& address)
{
    if (!IsAvailable() || !IsPlainAddress(address))
        return false;
    m_recipients.push_back(address);
    return true;
}

bool S_Mail::ClearAttachments()
{
    m_attachments.clear();
    return true;
}

bool S_Mail::SetAttachments(const std::vector<std::wstring>& paths)
{
    // The old list goes even when no mail program is found and the result is false.
    m_attachments.clear();
    return IsAvailable() && AddAttachments(paths);
}

bool S_Mail::SetAttachment(const std::wstring& path)
{
    // Unlike the list versions, this neither checks the file nor touches subject and text;
    // SendArguments sorts out what is not a regular file.
    m_attachments.assign(1, path);
    return true;
}

bool S_Mail::AddAttachments(const std::vector<std::wstring>& paths)
{
    for (const std::wstring& path : paths)
        if (IsRegularFile(path))
            m_attachments.push_back(path);
    // Run over old and new entries together, so a path added in an earlier call is not attached
    // twice.
    m_attachments = WithoutRepeats(m_attachments);
    SubjectFromAttachments();
    TextFromAttachments();
    return true;
}

bool S_Mail::AddAttachment(const std::wstring& path)
{
    m_attachments.push_back(path);
    return true;
}

std::vector<std::wstring> S_Mail::SendArguments() const
{
    std::vector<std::wstring> args = {L"--utf8", L"--subject", m_subject, L"--body", m_text};
    for (const std::wstring& path : m_attachments) {
        // Checked again at sending, since a file may have vanished since it was added and the
        // single-file methods do not check.
        if (!IsRegularFile(path))
            continue;
        args.push_back(L"--attach");
        args.push_back(SysPathArgument(path)); // the file's name as the system holds it
    }
    args.insert(args.end(), m_recipients.begin(), m_recipients.end());
    return args;
}

bool S_Mail::Send()
{
    // The only way to a false result, and without any message. A failed send is reported to the
    // user by the box and the folder and still returns true.
    if (!IsAvailable())
        return false;
    ChildProcess mail;
    int status = -1;
    // Success takes all three: the program started, it was waited for, and it ended with 0.
    if (!(mail.Start(m_program, SendArguments()) && mail.Wait(INFINITE, &status) && status == 0)) {
        AfxMessageBox(kSendFailed, MB_OK);
        ShowAttachments();
    }
    return true;
}

bool S_Mail::ShowAttachments()
{
    if (m_attachments.empty())
        return false;
    S_Exec().Explore(MakeSendFolder().c_str());
    return true;
}

std::wstring S_Mail::MakeSendFolder()
{
    const std::wstring sendTmp = AddLastSep(GetTempFolder(), L'\\') + L"Wrenkit.tmp\\Send.tmp";
    const std::wstring day = sendTmp + L"\\" + NowToText(L"%Y%m%d");
    // One folder per second of the day: a send at 14:25:30 uses "142530" inside the day's folder.
    const std::wstring folder = day + L"\\" + NowToText(L"%H%M%S") + L"\\";
    CreateFolders(folder);
    DelFF_E& list = SendFolderList();
    list.Add(DelLastSep(folder));
    list.Add(day);
    list.Add(sendTmp);
    if (!m_attachments.empty()) {
        CopyFilesToFolder(m_attachments, folder);
        // Lists the copies found in the folder, not the attachments, so the user's own files are
        // never put up for deletion.
        list.AddList(ListFilesMatch(folder, L"*.*"));
    }
    return folder;
}

// Element 0 holds the file names, element 1 the names without extension, each freed of repeats on
// its own. For a\x.png, b\x.png and x.jpg, element 0 is x.png and x.jpg, element 1 just x.
std::array<std::wstring, 2> S_Mail::GetAttachmentNameLists(const std::vector<std::wstring>& paths)
{
    std::vector<std::wstring> names;
    std::vector<std::wstring> bases;
    for (const std::wstring& path : paths) {
        if (path.empty())
            continue;
        names.push_back(GetFileName(path));
        bases.push_back(GetBaseName(path));
    }
    return {JoinLinesCrLf(WithoutRepeats(names)), JoinLinesCrLf(WithoutRepeats(bases))};
}

bool S_Mail::SubjectFromAttachments()
{
    // Element 1, the base names, makes the subject; the text takes element 0, with extensions.
    m_subject = GetAttachmentNameLists(m_attachments)[1];
    return true;
}

bool S_Mail::TextFromAttachments()
{
    m_text = GetAttachmentNameLists(m_attachments)[0];
    return true;
}

bool CopyFilesToFolder(const std::vector<std::wstring>& paths, const std::wstring& folder)
{
    for (const std::wstring& path : paths) {
        const std::wstring target = AddLastSep(folder, L'\\') + GetFileName(path);
        // A path that no longer exists is passed over, and the result stays true.
        if (FileExistsW(path))
            CopyFileMkDir(path, target, false);
    }
    return true;
}
