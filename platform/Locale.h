// Process locale: character classes from C.UTF-8, numbers always in "C".
#pragma once

// Sets LC_CTYPE to "C.UTF-8" and LC_NUMERIC to "C". Called at start-up by the
// program and every test main, and again after the GUI toolkit has changed
// the locale.
void InitProcessLocale();
