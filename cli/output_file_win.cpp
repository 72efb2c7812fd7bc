#include <windows.h>

#include <algorithm>
#include <random>

#include "cli/output_file.hpp"
#include "cli/shown_name.hpp"
#include "text/surrogates.hpp"
#include "text/utf.hpp"

namespace tintweave::cli {
namespace {

// The temporaries that Ctrl+C or closing the console must remove, one slot
// for each being written at once (a batch writes several).
constexpr int temporary_slots = 64;
wchar_t pending_temporary[temporary_slots][MAX_PATH * 4];
volatile LONG slot_taken[temporary_slots];  // claimed by a staged file
volatile LONG slot_named[temporary_slots];  // its name is complete

BOOL WINAPI remove_temporary(DWORD) {
  for (int slot = 0; slot < temporary_slots; ++slot) {
    if (InterlockedCompareExchange(&slot_named[slot], 0, 0) != 0) DeleteFileW(pending_temporary[slot]);
  }
  return FALSE;  // and let the default handler end the process
}

std::wstring wide(const std::string& utf8) {
  const wide_string w = from_utf8(utf8);
  return std::wstring(w.begin(), w.end());
}

failure fail(const std::string& shown, const char* what, DWORD error) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                 error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message =
      text != nullptr ? to_utf8(reinterpret_cast<const char16_t*>(text)) : "error " + std::to_string(error);
  LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return failure{shown + ": " + what + ": " + message};
}

std::wstring directory_of(const std::wstring& path) {
  const auto slash = path.find_last_of(L"/\\");
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

struct handle {
  HANDLE h;
  ~handle() {
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
  }
};

bool write_all(HANDLE h, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(bytes.size() < (1u << 20) ? bytes.size() : (1u << 20));
    if (!WriteFile(h, bytes.data(), chunk, &written, nullptr) || written == 0) return false;
    bytes.remove_prefix(written);
  }
  return true;
}

// A console takes UTF-16 through WriteConsoleW, so no character depends on
// its code page; any other device takes the bytes.
bool write_to_device(HANDLE h, std::string_view bytes) {
  DWORD mode = 0;
  if (!GetConsoleMode(h, &mode)) return write_all(h, bytes);
  std::string carry;
  wide_string text;
  decode_utf8_for_display(carry, bytes, text);
  DWORD written = 0;
  for (wide_view left = text; !left.empty(); left.remove_prefix(written)) {
    // In pieces that never split a surrogate pair between two calls.
    const DWORD chunk = static_cast<DWORD>(head_length(left, 8192));
    if (!WriteConsoleW(h, left.data(), chunk, &written, nullptr) || written == 0) return false;
  }
  return true;
}

wchar_t ascii_upper(wchar_t c) { return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c; }

}  // namespace

namespace detail {

bool names_a_device(const std::string& path) {
  const std::wstring whole = wide(path);
  const auto start = whole.find_last_of(L"/\\:");
  std::wstring name = whole.substr(start == std::wstring::npos ? 0 : start + 1);
  // Windows drops the extension, and spaces before it, from such a name:
  // "nul.txt" and "CON .rtf" are the devices too, in any folder.
  name.resize(std::min(name.size(), name.find(L'.')));
  while (!name.empty() && name.back() == L' ') name.pop_back();
  for (wchar_t& c : name) c = ascii_upper(c);
  if (name == L"CON" || name == L"NUL" || name == L"AUX" || name == L"PRN" || name == L"CONIN$" || name == L"CONOUT$") {
    return true;
  }
  // COM1-COM9 and LPT1-LPT9, with ¹ ² ³ for 1 2 3 as well.
  const bool numbered = name.size() == 4 && (name.compare(0, 3, L"COM") == 0 || name.compare(0, 3, L"LPT") == 0);
  const wchar_t digit = numbered ? name[3] : L'\0';
  return (digit >= L'1' && digit <= L'9') || digit == L'\u00B9' || digit == L'\u00B2' || digit == L'\u00B3';
}

}  // namespace detail

namespace {

// Writes the device that `path` names with the bytes once they are all made.
done write_device(const std::string& shown, const std::wstring& path,
                  const std::function<void(const byte_sink&)>& produce) {
  std::string bytes;
  produce([&bytes](std::string_view piece) { bytes += piece; });
  handle device{CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)};
  if (device.h == INVALID_HANDLE_VALUE) return fail(shown, "cannot write", GetLastError());
  if (!write_to_device(device.h, bytes)) return fail(shown, "cannot write", GetLastError());
  return std::monostate{};
}

}  // namespace

namespace {

std::optional<file_identity> identity_of(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info{};
  if (h == nullptr || h == INVALID_HANDLE_VALUE || GetFileType(h) != FILE_TYPE_DISK ||
      !GetFileInformationByHandle(h, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return std::nullopt;
  }
  return file_identity{info.dwVolumeSerialNumber,
                       (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

// Opened for no access at all, so that nothing is refused by sharing or
// rights; links followed.
std::optional<file_identity> identity_at(const std::wstring& path) {
  handle h{CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr)};
  return identity_of(h.h);
}

}  // namespace

std::optional<file_identity> identify_input(const std::string& path) {
  if (path == "-") return identity_of(GetStdHandle(STD_INPUT_HANDLE));
  return identity_at(wide(path));
}

std::optional<file_identity> output_target::identity() const {
  if (detail::names_a_device(path_)) return std::nullopt;
  return identity_at(wide(path_));
}

void prepare_signals() { SetConsoleCtrlHandler(remove_temporary, TRUE); }

outcome<output_target> output_target::check(const std::string& path) {
  const std::string shown = shown_name(path);
  // A device exists in every folder, whether that folder does or not.
  if (detail::names_a_device(path)) return output_target(path);
  const std::wstring target = wide(path);
  const DWORD attributes = GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return failure{shown + ": is a directory"};
  }
  // A read-only file is refused, as the shell's redirection refuses it,
  // though the folder would let a temporary be renamed over it.
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
    return fail(shown, "cannot write", ERROR_ACCESS_DENIED);
  }
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD dir = GetFileAttributesW(directory_of(target).c_str());
    if (dir == INVALID_FILE_ATTRIBUTES || !(dir & FILE_ATTRIBUTE_DIRECTORY)) {
      return fail(shown, "cannot write", ERROR_PATH_NOT_FOUND);
    }
  }
  return output_target(path);
}

done output_target::write(const std::function<void(const byte_sink&)>& produce) const {
  const std::string shown = shown_name(path_);
  const std::wstring target = wide(path_);
  // Never replaced through a temporary: a device cannot be renamed over.
  if (detail::names_a_device(path_)) return write_device(shown, target, produce);
  {
    // Other devices (\\.\COM10, pipes) and files with several links are
    // written as they are, once the bytes are complete.
    handle existing{CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr)};
    if (existing.h != INVALID_HANDLE_VALUE) {
      BY_HANDLE_FILE_INFORMATION info{};
      const bool disk = GetFileType(existing.h) == FILE_TYPE_DISK;
      if (!disk || (GetFileInformationByHandle(existing.h, &info) && info.nNumberOfLinks > 1)) {
        std::string bytes;
        produce([&bytes](std::string_view piece) { bytes += piece; });
        if (!write_all(existing.h, bytes)) return fail(shown, "cannot write", GetLastError());
        if (disk && (!SetEndOfFile(existing.h) || !FlushFileBuffers(existing.h))) {
          return fail(shown, "cannot write", GetLastError());
        }
        return std::monostate{};
      }
    }
  }
  auto staged = detail::staged_file::create(shown, path_);
  if (!staged) return failure{staged.error()};
  produce([&staged](std::string_view piece) { staged->append(piece); });
  return staged->commit();
}

namespace detail {

outcome<staged_file> staged_file::create(const std::string& shown, const std::string& target) {
  static std::mt19937_64 random{std::random_device{}() ^ GetCurrentProcessId()};
  const std::wstring dir = directory_of(wide(target));
  // Made before the file, so that nothing which may fail lies between
  // creating the file and handing it to the object that removes it.
  staged_file staged(shown, target);
  std::wstring temporary;
  HANDLE h = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < 100 && h == INVALID_HANDLE_VALUE; ++attempt) {
    temporary = dir + L"\\.tintweave-" + std::to_wstring(random() % 100000000);
    staged.temporary_ = to_utf8(reinterpret_cast<const char16_t*>(temporary.c_str()));
    h = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
      return fail(shown, "cannot write", GetLastError());
  }
  if (h == INVALID_HANDLE_VALUE) return fail(shown, "cannot write", ERROR_FILE_EXISTS);
  staged.file_ = reinterpret_cast<std::intptr_t>(h);
  staged.pending_ = true;
  if (temporary.size() < MAX_PATH * 4) {
    for (int slot = 0; slot < temporary_slots; ++slot) {
      if (InterlockedExchange(&slot_taken[slot], 1) != 0) continue;
      temporary.copy(pending_temporary[slot], temporary.size());
      pending_temporary[slot][temporary.size()] = L'\0';
      InterlockedExchange(&slot_named[slot], 1);
      staged.slot_ = slot;
      break;
    }
  }
  return staged;
}

void staged_file::append(std::string_view bytes) {
  if (error_ == 0 && !write_all(reinterpret_cast<HANDLE>(file_), bytes)) error_ = GetLastError();
}

done staged_file::commit() {
  {
    handle file{reinterpret_cast<HANDLE>(file_)};
    file_ = no_file;
    if (error_ != 0) return fail(shown_, "cannot write", static_cast<DWORD>(error_));
    if (!FlushFileBuffers(file.h)) return fail(shown_, "cannot write", GetLastError());
  }
  if (!MoveFileExW(wide(temporary_).c_str(), wide(target_).c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return fail(shown_, "cannot replace", GetLastError());
  }
  pending_ = false;
  release_slot();
  return std::monostate{};
}

staged_file::~staged_file() {
  if (file_ != no_file) CloseHandle(reinterpret_cast<HANDLE>(file_));
  if (!pending_) return;
  release_slot();
  DeleteFileW(wide(temporary_).c_str());
}

void staged_file::release_slot() {
  if (slot_ < 0) return;
  InterlockedExchange(&slot_named[slot_], 0);
  InterlockedExchange(&slot_taken[slot_], 0);
  slot_ = -1;
}

}  // namespace detail
}  // namespace tintweave::cli
