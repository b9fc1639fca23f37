/*
 * Tests S_Mail, which passes a mail to xdg-email as command arguments. The fixture puts a fake
 * xdg-email in place that records them, so no mail leaves the machine, and a scratch folder holds
 * the attachments. Most tests fill an S_Mail, send it or ask for its arguments, and compare the
 * list; the others cover a failing mail program and a PATH without one.
 */
#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "platform/SysPath.h"
#include "system/Files.h"
#include "tests/common/FakePrograms.h"
#include "tests/common/MessageBoxRecorder.h"
#include "tests/common/Scratch.h"
#include "web/S_Mail.h"

namespace {

class MailTest : public testing::Test {
protected:
    MailTest() { m_fakes.Add("xdg-email"); }
    std::wstring File(const std::string& name)
    {
        // The file must really exist, because Send leaves out attachments that are gone.
        WriteSysFile(m_files.Path() + "/" + name, "x");
        return FromSysPath(m_files.Path() + "/" + name);
    }
    FakePrograms m_fakes;
    ScratchFolder m_files;
};

} // namespace

// The page address alone: subject, body, no attachment, no recipient; the
// mail program gets an argument vector.
TEST_F(MailTest, ArgumentsOfAMail)
{
    S_Mail mail;
    ASSERT_TRUE(mail.IsAvailable());
    mail.SetSubject(L"page");
    mail.SetText(L"https://example.invalid/a b.htm");
    ASSERT_TRUE(mail.Send());
    EXPECT_EQ("--utf8\n--subject\npage\n--body\nhttps://example.invalid/a b.htm\n", m_fakes.Args("xdg-email"));

    const std::wstring a = File("a.pdf");
    const std::wstring gone = File("gone.png");
    mail.AddAttachment(a);
    mail.AddAttachment(gone);
    // Deleted after it was added, so only a check made at sending time can leave it out.
    DeleteFileW(gone.c_str());
    ASSERT_TRUE(mail.AddRecipient(L"u@example.invalid"));
    // The second Send of the same object still carries the subject and text set before the first.
    ASSERT_TRUE(mail.Send());
    EXPECT_EQ("--utf8\n--subject\npage\n--body\nhttps://example.invalid/a b.htm\n--attach\n" +
                  ToSysPath(a) + "\nu@example.invalid\n",
              m_fakes.Args("xdg-email"))
        << "a file deleted in between is left out";
}

// A file whose name is not UTF-8 reaches the mail program under the bytes
// the system holds, not with U+FFFD in their place.
TEST_F(MailTest, AttachmentNamesPassAsTheSystemsBytes)
{
    S_Mail mail;
    mail.SetSubject(L"s");
    mail.SetText(L"t");
    // The byte ff never occurs in UTF-8, and e3 81 is a three-byte character cut short; the last
    // name is valid, for comparison.
    for (const std::string name : {"bad\xff.pdf", "half\xe3\x81.pdf", "\xe6\x97\xa5.pdf"}) {
        const std::wstring path = File(name);
        ASSERT_TRUE(FileExistsW(path)) << name;
        // Replaces the attachment of the previous round, so one --attach is expected each time.
        mail.SetAttachment(path);
        ASSERT_TRUE(mail.Send());
        EXPECT_EQ("--utf8\n--subject\ns\n--body\nt\n--attach\n" + m_files.Path() + "/" + name + "\n",
                  m_fakes.Args("xdg-email"))
            << name;
    }
}

TEST_F(MailTest, RecipientsMustBePlainAddresses)
{
    S_Mail mail;
    // A leading hyphen could be read as an option by the mail program; the rest have a space, a
    // line break, an empty side, or not exactly one @.
    for (const wchar_t* bad : {L"-x@y", L"a b@c", L"ab", L"a@b@c", L"@b", L"a@", L"a@b\n", L""})
        EXPECT_FALSE(mail.AddRecipient(bad)) << bad;
    EXPECT_TRUE(mail.SetRecipient(L"a.b+c@d.example"));
    EXPECT_FALSE(mail.SetRecipient(L"-x@y"));
    for (const std::wstring& arg : mail.SendArguments())
        EXPECT_NE(L"a.b+c@d.example", arg) << "SetRecipient empties first";
}

TEST_F(MailTest, AttachmentListsDropRepeatsAndNameTheMail)
{
    S_Mail mail;
    const std::wstring a = File("a.pdf");
    const std::wstring b = File("b.png");
    // The repeated file and the folder are dropped without making the call fail, which leaves
    // a.pdf and b.png.
    ASSERT_TRUE(mail.AddAttachments({a, b, a, FromSysPath(m_files.Path())}));
    EXPECT_EQ(L"a\r\nb\r\n", mail.GetSubject());
    EXPECT_EQ(L"a.pdf\r\nb.png\r\n", mail.GetText());
    mail.AddAttachment(a);
    size_t attached = 0;
    for (const std::wstring& arg : mail.SendArguments())
        attached += arg == L"--attach";
    // Two from the list plus the repeat added singly.
    EXPECT_EQ(3u, attached) << "one by one, a repeat stays";
}

// A mail program that fails: the message, and the send folder with copies.
TEST_F(MailTest, FailedSendSaysSoAndOpensTheSendFolder)
{
    m_fakes.SetExit("xdg-email", 1);
    m_fakes.Add("xdg-open");
    MessageBoxRecorder boxes;
    S_Mail mail;
    mail.AddAttachments({File("a.pdf")});
    // Send still returns true when the program exits with 1, as the message and the opened folder
    // take over.
    EXPECT_TRUE(mail.Send());
    ASSERT_EQ(1u, boxes.Texts().size());
    EXPECT_EQ(L"メールを送信できませんでした", boxes.Texts()[0]);
    const std::string opened = m_fakes.Args("xdg-open", 3);
    EXPECT_NE(std::string::npos, opened.find("Send.tmp")) << opened;
    // The first recorded argument is the folder, so everything before the first line break is its
    // path.
    const std::string folder = opened.substr(0, opened.find('\n'));
    EXPECT_TRUE(RunSh("test -f \"$0/a.pdf\"", {folder}) == 0) << folder;
}

TEST(Mail, WithoutTheMailProgram)
{
    EnvOverride path("PATH", "/nonexistent");
    S_Mail mail;
    EXPECT_FALSE(mail.IsAvailable());
    EXPECT_FALSE(mail.Send());
    // The address has text on both sides of a single @, so the refusal comes from the missing
    // program.
    EXPECT_FALSE(mail.AddRecipient(L"a@b"));
    EXPECT_FALSE(mail.SetAttachments({}));
}
