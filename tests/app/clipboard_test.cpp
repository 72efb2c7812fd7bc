// Rich copy from the dialog's output box, read back from Wine's clipboard:
// the three formats, the HTML header's offsets, and each format's content,
// which is what the writers put in a file for the selected runs; the RTF
// also through a real Rich Edit control.
#include <windows.h>

#include <gtest/gtest.h>
#include <richedit.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "app/resource.h"
#include "app/tintweave_dlg.hpp"
#include "app/win32/wide.hpp"
#include "clipboard/rich_copy.hpp"
#include "console/console_writer.hpp"
#include "convert/convert_markup.hpp"
#include "richtext/rtf_writer.hpp"
#include "richtext/text_writer.hpp"
#include "tests/app/modal_script.hpp"
#include "tests/app/rich_edit_probe.hpp"
#include "text/utf.hpp"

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

DWORD CALLBACK read_string(DWORD_PTR cookie, LPBYTE buffer, LONG size, LONG* read) {
  auto* rest = reinterpret_cast<std::string*>(cookie);
  *read = static_cast<LONG>(std::min<std::size_t>(static_cast<std::size_t>(size), rest->size()));
  std::memcpy(buffer, rest->data(), static_cast<std::size_t>(*read));
  rest->erase(0, static_cast<std::size_t>(*read));
  return 0;
}

// What the writers put in a file for the characters [first, last) of the
// output that `markup` renders (last -1: to the end).
tintweave::richtext::document rendered_part(const std::wstring& markup, LONG first, LONG last) {
  using tintweave::richtext::document;
  document whole;
  tintweave::null_console quiet;
  tintweave::convert_markup(win::to_wide_string(markup), whole, quiet);
  const std::size_t from = static_cast<std::size_t>(first);
  const std::size_t to = last < 0 ? whole.length() : static_cast<std::size_t>(last);
  document part;
  part.set_text(whole.text().substr(from, to - from));
  for (const tintweave::richtext::format_run& r : whole.runs()) {
    const std::size_t start = std::max(r.start, from);
    const std::size_t end = std::min(r.start + r.length, to);
    if (start >= end) continue;
    part.set_selection({static_cast<std::int32_t>(start - from), static_cast<std::int32_t>(end - from)});
    part.set_selection_format(r.format);
  }
  return part;
}

std::string clipboard_html_fragment() {
  const std::string html = clipboard_bytes(::RegisterClipboardFormatW(L"HTML Format"));
  const std::size_t start = header_offset(html, "StartFragment");
  const std::size_t end = header_offset(html, "EndFragment");
  EXPECT_LT(start, end);
  EXPECT_LE(end, html.size());
  EXPECT_EQ(header_offset(html, "EndHTML"), html.size());
  EXPECT_EQ(html.compare(header_offset(html, "StartHTML"), 15, "<!DOCTYPE html>"), 0);
  return start < end && end <= html.size() ? html.substr(start, end - start) : std::string();
}

std::string clipboard_rtf() { return clipboard_bytes(::RegisterClipboardFormatW(L"Rich Text Format")); }

// Checks that every format on the clipboard is what a file holds for `part`:
// the RTF but for the \par that ends a file.
void expect_copy_of(const tintweave::richtext::document& part) {
  const std::vector<std::wstring> formats = clipboard_formats();
  for (const wchar_t* name : {L"Rich Text Format", L"HTML Format", L"#13"}) {
    EXPECT_NE(std::find(formats.begin(), formats.end(), name), formats.end())
        << "missing " << std::string(name, name + std::wcslen(name));
  }
  const std::string rtf = clipboard_rtf();
  ASSERT_TRUE(rtf.ends_with("}\n")) << rtf;
  EXPECT_EQ(rtf.substr(0, rtf.size() - 2) + "\\par\n}\n", tintweave::richtext::write_rtf(part));
  EXPECT_EQ(clipboard_html_fragment(), tintweave::clipboard::html_fragment(part));
  EXPECT_EQ(tintweave::to_utf8(win::to_wide_string(clipboard_text())),
            tintweave::richtext::write_text(part, tintweave::richtext::line_end::crlf));
}

// What a paste of the clipboard's RTF into "XY" between its letters leaves
// in a Rich Edit control.
std::wstring pasted_between() {
  HWND box =
      ::CreateWindowExW(0, L"RichEdit20W", L"XY", ES_MULTILINE, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
  ::SendMessageW(box, EM_SETSEL, 1, 1);
  ::SendMessageW(box, WM_PASTE, 0, 0);
  std::wstring text = app_test::stored_text(box);
  ::DestroyWindow(box);
  return text;
}

// Checks every format that a copy of [copy_first, copy_last) put there.
void expect_rich_copy(const char* how) {
  SCOPED_TRACE(how);
  expect_copy_of(rendered_part(markup, copy_first, copy_last));
  EXPECT_EQ(clipboard_text(), copied_text);

  // The RTF into a fresh Rich Edit control: the same text, run by run.
  std::string rtf = clipboard_rtf();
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

// Whatever is selected, the copy is the file's content for those runs: the
// Japanese in the Japanese font (\fcharset128), the rest in Arial, a \par
// for each break selected and none more, so that a paste adds the selected
// text and no empty paragraph.
TEST_F(rich_copy_dialog, copies_what_a_file_holds_for_the_selected_runs) {
  struct selection_case {
    const char* name;
    const wchar_t* markup;
    LONG first, last;  // -1: to the end, as Ctrl+A selects
    const char* rtf_end;
  };
  const selection_case cases[] = {
      {"all", markup, 0, -1, "y}\n"},
      {"all of a text that ends in a break", L"a<b>\u8D64</b>\r\n", 0, -1, "\\'3f\\f0\\lang1033\\b0\\par\n}\n"},
      {"up to a break", L"\u8D64\r\nb", 0, 2, "\\'3f\\f0\\lang1033\\par\n}\n"},
      {"within a line", L"<u>ab\u8D64</u>c", 1, 3, "\\'3f}\n"},
  };
  for (const selection_case& c : cases) {
    CTintweaveDlg fresh;
    run_modal(fresh, {[&c](HWND dialog) {
                        ::SetDlgItemTextW(dialog, IDC_INPUT, c.markup);
                        ::PostMessageW(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
                      },
                      [&c](HWND dialog) {
                        SCOPED_TRACE(c.name);
                        put_text(L"before");
                        select(output_of(dialog), c.first, c.last);
                        send_with_ctrl(output_of(dialog), 'C');
                        const tintweave::richtext::document part = rendered_part(c.markup, c.first, c.last);
                        expect_copy_of(part);
                        EXPECT_EQ(pasted_between(), L"X" + win::to_wstring(part.text()) + L"Y");
                        const std::string rtf = clipboard_rtf();
                        EXPECT_TRUE(rtf.ends_with(c.rtf_end)) << rtf;
                        EXPECT_NE(rtf.find("\\fcharset128 MS UI Gothic;"), std::string::npos) << rtf;
                        EXPECT_EQ(rtf.find("\\fcharset1 "), std::string::npos) << rtf;
                        ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                      }});
  }
}

// Runs the command-line program with `arguments` and waits for it; its exit
// status. The build's path is a Unix one, which Wine reaches through Z:.
DWORD run_tintweave(const std::wstring& arguments) {
  std::wstring program = win::to_wstring(tintweave::from_utf8(TINTWEAVE_EXE));
  if (program.starts_with(L"/")) program = L"Z:" + program;
  std::replace(program.begin(), program.end(), L'/', L'\\');
  std::wstring command = L"\"" + program + L"\" " + arguments;
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(program.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process)) {
    return static_cast<DWORD>(-1);
  }
  ::WaitForSingleObject(process.hProcess, 60'000);
  DWORD status = static_cast<DWORD>(-1);
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return status;
}

// Every way to copy on Windows puts on the clipboard what a file holds for
// the whole output: the dialog's copy of all, and tintweave --copy.
TEST_F(rich_copy_dialog, the_dialog_and_the_program_copy_alike) {
  wchar_t folder[MAX_PATH];
  ASSERT_GT(::GetTempPathW(MAX_PATH, folder), 0u);
  const std::wstring input = std::wstring(folder) + L"tintweave-copy-test.txt";
  {
    const std::string bytes = tintweave::to_utf8(win::to_wide_string(markup));
    HANDLE file = ::CreateFileW(input.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
  }
  struct copy_path {
    const char* name;
    std::function<void()> copy;
  };
  const copy_path paths[] = {
      {"the dialog, all selected",
       [this] {
         run_modal(dlg, {convert_markup_step, [](HWND dialog) {
                           select(output_of(dialog), 0, -1);
                           send_with_ctrl(output_of(dialog), 'C');
                           ::PostMessageW(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
                         }});
       }},
      {"tintweave --copy", [&input] { EXPECT_EQ(run_tintweave(L"-q --copy \"" + input + L"\""), 0u); }},
  };
  for (const copy_path& path : paths) {
    SCOPED_TRACE(path.name);
    put_text(L"before");
    path.copy();
    expect_copy_of(rendered_part(markup, 0, -1));
  }
  ::DeleteFileW(input.c_str());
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
