// A service that a lower folder takes from a higher one (a writer, a
// maker) and was not handed to it: a programming fault, told loudly.
#pragma once

#include <string>

// Writes "<service> missing: <use>" to the log and to standard error.
// Always false, so the caller returns it as its failed result.
bool ReportMissingService(const wchar_t* service, const std::wstring& use);
