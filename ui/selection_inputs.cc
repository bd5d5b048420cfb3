// The main window's selection inputs: files dropped on it, the file dialog and the folder
// browser. Every selection replaces the previous one; a folder is scanned by the worker.
#include <QFile>
#include <QLineEdit>

#include "batch/folder_expansion.h"
#include "engine/text.h"
#include "ui/file_dialogs.h"
#include "ui/main_window.h"
#include "ui/window_worker_context.h"

namespace kestrune::ui {
namespace {

constexpr char kMixedDropMessage[] =
    "\"複数のフォルダ\"または\"フォルダとファイルの組み合わせ\"はドロップできません。"
    "情報はクリアされます。";
constexpr char kFolderBrowserTitle[] = "暗号化・復号化フォルダの選択";

}  // namespace

void CKestruneDlg::OnDropFiles(const std::vector<std::string>& paths) {
  if (worker_.busy()) return;
  TargetList& targets = worker_.targetList();
  targets.ResetTargetList();
  if (paths.size() == 1) {
    if (NamesFolder(env_, paths[0])) {
      StartFolderScan(paths[0]);
      return;
    }
    targets.AppendTarget(paths[0]);
  } else {
    for (const std::string& path : paths) {
      if (!path.empty() && NamesFolder(env_, path)) {
        MessageBoxOk(this, QString::fromUtf8(kMixedDropMessage));
        targets.ClearTargetList();
        SetFileCountText("0");
        pathEdit_->clear();
        return;
      }
      targets.AppendTarget(path);
    }
  }
  ShowSelection(QString::fromStdString(FormatThousands(targets.count())));
}

// The browse buttons, like a drop, do nothing while a worker runs: the batch's watch disables
// them, but a click queued before its first tick still arrives. Acting on it would reset the
// list the worker walks and start a worker over the running one.
void CKestruneDlg::OnBrowseFile() {
  if (worker_.busy()) return;
  const std::optional<QStringList> picked = file_dialogs_.PickFiles(this);
  if (!picked || picked->isEmpty()) return;
  pathSet_.PathSetRemoveAll();
  for (const QString& name : *picked) pathSet_.PathSetAdd(QFile::encodeName(name).toStdString());
  const auto picked_count = static_cast<std::int64_t>(picked->size());

  TargetList& targets = worker_.targetList();
  targets.ResetTargetList();
  while (std::optional<std::string_view> path = pathSet_.PathSetNext()) {
    if (!targets.AppendTarget(*path)) break;
  }
  pathSet_.PathSetRemoveAll();
  ShowSelection(QString::fromStdString(FormatThousands(picked_count)));
}

void CKestruneDlg::OnBrowseFolder() {
  if (worker_.busy()) return;
  setEnabled(false);
  const QString folder = file_dialogs_.PickFolder(QString::fromUtf8(kFolderBrowserTitle));
  setEnabled(true);
  if (folder.isEmpty()) return;
  worker_.targetList().ResetTargetList();
  StartFolderScan(QFile::encodeName(folder).toStdString());
}

void CKestruneDlg::StartFolderScan(const std::string& folder) {
  StartTimer(kScanWatchTimer, 1);
  worker_.scanRoot() = folder;
  SetPathBoxText(folder);
  StartWorkerOrSay();
}

void CKestruneDlg::ShowSelection(const QString& count_text) {
  const std::string* first = worker_.targetList().FirstEntry();
  SetPathBoxText(first != nullptr ? *first : std::string());
  SetFileCountText(count_text);
  EvaluateSelection();
}

}  // namespace kestrune::ui
