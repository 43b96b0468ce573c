// The log folder under the application-data folder, its creation and its access list.
#include "framework/services/log_folder.h"

#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>

#include "framework/win/scoped_handle.h"

namespace services {
namespace {

// The shell's folder functions and the security functions want no trailing backslash.
std::string WithoutTrailingBackslash(const std::string& folder) {
  std::string path = folder;
  while (path.size() > 1 && path.back() == '\\') path.pop_back();
  return path;
}

bool AllowsExactly(const ACL* dacl, PSID sid, ACCESS_MASK mask) {
  if (!dacl) return false;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(const_cast<ACL*>(dacl), i, &ace)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (allowed->Header.AceType == ACCESS_ALLOWED_ACE_TYPE && allowed->Mask == mask &&
        EqualSid(&allowed->SidStart, sid)) {
      return true;
    }
  }
  return false;
}

}  // namespace

std::string LogFolder() {
  char path[MAX_PATH] = {};
  if (FAILED(SHGetFolderPathA(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)) &&
      FAILED(SHGetFolderPathA(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path))) {
    path[0] = '\0';
  }
  std::string folder = path;
  if (!folder.empty() && folder.back() != '\\') folder += '\\';
  return folder + "HBEquipment\\LOGs\\";
}

void CreateLogFolder(const std::string& folder) noexcept {
  const std::string path = WithoutTrailingBackslash(folder);
  if (GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES) return;
  // One level at a time, from the top, with plain kernel calls: this runs while the system
  // loads the module, where the shell's folder creation (with its change notifications) is
  // better avoided. A level that exists already, or a drive, just fails.
  for (size_t i = 1; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '\\') continue;
    if (path[i - 1] == ':' || path[i - 1] == '\\') continue;
    CreateDirectoryA(path.substr(0, i).c_str(), nullptr);
  }
}

void GrantEveryoneFullAccess(const std::string& folder) noexcept {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sid_size = sizeof sid;
  if (!CreateWellKnownSid(WinWorldSid, nullptr, sid, &sid_size)) return;

  std::string path = WithoutTrailingBackslash(folder);
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (GetNamedSecurityInfoA(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS) {
    return;
  }
  // The access list lies inside the descriptor's memory.
  win::ScopedHlocal descriptor_memory(descriptor);
  if (AllowsExactly(dacl, sid, GENERIC_ALL)) return;

  EXPLICIT_ACCESSA access{};
  access.grfAccessPermissions = GENERIC_ALL;
  access.grfAccessMode = SET_ACCESS;
  access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
  access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
  access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
  access.Trustee.ptstrName = reinterpret_cast<LPSTR>(sid);
  PACL granted = nullptr;
  if (SetEntriesInAclA(1, &access, dacl, &granted) != ERROR_SUCCESS) return;
  win::ScopedHlocal granted_memory(granted);
  SetNamedSecurityInfoA(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                        granted, nullptr);
}

}  // namespace services
