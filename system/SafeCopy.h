// File copies through the layer's safe-replace writer: the copy is written
// beside the target under a temporary name and renamed over it only when
// complete, so an interrupted copy never leaves a half file or destroys the
// old one.
#pragma once

#include <string>

// The source's bytes replace the target (its folder made first). False, with
// the target as it was, when the source cannot be read or the write fails.
bool CopyFileSafe(const std::wstring& source, const std::wstring& target);
// CopyFileCS's rule through CopyFileSafe: nothing (false) when the source is
// empty or missing, equals the target, or the target is as new or newer.
bool CopyFileNewerSafe(const std::wstring& source, const std::wstring& target);
// A backup copy: an existing target is kept as it is (true); otherwise
// CopyFileSafe.
bool CopyFileKeepExisting(const std::wstring& source, const std::wstring& target);
