// kestrune-screenshots.exe OUTDIR: renders the Win32 windows to 32-bit BMP files in OUTDIR, for
// the README and for review: the main window in both modes and during a run, the master key
// dialog, a notice, the summary box and the About box, each window's client area as it draws
// itself; in Japanese, then in English (windows-en-*.bmp). The main window is opened modeless; the
// others run modally from it, as in the program, and are saved and closed by a ModalWatch, which
// their modal loops serve. Run it under Wine with an X server and a prefix from
// tools/wine-window-prefix (tools/screenshots
// --windows does all of it and converts the files to PNG).
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "batch/batch_worker.h"
#include "texts/language_choice.h"
#include "texts/run_wording.h"
#include "texts/text_catalogue.h"
#include "ui/control_ids.h"
#include "ui/win32/main_window.h"
#include "ui/win32/modal_watch.h"
#include "ui/win32/window_text.h"
#include "ui/window/notice_logic.h"
#include "ui/window/screenshot_scene.h"

namespace kestrune::ui {
namespace {

// How long a window may take to appear before the rendering gives up on it.
constexpr ULONGLONG kPatience = 30000;

// Draws everything of `window` that is waiting to be drawn, its frame and children included.
void PaintNow(HWND window) {
  ::RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  ::GdiFlush();
}

// The pixels of the window's client area as top-down 32-bit BGRX rows.
struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> bgrx;
};

Pixels GrabClientArea(HWND window) {
  PaintNow(window);
  RECT client{};
  ::GetClientRect(window, &client);
  Pixels grabbed;
  grabbed.width = client.right;
  grabbed.height = client.bottom;
  BITMAPINFO format{};
  format.bmiHeader.biSize = sizeof format.bmiHeader;
  format.bmiHeader.biWidth = grabbed.width;
  format.bmiHeader.biHeight = -grabbed.height;  // top-down
  format.bmiHeader.biPlanes = 1;
  format.bmiHeader.biBitCount = 32;
  format.bmiHeader.biCompression = BI_RGB;
  HDC window_dc = ::GetDC(window);
  HDC memory_dc = ::CreateCompatibleDC(window_dc);
  void* bits = nullptr;
  HBITMAP bitmap = ::CreateDIBSection(window_dc, &format, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap != nullptr) {
    HGDIOBJ before = ::SelectObject(memory_dc, bitmap);
    ::BitBlt(memory_dc, 0, 0, grabbed.width, grabbed.height, window_dc, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* first = static_cast<const std::uint32_t*>(bits);
    grabbed.bgrx.assign(first, first + static_cast<std::size_t>(grabbed.width) * grabbed.height);
    ::SelectObject(memory_dc, before);
    ::DeleteObject(bitmap);
  }
  ::DeleteDC(memory_dc);
  ::ReleaseDC(window, window_dc);
  return grabbed;
}

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Writes `pixels` as a BITMAPFILEHEADER + BITMAPINFOHEADER file, 32 bits, top-down rows.
bool WriteBmp(const Pixels& pixels, const std::filesystem::path& path) {
  if (pixels.bgrx.empty()) return false;
  constexpr std::uint32_t kHeaderSize = 14 + 40;
  const auto data_size = static_cast<std::uint32_t>(pixels.bgrx.size() * 4);
  std::string file;
  file += "BM";
  PutLittleEndian(file, kHeaderSize + data_size, 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, kHeaderSize, 4);
  PutLittleEndian(file, 40, 4);
  PutLittleEndian(file, static_cast<std::uint32_t>(pixels.width), 4);
  PutLittleEndian(file, static_cast<std::uint32_t>(-pixels.height), 4);
  PutLittleEndian(file, 1, 2);   // planes
  PutLittleEndian(file, 32, 2);  // bits per pixel
  PutLittleEndian(file, BI_RGB, 4);
  PutLittleEndian(file, data_size, 4);
  PutLittleEndian(file, 2835, 4);  // 72 dpi
  PutLittleEndian(file, 2835, 4);
  PutLittleEndian(file, 0, 4);
  PutLittleEndian(file, 0, 4);
  for (std::uint32_t pixel : pixels.bgrx) PutLittleEndian(file, pixel | 0xFF000000u, 4);
  std::ofstream out(path, std::ios::binary);
  out.write(file.data(), static_cast<std::streamsize>(file.size()));
  return static_cast<bool>(out.flush());
}

class Renderer {
 public:
  explicit Renderer(std::filesystem::path folder) : folder_(std::move(folder)) {}

  bool ok() const { return ok_; }

  void Save(HWND window, const std::string& name) {
    const std::filesystem::path path = folder_ / name;
    if (!WriteBmp(GrabClientArea(window), path)) {
      std::fprintf(stderr, "cannot render %s\n", name.c_str());
      ok_ = false;
      return;
    }
    std::printf("%s\n", name.c_str());
  }

  // Runs `open`, which shows a modal window owned by `owner` and returns when it has closed;
  // the modal window is saved as `name` once it has been shown and drawn, then sent
  // `close_command`.
  void SaveModal(HWND owner, const std::string& name, UINT close_command,
                 const std::function<void()>& open) {
    pending_ = Pending{owner, name, close_command, ::GetTickCount64(), nullptr};
    {
      const ModalWatch watch(50, [this](const std::vector<HWND>& windows) { Look(windows); });
      open();
    }
    if (pending_.has_value()) {
      std::fprintf(stderr, "%s: the window closed before it was rendered\n", name.c_str());
      ok_ = false;
      pending_.reset();
    }
  }

 private:
  struct Pending {
    HWND owner;
    std::string name;
    UINT close_command;
    ULONGLONG started;
    HWND seen;  // the modal window, once it has shown; saved at the next look
  };

  void Look(const std::vector<HWND>& windows) {
    if (!pending_.has_value()) return;
    Pending& pending = *pending_;
    if (pending.seen != nullptr) {
      HWND shown = pending.seen;
      Save(shown, pending.name);
      const UINT command = pending.close_command;
      pending_.reset();
      ::PostMessageW(shown, WM_COMMAND, command, 0);
      return;
    }
    for (HWND window : windows) {
      if (::IsWindowVisible(window) && ::GetWindow(window, GW_OWNER) == pending.owner) {
        pending.seen = window;
        return;
      }
    }
    if (::GetTickCount64() - pending.started > kPatience) {
      std::fprintf(stderr, "%s: no window showed\n", pending.name.c_str());
      ok_ = false;
      pending_.reset();
    }
  }

  std::filesystem::path folder_;
  std::optional<Pending> pending_;
  bool ok_ = true;
};

// Runs this thread's messages for `milliseconds`, so that what was set is drawn.
void PumpFor(DWORD milliseconds) {
  const ULONGLONG until = ::GetTickCount64() + milliseconds;
  while (::GetTickCount64() < until) {
    MSG message;
    while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&message);
      ::DispatchMessageW(&message);
    }
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

void SetText(MainWindow& window, ControlId id, std::string_view text) {
  // WM_SETTEXT, as typing would leave it: the window's logic hears the change.
  ::SendMessageW(window.Control(static_cast<int>(id)), WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(WideForDisplay(text).c_str()));
}

std::unique_ptr<MainWindow> OpenMainWindow(Env& env, BatchWorker& worker,
                                           MasterKeyInForce& master_key,
                                           const std::string& header_key) {
  auto window = std::make_unique<MainWindow>(MainWindowSettings{.env = env,
                                                                .worker = worker,
                                                                .masterKey = master_key,
                                                                .header_key = header_key,
                                                                .arguments = {},
                                                                .diagnostics = nullptr});
  if (window->Open() == nullptr) {
    std::fprintf(stderr, "the main window could not be made (error %lu; 1400: no X server)\n",
                 ::GetLastError());
    return nullptr;
  }
  ::SetForegroundWindow(window->window());
  return window;
}

// The windows in `set`'s language, their files named windows-<prefix><window>.bmp.
int Render(const std::filesystem::path& folder, const ScreenshotLanguage& set) {
  SetProcessLanguage(set.language);
  auto name = [&](const char* file) { return "windows-" + std::string(set.name_prefix) + file; };
  ScreenshotScene scene;
  auto& [env, header_key, worker, no_key, with_key] = scene;
  Renderer renderer(folder);
  // The pointer away from every window: a notice closes when the mouse moves over it.
  ::SetCursorPos(::GetSystemMetrics(SM_CXSCREEN) - 1, ::GetSystemMetrics(SM_CYSCREEN) - 1);

  {
    std::unique_ptr<MainWindow> window = OpenMainWindow(env, worker, no_key, header_key);
    if (!window) return 1;
    SetText(*window, ControlId::kPathEdit,
            "C:\\Users\\user\\" + std::string(set.documents) + "\\" + std::string(set.document));
    SetText(*window, ControlId::kFileCount, "1,234");
    SetText(*window, ControlId::kEncryptPassword, "K7Q2M9X4B1T8R5W3Z6N0P2L9D4F7H1");
    PumpFor(200);
    renderer.Save(window->window(), name("main-encrypt.bmp"));

    ::SendMessageW(window->Control(static_cast<int>(ControlId::kDecryptMode)), BM_CLICK, 0, 0);
    SetText(*window, ControlId::kDecryptPassword, set.password);
    PumpFor(200);
    renderer.Save(window->window(), name("main-decrypt.bmp"));

    HWND owner = window->window();
    renderer.SaveModal(owner, name("master-key.bmp"), IDCANCEL,
                       [&] { window->RunMasterKeyDialog(); });
    renderer.SaveModal(owner, name("notice.bmp"), IDCANCEL, [&] {
      window->ShowNotice(NoticeSlot::kRun,
                         {std::string(Text(TextId::kNoMasterKeyNotice)), 0, kNoticeRed});
    });
    BatchCounters counters;
    counters.processedCount = 3;
    counters.writeErrorCount = 1;
    renderer.SaveModal(owner, name("summary.bmp"), IDOK, [&] {
      window->MessageBoxOk(FormatRunSummary(RunMode::kEncrypt, counters));
    });
    renderer.SaveModal(owner, name("about.bmp"), IDOK, [&] { window->RunAboutBox(); });
  }

  std::unique_ptr<MainWindow> running = OpenMainWindow(env, worker, with_key, header_key);
  if (!running) return 1;
  SetText(*running, ControlId::kPathEdit, std::string(set.document) + ".xlsx");
  SetText(*running, ControlId::kFileCount, "812");
  SetText(*running, ControlId::kEncryptPassword, "K7Q2M9X4B1T8R5W3Z6N0P2L9D4F7H1");
  running->SetProgress(ControlId::kFileProgress, 60);
  running->SetProgress(ControlId::kOverallProgress, 35);
  PumpFor(200);
  renderer.Save(running->window(), name("main-running.bmp"));
  return renderer.ok() ? 0 : 1;
}

}  // namespace
}  // namespace kestrune::ui

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: kestrune-screenshots OUTDIR\n");
    return 2;
  }
  const std::filesystem::path folder(argv[1]);
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    std::fprintf(stderr, "cannot make the output folder: %s\n", error.message().c_str());
    return 1;
  }
  int status = 0;
  for (const kestrune::ui::ScreenshotLanguage& set : kestrune::ui::kScreenshotLanguages) {
    status |= kestrune::ui::Render(folder, set);
  }
  return status;
}
