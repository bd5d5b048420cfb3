// TextTable: rows of text cells written as aligned columns for a terminal. Widths are counted
// in terminal columns, so East Asian wide and fullwidth characters (Japanese among them) take
// two. The last column is never padded, so a long last cell (a path) does not widen the rest.
// A plain value; one thread at a time. Also the rules every line the command line writes
// follows for text it did not make (a file name, a cause): widths, and no control characters.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune {

// Terminal columns UTF-8 `text` takes: 2 for each East Asian wide or fullwidth character, 0 for
// combining marks, 1 for anything else (a byte that is not valid UTF-8 included).
std::size_t DisplayWidth(std::string_view text);

// `text` with every control character (C0, DEL, C1 as UTF-8 or as a lone byte 0x80-0x9F) and
// every bidirectional control (U+202A-U+202E, U+2066-U+2069, U+200E, U+200F, U+061C) shown as
// one '?', so that a crafted file name can neither move the cursor, erase a line, start an
// escape sequence nor show its characters in another order.
std::string WithoutControlCharacters(std::string_view text);

class TextTable {
 public:
  enum class Align { kLeft, kRight };

  // The headings fix the number of columns; `align` gives each column's alignment.
  TextTable(std::vector<std::string> headings, std::vector<Align> align);

  // A row of as many cells as there are headings.
  void AddRow(std::vector<std::string> cells);
  bool empty() const { return rows_.empty(); }

  // The heading line, then every row, columns two spaces apart, each line ending in '\n'.
  void Write(std::ostream& out) const;

 private:
  void WriteLine(std::ostream& out, const std::vector<std::string>& cells,
                 const std::vector<std::size_t>& widths) const;

  std::vector<std::string> headings_;
  std::vector<Align> align_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace kestrune
