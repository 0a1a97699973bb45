// The box in which the Win32 front end shows an error that left a handler: a
// stop icon, an OK button, the application title as its caption. The window
// holds the box as a function, so that whoever builds the window chooses it.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

using ErrorBox =
    std::function<void(HWND owner, const std::wstring& caption, const std::wstring& text)>;

// The real box, modal; returns when the user presses OK.
void ShowStopBox(HWND owner, const std::wstring& caption, const std::wstring& text);
