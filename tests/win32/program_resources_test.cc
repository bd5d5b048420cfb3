// The resources of the built Kestrune.exe, read from the file as Windows reads them: the
// icon's six images, the version resource's values, the About item's text, the manifest
// (no elevation, DPI-aware, the classic controls, the product's version) and the dialog
// templates the resource compiler made, against the dialogs' layouts.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ui/win32/resource_ids.h"
#include "ui/window/dialog_layouts.h"

namespace kestrune::ui::testing {
namespace {

// UTF-16 never needs more units than UTF-8 has bytes, so a buffer of utf8.size() units is enough:
// "ケ" takes three bytes and becomes one unit. The resize then cuts the string to the count the
// call returns. Empty or failing input returns 0 and so gives an empty string.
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
  // The flags map the file as data, so the program's code does not run. A constructor cannot use
  // ASSERT, so a failed load is kept as a null module_ for the tests to check.
  ProgramResourcesTest()
      : module_(::LoadLibraryExW(kProgram.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE)) {}
  ~ProgramResourcesTest() override {
    if (module_ != nullptr) ::FreeLibrary(module_);
  }

  // Takes the type first, while FindResourceW takes the name first. The view points into the
  // mapped module without a copy, so it is good only until the destructor frees module_. A
  // resource that is not found gives an empty view.
  std::string_view Resource(LPCWSTR type, LPCWSTR name) {
    HRSRC found = ::FindResourceW(module_, name, type);
    if (found == nullptr) return {};
    HGLOBAL loaded = ::LoadResource(module_, found);
    return {static_cast<const char*>(::LockResource(loaded)), ::SizeofResource(module_, found)};
  }

  HMODULE module_;
};

#pragma pack(push, 2)
// The two-byte packing makes this the 14 bytes stored in the file. With natural alignment it would
// be padded to 16, and each entry after the first would be read from the wrong place.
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
// The array is declared with one entry but really runs on for count entries: six icons take 6 + 6
// * 14 = 90 bytes. Packing also keeps the first entry at offset 6 instead of 8.
struct IconGroup {
  WORD reserved;
  WORD type;
  WORD count;
  IconGroupEntry entries[1];
};
#pragma pack(pop)

// The width in a PNG's header, or 0 when the bytes are not a PNG.
std::uint32_t PngWidth(std::string_view image) {
  // A PNG opens with an 8-byte signature, then a 4-byte length and the 4-byte chunk name IHDR, so
  // the width is at offset 16 and the height ends at 24.
  if (image.size() < 24 || image.substr(0, 8) != "\x89PNG\r\n\x1a\n") return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(image.data()) + 16;
  // PNG numbers have the high byte first: 00 00 00 80 gives 128.
  return (std::uint32_t{bytes[0]} << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3];
}

TEST_F(ProgramResourcesTest, TheIconHasItsSixSizesIn32BitColour) {
  // A null module would make FindResourceW search the test program itself, so the test stops here.
  ASSERT_NE(module_, nullptr);
  const std::string_view group = Resource(RT_GROUP_ICON, MAKEINTRESOURCEW(128));
  ASSERT_GE(group.size(), sizeof(IconGroup));
  const auto* icons = reinterpret_cast<const IconGroup*>(group.data());
  // Stops the test on another count, because the loop and the set below rest on six entries.
  ASSERT_EQ(icons->count, 6);
  std::set<std::uint32_t> sizes;
  for (WORD i = 0; i < icons->count; ++i) {
    const IconGroupEntry& entry = icons->entries[i];
    EXPECT_EQ(entry.bit_count, 32);
    const std::string_view image = Resource(RT_ICON, MAKEINTRESOURCEW(entry.id));
    // Ties the group's entry to the image it points to: the id must lead to a PNG whose own header
    // gives the same width.
    EXPECT_EQ(PngWidth(image), entry.width) << "icon image " << entry.id;
    sizes.insert(entry.width);
  }
  // The set ignores the order of the images. As there are six entries and six expected sizes, a
  // repeated size would leave the set short and fail here.
  EXPECT_EQ(sizes, (std::set<std::uint32_t>{128, 64, 48, 32, 22, 16}));
}

TEST_F(ProgramResourcesTest, TheVersionResourceNamesTheProduct) {
  DWORD handle = 0;
  const DWORD size = ::GetFileVersionInfoSizeW(kProgram.c_str(), &handle);
  ASSERT_GT(size, 0u);
  // The pointers VerQueryValueW hands back point into this buffer, so it must outlive fixed and
  // text.
  std::string data(size, '\0');
  ASSERT_TRUE(::GetFileVersionInfoW(kProgram.c_str(), 0, size, data.data()));
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  ASSERT_TRUE(::VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
  // Each half of the version packs two 16-bit numbers, the major one high: 0x00020000 is 2.0, and
  // the zero in the low half adds .0.0.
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
    // The block is named by language and code page in hex: 0411 is Japanese and 04B0 is 1200,
    // UTF-16. Values filed under another pair would not be found.
    const std::wstring query = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
    wchar_t* text = nullptr;
    // Must be an ASSERT, since a failed query would leave text null for the string built below.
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
        // A lambda that captures nothing can serve as the callback, so the counter's address
        // travels in the LONG_PTR. Returning TRUE keeps the enumeration going; stopping early
        // would hide a second manifest.
        ++*reinterpret_cast<int*>(count);
        return TRUE;
      },
      reinterpret_cast<LONG_PTR>(&manifests));
  EXPECT_EQ(manifests, 1);
  const std::string manifest(Resource(RT_MANIFEST, MAKEINTRESOURCEW(1)));
  EXPECT_NE(manifest.find(R"(level="asInvoker")"), std::string::npos) << manifest;
  EXPECT_NE(manifest.find(R"(uiAccess="false")"), std::string::npos);
  EXPECT_NE(manifest.find(">true</dpiAware>"), std::string::npos);
  // The classic controls are shown by absence: a manifest gets the newer ones by naming
  // Common-Controls as a dependency.
  EXPECT_EQ(manifest.find("Common-Controls"), std::string::npos);
  EXPECT_NE(manifest.find(R"(name="Brevanta.Kestrune" version="2.0.0.0")"), std::string::npos);
}

// The layouts' style bits are the system's.
static_assert(dialog_style::kWsPopup == WS_POPUP && dialog_style::kWsChild == WS_CHILD &&
              dialog_style::kWsMinimizeBox == WS_MINIMIZEBOX &&
              dialog_style::kWsVisible == WS_VISIBLE && dialog_style::kWsCaption == WS_CAPTION &&
              dialog_style::kWsBorder == WS_BORDER && dialog_style::kWsSysMenu == WS_SYSMENU &&
              dialog_style::kWsGroup == WS_GROUP && dialog_style::kWsTabStop == WS_TABSTOP);
static_assert(dialog_style::kDsSetFont == DS_SETFONT &&
              dialog_style::kDsModalFrame == DS_MODALFRAME &&
              dialog_style::kWsExDlgModalFrame == WS_EX_DLGMODALFRAME &&
              dialog_style::kWsExAcceptFiles == WS_EX_ACCEPTFILES &&
              dialog_style::kWsExClientEdge == WS_EX_CLIENTEDGE &&
              dialog_style::kWsExStaticEdge == WS_EX_STATICEDGE &&
              dialog_style::kWsExAppWindow == WS_EX_APPWINDOW);
static_assert(dialog_style::kBsPushButton == BS_PUSHBUTTON &&
              dialog_style::kBsDefPushButton == BS_DEFPUSHBUTTON &&
              dialog_style::kBsAutoCheckBox == BS_AUTOCHECKBOX &&
              dialog_style::kBsGroupBox == BS_GROUPBOX &&
              dialog_style::kBsTypeMask == BS_TYPEMASK &&
              dialog_style::kBsPushLike == BS_PUSHLIKE &&
              dialog_style::kBsMultiLine == BS_MULTILINE);
static_assert(dialog_style::kEsLeft == ES_LEFT && dialog_style::kEsCenter == ES_CENTER &&
              dialog_style::kEsPassword == ES_PASSWORD &&
              dialog_style::kEsAutoHScroll == ES_AUTOHSCROLL &&
              dialog_style::kEsReadOnly == ES_READONLY && dialog_style::kEsNumber == ES_NUMBER);
static_assert(dialog_style::kSsLeft == SS_LEFT && dialog_style::kSsCenter == SS_CENTER &&
              dialog_style::kSsIcon == SS_ICON && dialog_style::kSsTypeMask == SS_TYPEMASK &&
              dialog_style::kSsNoPrefix == SS_NOPREFIX &&
              dialog_style::kSsCenterImage == SS_CENTERIMAGE &&
              dialog_style::kSsSunken == SS_SUNKEN);
// These are compared with plain numbers because the DTS_ and PBS_ names come from commctrl.h,
// which this file does not include itself.
static_assert(dialog_style::kDtsLongDateFormat == 0x0004 && dialog_style::kDtsShowNone == 0x0002 &&
              dialog_style::kPbsSmooth == 0x01 && dialog_style::kPbsVertical == 0x04);

// Reads a DLGTEMPLATEEX and its items as the dialog manager does.
class TemplateReader {
 public:
  explicit TemplateReader(std::string_view bytes) : bytes_(bytes) {}

  template <class T>
  T Read() {
    // A read past the end gives zero, leaves the position alone and sets overrun_, which is never
    // cleared, so a caller can check once at the end. The memcpy allows fields at unaligned
    // offsets.
    T value{};
    if (at_ + sizeof(T) > bytes_.size()) {
      overrun_ = true;
      return value;
    }
    std::memcpy(&value, bytes_.data() + at_, sizeof(T));
    at_ += sizeof(T);
    return value;
  }
  // A string, or an ordinal as "#N".
  std::wstring StringOrOrdinal() {
    // The first word decides the form: 0 is an absent or empty string, 0xFFFF means an ordinal
    // follows, and anything else is already the first character. FFFF 0080 gives "#128".
    const auto first = Read<WORD>();
    if (first == 0) return {};
    if (first == 0xFFFF) return L"#" + std::to_wstring(Read<WORD>());
    std::wstring text(1, static_cast<wchar_t>(first));
    for (WORD unit = Read<WORD>(); unit != 0 && !overrun_; unit = Read<WORD>()) {
      text += static_cast<wchar_t>(unit);
    }
    return text;
  }
  // Rounds the offset from the template's start up to a multiple of four: 26 becomes 28, and 28
  // stays.
  void AlignToDword() { at_ = (at_ + 3) & ~std::size_t{3}; }
  bool overrun() const { return overrun_; }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
  bool overrun_ = false;
};

// The IDD_ names are macros with no text at run time, so a dialog added to kDialogLayouts needs
// its line here too.
int ResourceNumber(std::string_view name) {
  if (name == "IDD_MAIN_WINDOW") return IDD_MAIN_WINDOW;
  if (name == "IDD_ABOUT_BOX") return IDD_ABOUT_BOX;
  if (name == "IDD_NOTICE") return IDD_NOTICE;
  if (name == "IDD_MASTER_KEY") return IDD_MASTER_KEY;
  return 0;
}

// A class as the template names it, in capitals (window classes are named without regard to
// case): the predefined classes may be given by their ordinals.
std::wstring TemplateClass(std::wstring name) {
  if (name == L"#128") return L"BUTTON";
  if (name == L"#129") return L"EDIT";
  if (name == L"#130") return L"STATIC";
  // Both sides of the comparison pass through here, so "#128" and "Button" both end as BUTTON. Any
  // other ordinal stays as it is.
  for (wchar_t& c : name) c = static_cast<wchar_t>(std::towupper(c));
  return name;
}

// The template has no field offsets, so the reads must follow its order and sizes exactly. Fields
// that are not compared are still read, to move the position on.
TEST_F(ProgramResourcesTest, EachDialogTemplateIsItsLayout) {
  ASSERT_NE(module_, nullptr);
  for (const DialogLayout* layout : kDialogLayouts) {
    SCOPED_TRACE(std::string(layout->resource_name));
    const std::string_view bytes =
        Resource(RT_DIALOG, MAKEINTRESOURCEW(ResourceNumber(layout->resource_name)));
    ASSERT_FALSE(bytes.empty());
    TemplateReader reader(bytes);
    EXPECT_EQ(reader.Read<WORD>(), 1);       // dlgVer
    EXPECT_EQ(reader.Read<WORD>(), 0xFFFF);  // signature: an extended template
    reader.Read<DWORD>();                    // helpID
    EXPECT_EQ(reader.Read<DWORD>(), layout->ex_style);
    EXPECT_EQ(reader.Read<DWORD>(), layout->style);
    // The count comes before the position and size, but is compared only after the header has been
    // read.
    const WORD count = reader.Read<WORD>();
    EXPECT_EQ(reader.Read<short>(), 0);
    EXPECT_EQ(reader.Read<short>(), 0);
    EXPECT_EQ(reader.Read<short>(), layout->width);
    EXPECT_EQ(reader.Read<short>(), layout->height);
    EXPECT_EQ(reader.StringOrOrdinal(), L"");  // no menu
    EXPECT_EQ(reader.StringOrOrdinal(), L"");  // the dialog class
    EXPECT_EQ(reader.StringOrOrdinal(), Wide(layout->caption));
    // A template holds the font fields only when its style has DS_SETFONT, so this reading relies
    // on every layout setting it.
    EXPECT_EQ(reader.Read<WORD>(), layout->font.points);
    EXPECT_EQ(reader.Read<WORD>(), layout->font.weight);
    EXPECT_EQ(reader.Read<BYTE>(), layout->font.italic ? 1 : 0);
    EXPECT_EQ(reader.Read<BYTE>(), layout->font.charset);
    EXPECT_EQ(reader.StringOrOrdinal(), Wide(layout->font.face));
    // The loop walks the layout's controls, not the template's, so the counts must agree before
    // items are paired by position.
    ASSERT_EQ(count, layout->controls.size());
    for (const DialogControl& control : layout->controls) {
      SCOPED_TRACE(std::string(control.name));
      // Each item starts on a DWORD boundary, while the string before it can end on any even
      // offset.
      reader.AlignToDword();
      reader.Read<DWORD>();  // helpID
      EXPECT_EQ(reader.Read<DWORD>(), control.ex_style);
      EXPECT_EQ(reader.Read<DWORD>(), control.style);
      EXPECT_EQ(reader.Read<short>(), control.rect.x);
      EXPECT_EQ(reader.Read<short>(), control.rect.y);
      EXPECT_EQ(reader.Read<short>(), control.rect.width);
      EXPECT_EQ(reader.Read<short>(), control.rect.height);
      // The id is a full DWORD in an extended template. The cast lets 0xFFFFFFFF compare equal to
      // an id of -1.
      EXPECT_EQ(static_cast<int>(reader.Read<DWORD>()), control.id);
      EXPECT_EQ(TemplateClass(reader.StringOrOrdinal()),
                TemplateClass(Wide(WindowClassName(control.window_class))));
      const std::wstring title = reader.StringOrOrdinal();
      // The layout gives the icon by its symbol's name, but the template stores its number, which
      // the reader returns as "#N".
      if (control.caption == "IDI_APPLICATION_ICON") {
        EXPECT_EQ(title, L"#" + std::to_wstring(IDI_APPLICATION_ICON));
      } else {
        EXPECT_EQ(title, Wide(control.caption));
      }
      reader.Read<WORD>();  // no creation data
    }
    // Reads past the end give zeros, which could match expected zeros, so a template cut short is
    // caught here.
    EXPECT_FALSE(reader.overrun());
  }
}

}  // namespace
}  // namespace kestrune::ui::testing
