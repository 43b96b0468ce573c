// The simulated terminal's behaviour.
#include "simulator/hrp/simulated_terminal.h"

#include <windows.h>

#include "framework/services/exceptions.h"
#include "framework/win/text.h"

namespace hrpsim {
namespace {

// The port mode in which Connect checks the port number against absent_ports; in any other mode
// that check is skipped.
constexpr int32_t kComPortMode = 1;

}  // namespace

// Records the mode and the port together; a later SetPortMode can change the mode while the port
// stays.
void SimulatedTerminal::SetPortNum(int32_t mode, int32_t port) {
  port_mode_ = mode;
  port_number_ = port;
}

void SimulatedTerminal::DelayCall() const {
  // A zero or negative delay_ms makes no Sleep call; before any Connect the default settings
  // apply.
  if (settings_.delay_ms > 0) Sleep(static_cast<DWORD>(settings_.delay_ms));
}

void SimulatedTerminal::RequireLink() const {
  // Only kConnected passes; a connection that Connect started but WaitConnect has not completed
  // counts as no link.
  if (link_ != Link::kConnected) services::RaiseText(L"нет связи с терминалом");
}

void SimulatedTerminal::CountCall(const std::string& operation) {
  // Counters run from 1 per operation name and rise before the fault check, so with fail.OpenGoods
  // = 2 the second OpenGoods raises and the third succeeds again.
  const int call = ++calls_[operation];
  auto fault = settings_.fail_at.find(operation);
  if (fault != settings_.fail_at.end() && fault->second == call) {
    services::RaiseText(L"сбой по настройке fail." + win::Utf8ToWide(operation) + L" = " +
                        std::to_wstring(call));
  }
}

void SimulatedTerminal::Connect() {
  // Whatever was under way on the old link is gone.
  link_ = Link::kNone;
  open_goods_.reset();
  open_order_.reset();
  walk_.clear();
  calls_.clear();
  waits_ = 0;
  // Defaults are restored before the read, so a raise from ReadSettings leaves default settings
  // rather than those of the previous connection.
  settings_ = Settings();
  // A damaged settings file fails the connection rather than being taken for "no faults".
  settings_ = ReadSettings(SplitSettings(Store().ReadSettingsText()));
  if (settings_.connect_fails) services::RaiseText(L"сбой по настройке connect = fail");
  // The absent_ports list is consulted only in COM port mode, against the port number SetPortNum
  // recorded last.
  if (port_mode_ == kComPortMode && settings_.absent_ports.count(port_number_) != 0) {
    services::RaiseText(L"порт COM" + std::to_wstring(port_number_) +
                        L" отсутствует (настройка absent_ports)");
  }
  // Reached only when no configured fault was raised; the link counts as up only once WaitConnect
  // completes it.
  link_ = Link::kConnecting;
}

bool SimulatedTerminal::WaitConnect(int32_t milliseconds) {
  // Once connected, further waits return true without being counted or sleeping.
  if (link_ == Link::kConnected) return true;
  if (link_ == Link::kConnecting) {
    ++waits_;
    // With waits_to_connect = 3 the first two waits return false and the third connects; 0 never
    // connects. Waits are counted from the last Connect, which zeroed waits_.
    if (settings_.waits_to_connect != 0 && waits_ >= settings_.waits_to_connect) {
      link_ = Link::kConnected;
      return true;
    }
  }
  // Sleeps only when wait_sleeps is set and this wait did not connect, including when no Connect
  // is under way.
  if (settings_.wait_sleeps && milliseconds > 0) Sleep(static_cast<DWORD>(milliseconds));
  return false;
}

void SimulatedTerminal::Disconnect() {
  link_ = Link::kNone;
  open_goods_.reset();
  open_order_.reset();
  walk_.clear();
  // Counted after the link and open state are dropped, so a configured Disconnect fault still
  // leaves the terminal disconnected.
  CountCall("Disconnect");
}

void SimulatedTerminal::ClearGoods() {
  RequireLink();
  CountCall("ClearGoods");
  TerminalStore store = Store();
  // Reading first: a damaged catalogue is refused here, not replaced behind the user's back.
  store.ReadGoods();
  store.WriteGoods({});
}

void SimulatedTerminal::OpenGoods() {
  RequireLink();
  CountCall("OpenGoods");
  // The record counter restarts at each opening, so fail.NewGoodsRecord = k names the k-th record
  // of this upload.
  calls_["NewGoodsRecord"] = 0;
  // New records follow what the terminal holds; a damaged catalogue cannot be extended.
  std::string csv;
  // The held catalogue is written out again row by row, so new records land after it.
  for (const GoodsRecord& record : Store().ReadGoods())
    AppendGoodsRow(csv, record.code, record.price, record.name);
  // Assigned only after the whole catalogue was read, so a read that raises leaves any earlier
  // open catalogue as it was.
  open_goods_ = std::move(csv);
}

void SimulatedTerminal::NewGoodsRecord(std::string_view code, std::string_view price,
                                       std::string_view name) {
  RequireLink();
  if (!open_goods_) services::RaiseText(L"справочник товаров не открыт");
  CountCall("NewGoodsRecord");
  // The row goes into memory only; nothing reaches the file until CloseGoods.
  AppendGoodsRow(*open_goods_, code, price, name);
}

void SimulatedTerminal::CloseGoods() {
  RequireLink();
  if (!open_goods_) services::RaiseText(L"справочник товаров не открыт");
  CountCall("CloseGoods");
  std::string goods = std::move(*open_goods_);
  // The catalogue is closed before the write, so a write that raises still leaves no catalogue
  // open.
  open_goods_.reset();
  Store().WriteGoodsText(goods);
}

std::optional<FoundOrder> SimulatedTerminal::NextInWalk() {
  TerminalStore store = Store();
  // Documents cleared during the walk are passed over.
  while (walk_next_ < walk_.size()) {
    // The index advances past skipped documents too, so the position is the place in the listing:
    // with a, b, c and b cleared, a is 1 of 3 and c is 3 of 3.
    const size_t index = walk_next_++;
    if (store.HasDocument(walk_[index])) {
      return FoundOrder{walk_[index], static_cast<int32_t>(index + 1),
                        static_cast<int32_t>(walk_.size())};
    }
  }
  return std::nullopt;
}

std::optional<FoundOrder> SimulatedTerminal::FindFirstOrder() {
  RequireLink();
  CountCall("FindFirstOrder");
  // The listing is taken once here; documents added later are not in this walk.
  walk_ = Store().DocumentNames();
  walk_next_ = 0;
  return NextInWalk();
}

std::optional<FoundOrder> SimulatedTerminal::FindNextOrder() {
  RequireLink();
  CountCall("FindNextOrder");
  // Before any FindFirstOrder the walk is empty and this finds nothing; after the walk ends it
  // keeps finding nothing.
  return NextInWalk();
}

void SimulatedTerminal::OpenOrder(const std::string& name) {
  RequireLink();
  // The previous document is closed first, so a failing open leaves none open.
  open_order_.reset();
  // The fault names a document, not a call number, and fails every open of that document.
  if (settings_.has_fail_open_order && settings_.fail_open_order == name)
    services::RaiseText(L"сбой по настройке fail.OpenOrder = " + win::Utf8ToWide(name));
  TerminalStore store = Store();
  if (!store.HasDocument(name)) services::RaiseText(L"документа нет на терминале");
  open_order_ = store.ReadDocument(name);
  // The read counter restarts with each opened document, so fail.ReadOrderRecord = k is the k-th
  // read of this one.
  calls_["ReadOrderRecord"] = 0;
}

int32_t SimulatedTerminal::GetOrderCount() {
  RequireLink();
  if (!open_order_) services::RaiseText(L"документ не открыт");
  CountCall("GetOrderCount");
  return static_cast<int32_t>(open_order_->size());
}

const OrderRecord& SimulatedTerminal::ReadOrderRecord(int32_t index) {
  RequireLink();
  if (!open_order_) services::RaiseText(L"документ не открыт");
  CountCall("ReadOrderRecord");
  // Indexes run from 0 to GetOrderCount() - 1.
  if (index < 0 || static_cast<size_t>(index) >= open_order_->size())
    services::RaiseText(L"записи с таким номером нет");
  // The reference stays valid only until open_order_ is reset by the next OpenOrder, CloseOrder,
  // Disconnect or Connect.
  return (*open_order_)[static_cast<size_t>(index)];
}

void SimulatedTerminal::CloseOrder() {
  RequireLink();
  open_order_.reset();
}

bool SimulatedTerminal::ClearOrder(const std::string& name) {
  RequireLink();
  // A document already opened stays readable from memory, and a walk passes over the removed name.
  return Store().RemoveDocument(name);
}

}  // namespace hrpsim
