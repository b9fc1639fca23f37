/*
 * Runs formulas through the first calculator from text to number and checks values, error texts
 * and the postfix form in between. A calculator is loaded with Exp and then asked by Calc,
 * PostfixText or Format; errors are read afterwards from ErrorText or from a buffer passed in.
 * Eval and Postfix wrap that order for the tables. Variables given with Reg stay known over later
 * Exp calls, so one object can serve several formulas. Further tests compare with the second
 * calculator, with GeomFormulaValue and with a plain rewrite of Format.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

#include "calc/Exp16Token.h"
#include "calc/GeomFormula.h"
#include "calc/VarC_16.h"
#include "calc/VarC_20.h"

namespace {

const wchar_t* const kIncomplete = L"式が完成していません";

struct Result {
    double value;
    std::wstring error; // empty when none
};

Result Eval(const wchar_t* exp, int degrees = 1, VarC_16* calc = nullptr)
{
    // Used unless the caller passes a calculator of its own, as is needed for formulas with
    // registered variables.
    VarC_16 local(10);
    VarC_16& c = calc ? *calc : local;
    // The 0 marks ordinary notation, where 1 would mean a text already in postfix order; the last
    // argument chooses degrees.
    c.Exp(exp, 0, degrees);
    wchar_t err[1024];
    const double v = c.Calc(err, 1024);
    wchar_t after[1024];
    // Calc writes a single blank to its buffer on success, so whether there was an error is asked
    // of ErrorText.
    return {v, c.ErrorText(after, 1024) ? std::wstring(after) : std::wstring()};
}

std::wstring Postfix(const wchar_t* exp, int* ok = nullptr)
{
    VarC_16 c(10);
    c.Exp(exp, 0, 1);
    wchar_t buf[512];
    const int r = c.PostfixText(buf, 512);
    if (ok)
        *ok = r;
    return buf;
}

} // namespace

TEST(VarC_16Calc, EvaluationTable)
{
    // Dividing by zero gives 1e13 with the sign of the dividend, for 10 as for -5. A dividend of
    // 1e-40 counts as zero and gives 0. Results of int outside the int range become INT_MIN on
    // either side. Blanks do not separate numbers, so 2 3 is 23.
    const struct {
        const wchar_t* exp;
        double value;
    } cases[] = {
        {L"1+2*3^2", 37},        // "^" binds no closer than "*"
        {L"2^3^2", 64},          // left to right
        {L"2-3-4", -5},
        {L"2*-3", -6},
        {L"10/0", 1e13},
        {L"-5/0", -1e13},
        {L"0/0", 0},
        {L"1e-40/0", 0},
        {L"sqrt(0)", 0},
        {L"sqrt(16)+sqr(9)", 7},
        {L"round(2.5)", 3},
        {L"round(2.4)", 2},
        {L"round(-2.7)", -2},    // negatives are cut toward zero
        {L"round(-2.2)", -2},
        {L"int(-3.9)", -3},
        {L"int(5e9)", double(INT_MIN)},
        {L"int(-5e9)", double(INT_MIN)},
        {L"int(2147483647.5)", 2147483647},
        {L"ceil(1.2)+floor(-1.2)", 0},
        {L"abs(-4)", 4},
        {L"sin(30)*2", 1},
        {L"2*(sin(30))", 1},
        {L"acos(2)", 0},         // argument limited to -1...1
        {L"atan2(1,1)", 45},
        {L"atanyx(1,0)", 90},
        {L"atanxy(1,0)", 0},
        {L"deg(pi)", 180},
        {L"rad(180)", 3.141592653589793},
        {L"max(2,3)", 3},
        {L"min(2,3)", 2},
        {L"if((2>1)(5)(6))", 5},
        {L"if((2<1)(5)(6))", 6},
        {L"1+2<4", 2},           // A+B<C is A+(B<C)
        {L"(1+2)<4", 1},
        {L"3>=3", 1},
        {L"3<=2", 0},
        {L"3==3", 1},
        {L"3<>3", 0},
        {L"3!=4", 1},
        {L"(1)&&(0)", 0},
        {L"(1)||(0)", 1},
        {L"stomm(1)", 303.03},
        {L"stom(1)", 0.30303},
        {L"mtos(0.30303)", 1},
        {L"btomm(1)", 3.0303},
        {L"mm3tosn(30)", 1},
        {L"s3tocm(1)", 30},
        {L"2 3", 23},
        {L"", 0},
        {L"pi", 3.141592653589793},
    };
    for (const auto& c : cases) {
        const Result r = Eval(c.exp);
        EXPECT_NEAR(c.value, r.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << int(&c - cases);
        EXPECT_EQ(L"", r.error) << int(&c - cases);
    }
    EXPECT_NEAR(1.0, Eval(L"sin(pi/2)", 0).value, 1e-12);
}

// With degrees the first calculator converts as v * pi / 180 and r * 180 / pi,
// in this order; the second multiplies by the quotients. Each argument is
// one where the two orders differ in the last bits.
TEST(VarC_16Calc, DegreesConvertInTheWrittenOrder)
{
    // Volatile keeps the compiler from folding the expectations with its own
    // rounding of sin and friends.
    volatile double pi = 3.141592653589793;
    // Evaluated as (v * pi) / 180, with a rounding after each step; byQuotientToRad rounds pi /
    // 180 first.
    const auto toRad = [&](double v) { return v * pi / 180; };
    const auto toDeg = [&](double r) { return r * 180 / pi; };
    const auto byQuotientToRad = [&](double v) { return v * (pi / 180); };
    const auto byQuotientToDeg = [&](double r) { return r * (180 / pi); };
    const struct {
        const wchar_t* exp;
        double first;
        double second;
    } cases[] = {
        {L"sin(3)", std::sin(toRad(3)), std::sin(byQuotientToRad(3))},
        {L"sin(359)", std::sin(toRad(359)), std::sin(byQuotientToRad(359))},
        {L"cos(1000)", std::cos(toRad(1000)), std::cos(byQuotientToRad(1000))},
        {L"tan(3)", std::tan(toRad(3)), std::tan(byQuotientToRad(3))},
        {L"asin(0.25)", toDeg(std::asin(0.25)), byQuotientToDeg(std::asin(0.25))},
        {L"acos(0.6)", toDeg(std::acos(0.6)), byQuotientToDeg(std::acos(0.6))},
        {L"atan(0.7)", toDeg(std::atan(0.7)), byQuotientToDeg(std::atan(0.7))},
        {L"atan2(2,7)", toDeg(std::atan2(2.0, 7.0)), byQuotientToDeg(std::atan2(2.0, 7.0))},
    };
    VarC_20 second;
    for (const auto& k : cases) {
        // Guards the table: an argument for which both orders round alike would prove nothing.
        ASSERT_NE(k.first, k.second) << k.exp;
        // Compared exactly, since the difference is in the last bits and a tolerance would hide
        // it.
        EXPECT_EQ(k.first, Eval(k.exp).value) << k.exp;
        second.Exp(k.exp, 0, 1);
        EXPECT_EQ(k.second, second.Calc()) << k.exp;
    }
    // rad and deg convert in the written order whatever the flag.
    EXPECT_EQ(toRad(12345.678), Eval(L"rad(12345.678)", 0).value);
    EXPECT_EQ(toDeg(1.1), Eval(L"deg(1.1)", 0).value);
}

TEST(VarC_16Calc, FailureTable)
{
    // Each failure gives the value 0 and leaves a text. In 2*sin(30) the star finds a single value
    // waiting, whereas 2*(sin(30)) in the table above works. Some messages name the part at fault,
    // such as the undefined Q.
    const struct {
        const wchar_t* exp;
        const wchar_t* error;
    } cases[] = {
        {L"2*sin(30)", kIncomplete}, // the star is written before sin's argument
        {L"-(2)", kIncomplete},
        {L"()", kIncomplete},
        {L"sqrt(-4)", L"SQR -4.000000"},
        {L"(1+2", L"式が未完成です \"(\""},
        {L"1+2)", L"Stack empty"},
        {L"2!3", L"Unknown command !"},
        {L"A&B", L"Unknown command &"},
        {L"2+x", L"Unknown command x"},
        {L"Q+1", L"変数が未定義です \"Q\""},
    };
    for (const auto& c : cases) {
        const Result r = Eval(c.exp);
        EXPECT_EQ(0.0, r.value) << int(&c - cases);
        EXPECT_EQ(std::wstring(c.error), r.error) << int(&c - cases);
    }
    // Brackets wait on a stack until they are closed: 101 open at once are refused, 99 still pass.
    const std::wstring deep = std::wstring(101, L'(') + L"1" + std::wstring(101, L')');
    EXPECT_EQ(L"Stack full (", Eval(deep.c_str()).error);
    const std::wstring nested = std::wstring(99, L'(') + L"1" + std::wstring(99, L')');
    EXPECT_EQ(1.0, Eval(nested.c_str()).value);
}

TEST(VarC_16Calc, ErrorBufferOfCalc)
{
    VarC_16 c(10);
    c.Exp(L"1/", 0, 1);
    wchar_t err[64] = L"old";
    EXPECT_EQ(0.0, c.Calc(err, 64));
    EXPECT_EQ(std::wstring(kIncomplete), err);
    // A good formula after a failed one clears the error; the buffer is then set to one blank, not
    // to an empty text.
    c.Exp(L"1+1", 0, 1);
    EXPECT_EQ(2.0, c.Calc(err, 64));
    EXPECT_EQ(L" ", std::wstring(err));
    EXPECT_EQ(0, c.HasError());
}

TEST(VarC_16Calc, PostfixLayout)
{
    // In 2+3*4 the plus waits until the star has been written, while 2-3-4 writes its first minus
    // before the 4. A bracket never closed is written out at the end. The blanks around operators
    // vary from case to case, and the comparison is exact to the blank.
    const struct {
        const wchar_t* exp;
        const wchar_t* postfix;
    } cases[] = {
        {L"2+3*4", L" 2  3  4 * + "},
        {L"2*3+4", L" 2  3  * 4 + "},
        {L"(A+B)*C", L" A  B +  C * "},
        {L"2^3^2", L" 2  3 ^ 2 ^ "},
        {L"2*sin(30)", L" 2 * 30 sin "},
        {L"2-3-4", L" 2  3  - 4 - "},
        {L"2*pi", L" 2 pi * "},
        {L"max(2,A)", L" 2   A max "},
        {L"max(A,2)", L" A,2 max "}, // a comma does not end a name
        {L"", L""},
        {L"(1", L" 1 ( "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(c.postfix), Postfix(c.exp)) << int(&c - cases);
}

TEST(VarC_16Calc, StoredPostfixText)
{
    VarC_16 c(10);
    c.Reg(L"A", 4, 0);
    // Already in postfix order, so PostfixText hands it back unchanged: A is 4, and 4 + 2 * 3 =
    // 10.
    c.Exp(L" A  2  3 * + ", 1, 1);
    wchar_t buf[64];
    EXPECT_EQ(1, c.PostfixText(buf, 64));
    EXPECT_EQ(L" A  2  3 * + ", std::wstring(buf));
    EXPECT_EQ(10.0, c.Calc());
    c.Exp(L" 1 2 , + ", 1, 1); // a comma is not a postfix token
    EXPECT_EQ(0.0, c.Calc());
    wchar_t err[64];
    c.ErrorText(err, 64);
    EXPECT_EQ(L"式が未完成です \",\"", std::wstring(err));
    c.Exp(L" 7 \n 8 ", 1, 1); // a line feed ends the reading
    EXPECT_EQ(7.0, c.Calc());
    // More than 100 pending values: the value stack refuses the 101st.
    std::wstring values;
    for (int i = 1; i <= 101; ++i)
        values += L" " + std::to_wstring(i) + L" ";
    c.Exp(values.c_str(), 1, 1);
    EXPECT_EQ(0.0, c.Calc(err, 64));
    EXPECT_EQ(L"Stack full 101", std::wstring(err));
}

TEST(VarC_16Calc, PostfixBufferTooSmallIsAnError)
{
    VarC_16 c(10);
    c.Exp(L"1+2+3", 0, 1);
    wchar_t buf[8];
    wchar_t err[128];
    // The whole text has 13 characters and needs one more for the terminator. The buffer gets the
    // first seven, and the message gives the full length, from which a caller can tell the size to
    // offer.
    EXPECT_EQ(0, c.PostfixText(buf, 8, err, 128));
    EXPECT_EQ(L" 1  2 ", std::wstring(buf).substr(0, 6));
    EXPECT_EQ(7u, wcslen(buf));
    EXPECT_EQ(L"VarC_16::ToPostfix(..) len(13) >= size(8)", std::wstring(err));
    // Size 0 writes nothing but still reports conversion errors.
    c.Exp(L"1)", 0, 1);
    EXPECT_EQ(0, c.PostfixText(nullptr, 0, err, 128));
    EXPECT_EQ(L"Stack empty", std::wstring(err));
    c.Exp(L"1+1", 0, 1);
    EXPECT_EQ(1, c.PostfixText(nullptr, 0, err, 128));
}

TEST(VarC_16Calc, LongFormulasEvaluate)
{
    // Each round adds two characters, from 1 up to 5001, so 2500 ones are added to the first.
    std::wstring sum = L"1";
    while (sum.size() < 5000)
        sum += L"+1";
    EXPECT_EQ(2501.0, Eval(sum.c_str()).value);

    VarC_16 c(2000);
    std::wstring exp;
    for (int i = 0; i < 1000; ++i) {
        const std::wstring name = L"V" + std::to_wstring(i);
        // Each variable holds its own index, so the sum is 999 * 1000 / 2 = 499500.
        c.Reg(name.c_str(), i, 0);
        exp += (i ? L"+" : L"") + name;
    }
    const Result r = Eval(exp.c_str(), 1, &c);
    EXPECT_EQ(L"", r.error);
    EXPECT_EQ(499500.0, r.value);
}

TEST(VarC_16Calc, FormatSubstitutesFlaggedValues)
{
    VarC_16 c(10);
    // The last argument marks a variable whose value Format writes in place of its name; H is
    // registered with 0 and stays a letter.
    c.Reg(L"W", 12.5, 1);
    c.Reg(L"H", 3, 0);
    c.Reg(L"D", 2, 1);
    // W_x is read as one longer name that was not registered, so the value of W is not put into
    // it.
    c.Exp(L"W*H+D/W_x", 0, 1);
    wchar_t buf[64];
    EXPECT_EQ(1, c.Format(buf, 64, -1, 3, 0));
    EXPECT_EQ(L"12.5*H+2/W_x", std::wstring(buf));
    // Width 8 with two decimals gives 12.50 and 2.00 padded on the left. Zeros at the end turn
    // into the fill blank, and so does the point when no decimal is left, so both keep 8
    // characters.
    EXPECT_EQ(1, c.Format(buf, 64, 8, 2, ' '));
    EXPECT_EQ(L"   12.5 *H+    2   /W_x", std::wstring(buf));
    // Only up to the first blank of a stored postfix text.
    c.Exp(L"W+1 junk", 1, 1);
    c.Format(buf, 64, -1, 1, 0);
    EXPECT_EQ(L"12.5+1", std::wstring(buf));
    // Cut to the buffer.
    c.Exp(L"W+W+W", 0, 1);
    wchar_t small[6] = L"zzzzz";
    c.Format(small, 6, -1, 3, 0);
    EXPECT_EQ(L"12.5+", std::wstring(small));
}

TEST(VarC_16Calc, TrimZeroDecimalsInPlace)
{
    // The count limits how many decimals are looked at: 1 takes just one zero from 12.000, while
    // 10 or -1 leave it alone. Fill 0 ends the text early; a blank keeps its length, so 12.000
    // becomes 12 and four blanks.
    const struct {
        const wchar_t* in;
        int count;
        int fill;
        const wchar_t* out;
    } cases[] = {
        {L"12.500", 3, ' ', L"12.5  "},
        {L"12.500", 3, 0, L"12.5"},
        {L"12.500", 3, '0', L"12.500"},
        {L"12.000", 3, ' ', L"12    "},
        {L"12.000", 1, 0, L"12.00"},
        {L"12.000", 10, 0, L"12.000"},
        {L"12.000", -1, '*', L"12.000"},
        {L"100", 3, ' ', L"100"},
        {L"1.2300", 4, ' ', L"1.23  "},
        {L"5.", 20, ' ', L"5 "},
    };
    for (const auto& c : cases) {
        wchar_t buf[32];
        wcscpy(buf, c.in);
        EXPECT_EQ(1, TrimZeroDecimalsInPlace(buf, c.count, c.fill));
        EXPECT_EQ(std::wstring(c.out), buf) << int(&c - cases);
    }
}

TEST(VarC_16Calc, GeometricFunctions)
{
    // Here names and argument lists are read from text. In the last case the call stands in
    // brackets so that the star before it finds its value: 2 * 5 + 1 = 11.
    const struct {
        const wchar_t* exp;
        double value;
    } cases[] = {
        {L"get_r_ch(100,20)", 260},
        {L"get_r_ch(20,100)", 260},
        {L"get_r_ch_0(100,0)", 0},
        {L"get_r_ch_i(100,0)", 200.0 * 200.0 / 8e-6 + 5e-7},
        {L"get_c_pythg(3,4)", 5},
        {L"get_a_pythg(5,3)", 4},
        {L"get_py_on_normal(0,0,10,0,2)", 2},
        {L"get_px_crs_l(0,0,10,0,0,1,10,1)", 5}, // parallel: the mean x
        {L"get_lx_on_ln(10,0,2,3)", 2},
        {L"get_ly_on_ln(10,0,2,3)", 3},
        {L"get_px_3_arc(0,0,1,0,4,0,0.5)", 2}, // collinear: straight
        {L"2*(get_c_pythg(3,4))+1", 11},
    };
    for (const auto& c : cases) {
        const Result r = Eval(c.exp);
        EXPECT_NEAR(c.value, r.value, 1e-9 * std::max(1.0, std::fabs(c.value))) << int(&c - cases);
        EXPECT_EQ(L"", r.error) << int(&c - cases);
    }
}

// Every geometric name reaches its routine with its arguments in formula order.
TEST(VarC_16Calc, EveryGeometricCodeDispatches)
{
    int seen = 0;
    for (const FormulaFuncRow* row = FormulaFuncTable; row->match[0] != L' '; ++row) {
        // The table also holds functions that are not geometric, such as sqrt; the code range
        // leaves them out.
        if (row->code < 0x110 || row->code > 0x174)
            continue;
        const int n = GeomFormulaArgCount(row->code);
        ASSERT_GT(n, 0) << std::string(row->name, row->name + wcslen(row->name));
        double args[8];
        // The name already ends with its opening bracket, as in stom(, so only the closing one is
        // added below.
        std::wstring exp = row->name;
        for (int i = 0; i < n; ++i) {
            // Gives 1.5, 1.2, 2.3, 7.8 and so on. The values differ from each other, so that
            // swapped arguments can show, and their one decimal survives the six that
            // std::to_wstring writes.
            args[i] = 1.5 + i * i * 0.7 - (i % 3);
            exp += (i ? L"," : L"") + std::to_wstring(args[i]);
        }
        exp += L")";
        const Result r = Eval(exp.c_str());
        EXPECT_EQ(L"", r.error) << int(row - FormulaFuncTable);
        EXPECT_NEAR(GeomFormulaValue(row->code, args), r.value, 1e-9) << int(row - FormulaFuncTable);
        ++seen;
    }
    // Without this count, a loop that skipped rows would pass unnoticed.
    EXPECT_EQ(57, seen);
}

namespace {

struct FmtVar {
    const wchar_t* name;
    double value;
    int substitute;
};
// D is known but not marked for substitution, so it must stay a letter in the output.
const FmtVar kFmtVars[] = {{L"A", 12, 1}, {L"B", 0.5, 1}, {L"C", 100, 1}, {L"D", 7, 0}};

// Format as the literal algorithm: the whole text so far trimmed after each
// value, the walk stopped once the text has reached the size.
std::wstring FormatByWholeText(const wchar_t* exp, int size, int width, int precision, int fill)
{
    std::vector<wchar_t> buf(size_t(size) + 64, 0);
    std::wstring out;
    for (size_t i = 0; exp[i] && exp[i] != L' ' && int(out.size()) < size - 1;) {
        // Length 0 means that no name starts here, so a single character is copied. In 10A the
        // digits go this way before A is met.
        const int len = Exp16_VarNameLen(exp + i);
        if (len == 0) {
            out += exp[i++];
            continue;
        }
        const std::wstring name(exp + i, size_t(len));
        const FmtVar* var = nullptr;
        for (const FmtVar& v : kFmtVars)
            if (name == v.name && v.substitute)
                var = &v;
        if (!var) {
            out += name;
        } else {
            const double v = var->value;
            out += width < 0 ? FormatText(L"%.*f", precision, v) : FormatText(L"%*.*f", width, precision, v);
            // The cut comes before the trim: at size 5 with three decimals, 12.000 is first cut to
            // 12.0, and the shortened text is what gets trimmed.
            out.resize(std::min(out.size(), size_t(size - 1)));
            std::copy(out.begin(), out.end(), buf.begin());
            buf[out.size()] = 0;
            TrimZeroDecimalsInPlace(buf.data(), precision, fill);
            out = buf.data();
        }
        i += size_t(len);
    }
    // A name copied as it stands may pass the limit, which the loop checks only between items.
    return out.substr(0, size_t(size - 1));
}

} // namespace

TEST(VarC_16Calc, FormatTrimsAsTheWholeText)
{
    VarC_16 c(10);
    for (const FmtVar& v : kFmtVars)
        c.Reg(v.name, v.value, v.substitute);
    // 10A puts digits directly before a value, C0 is a name that was not registered, and the row
    // of C overruns the small sizes.
    const wchar_t* exps[] = {L"A*B+C-D", L"10A+C", L"1.5*C0+A", L"C+C+C+C+C"};
    for (const wchar_t* exp : exps) {
        c.Exp(exp, 0, 1);
        for (int size : {3, 5, 7, 9, 12, 20, 64})
            for (int precision : {0, 1, 2, 3, 12})
                for (int width : {-1, 6})
                    for (int fill : {0, int(' '), int('.')}) {
                        // Exactly as large as the size passed and without a terminator, so the
                        // comparison relies on the one Format writes.
                        std::vector<wchar_t> buf(static_cast<size_t>(size), L'#');
                        c.Format(buf.data(), size, width, precision, fill);
                        EXPECT_EQ(FormatByWholeText(exp, size, width, precision, fill), std::wstring(buf.data()))
                            << std::string(exp, exp + wcslen(exp)) << " " << size << " " << precision << " " << width << " " << fill;
                    }
    }
}
