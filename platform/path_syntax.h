// How this platform spells paths: which bytes separate folders, which one is written, where an
// absolute path's root ends ("/" on POSIX; "C:\" or "\\server\share\" on Windows), which
// top-level names are the system's own, and how a relative path is joined to a working folder.
// Paths are UTF-8 everywhere; these rules look only at ASCII bytes, which never occur inside
// a multibyte character. Pure functions, one definition per platform; safe from any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kestrune {

// True for a byte that separates folders ('/' on POSIX; '\' and '/' on Windows).
bool IsPathSeparatorByte(char byte);
// The separator written between a folder and a name ('/' on POSIX, '\' on Windows).
char PreferredPathSeparator();
// The length of the absolute root `path` begins with, separator included; 0 for a relative
// path.
std::size_t PathRootLength(std::string_view path);
inline bool IsAbsolutePath(std::string_view path) { return PathRootLength(path) > 0; }

// The system's own top-level names: bin, boot, dev, etc, lib, proc, sbin, sys and usr after
// "/" on POSIX; Boot, Windows and bootmgr after a root such as "C:\" on Windows.
std::span<const std::string_view> SystemTopLevelNames();
// True when `path` is absolute and the text after its root begins with one of
// SystemTopLevelNames(), ASCII case ignored (so "C:\WindowsApps" counts too).
bool MayBeSystemPath(std::string_view path);

// `base` and `tail` joined by exactly one separator (none added when `base` already ends in
// one, or is empty).
std::string JoinPath(std::string_view base, std::string_view tail);

// The working folder the relative `path` is read against, named as Env::WorkingFolder takes
// it: empty for the process's own (every relative path on POSIX); on Windows "C:" for a
// drive-relative "C:x" (drive C's). None for a path that needs none: an absolute or empty one,
// and on Windows one that begins with two separators without being a whole root ("\\server"),
// which no working folder completes.
std::optional<std::string_view> WorkingFolderDrive(std::string_view path);
// `path` made absolute by text alone against `working_folder`, the absolute folder
// WorkingFolderDrive(path) named: the two joined as JoinPath joins them, a drive-relative
// "C:x" without its "C:" ("C:" alone is the folder itself), and on Windows a root-relative "\x"
// after the working folder's drive or share instead ("C:\work" and "\x" give "C:\x"). Nothing
// else changes: no link is followed, no "." or ".." folded, no trailing blank or dot trimmed
// ("report.docx " keeps its blank). A path that needs no working folder comes back as it is.
std::string JoinToWorkingFolder(std::string_view working_folder, std::string_view path);

}  // namespace kestrune
