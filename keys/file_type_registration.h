// File-type registration: makes the desktop open .psw files with this program, through the
// user's own freedesktop entries (a shared-mime-info package, a desktop entry, our icon, and our
// default in mimeapps.list), each written durably. The texts of the desktop entry and of the MIME
// package are defined here once: the package build installs the same texts system-wide. Only our
// own entries are written; every other line of mimeapps.list is kept byte for byte. Runs on the
// caller's thread; the Env and the diagnostics stream must outlive the call.
// On Windows RegisterFileType writes the user's classes in the registry instead
// (keys/windows/file_type_registration.h); the freedesktop texts here are Linux's alone.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "engine/file_outcome.h"
#include "platform/env.h"

namespace kestrune {

// The lines, each ended by "\n", said on the diagnostics stream for a failure of the output
// writer (may be empty).
using WriterFailureLines = std::function<std::string(const Cause&)>;

inline constexpr char kPswMimeType[] = "application/x-kestrune-psw";
inline constexpr char kDesktopEntryName[] = "kestrune.desktop";
// What our desktop entry offers to open, given to the window with --open: .psw files (ours by
// default, so a double click opens them), folders, and any other file (application/octet-stream
// is the ancestor of every file type, so file managers list us under "Open with").
inline constexpr char kDesktopEntryMimeTypes[] =
    "application/x-kestrune-psw;inode/directory;application/octet-stream;";
// $XDG_CONFIG_HOME, or $HOME/.config when that is not an absolute path.
inline constexpr char kUserConfigVariable[] = "XDG_CONFIG_HOME";
inline constexpr char kUserConfigHomeTail[] = ".config";

// Where each entry goes, below $XDG_DATA_HOME (default $HOME/.local/share) or $XDG_CONFIG_HOME.
inline constexpr char kMimePackagePath[] = "mime/packages/kestrune.xml";
inline constexpr char kDesktopEntryPath[] = "applications/kestrune.desktop";
inline constexpr char kIconPath[] = "icons/hicolor/scalable/apps/kestrune.svg";
inline constexpr char kMimeAppsListName[] = "mimeapps.list";

// KDE's service menu: the right-click entry "Kestrune で開く" on every file and folder, which the
// package installs into kio/servicemenus below the system's data folder.
inline constexpr char kServiceMenuName[] = "kestrune-open.desktop";

// The Exec value of our desktop entry and of our service menu: the program path as one quoted
// argument by the Desktop Entry rules, followed by " --open %F" so the file manager passes every
// selected path, each as an argument of its own, and the window takes them as one selection (a
// single .psw file opens the window on that file, as a double click always has).
std::string DesktopExecValue(std::string_view program_path);

// The desktop entry that starts the program at `program_path` with the opened paths. The user's
// entry hides a system one of the same name, so both are this text and offer the same.
std::string DesktopEntryText(std::string_view program_path);

// The service menu whose one action starts the program at `program_path` with the selected
// files and folders.
std::string ServiceMenuText(std::string_view program_path);

// The shared-mime-info package that gives *.psw files our type.
std::string MimePackageText();

// The text of a mimeapps.list with our line "application/x-kestrune-psw=kestrune.desktop" added
// to [Default Applications] (made when missing) or put in place of an earlier line of ours.
std::string WithOurDefaultApplication(std::string_view mimeapps_list);

// Writes the entries that open .psw files with the program at `program_path` (the icon only when
// `icon_svg` is not empty), then refreshes the MIME and desktop caches with update-mime-database
// and update-desktop-database when they are on PATH. Failures are not reported to the user:
// each goes as one line to `diagnostics` (may be null), and the steps after it still run. A
// mimeapps.list that cannot be read as a regular file is left alone, and nothing at all is
// written when `program_path` is not absolute (empty when the system did not say). An entry the
// output writer could not write is said first in `writer_lines`' words (the layer above's: the
// writer's lines, texts/cause_wording.h), then in the registration's own line.
void RegisterFileType(Env& env, const std::string& program_path, std::string_view icon_svg,
                      std::ostream* diagnostics = nullptr,
                      const WriterFailureLines& writer_lines = {});

}  // namespace kestrune
