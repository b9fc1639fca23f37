// The daily look at the product's update page: once a day at start-up the
// page is fetched as text, kept, and compared with the previous copy; every
// change raises a counter, and at 51 the page opens in the browser. Nothing
// fetched is run; notes go to the error stream.
#pragma once

#include <string>
#include <vector>

// True when a change was found in this call. No request without a
// configured "server_name". The day of a try is kept ("last check") before
// the page is asked for, so a failing server is tried once a day.
bool CheckUpdateDaily();
// "//" + server_name + "/" + path_name, separators unified, no trailing one.
std::wstring GetUpdateUrl();
int GetUpdateCount();
bool SetUpdateCount(int n);
bool ResetUpdateCount();
// Neither the saved copy nor the last try ("last check") is dated today.
bool IsUpdateCheckDue(const std::wstring& address);
// Fetches the page and compares it with the saved copy. A failed fetch (no
// answer, an error status, an empty answer or one over 4 MiB) keeps the
// saved copy and its date, writes the note file and counts nothing; a first
// page counts nothing either.
bool IsUpdatePageChanged(const std::wstring& address);
// The saved copy's path after a fetch: a fetched page takes its place (the
// old copy moved aside to its first free numbered name); a failed fetch
// leaves it as it was. Empty when the copy's path would leave I_Read.
std::wstring FetchUpdatePage(const std::wstring& address);
// GET of scheme + address into the file (4 MiB at most, 3 s in all,
// redirects only to https); true when a 2xx answer with a body was written.
// A readable file named by "self_certificate" is the one certificate trusted
// (a server with a certificate of its own). The check asks over https only.
bool HttpGetToFile(const std::wstring& scheme, const std::wstring& address, const std::wstring& file);
// The address without "https:" and "http:", beginning with "//".
std::wstring UrlWithoutScheme(const std::wstring& address);
// The relative local file name of an address ("_\host\KAVO\update\_.htm").
std::wstring UrlToLocalName(const std::wstring& address);
// <tool temp>\I_Read\ + UrlToLocalName, its folder made; empty (and one log
// line) when it would lie outside I_Read.
std::wstring GetSavedCopyPath(const std::wstring& address);
// Equal after dropping empty lines and reading "https:" as "http:".
bool IsPageEquivalent(const std::wstring& oldText, const std::wstring& newText);
// Equal after breaking both at tags; writes the comparison files of the
// dated work folder and, when they differ, their line difference.
bool ComparePagesByFc(const std::wstring& oldText, const std::wstring& newText);
// Line ends put after closing tags and between adjacent tags.
std::wstring BreakHtmlLines(const std::wstring& text);
// The text in UTF-8 and UTF-16 copies in the dated work folder, then without
// empty lines at the path (UTF-16); the last write's result.
bool WriteComparableText(const std::wstring& path, const std::wstring& text);
std::wstring DropEmptyLines(const std::wstring& text);
// Both files exist and hold the same text.
bool TextFilesEqual(const std::wstring& p, const std::wstring& q);
// The lines of b against a (CR LF lines): "< " before a line only in a,
// "> " before one only in b, in order, each ending CR LF (a shortest edit).
std::wstring LineDiff(const std::wstring& a, const std::wstring& b);
