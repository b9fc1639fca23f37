// The program's icon (resource 128), drawn by the program itself.
#pragma once

#include "platform/Icons.h"

constexpr UINT IDR_MAINFRAME = 128;

// A new 32 x 32 icon: a grey stone with a rounded top on a dark base,
// transparent around them. Freed by DestroyIcon.
HICON MakeQueltIcon();

// Enters the program's icon as icon resource IDR_MAINFRAME (the about box
// shows it); the application does so at start-up.
void RegisterQueltIcon();
