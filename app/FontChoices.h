// The face names the text-input dialog offers: the recent faces (kept in
// "fontlist.ifl"), the installed Shift-JIS faces and all other TrueType
// faces, each checked against the installed fonts; the "@" list for
// vertical writing; the recent-fonts file.
#pragma once

#include <string>
#include <vector>

class CComboBox;

using FaceNames = std::vector<std::wstring>;

// The 32 calligraphy faces and the 21 common faces, with the empty
// entries that separate their groups.
const FaceNames& CalligraphyFontNames();
const FaceNames& CommonFontNames();
// Both, calligraphy first: the 53 entries a first use writes.
FaceNames DefaultRecentFonts();

// The installed spelling of the face (at most 31 characters asked), empty
// when no such face is installed or there is no screen context.
std::wstring InstalledFaceName(const std::wstring& name);
// The Shift-JIS faces that are TrueType or device fonts, without "@" faces.
FaceNames ShiftJisFontFaces();
// The TrueType faces, then the device faces, each FilterFaceNames'd.
FaceNames EnumFontFaces(bool vertical);
// The non-empty names that begin with "@" (vertical) or do not, sorted
// without repeats.
FaceNames FilterFaceNames(const FaceNames& list, bool vertical);
// Each non-empty name without a leading "@" (with one when vertical),
// replaced by its installed spelling; names not installed are dropped.
FaceNames ResolveFaceNames(const FaceNames& list, bool vertical);

// Recent faces, then Shift-JIS faces, then all faces, each resolved, with
// case-insensitive repeats removed.
FaceNames BuildFontChoices(const FaceNames& recent, bool vertical);
// The installed "@" faces of the list.
FaceNames ToVerticalChoices(const FaceNames& list);
FaceNames HorizontalFontChoices();
FaceNames VerticalFontChoices();

// <tool folder>\Recent and its "fontlist.ifl".
std::wstring RecentFolder();
std::wstring RecentFontsPath();
// The file's lines; without the file the defaults, which are written.
FaceNames LoadRecentFonts();
// Puts the face (without a leading "@") first in the file; a list of ten
// or more keeps its length. True.
bool AddRecentFont(const std::wstring& name);
// Every name and CR LF, as UTF-16LE with FF FE, into the file; the folder
// is made first, and a folder that cannot be made fails at once. The
// write's result.
bool SaveRecentFonts(const std::wstring& path, const FaceNames& list);

// The first of every set of names equal but for the case of A to Z.
FaceNames RemoveDuplicateStrings(const FaceNames& list);
// The names into the combo box in order, then its drop-down widened; the
// widening's result, 0 without a combo box or window.
int FillComboBox(const FaceNames& list, CComboBox* combo);
