// A mail handed to the user's mail program for its compose window: subject,
// note text, recipients and attached files, through xdg-email (an argument
// vector, never a shell). The publishing road mails a page's address.
#pragma once

#include <array>
#include <string>
#include <vector>

class S_Mail {
public:
    // Finds xdg-email in PATH.
    S_Mail();
    virtual ~S_Mail() = default;
    S_Mail(const S_Mail&) = delete;
    S_Mail& operator=(const S_Mail&) = delete;

    // xdg-email was found.
    virtual bool IsAvailable();
    virtual bool Clear();
    virtual bool SetSubject(const std::wstring& text);
    virtual bool SetText(const std::wstring& text);
    virtual std::wstring GetSubject();
    virtual std::wstring GetText();
    virtual bool ClearRecipients();
    // Empties the recipients, then AddRecipient.
    virtual bool SetRecipient(const std::wstring& address);
    // False when not available or for no plain address (exactly one "@", no
    // blank or control character, no leading "-").
    virtual bool AddRecipient(const std::wstring& address);
    virtual bool ClearAttachments();
    // Empties the attachments; false when not available, else AddAttachments.
    virtual bool SetAttachments(const std::vector<std::wstring>& paths);
    virtual bool SetAttachment(const std::wstring& path);
    // Appends the existing files (no folders), drops repeats (first kept),
    // and sets subject and text from the attachments' names.
    virtual bool AddAttachments(const std::vector<std::wstring>& paths);
    // Appends the path without any test.
    virtual bool AddAttachment(const std::wstring& path);
    // Starts the compose window with the existing regular files attached.
    // False when not available. When the mail program fails, says so and
    // opens the send folder with copies of the attachments. True otherwise.
    virtual bool Send();
    // False without attachments; else opens the send folder in the file
    // manager.
    virtual bool ShowAttachments();
    // <temp>\Wrenkit.tmp\Send.tmp\%Y%m%d\%H%M%S\ with copies of the
    // attachments, all deleted when the program ends.
    virtual std::wstring MakeSendFolder();
    // The file names and the base names of the paths, repeats dropped, each
    // followed by CR LF.
    virtual std::array<std::wstring, 2> GetAttachmentNameLists(const std::vector<std::wstring>& paths);
    virtual bool SubjectFromAttachments();
    virtual bool TextFromAttachments();

    // The argument vector Send gives xdg-email.
    std::vector<std::wstring> SendArguments() const;

private:
    std::wstring m_program;
    std::wstring m_subject;
    std::wstring m_text;
    std::vector<std::wstring> m_attachments;
    std::vector<std::wstring> m_recipients;
};

// Copies each existing file into the folder (made when missing), over a
// file of the same name; true.
bool CopyFilesToFolder(const std::vector<std::wstring>& paths, const std::wstring& folder);
