// The time this build was made, as the build gives it.
#pragma once

// "%a %b %d %H:%M:%S %Y", such as "Mon Sep 25 14:34:24 2023".
const wchar_t* BuildStampText();
