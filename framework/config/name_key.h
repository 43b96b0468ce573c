// A hash key for names compared as SameName compares them: names that SameName calls equal
// always get equal keys, so a lookup by key followed by one confirming SameName finds what a
// walk comparing every name would find.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace config {

// The locale's sort key of the name ignoring case (the weights that CompareStringW compares);
// empty for an empty name, or when the locale gives none (such names go to one common bucket).
std::string NameKey(std::wstring_view name, LCID locale = LOCALE_USER_DEFAULT);

}  // namespace config
