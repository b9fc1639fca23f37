/*
 * Sets character handling to UTF-8, trying a second spelling if refused.
 */
#include "platform/Locale.h"

#include <clocale>

void InitProcessLocale()
{
    if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
        std::setlocale(LC_CTYPE, "C.utf8");
    std::setlocale(LC_NUMERIC, "C");
}
