#include "ui/win32/typed_limit.h"

#include <commctrl.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/secure_wipe.h"
#include "platform/windows/wide_text.h"
#include "ui/win32/common_controls.h"
#include "ui/win32/window_text.h"

namespace kestrune::ui {

namespace {

struct EditLimit {
  Env& env;
  TypedLimit limit;
};

// The messages through which a person changes an edit's text: typing (also through an input
// method), pasting (Ctrl+V arrives as a character, Shift+Insert as a key), undoing.
bool IsUserEdit(UINT message) {
  switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_IME_COMPOSITION:
    case WM_KEYDOWN:
    case WM_PASTE:
    case WM_UNDO:
    case EM_UNDO:
      return true;
    default:
      return false;
  }
}

// The text's measure, or nothing when it holds a character the measure refuses.
std::optional<std::size_t> Measured(const EditLimit& edit_limit, std::wstring_view text) {
  std::string utf8 = WideToUtf8(text);
  const std::optional<std::size_t> measure =
      MeasureTypedText(edit_limit.env, utf8, edit_limit.limit.measure);
  SecureWipe(utf8);
  return measure;
}

// Whether an edit from `before` to `after` breaks the limit. A text the program put in may
// already be over it; an edit that shortens such a text, or removes a character the measure
// refuses, is let through, so the person can always delete.
bool BreaksLimit(const EditLimit& edit_limit, std::wstring_view before, std::wstring_view after) {
  const std::optional<std::size_t> after_measure = Measured(edit_limit, after);
  const std::optional<std::size_t> before_measure = Measured(edit_limit, before);
  if (!after_measure) return before_measure.has_value();
  if (*after_measure <= edit_limit.limit.most) return false;
  return before_measure && *after_measure >= *before_measure;
}

LRESULT CALLBACK LimitProcedure(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                DWORD_PTR data) {
  auto* limit = reinterpret_cast<EditLimit*>(data);
  if (message == WM_NCDESTROY) {
    RemoveSubclass(edit, &LimitProcedure, id);
    delete limit;
    return DefaultSubclassProcedure(edit, message, wparam, lparam);
  }
  if (!IsUserEdit(message)) return DefaultSubclassProcedure(edit, message, wparam, lparam);

  std::wstring before = WindowTextWide(edit);
  DWORD selection_start = 0;
  DWORD selection_end = 0;
  ::SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&selection_start),
                 reinterpret_cast<LPARAM>(&selection_end));
  const LRESULT answer = DefaultSubclassProcedure(edit, message, wparam, lparam);
  std::wstring after = WindowTextWide(edit);
  if (after != before && BreaksLimit(*limit, before, after)) {
    ::SetWindowTextW(edit, before.c_str());
    ::SendMessageW(edit, EM_SETSEL, selection_start, selection_end);
    ::MessageBeep(MB_OK);
  }
  SecureWipe(before);
  SecureWipe(after);
  return answer;
}

}  // namespace

void LimitTypedText(HWND edit, Env& env, TypedLimit limit) {
  auto* edit_limit = new EditLimit{env, limit};
  if (!SubclassWindow(edit, &LimitProcedure, 1, reinterpret_cast<DWORD_PTR>(edit_limit))) {
    delete edit_limit;
  }
}

}  // namespace kestrune::ui
