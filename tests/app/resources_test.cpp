// The compiled resources against the program's layout: what windres made of
// tintweave.rc (its defaults, its code page), read back from this executable.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <string>
#include <variant>
#include <vector>

#include "app/resource.h"
#include "app/win32/win_app.hpp"
#include "tintweave/version.h"

namespace {

constexpr WORD japanese = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);

// A resource of the Japanese language, as bytes; empty if there is none.
std::vector<unsigned char> resource_bytes(LPCWSTR type, LPCWSTR name) {
  // The locked pointer refers to memory of the loaded module and needs no release; the bytes are
  // copied out so that callers own what they get.
  HMODULE module = win::AfxGetResourceHandle();
  HRSRC found = ::FindResourceExW(module, type, name, japanese);
  if (found == nullptr) return {};
  const auto* data = static_cast<const unsigned char*>(::LockResource(::LoadResource(module, found)));
  return {data, data + ::SizeofResource(module, found)};
}

// Reads a DLGTEMPLATEEX: a header, then items aligned to 4 bytes.
class template_reader {
 public:
  // Only a reference is kept, so the vector must outlive the reader. All reads share one position,
  // so they must follow the template's field order, and even a field of no interest has to be read
  // to get past it.
  explicit template_reader(const std::vector<unsigned char>& bytes) : bytes_(bytes) {}

  template <class T>
  T read() {
    // Copying avoids a misaligned access: after byte-sized fields and strings, a value may start
    // at an address its type does not allow.
    T value{};
    std::memcpy(&value, bytes_.data() + at_, sizeof value);
    at_ += sizeof value;
    return value;
  }
  // A string, or an ordinal written as 0xFFFF and a number.
  std::variant<std::wstring, WORD> name() {
    // The marker is only peeked at, because any other word is already the first character of a
    // string. An empty string is a lone zero word and comes back as L"", not as an ordinal.
    if (peek() == 0xFFFF) {
      at_ += 2;
      return read<WORD>();
    }
    std::wstring text;
    // The terminating zero is consumed but not appended, which leaves the position at the next
    // field.
    for (WORD c; (c = read<WORD>()) != 0;) text += static_cast<wchar_t>(c);
    return text;
  }
  // Rounds up to a multiple of 4 counted from the start of the resource: 5 becomes 8, while 8
  // stays 8.
  void align() { at_ = (at_ + 3) & ~std::size_t{3}; }

 private:
  // Words are stored low byte first, so the bytes 81 00 give 0x0081. The position does not move.
  WORD peek() const { return static_cast<WORD>(bytes_[at_] | bytes_[at_ + 1] << 8); }
  const std::vector<unsigned char>& bytes_;
  std::size_t at_ = 0;
};

using name_or_ordinal = std::variant<std::wstring, WORD>;

// The dialog manager takes a class by name, in any case, or by ordinal for
// the predefined ones (windres writes names in upper case, and "Static" of a
// CONTROL statement as a name).
std::wstring class_name(const name_or_ordinal& window_class) {
  if (const WORD* ordinal = std::get_if<WORD>(&window_class)) {
    switch (*ordinal) {
      case 0x0080:
        return L"BUTTON";
      case 0x0081:
        return L"EDIT";
      case 0x0082:
        return L"STATIC";
      default:
        // Other ordinals stay distinguishable in a failure message: 0x0085 becomes "#133".
        return L"#" + std::to_wstring(*ordinal);
    }
  }
  std::wstring name = std::get<std::wstring>(window_class);
  for (wchar_t& c : name) c = static_cast<wchar_t>(::towupper(c));
  return name;
}

// The expected values of one item, in the order the tables below list them. The template itself
// stores style before the position and the id after it, so expect_template reads in a different
// order.
struct control {
  DWORD id;
  std::wstring window_class;  // upper case
  name_or_ordinal text;       // any_text: any text but an empty one
  short x, y, cx, cy;
  DWORD style;
};

struct dialog {
  DWORD style;
  DWORD ex_style;
  short cx, cy;
  std::wstring caption;
  std::vector<control> controls;
};

// A marker compared by value, not a text that any control is expected to show.
const std::wstring any_text = L"(any text)";

void expect_template(WORD id, const dialog& expected) {
  SCOPED_TRACE(::testing::Message() << "dialog " << id);
  const std::vector<unsigned char> bytes = resource_bytes(RT_DIALOG, MAKEINTRESOURCEW(id));
  // A fatal failure returns from this function only, before the reader can touch an empty vector.
  ASSERT_FALSE(bytes.empty()) << "no Japanese template";
  template_reader r(bytes);
  EXPECT_EQ(r.read<WORD>(), 1) << "not an extended template";
  EXPECT_EQ(r.read<WORD>(), 0xFFFF);
  r.read<DWORD>();  // help id
  // The extended style comes before the style in the file, the reverse of the order in the dialog
  // struct.
  EXPECT_EQ(r.read<DWORD>(), expected.ex_style);
  EXPECT_EQ(r.read<DWORD>(), expected.style);
  // The count sits ahead of the position and the font, but is checked only just before the items
  // are read.
  const WORD count = r.read<WORD>();
  EXPECT_EQ(r.read<short>(), 0);
  EXPECT_EQ(r.read<short>(), 0);
  EXPECT_EQ(r.read<short>(), expected.cx);
  EXPECT_EQ(r.read<short>(), expected.cy);
  EXPECT_EQ(r.name(), name_or_ordinal(L"")) << "menu";
  EXPECT_EQ(r.name(), name_or_ordinal(L"")) << "window class";
  EXPECT_EQ(r.name(), name_or_ordinal(expected.caption));
  // The font fields exist only in templates whose style includes DS_SETFONT (0x40), as both
  // 0x90C800C0 and 0x80C800C8 do. Without that bit these reads would run into the first item.
  EXPECT_EQ(r.read<WORD>(), 9) << "font size";
  EXPECT_EQ(r.read<WORD>(), 0) << "font weight";
  EXPECT_EQ(r.read<BYTE>(), 0) << "italic";
  EXPECT_EQ(r.read<BYTE>(), 1) << "character set";
  EXPECT_EQ(r.name(), name_or_ordinal(L"MS UI Gothic"));
  // Fatal, because the loop indexes expected.controls by the template's own count.
  ASSERT_EQ(count, expected.controls.size());
  for (std::size_t i = 0; i < count; ++i) {
    const control& c = expected.controls[i];
    SCOPED_TRACE(::testing::Message() << "control " << i << " (id " << static_cast<int>(c.id) << ")");
    // Each item starts on a 4-byte boundary, but the strings before it can end halfway, so the
    // padding must be skipped before the first field.
    r.align();
    r.read<DWORD>();  // help id
    EXPECT_EQ(r.read<DWORD>(), 0u) << "extended style";
    EXPECT_EQ(r.read<DWORD>(), c.style) << std::hex << "style";
    EXPECT_EQ(r.read<short>(), c.x);
    EXPECT_EQ(r.read<short>(), c.y);
    EXPECT_EQ(r.read<short>(), c.cx);
    EXPECT_EQ(r.read<short>(), c.cy);
    EXPECT_EQ(r.read<DWORD>(), c.id);
    EXPECT_EQ(class_name(r.name()), c.window_class);
    const name_or_ordinal text = r.name();
    // The comparison is between variants, so an ordinal never equals the marker, and L"" below
    // rejects only an empty string.
    if (c.text == name_or_ordinal(any_text)) {
      EXPECT_NE(text, name_or_ordinal(L""));
    } else {
      EXPECT_EQ(text, c.text);
    }
    // The word has to be read even so, or the next item would start at the wrong offset.
    r.read<WORD>();  // creation data, none
  }
}

// Ids are 32 bits wide in an extended template, so a negative id such as -1 has to be compared as
// 0xFFFFFFFF.
constexpr DWORD unnamed = static_cast<DWORD>(IDC_STATIC);

// Items are compared in template order, which is also the tab order, so moving a control in the
// resource script fails here even if its position is unchanged. The two edit styles differ by
// 0xC0, ES_AUTOVSCROLL and ES_AUTOHSCROLL, which only the input box has.
TEST(resources, main_dialog_template) {
  expect_template(IDD_TINTWEAVE_DIALOG, {0x90C800C0,
                                         0x00040000,
                                         401,
                                         199,
                                         L"Tintweave",
                                         {
                                             {IDOK, L"BUTTON", L"OK", 344, 7, 50, 16, 0x50010001},
                                             {IDCANCEL, L"BUTTON", L"キャンセル", 344, 36, 50, 16, 0x50010000},
                                             {IDC_INPUT, L"EDIT", L"", 7, 7, 325, 78, 0x50B110C4},
                                             {IDC_OUTPUT, L"RICHEDIT20W", L"", 7, 99, 325, 93, 0x50B11004},
                                         }});
}

// The first static names its icon by ordinal, so its expected text is a WORD, not a string. The
// style lacks the WS_VISIBLE bit (0x10000000) that the main dialog's template sets.
TEST(resources, about_box_template) {
  expect_template(IDD_ABOUTBOX, {0x80C800C8,
                                 0,
                                 235,
                                 55,
                                 L"バージョン情報 Tintweave",
                                 {
                                     {unnamed, L"STATIC", WORD{IDR_MAINFRAME}, 11, 17, 20, 20, 0x50000003},
                                     {unnamed, L"STATIC", L"Tintweave Version 1.0", 40, 10, 119, 8, 0x50020080},
                                     {unnamed, L"STATIC", any_text, 40, 25, 119, 8, 0x50020000},
                                     {IDOK, L"BUTTON", L"OK", 178, 7, 50, 16, 0x50030001},
                                 }});
}

TEST(resources, about_string) {
  // Strings are stored in blocks of 16, numbered from 1: an id of 101 would be in block 101 / 16 +
  // 1 = 7. The language is checked here because LoadStringW takes no language argument.
  EXPECT_FALSE(resource_bytes(RT_STRING, MAKEINTRESOURCEW(IDS_ABOUTBOX / 16 + 1)).empty())
      << "no Japanese string table";
  const wchar_t* text = nullptr;
  // With a buffer size of 0, LoadStringW stores a pointer to the resource itself instead of
  // copying. That text need not end in a zero, so the returned length has to bound it.
  const int length = ::LoadStringW(win::AfxGetResourceHandle(), IDS_ABOUTBOX, reinterpret_cast<LPWSTR>(&text), 0);
  EXPECT_EQ(std::wstring(text, static_cast<std::size_t>(length)), L"バージョン情報 Tintweave(&A)...");
}

TEST(resources, icon_has_nine_images_of_three_sizes_and_three_depths) {
  const std::vector<unsigned char> group = resource_bytes(RT_GROUP_ICON, MAKEINTRESOURCEW(IDR_MAINFRAME));
  // The header is 6 bytes, with the image count in the last two, so this must hold before the
  // count is read.
  ASSERT_GE(group.size(), 6u) << "no Japanese icon group";
  ASSERT_EQ(group[4] | group[5] << 8, 9) << "image count";
  std::vector<std::pair<int, int>> images;  // (size, bits per pixel)
  for (std::size_t i = 0; i < 9; ++i) {
    // Entries are 14 bytes each, so image 2 starts at 6 + 28 = 34. Bytes 0 and 1 are width and
    // height; bytes 6 and 7 hold the bit depth, low byte first.
    const unsigned char* entry = group.data() + 6 + 14 * i;  // GRPICONDIRENTRY
    EXPECT_EQ(entry[0], entry[1]) << "image " << i << " is not square";
    images.emplace_back(entry[0], entry[6] | entry[7] << 8);
  }
  // Sorting by size, then depth, makes the order of images within the icon irrelevant.
  std::sort(images.begin(), images.end());
  const std::vector<std::pair<int, int>> expected = {{16, 4},  {16, 8}, {16, 24}, {32, 4}, {32, 8},
                                                     {32, 24}, {48, 4}, {48, 8},  {48, 24}};
  EXPECT_EQ(images, expected);
}

std::wstring version_string(const std::vector<unsigned char>& block, const wchar_t* name) {
  void* value = nullptr;
  UINT length = 0;
  // The key is the language and code page in hex: 0411 is Japanese and 04B0 is 1200, Unicode.
  const std::wstring path = std::wstring(L"\\StringFileInfo\\041104B0\\") + name;
  // An absent or empty string becomes a visible marker, so the caller's comparison fails with a
  // readable message.
  if (!::VerQueryValueW(block.data(), path.c_str(), &value, &length) || length == 0) return L"(missing)";
  return std::wstring(static_cast<const wchar_t*>(value));
}

TEST(resources, version_block) {
  // VerQueryValueW wants a writable copy of the resource.
  std::vector<unsigned char> block = resource_bytes(RT_VERSION, MAKEINTRESOURCEW(VS_VERSION_INFO));
  ASSERT_FALSE(block.empty()) << "no Japanese version block";
  void* value = nullptr;
  UINT length = 0;
  // The root path yields the fixed block of binary version numbers. The pointer leads into block,
  // which must stay alive and unchanged while fixed is in use.
  ASSERT_TRUE(::VerQueryValueW(block.data(), L"\\", &value, &length));
  const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
  // The project's one version number, as the generated header carries it.
  constexpr DWORD version_ms = (TINTWEAVE_VERSION_MAJOR << 16) | TINTWEAVE_VERSION_MINOR;
  // Two 16-bit numbers share each DWORD, the first in the high half: patch 2 and tweak 3 would
  // give 0x00020003.
  constexpr DWORD version_ls = (TINTWEAVE_VERSION_PATCH << 16) | TINTWEAVE_VERSION_TWEAK;
  EXPECT_EQ(fixed->dwFileVersionMS, version_ms);
  EXPECT_EQ(fixed->dwFileVersionLS, version_ls);
  EXPECT_EQ(fixed->dwProductVersionMS, version_ms);
  EXPECT_EQ(fixed->dwProductVersionLS, version_ls);
  EXPECT_EQ(version_string(block, L"InternalName"), L"Tintweave.exe");
  EXPECT_EQ(version_string(block, L"OriginalFilename"), L"Tintweave.exe");
  // The empty wide literal joins with the macro's narrow one at compile time and makes the whole
  // string wide.
  EXPECT_EQ(version_string(block, L"FileVersion"), L"" TINTWEAVE_VERSION_STRING);
}

}  // namespace
