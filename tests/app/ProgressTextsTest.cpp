// The texts the progress display shows in the title while a model is read,
// converted and written: step names for the user, never names from the code.
#include <gtest/gtest.h>

#include <atomic>
#include <cwctype>
#include <memory>
#include <set>

#include "app/Convert3D.h"
#include "conversion/PartsA_C3D.h"
#include "platform/MessageBox.h"
#include "platform/SysTime.h"
#include "platform/Wnd.h"
#include "tests/common/FakeProgressSink.h"
#include "tests/common/SheetStl.h"
#include "tests/system/SettingsFixture.h"

namespace {

std::atomic<DWORD> g_tick{0};

// Every title written, in title mode (no status bar), while it lives: it is
// the sink of a main window with nothing behind it, and every look at the
// clock finds a draw due.
struct TitleSink : FakeSink {
    TitleSink() : FakeSink(false)
    {
        SetProgressSink(this);
        SetThreadMainWnd(&window);
        SetTickSource([] { return g_tick += 1000; });
    }
    ~TitleSink() override
    {
        SetTickSource(nullptr);
        SetThreadMainWnd(nullptr);
        SetProgressSink(nullptr);
    }
    void SetWindowText(CWnd* w, const std::wstring& text) override
    {
        FakeSink::SetWindowText(w, text);
        titles.insert(text);
    }
    std::set<std::wstring> titles;
    CWnd window;
};

// The progress text of a title: after the saved title and its blanks, up to
// the two blanks that end it.
std::wstring TextOf(const std::wstring& title)
{
    const size_t from = title.find_first_not_of(L' ', 4);
    if (title.size() <= 4 || from == std::wstring::npos)
        return {};
    const std::wstring rest = title.substr(from);
    return rest.substr(0, rest.find(L"  "));
}

bool IsAsciiWordChar(wchar_t c) { return c < 0x80 && (std::iswalnum(c) || c == L'_' || c == L':'); }

// A name from the code: one word of ASCII letters, digits, '_' and ':'
// alone, or any word with '_', "::", '=' or a capital after a small letter.
bool LooksLikeCodeName(std::wstring text)
{
    while (!text.empty() && (text.back() == L'.' || text.back() == L' ' || text.back() == L'．'))
        text.pop_back();
    if (text.empty())
        return false;
    bool oneWord = true;
    for (wchar_t c : text)
        oneWord = oneWord && IsAsciiWordChar(c);
    if (oneWord && text.size() > 3)
        return true;
    if (text.find(L'_') != std::wstring::npos || text.find(L"::") != std::wstring::npos ||
        text.find(L'=') != std::wstring::npos)
        return true;
    for (size_t i = 1; i < text.size(); ++i)
        if (text[i - 1] < 0x80 && std::iswlower(text[i - 1]) && text[i] < 0x80 && std::iswupper(text[i]))
            return true;
    return false;
}

class ProgressTexts : public SettingsFixture {};

TEST_F(ProgressTexts, JudgeOfCodeNames)
{
    for (const wchar_t* code : {L"FaceArrayFromFaceList ...", L"PartsA::operator= ...", L"Pack ...", L"STL_Read_ASCII ...",
                                L"to_GonsA ...", L"Dxf::GetPartsA return", L"VertBL::ExportCSV"})
        EXPECT_TRUE(LooksLikeCodeName(code)) << code;
    for (const wchar_t* words : {L"STL 読み込み中 ...", L"Import OBJ ...", L"面の整理中 ...", L"表示データ生成中．．．", L""})
        EXPECT_FALSE(LooksLikeCodeName(words)) << words;
}

TEST_F(ProgressTexts, ReadingConvertingAndWritingAModelShowStepNames)
{
    const std::wstring stl = m_env.Wide("/sheet.stl");
    WriteBytes(stl, SheetStlBytes(4000));
    auto sink = std::make_unique<TitleSink>();
    Convert3D convert;
    const bool read = convert.Read(stl, false);
    PartsA_C3M model;
    model = convert.ToPartsA();
    bool written = true;
    for (const wchar_t* ext : {L"stl", L"obj", L"amf", L"x3d", L"ply", L"wrl"})
        written = convert.Write(m_env.Wide("/out.") + ext, true) && written;
    const std::set<std::wstring> titles = std::move(sink->titles);
    sink.reset();

    ASSERT_TRUE(read);
    EXPECT_TRUE(written);
    EXPECT_GT(model.GetCount(), 0);
    EXPECT_GE(titles.size(), 5u) << "too few progress titles to judge";
    for (const std::wstring& title : titles)
        EXPECT_FALSE(LooksLikeCodeName(TextOf(title))) << title;
}

} // namespace
