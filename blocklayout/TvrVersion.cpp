/*
 * Holds the table of layout file versions and decides which one a save writes. The choice has two
 * steps: the settings, the parts and the year give a newest and an older candidate, then the
 * stored settings or the user's answer pick one of them. The quotation setting and the answer are
 * kept for the whole run in one locked object, so the question appears at most once until
 * ResetTvrRunSettings clears it. The quiet variant follows the same path but never opens the
 * question.
 */
#include "blocklayout/TvrVersion.h"

#include <cwchar>
#include <mutex>
#include <optional>

#include "platform/MessageBox.h"
#include "platform/SysTime.h"
#include "platform/WinTypes.h"
#include "system/EnvKAVO.h"
#include "system/LogMessage.h"

namespace {

const wchar_t* const kType = L"KAVO BL";
const wchar_t* const kSection = L"BlockLay\\2006_08_16";

std::vector<FileInf> BuildHistory()
{
    return {
        FileInf(L"Non", L"-.-", L"1996.07.14 ×", L"ファイル情報なし"),
        FileInf(kType, L"0.1", L"1996.11.13 ×", L"管理情報の追加"),
        FileInf(kType, L"0.2", L"1996.12.18 ×", L"配置部材頂点情報追加"),
        FileInf(kType, L"0.3", L"1997.03.07 ×", L"３次元寸法情報追加"),
        FileInf(kType, L"0.4", L"1997.06.03 1997.07", L"視点情報変更"),
        FileInf(kType, L"0.5", L"1997.08.20 1997.12-1998.02", L"共通寸法情報追加"),
        FileInf(kType, L"0.6", L"1998.06.10 1998.08-1999.07", L"部材単位と入力単位への変更"),
        FileInf(kType, L"0.7", L"1999.07.28 ×", L"全てにクラス情報の追加\t（デバッグ用）"),
        FileInf(kType, L"1.0", L"1999.07.30 ×", L"データ互換，結合頂点情報追加"),
        FileInf(kType, L"1.1", L"1999.11.20 2000.05-2000.12", L"複合部材情報追加"),
        FileInf(kType, L"1.2", L"2000.12.20 2001.06-2002.06", L"３２色と寸法数の拡張（2001.06以降で読込み可能です）"),
        FileInf(kType, L"1.3", L"2002.04.10 2002.11", L"結合データに伴う変更（2002.11以降で正しく読込み可能です）"),
        FileInf(kType, L"1.4", L"2003.03.20 2003.06-2005.04",
                L"敷地寸法高さ追加（2001.06-2002.11は敷地寸法を消してください）"),
        FileInf(kType, L"1.5", L"2005.05.01 2005.08-2005.10", L"新部材対応に伴う変更（2005.05以降で正しく読込み可能です）"),
        FileInf(kType, L"2.0", L"2005.10.20 ×", L"TVK 部材の拡張（2005.10以降で正しく読込み可能です）"),
        FileInf(kType, L"2.1", L"2005.11.20 2005.11-2011.09", L"部材命名の拡張（2005.11以降で正しく読込み可能です）"),
        FileInf(kType, L"2.2", L"2006.03.30 2006.06-2011.09", L"WideChar対応\u3000（2006.06以降で正しく読込み可能です）"),
        FileInf(kType, L"2.3", L"2006.12.10 2007.01-2011.09", L"TVK 2007 対応 （2007.01以降で正しく読込み可能です）"),
        FileInf(kType, L"2.4", L"2011.10.01 2012.01-2018.00", L"Unicode 版\u3000（一部の情報が失われることがあります）"),
        FileInf(kType, L"2.5", L"2016.11.30 2016.12-2019.00", L"新しい関数への対応（2016.12 以降で読込み可能です）"),
        FileInf(kType, L"3.0", L"2016.11.30 2017.01-       ", L"コードを括る対応\u3000（2017.00 以降で読込み可能です）"),
        FileInf(kType, L"6.7", L"2006.06.20 2007.01-       ", L"QWR 対応（正しくないデータが書かれています）"),
    };
}

// Turns a version text into a number for comparing; a text without a leading number gives 0.
double Value(const wchar_t* version) { return std::wcstod(version, nullptr); }

// The values the run keeps once read or answered.
struct RunSettings {
    std::mutex lock;
    // Empty means not read or not asked yet, which differs from a stored 0.
    std::optional<int> addQuotM;
    std::optional<int> answer;
};

RunSettings& Run()
{
    static RunSettings run;
    return run;
}

int RunAddQuotM()
{
    RunSettings& run = Run();
    std::lock_guard<std::mutex> hold(run.lock);
    // Read on first use only; a later change of the setting has no effect until the reset.
    if (!run.addQuotM)
        run.addQuotM = EnvKAVO_GetInt(L"DaverErf\\Export", L"CODE_AddQuotM", 0);
    return *run.addQuotM;
}

int RunAnswer()
{
    RunSettings& run = Run();
    std::lock_guard<std::mutex> hold(run.lock);
    // The lock stays held while the question is open, so a second thread waits and gets the same
    // answer instead of opening another box.
    if (!run.answer)
        run.answer = LogMessageBox(L"最新の形式で保存しますか (2017.01 以降で読み込み可能です)\n"
                                   L"旧バージョンのプログラムでは正しく込みができなくなります\n"
                                   L"いいえを選択すると古い形式(Ver.2012.01)です\n"
                                   L"Ver.2011.10 以前では正しく読み込みできません\n"
                                   L"旧バージョンの読込みでは一部の情報が失われます",
                                   MB_YESNO | MB_DEFBUTTON2);
    return *run.answer;
}

// The version the answer to the question picks: Yes newest, No older,
// anything else 2.4.
const wchar_t* ByAnswer(const TvrCandidates& candidates, int answer)
{
    return answer == IDYES ? candidates.newest : answer == IDNO ? candidates.older : L"2.4";
}

} // namespace

const std::vector<FileInf>& TvrVersionHistory()
{
    // Built on the first call and kept until the program ends, so references to its rows stay
    // valid.
    static const std::vector<FileInf> history = BuildHistory();
    return history;
}

const FileInf& TvrVersionRow(const wchar_t* version)
{
    const auto& history = TvrVersionHistory();
    // The type is compared too, so the "Non" row is never matched by its version text; it is
    // reached only as the fallback below. A null version is looked up as an empty text.
    for (const FileInf& row : history)
        if (row.IsName(kType) && row.GetVersion() == CString(version ? version : L""))
            return row;
    return history.front();
}

TvrCandidates ChooseTvrCandidates(const TvrChoiceInput& in)
{
    // Starts from 2.2 and 1.4, the defaults of TvrCandidates; the order of the steps below
    // matters, as later ones overwrite earlier ones.
    TvrCandidates c;
    if (in.firstSize3GroupEmpty)
        c.older = L"1.3";
    if (in.usesPattern2007)
        c.newest = L"2.3";
    // From here on the newest candidate is at least 2.4, whatever the parts asked for.
    if (Value(c.newest) < 2.4)
        c.newest = L"2.4";
    // Sets the newest candidate to 3.0, so neither year step below applies any more.
    if (in.addQuotM) {
        c.newest = L"3.0";
        c.older = L"2.5";
    }
    // An unknown year of -1 passes by both year steps. In 2017 without the quotation setting the
    // pair stays 2.4 and 1.4, or 2.4 and 1.3 when the first group is empty.
    if (in.year >= 2018 && Value(c.newest) < 2.5) {
        c.newest = L"2.5";
        c.older = L"2.4";
    }
    // In 2019 the step above has already given 2.5 and 2.4, and this one raises the pair to 3.0
    // and 2.5.
    if (in.year >= 2019 && Value(c.newest) < 3.0) {
        c.newest = L"3.0";
        c.older = L"2.5";
    }
    return c;
}

const wchar_t* ChooseTvrVersion(const TvrCandidates& candidates, int saveTypeNewest, int askSaveNewType)
{
    // Without the question the setting alone decides, and RunAnswer is not called.
    if (!askSaveNewType)
        return saveTypeNewest ? candidates.newest : candidates.older;
    return ByAnswer(candidates, RunAnswer());
}

namespace {

// The choice's input for a save now.
TvrChoiceInput ChoiceInputNow(bool usesPattern2007, bool firstSize3GroupEmpty)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    TvrChoiceInput in;
    in.year = now.wYear;
    in.addQuotM = RunAddQuotM() != 0;
    in.usesPattern2007 = usesPattern2007;
    in.firstSize3GroupEmpty = firstSize3GroupEmpty;
    return in;
}

} // namespace

const wchar_t* ChooseTvrVersionNow(bool usesPattern2007, bool firstSize3GroupEmpty)
{
    const TvrChoiceInput in = ChoiceInputNow(usesPattern2007, firstSize3GroupEmpty);
    const int newest = EnvKAVO_GetInt(kSection, L"SaveTypeNewest", 1);
    const int ask = EnvKAVO_GetInt(kSection, L"AskSaveNewType", 0);
    return ChooseTvrVersion(ChooseTvrCandidates(in), newest, ask);
}

const wchar_t* ChooseTvrVersionQuiet(bool usesPattern2007, bool firstSize3GroupEmpty)
{
    const TvrChoiceInput in = ChoiceInputNow(usesPattern2007, firstSize3GroupEmpty);
    const TvrCandidates candidates = ChooseTvrCandidates(in);
    const int newest = EnvKAVO_GetInt(kSection, L"SaveTypeNewest", 1);
    // Passing 0 for the ask setting keeps ChooseTvrVersion from opening the question.
    if (!EnvKAVO_GetInt(kSection, L"AskSaveNewType", 0))
        return ChooseTvrVersion(candidates, newest, 0);
    std::optional<int> answer;
    {
        RunSettings& run = Run();
        std::lock_guard<std::mutex> hold(run.lock);
        // Copied out under the lock, so the choice below works on its own value.
        answer = run.answer;
    }
    // The newest candidate is not stored as an answer, so a later ChooseTvrVersionNow can still
    // ask.
    if (!answer)
        return candidates.newest;
    return ByAnswer(candidates, *answer);
}

// The 0.x rows of the history are thus not in the text form; 1.0 is the first that is.
bool IsTvrTextForm(const FileInf& version) { return version.MajorVersion() >= 1; }

void ResetTvrRunSettings()
{
    RunSettings& run = Run();
    std::lock_guard<std::mutex> hold(run.lock);
    run.addQuotM.reset();
    run.answer.reset();
}
