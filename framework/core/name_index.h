// The names of one search of the method or property tables, prepared once, so that finding a
// name the host sends costs the same however long the tables are.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "framework/win/critical_section.h"

namespace core {

// Answers what a walk of the entries in the order they were added, comparing each with
// config::SameName under the index's locale, would answer: the identifier of the first entry
// that equals the name, or -1.
//   NameIndex index(LOCALE_USER_DEFAULT);
//   index.Add(L"Результат", 100005);
//   index.Add(L"Result", 100005);
//   index.Find(L"РЕЗУЛЬТАТ");  // 100005
// Entries are grouped by their names folded to upper case under the locale; a name sent by
// the host is folded the same way and confirmed by one comparison with the entry. The rule of
// the comparison, not the folding, decides: a name whose folding finds no entry is compared
// with every entry, so an entry the rule holds equal (an ignorable character in the name) is
// still found. The answer for each spelling is kept, so a host that repeats its names pays
// neither the folding nor the comparison again.
class NameIndex {
 public:
  explicit NameIndex(LCID locale) : locale_(locale) {}
  NameIndex(const NameIndex&) = delete;
  NameIndex& operator=(const NameIndex&) = delete;

  // Entries added earlier win over later ones with an equal name. An empty name is skipped:
  // it equals nothing.
  void Add(std::wstring_view name, int32_t id);
  void Clear();
  // Callable from any thread.
  int32_t Find(std::wstring_view name) const;

  // Spellings whose answer is kept: names the host uses are a few hundred at most, and a
  // caller that invents names without end must not grow the module's memory with them.
  static constexpr std::size_t kKeptAnswers = 2048;

 private:
  struct Entry {
    std::wstring name;
    int32_t id;
  };
  // Heterogeneous lookup: a spelling is looked up as the view it arrives in, not copied.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::wstring_view text) const noexcept {
      return std::hash<std::wstring_view>()(text);
    }
  };
  using Map = std::unordered_map<std::wstring, std::vector<std::size_t>, Hash, std::equal_to<>>;
  using Answers = std::unordered_map<std::wstring, int32_t, Hash, std::equal_to<>>;

  std::wstring Folded(std::wstring_view name) const;
  int32_t Search(std::wstring_view name) const;

  LCID locale_;
  std::vector<Entry> entries_;
  // Folded name -> positions in entries_, ascending.
  Map by_folded_;
  mutable win::CriticalSection lock_;
  mutable Answers answers_;
};

}  // namespace core
