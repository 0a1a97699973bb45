/*
 * Blocks in MessageBoxW, whose own message loop keeps dispatching paints and timers.
 */
#include "app/win32/ErrorBox.h"

void ShowStopBox(HWND owner, const std::wstring& caption, const std::wstring& text) {
  MessageBoxW(owner, text.c_str(), caption.c_str(), MB_ICONSTOP | MB_OK);
}
