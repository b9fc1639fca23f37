// Character classes of the program's own, independent of the process locale
// (they answer as the Windows C run time's wide classifiers do).
#pragma once

// Blank, TAB to CR, NEL, no-break space, the Unicode spaces U+1680,
// U+2000-U+200A, U+2028, U+2029, U+202F, U+205F and the ideographic U+3000.
bool IsSpaceW(wchar_t c);
// '0'-'9' and the full-width digits U+FF10-U+FF19.
bool IsDigitW(wchar_t c);
// C0 and C1 controls and DEL.
bool IsCntrlW(wchar_t c);
// Neither a control, a surrogate nor a non-character (U+FFFE, U+FFFF).
bool IsPrintW(wchar_t c);
// Upper-case and lower-case letters of any script ('A', 'Ａ', 'Ω'...).
bool IsUpperW(wchar_t c);
bool IsLowerW(wchar_t c);
// Letters of any script, cased or not: kana and kanji are letters.
bool IsAlphaW(wchar_t c);
// IsAlphaW or IsDigitW.
bool IsAlnumW(wchar_t c);
// 'A'-'Z' folded, everything else unchanged.
wchar_t ToLowerW(wchar_t c);
// Display columns: characters below 128 and half-width katakana (U+FF61 to
// U+FF9F) take one, every other character two.
int CharDisplayWidth(wchar_t c);
