// The one door from a core path (UTF-8, either separator, relative or absolute) to the path
// the wide API is handed: absolute, '\' only, in the "\\?\" form ("\\?\UNC\server\share\..." for
// a share), so names longer than MAX_PATH work everywhere. Each name is kept as it is (the
// system's own rules would trim "notes." to "notes"); only "." and ".." are resolved. Safe from any
// thread (the process's current folder is read once per call).
#pragma once

#include <string>

#include "platform/status.h"

namespace kestrune {

// Fails (kOther) for a path that is not valid UTF-8, and (kNotFound) for an empty one.
[[nodiscard]] Status LongPathForm(const std::string& path, std::wstring* long_path);

}  // namespace kestrune
