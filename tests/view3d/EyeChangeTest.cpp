// The eye control: the command table, the distance limits, user eyes and
// their stored texts, the menu state, the settings, and the handlers driven
// by message records and by toolkit events.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include <chrono>
#include <clocale>
#include <cmath>
#include <thread>

#include "platform/Messages.h"
#include "platform/QtWnd.h"
#include "tests/common/Widgets.h"
#include "tests/view3d/ViewFixture.h"
#include "tests/view3d/Degrees.h"

QUELT_TESTS_USE_WIDGETS();

namespace {

// Takes the wanted point first and compares coordinate by coordinate. Some callers widen the
// tolerance for user eyes, whose stored texts carry six decimals: an error of 5e-7 times the scale
// 60 is 3e-5.
void ExpectNear(const P3& want, const P3& got, double tol = 1e-9)
{
    EXPECT_NEAR(want.x, got.x, tol);
    EXPECT_NEAR(want.y, got.y, tol);
    EXPECT_NEAR(want.z, got.z, tol);
}

// Gives the tests an eye control that has a window and a box. The box sets the numbers used below:
// centre (5, 10, 2.5), largest extent 20, hence scale 3 x 20 = 60, and a diagonal of about 22.9.
class EyeChangeTest : public ViewFixture {
protected:
    EyeChg m_eye;
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_eye.SetWnd(m_view.Wnd());
        m_eye.SetBox(Box3{P3(0, 0, 0), P3(10, 20, 5)});
    }
    // Calls the handler directly, not through the message queue, so the eye has changed by the
    // time this returns. The result is the handler's own: 1 for a command it used, 0 for one it
    // refused or does not know.
    int Run(UINT id) { return m_eye.OnMessage(m_view.Command(id)); }
    // RegIsLocal, kept in the product profile, decides which of the two profiles holds the user
    // eyes and rotation settings. The wheel setting goes to the application profile without it.
    Profile& Product() { return EyeProductProfile(); }
    Profile& App() { return EyeAppProfile(); }
};

// The length of dir does not matter, as the test takes its unit vector.
struct PresetRow {
    UINT id;
    int code;
    P3 dir;
};

TEST_F(EyeChangeTest, PresetsTakeTheirDirectionAtThreeTimesTheLargestExtent)
{
    const PresetRow rows[] = {
        {41040, 'R', P3(7000, -10000, 6000)},    {41041, 'L', P3(-7000, -10000, 6000)},
        {41042, 'B', P3(7000, 10000, 6000)},     {41043, 'b', P3(-7000, 10000, 6000)},
        {41044, 's', P3(7000, -10000, -6000)},   {41045, 't', P3(-7000, -10000, -6000)},
        {41046, 'U', P3(7000, 10000, -6000)},    {41047, 'u', P3(-7000, 10000, -6000)},
        {41010, 'n', P3(0, 0, 10000)},           {41011, 'p', P3(0.01, 0, 10000)},
        {41012, 'm', P3(0, -0.01, -10000)},      {41022, 'r', P3(10000, 0, 0)},
        {41023, 'l', P3(-10000, 0, 0)},          {41020, 'f', P3(0, -10000, 0)},
        {41021, 'c', P3(0, 10000, 0)},           {41030, 'I', P3(10000, -10000, 10000)},
        {41031, 'S', P3(-10000, -10000, 10000)}, {41032, 'J', P3(10000, 10000, 10000)},
        {41033, 'j', P3(-10000, 10000, 10000)},  {41034, 'K', P3(10000, -10000, -10000)},
        {41035, 'k', P3(-10000, -10000, -10000)}, {41036, 'H', P3(10000, 10000, -10000)},
        {41037, 'h', P3(-10000, 10000, -10000)},
    };
    for (const PresetRow& row : rows) {
        SCOPED_TRACE(row.id);
        // Makes the eye three-point first, so that the 'P' expected below shows the preset itself
        // going back to a parallel view.
        Run(41003);
        EXPECT_EQ(1, Run(row.id));
        const EyeV eye = m_eye.GetEye();
        EXPECT_EQ('P', eye.m_kind);
        EXPECT_EQ(row.code, eye.m_code);
        // Extents (10, 20, 5): 3 x 20, between 1.5 and 1000 diagonals.
        ExpectNear(row.dir.Unit() * 60.0, eye.m_pos);
        // The position is relative to the target, and the target is the middle of the box.
        ExpectNear(P3(5, 10, 2.5), eye.m_center);
        CCmdUI ui(row.id, nullptr);
        m_eye.OnUpdateCommand(ui);
        EXPECT_EQ(1, ui.GetCheck());
    }
    // Taking the flag also clears it, so the many changes above count as one and the second call
    // finds nothing.
    EXPECT_EQ(1, m_eye.TakeChanged());
    EXPECT_EQ(0, m_eye.TakeChanged());
}

// dmin and dmax are multiples of the box diagonal, while distance is the absolute length expected
// afterwards.
struct LimitRow {
    const char* name;
    double dmin, dmax;
    double distance;
    int kind;
};

TEST_F(EyeChangeTest, TheFinishKeepsTheEyeWithinTheDistanceLimits)
{
    // The diagonal, sqrt(525) or about 22.91. The default limits are thus about 34.4 and 22913,
    // and 78 lies between them. A minimum of 10 lifts the eye to 229.1, a maximum of 2 holds it at
    // 45.8.
    const double e = std::sqrt(10.0 * 10 + 20 * 20 + 5 * 5);
    // After a preset at 60 turned three-point and moved 1.3 times away (78).
    const LimitRow rows[] = {
        {"defaults", 1.5, 1000, 78, '3'},
        {"minimum above", 10, 1000, 10 * e, '3'},
        {"maximum below", 1.5, 2, 2 * e, 'P'},
        // Unusable pairs give the defaults (a maximum of 0 put the eye on
        // its target, a negative one behind it, crossed ones nowhere).
        {"maximum 0", 1.5, 0, 78, '3'},
        {"maximum negative", 1.5, -1, 78, '3'},
        {"minimum 0", 0, 1000, 78, '3'},
        {"crossed", 5, 2, 78, '3'},
    };
    for (const LimitRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Back to the default limits before the starting eye is made, or the limits of the
        // previous row would already move the preset.
        Product().WriteDouble(L"EyeChg", L"DistanceMin", 1.5);
        Product().WriteDouble(L"EyeChg", L"DistanceMax", 1000);
        Run(41040);
        Run(41003);
        // The limits change behind the control's back. They are read again when the next command
        // finishes, so no new object is needed.
        Product().WriteDouble(L"EyeChg", L"DistanceMin", row.dmin);
        Product().WriteDouble(L"EyeChg", L"DistanceMax", row.dmax);
        Run(41331);
        const EyeV eye = m_eye.GetEye();
        EXPECT_NEAR(row.distance, eye.m_pos.Length(), 1e-9);
        // Running into the maximum also turns the eye parallel, as the "maximum below" row shows.
        // Being pushed out to the minimum leaves the kind alone.
        EXPECT_EQ(row.kind, eye.m_kind);
        // Limiting changes the length of the position, not its direction.
        ExpectNear(P3(7000, -10000, 6000).Unit(), eye.m_pos.Unit());
    }
}

TEST_F(EyeChangeTest, KindsMovesAndTargets)
{
    // Seen straight from above, the two-point view is refused with 0 and the eye stays as it was.
    // From the corner preset the same command works.
    Run(41010);
    EXPECT_EQ(0, Run(41002)) << "no two-point view from above";
    EXPECT_EQ('P', m_eye.GetEye().m_kind);
    Run(41040);
    EXPECT_EQ(1, Run(41002));
    EXPECT_EQ('2', m_eye.GetEye().m_kind);

    // Changing the kind back does not move the eye: the position read here serves below as the
    // position of a fresh preset.
    Run(41000);
    const P3 before = m_eye.GetEye().m_pos;
    // A step is 6 here, a tenth of 60. It goes along the x axis and not along the line of sight.
    Run(41300);
    ExpectNear(before - P3(6, 0, 0), m_eye.GetEye().m_pos);
    Run(41301);
    Run(41322);
    // This command mirrors the eye to the other side of the target's height by changing the sign
    // of z.
    EXPECT_NEAR(-before.z, m_eye.GetEye().m_pos.z, 1e-9);
    Run(41322);
    // Disabled in the menu for a parallel eye, but it still acts when sent.
    Run(41040);
    Run(41330);
    // One step nearer takes the distance from 60 to 48.
    ExpectNear(before * 0.8, m_eye.GetEye().m_pos);
    // Starts again from the preset, so that the rotation is compared with an eye that was not
    // zoomed.
    Run(41040);
    Run(41310);
    ExpectNear(EyeV::EyeV_Pos(before, 'P', P3()).RotateH(3 * kDeg).m_pos, m_eye.GetEye().m_pos);

    // Target moves by a twentieth of the box, kept inside it.
    Run(41401);
    ExpectNear(P3(5.5, 10, 2.5), m_eye.GetEye().m_center);
    // A step in z is 5 / 20 = 0.25, so ten steps lead from 2.5 to the top at 5. The other five
    // must stop at the box.
    for (int i = 0; i < 15; ++i)
        Run(41405);
    ExpectNear(P3(5.5, 10, 5), m_eye.GetEye().m_center);
}

TEST_F(EyeChangeTest, UnknownCommandsShowTheirIdAndAWindowlessObjectComplainsOnce)
{
    // The box shows the id in hexadecimal and decimal: 0xA40F is 41984 + 15 = 41999.
    EXPECT_EQ(0, Run(41999));
    ASSERT_EQ(1u, m_boxes.size());
    EXPECT_EQ(L"無効なメニューＩＤ0xA40F (41999)", m_boxes[0]);

    // This object gets no window, so the two mouse moves and the command are refused with 0. Its
    // complaint is shown for the first of them.
    EyeChange none;
    const MSG move = m_view.Mouse(WM_MOUSEMOVE, 10, 10);
    EXPECT_EQ(0, none.OnMessage(move));
    EXPECT_EQ(0, none.OnMessage(move));
    EXPECT_EQ(0, none.OnMessage(m_view.Command(41040)));
    ASSERT_EQ(2u, m_boxes.size()) << "one box per object, not one per mouse move";
    EXPECT_EQ(L"！　EyeChange のＷｎｄが初期化されていない　！", m_boxes[1]);

    // Moves the eye off its default, so that the last check can tell a reset from an eye that was
    // never touched.
    Run(41040);
    m_eye.SetWnd(m_view.Wnd());
    ASSERT_EQ(3u, m_boxes.size());
    EXPECT_EQ(L"EyeChange の  Wnd  が既に初期化されてる", m_boxes[2]);
    // A second SetWnd does more than complain: it also puts the eye back to its default.
    EXPECT_TRUE(m_eye.GetEye().IsEqual(EyeV()));
}

TEST_F(EyeChangeTest, ToggleCommandsFlipFlagsAndTheWheelSetting)
{
    EXPECT_EQ(0, m_eye.GetDragTurn());
    EXPECT_EQ(1, Run(41489));
    EXPECT_EQ(1, m_eye.GetDragTurn());
    // A flag set by the command is not undone by a pop that follows it.
    m_eye.PopDragTurn();
    EXPECT_EQ(1, m_eye.GetDragTurn());
    EXPECT_EQ(1, Run(41499));
    EXPECT_EQ(1, m_eye.GetUseWheel());
    EXPECT_EQ(1, App().GetInt(L"EyeChg", L"UseMWheel", 0));
    // A new object picks up the stored wheel setting when it is constructed, without a window or a
    // command.
    EyeChg fresh;
    EXPECT_EQ(1, fresh.GetUseWheel());
    Run(41499);
    // The fallback passed here is 1, so a 0 can come only from a stored value. The check for 1
    // above passes 0 for the same reason.
    EXPECT_EQ(0, App().GetInt(L"EyeChg", L"UseMWheel", 1));

    EXPECT_EQ(1, Run(41341));
    EXPECT_EQ(4, m_eye.GetMode());
    // While a rotation runs, the command for the other direction just ends it. It has to be sent
    // once more to start its own mode, 3.
    EXPECT_EQ(1, Run(41342));
    EXPECT_EQ(0, m_eye.GetMode()) << "a second rotation command stops the first";
    Run(41342);
    EXPECT_EQ(3, m_eye.GetMode());
    Run(41040);
    EXPECT_EQ(0, m_eye.GetMode()) << "any cancelling command ends it";
}

// The state expected of one menu item. The radio field tells whether its mark is a radio mark; the
// second table is compared by enabled and check alone.
struct StateRow {
    UINT id;
    BOOL enabled;
    int check;
    bool radio;
};

TEST_F(EyeChangeTest, MenuStateFollowsTheEye)
{
    // The eye is parallel and straight above its target, so the two-point item and the nearer step
    // are greyed. Graying is a matter of the menu: the handler still acts on some of these ids
    // when they are sent.
    Run(41010); // from above, parallel
    const StateRow plan[] = {
        {41000, TRUE, 1, true},  {41002, FALSE, 0, true}, {41003, TRUE, 0, true},  {41010, TRUE, 1, false},
        {41040, TRUE, 0, false}, {41304, FALSE, 0, false}, {41310, FALSE, 0, false}, {41300, TRUE, 0, false},
        {41320, FALSE, 0, false}, {41322, TRUE, 0, false}, {41330, FALSE, 0, false}, {41341, TRUE, 0, true},
        {41350, TRUE, 0, false}, {41351, TRUE, 0, false}, {41489, TRUE, 0, false}, {41499, TRUE, 0, false},
        {41100, TRUE, 0, false},
    };
    for (const StateRow& row : plan) {
        SCOPED_TRACE(row.id);
        CCmdUI ui(row.id, nullptr);
        EXPECT_EQ(1, m_eye.OnUpdateCommand(ui));
        EXPECT_EQ(row.enabled, ui.IsEnabled());
        EXPECT_EQ(row.check, ui.GetCheck());
        EXPECT_EQ(row.radio, ui.IsRadio());
    }
    // Now the eye lies on the x axis, level with its target, and is three-point. That frees the
    // nearer step 41330 and greys others, such as 41301.
    Run(41022); // from the right
    Run(41003);
    m_eye.SetDragTurn(1);
    const StateRow side[] = {
        {41003, TRUE, 1, true},  {41301, FALSE, 0, false}, {41300, TRUE, 0, false}, {41330, TRUE, 0, false},
        {41321, FALSE, 0, false}, {41489, TRUE, 1, false},
    };
    for (const StateRow& row : side) {
        SCOPED_TRACE(row.id);
        CCmdUI ui(row.id, nullptr);
        m_eye.OnUpdateCommand(ui);
        EXPECT_EQ(row.enabled, ui.IsEnabled());
        EXPECT_EQ(row.check, ui.GetCheck());
    }
    // A 0 says that the id does not belong to the eye control, while the target command below is
    // recognised with 1.
    CCmdUI unknown(40000, nullptr);
    EXPECT_EQ(0, m_eye.OnUpdateCommand(unknown));
    CCmdUI target(41403, nullptr);
    EXPECT_EQ(1, m_eye.OnUpdateCommand(target));
}

TEST_F(EyeChangeTest, UserEyeItemsShowTheirEyeAndCheckTheCurrentOne)
{
    // Nothing has been stored yet, so the item gives the built-in eye of this slot: a two-point
    // view along (0, -1, 0.2) at the scale 60.
    Run(41105);
    const EyeV us5 = m_eye.GetEye();
    EXPECT_EQ('2', us5.m_kind);
    ExpectNear(P3(0, -1, 0.2).Unit() * 60.0, us5.m_pos, 1e-4);
    CCmdUI ui(41105, nullptr);
    m_eye.OnUpdateCommand(ui);
    EXPECT_EQ(1, ui.GetCheck());
    // The text shows the scaled position with three decimals: 60 x -0.980581 is -58.835 and 60 x
    // 0.196116 is 11.767.
    EXPECT_EQ(L"視点５　 ２点      0.000    -58.835     11.767", ui.GetText());
    CCmdUI ten(41110, nullptr);
    m_eye.OnUpdateCommand(ten);
    EXPECT_EQ(0, ten.GetCheck());
    // Finding the text at index 0 tests for a prefix, as the coordinates that follow are not of
    // interest here.
    EXPECT_EQ(0, ten.GetText().Find(L"視点１０ ２点 "));
    CCmdUI save(41205, nullptr);
    m_eye.OnUpdateCommand(save);
    // The id 100 higher registers the same slot, and it is checked along with the item that shows
    // the eye.
    EXPECT_EQ(1, save.GetCheck());
    EXPECT_TRUE(save.GetText().IsEmpty()) << "registration items keep their text";
}

TEST_F(EyeChangeTest, NamesAndScales)
{
    // Old short names are translated, and a name without a translation passes through unchanged.
    EXPECT_EQ(CString(L"PlnF"), NormalizeEyeName(L"Pln"));
    EXPECT_EQ(CString(L"Back"), NormalizeEyeName(L"Bck"));
    EXPECT_EQ(CString(L"Plnx"), NormalizeEyeName(L"Plnx"));
    // Three times the largest extent would be 0.6, which is raised to the minimum of 1.
    EXPECT_EQ(1.0, EyeScale(P3(0.1, 0.2, 0.05)));
    EXPECT_EQ(60.0, EyeScale(P3(10, 20, 5)));
    // A tiny model: the preset sits at distance 1.
    EXPECT_NEAR(1.0, EyeFromName(L"StdR", P3(0.1, 0.1, 0.1)).m_pos.Length(), 1e-12);
    EXPECT_EQ('n', EyeFromLegacyName(L"Pln", P3(1, 1, 1)).m_code);
    // An unknown name falls back to a parallel view from above, at 3 x 1 from the target.
    const EyeV other = EyeFromName(L"Nope", P3(1, 1, 1));
    EXPECT_EQ('P', other.m_kind);
    ExpectNear(P3(0, 0, 3), other.m_pos);
}

// regIsLocal and pointIsFix are the settings under test, store names the profile whose section is
// read, and fixture is the text file it must match.
struct StoreRow {
    const char* name;
    int regIsLocal, pointIsFix;
    const char* store;
    const char* fixture;
};

// The text a user eye is stored as, under each store and position rule,
// against texts written by hand; and the eye read back.
TEST_F(EyeChangeTest, UserEyesAreStoredAsTextAndReadBack)
{
    const StoreRow rows[] = {
        {"product, relative", 0, 0, "KAVO", "EyeChg_product_relative.txt"},
        {"product, fixed", 0, 1, "KAVO", "EyeChg_product_fixed.txt"},
        {"application, relative", 1, 0, "Quelt", "EyeChg_app_relative.txt"},
        {"application, fixed", 1, 1, "Quelt", "EyeChg_app_fixed.txt"},
    };
    for (const StoreRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Both the file and the cached profile must go. Otherwise entries written by the previous
        // row could still stand in the section that is compared as a whole.
        RunSh("rm -f \"$0\"/cfg/GorvaIT/registry.reg", {m_scratch.Path()});
        ResetProfileCache();
        // The two switches go to the product profile for the application rows as well, since that
        // is where they are looked up.
        Product().WriteInt(L"EyeChg", L"RegIsLocal", row.regIsLocal);
        Product().WriteInt(L"EyeChg", L"PointIsFix", row.pointIsFix);
        // Box extents (10, 20, 5): scale 60.
        SaveUserEye(L"Us5", P3(10, 20, 5), 0, -58.83484054145521, 11.76696810829104, '2');
        SaveUserEye(L"Us1", P3(10, 20, 5), 30, -60, 45, '3');
        SaveUserEye(L"Prc", P3(10, 20, 5), -6, 12, 0.5, 'P');
        // Both values lie outside their ranges, so reading them at the end of the row gives the
        // nearest limits, 1 and 10000.
        SetRotateDeg(0);
        SetRotateTiming(20000);
        EXPECT_EQ(DataText(row.fixture), SectionText(row.store, "EyeChg"));
        // Saving and loading use the same box, so the position comes back alike under both rules:
        // the relative text is multiplied by the scale again, the fixed one is taken as it stands.
        const EyeV back = EyeFromName(L"Us1", P3(10, 20, 5));
        EXPECT_EQ('3', back.m_kind);
        ExpectNear(P3(30, -60, 45), back.m_pos, 1e-4);
        EXPECT_EQ(1, GetRotateDeg());
        EXPECT_EQ(10000, GetRotateTiming());
    }
}

TEST_F(EyeChangeTest, UserEyeTextsIgnoreTheUsersNumberFormat)
{
    // Copied into a string, because the buffer setlocale returns may be overwritten by the next
    // call.
    const std::string saved = setlocale(LC_NUMERIC, nullptr);
    ASSERT_NE(nullptr, setlocale(LC_NUMERIC, "de_DE.UTF-8")) << "de_DE.UTF-8 locale missing; scripts/setup makes it";
    // Saving, loading and the built-in fallback run under a locale whose decimal sign is a comma.
    // A formatter or parser that follows the locale would write or read 0,980581 here.
    SaveUserEye(L"Us5", P3(10, 20, 5), 0, -58.83484054145521, 11.76696810829104, '2');
    const CString text = Product().GetString(L"EyeChg", L"Us5", L"");
    const EyeV back = EyeFromName(L"Us5", P3(10, 20, 5));
    const EyeV fallback = EyeFromName(L"Us6", P3(1, 1, 1));
    // The locale belongs to the whole process, so it is put back as soon as the values are in
    // hand.
    setlocale(LC_NUMERIC, saved.c_str());
    // 50 is the character code of the kind '2'. The rest is the position divided by the scale, for
    // example -58.834841 / 60 = -0.980581.
    EXPECT_EQ(CString(L"50 0.000000 -0.980581 0.196116"), text);
    ExpectNear(P3(0, -0.980581, 0.196116) * 60.0, back.m_pos, 1e-9);
    ExpectNear(P3(0.7, -1, 0.2).Unit() * 3.0, fallback.m_pos, 1e-5);
}

struct TextRow {
    const wchar_t* text;
    int kind;
    P3 pos;
};

TEST_F(EyeChangeTest, UnparsableUserEyeTextsGiveZeros)
{
    // A text is a kind, as a character code, and three numbers: 50 is '2', 51 is '3', 80 is 'P',
    // and other codes give 'P'. In the fifth row the leading blanks make two empty pieces, so the
    // kind and x read as 0, 51 lands in y, and the empty piece between CR and LF is z.
    const TextRow rows[] = {
        // An empty text is one empty piece: kind 0.
        {L"", 'P', P3(0, 0, 0)},
        {L"abc", 'P', P3(0, 0, 0)},
        {L"51 1 2", '3', P3(1, 2, 0)},
        {L"50 x 0.5 y", '2', P3(0, 0.5, 0)},
        // Every blank, carriage return and line feed ends a piece: runs
        // of them make empty pieces, which read as 0.
        {L"  51\r\n0.25   -1\n0.5  ", 'P', P3(0, 51, 0)},
        {L"80 1,5 2 3", 'P', P3(1, 2, 3)},
        {L"99 1e999 -1e999 nan", 'P', P3(HUGE_VAL, -HUGE_VAL, 0)},
    };
    // With fixed positions the numbers of the text come back unscaled, so they can be compared
    // exactly.
    Product().WriteInt(L"EyeChg", L"PointIsFix", 1);
    for (const TextRow& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.text)));
        Product().WriteString(L"EyeChg", L"Us3", row.text);
        const EyeV eye = EyeFromName(L"Us3", P3(1, 1, 1));
        EXPECT_EQ(row.kind, eye.m_kind);
        EXPECT_EQ(row.pos.x, eye.m_pos.x);
        EXPECT_EQ(row.pos.y, eye.m_pos.y);
        // NaN is unequal to everything, itself included, so this comparison is skipped for a
        // reader that accepts "nan". One that does not must give 0.
        if (!std::isnan(eye.m_pos.z)) {
            EXPECT_EQ(row.pos.z, eye.m_pos.z);
        }
    }
}

struct ClampRow {
    int stored;
    int degrees;
    int ms;
};

TEST_F(EyeChangeTest, RotationSettingsAreClampedWhenRead)
{
    // Nothing is stored yet, so these are the defaults.
    EXPECT_EQ(3, GetRotateDeg());
    EXPECT_EQ(100, GetRotateTiming());
    // A stored 0 ms timer would spin the interface thread; a 0 degree step
    // would turn nothing forever.
    const ClampRow rows[] = {{0, 1, 1}, {-5, 1, 1}, {90, 90, 90}, {500, 180, 500}, {99999, 180, 10000}};
    // One stored number goes to both settings, which have different ranges: 1 to 180 degrees and 1
    // to 10000 ms. So 500 becomes 180 degrees but stays 500 ms.
    for (const ClampRow& row : rows) {
        SCOPED_TRACE(row.stored);
        Product().WriteInt(L"EyeChg", L"RotateDeg", row.stored);
        Product().WriteInt(L"EyeChg", L"RotateTiming", row.stored);
        EXPECT_EQ(row.degrees, GetRotateDeg());
        EXPECT_EQ(row.ms, GetRotateTiming());
    }
    // The switch moves the reading to the application profile at once. The product profile still
    // holds 99999 from the last row, which would have given 180.
    Product().WriteInt(L"EyeChg", L"RegIsLocal", 1);
    App().WriteInt(L"EyeChg", L"RotateDeg", 7);
    EXPECT_EQ(7, GetRotateDeg());
}

TEST_F(EyeChangeTest, WheelWritesItsSettingByHand)
{
    Run(41499);
    EXPECT_EQ(DataText("EyeChg_wheel.txt"), SectionText("Quelt", "EyeChg"));
}

// ---- Handlers ----

TEST_F(EyeChangeTest, ADragTurnsByTheWholeWidthAndHeight)
{
    // turn and tilt are the expected whole degrees: 100 pixels of 400 give 180 / 4 = 45, and 30 of
    // 300 give 120 / 10 = 12. 3 pixels give 1.35, which becomes 1.
    struct Row {
        const char* name;
        int dx, dy, inverse;
        int turn, tilt;
    };
    // Client 400 x 300: 180 degrees across, 120 down.
    const Row rows[] = {
        {"100 left", -100, 0, 0, 45, 0}, {"3 left", -3, 0, 0, 1, 0},   {"inverse", -100, 0, 1, -45, 0},
        {"30 up", 0, -30, 0, 0, -12},    {"30 up inverse", 0, -30, 1, 0, 12},
    };
    m_eye.SetDragTurn(1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Product().WriteInt(L"EyeChg", L"InverseDrag", row.inverse);
        Run(41040);
        const EyeV start = m_eye.GetEye();
        EXPECT_EQ(1, m_eye.OnMessage(m_view.Mouse(WM_LBUTTONDOWN, 300, 150)));
        EXPECT_EQ(1, m_eye.IsTurning());
        // The press takes the mouse capture, so the drag goes on outside the window. The release
        // has to give it back.
        EXPECT_EQ(m_view.Handle(), GetCapture());
        EXPECT_EQ(1, m_eye.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 300 + row.dx, 150 + row.dy)));
        // The wanted eye is computed from the eye at the press, turned first and tilted second.
        const EyeV want = start.RotateH(row.turn * kDeg).RotateV(row.tilt * kDeg);
        ExpectNear(want.m_pos, m_eye.GetEye().m_pos);
        m_eye.OnMessage(m_view.Mouse(WM_LBUTTONUP, 300 + row.dx, 150 + row.dy));
        EXPECT_EQ(0, m_eye.IsTurning());
        EXPECT_EQ(nullptr, GetCapture());
    }
}

TEST_F(EyeChangeTest, ReleasingAtThePressPointPostsTheEndButChangesNothing)
{
    PostedCommands posted(m_view.Handle());
    m_eye.SetNotifyTurn(1);
    // Clears what the set-up may have marked, so that the check below speaks of the drag alone.
    m_eye.TakeChanged();
    // Alt turns without the drag-turn flag.
    {
        const MSG down = m_view.Mouse(WM_LBUTTONDOWN, 100, 100);
        // Makes this the current message, with Alt held, for the length of the block. The move and
        // the release come after it, so a turn once begun does not need Alt any longer.
        MessageScope scope(down, true);
        EXPECT_EQ(1, m_eye.OnMessage(down));
    }
    m_eye.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 100, 100));
    EXPECT_EQ(1, m_eye.OnMessage(m_view.Mouse(WM_LBUTTONUP, 100, 100)));
    EXPECT_EQ(0, m_eye.TakeChanged());
    // The notices go out even though the eye stayed put: 40931 twice, then 40909 from the release.
    EXPECT_EQ((std::vector<UINT>{40931, 40931, 40909}), posted.Take());
    // Without Alt or the flag a press is not used.
    EXPECT_EQ(0, m_eye.OnMessage(m_view.Mouse(WM_LBUTTONDOWN, 100, 100)));
}

// A window whose client area has no width.
class FlatWnd : public CWnd {
public:
    // Hides the real client size. Degrees per pixel are 180 over the width, which has no value for
    // a width of 0.
    void GetClientRect(LPRECT rect) const override { *rect = CRect(0, 0, 0, 300); }
};

TEST_F(EyeChangeTest, AClientWithoutWidthTurnsNothing)
{
    FlatWnd flat;
    flat.Attach(m_view.Handle());
    EyeChange eye;
    eye.SetWnd(&flat);
    eye.SetDragTurn(1);
    eye.SetEye(EyeV::EyeV_Preset('R'));
    eye.OnMessage(m_view.Mouse(WM_LBUTTONDOWN, 10, 10));
    // The move still counts as used, although it turns nothing, because the drag is running.
    EXPECT_EQ(1, eye.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 50, 50)));
    ExpectNear(EyeV::EyeV_Preset('R').m_pos, eye.GetEye().m_pos);
    eye.OnMessage(m_view.Mouse(WM_LBUTTONUP, 50, 50));
    ReleaseCapture();
}

TEST_F(EyeChangeTest, TheWheelPostsEyeCommands)
{
    // posted lists the commands that one wheel message puts into the queue, in order; result is
    // what the handler returns for it.
    struct Row {
        const char* name;
        bool alt;
        UINT keys;
        int delta;
        int useWheel;
        char kind;
        int result;
        std::vector<UINT> posted;
    };
    // Just the sign of delta counts: -1 and 480 post one step like 120 does. With Alt a parallel
    // eye is first sent through 41002 and 41003, since the distance steps belong to a perspective
    // view. Alt works with the wheel setting off; the Shift and Control forms need it.
    const Row rows[] = {
        {"alt, parallel, toward", true, 0, -120, 0, 'P', 1, {41002, 41003, 41330}},
        {"alt, perspective, away", true, 0, 240, 0, '3', 1, {41331}},
        {"alt, no delta", true, 0, 0, 0, 'P', 1, {41002, 41003}},
        {"no wheel setting", false, MK_SHIFT, -120, 0, 'P', 0, {}},
        {"shift", false, MK_SHIFT, -120, 1, 'P', 1, {41311}},
        {"shift away", false, MK_SHIFT, 120, 1, 'P', 1, {41310}},
        {"control", false, MK_CONTROL, -1, 1, 'P', 1, {41304}},
        {"control away", false, MK_CONTROL, 480, 1, 'P', 1, {41305}},
        {"shift and control", false, MK_SHIFT | MK_CONTROL, 120, 1, '2', 1, {41331}},
        {"shift and control, no delta", false, MK_SHIFT | MK_CONTROL, 0, 1, '2', 0, {}},
        {"shift, no delta", false, MK_SHIFT, 0, 1, 'P', 0, {}},
        {"no key", false, 0, 120, 1, 'P', 0, {}},
    };
    PostedCommands posted(m_view.Handle());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The command flips the setting, so it is sent only when the row wants the other state.
        if (m_eye.GetUseWheel() != row.useWheel)
            Run(41499);
        EyeV eye = m_eye.GetEye();
        eye.m_kind = row.kind;
        m_eye.SetEye(eye);
        const MSG wheel = m_view.Wheel(row.delta, row.keys, 50, 50);
        MessageScope scope(wheel, row.alt);
        EXPECT_EQ(row.result, m_eye.OnMessage(wheel));
        // The commands are collected and not carried out, so the kind set above stays valid for
        // the whole row.
        EXPECT_EQ(row.posted, posted.Take());
    }
}

TEST_F(EyeChangeTest, TimerTicksTurnTheEyeAndStopWithTheMode)
{
    PostedCommands posted(m_view.Handle());
    Run(41040);
    const EyeV start = m_eye.GetEye();
    Run(41341);
    EXPECT_EQ(4, m_eye.GetMode());
    // A tick made by hand, with the rotation timer's id 10, keeps the test free of real time.
    MSG tick;
    tick.hwnd = m_view.Handle();
    tick.message = WM_TIMER;
    tick.wParam = 10;
    m_eye.TakeChanged();
    EXPECT_EQ(1, m_eye.OnMessage(tick));
    EXPECT_EQ(1, m_eye.TakeChanged());
    ExpectNear(start.RotateH(3 * kDeg).m_pos, m_eye.GetEye().m_pos);
    // The first command ends mode 4 and the second starts mode 3. The next tick then turns 3
    // degrees the other way, back to the start.
    Run(41341);
    Run(41342);
    m_eye.OnMessage(tick);
    ExpectNear(start.m_pos, m_eye.GetEye().m_pos);
    // A tick in mode 0 (none arrives once the timer is killed) turns once.
    Run(41342);
    m_eye.OnMessage(tick);
    ExpectNear(start.RotateH(3 * kDeg).m_pos, m_eye.GetEye().m_pos);
}

TEST_F(EyeChangeTest, TheWindowsTimerDrivesTheRotationUntilACommand)
{
    // Stored before the rotation starts, so that the timer runs at 5 ms and not at the default
    // 100.
    Product().WriteInt(L"EyeChg", L"RotateTiming", 5);
    // Real ticks arrive at the window, so they have to be led to the control under test.
    SetWindowMessageHandler(m_view.Handle(), [this](const MSG& msg) -> LRESULT { return m_eye.OnMessage(msg); });
    Run(41040);
    const EyeV start = m_eye.GetEye();
    Run(41341);
    // The first tick comes within a generous deadline, however loaded the machine.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Ticks are delivered while events are processed, so the loop pumps them until the eye has
    // moved or the time is up.
    while (m_eye.GetEye().IsEqual(start) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        GuiApplication::ProcessEvents();
    }
    EXPECT_FALSE(m_eye.GetEye().IsEqual(start));
    // The command kills the timer first; a tick already due (the pause only
    // makes one due: any length above the timing will do) is not delivered.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Run(41040);
    // The preset has already put the eye back, so a late tick would show as a difference from this
    // copy.
    const EyeV stopped = m_eye.GetEye();
    GuiApplication::ProcessEvents();
    GuiApplication::ProcessEvents();
    EXPECT_TRUE(m_eye.GetEye().IsEqual(stopped));
    // No timer is left to tick later.
    EXPECT_FALSE(KillTimer(m_view.Handle(), 10));
}

TEST_F(EyeChangeTest, TheMiddleButtonWithShiftAndControlRecentres)
{
    // Moves the target off the middle of the box first, to x = 5.5, so that recentring has
    // something to undo.
    Run(41401);
    EXPECT_EQ(0, m_eye.OnMessage(m_view.Mouse(WM_MBUTTONDOWN, 5, 5, MK_SHIFT)));
    // The release does the work, with both keys down; the press with Shift alone is left unused.
    EXPECT_EQ(1, m_eye.OnMessage(m_view.Mouse(WM_MBUTTONUP, 5, 5, MK_SHIFT | MK_CONTROL)));
    ExpectNear(P3(5, 10, 2.5), m_eye.GetEye().m_center);
}

TEST_F(EyeChangeTest, TheDragCursorShowsOverTheClientWhileDragTurning)
{
    ASSERT_NE(nullptr, m_eye.DragCursor());
    POINT hot;
    SIZE size;
    // The hot spot (16, 16) is the middle of the 32-pixel cursor.
    ASSERT_TRUE(GetCursorGeometry(m_eye.DragCursor(), hot, size));
    EXPECT_EQ(16, hot.x);
    EXPECT_EQ(16, hot.y);
    EXPECT_EQ(32, size.cx);
    MSG set = m_view.Mouse(WM_SETCURSOR, 0, 0);
    // The low word tells which part of the window the mouse is over, the high word which mouse
    // message led to this one.
    set.lParam = MAKELPARAM(HTCLIENT, WM_MOUSEMOVE);
    // With neither the flag nor Alt the message is declined, which leaves the cursor to others.
    EXPECT_EQ(0, m_eye.OnMessage(set));
    m_eye.SetDragTurn(1);
    {
        MessageScope scope(set, false);
        EXPECT_EQ(1, m_eye.OnMessage(set));
    }
    EXPECT_EQ(m_eye.DragCursor(), GetCursor());
    // 2 is the title bar. There the drag cursor must not show, even with the flag on.
    set.lParam = MAKELPARAM(2, WM_MOUSEMOVE);
    EXPECT_EQ(0, m_eye.OnMessage(set));
}

TEST_F(EyeChangeTest, TheEyeDragEditsACopyAndDrawsItsHint)
{
    // The empty picture, compared later to show that the hint drawn during the drag has been taken
    // away again.
    const std::vector<COLORREF> start = m_view.Pixels();
    Run(41040);
    const EyeV eye = m_eye.GetEye();
    EXPECT_EQ(1, Run(41351));
    EXPECT_EQ(2, m_eye.GetMode());
    POINT cursor;
    GetCursorPos(&cursor);
    // The drag begins with the mouse cursor put at the middle of the 400 x 300 client.
    const POINT centre = m_view.Screen(200, 150);
    EXPECT_EQ(centre.x, cursor.x);
    EXPECT_EQ(centre.y, cursor.y);
    EXPECT_EQ(m_view.Handle(), GetCapture());

    EXPECT_EQ(1, m_eye.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 300, 100)));
    EXPECT_EQ('3', m_eye.DragEye().m_kind) << "a parallel drag eye becomes three-point";
    EXPECT_EQ(14, m_eye.Hint().GetLineCount());
    EXPECT_EQ(1, m_eye.Tools().GetCount());
    EXPECT_TRUE(m_eye.GetEye().IsEqual(eye)) << "the eye waits for the click";
    EXPECT_FALSE(m_view.Changed(start, m_view.Pixels()).empty());
    // Direction: towards the mouse from the centre point.
    EXPECT_NEAR(std::atan2(50.0, 100.0), std::atan2(m_eye.DragEye().m_pos.y, m_eye.DragEye().m_pos.x), 1e-9);
    // Control sets the distance from the mouse position as counted from the client's corner:
    // hypot(250, 60) is 257.1, and 257.1 x 1000 / 400 + 1.5 gives about 644.3.
    m_eye.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 250, 60, MK_CONTROL));
    const double dmax = 1000, dmin = 1.5;
    EXPECT_NEAR(std::hypot(250.0, 60.0) * dmax / 400 + dmin, m_eye.DragEye().m_pos.Length(), 1e-6);
    m_eye.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 250, 60, MK_SHIFT));
    // Shift sets the elevation, seen from the point (200, 240): 50 to the right and 180 up, about
    // 74.5 degrees.
    EXPECT_NEAR(std::atan2(240.0 - 60, 50.0), m_eye.DragEye().Elevation(), 1e-9);

    // Leaving the client area keeps the old eye and leaves no trace.
    m_eye.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 450, 100));
    EXPECT_EQ(0, m_eye.GetMode());
    EXPECT_TRUE(m_eye.GetEye().IsEqual(eye));
    EXPECT_EQ(0, m_eye.Tools().GetCount());
    EXPECT_EQ(nullptr, GetCapture());
    EXPECT_TRUE(m_view.Changed(start, m_view.Pixels()).empty());

    // A click takes the edited eye with the eye's kind.
    Run(41351);
    m_eye.OnMessage(m_view.Mouse(WM_MOUSEMOVE, 100, 100));
    const EyeV edited = m_eye.DragEye();
    // Redraws in the middle of a drag must keep track of what is on the screen, or the picture
    // compared at the end would hold leftovers of the hint.
    m_eye.RedrawOverlay();
    m_eye.RedrawOverlay();
    EXPECT_EQ(1, m_eye.OnMessage(m_view.Mouse(WM_LBUTTONDOWN, 100, 100)));
    EXPECT_EQ(0, m_eye.GetMode());
    ExpectNear(edited.m_pos, m_eye.GetEye().m_pos);
    // The drag eye was three-point, but the accepted one takes back the kind it had before, here
    // parallel.
    EXPECT_EQ('P', m_eye.GetEye().m_kind);
    EXPECT_TRUE(m_view.Changed(start, m_view.Pixels()).empty());
}

TEST_F(EyeChangeTest, TheWireframeHasFourteenLines)
{
    const Parts wire = BoxWireframe(Box3{P3(0, 0, 0), P3(1, 2, 3)});
    // The twelve edges of the box and two lines more.
    EXPECT_EQ(14, wire.GetLineCount());
}

// ---- Through the toolkit ----

QPointF Local(int x, int y)
{
    return QPointF(x, y);
}

TEST_F(EyeChangeTest, ToolkitEventsReachTheHandlersAsMessages)
{
    QWidget* widget = WidgetFromHandle(m_view.Handle());
    ASSERT_NE(nullptr, widget);
    std::vector<UINT> seen;
    // Notes the message before passing it on, so the list also shows the order in which toolkit
    // events are translated.
    SetWindowMessageHandler(m_view.Handle(), [&](const MSG& msg) -> LRESULT {
        seen.push_back(msg.message);
        return m_eye.OnMessage(msg);
    });
    Run(41040);
    const EyeV start = m_eye.GetEye();
    const QPointF press = Local(300, 150), moved = Local(200, 150);
    // Alt starts the turn, as the drag-turn flag is off here. The move of 100 pixels to the left
    // then gives 45 degrees.
    QMouseEvent down(QEvent::MouseButtonPress, press, widget->mapToGlobal(press), Qt::LeftButton, Qt::LeftButton,
                     Qt::AltModifier);
    QApplication::sendEvent(widget, &down);
    EXPECT_EQ(1, m_eye.IsTurning());
    QMouseEvent move(QEvent::MouseMove, moved, widget->mapToGlobal(moved), Qt::NoButton, Qt::LeftButton,
                     Qt::AltModifier);
    QApplication::sendEvent(widget, &move);
    ExpectNear(start.RotateH(45 * kDeg).m_pos, m_eye.GetEye().m_pos);
    QMouseEvent up(QEvent::MouseButtonRelease, moved, widget->mapToGlobal(moved), Qt::LeftButton, Qt::NoButton,
                   Qt::NoModifier);
    QApplication::sendEvent(widget, &up);
    EXPECT_EQ(0, m_eye.IsTurning());
    // One toolkit move gives two messages, the cursor request ahead of the move itself.
    EXPECT_EQ((std::vector<UINT>{WM_LBUTTONDOWN, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONUP}), seen);
    POINT cursor;
    GetCursorPos(&cursor);
    EXPECT_EQ(widget->mapToGlobal(moved).toPoint().x(), cursor.x);

    // Alt and the wheel: three-point, then nearer; a horizontal wheel is
    // not a wheel message.
    GuiApplication::ProcessEvents();
    // Events still waiting were processed just before, so what is noted from here on comes from
    // the wheel.
    seen.clear();
    QWheelEvent wheel(press, widget->mapToGlobal(press), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::AltModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
    QWheelEvent sideways(press, widget->mapToGlobal(press), QPoint(), QPoint(120, 0), Qt::NoButton, Qt::AltModifier,
                         Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &sideways);
    GuiApplication::ProcessEvents();
    // The three commands are 41002, 41003 and 41330, posted by the one wheel message and run by
    // the event loop. The sideways wheel adds nothing.
    EXPECT_EQ((std::vector<UINT>{WM_MOUSEWHEEL, WM_COMMAND, WM_COMMAND, WM_COMMAND}), seen);
    EXPECT_EQ('3', m_eye.GetEye().m_kind);
    EXPECT_NEAR(60 * 0.8, m_eye.GetEye().m_pos.Length(), 1e-9);
}

TEST_F(EyeChangeTest, UserEyePopupsShowTheStateAndSendTheChoice)
{
    SetCommandUIHandler(m_view.Handle(), [this](CCmdUI& ui) { return BOOL(m_eye.OnUpdateCommand(ui)); });
    std::vector<std::wstring> texts;
    UINT checked = 0;
    // Plays the user: it looks at the menu as it would be shown, then returns the id to choose.
    SetPopupMenuResponder([&](const CMenu& menu, POINT) -> UINT {
        for (int i = 0; i < int(menu.GetMenuItemCount()); ++i) {
            texts.push_back(menu.GetItemText(i).Std());
            if (menu.GetMenuState(menu.GetMenuItemID(i), MF_BYCOMMAND) & MF_CHECKED)
                checked = menu.GetMenuItemID(i);
        }
        return 41105;
    });
    SetWindowMessageHandler(m_view.Handle(), [this](const MSG& msg) -> LRESULT { return m_eye.OnMessage(msg); });
    // Makes the second user eye current, so that its item should carry the check mark when the
    // popup opens.
    Run(41102);
    EXPECT_EQ(1, Run(41100));
    // The choice comes back as a command through the event queue, so the eye does not change
    // before this.
    GuiApplication::ProcessEvents();
    // The responder refers to local variables of this test, so it must be gone before they are.
    SetPopupMenuResponder(nullptr);
    SetCommandUIHandler(m_view.Handle(), nullptr);
    ASSERT_EQ(10u, texts.size());
    EXPECT_EQ(0u, texts[0].find(L"視点１　 ２点 "));
    EXPECT_EQ(41102u, checked);
    EXPECT_EQ('2', m_eye.GetEye().m_kind);
    ExpectNear(P3(0, -1, 0.2).Unit() * 60.0, m_eye.GetEye().m_pos, 1e-4);
}

TEST(ViewMenus, ResourcesHoldTheirItemsAndHideTheSeparatorsAroundLetters)
{
    // Comes first, as LoadMenu below finds the menus by the ids registered here.
    RegisterViewMenus();
    CMenu eye;
    ASSERT_TRUE(eye.LoadMenu(4002));
    CMenu* top = eye.GetSubMenu(0);
    ASSERT_NE(nullptr, top);
    EXPECT_EQ(CString(L"視点変更(&E)"), eye.GetItemText(0));
    EXPECT_EQ(14u, top->GetMenuItemCount());
    EXPECT_EQ(27u, top->GetSubMenu(0)->GetMenuItemCount());
    EXPECT_EQ(41499u, top->GetSubMenu(2)->GetMenuItemID(int(top->GetSubMenu(2)->GetMenuItemCount()) - 1));
    CMenu zoom;
    ASSERT_TRUE(zoom.LoadMenu(4101));
    CMenu* view = zoom.GetSubMenu(0);
    // The shortcut letters stand between the control characters 1E and 1F. The item text keeps
    // these, while the toolkit's menu further down shows the letters without them.
    EXPECT_EQ(CString(L"１点拡大(\x1EI\x1Fｶ)"), view->GetItemText(1));
    EXPECT_EQ(CString(L"スケール設定(\x1ES\x1Fｽ)..."), view->GetItemText(int(view->GetMenuItemCount()) - 1));
    ASSERT_NE(nullptr, view->GetQMenu());
    EXPECT_EQ(QString::fromStdWString(L"１点拡大(Iｶ)"), view->GetQMenu()->actions()[1]->text());
    CMenu missing;
    // An unknown id is reported by the return value, and showing it as a popup gives 0, the same
    // as no choice.
    EXPECT_FALSE(missing.LoadMenu(4999));
    EXPECT_EQ(0, ShowPopupMenu(nullptr, 4999, POINT{0, 0}, 0, 0));
}

} // namespace
