// The menu resources of the view controls: the zoom menus 4001 and 4101,
// the eye menu 4002 and the user-eye popups 4111 and 4112.
#include <mutex>

#include "platform/CmdUI.h"
#include "view3d/EyeChange.h"

namespace {

using Items = std::vector<MenuTemplateItem>;

MenuTemplateItem Item(UINT id, const wchar_t* text) { return MenuTemplateItem{id, text, {}}; }
// An entry with nothing set stands for the dividing line, so an ordinary item needs an id or a
// text.
MenuTemplateItem Separator() { return MenuTemplateItem{}; }
MenuTemplateItem Popup(const wchar_t* text, Items items) { return MenuTemplateItem{0, text, std::move(items)}; }

// A zoom item: the word, then the accelerator letters between the record
// separators.
MenuTemplateItem ZoomItem(UINT id, const wchar_t* word, wchar_t latin, wchar_t kana, const wchar_t* tail = L"")
{
    // For 40004 this yields the word, "(", 0x1E, "I", 0x1F, the kana letter and ")". The
    // separators are appended as single characters because inside one string literal the hex
    // escape would also swallow a following hex digit, such as the F of 40001.
    std::wstring text = word;
    text += L'(';
    text += L'\x1E';
    text += latin;
    text += L'\x1F';
    text += kana;
    text += L')';
    text += tail;
    return Item(id, text.c_str());
}

Items ZoomItems(bool viewMenu)
{
    // These ids have to match the ranges that Zoom::OnCommand accepts: 40000 to 40006, 40010 to
    // 40014 and 40020. The order here is that of display only.
    Items items{Item(40000, L"再表示(&D)"),           ZoomItem(40004, L"１点拡大", L'I', L'ｶ'),
                ZoomItem(40005, L"１点縮小", L'O', L'ｼ'), ZoomItem(40006, L"移動", L'P', L'ｲ'),
                ZoomItem(40003, L"枠拡大", L'Z', L'ﾜ'),   ZoomItem(40002, L"復元", L'R', L'ﾌ'),
                ZoomItem(40001, L"全体表示", L'F', L'ｾ')};
    if (!viewMenu)
        items.push_back(Separator());
    // Zoom::PreviousView takes the id minus 40010 as the slot of its view ring, so these five ids
    // must stay consecutive and as many as Zoom::kRing.
    items.push_back(Popup(L"前画面(&P)", {Item(40010, L"前画面１"), Item(40011, L"前画面２"), Item(40012, L"前画面３"),
                                          Item(40013, L"前画面４"), Item(40014, L"前画面５")}));
    if (viewMenu) {
        items.push_back(Separator());
        items.push_back(ZoomItem(40020, L"スケール設定", L'S', L'ｽ', L"..."));
    }
    return items;
}

// The ids run upwards from the first: 41101 gives 41101 to 41110, and 41201 gives 41201 to 41210.
// The loop bound and the number of texts must change together.
Items UserEyeItems(UINT first)
{
    static const wchar_t* const kTexts[] = {L"視点１", L"視点２", L"視点３", L"視点４", L"視点５",
                                            L"視点６", L"視点７", L"視点８", L"視点９", L"視点１０"};
    Items items;
    for (UINT i = 0; i < 10; ++i)
        items.push_back(Item(first + i, kTexts[i]));
    return items;
}

Items PresetItems()
{
    // The groups are arranged for reading, not by number: 41040 to 41047 come first, and 41022
    // stands before 41020. Code that handles these commands can rely on the id but not on the
    // position.
    return {Item(41040, L"右標準(&S)"),
            Item(41041, L"左標準(&T)"),
            Item(41042, L"右後方(&S)"),
            Item(41043, L"左後方(&T)"),
            Separator(),
            Item(41044, L"右標準下(&S)"),
            Item(41045, L"左標準下(&T)"),
            Item(41046, L"右後方下(&S)"),
            Item(41047, L"左後方下(&T)"),
            Separator(),
            Item(41010, L"平面(&P)"),
            Item(41011, L"左間口平面(&P)"),
            Item(41022, L"右側面(&R)"),
            Item(41023, L"左側面(&L)"),
            Item(41020, L"正面(&F)"),
            Item(41021, L"背面(&B)"),
            Item(41012, L"下から(&B)"),
            Separator(),
            Item(41030, L"右アイソメ(&I)"),
            Item(41031, L"左アイソメ(&S)"),
            Item(41032, L"右後方アイソメ(&I)"),
            Item(41033, L"左後方アイソメ(&S)"),
            Separator(),
            Item(41034, L"右下アイソメ(&I)"),
            Item(41035, L"左下アイソメ(&S)"),
            Item(41036, L"右後方下アイソメ(&I)"),
            Item(41037, L"左後方下アイソメ(&S)")};
}

// The six moves of the eye (first 41300) or of the target (first 41400).
Items MoveItems(UINT first)
{
    return {Item(first, L"左へ移動(&E)"),     Item(first + 1, L"右へ移動(&I)"), Item(first + 2, L"前へ移動(&F)"),
            Item(first + 3, L"奥へ移動(&B)"), Item(first + 4, L"下へ移動(&D)"), Item(first + 5, L"上へ移動(&U)")};
}

Items EyeMoveItems()
{
    Items items{Item(41311, L"左回り移動(&L)"), Item(41310, L"右回り移動(&R)"), Separator()};
    // The six plain moves, 41300 to 41305, are spliced in between the turning items above and the
    // flips below. The target's menu gets the same texts from the same function with 41400 to
    // 41405.
    for (const MenuTemplateItem& item : MoveItems(41300))
        items.push_back(item);
    const Items rest{Separator(),
                     Item(41320, L"左右反転(&X)"),
                     Item(41321, L"前後反転(&Y)"),
                     Item(41322, L"上下反転(&Z)"),
                     Separator(),
                     Item(41330, L"近くへ移動(&N)"),
                     Item(41331, L"遠くへ移動(&F)"),
                     Separator(),
                     Item(41342, L"左回り回転(&L)"),
                     Item(41341, L"右回り回転(&R)"),
                     Separator(),
                     Item(41499, L"垂直ホイール(&W)")};
    items.insert(items.end(), rest.begin(), rest.end());
    return items;
}

Items EyeMenu()
{
    // The two user-eye popups carry the same ids as the separate resources 4111 and 4112, so a
    // command arrives alike from either menu. A change to UserEyeItems reaches both places.
    return {Popup(L"プリセット視点(&R)", PresetItems()),
            Popup(L"ユーザ登録視点(&U)", UserEyeItems(41101)),
            Popup(L"視点移動(&M)", EyeMoveItems()),
            Separator(),
            Popup(L"目標点移動(&T)", MoveItems(41400)),
            Separator(),
            Popup(L"ユーザ視点登録(&R)", UserEyeItems(41201)),
            Separator(),
            Item(41000, L"平行透視(&P)"),
            Item(41002, L"２点透視(&2)"),
            Item(41003, L"３点透視(&3)"),
            Separator(),
            Item(41350, L"視点設定(&S)..."),
            Item(41359, L"旧タイプ視点変更(&S)...")};
}

} // namespace

void RegisterViewMenus()
{
    static std::once_flag once;
    // Later calls do nothing, and a call from a second thread waits until the first has registered
    // all five. If registering throws, the flag stays open and the next call tries again. Every
    // resource has one popup at its top level, so its commands lie one level further down.
    std::call_once(once, [] {
        RegisterMenuResource(4001, {Popup(L"拡大／縮小(&Z)", ZoomItems(false))});
        RegisterMenuResource(4101, {Popup(L"表示(&V)", ZoomItems(true))});
        RegisterMenuResource(4002, {Popup(L"視点変更(&E)", EyeMenu())});
        RegisterMenuResource(4111, {Popup(L"ユーザ登録視点(&U)", UserEyeItems(41101))});
        RegisterMenuResource(4112, {Popup(L"ユーザ視点登録(&R)", UserEyeItems(41201))});
    });
}
