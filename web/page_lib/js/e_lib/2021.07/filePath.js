// Path helpers of the model page: addresses split and joined at "/".
"use strict";

// The folder part of an address, with its last "/" ("" when none).
function FilePath_Folder(path) {
	const at = path.lastIndexOf("/");
	return at < 0 ? "" : path.substring(0, at + 1);
}

// The name after the last "/".
function FilePath_Name(path) {
	return path.substring(path.lastIndexOf("/") + 1);
}

// The name without its extension.
function FilePath_Base(path) {
	const name = FilePath_Name(path);
	const dot = name.lastIndexOf(".");
	return dot <= 0 ? name : name.substring(0, dot);
}
