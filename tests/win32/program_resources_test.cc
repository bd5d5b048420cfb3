// The resources of the built Kestrune.exe, read from the file as Windows reads them: the
// icon's six images, the version resource's values, the About item's text and the manifest
// (no elevation, DPI-aware, the classic controls).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cwchar>
#include <set>
#include <string>
#include <string_view>

namespace kestrune::ui::testing {
namespace {

std::wstring Wide(std::string_view utf8) {
  std::wstring wide(utf8.size(), L'\0');
  wide.resize(static_cast<std::size_t>(
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(),
                            static_cast<int>(wide.size()))));
  return wide;
}

const std::wstring kProgram = Wide(KESTRUNE_WINDOW_PROGRAM_PATH);

class ProgramResourcesTest : public ::testing::Test {
 protected:
  ProgramResourcesTest()
      : module_(::LoadLibraryExW(kProgram.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ProgramResourcesTest() override {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }

  std::string_view Resource(LPCWSTR type, LPCWSTR name) {
    HRSRC found = ::FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module_, found);
    return {static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module_, found)};
  }

  HMODULE module_;
};

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width;  // 0 stands for 256
  BYTE height;
  BYTE colours;
  BYTE reserved;
  WORD planes;
  WORD bit_count;
  DWORD bytes;
  WORD id;
};
struct IconGroup {
  WORD reserved;
  WORD type;
  WORD count;
  IconGroupEntry entries[1];
};
#pragma pack(pop)

// The width in a PNG's header, or 0 when the bytes are not a PNG.
std::uint32_t PngWidth(std::string_view image) {
  if (image.size() < 24 || image.substr(0, 8) != "\x89PNG\r\n\x1a\n") return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(image.data()) + 16;
  return (std::uint32_t{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
}

TEST_F(ProgramResourcesTest, TheIconHasItsSixSizesIn32BitColour) {
  ASSERT_NE(module_, nullptr);
  const std::string_view group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(128));
  ASSERT_GE(group.size(), sizeof(IconGroup));
  const auto* icons = reinterpret_cast<const IconGroup*>(group.data());
  ASSERT_EQ(icons->count, 6);
  std::set<std::uint32_t> sizes;
  for (WORD i = 0; i < icons->count; ++i) {
    const IconGroupEntry& entry = icons->entries[i];
    EXPECT_EQ(entry.bit_count, 32);
    const std::string_view image = Resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
    EXPECT_EQ(PngWidth(image), entry.width) << "icon image " << entry.id;
    sizes.insert(entry.width);
  }
  EXPECT_EQ(sizes, (std::set<std::uint32_t>{128, 64, 48, 32, 22, 16}));
}

TEST_F(ProgramResourcesTest, TheVersionResourceNamesTheProduct) {
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(kProgram.c_str(), &handle);
  ASSERT_GT(size, 0u);
  std::string data(size, '\0');
  ASSERT_TRUE(::GetFileVersionInfoW(kProgram.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  EXPECT_EQ(fixed->dwFileVersionMS, 0x00020000u);
  EXPECT_EQ(fixed->dwFileVersionLS, 0u);
  EXPECT_EQ(fixed->dwProductVersionMS, 0x00020000u);
  const struct {
    const wchar_t* name;
    std::wstring value;
  } values[] = {{L"FileVersion", L"2.0.0.0"},           {L"ProductVersion", L"2.0.0.0"},
                {L"ProductName", Wide("ケストルーン")}, {L"FileDescription", L"Kestrune"},
                {L"InternalName", L"Kestrune.exe"},     {L"OriginalFilename", L"Kestrune.exe"}};
  for (const auto& [name, value] : values) {
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
    wchar_t* text = nullptr;
    ASSERT_TRUE(
        ::VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&text), &length))
        << "no " << std::string(name, name + std::wcslen(name));
    EXPECT_EQ(std::wstring(text), value);
  }
}

TEST_F(ProgramResourcesTest, TheAboutItemsTextIsString101) {
  wchar_t text[128] = {};
  ASSERT_GT(::LoadStringW(module_, 101, text, 128), 0);
  EXPECT_EQ(std::wstring(text), Wide("バージョン情報 Kestrune(&A)..."));
}

TEST_F(ProgramResourcesTest, OneManifestAsksNoElevationDpiAwarenessAndTheClassicControls) {
  int manifests = 0;
  ::EnumResourceNamesW(
      module_, RT_MANIFEST,
      [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL {
        ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&manifests));
  EXPECT_EQ(manifests, 1);
  const std::string manifest(Resource(RT_MANIFEST, MAKEINTRESOURCEW(1)));
  EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(R"(uiAccess="false")"), std::string::npos);
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
  EXPECT_EQ(manifest.find("Common-Controls"), std::string::npos);
}

}  // namespace
}  // namespace kestrune::ui::testing
