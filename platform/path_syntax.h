// How this platform spells paths: which bytes separate folders, which one is written, and
// where an absolute path's root ends ("/" on POSIX; "C:\" or "\\server\share\" on Windows).
// Paths are UTF-8 everywhere; these rules look only at ASCII bytes, which never occur inside
// a multibyte character. Pure functions, one definition per platform; safe from any thread.
#pragma once

#include <cstddef>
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

// `base` and `tail` joined by exactly one separator (none added when `base` already ends in
// one, or is empty).
std::string JoinPath(std::string_view base, std::string_view tail);

}  // namespace kestrune
