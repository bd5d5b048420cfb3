// The main window's selection inputs: files dropped on it, the file dialog and the folder
// browser. Every selection replaces the previous one; a folder is scanned by the worker, but
// a file system's root (a drive, a mount point) is taken as a single entry.
#include "batch/folder_expansion.h"
#include "engine/text.h"
#include "texts/text_catalogue.h"
#include "ui/window/main_window_logic.h"

namespace kestrune::ui {

void MainWindowLogic::OnDropFiles(const std::vector<std::string>& paths) {
  if (worker_.busy()) return;
  const HandlingEvent handling(events_running_);
  TargetList& targets = worker_.target_list();
  targets.ResetTargetList();
  if (paths.size() == 1) {
    if (ScansAsFolder(env_, paths[0])) {
      StartFolderScan(paths[0]);
      return;
    }
    targets.AppendTarget(paths[0]);
  } else {
    for (const std::string& path : paths) {
      if (!path.empty() && ScansAsFolder(env_, path)) {
        host_.MessageBoxOk(Text(TextId::kMixedDropMessage));
        targets.ClearTargetList();
        host_.SetControlText(ControlId::kFileCount, "0");
        host_.SetControlText(ControlId::kPathEdit, "");
        return;
      }
      targets.AppendTarget(path);
    }
  }
  ShowSelection(FormatThousands(targets.count()));
}

// The browse buttons, like a drop, do nothing while a worker runs: the batch's watch disables
// them, but a click queued before its first tick still arrives. Acting on it would reset the
// list the worker walks and start a worker over the running one.
void MainWindowLogic::OnBrowseFile() {
  if (worker_.busy()) return;
  const std::optional<std::vector<std::string>> picked = host_.PickFiles();
  if (!picked || picked->empty()) return;
  path_set_.PathSetRemoveAll();
  for (const std::string& name : *picked) path_set_.PathSetAdd(name);
  const auto picked_count = static_cast<std::int64_t>(picked->size());

  TargetList& targets = worker_.target_list();
  targets.ResetTargetList();
  while (std::optional<std::string_view> path = path_set_.PathSetNext()) {
    if (!targets.AppendTarget(*path)) break;
  }
  path_set_.PathSetRemoveAll();
  ShowSelection(FormatThousands(picked_count));
}

void MainWindowLogic::OnBrowseFolder() {
  if (worker_.busy()) return;
  host_.EnableWindowInput(false);
  const std::string folder = host_.PickFolder(Text(TextId::kFolderBrowserTitle));
  host_.EnableWindowInput(true);
  if (folder.empty()) return;
  worker_.target_list().ResetTargetList();
  if (!ScansAsFolder(env_, folder)) {
    worker_.target_list().AppendTarget(folder);
    ShowSelection("1");
    return;
  }
  StartFolderScan(folder);
}

void MainWindowLogic::StartFolderScan(const std::string& folder) {
  host_.StartTimer(WindowTimer::kScanWatch, 1);
  worker_.scanRoot() = folder;
  host_.SetControlText(ControlId::kPathEdit, folder);
  StartWorkerOrSay();
}

void MainWindowLogic::ShowSelection(const std::string& count_text) {
  const std::string* first = worker_.target_list().FirstEntry();
  host_.SetControlText(ControlId::kPathEdit, first != nullptr ? *first : std::string());
  host_.SetControlText(ControlId::kFileCount, count_text);
  EvaluateSelection();
}

}  // namespace kestrune::ui
