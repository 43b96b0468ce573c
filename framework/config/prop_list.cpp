// The parameters of one device or model.
#include "framework/config/prop_list.h"

#include "framework/config/name_compare.h"
#include "framework/config/name_key.h"
#include "framework/services/exceptions.h"

namespace config {

// Items are held by unique_ptr, so the returned reference stays valid when a later Add grows the
// vector.
TPropItem& TPropList::Add() {
  items_.push_back(std::make_unique<TPropItem>());
  return *items_.back();
}

TPropItem& TPropList::Items(int index) {
  return const_cast<TPropItem&>(static_cast<const TPropList&>(*this).Items(index));
}

const TPropItem& TPropList::Items(int index) const {
  // An out-of-range index raises a plain error instead of reading past the vector.
  if (index < 0 || index >= Count()) {
    services::RaisePlain(L"Индекс списка вне границ (" + std::to_wstring(index) + L")");
  }
  return *items_[static_cast<std::size_t>(index)];
}

void TPropList::Assign(const TPropList& source) {
  if (this == &source) {
    // Each item is assigned to itself, which resets its value to its default. This matches what
    // assigning from another list does.
    for (auto& item : items_) item->Assign(*item);
    return;
  }
  // Built aside first, so that a failure leaves this list as it was.
  std::vector<std::unique_ptr<TPropItem>> copies;
  // If an allocation or an item copy throws, the list being built is discarded, and the swap below
  // is the only step that changes this list.
  copies.reserve(source.items_.size());
  for (const auto& item : source.items_) {
    copies.push_back(std::make_unique<TPropItem>());
    copies.back()->Assign(*item);
  }
  items_.swap(copies);
}

TPropItem* TPropList::Find(std::wstring_view name) {
  return const_cast<TPropItem*>(static_cast<const TPropList&>(*this).Find(name));
}

const TPropItem* TPropList::Find(std::wstring_view name) const {
  if (name.empty()) return nullptr;
  // The name's key: an item that carries the very same name has it already.
  const std::string* key = nullptr;
  // This first pass only borrows a cached key from an item whose name matches exactly. The second
  // pass decides the result, so an earlier item that matches ignoring case is still the one
  // returned.
  for (const auto& item : items_) {
    if (item->NameRu() == name)
      key = &item->NameRuKey();
    else if (item->NameEn() == name)
      key = &item->NameEnKey();
    if (key) break;
  }
  std::string made;
  if (!key) {
    made = NameKey(name);
    key = &made;
  }
  // Equal names have equal keys; a name without a key is compared in full.
  auto same = [&](const std::wstring& own, const std::string& own_key) {
    if (own.empty()) return false;
    if (own == name) return true;
    // Names that SameName calls equal have equal keys, so differing non-empty keys rule out a
    // match without calling SameName. An empty key on either side falls through to the full
    // comparison.
    if (!key->empty() && !own_key.empty() && own_key != *key) return false;
    return SameName(name, own);
  };
  // The first item in list order wins, and for each item its Ru name is tried before its En name.
  for (const auto& item : items_) {
    if (same(item->NameRu(), item->NameRuKey()) || same(item->NameEn(), item->NameEnKey()))
      return item.get();
  }
  return nullptr;
}

std::wstring TPropList::GetValueByName(std::wstring_view name) const {
  const TPropItem* item = Find(name);
  return item ? item->GetValue() : std::wstring();
}

void TPropList::SetValueByName(std::wstring_view name, std::wstring_view stored) {
  // An empty name is ignored rather than added as an unnamed item.
  if (name.empty()) return;
  TPropItem* item = Find(name);
  if (!item) {
    // An unknown name creates a new item that has only its Ru name set and no type or default.
    item = &Add();
    item->SetNameRu(name);
  }
  item->SetValue(stored);
}

void TPropList::SetValuesFromList(const std::vector<std::wstring>& lines) {
  for (const std::wstring& line : lines) {
    const std::size_t equals = line.find(L'=');
    // Lines without '=' or starting with it are skipped. The split is at the first '=', so "A=b=c"
    // sets "A" to "b=c".
    if (equals == std::wstring::npos || equals == 0) continue;
    SetValueByName(std::wstring_view(line).substr(0, equals),
                   std::wstring_view(line).substr(equals + 1));
  }
}

void TPropList::AddOrUpdateEntry(const PropertyEntry& entry) {
  // The lookup uses the Ru name only, and LoadEntry then overwrites both names with the entry's.
  TPropItem* item = Find(entry.NameRu);
  if (!item) item = &Add();
  item->LoadEntry(entry);
}

}  // namespace config
