// Rich copy from the dialog's output box, read back from Wine's clipboard:
// the three formats, the HTML header's offsets, and each format's content,
// the RTF through a real Rich Edit control.
#include <windows.h>

#include <gtest/gtest.h>
#include <richedit.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "app/resource.h"
#include "app/tintweave_dlg.hpp"
#include "tests/app/modal_script.hpp"
#include "tests/app/rich_edit_probe.hpp"

namespace {

using app_test::run_modal;

// Japanese, a paragraph break and a character beyond U+FFFF in one copy.
const wchar_t* const markup = L"<font color=\"#ff0000\">赤<b>太字</b></font>\r\nx😀<i>y</i>";
// The output holds 赤太字\rx😀y; the copy takes all but the first character.
constexpr LONG copy_first = 1;
constexpr LONG copy_last = 8;
const std::wstring copied_text = L"太字\r\nx😀y";

HWND output_of(HWND dialog) { return ::GetDlgItem(dialog, IDC_OUTPUT); }

// Sends a key to `box` with Ctrl held, as the thread's keyboard state tells.
void send_with_ctrl(HWND box, UINT key) {
  BYTE keys[256] = {};
  ::GetKeyboardState(keys);
  const BYTE saved = keys[VK_CONTROL];
  keys[VK_CONTROL] = 0x80;
  ::SetKeyboardState(keys);
  ::SendMessageW(box, WM_KEYDOWN, key, 0);
  keys[VK_CONTROL] = saved;
  ::SetKeyboardState(keys);
}

void select(HWND box, LONG first, LONG last) {
  CHARRANGE range{first, last};
  ::SendMessageW(box, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&range));
}

CHARRANGE selection_of(HWND box) {
  CHARRANGE range{};
  ::SendMessageW(box, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&range));
  return range;
}

// Replaces the clipboard's content with a plain text.
void put_text(const std::wstring& text) {
  ASSERT_TRUE(::OpenClipboard(nullptr));
  ::EmptyClipboard();
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
  std::wcscpy(static_cast<wchar_t*>(::GlobalLock(memory)), text.c_str());
  ::GlobalUnlock(memory);
  ::SetClipboardData(CF_UNICODETEXT, memory);
  ::CloseClipboard();
}

// The formats on the clipboard, by registered name ("#13" for CF_UNICODETEXT).
std::vector<std::wstring> clipboard_formats() {
  std::vector<std::wstring> names;
  if (!::OpenClipboard(nullptr)) return names;
  for (UINT f = ::EnumClipboardFormats(0); f != 0; f = ::EnumClipboardFormats(f)) {
    wchar_t name[128] = {};
    names.push_back(::GetClipboardFormatNameW(f, name, 128) > 0 ? name : L"#" + std::to_wstring(f));
  }
  ::CloseClipboard();
  return names;
}

// The bytes of one format, up to the terminator of `unit` zero bytes.
std::string clipboard_bytes(UINT format, std::size_t unit = 1) {
  std::string bytes;
  if (!::OpenClipboard(nullptr)) return bytes;
  if (HANDLE data = ::GetClipboardData(format)) {
    const char* p = static_cast<const char*>(::GlobalLock(data));
    const std::size_t size = ::GlobalSize(data);
    bytes.assign(p, size);
    ::GlobalUnlock(data);
  }
  ::CloseClipboard();
  for (std::size_t i = 0; i + unit <= bytes.size(); i += unit) {
    if (bytes.compare(i, unit, std::string(unit, '\0')) == 0) return bytes.substr(0, i);
  }
  return bytes;
}

std::wstring clipboard_text() {
  const std::string bytes = clipboard_bytes(CF_UNICODETEXT, sizeof(wchar_t));
  return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

std::size_t header_offset(const std::string& html, const char* field) {
  const std::size_t at = html.find(std::string("\r\n") + field + ":");
  return at == std::string::npos ? 0 : std::strtoull(html.c_str() + at + std::strlen(field) + 3, nullptr, 10);
}

// The text of an HTML fragment: tags and the source's own line breaks
// dropped, the end of each paragraph a line break, the writer's entities
// decoded.
std::string html_text(const std::string& html) {
  std::string text;
  for (std::size_t i = 0; i < html.size();) {
    if (html.compare(i, 4, "</p>") == 0) {
      text += "\n";
      i += 4;
    } else if (html[i] == '\n') {
      ++i;
    } else if (html[i] == '<') {
      i = html.find('>', i) + 1;
    } else if (html[i] == '&') {
      const std::size_t end = html.find(';', i);
      const std::string entity = html.substr(i, end + 1 - i);
      text += entity == "&lt;" ? "<" : entity == "&gt;" ? ">" : entity == "&amp;" ? "&" : entity;
      i = end + 1;
    } else {
      text += html[i++];
    }
  }
  return text;
}

DWORD CALLBACK read_string(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
  auto* rest = reinterpret_cast<std::string*>(cookie);
  *read = static_cast<LONG>(std::min<std::size_t>(static_cast<std::size_t>(size), rest->size()));
  std::memcpy(buffer, rest->data(), static_cast<std::size_t>(*read));
  rest->erase(0, static_cast<std::size_t>(*read));
  return 0;
}

// Checks every format that a copy of [copy_first, copy_last) put there.
void expect_rich_copy(const char* how) {
  SCOPED_TRACE(how);
  const std::vector<std::wstring> formats = clipboard_formats();
  for (const wchar_t* name : {L"Rich Text Format", L"HTML Format", L"#13"}) {
    EXPECT_NE(std::find(formats.begin(), formats.end(), name), formats.end())
        << "missing " << std::string(name, name + std::wcslen(name));
  }
  EXPECT_EQ(clipboard_text(), copied_text);

  const std::string html = clipboard_bytes(::RegisterClipboardFormatW(L"HTML Format"));
  const std::size_t start = header_offset(html, "StartFragment");
  const std::size_t end = header_offset(html, "EndFragment");
  ASSERT_LT(start, end);
  ASSERT_LE(end, html.size());
  EXPECT_EQ(header_offset(html, "EndHTML"), html.size());
  EXPECT_EQ(html.compare(header_offset(html, "StartHTML"), 15, "<!DOCTYPE html>"), 0);
  const std::string fragment = html.substr(start, end - start);
  EXPECT_EQ(html_text(fragment), "太字\nx😀y\n");
  // The red bold run is one span (whose style also names the box's face).
  const std::size_t red = fragment.find("style=\"color:#ff0000;font-size:14pt");
  const std::size_t bold = fragment.find("\"><b>太字</b></span>");
  EXPECT_TRUE(red < bold && bold < fragment.find("<span", red + 1)) << fragment;
  EXPECT_NE(fragment.find("<i>y</i>"), std::string::npos) << fragment;

  // The RTF into a fresh Rich Edit control: the same text, run by run.
  std::string rtf = clipboard_bytes(::RegisterClipboardFormatW(L"Rich Text Format"));
  HWND reader =
      ::CreateWindowExW(0, L"RichEdit20W", L"", ES_MULTILINE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(reader, nullptr);
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&rtf), 0, read_string};
  ::SendMessageW(reader, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  EXPECT_EQ(app_test::stored_text(reader), L"太字\rx😀y");
  struct run {
    LONG first, last;
    DWORD effects;
    COLORREF color;
  };
  const run runs[] = {{0, 2, CFE_BOLD, RGB(255, 0, 0)}, {3, 6, 0, RGB(0, 0, 0)}, {6, 7, CFE_ITALIC, RGB(0, 0, 0)}};
  for (const run& r : runs) {
    const CHARFORMAT2W f = app_test::range_format(reader, r.first, r.last);
    EXPECT_EQ(f.dwEffects & (CFE_BOLD | CFE_ITALIC), r.effects) << "run at " << r.first;
    EXPECT_EQ(f.crTextColor, r.color) << "run at " << r.first;
  }
  ::DestroyWindow(reader);
}

class rich_copy_dialog : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { app_test::load_controls(); }
  CTintweaveDlg dlg;
};

void convert_markup_step(HWND dialog) {
  ::SetDlgItemTextW(dialog, IDC_INPUT, markup);
  ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
}

TEST_F(rich_copy_dialog, ctrl_c_ctrl_insert_the_menu_command_and_wm_copy_copy_rtf_html_and_text) {
  struct way {
    const char* name;
    void (*copy)(HWND dialog);
  };
  const way ways[] = {
      {"Ctrl+C", [](HWND dialog) { send_with_ctrl(output_of(dialog), 'C'); }},
      {"Ctrl+Insert", [](HWND dialog) { send_with_ctrl(output_of(dialog), VK_INSERT); }},
      {"context menu's Copy", [](HWND dialog) { ::SendMessageW(dialog, WM_COMMAND, ID_EDIT_COPY, 0); }},
      {"WM_COPY", [](HWND dialog) { ::SendMessageW(output_of(dialog), WM_COPY, 0, 0); }},
  };
  std::vector<app_test::modal_step> steps{convert_markup_step};
  for (const way& w : ways) {
    steps.push_back([w](HWND dialog) {
      put_text(L"before");
      select(output_of(dialog), copy_first, copy_last);
      w.copy(dialog);
      expect_rich_copy(w.name);
      const CHARRANGE after = selection_of(output_of(dialog));
      EXPECT_EQ(after.cpMin, copy_first) << w.name << ": the selection moved";
      EXPECT_EQ(after.cpMax, copy_last) << w.name << ": the selection moved";
    });
  }
  steps.push_back([](HWND dialog) { ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); });
  EXPECT_EQ(run_modal(dlg, std::move(steps)), IDCANCEL);
}

TEST_F(rich_copy_dialog, an_empty_selection_leaves_the_clipboard_alone) {
  run_modal(dlg, {convert_markup_step, [](HWND dialog) {
                    put_text(L"before");
                    select(output_of(dialog), 2, 2);
                    send_with_ctrl(output_of(dialog), 'C');
                    EXPECT_EQ(clipboard_text(), L"before");
                    ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                  }});
}

TEST_F(rich_copy_dialog, the_context_menu_offers_copy_only_with_a_selection_and_select_all) {
  std::vector<app_test::modal_step> steps{convert_markup_step};
  for (const bool selected : {true, false}) {
    steps.push_back([selected](HWND dialog) {
      select(output_of(dialog), 0, selected ? 3 : 0);
      // From the keyboard (Shift+F10): the menu opens in its own loop, where the next step runs.
      ::PostMessageW(output_of(dialog), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(output_of(dialog)), -1);
    });
    steps.push_back([selected](HWND) {
      HWND popup = ::FindWindowW(L"#32768", nullptr);
      ASSERT_NE(popup, nullptr) << "no context menu";
      HMENU menu = reinterpret_cast<HMENU>(::SendMessageW(popup, MN_GETHMENU, 0, 0));
      ASSERT_EQ(::GetMenuItemCount(menu), 3);
      EXPECT_EQ(::GetMenuItemID(menu, 0), static_cast<UINT>(ID_EDIT_COPY));
      EXPECT_EQ(::GetMenuItemID(menu, 2), static_cast<UINT>(ID_EDIT_SELECT_ALL));
      EXPECT_EQ((::GetMenuState(menu, ID_EDIT_COPY, MF_BYCOMMAND) & MF_GRAYED) != 0, !selected);
      ::EndMenu();
    });
  }
  steps.push_back([](HWND dialog) {
    ::SendMessageW(dialog, WM_COMMAND, ID_EDIT_SELECT_ALL, 0);
    const CHARRANGE all = selection_of(output_of(dialog));
    EXPECT_EQ(all.cpMin, 0);
    EXPECT_EQ(all.cpMax, ::GetWindowTextLengthW(output_of(dialog)));
    ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
  });
  run_modal(dlg, std::move(steps));
}

TEST_F(rich_copy_dialog, ctrl_a_selects_all_of_either_box_and_types_nothing) {
  run_modal(dlg, {convert_markup_step, [](HWND dialog) {
                    for (const int id : {IDC_INPUT, IDC_OUTPUT}) {
                      HWND box = ::GetDlgItem(dialog, id);
                      const std::wstring before = app_test::window_text(box);
                      ::SendMessageW(box, EM_SETSEL, 1, 1);
                      send_with_ctrl(box, 'A');
                      ::SendMessageW(box, WM_CHAR, 0x01, 0);  // what the key types after TranslateMessage
                      DWORD first = 99, last = 0;
                      ::SendMessageW(box, EM_GETSEL, reinterpret_cast<WPARAM>(&first), reinterpret_cast<LPARAM>(&last));
                      EXPECT_EQ(first, 0u) << "box " << id;
                      EXPECT_EQ(last, static_cast<DWORD>(::GetWindowTextLengthW(box))) << "box " << id;
                      EXPECT_EQ(app_test::window_text(box), before) << "box " << id;
                    }
                    ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                  }});
}

}  // namespace
