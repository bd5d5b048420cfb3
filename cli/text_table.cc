#include "cli/text_table.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace kestrune {
namespace {

// The code point at `index` and its length in bytes; a byte that starts no valid sequence is
// returned as itself with length 1.
std::pair<std::uint32_t, std::size_t> DecodeAt(std::string_view text, std::size_t index) {
  const auto byte = [&](std::size_t at) { return static_cast<std::uint8_t>(text[at]); };
  const std::uint8_t lead = byte(index);
  std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
  if (length <= 1 || index + length > text.size()) return {lead, 1};
  std::uint32_t code = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(index + k) & 0xC0) != 0x80) return {lead, 1};
    code = (code << 6) | (byte(index + k) & 0x3F);
  }
  return {code, length};
}

bool IsWide(std::uint32_t code) {
  return (code >= 0x1100 && code <= 0x115F) || (code >= 0x2E80 && code <= 0x303E) ||
         (code >= 0x3041 && code <= 0x33FF) || (code >= 0x3400 && code <= 0x4DBF) ||
         (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xA000 && code <= 0xA4CF) ||
         (code >= 0xAC00 && code <= 0xD7A3) || (code >= 0xF900 && code <= 0xFAFF) ||
         (code >= 0xFE30 && code <= 0xFE4F) || (code >= 0xFF00 && code <= 0xFF60) ||
         (code >= 0xFFE0 && code <= 0xFFE6) || (code >= 0x1F300 && code <= 0x1F64F) ||
         (code >= 0x1F900 && code <= 0x1F9FF) || (code >= 0x20000 && code <= 0x3FFFD);
}

// The controls that change the direction text is shown in (embeddings, overrides, isolates
// and marks): a name holding one could show another name, or reorder the rest of its line.
bool IsBidirectionalControl(std::uint32_t code) {
  return (code >= 0x202A && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069) ||
         code == 0x200E || code == 0x200F || code == 0x061C;
}

bool IsCombining(std::uint32_t code) {
  return (code >= 0x0300 && code <= 0x036F) || (code >= 0x3099 && code <= 0x309A) ||
         (code >= 0xFE00 && code <= 0xFE0F) || code == 0x200B || code == 0x200D;
}

}  // namespace

std::size_t DisplayWidth(std::string_view text) {
  std::size_t width = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = DecodeAt(text, i);
    width += IsCombining(code) ? 0 : IsWide(code) ? 2 : 1;
    i += length;
  }
  return width;
}

std::string WithoutControlCharacters(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto [code, length] = DecodeAt(text, i);
    // C1 as UTF-8 (U+0080-U+009F) or as a lone byte 0x80-0x9F, which a terminal reading 8-bit
    // controls takes for one (0x9B: CSI) and which is no character of UTF-8.
    const bool c1 = code >= 0x80 && code <= 0x9F;
    if (code < 0x20 || code == 0x7F || c1 || IsBidirectionalControl(code)) {
      shown.push_back('?');
    } else {
      shown.append(text.substr(i, length));
    }
    i += length;
  }
  return shown;
}

TextTable::TextTable(std::vector<std::string> headings, std::vector<Align> align)
    : headings_(std::move(headings)), align_(std::move(align)) {
  align_.resize(headings_.size(), Align::kLeft);
}

void TextTable::AddRow(std::vector<std::string> cells) {
  cells.resize(headings_.size());
  rows_.push_back(std::move(cells));
}

void TextTable::Write(std::ostream& out) const {
  std::vector<std::size_t> widths(headings_.size(), 0);
  for (std::size_t column = 0; column < headings_.size(); ++column) {
    widths[column] = DisplayWidth(headings_[column]);
    for (const auto& row : rows_) {
      widths[column] = std::max(widths[column], DisplayWidth(row[column]));
    }
  }
  WriteLine(out, headings_, widths);
  for (const auto& row : rows_) WriteLine(out, row, widths);
}

void TextTable::WriteLine(std::ostream& out, const std::vector<std::string>& cells,
                          const std::vector<std::size_t>& widths) const {
  std::string line;
  for (std::size_t column = 0; column < cells.size(); ++column) {
    const bool last = column + 1 == cells.size();
    const std::string padding(widths[column] - DisplayWidth(cells[column]), ' ');
    if (align_[column] == Align::kRight) line += padding;
    line += cells[column];
    if (last) break;
    if (align_[column] == Align::kLeft) line += padding;
    line += "  ";
  }
  out << line << '\n';
}

}  // namespace kestrune
