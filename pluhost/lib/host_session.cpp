// Running named calls and special commands on a loaded plug-in.
#include "pluhost/lib/host_session.h"

#include "pluhost/lib/host_event_support.h"
#include "pluhost/lib/host_task.h"

namespace pluhost {
namespace {

// NewCallBlock supplies the three leading values (result, name, kind), and the request's arguments
// follow in order, so the first argument is value 3.
BlockPtr BlockFor(const CallRequest& request) {
  BlockPtr block(NewCallBlock(request.name, static_cast<CallKind>(request.kind)));
  // Own storage: the values stand by value, and the plug-in's writes land in them directly.
  for (const auto& arg : request.args) AddValue(block.get(), arg.Get());
  return block;
}

// A named call's block is read by position: value 0 is the result, values 1 and 2 (name and kind)
// are skipped, and values 3 onward are the arguments. A special command's values all go to
// `values`. With five values, result is value 0 and args are values 3 and 4.
void ReadBack(const HostBlock* block, bool named, CallOutcome& out) {
  out.error = block->Error != 0;
  out.code = block->Code;
  if (block->Description.vt == VT_BSTR && block->Description.bstrVal)
    out.description.assign(block->Description.bstrVal, SysStringLen(block->Description.bstrVal));
  int count = ValueCount(block);
  for (int i = 0; i < count; ++i) {
    HostVariant v(*ValueAt(block, i));
    if (!named) out.values.push_back(v);
    else if (i == 0) out.result = v;
    else if (i >= 3) out.args.push_back(v);
  }
}

}  // namespace

// The event support object is adopted rather than referenced again, so the Session holds its only
// starting reference; `lib` is kept by reference and must outlive the Session.
Session::Session(const PluginLibrary& lib)
    : lib_(lib), event_support_(win::ComPtr<IUnknown>::Adopt(NewHostEventSupport())) {}

Session::~Session() = default;

CallOutcome Session::Run(BlockPtr block, const CallRequest* request, bool via_entry,
                         const std::optional<GUID>& device, const std::vector<HostBlock*>& blocks,
                         std::vector<CallOutcome>* chain) {
  CallOutcome out;
  TaskPtr task(device ? NewHostTask(*device) : nullptr);
  bool raised = false;
  int32_t raised_code = 0;
  std::wstring raised_text;
  if (via_entry) {
    CallEntryProc entry = nullptr;
    if (!lib_.Control() || FAILED(lib_.Control()->GetCallEntry(&entry)) || !entry) {
      out.error = out.failed = true;
      out.description = L"the module gives no call entry";
      return out;
    }
    CallEntryOutcome entry_out = PluginLibrary::RunCallEntry(entry, block.get(), task.get());
    out.returned = entry_out.result != 0;
    raised = entry_out.raised;
    raised_code = entry_out.code;
    raised_text = entry_out.message;
  } else {
    out.returned = lib_.RunGuarded(block.get(), task.get());
  }
  // Read here because `task` is destroyed when Run returns.
  if (task) out.keep_alive_calls = task->KeepAliveCalls;
  bool named = request != nullptr;
  ReadBack(block.get(), named, out);
  // Applied after ReadBack so that a raised exception overrides whatever error fields the block
  // holds.
  if (raised) {
    out.error = true;
    out.code = raised_code;
    out.description = raised_text;
  }
  // A special command's False return alone is not a failure; a named call's is.
  out.failed = out.error || (named && !out.returned);
  if (chain) {
    // Each chained block, head included, is read as a named call; all share the head's return
    // value but fail only on their own Error byte.
    for (HostBlock* b : blocks) {
      CallOutcome each;
      ReadBack(b, true, each);
      each.returned = out.returned;
      each.failed = each.error;
      chain->push_back(std::move(each));
    }
  }
  return out;
}

CallOutcome Session::Call(const CallRequest& request) {
  return Run(BlockFor(request), &request, request.via_entry, request.device, {}, nullptr);
}

std::vector<CallOutcome> Session::CallChain(const std::vector<CallRequest>& requests) {
  std::vector<CallOutcome> outcomes;
  if (requests.empty()) return outcomes;
  // The head owns the chain: its destruction takes the rest with it.
  BlockPtr head_block = BlockFor(requests[0]);
  std::vector<HostBlock*> blocks{head_block.get()};
  for (size_t i = 1; i < requests.size(); ++i) {
    // release hands the block to the previous block's Next, so from here head_block's destroyer
    // frees the whole chain.
    blocks.back()->Next = BlockFor(requests[i]).release();
    blocks.push_back(blocks.back()->Next);
  }
  // Only the first request's via_entry and device apply to the whole chain.
  CallOutcome head = Run(std::move(head_block), &requests[0], requests[0].via_entry,
                         requests[0].device, blocks, &outcomes);
  // The chain's read-back of the head sees only the block, not a raised exception, so the head
  // outcome's error, code and description are copied into outcomes[0].
  if (head.error && !outcomes.empty()) {
    outcomes[0].error = outcomes[0].failed = true;
    outcomes[0].code = head.code;
    outcomes[0].description = head.description;
  }
  return outcomes;
}

CallOutcome Session::Command(std::wstring_view name, bool via_entry) {
  return Run(BlockPtr(NewHostBlock(name)), nullptr, via_entry, std::nullopt, {}, nullptr);
}

CallOutcome Session::SendEventSupport(bool via_entry) {
  BlockPtr block(NewHostBlock(L"__@@EventSupport"));
  // The block holds its own reference; its destruction releases it.
  block->EventSupport = win::ComPtr<IUnknown>(event_support_).Release();
  return Run(std::move(block), nullptr, via_entry, std::nullopt, {}, nullptr);
}

}  // namespace pluhost
