/*
 * Makes and removes a private folder per test, and gives tests whole-file reads and writes that
 * throw on failure. Text helpers go through the byte helpers, so no newline is translated on any
 * system. Cleanup in the destructor ignores errors, since throwing there would end the program.
 */
#include "tests/support/temp_folder.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace kestrune::testing {

TempFolder::TempFolder() {
  // A name nobody holds, made by this call alone (create_directory is false when it exists).
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  // A name already taken only costs an attempt; other errors from create_directory throw at once.
  for (int attempt = 0; attempt < 100; ++attempt) {
    char name[32];
    // The prefix's 14 characters, 8 hex digits and the terminator need 23 of the 32 bytes.
    std::snprintf(name, sizeof name, "kestrune-test-%08x", static_cast<unsigned>(random()));
    if (std::filesystem::create_directory(base / name)) {
      path_ = base / name;
      std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::replace);
      return;
    }
  }
  throw std::runtime_error("cannot make a temporary folder in " + base.string());
}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // Tests may leave read-only files and folders behind: open them up before removing.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    // Changing permissions follows links, so a link is skipped to leave its target, perhaps
    // outside this folder, untouched. A folder gets its rights here before the next increment
    // enters it.
    if (!it->is_symlink(ignored)) {
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
    }
  }
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> TempFolder::Names() const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory order is unspecified; sorting lets tests compare against a fixed list. Only direct
  // entries are listed, not those of subfolders.
  std::sort(names.begin(), names.end());
  return names;
}

Bytes RandomBytes(std::size_t size, std::uint32_t seed) {
  // The standard fixes this engine's output, so a seed gives the same bytes on every platform.
  // Each byte is the low 8 bits of one output.
  std::mt19937 generator(seed);
  Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const std::string& path, std::string_view text) {
  WriteFile(path, Bytes(text.begin(), text.end()));
}

std::string ReadText(const std::string& path) {
  const Bytes bytes = ReadFile(path);
  return std::string(bytes.begin(), bytes.end());
}

std::uint32_t ModeOf(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::symlink_status(path, error);
  // A missing path may show up as an error or as a status of type not_found, so both are checked.
  if (error || !std::filesystem::exists(status)) throw std::runtime_error("cannot stat " + path);
  return static_cast<std::uint32_t>(status.permissions()) & 07777;
}

}  // namespace kestrune::testing
