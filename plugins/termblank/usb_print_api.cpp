// Binding the operations of the USB printer walk: the table of exports and the one loop.
#include "usb_print_api.h"

#include <iterator>
#include <string>
#include <type_traits>

namespace termblank {
namespace {

enum class Library { kSetup, kConfigManager };

// One row of the binding table: the library, the export's name, and how it lands in its
// member with the member's own function type.
struct ExportBinding {
  Library library;
  const char* name;
  void (*bind)(const win::RuntimeLibrary& library, const char* name, UsbPrintApi& table);
};

template <auto Member>
constexpr ExportBinding Export(Library library, const char* name) {
  return {library, name,
          [](const win::RuntimeLibrary& from, const char* export_name, UsbPrintApi& table) {
            using Pointer = std::remove_reference_t<decltype(table.*Member)>;
            table.*Member = from.Bind<Pointer>(export_name);
          }};
}

using A = UsbPrintApi;
constexpr ExportBinding kExports[] = {
    Export<&A::SetupDiGetClassDevsA>(Library::kSetup, "SetupDiGetClassDevsA"),
    Export<&A::SetupDiEnumDeviceInterfaces>(Library::kSetup, "SetupDiEnumDeviceInterfaces"),
    Export<&A::SetupDiDestroyDeviceInfoList>(Library::kSetup, "SetupDiDestroyDeviceInfoList"),
    Export<&A::SetupDiGetDeviceInterfaceDetailA>(Library::kSetup,
                                                 "SetupDiGetDeviceInterfaceDetailA"),
    Export<&A::SetupDiGetDeviceRegistryPropertyA>(Library::kSetup,
                                                  "SetupDiGetDeviceRegistryPropertyA"),
    Export<&A::CM_Get_DevNode_Status>(Library::kConfigManager, "CM_Get_DevNode_Status"),
};
static_assert(std::size(kExports) == kUsbPrintApiExportCount);
static_assert(sizeof(UsbPrintApi) == kUsbPrintApiExportCount * sizeof(void (*)()),
              "every member of the operations struct has a row in the table");

// The setup library comes from the system folder only. The configuration manager is found as
// the module's own import of it is, so that a stand-in beside a test program answers for it.
std::wstring SetupLibraryPath() {
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"setupapi.dll";
  return std::wstring(folder, length) + L"\\setupapi.dll";
}

}  // namespace

const char* UsbPrintApiExportName(size_t index) {
  return index < std::size(kExports) ? kExports[index].name : nullptr;
}

bool UsbPrintBinding::Bind() noexcept try {
  if (bound_) return true;
  if (!setup_library_.Load(SetupLibraryPath()) || !config_manager_.Load(L"cfgmgr32.dll")) {
    setup_library_.Unload();
    return false;
  }
  for (const ExportBinding& row : kExports) {
    row.bind(row.library == Library::kSetup ? setup_library_ : config_manager_, row.name, api_);
  }
  bound_ = true;
  return true;
} catch (...) {
  // A missing operation: nothing stays bound, and the walk lists nothing.
  setup_library_.Unload();
  config_manager_.Unload();
  api_ = UsbPrintApi{};
  return false;
}

}  // namespace termblank
