// A limit on what a person may type or paste into an edit control: at most `max_bytes` bytes
// once the text is in `encoding` (a double-byte CP932 character counts as two), and only
// characters that encoding has. An edit that would break it keeps its earlier text and caret.
// Text the program sets (WM_SETTEXT) is never cut. The Env must outlive the control.
// Window's thread only.
#pragma once

#include <windows.h>

#include <string>

#include "platform/env.h"

namespace kestrune::ui {

void LimitTypedText(HWND edit, Env& env, std::string encoding, int max_bytes);

}  // namespace kestrune::ui
