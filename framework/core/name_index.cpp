// Finding a table name: the kept answers, the folded names, the comparison that confirms.
#include "framework/core/name_index.h"

#include "framework/config/name_compare.h"

namespace core {

std::wstring NameIndex::Folded(std::wstring_view name) const {
  std::wstring folded(name);
  if (folded.empty()) return folded;
  const int length = static_cast<int>(folded.size());
  // Upper-casing maps character for character, so the text keeps its length; should the
  // system refuse, the name stays as it is and the walk of every entry decides.
  LCMapStringW(locale_, LCMAP_UPPERCASE, folded.data(), length, folded.data(), length);
  return folded;
}

void NameIndex::Add(std::wstring_view name, int32_t id) {
  if (name.empty()) return;
  win::CriticalSectionGuard guard(lock_);
  entries_.push_back({std::wstring(name), id});
  by_folded_[Folded(name)].push_back(entries_.size() - 1);
  answers_.clear();
}

void NameIndex::Clear() {
  win::CriticalSectionGuard guard(lock_);
  entries_.clear();
  by_folded_.clear();
  answers_.clear();
}

int32_t NameIndex::Search(std::wstring_view name) const {
  auto group = by_folded_.find(Folded(name));
  if (group != by_folded_.end()) {
    for (std::size_t at : group->second) {
      if (config::SameName(name, entries_[at].name, locale_)) return entries_[at].id;
    }
  }
  for (const Entry& entry : entries_) {
    if (config::SameName(name, entry.name, locale_)) return entry.id;
  }
  return -1;
}

int32_t NameIndex::Find(std::wstring_view name) const {
  if (name.empty()) return -1;
  win::CriticalSectionGuard guard(lock_);
  auto kept = answers_.find(name);
  if (kept != answers_.end()) return kept->second;
  const int32_t id = Search(name);
  if (answers_.size() < kKeptAnswers) answers_.emplace(std::wstring(name), id);
  return id;
}

}  // namespace core
