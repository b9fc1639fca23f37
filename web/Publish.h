// Publishing a model's page on the upload server and handing its address to
// the user: opened in the browser, mailed, and put on the clipboard.
#pragma once

#include <string>
#include <vector>

#include "geometry/Gons.h"

// Uploads the model's page set (UploadModelPages); when that worked, opens
// the link base + page name and copies it to the clipboard. The upload's
// result; a failure opens nothing and shows PublishFailedText with the
// reason of the upload that failed (TakeUploadFailure).
bool PublishPageAndOpen(const std::wstring& modelPath, const GonsA& model, const std::wstring& pageName);
// "モデルのページをアップロードできませんでした", the link base and the reason
// (when there is one), on lines of their own.
std::wstring PublishFailedText(const std::wstring& reason);
// The existing files within the size limit that are pages or pictures (htm,
// html, svg, png, jpg, any case), in order; the other existing files are
// uploaded at once with an index (also when there are none). Whether that
// upload worked is told through othersSent when given.
std::vector<std::wstring> SelectUploadFiles(const std::vector<std::wstring>& files, bool* othersSent = nullptr);
// "O"/"o" opens the link (only an http or https address; others are refused
// with a log line), "S"/"s" mails it; every code copies it to the clipboard.
// True.
bool OpenOrMailLink(const std::wstring& link, wchar_t code);
