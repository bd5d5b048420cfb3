// The system's Open dialog for many files and the shell's folder browser, with UTF-8 paths.
// Both are modal; window's thread only (COM initialised as an apartment on it).
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::ui {

// Every full path picked, in the dialog's order, duplicates kept; nothing when cancelled.
std::optional<std::vector<std::string>> PickFilesWithDialog(HWND owner);

// The file-system folder picked in the browser (no owner, `title` above the tree); empty when
// cancelled or when the pick has no file-system path.
std::string PickFolderWithBrowser(std::string_view title);

}  // namespace kestrune::ui
