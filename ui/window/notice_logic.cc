/*
 * Keeps one notice's text, time and colour, and decides when its popup may end. SetMessage has to
 * come before OnInitDialog, which reads the stored values. Ticks and close events end the popup
 * only once textPainted_ is 1, while cancel skips that test.
 */
#include "ui/window/notice_logic.h"

namespace kestrune::ui {
namespace {

constexpr int kRecheckMs = 10;

// The length of the UTF-8 sequence `lead` begins (a stray byte stands alone).
std::size_t SequenceLength(unsigned char lead) {
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
  if (lead >= 0xC2) return 2;
  return 1;
}

}  // namespace

std::string CutToBytes(std::string_view text, int max_bytes) {
  std::size_t end = 0;
  while (end < text.size()) {
    const std::size_t next =
        end + std::min(SequenceLength(static_cast<unsigned char>(text[end])), text.size() - end);
    // With max_bytes 4 and two 3-byte characters, end stops at 3, because the second would reach
    // 6.
    if (next > static_cast<std::size_t>(max_bytes)) break;
    end = next;
  }
  return std::string(text.substr(0, end));
}

void NoticeLogic::SetMessage(const NoticeRequest& request) {
  messageText_ = CutToBytes(request.text, kMaxNoticeBytes);
  displayTime_ = request.display_ms;
  textColor_ = request.text_colour;
}

void NoticeLogic::OnInitDialog() {
  host_.SetNoticeText(messageText_, textColor_);
  // A time of 0 starts no timer, so the popup then stays until a close event or cancel.
  if (displayTime_ != 0) host_.StartTimer(WindowTimer::kNotice, static_cast<int>(displayTime_));
  host_.FocusButton();
}

void NoticeLogic::OnTimer(WindowTimer timer) {
  if (timer != WindowTimer::kNotice) return;
  if (textPainted_ == 1) {
    Close();
  } else {
    // Not painted yet: look again shortly instead of closing a notice nobody could have read.
    host_.StartTimer(WindowTimer::kNotice, kRecheckMs);
  }
}

void NoticeLogic::OnCloseEvent() {
  if (textPainted_ == 1) Close();
}

void NoticeLogic::OnCancel() { Close(); }

void NoticeLogic::Close() {
  textPainted_ = 0;
  host_.StopTimer(WindowTimer::kNotice);
  host_.EndNotice();
}

}  // namespace kestrune::ui
