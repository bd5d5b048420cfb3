#include "batch/run_summary.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/text.h"

namespace kestrune {
namespace {

constexpr std::size_t kCountWidth = 3;

// "\n<label>[<count>]件", the count right-aligned like printf's %3s.
void AppendCountLine(std::string& text, std::string_view label, std::int32_t count) {
  std::string digits = FormatThousands(count);
  if (digits.size() < kCountWidth) digits.insert(0, kCountWidth - digits.size(), ' ');
  text += '\n';
  text += label;
  text += '[';
  text += digits;
  text += "]件";
}

}  // namespace

std::string FormatRunSummary(RunMode mode, const BatchCounters& counters) {
  std::string text = mode == RunMode::kEncrypt ? "ファイルの暗号化が終了しました。"
                                               : "ファイルの復号化が終了しました。";
  AppendCountLine(text, "処理件数", counters.processedCount);
  const struct {
    std::string_view label;
    std::int32_t count;
  } error_lines[] = {
      {kNotAuthorisedLabel, counters.authFailCount}, {kExpiredLabel, counters.expiredCount},
      {"読込異常", counters.readErrorCount},         {"書込異常", counters.writeErrorCount},
      {"削除異常", counters.deleteErrorCount},
  };
  for (const auto& line : error_lines) {
    if (line.count != 0) AppendCountLine(text, line.label, line.count);
  }
  return text;
}

}  // namespace kestrune
