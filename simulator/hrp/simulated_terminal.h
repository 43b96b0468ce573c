// The terminal behind Hrp.dll: its link, its goods catalogue being written, the walk over its
// documents and the faults it was told to show. Texts are UTF-8; a failing operation raises its
// reason, which the exports turn into the 0 result and the log shows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "simulator/state/settings.h"
#include "simulator/state/terminal_store.h"

namespace hrpsim {

// A document found by FindFirstOrder or FindNextOrder: its name, its place in the walk (from 1)
// and the number of documents the walk has.
struct FoundOrder {
  std::string name;
  int32_t position = 0;
  int32_t total = 0;
};

class SimulatedTerminal {
 public:
  // The mode and port that SetPortMode and SetPortNum recorded.
  void SetSafeMode(int32_t mode) { safe_mode_ = mode; }
  void SetPortMode(int32_t mode) { port_mode_ = mode; }
  void SetPortNum(int32_t mode, int32_t port);

  // The wait that every call costs, per the settings read at the last Connect.
  void DelayCall() const;

  // Reads the settings and starts a connection; WaitConnect completes it.
  void Connect();
  bool WaitConnect(int32_t milliseconds);
  // Ends the link; a catalogue still open is dropped, not committed.
  void Disconnect();

  void ClearGoods();
  void OpenGoods();
  void NewGoodsRecord(std::string_view code, std::string_view price, std::string_view name);
  // Commits the catalogue: the one write of an upload.
  void CloseGoods();

  std::optional<FoundOrder> FindFirstOrder();
  std::optional<FoundOrder> FindNextOrder();
  void OpenOrder(const std::string& name);
  int32_t GetOrderCount();
  const OrderRecord& ReadOrderRecord(int32_t index);
  void CloseOrder();
  // False when there was no such document.
  bool ClearOrder(const std::string& name);

  // A terminal without serial records: everything finds nothing, once the link is up.
  void RequireLink() const;

 private:
  // Counts the call and raises when the settings make this call fail.
  void CountCall(const std::string& operation);
  TerminalStore Store() const { return TerminalStore(StateFolder()); }
  std::optional<FoundOrder> NextInWalk();

  enum class Link { kNone, kConnecting, kConnected };
  Link link_ = Link::kNone;
  int32_t safe_mode_ = 0;
  int32_t port_mode_ = 0;
  int32_t port_number_ = 0;
  Settings settings_;
  int waits_ = 0;
  std::map<std::string, int> calls_;

  // The catalogue between OpenGoods and CloseGoods, as its file will hold it: a record costs
  // one row of text, not three texts of its own.
  std::optional<std::string> open_goods_;

  std::vector<std::string> walk_;
  size_t walk_next_ = 0;
  std::optional<std::vector<OrderRecord>> open_order_;
};

}  // namespace hrpsim
