// hrpsim's commands over the state folder.
#include "simulator/tool/hrpsim_commands.h"

#include <algorithm>

#include "framework/services/error_boundary.h"
#include "framework/services/exceptions.h"
#include "framework/win/text.h"
#include "framework/win/whole_file.h"
#include "pluhost/lib/console.h"
#include "simulator/state/csv.h"
#include "simulator/state/settings.h"
#include "simulator/state/terminal_store.h"

namespace hrpsim {
namespace {

// Printed to the standard error in two cases: when no command follows the optional `--state` pair,
// and when Dispatch matches no command with its argument count.
constexpr wchar_t kUsage[] =
    L"Использование: hrpsim [--state <папка>] <команда>\n"
    L"  reset                          очистить терминал: товары, документы, сбои, журнал\n"
    L"  goods                          показать справочник товаров\n"
    L"  add-document <имя> <файл.csv>  добавить документ (строки: код,цена,количество)\n"
    L"  documents                      показать документы и их записи\n"
    L"  remove-document <имя>          удалить документ\n"
    L"  log                            показать журнал обмена\n"
    L"  clear-log                      очистить журнал обмена\n"
    L"  faults                         показать настройки сбоев\n"
    L"  set-fault <ключ> <значение>    задать настройку сбоя\n"
    L"  clear-faults [<ключ>]          убрать настройку сбоя (все, если ключ не указан)\n"
    L"Папка состояния: --state, иначе переменная HRPSIM_STATE, иначе HrpState рядом с "
    L"программой.";

// The exit statuses that RunTool's header promises; kFailed is also what RunTool returns for any
// exception.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

// The store keeps every text as UTF-8, while the console functions take wide text, so each value
// crosses between them through these two.
std::wstring Wide(const std::string& utf8) { return win::Utf8ToWide(utf8); }
std::string Utf8(const std::wstring& text) { return win::WideToUtf8(text); }

// For example, Records(3) gives "3 зап.".
std::wstring Records(size_t n) { return std::to_wstring(n) + L" зап."; }

int ShowGoods(const TerminalStore& store) {
  const std::vector<GoodsRecord> goods = store.ReadGoods();
  pluhost::PrintLine(L"Справочник товаров: " + Records(goods.size()));
  // Catalogue rows are numbered from 1, so the first record prints as "  1", then its code, price
  // and name, separated by tabs.
  for (size_t i = 0; i < goods.size(); ++i) {
    pluhost::PrintLine(L"  " + std::to_wstring(i + 1) + L"\t" + Wide(goods[i].code) + L"\t" +
                       Wide(goods[i].price) + L"\t" + Wide(goods[i].name));
  }
  return kDone;
}

int ShowDocuments(const TerminalStore& store) {
  const std::vector<std::string> names = store.DocumentNames();
  pluhost::PrintLine(L"Документов: " + std::to_wstring(names.size()));
  for (const std::string& name : names) {
    // ReadDocument raises on a document it cannot read or parse. That ends the whole listing
    // through RunTool's catch, after the documents before it have already been printed.
    const std::vector<OrderRecord> records = store.ReadDocument(name);
    pluhost::PrintLine(L"Документ \"" + Wide(name) + L"\": " + Records(records.size()));
    for (size_t i = 0; i < records.size(); ++i) {
      // Here each record's number is its index i, counted from zero.
      pluhost::PrintLine(L"  " + std::to_wstring(i) + L"\t" + Wide(records[i].code) + L"\t" +
                         Wide(records[i].price) + L"\t" + Wide(records[i].quantity));
    }
  }
  return kDone;
}

int AddDocument(const TerminalStore& store, const std::wstring& name, const std::wstring& file) {
  if (name.empty()) services::RaiseText(L"У документа нет имени");
  if (!win::IsExistingFile(file)) services::RaiseText(L"Файл \"" + file + L"\" не найден");
  // ParseCsv is asked for three fields per row. The loop moves them into code, price and quantity
  // in that order.
  std::vector<CsvRow> rows = ParseCsv(win::ReadWholeFile(file), 3, file);
  std::vector<OrderRecord> records;
  for (CsvRow& row : rows)
    records.push_back({std::move(row[0]), std::move(row[1]), std::move(row[2])});
  // This is checked before writing only to choose the message. WriteDocument itself replaces an
  // existing document of the same name.
  const bool replaced = store.HasDocument(Utf8(name));
  store.WriteDocument(Utf8(name), records);
  pluhost::PrintLine(std::wstring(replaced ? L"Документ заменён: \"" : L"Документ добавлен: \"") +
                     name + L"\", " + Records(records.size()));
  return kDone;
}

int RemoveDocument(const TerminalStore& store, const std::wstring& name) {
  // A missing document is reported with status 1 rather than raised, so the message names the
  // document.
  if (!store.RemoveDocument(Utf8(name))) {
    pluhost::PrintError(L"Документа \"" + name + L"\" нет");
    return kFailed;
  }
  pluhost::PrintLine(L"Документ удалён: \"" + name + L"\"");
  return kDone;
}

int ShowLog(const TerminalStore& store) {
  // An absent log prints nothing and still counts as done.
  if (!win::IsExistingFile(store.LogFile())) return kDone;
  pluhost::Print(Wide(win::ReadWholeFile(store.LogFile())));
  return kDone;
}

int ClearLog(const TerminalStore& store) {
  // The log is replaced by an empty file rather than removed, so after this command it exists with
  // zero bytes.
  win::WriteFileAtomically(store.LogFile(), "", 0);
  pluhost::PrintLine(L"Журнал обмена очищен");
  return kDone;
}

int ShowFaults(const TerminalStore& store) {
  const std::vector<SettingLine> lines = SplitSettings(store.ReadSettingsText());
  ReadSettings(lines);  // a damaged file is reported, not shown as if it worked
  // An empty or absent settings file shows one line saying there are no faults.
  if (lines.empty()) pluhost::PrintLine(L"Сбоев нет");
  for (const SettingLine& line : lines) pluhost::PrintLine(Wide(line.key + " = " + line.value));
  return kDone;
}

// Changes the file's lines and checks the result before writing, so a typing error is refused
// instead of making the next Connect fail.
int SetFault(const TerminalStore& store, const std::wstring& key, const std::wstring& value) {
  std::vector<SettingLine> lines = SplitSettings(store.ReadSettingsText());
  const std::string utf8_key = Utf8(key);
  // The value of the first line with this key is replaced, and the line keeps its place; a new key
  // is appended. For example, {a=1} with `set-fault b 2` becomes {a=1, b=2}, and then `set-fault a
  // 3` gives {a=3, b=2}.
  auto same = std::ranges::find(lines, utf8_key, &SettingLine::key);
  if (same != lines.end())
    same->value = Utf8(value);
  else
    lines.push_back({utf8_key, Utf8(value)});
  // If the changed lines fail to parse, this raises before the write, so settings.txt keeps its
  // old text.
  ReadSettings(lines);
  store.WriteSettingsText(JoinSettings(lines));
  pluhost::PrintLine(key + L" = " + value);
  return kDone;
}

int ClearFaults(const TerminalStore& store, const std::wstring* key) {
  std::vector<SettingLine> lines = SplitSettings(store.ReadSettingsText());
  // Without a key, every line goes, and the file is rewritten empty even if it did not exist.
  if (key == nullptr) {
    lines.clear();
  } else {
    const size_t before = lines.size();
    // Every line with the key is removed, duplicates included. If none matched, the file is not
    // rewritten and the status is 1.
    std::erase_if(lines, [&](const SettingLine& line) { return line.key == Utf8(*key); });
    if (lines.size() == before) {
      pluhost::PrintError(L"Настройки \"" + *key + L"\" нет");
      return kFailed;
    }
  }
  store.WriteSettingsText(JoinSettings(lines));
  pluhost::PrintLine(L"Сбои убраны");
  return kDone;
}

int Reset(const TerminalStore& store) {
  store.Reset();
  pluhost::PrintLine(L"Терминал очищен: " + store.Folder());
  return kDone;
}

int Dispatch(const std::vector<std::wstring>& args) {
  size_t first = 0;
  std::wstring folder;
  // `--state` is recognised only as the first argument and only with a value after it. `hrpsim
  // --state` alone has size 1, so "--state" itself becomes the command and is refused as unknown.
  if (args.size() >= 2 && args[0] == L"--state") {
    folder = args[1];
    first = 2;
  }
  if (args.size() <= first) {
    pluhost::PrintError(kUsage);
    return kBadUsage;
  }
  // An empty folder given to `--state` falls back to StateFolder, the same as giving none.
  const TerminalStore store(folder.empty() ? StateFolder() : folder);
  const std::wstring& command = args[first];
  // For example, {"--state", "D:\s", "goods"} gives first = 2, command "goods" and count 0.
  const size_t count = args.size() - first - 1;
  // This points at the first argument after the command. When count is 0 it is one past the end
  // and is never dereferenced.
  const std::wstring* arg = args.data() + first + 1;
  if (command == L"reset" && count == 0) return Reset(store);
  if (command == L"goods" && count == 0) return ShowGoods(store);
  if (command == L"add-document" && count == 2) return AddDocument(store, arg[0], arg[1]);
  if (command == L"documents" && count == 0) return ShowDocuments(store);
  if (command == L"remove-document" && count == 1) return RemoveDocument(store, arg[0]);
  if (command == L"log" && count == 0) return ShowLog(store);
  if (command == L"clear-log" && count == 0) return ClearLog(store);
  if (command == L"faults" && count == 0) return ShowFaults(store);
  if (command == L"set-fault" && count == 2) return SetFault(store, arg[0], arg[1]);
  if (command == L"clear-faults" && count <= 1)
    return ClearFaults(store, count == 1 ? arg : nullptr);
  // A known command with the wrong number of arguments ends here too, with the same message as an
  // unknown one.
  pluhost::PrintError(L"Неизвестная команда или неверное число аргументов: " + command);
  pluhost::PrintError(kUsage);
  return kBadUsage;
}

}  // namespace

int RunTool(const std::vector<std::wstring>& args) {
  // Whatever Dispatch or the store raises becomes one error line and status 1. Status 2 comes only
  // from Dispatch's own usage checks.
  try {
    return Dispatch(args);
  } catch (...) {
    pluhost::PrintError(L"Ошибка: " + services::CurrentExceptionMessage());
    return kFailed;
  }
}

}  // namespace hrpsim
