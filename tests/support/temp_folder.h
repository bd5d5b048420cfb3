// TempFolder: a fresh folder under the system's temporary folder for one test, removed with
// everything in it when the object goes. Plus small helpers to make and read real files.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace kestrune::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `name` inside the folder, as the byte string the core takes.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  // Names of everything in the folder, sorted.
  std::vector<std::string> Names() const;

 private:
  std::filesystem::path path_;
};

using Bytes = std::vector<std::uint8_t>;

Bytes RandomBytes(std::size_t size, std::uint32_t seed);
void WriteFile(const std::string& path, const Bytes& bytes);
Bytes ReadFile(const std::string& path);
void WriteText(const std::string& path, std::string_view text);
std::string ReadText(const std::string& path);
// The 07777 mode bits of what the path names (a final link is not followed).
std::uint32_t ModeOf(const std::string& path);

}  // namespace kestrune::testing
