// The Win32 window: the real dialogs from the program's resources over the real window logic,
// driven in this process with window messages (clicks, texts, drops, timers, colour queries),
// their modal windows answered as they appear, and the real Kestrune.exe started twice. Needs
// an X server (tools/with-xvfb) and a prefix from tools/wine-window-prefix.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <shlobj.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "batch/batch_worker.h"
#include "build_settings.h"
#include "engine/header_key.h"
#include "keys/data_folder.h"
#include "keys/master_key_store.h"
#include "platform/env.h"
#include "platform/windows/wide_text.h"
#include "tests/support/cli_process.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/scoped_language.h"
#include "tests/support/temp_folder.h"
#include "texts/language_choice.h"
#include "texts/text_catalogue.h"
#include "ui/control_ids.h"
#include "ui/win32/clipboard.h"
#include "ui/win32/main_window.h"
#include "ui/win32/modal_watch.h"
#include "ui/win32/resource_ids.h"
#include "ui/win32/window_calls.h"
#include "ui/win32/window_text.h"
#include "ui/window/notice_logic.h"
#include "ui/window/window_texts.h"

namespace kestrune::ui {
namespace {

using testing::Bytes;
using testing::TempFolder;

// How long a step may take before a test gives up on it (a hang fails, it does not block).
constexpr ULONGLONG kPatience = 30000;

std::wstring Wide(std::string_view utf8) { return WideForDisplay(utf8); }

// Runs this thread's messages until `done` holds; false when kPatience has passed first.
bool PumpUntil(const std::function<bool()>& done) {
  const ULONGLONG start = ::GetTickCount64();
  while (!done()) {
    if (::GetTickCount64() - start > kPatience) return false;
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
  return true;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  ::GetClassNameW(window, name, 64);
  return name;
}

// Answers the modal windows of this thread while a test waits on them, as its ModalWatch sees
// them: a message box ("Kestrune") is recorded and closed with OK; a notice popup is recorded,
// and moved over by the mouse when `touch_notices` is set; a dialog with a script runs the
// script's next step whenever it takes input (no box of its own open). A notice still open
// after kPatience is cancelled and counted in `notices_forced`.
class ModalAnswerer {
 public:
  struct MessageBoxSeen {
    std::string caption;
    std::string text;
  };

  void Script(const std::wstring& caption, std::vector<std::function<void(HWND)>> steps) {
    scripts_[caption] = std::move(steps);
  }
  std::size_t StepsLeft(const std::wstring& caption) const {
    const auto it = scripts_.find(caption);
    return it == scripts_.end() ? 0 : it->second.size();
  }

  bool touch_notices = true;
  // Called once for each notice, when it is first seen open (before it is touched).
  std::function<void(HWND)> on_notice;
  std::vector<MessageBoxSeen> message_boxes;
  std::vector<std::string> notices;
  int notices_forced = 0;

 private:
  void Look(const std::vector<HWND>& windows) {
    for (HWND window : windows) {
      if (!::IsWindowVisible(window) || ClassOf(window) != L"#32770") continue;
      const std::wstring caption = WindowTextWide(window);
      if (caption == L"Kestrune") {
        AnswerMessageBox(window);
      } else if (caption.empty() && ::GetDlgItem(window, static_cast<int>(NoticeId::kText))) {
        WatchNotice(window);
      } else if (auto it = scripts_.find(caption);
                 it != scripts_.end() && !it->second.empty() && ::IsWindowEnabled(window)) {
        const std::function<void(HWND)> step = it->second.front();
        it->second.erase(it->second.begin());
        step(window);
      }
    }
  }

  void AnswerMessageBox(HWND box) {
    if (!answered_.insert(box).second) return;
    std::string text;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (ClassOf(child) == L"Static" && ::GetWindowTextLengthW(child) > 0) {
        text += WindowTextUtf8(child);
      }
    }
    message_boxes.push_back({WindowTextUtf8(box), text});
    ::PostMessageW(box, WM_COMMAND, IDOK, 0);
  }

  void WatchNotice(HWND notice) {
    const std::string text =
        WindowTextUtf8(::GetDlgItem(notice, static_cast<int>(NoticeId::kText)));
    if (auto [it, first] = notices_open_.try_emplace(notice, ::GetTickCount64()); first) {
      notices.push_back(text);
      if (on_notice) on_notice(notice);
    } else if (::GetTickCount64() - it->second > kPatience) {
      ++notices_forced;
      ::PostMessageW(notice, WM_COMMAND, IDCANCEL, 0);
    }
    if (touch_notices) ::PostMessageW(notice, WM_MOUSEMOVE, 0, MAKELPARAM(2, 2));
  }

  std::map<std::wstring, std::vector<std::function<void(HWND)>>> scripts_;
  std::set<HWND> answered_;
  std::map<HWND, ULONGLONG> notices_open_;
  // Last, so that it stops before what it looks with goes.
  ModalWatch watch_{20, [this](const std::vector<HWND>& windows) { Look(windows); }};
};

// A DROPFILES block for WM_DROPFILES, as the shell hands it over (freed by DragFinish).
HDROP MakeDrop(const std::vector<std::string>& paths) {
  std::wstring names;
  for (const std::string& path : paths) names += Wide(path) + L'\0';
  names += L'\0';
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
  auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
  drop->pFiles = sizeof(DROPFILES);
  drop->fWide = TRUE;
  std::memcpy(reinterpret_cast<BYTE*>(drop) + sizeof(DROPFILES), names.data(),
              names.size() * sizeof(wchar_t));
  ::GlobalUnlock(memory);
  return static_cast<HDROP>(memory);
}

std::string ClipboardText() {
  std::string text;
  if (!::OpenClipboard(nullptr)) return "(clipboard busy)";
  if (HANDLE data = ::GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(::GlobalLock(data))) {
      text = WideToUtf8(wide);
      ::GlobalUnlock(data);
    }
  }
  ::CloseClipboard();
  return text;
}

// The formats on the clipboard, each with the DWORD it starts with when it holds one; the
// registered ones under their names, the others as "#NUMBER".
std::map<std::wstring, std::optional<DWORD>> ClipboardFormats() {
  std::map<std::wstring, std::optional<DWORD>> formats;
  if (!::OpenClipboard(nullptr)) return {{L"(clipboard busy)", std::nullopt}};
  for (UINT format = ::EnumClipboardFormats(0); format != 0;
       format = ::EnumClipboardFormats(format)) {
    wchar_t name[256] = L"";
    std::wstring key = ::GetClipboardFormatNameW(format, name, 256) > 0
                           ? std::wstring(name)
                           : L"#" + std::to_wstring(format);
    std::optional<DWORD> value;
    if (HANDLE data = ::GetClipboardData(format);
        data != nullptr && ::GlobalSize(data) >= sizeof(DWORD)) {
      if (const auto* bytes = static_cast<const DWORD*>(::GlobalLock(data))) {
        value = *bytes;
        ::GlobalUnlock(data);
      }
    }
    formats[key] = value;
  }
  ::CloseClipboard();
  return formats;
}

// Whether each caption of a dialog fits its control: every static text, button and check box
// with a text, measured in the control's own font (WM_GETFONT) against its client area less
// what the control's kind keeps for itself. A line that does not fit is reported with the
// control's id and the pixels.
class CaptionMeasure {
 public:
  // `skipped`: ids of controls that never show their text (hidden for good).
  void MeasureDialog(HWND dialog, const std::string& name, const std::set<int>& skipped = {}) {
    for (HWND control = ::GetWindow(dialog, GW_CHILD); control != nullptr;
         control = ::GetWindow(control, GW_HWNDNEXT)) {
      const int id = ::GetDlgCtrlID(control);
      if (skipped.contains(id) || ::GetWindowTextLengthW(control) == 0) continue;
      const std::wstring kind = ClassOf(control);
      if (kind == L"Button") {
        MeasureButton(control, name);
      } else if (kind == L"Static") {
        MeasureStatic(control, name);
      }
    }
  }

  // `text` on one line in `control`'s font, within `room` pixels.
  void ExpectLineFits(HWND control, const std::string& name, const std::wstring& text, int room) {
    DrawingContext dc(control);
    SIZE size{};
    ::GetTextExtentPoint32W(dc.dc, text.c_str(), static_cast<int>(text.size()), &size);
    Check(control, name, text, size.cx, room, "wide");
    ++measured_;
  }

  std::vector<std::string> misfits;
  int measured() const { return measured_; }

 private:
  struct DrawingContext {
    explicit DrawingContext(HWND control) : window(control), dc(::GetDC(control)) {
      const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
      before = ::SelectObject(dc, font != nullptr ? font : ::GetStockObject(SYSTEM_FONT));
      ::GetTextMetricsW(dc, &metrics);
      ::GetClientRect(control, &client);
    }
    ~DrawingContext() {
      ::SelectObject(dc, before);
      ::ReleaseDC(window, dc);
    }
    HWND window;
    HDC dc;
    HGDIOBJ before = nullptr;
    TEXTMETRICW metrics{};
    RECT client{};
  };

  void Check(HWND control, const std::string& name, const std::wstring& text, LONG needed,
             LONG room, const char* dimension) {
    if (needed <= room) return;
    misfits.push_back(name + " control " + std::to_string(::GetDlgCtrlID(control)) + " \"" +
                      WideToUtf8(text) + "\" is " + std::to_string(needed) + " px " + dimension +
                      ", room for " + std::to_string(room));
  }

  static std::vector<std::wstring> Lines(const std::wstring& text) {
    std::vector<std::wstring> lines(1);
    for (wchar_t c : text) {
      if (c == L'\n') {
        lines.emplace_back();
      } else if (c != L'\r') {
        lines.back() += c;
      }
    }
    return lines;
  }

  void MeasureButton(HWND control, const std::string& name) {
    const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
    const LONG_PTR type = style & BS_TYPEMASK;
    if (type == BS_GROUPBOX) return;
    DrawingContext dc(control);
    const bool push_like =
        type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || (style & BS_PUSHLIKE) != 0;
    const int edge_x = ::GetSystemMetrics(SM_CXEDGE);
    const int edge_y = ::GetSystemMetrics(SM_CYEDGE);
    LONG room_x = dc.client.right;
    LONG room_y = dc.client.bottom;
    if (push_like) {
      // Across, the 3-D edge and the focus rectangle drawn inside it; down, the edge.
      room_x -= 2 * 2 * edge_x;
      room_y -= 2 * edge_y;
    } else {
      // The box glyph and the gap before the text.
      room_x -= ::GetSystemMetrics(SM_CXMENUCHECK) + dc.metrics.tmAveCharWidth / 2;
    }
    const std::vector<std::wstring> lines = (style & BS_MULTILINE) != 0
                                                ? Lines(WindowTextWide(control))
                                                : std::vector{WindowTextWide(control)};
    for (const std::wstring& line : lines) {
      SIZE size{};
      ::GetTextExtentPoint32W(dc.dc, line.c_str(), static_cast<int>(line.size()), &size);
      Check(control, name, line, size.cx, room_x, "wide");
    }
    Check(control, name, WindowTextWide(control),
          static_cast<LONG>(lines.size()) * dc.metrics.tmHeight, room_y, "high");
    ++measured_;
  }

  void MeasureStatic(HWND control, const std::string& name) {
    const LONG_PTR style = ::GetWindowLongPtrW(control, GWL_STYLE);
    const LONG_PTR type = style & SS_TYPEMASK;
    if (type != SS_LEFT && type != SS_CENTER && type != SS_RIGHT && type != SS_SIMPLE &&
        type != SS_LEFTNOWORDWRAP) {
      return;  // an icon or a frame, no text
    }
    // A sunken edge (SS_SUNKEN, WS_EX_STATICEDGE) is outside the client area.
    DrawingContext dc(control);
    const std::wstring text = WindowTextWide(control);
    const bool one_line =
        (style & SS_CENTERIMAGE) != 0 || type == SS_SIMPLE || type == SS_LEFTNOWORDWRAP;
    if (one_line) {
      SIZE size{};
      ::GetTextExtentPoint32W(dc.dc, text.c_str(), static_cast<int>(text.size()), &size);
      Check(control, name, text, size.cx, dc.client.right, "wide");
      Check(control, name, text, dc.metrics.tmHeight, dc.client.bottom, "high");
    } else {
      // Wrapped at words as the static draws it: every line must be within the height.
      RECT wrapped{0, 0, dc.client.right, 0};
      const UINT no_prefix = (style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0;
      ::DrawTextW(dc.dc, text.c_str(), static_cast<int>(text.size()), &wrapped,
                  DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | no_prefix);
      SIZE one_line_size{};
      ::GetTextExtentPoint32W(dc.dc, text.c_str(), static_cast<int>(text.size()), &one_line_size);
      const std::string wrapped_note = "high once wrapped (" + std::to_string(one_line_size.cx) +
                                       " px wide on one line, " + std::to_string(dc.client.right) +
                                       " px across)";
      Check(control, name, text, wrapped.right, dc.client.right, "wide");
      Check(control, name, text, wrapped.bottom, dc.client.bottom, wrapped_note.c_str());
    }
    ++measured_;
  }

  int measured_ = 0;
};

class MainWindowHostTest : public ::testing::Test {
 protected:
  MainWindowHostTest() : env_(*DefaultEnv()), header_key_(ResolveHeaderKey(env_)) {
    environment_.PlaceDataFolderBelow(data_.path().string());
    // Whatever the file-type registration writes stays in the test's folders.
    environment_.Set("XDG_DATA_HOME", data_ / "xdg-data");
    environment_.Set("XDG_CONFIG_HOME", data_ / "xdg-config");
  }
  ~MainWindowHostTest() override {
    window_.reset();
    worker_.reset();
  }

  void OpenWindow() {
    worker_ = std::make_unique<BatchWorker>(env_);
    window_ = std::make_unique<MainWindow>(MainWindowSettings{.env = env_,
                                                              .worker = *worker_,
                                                              .masterKey = master_key_,
                                                              .header_key = header_key_,
                                                              .arguments = {},
                                                              .diagnostics = nullptr});
    ASSERT_NE(window_->Open(), nullptr)
        << "the dialog could not be made (error " << ::GetLastError()
        << "; 1400 means no X server: run under tools/with-xvfb)";
    ::SetForegroundWindow(window_->window());
  }

  HWND Control(ControlId id) const { return window_->Control(static_cast<int>(id)); }
  std::string Text(ControlId id) const { return WindowTextUtf8(Control(id)); }
  void SetText(ControlId id, std::string_view text) {
    ::SendMessageW(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(text).c_str()));
  }
  void Click(ControlId id) { ::SendMessageW(Control(id), BM_CLICK, 0, 0); }
  bool Visible(ControlId id) const { return ::IsWindowVisible(Control(id)) != FALSE; }
  bool Checked(ControlId id) const {
    return ::SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  // Types the characters one by one, as the keyboard would.
  void Type(ControlId id, std::wstring_view characters) {
    for (wchar_t character : characters) {
      ::SendMessageW(Control(id), WM_CHAR, character, 1);
    }
  }
  // The cancel command the way Esc gives it: the key down while the command is handled.
  void PressEscape() {
    BYTE keys[256];
    ::GetKeyboardState(keys);
    keys[VK_ESCAPE] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(window_->window(), WM_COMMAND, IDCANCEL, 0);
    keys[VK_ESCAPE] = 0;
    ::SetKeyboardState(keys);
  }
  bool WorkerIdle() {
    return !worker_->busy() && !window_->TimerRunning(WindowTimer::kScanWatch) &&
           !window_->TimerRunning(WindowTimer::kBatchWatch);
  }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> texts;
    for (const auto& box : answerer_.message_boxes) texts.push_back(box.text);
    return texts;
  }

  Env& env_;
  std::string header_key_;
  TempFolder data_;
  testing::ScopedEnvironment environment_;
  MasterKeyInForce master_key_;
  ModalAnswerer answerer_;
  std::unique_ptr<BatchWorker> worker_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowHostTest, OpensFromItsResourceInTheStateOfAStartWithoutMasterKey) {
  OpenWindow();
  HWND window = window_->window();
  EXPECT_EQ(WindowTextUtf8(window), "ケストルーン暗号");
  const LONG_PTR extended = ::GetWindowLongPtrW(window, GWL_EXSTYLE);
  EXPECT_TRUE(extended & WS_EX_ACCEPTFILES);
  EXPECT_TRUE(extended & WS_EX_APPWINDOW);
  // Every numbered control is there.
  for (int id : {1,    1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010,
                 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1021, 1022, 1024}) {
    EXPECT_NE(::GetDlgItem(window, id), nullptr) << "control " << id;
  }
  // 242 x 122 dialog units of the dialog's own font make the client area.
  RECT units{0, 0, 242, 122};
  ::MapDialogRect(window, &units);
  RECT client{};
  ::GetClientRect(window, &client);
  EXPECT_EQ(client.right, units.right);
  EXPECT_EQ(client.bottom, units.bottom);

  EXPECT_TRUE(Visible(ControlId::kMasterKeyButton));
  EXPECT_FALSE(Visible(ControlId::kFileProgress));
  EXPECT_FALSE(Visible(ControlId::kOverallProgress));
  EXPECT_FALSE(Visible(ControlId::kOkButton));
  EXPECT_FALSE(Visible(ControlId::kExitButton));
  EXPECT_FALSE(Visible(ControlId::kClipboardCopy));
  EXPECT_TRUE(Checked(ControlId::kClipboardCopy));
  EXPECT_TRUE(Checked(ControlId::kEncryptMode));
  EXPECT_FALSE(Checked(ControlId::kDecryptMode));
  EXPECT_EQ(Text(ControlId::kPasswordCaption), "  暗号化パスワード");
  EXPECT_EQ(Text(ControlId::kFileCount), "0");
  EXPECT_EQ(::GetFocus(), Control(ControlId::kPathEdit));
  SYSTEMTIME deadline{};
  EXPECT_EQ(::SendMessageW(Control(ControlId::kDeadline), DTM_GETSYSTEMTIME, 0,
                           reinterpret_cast<LPARAM>(&deadline)),
            GDT_NONE);

  // The system menu ends with a separator and the About item.
  HMENU menu = ::GetSystemMenu(window, FALSE);
  const int items = ::GetMenuItemCount(menu);
  ASSERT_GE(items, 2);
  EXPECT_EQ(::GetMenuItemID(menu, items - 1), 16u);
  wchar_t about[64] = {};
  ::GetMenuStringW(menu, items - 1, about, 64, MF_BYPOSITION);
  EXPECT_EQ(WideToUtf8(about), "バージョン情報 Kestrune(&A)...");
}

TEST_F(MainWindowHostTest, WithAMasterKeyTheBarsShowAndEscRevealsTheButtonButNeverCloses) {
  master_key_.Set(SecretText("mk"));
  OpenWindow();
  EXPECT_FALSE(Visible(ControlId::kMasterKeyButton));
  EXPECT_TRUE(Visible(ControlId::kFileProgress));
  EXPECT_TRUE(Visible(ControlId::kOverallProgress));

  // Esc reaches the logic's count (its rules are checked through the fake host).
  for (int press = 0; press <= kEscapeRevealCount; ++press) PressEscape();
  EXPECT_TRUE(Visible(ControlId::kMasterKeyButton));
  EXPECT_FALSE(Visible(ControlId::kFileProgress));
  EXPECT_FALSE(window_->endedWith().has_value()) << "Esc closed the window";

  // The close box (the dialog posts its cancel command): no key down, no worker.
  ::SendMessageW(window_->window(), WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_TRUE(PumpUntil([&] { return window_->endedWith().has_value(); }));
  EXPECT_EQ(window_->endedWith(), IDCANCEL);
}

// A click on a mode box reaches the logic, and the box pair, a shown and a hidden box, the
// picker's enabled state and the caption show what it decides (the pair's rules are the
// logic's, checked through the fake host).
TEST_F(MainWindowHostTest, ModeBoxClicksReachTheLogicAndItsControls) {
  OpenWindow();
  Click(ControlId::kEncryptMode);  // the checked box: switches to decryption
  EXPECT_TRUE(Checked(ControlId::kDecryptMode));
  EXPECT_FALSE(Checked(ControlId::kEncryptMode));
  EXPECT_TRUE(Visible(ControlId::kDecryptPassword));
  EXPECT_FALSE(Visible(ControlId::kEncryptPassword));
  EXPECT_FALSE(::IsWindowEnabled(Control(ControlId::kDeadline)));
  EXPECT_EQ(Text(ControlId::kPasswordCaption), "  復号化パスワード");

  Click(ControlId::kEncryptMode);
  EXPECT_TRUE(Checked(ControlId::kEncryptMode));
  EXPECT_FALSE(Checked(ControlId::kDecryptMode));
}

// The run button reaches the logic, which reads the path box; its refusal comes as a message
// box with the logic's text (the refusals themselves are checked through the fake host).
TEST_F(MainWindowHostTest, RunButtonRefusalsComeAsMessageBoxes) {
  TempFolder files;
  testing::WriteText(files / "a.txt", "text");
  struct Case {
    std::string path;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"", "ファイル名またはフォルダ名が指定されていません。"},
      {files / "a.txt", "暗号化のパスワードが指定されていません。"},
  };
  OpenWindow();
  for (const Case& c : cases) {
    answerer_.message_boxes.clear();
    SetText(ControlId::kPathEdit, c.path);
    Click(ControlId::kRunButton);
    ASSERT_EQ(answerer_.message_boxes.size(), 1u) << c.path;
    EXPECT_EQ(answerer_.message_boxes[0].caption, "Kestrune");
    EXPECT_EQ(answerer_.message_boxes[0].text, c.message);
  }
  EXPECT_EQ(testing::ReadText(files / "a.txt"), "text");
}

// A drop reaches the selection, the mode and the focus (the drop rules, the order and a mixed
// drop among them, are checked through the fake host).
TEST_F(MainWindowHostTest, DroppedFilesReachTheSelectionAndTheMode) {
  TempFolder files;
  testing::WriteText(files / "b.txt.psw", "x");
  testing::WriteText(files / "a.txt.psw", "y");
  OpenWindow();

  ::SendMessageW(window_->window(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({files / "b.txt.psw", files / "a.txt.psw"})), 0);
  EXPECT_EQ(Text(ControlId::kPathEdit), files / "b.txt.psw");
  EXPECT_EQ(Text(ControlId::kFileCount), "2");
  EXPECT_TRUE(Checked(ControlId::kDecryptMode)) << "protected files select decryption";
  EXPECT_EQ(::GetFocus(), Control(ControlId::kDecryptPassword));
}

// Any program on the desktop may send the window a message with any number for a parameter:
// the worker's call, WM_NOTIFY, WM_INITDIALOG and a drop, each sent with a parameter no one made,
// leave the window as it was (they crashed it when the parameter was followed as a pointer),
// and a change the user makes in the deadline picker still reaches the logic.
TEST_F(MainWindowHostTest, ParametersNoOneMadeAreNeverFollowed) {
  TempFolder files;
  testing::WriteText(files / "a.txt", "a");
  OpenWindow();
  ::SendMessageW(window_->window(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({files / "a.txt"})), 0);
  const auto shown = [&] {
    return std::vector<std::string>{Text(ControlId::kPathEdit), Text(ControlId::kFileCount),
                                    Text(ControlId::kPasswordCaption),
                                    WindowTextUtf8(window_->window())};
  };
  const std::vector<std::string> before = shown();
  ASSERT_EQ(before[1], "1");

  constexpr auto kNoOnes = static_cast<std::intptr_t>(0x4141414141414141);
  struct Forged {
    const char* name;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  const Forged forged[] = {
      {"the worker's call", kRunQueuedCallsMessage, 0, kNoOnes},
      {"WM_NOTIFY naming the deadline picker", WM_NOTIFY, static_cast<WPARAM>(ControlId::kDeadline),
       kNoOnes},
      {"WM_NOTIFY", WM_NOTIFY, 0, kNoOnes},
      {"WM_INITDIALOG", WM_INITDIALOG, 0, kNoOnes},
      {"WM_DROPFILES", WM_DROPFILES, static_cast<WPARAM>(kNoOnes), 0},
  };
  for (const Forged& message : forged) {
    ::SendMessageW(window_->window(), message.message, message.wparam, message.lparam);
    EXPECT_EQ(shown(), before) << message.name;
  }
  EXPECT_EQ(window_->logic().deadlineStamp(), kNoDeadline);

  // The user's own change: a date ticked and a day stepped up in the picker, whose notification
  // the window answers by reading the picker.
  HWND picker = Control(ControlId::kDeadline);
  SYSTEMTIME day{.wYear = 2031, .wMonth = 5, .wDayOfWeek = 0, .wDay = 14};
  ASSERT_TRUE(::SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&day)));
  ::SetFocus(picker);
  ::SendMessageW(picker, WM_KEYDOWN, VK_RIGHT, 0);
  ::SendMessageW(picker, WM_KEYDOWN, VK_UP, 0);
  SYSTEMTIME picked{};
  ASSERT_EQ(::SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&picked)),
            GDT_VALID);
  char stamp[16];
  std::snprintf(stamp, sizeof stamp, "%04d%02d%02d", picked.wYear, picked.wMonth, picked.wDay);
  EXPECT_NE(std::string(stamp), "20310514") << "the key stepped a field";
  EXPECT_EQ(window_->logic().deadlineStamp(), stamp);
}

TEST_F(MainWindowHostTest, ADroppedFolderIsScannedByTheWorkerAndCounted) {
  TempFolder files;
  for (const char* name : {"one.txt", "two.txt", "three.txt"})
    testing::WriteText(files / name, name);
  OpenWindow();
  Click(ControlId::kEncryptMode);  // decryption, so the scan's end has something to change
  ::SendMessageW(window_->window(), WM_DROPFILES,
                 reinterpret_cast<WPARAM>(MakeDrop({files.path().string()})), 0);
  EXPECT_EQ(Text(ControlId::kPathEdit), files.path().string());
  ASSERT_TRUE(PumpUntil([&] { return WorkerIdle(); }));
  EXPECT_EQ(Text(ControlId::kFileCount), "3");
  EXPECT_TRUE(Checked(ControlId::kEncryptMode)) << "plain files select encryption";
  EXPECT_TRUE(::IsWindowEnabled(Control(ControlId::kRunButton)));
}

// A whole run through the window, both ways: the worker's displays reach the window while the
// run button's timers follow it, and the files really change.
TEST_F(MainWindowHostTest, RunsEncryptAndDecryptAFolderToTheirSummaries) {
  TempFolder files;
  const std::vector<std::string> names = {"a.bin", "b.bin", "c.bin"};
  std::map<std::string, Bytes> contents;
  std::uint32_t seed = 1;
  for (const std::string& name : names) {
    contents[name] = testing::RandomBytes(3000 * seed, seed);
    testing::WriteFile(files / name, contents[name]);
    ++seed;
  }
  OpenWindow();

  SetText(ControlId::kPathEdit, files.path().string());
  SetText(ControlId::kEncryptPassword, "secret");
  Click(ControlId::kRunButton);
  ASSERT_TRUE(PumpUntil([&] { return !answerer_.message_boxes.empty(); }));
  EXPECT_EQ(answerer_.notices, std::vector<std::string>{"★マスタキーの適用なしで暗号化されます★"});
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"ファイルの暗号化が終了しました。\n処理件数[  3]件"});
  EXPECT_EQ(files.Names(), (std::vector<std::string>{"a.bin.psw", "b.bin.psw", "c.bin.psw"}));
  EXPECT_EQ(Text(ControlId::kPathEdit), "");
  EXPECT_TRUE(::IsWindowEnabled(Control(ControlId::kRunButton)));

  answerer_.message_boxes.clear();
  Click(ControlId::kDecryptMode);
  SetText(ControlId::kPathEdit, files.path().string());
  SetText(ControlId::kDecryptPassword, "secret");
  Click(ControlId::kRunButton);
  ASSERT_TRUE(PumpUntil([&] { return !answerer_.message_boxes.empty(); }));
  EXPECT_EQ(MessageTexts(),
            std::vector<std::string>{"ファイルの復号化が終了しました。\n処理件数[  3]件"});
  EXPECT_EQ(files.Names(), names);
  for (const std::string& name : names)
    EXPECT_EQ(testing::ReadFile(files / name), contents[name]) << name;
}

// The colours the window gives each kind of control, as a device context receives them.
TEST_F(MainWindowHostTest, ColourQueriesGetTheTablesTextColourAndBrush) {
  constexpr COLORREF kUntouched = 0x123456;
  struct Case {
    UINT message;
    int id;  // 0: the dialog itself
    std::optional<COLORREF> text;
    COLORREF brush;
  };
  const std::vector<Case> cases = {
      {WM_CTLCOLOREDIT, 1011, 0xFFFFFF, 0x000000},    {WM_CTLCOLOREDIT, 1012, 0x585858, 0x000000},
      {WM_CTLCOLORSTATIC, 1010, 0xFF0000, 0xC8C8C8},  {WM_CTLCOLORSTATIC, 1014, 0x00FF00, 0x00FF00},
      {WM_CTLCOLORSTATIC, 1021, 0x00FF00, 0x000000},  {WM_CTLCOLORSTATIC, 1022, 0x000000, 0xC8C8C8},
      {WM_CTLCOLORSTATIC, 1024, 0xE1E100, 0x000000},  {WM_CTLCOLORSTATIC, 1017, 0xFFFFFF, 0xC8C8C8},
      {WM_CTLCOLORSTATIC, 1001, 0xFFFFFF, 0x000000},  {WM_CTLCOLORDLG, 0, std::nullopt, 0xC8C8C8},
      {WM_CTLCOLORBTN, 1009, std::nullopt, 0x000000},
  };
  OpenWindow();
  HDC dc = ::CreateCompatibleDC(nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "message " << c.message << ", control " << c.id);
    ::SetTextColor(dc, kUntouched);
    ::SetBkMode(dc, OPAQUE);
    HWND asking = c.id == 0 ? window_->window() : ::GetDlgItem(window_->window(), c.id);
    const auto brush = reinterpret_cast<HBRUSH>(::SendMessageW(window_->window(), c.message,
                                                               reinterpret_cast<WPARAM>(dc),
                                                               reinterpret_cast<LPARAM>(asking)));
    ASSERT_NE(brush, nullptr);
    LOGBRUSH drawn{};
    ASSERT_EQ(::GetObjectW(brush, sizeof drawn, &drawn), static_cast<int>(sizeof drawn));
    EXPECT_EQ(drawn.lbStyle, static_cast<UINT>(BS_SOLID));
    EXPECT_EQ(drawn.lbColor, c.brush);
    EXPECT_EQ(::GetTextColor(dc), c.text.value_or(kUntouched));
    EXPECT_EQ(::GetBkMode(dc), TRANSPARENT);
  }
  ::DeleteDC(dc);
}

class CaptionFitTest : public MainWindowHostTest, public ::testing::WithParamInterface<Language> {};

// In each language, every caption the windows show fits its control with the mapped Japanese
// font: the main window in both modes (OK 1, exit 1008 and the clipboard box 1002 are hidden for
// good), the master key dialog, the About box and the notices; and the picker's field holds the
// longest long date of a year in the window's language.
TEST_P(CaptionFitTest, EveryCaptionFitsItsControl) {
  const Language language = GetParam();
  const testing::ScopedLanguage in_language(language);
  CaptionMeasure measure;
  OpenWindow();
  HWND window = window_->window();
  measure.MeasureDialog(window, "encrypt mode", {1, 1002, 1008});
  Click(ControlId::kEncryptMode);  // to decryption
  measure.MeasureDialog(window, "decrypt mode", {1, 1002, 1008});

  // The picker's field: its client area less the drop-down button (a scroll bar's width), the
  // none box (the box glyph with an edge's gap each side) and a margin of 2 px each side.
  // (Wine's comctl32 does not answer DTM_GETDATETIMEPICKERINFO.)
  HWND picker = Control(ControlId::kDeadline);
  RECT field{};
  ::GetClientRect(picker, &field);
  const int field_room = field.right - ::GetSystemMetrics(SM_CXVSCROLL) -
                         (::GetSystemMetrics(SM_CXMENUCHECK) + 2 * ::GetSystemMetrics(SM_CXEDGE)) -
                         2 * 2;
  std::wstring longest;
  SIZE longest_size{};
  const std::wstring date_format = DeadlineDateFormat();
  {
    HDC dc = ::GetDC(picker);
    HGDIOBJ before =
        ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(picker, WM_GETFONT, 0, 0)));
    SYSTEMTIME day{};
    day.wYear = 2026;
    day.wMonth = 1;
    day.wDay = 1;
    while (day.wYear == 2026) {
      wchar_t text[80] = {};
      // The picker names the months in the user's locale.
      ::GetDateFormatEx(language == Language::kJapanese ? L"ja-JP" : LOCALE_NAME_USER_DEFAULT, 0,
                        &day, date_format.c_str(), text, 80, nullptr);
      SIZE size{};
      ::GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
      if (size.cx > longest_size.cx) {
        longest = text;
        longest_size = size;
      }
      FILETIME as_file{};
      ::SystemTimeToFileTime(&day, &as_file);
      ULARGE_INTEGER ticks{.LowPart = as_file.dwLowDateTime, .HighPart = as_file.dwHighDateTime};
      ticks.QuadPart += 24ULL * 60 * 60 * 10000000;
      as_file = {ticks.LowPart, ticks.HighPart};
      ::FileTimeToSystemTime(&as_file, &day);
    }
    ::SelectObject(dc, before);
    ::ReleaseDC(picker, dc);
  }
  measure.ExpectLineFits(picker, "date picker", longest, field_room);

  const std::wstring master_key_title =
      WideForDisplay(TextIn(TextId::kMasterKeyDialogTitle, language));
  answerer_.Script(master_key_title, {[&](HWND dialog) {
                     measure.MeasureDialog(dialog, "master key dialog");
                     ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                   }});
  Click(ControlId::kMasterKeyButton);
  answerer_.Script(L"Kestrune Version V2.0", {[&](HWND box) {
                     measure.MeasureDialog(box, "About box");
                     ::PostMessageW(box, WM_COMMAND, IDOK, 0);
                   }});
  window_->RunAboutBox();
  EXPECT_EQ(answerer_.StepsLeft(master_key_title), 0u);
  EXPECT_EQ(answerer_.StepsLeft(L"Kestrune Version V2.0"), 0u);

  // The notices' one line, in the text box less its margins.
  answerer_.on_notice = [&](HWND notice) {
    HWND text = ::GetDlgItem(notice, static_cast<int>(NoticeId::kText));
    const LRESULT margins = ::SendMessageW(text, EM_GETMARGINS, 0, 0);
    RECT client{};
    ::GetClientRect(text, &client);
    measure.ExpectLineFits(text, "notice", WindowTextWide(text),
                           client.right - LOWORD(margins) - HIWORD(margins));
  };
  for (TextId notice : {TextId::kNoMasterKeyNotice, TextId::kSystemFileNotice, TextId::kKeyCreated,
                        TextId::kKeyUpdated}) {
    window_->ShowNotice(NoticeSlot::kRun, {std::string(TextIn(notice, language)), 0, kNoticeRed});
  }
  EXPECT_EQ(answerer_.notices.size(), 4u);

  // 11 captioned controls of the main window in each mode, the picker, 5 of the master key
  // dialog, 3 of the About box and 4 notices.
  EXPECT_EQ(measure.measured(), 11 + 11 + 1 + 5 + 3 + 4);
  for (const std::string& misfit : measure.misfits) ADD_FAILURE() << misfit;
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, CaptionFitTest,
                         ::testing::Values(Language::kJapanese, Language::kEnglish),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           return info.param == Language::kJapanese ? "Japanese" : "English";
                         });

// In English the dialogs' titles, the controls' captions, the password box's caption in both
// modes and the system menu's About item are the catalogue's English, set over the resource
// script's Japanese as each dialog opens; no Japanese is left on the window.
TEST_F(MainWindowHostTest, ShowsItsCaptionsInEnglish) {
  const testing::ScopedLanguage english(Language::kEnglish);
  OpenWindow();
  HWND window = window_->window();
  auto english_of = [](TextId id) { return std::string(TextIn(id, Language::kEnglish)); };
  EXPECT_EQ(WindowTextUtf8(window), "Kestrune Encryption");
  EXPECT_EQ(Text(ControlId::kRunButton), "Run");
  EXPECT_EQ(Text(ControlId::kEncryptMode), english_of(TextId::kEncryptMode));
  EXPECT_EQ(Text(ControlId::kMasterKeyButton), english_of(TextId::kMasterKeyButton));
  EXPECT_EQ(Text(ControlId::kPasswordCaption), english_of(TextId::kEncryptCaption));
  Click(ControlId::kEncryptMode);  // to decryption
  EXPECT_EQ(Text(ControlId::kPasswordCaption), english_of(TextId::kDecryptCaption));
  for (HWND control = ::GetWindow(window, GW_CHILD); control != nullptr;
       control = ::GetWindow(control, GW_HWNDNEXT)) {
    const std::wstring text = WindowTextWide(control);
    EXPECT_TRUE(std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x3000; }))
        << "control " << ::GetDlgCtrlID(control) << ": " << WideToUtf8(text);
  }
  HMENU menu = ::GetSystemMenu(window, FALSE);
  wchar_t item[80] = {};
  ::GetMenuStringW(menu, IDM_ABOUT_COMMAND, item, 80, MF_BYCOMMAND);
  EXPECT_EQ(std::wstring(item), L"&About Kestrune...");

  const std::wstring title = WideForDisplay(english_of(TextId::kMasterKeyDialogTitle));
  std::string cancel_caption;
  answerer_.Script(title, {[&](HWND dialog) {
                     cancel_caption = WindowTextUtf8(
                         ::GetDlgItem(dialog, static_cast<int>(MasterKeyDialogId::kCancelButton)));
                     ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                   }});
  Click(ControlId::kMasterKeyButton);
  EXPECT_EQ(answerer_.StepsLeft(title), 0u);
  EXPECT_EQ(cancel_caption, "Cancel");
}

TEST_F(MainWindowHostTest, ANoticeClosesAfterItsTimeOrAtTheMouseOnceDrawn) {
  OpenWindow();
  answerer_.touch_notices = false;
  window_->ShowNotice(NoticeSlot::kSelection, {"★時間で閉じる★", 300, kNoticeRed});
  EXPECT_EQ(answerer_.notices, std::vector<std::string>{"★時間で閉じる★"});

  // No time at all: only a close event ends it.
  answerer_.touch_notices = true;
  window_->ShowNotice(NoticeSlot::kRun, {"★マウスで閉じる★", 0, kNoticeBlue});
  EXPECT_EQ(answerer_.notices.size(), 2u);
  EXPECT_EQ(answerer_.notices.back(), "★マウスで閉じる★");
  EXPECT_EQ(answerer_.notices_forced, 0) << "a notice had to be cancelled";
}

TEST_F(MainWindowHostTest, MasterKeyDialogRefusesAMismatchThenSavesAFirstKey) {
  const std::wstring title = L"マスターキーの設定";
  const auto box = [](HWND dialog, MasterKeyDialogId id) {
    return ::GetDlgItem(dialog, static_cast<int>(id));
  };
  std::string repeat_after_mismatch = "(not read)";
  // A refusal that writes to the boxes, then a key saved (the dialog's rules are checked
  // through the fake host).
  answerer_.Script(title,
                   {
                       [&](HWND dialog) {
                         ::SetWindowTextW(box(dialog, MasterKeyDialogId::kKeyEdit), L"鍵abc");
                         ::SetWindowTextW(box(dialog, MasterKeyDialogId::kKeyRepeatEdit), L"鍵abd");
                         ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                       },
                       [&](HWND dialog) {
                         repeat_after_mismatch =
                             WindowTextUtf8(box(dialog, MasterKeyDialogId::kKeyRepeatEdit));
                         ::SetWindowTextW(box(dialog, MasterKeyDialogId::kKeyEdit), L"鍵abc");
                         ::SetWindowTextW(box(dialog, MasterKeyDialogId::kKeyRepeatEdit), L"鍵abc");
                         ::PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                       },
                   });
  OpenWindow();
  Click(ControlId::kMasterKeyButton);  // returns when the dialog has closed

  EXPECT_EQ(answerer_.StepsLeft(title), 0u);
  EXPECT_EQ(MessageTexts(), std::vector<std::string>{"再入力したキーが一致しません"});
  EXPECT_EQ(repeat_after_mismatch, "");
  EXPECT_EQ(answerer_.notices, std::vector<std::string>{"★マスターキーは作成されました★"});
  // In force, and saved in CP932 in Master.Key.
  std::string key_cp932;
  ASSERT_TRUE(env_.ConvertText("UTF-8", "CP932", "鍵abc", &key_cp932).ok());
  EXPECT_EQ(master_key_.Get().view(), key_cp932);
  EXPECT_EQ(LoadMasterKey(env_, header_key_).view(), key_cp932);
}

TEST_F(MainWindowHostTest, AGeneratedPasswordGoesToTheClipboard) {
  OpenWindow();
  Click(ControlId::kAutoGenerate);
  const std::string password = Text(ControlId::kEncryptPassword);
  ASSERT_EQ(password.size(), 30u);  // its characters are the logic's, checked on the fake host
  EXPECT_FALSE(Checked(ControlId::kAutoGenerate));
  EXPECT_EQ(ClipboardText(), password);
  EXPECT_EQ(window_->logic().passwords().EncryptPassword().view(), password);
  // Beside the text, the marks that keep it from clipboard monitors, the history and the cloud.
  const std::map<std::wstring, std::optional<DWORD>> formats = ClipboardFormats();
  EXPECT_TRUE(formats.contains(L"#" + std::to_wstring(CF_UNICODETEXT)));
  EXPECT_TRUE(formats.contains(L"ExcludeClipboardContentFromMonitorProcessing"));
  for (const wchar_t* no : {L"CanIncludeInClipboardHistory", L"CanUploadToCloudClipboard"}) {
    ASSERT_TRUE(formats.contains(no)) << WideToUtf8(no);
    EXPECT_EQ(formats.at(no), std::optional<DWORD>(0)) << WideToUtf8(no);
  }
}

TEST_F(MainWindowHostTest, TypingIsHeldToTheTypedLimitsButTheProgramsTextIsNot) {
  OpenWindow();
  Type(ControlId::kEncryptPassword, std::wstring(31, L'a'));
  EXPECT_EQ(Text(ControlId::kEncryptPassword), std::string(30, 'a'));

  // A CP932 double-byte character counts as two; one with no CP932 form is refused.
  SetText(ControlId::kEncryptPassword, std::string(29, 'b'));
  Type(ControlId::kEncryptPassword, L"あ");
  EXPECT_EQ(Text(ControlId::kEncryptPassword), std::string(29, 'b'));
  SetText(ControlId::kEncryptPassword, "");
  Type(ControlId::kEncryptPassword, L"\u00E4x");
  EXPECT_EQ(Text(ControlId::kEncryptPassword), "x");

  // The program's text stays whole, and can be shortened from the keyboard.
  SetText(ControlId::kDecryptPassword, std::string(40, 'c'));
  EXPECT_EQ(Text(ControlId::kDecryptPassword), std::string(40, 'c'));
  ::SendMessageW(Control(ControlId::kDecryptPassword), EM_SETSEL, 40, 40);
  Type(ControlId::kDecryptPassword, L"\b");
  EXPECT_EQ(Text(ControlId::kDecryptPassword), std::string(39, 'c'));
  EXPECT_EQ(window_->logic().passwords().DecryptPassword().view(), std::string(39, 'c'));

  // The path box counts widths: a character outside ASCII counts two.
  SetText(ControlId::kPathEdit, std::string(255, 'p'));
  ::SendMessageW(Control(ControlId::kPathEdit), EM_SETSEL, 255, 255);
  Type(ControlId::kPathEdit, L"\u00E9");
  EXPECT_EQ(Text(ControlId::kPathEdit), std::string(255, 'p'));
  Type(ControlId::kPathEdit, L"q");
  EXPECT_EQ(Text(ControlId::kPathEdit), std::string(255, 'p') + "q");
}

// The path box holds 256 widths, typed or pasted: 128 Japanese characters, 256 ASCII, a mix
// with half-width katakana and a character with no CP932 form (an emoji, typed as its two
// UTF-16 units). What would go past is refused whole.
TEST_F(MainWindowHostTest, ThePathBoxHoldsTwoHundredFiftySixWidthsTypedOrPasted) {
  OpenWindow();
  std::string japanese;
  for (int i = 0; i < 128; ++i) japanese += "表";
  Type(ControlId::kPathEdit, std::wstring(129, L'表'));
  EXPECT_EQ(Text(ControlId::kPathEdit), japanese);

  SetText(ControlId::kPathEdit, "");
  Type(ControlId::kPathEdit, std::wstring(257, L'a'));
  EXPECT_EQ(Text(ControlId::kPathEdit), std::string(256, 'a'));

  SetText(ControlId::kPathEdit, "");
  std::string mixed;
  for (int i = 0; i < 125; ++i) mixed += "あ";
  Type(ControlId::kPathEdit, std::wstring(125, L'あ') + L"\U0001F600\uFF71\uFF72a\\\uFF73");
  mixed += "\U0001F600\uFF71\uFF72a\\";
  EXPECT_EQ(Text(ControlId::kPathEdit), mixed);

  SetText(ControlId::kPathEdit, "");
  const HWND path = Control(ControlId::kPathEdit);
  CopySecretTextToClipboard(window_->window(), japanese);
  ::SendMessageW(path, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(ControlId::kPathEdit), japanese);
  ::SendMessageW(path, EM_SETSEL, 127, 128);
  CopySecretTextToClipboard(window_->window(), "\u00E4b");
  ::SendMessageW(path, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(ControlId::kPathEdit), japanese);
  CopySecretTextToClipboard(window_->window(), "\u00E4");
  ::SendMessageW(path, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(ControlId::kPathEdit), japanese.substr(0, 127 * 3) + "\u00E4");
}

std::string WindowProgram() {
  const std::string built = KESTRUNE_WINDOW_PROGRAM_PATH;
  return built.starts_with('/') ? "Z:" + built : built;
}

HWND FindMainWindowOfAnotherProcess() {
  HWND found = nullptr;
  while ((found = ::FindWindowExW(nullptr, found, L"#32770", L"ケストルーン暗号")) != nullptr) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(found, &process);
    if (process != ::GetCurrentProcessId()) return found;
  }
  return nullptr;
}

// A second start ends at once and silently; `--version` is answered before the guard, so it
// still prints the Linux window's line to the output it was given, and opens no window.
TEST_F(MainWindowHostTest, ASecondStartEndsAtOnceWhileTheFirstRunsButVersionIsAnswered) {
  TempFolder capture;
  testing::CliProcessOptions options;
  options.capture_folder = capture.path().string();
  testing::CliProcess first(WindowProgram(), options);
  HWND first_window = nullptr;
  ASSERT_TRUE(PumpUntil([&] {
    return (first_window = FindMainWindowOfAnotherProcess()) != nullptr;
  })) << "the first Kestrune.exe showed no window";

  testing::CliProcess second(WindowProgram(), options);
  EXPECT_EQ(second.Wait(), 0);
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(FindMainWindowOfAnotherProcess(), first_window);

  TempFolder version_capture;
  testing::CliProcessOptions version_options;
  version_options.args = {"--version"};
  version_options.capture_folder = version_capture.path().string();
  testing::CliProcess version(WindowProgram(), version_options);
  EXPECT_EQ(version.Wait(), 0);
  EXPECT_EQ(version.out(), std::string("kestrune 2.0.0.0 (build ") + build::kBuildId + ")\n");
  EXPECT_EQ(version.err(), "");
  EXPECT_TRUE(first.Running());
  EXPECT_EQ(FindMainWindowOfAnotherProcess(), first_window);

  ::PostMessageW(first_window, WM_CLOSE, 0, 0);
  EXPECT_EQ(first.Wait(), 0);
}

}  // namespace
}  // namespace kestrune::ui
