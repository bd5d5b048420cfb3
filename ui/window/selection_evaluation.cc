// EvaluateSelection: the mode, the focus and the system-file notice for a new selection.
#include "batch/selection_mode.h"
#include "texts/text_catalogue.h"
#include "ui/window/main_window_logic.h"
#include "ui/window/notice_logic.h"
#include "ui/window/selection_rules.h"

namespace kestrune::ui {

// Reads the target list as it stands, so callers fill it before calling.
void MainWindowLogic::EvaluateSelection() {
  const SelectionCounts counts = CountSelection(worker_.target_list());
  protectedCount_ = counts.protected_count;
  plainCount_ = counts.plain_count;

  // While the auto-generate box is checked, the focus goes to the decrypt box rather than the
  // encrypt box.
  auto focus_by_rule = [this] {
    host_.FocusControl(host_.IsChecked(ControlId::kAutoGenerate) ? ControlId::kDecryptPassword
                                                                 : ControlId::kEncryptPassword);
  };
  const std::optional<RunMode> mode = ModeOfSelection(counts);
  if (mode == RunMode::kDecrypt) {
    host_.SetChecked(ControlId::kDecryptMode, true);
    SetModeFromBox(ControlId::kDecryptMode, RunMode::kDecrypt);
    host_.FocusControl(ControlId::kDecryptPassword);
  } else if (mode == RunMode::kEncrypt) {
    host_.SetChecked(ControlId::kEncryptMode, true);
    SetModeFromBox(ControlId::kEncryptMode, RunMode::kEncrypt);
    focus_by_rule();
  } else if (protectedCount_ == 0 && plainCount_ == 0) {
    // An empty selection keeps the mode and only moves the focus. With no mode but either count
    // above 0, both mode and focus stay as they are.
    focus_by_rule();
  }

  // Independent of the mode chosen, and last, so mode and focus are already settled when the
  // notice appears.
  if (counts.system_file) {
    host_.ShowNotice(NoticeSlot::kSelection,
                     {std::string(Text(TextId::kSystemFileNotice)), kWarningDisplayMs, kNoticeRed});
  }
}

}  // namespace kestrune::ui
