// The state folder's files: where they are, how they are named, read and written.
#include "simulator/state/terminal_store.h"

#include <windows.h>

#include <algorithm>

#include "framework/services/exceptions.h"
#include "framework/win/hresult_error.h"
#include "framework/win/module.h"
#include "framework/win/scoped_handle.h"
#include "framework/win/text.h"
#include "framework/win/whole_file.h"
#include "simulator/state/csv.h"

namespace hrpsim {
namespace {

// The folder made beside this module when the state variable gives no usable value.
constexpr wchar_t kDefaultFolderName[] = L"HrpState";
constexpr wchar_t kDocumentsFolder[] = L"\\documents";
constexpr wchar_t kDocumentExtension[] = L".csv";

// Characters a file name cannot hold (and the escape character itself) become %XX, so that any
// document name the terminal accepts has a file, and the listing gives the name back.
bool MustEscape(wchar_t c) { return c < 0x20 || wcschr(L"<>:\"/\\|?*%", c) != nullptr; }

// Each character to escape becomes "%" and two uppercase hex digits, so "a/b" becomes "a%2Fb"; "%"
// itself becomes "%25", so a name with "%41" in it does not come back as "A".
std::wstring EscapeFileName(const std::wstring& name) {
  std::wstring out;
  for (size_t i = 0; i < name.size(); ++i) {
    const wchar_t c = name[i];
    // Windows drops trailing dots and blanks from file names.
    const bool trailing = i + 1 == name.size() && (c == L'.' || c == L' ');
    if (MustEscape(c) || trailing) {
      wchar_t hex[4];
      // Every escaped character is below 0x100, so it always gives two digits, and the
      // four-character buffer holds them with "%" and the terminator.
      swprintf(hex, 4, L"%%%02X", static_cast<unsigned>(c));
      out += hex;
    } else {
      out += c;
    }
  }
  return out;
}

int HexValue(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  return -1;
}

// Decodes "%" followed by two hex digits; any other "%" is kept as it is.
std::wstring UnescapeFileName(const std::wstring& name) {
  std::wstring out;
  for (size_t i = 0; i < name.size(); ++i) {
    if (name[i] == L'%' && i + 2 < name.size() && HexValue(name[i + 1]) >= 0 &&
        HexValue(name[i + 2]) >= 0) {
      out += static_cast<wchar_t>(HexValue(name[i + 1]) * 16 + HexValue(name[i + 2]));
      i += 2;
    } else {
      out += name[i];
    }
  }
  return out;
}

// A folder that already exists is accepted; any other failure raises with the system's error.
void CreateFolder(const std::wstring& folder) {
  if (!CreateDirectoryW(folder.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
    win::ThrowLastError(L"Не удалось создать папку \"" + folder + L"\"");
}

bool IsFolder(const std::wstring& path) {
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A missing file is not an error.
void DeleteIfPresent(const std::wstring& file) {
  if (!DeleteFileW(file.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
    win::ThrowLastError(L"Не удалось удалить файл \"" + file + L"\"");
}

}  // namespace

std::wstring StateFolder() {
  wchar_t value[MAX_PATH * 2];
  DWORD length = GetEnvironmentVariableW(kStateVariable, value, MAX_PATH * 2);
  // A length of 0 means the variable is unset or empty; a length at or above the buffer means the
  // value did not fit. Either way the module's folder is used.
  if (length > 0 && length < MAX_PATH * 2) {
    std::wstring folder(value, length);
    // Trailing separators are dropped, but a three-character root such as "C:\" keeps its own.
    while (folder.size() > 3 && (folder.back() == L'\\' || folder.back() == L'/'))
      folder.pop_back();
    return folder;
  }
  std::wstring module(MAX_PATH, L'\0');
  for (;;) {
    // GetModuleFileNameW returns the full buffer size when it truncates, so the buffer doubles
    // until the path fits.
    DWORD n =
        GetModuleFileNameW(win::ThisModule(), module.data(), static_cast<DWORD>(module.size()));
    if (n < module.size()) {
      module.resize(n);
      break;
    }
    module.resize(module.size() * 2);
  }
  // The module's folder with its separator, plus the default name; a path with no separator gives
  // just the name.
  return module.substr(0, module.find_last_of(L"\\/") + 1) + kDefaultFolderName;
}

// The UTF-8 name is widened and escaped into "<folder>\documents\<name>.csv".
std::wstring TerminalStore::DocumentFile(const std::string& name) const {
  return folder_ + kDocumentsFolder + L"\\" + EscapeFileName(win::Utf8ToWide(name)) +
         kDocumentExtension;
}

void TerminalStore::CreateFolders() const {
  CreateFolder(folder_);
  CreateFolder(folder_ + kDocumentsFolder);
}

std::vector<GoodsRecord> TerminalStore::ReadGoods() const {
  const std::wstring file = GoodsFile();
  std::vector<GoodsRecord> goods;
  // A missing catalogue file reads as empty; a file that is present but damaged raises from
  // ParseCsv.
  if (!win::IsExistingFile(file)) return goods;
  std::vector<CsvRow> rows = ParseCsv(win::ReadWholeFile(file), 3, file);
  goods.reserve(rows.size());
  for (CsvRow& row : rows)
    goods.push_back({std::move(row[0]), std::move(row[1]), std::move(row[2])});
  return goods;
}

void AppendGoodsRow(std::string& csv, std::string_view code, std::string_view price,
                    std::string_view name) {
  const std::string_view fields[] = {code, price, name};
  AppendCsvRow(csv, fields, 3);
}

void TerminalStore::WriteGoods(const std::vector<GoodsRecord>& goods) const {
  std::string text;
  // The 48 bytes per record are only a reservation estimate; the text grows past it as needed.
  text.reserve(goods.size() * 48);
  for (const GoodsRecord& record : goods)
    AppendGoodsRow(text, record.code, record.price, record.name);
  WriteGoodsText(text);
}

void TerminalStore::WriteGoodsText(const std::string& csv) const {
  // The folders are made first, so a write into a fresh state folder does not fail on a missing
  // path.
  CreateFolders();
  win::WriteFileAtomically(GoodsFile(), csv.data(), csv.size());
}

std::vector<std::string> TerminalStore::DocumentNames() const {
  std::vector<std::string> names;
  const std::wstring pattern = folder_ + kDocumentsFolder + L"\\*" + kDocumentExtension;
  WIN32_FIND_DATAW found;
  win::ScopedFindHandle find(FindFirstFileW(pattern.c_str(), &found));
  // A missing documents folder or no matching file gives an empty list.
  if (!find) return names;
  const size_t extension = wcslen(kDocumentExtension);
  do {
    // Subfolders matching the pattern are skipped, as is a file named just ".csv".
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::wstring file = found.cFileName;
    if (file.size() <= extension) continue;
    file.resize(file.size() - extension);
    // Unescaping and narrowing undo DocumentFile, so the listing gives back the names that were
    // written.
    names.push_back(win::WideToUtf8(UnescapeFileName(file)));
  } while (FindNextFileW(find.Get(), &found));
  // Sorted by the bytes of the UTF-8 names, so a walk visits documents in a fixed order.
  std::sort(names.begin(), names.end());
  return names;
}

bool TerminalStore::HasDocument(const std::string& name) const {
  return win::IsExistingFile(DocumentFile(name));
}

std::vector<OrderRecord> TerminalStore::ReadDocument(const std::string& name) const {
  const std::wstring file = DocumentFile(name);
  // There is no check for a missing file here; OpenOrder checks HasDocument first.
  std::vector<CsvRow> rows = ParseCsv(win::ReadWholeFile(file), 3, file);
  std::vector<OrderRecord> records;
  records.reserve(rows.size());
  for (CsvRow& row : rows)
    records.push_back({std::move(row[0]), std::move(row[1]), std::move(row[2])});
  return records;
}

void TerminalStore::WriteDocument(const std::string& name,
                                  const std::vector<OrderRecord>& records) const {
  // An empty name is refused before any folder is made or any file is written.
  if (name.empty()) services::RaiseText(L"У документа нет имени");
  CreateFolders();
  std::string text;
  for (const OrderRecord& record : records) {
    const std::string_view fields[] = {record.code, record.price, record.quantity};
    AppendCsvRow(text, fields, 3);
  }
  win::WriteFileAtomically(DocumentFile(name), text.data(), text.size());
}

bool TerminalStore::RemoveDocument(const std::string& name) const {
  const std::wstring file = DocumentFile(name);
  // True only when a file was deleted; a missing file or documents folder gives false, and any
  // other failure raises.
  if (DeleteFileW(file.c_str())) return true;
  if (GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND)
    return false;
  win::ThrowLastError(L"Не удалось удалить файл \"" + file + L"\"");
}

std::string TerminalStore::ReadSettingsText() const {
  const std::wstring file = SettingsFile();
  // A missing settings file gives empty text, which SplitSettings turns into no lines and
  // ReadSettings into the defaults.
  return win::IsExistingFile(file) ? win::ReadWholeFile(file) : std::string();
}

void TerminalStore::WriteSettingsText(const std::string& text) const {
  CreateFolders();
  win::WriteFileAtomically(SettingsFile(), text.data(), text.size());
}

void TerminalStore::Reset() const {
  CreateFolders();
  // Documents are removed through the listing, so only files ending in ".csv" go; other files in
  // the folder stay.
  for (const std::string& name : DocumentNames()) RemoveDocument(name);
  DeleteIfPresent(GoodsFile());
  DeleteIfPresent(SettingsFile());
  DeleteIfPresent(LogFile());
  if (!IsFolder(folder_ + kDocumentsFolder)) CreateFolder(folder_ + kDocumentsFolder);
}

}  // namespace hrpsim
