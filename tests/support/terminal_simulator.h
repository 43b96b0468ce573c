// The simulated terminal behind Hrp.dll, as tests prepare and inspect it: a fresh state folder
// per test (the library and hrpsim find it through HRPSIM_STATE), faults, documents, the goods
// catalogue and the exchange log.
#pragma once

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "framework/win/scoped_handle.h"
#include "framework/win/text.h"
#include "framework/win/whole_file.h"
#include "simulator/state/settings.h"
#include "simulator/state/terminal_store.h"

namespace testsupport {

// One call of the exchange log: its name ("Connect", "DT900_OpenGoods") and the rest of the
// line after the name ("(1000) = 0").
struct LoggedCall {
  std::string name;
  std::string rest;
};

class SimulatorState {
 public:
  // Creates an empty folder under the temporary folder and points the library at it.
  SimulatorState() {
    static int counter = 0;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    folder_ = std::wstring(temp) + L"hrpsim-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
              std::to_wstring(++counter) + L"-" + std::to_wstring(GetTickCount());
    RemoveTree(folder_);
    Store().Reset();
    SetEnvironmentVariableW(hrpsim::kStateVariable, folder_.c_str());
  }
  ~SimulatorState() {
    SetEnvironmentVariableW(hrpsim::kStateVariable, nullptr);
    RemoveTree(folder_);
  }
  SimulatorState(const SimulatorState&) = delete;
  SimulatorState& operator=(const SimulatorState&) = delete;

  const std::wstring& Folder() const { return folder_; }
  hrpsim::TerminalStore Store() const { return hrpsim::TerminalStore(folder_); }

  // Adds "key = value" to the settings that the next Connect reads.
  void SetFault(const std::string& key, const std::string& value) const {
    std::vector<hrpsim::SettingLine> lines = hrpsim::SplitSettings(Store().ReadSettingsText());
    lines.push_back({key, value});
    Store().WriteSettingsText(hrpsim::JoinSettings(lines));
  }
  void AddDocument(const std::string& name, const std::vector<hrpsim::OrderRecord>& records) const {
    Store().WriteDocument(name, records);
  }
  std::vector<hrpsim::GoodsRecord> Goods() const { return Store().ReadGoods(); }
  std::vector<std::string> DocumentNames() const { return Store().DocumentNames(); }

  // The log's lines (UTF-8), as the library wrote them so far.
  std::vector<std::string> LogLines() const {
    std::vector<std::string> lines;
    const std::wstring file = Store().LogFile();
    if (!win::IsExistingFile(file)) return lines;
    const std::string text = win::ReadWholeFile(file);
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(start, end - start);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty()) lines.push_back(line);
      start = end + 1;
    }
    return lines;
  }
  // The calls in order: the timestamp ("YYYY-MM-DD hh:mm:ss.mmm ") cut off, split at "(".
  std::vector<LoggedCall> Calls() const {
    std::vector<LoggedCall> calls;
    for (const std::string& line : LogLines()) {
      const std::string call = line.size() > kTimestampLength ? line.substr(kTimestampLength) : "";
      const size_t paren = call.find('(');
      calls.push_back(
          {call.substr(0, paren), paren == std::string::npos ? "" : call.substr(paren)});
    }
    return calls;
  }
  std::vector<std::string> CallNames() const {
    std::vector<std::string> names;
    for (const LoggedCall& call : Calls()) names.push_back(call.name);
    return names;
  }
  size_t CountCalls(const std::string& name) const {
    const std::vector<std::string> names = CallNames();
    return static_cast<size_t>(std::count(names.begin(), names.end(), name));
  }
  bool WasCalled(const std::string& name) const { return CountCalls(name) > 0; }

 private:
  static constexpr size_t kTimestampLength = 24;

  static void RemoveTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    win::ScopedFindHandle find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (find) {
      do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          RemoveTree(path);
        else
          DeleteFileW(path.c_str());
      } while (FindNextFileW(find.Get(), &found));
    }
    find.Reset();
    RemoveDirectoryW(folder.c_str());
  }

  std::wstring folder_;
};

}  // namespace testsupport
