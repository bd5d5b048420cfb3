#include "ui/win32/typed_limit.h"

#include <commctrl.h>

#include <optional>
#include <string_view>

#include "platform/secure_wipe.h"
#include "platform/windows/wide_text.h"
#include "ui/win32/common_controls.h"
#include "ui/win32/window_text.h"
#include "ui/window/typed_text.h"

namespace kestrune::ui {

namespace {

struct TypedLimit {
  Env& env;
  std::string encoding;
  int max_bytes;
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

// The text in the limit's encoding, or nothing when a character has no form there.
std::optional<SecretText> Encoded(const TypedLimit& limit, std::wstring_view text) {
  std::string utf8 = WideToUtf8(text);
  std::optional<SecretText> encoded = EncodeTypedText(limit.env, utf8, limit.encoding);
  SecureWipe(utf8);
  return encoded;
}

// Whether an edit from `before` to `after` breaks the limit. A text the program put in may
// already be over it; an edit that shortens such a text, or removes a character the encoding
// lacks, is let through, so the person can always delete.
bool BreaksLimit(const TypedLimit& limit, std::wstring_view before, std::wstring_view after) {
  const std::optional<SecretText> after_encoded = Encoded(limit, after);
  const std::optional<SecretText> before_encoded = Encoded(limit, before);
  if (!after_encoded) return before_encoded.has_value();
  if (after_encoded->size() <= static_cast<std::size_t>(limit.max_bytes)) return false;
  return before_encoded && after_encoded->size() >= before_encoded->size();
}

LRESULT CALLBACK LimitProcedure(HWND edit, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR id,
                                DWORD_PTR data) {
  auto* limit = reinterpret_cast<TypedLimit*>(data);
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

void LimitTypedText(HWND edit, Env& env, std::string encoding, int max_bytes) {
  auto* limit = new TypedLimit{env, std::move(encoding), max_bytes};
  if (!SubclassWindow(edit, &LimitProcedure, 1, reinterpret_cast<DWORD_PTR>(limit))) {
    delete limit;
  }
}

}  // namespace kestrune::ui
