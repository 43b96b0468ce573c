// Binding the setup library: the table of its operations and the one loop that binds them all.
#include "framework/ports/setup_api.h"

#include <iterator>
#include <string>
#include <type_traits>

#include "framework/win/runtime_library.h"

namespace ports {
namespace {

// One row of the binding table: the export's name and how it lands in its member, with the
// member's own function type.
struct ExportBinding {
  const char* name;
  void (*bind)(const win::RuntimeLibrary& library, const char* name, SetupApi& table);
};

template <auto Member>
constexpr ExportBinding Export(const char* name) {
  return {name, [](const win::RuntimeLibrary& library, const char* export_name, SetupApi& table) {
            using Pointer = std::remove_reference_t<decltype(table.*Member)>;
            table.*Member = library.Bind<Pointer>(export_name);
          }};
}

using S = SetupApi;
constexpr ExportBinding kExports[] = {
    Export<&S::SetupDiGetClassDevsA>("SetupDiGetClassDevsA"),
    Export<&S::SetupDiEnumDeviceInfo>("SetupDiEnumDeviceInfo"),
    Export<&S::SetupDiGetDeviceRegistryPropertyA>("SetupDiGetDeviceRegistryPropertyA"),
    Export<&S::SetupDiOpenClassRegKey>("SetupDiOpenClassRegKey"),
};
static_assert(std::size(kExports) == kSetupApiExportCount);
static_assert(sizeof(SetupApi) == kSetupApiExportCount * sizeof(void (*)()),
              "every member of the operations struct has a row in the table");

// The library comes from the system folder only: a SetupApi.dll beside the host program is
// never loaded in its place.
std::wstring SystemLibraryPath() {
  wchar_t folder[MAX_PATH];
  UINT length = GetSystemDirectoryW(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"setupapi.dll";
  return std::wstring(folder, length) + L"\\setupapi.dll";
}

// The module's one binding. Its destructor frees the library when the module unloads.
struct Binding {
  win::RuntimeLibrary library;
  SetupApi operations{};
  bool bound = false;
};

// All or nothing: a library without one of the operations is freed again, and the port walk
// lists nothing.
Binding Bind() {
  Binding binding;
  try {
    if (!binding.library.Load(SystemLibraryPath())) return binding;
    for (const ExportBinding& row : kExports)
      row.bind(binding.library, row.name, binding.operations);
    binding.bound = true;
  } catch (...) {
    binding.library.Unload();
    binding.operations = SetupApi{};
  }
  return binding;
}

}  // namespace

const char* SetupApiExportName(size_t index) {
  return index < std::size(kExports) ? kExports[index].name : nullptr;
}

const SetupApi* BoundSetupApi() {
  // Made once, by whichever thread asks first; the others wait for it.
  static const Binding binding = Bind();
  return binding.bound ? &binding.operations : nullptr;
}

}  // namespace ports
