// The time this build was made, as the build gives it.
#pragma once

// "%a %b %d %H:%M:%S %Y", such as "Mon Sep 25 14:34:24 2023".
const wchar_t* BuildStampText();
// The same time as "%Y/%m/%d %H:%M:%S", such as "2023/09/25 14:34:24".
const wchar_t* BuildTimeText();
