// The simulated terminal's memory on disk: the goods catalogue, the collected documents, the
// fault settings and the exchange log, all in one state folder.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hrpsim {

// Texts are UTF-8, kept exactly as the driver sent them or the tool read them.
struct GoodsRecord {
  std::string code;
  std::string price;
  std::string name;
  bool operator==(const GoodsRecord&) const = default;
};
struct OrderRecord {
  std::string code;
  std::string price;
  std::string quantity;
  bool operator==(const OrderRecord&) const = default;
};

// Appends one record to a catalogue's CSV text.
void AppendGoodsRow(std::string& csv, std::string_view code, std::string_view price,
                    std::string_view name);

// The variable that names the state folder; unset or empty, the folder is "HrpState" beside
// the module (Hrp.dll, or hrpsim.exe, which lies in the same folder).
inline constexpr wchar_t kStateVariable[] = L"HRPSIM_STATE";

// The folder that kStateVariable names, else the one beside the module, without a trailing
// separator. Asked at every use, so a test may point the library at a fresh folder.
std::wstring StateFolder();

// goods.csv, documents\<name>.csv, settings.txt and exchange.log under one folder. Writes are
// atomic (a temporary file, then a rename). A file that cannot be read or parsed raises its
// reason and is left as it is.
class TerminalStore {
 public:
  explicit TerminalStore(std::wstring folder) : folder_(std::move(folder)) {}

  const std::wstring& Folder() const { return folder_; }
  std::wstring GoodsFile() const { return folder_ + L"\\goods.csv"; }
  std::wstring SettingsFile() const { return folder_ + L"\\settings.txt"; }
  std::wstring LogFile() const { return folder_ + L"\\exchange.log"; }
  std::wstring DocumentFile(const std::string& name) const;

  // An absent catalogue is an empty one.
  std::vector<GoodsRecord> ReadGoods() const;
  void WriteGoods(const std::vector<GoodsRecord>& goods) const;
  // The catalogue as goods.csv holds it, rows made by AppendGoodsRow.
  void WriteGoodsText(const std::string& csv) const;

  // Document names in a stable order: by their UTF-8 bytes.
  std::vector<std::string> DocumentNames() const;
  bool HasDocument(const std::string& name) const;
  // A missing document raises.
  std::vector<OrderRecord> ReadDocument(const std::string& name) const;
  void WriteDocument(const std::string& name, const std::vector<OrderRecord>& records) const;
  // False when there was no such document.
  bool RemoveDocument(const std::string& name) const;

  // The settings text; empty when there is no file.
  std::string ReadSettingsText() const;
  void WriteSettingsText(const std::string& text) const;

  // Empties the terminal: no goods, no documents, no settings, no log.
  void Reset() const;

  // Creates the folder and its documents folder where missing.
  void CreateFolders() const;

 private:

  std::wstring folder_;
};

}  // namespace hrpsim
