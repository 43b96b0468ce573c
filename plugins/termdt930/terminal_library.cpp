// Binding Hrp.dll: the table of its entry points and the one loop that binds them all.
#include "plugins/termdt930/terminal_library.h"

#include <type_traits>

#include "framework/config/utilities.h"
#include "framework/win/runtime_library.h"

namespace termdt930 {
namespace {

constexpr wchar_t kLibraryFileName[] = L"Hrp.dll";

// One row of the binding table: the export's name and how it lands in its member, with the
// member's own function type.
struct ExportBinding {
  const char* name;
  void (*bind)(const win::RuntimeLibrary& library, const char* name, TerminalLibrary& table);
};

template <auto Member>
constexpr ExportBinding Export(const char* name) {
  return {name,
          [](const win::RuntimeLibrary& library, const char* export_name, TerminalLibrary& table) {
            using Pointer = std::remove_reference_t<decltype(table.*Member)>;
            table.*Member = library.Bind<Pointer>(export_name);
          }};
}

using L = TerminalLibrary;
constexpr ExportBinding kExports[] = {
    Export<&L::SetSafeMode>("SetSafeMode"),
    Export<&L::SetPortMode>("SetPortMode"),
    Export<&L::SetPortNum>("SetPortNum"),
    Export<&L::Connect>("Connect"),
    Export<&L::WaitConnect>("WaitConnect"),
    Export<&L::Disconnect>("Disconnect"),
    Export<&L::DT900_ClearGoods>("DT900_ClearGoods"),
    Export<&L::DT900_OpenGoods>("DT900_OpenGoods"),
    Export<&L::DT900_CloseGoods>("DT900_CloseGoods"),
    Export<&L::DT900_NewGoodsRecord>("DT900_NewGoodsRecord"),
    Export<&L::DT900_FindFirstOrder>("DT900_FindFirstOrder"),
    Export<&L::DT900_FindNextOrder>("DT900_FindNextOrder"),
    Export<&L::DT900_OpenOrder>("DT900_OpenOrder"),
    Export<&L::DT900_GetOrderCount>("DT900_GetOrderCount"),
    Export<&L::DT900_ReadOrderRecord>("DT900_ReadOrderRecord"),
    Export<&L::DT900_CloseOrder>("DT900_CloseOrder"),
    Export<&L::DT900_ClearOrder>("DT900_ClearOrder"),
    Export<&L::DT900_DeleteOrder>("DT900_DeleteOrder"),
    Export<&L::DT900_FindFirstSerial>("DT900_FindFirstSerial"),
    Export<&L::DT900_FindNextSerial>("DT900_FindNextSerial"),
    Export<&L::DT900_ReadSerialRecord>("DT900_ReadSerialRecord"),
    Export<&L::DT900_OpenSerial>("DT900_OpenSerial"),
    Export<&L::DT900_GetSerialCount>("DT900_GetSerialCount"),
    Export<&L::DT900_CloseSerial>("DT900_CloseSerial"),
    Export<&L::DT900_ClearSerial>("DT900_ClearSerial"),
    Export<&L::DT900_DeleteSerial>("DT900_DeleteSerial"),
};
static_assert(std::size(kExports) == kTerminalExportCount);
static_assert(sizeof(TerminalLibrary) == kTerminalExportCount * sizeof(void (*)()),
              "every member of the entry-point struct has a row in the table");

// The module's one binding. Its destructor frees the library when the module unloads. It is
// constructed before, and so destroyed after, every other module-wide object but the
// plug-in state lock (priority 101): the plug-in object's devices give up their share of it
// while the module unloads.
struct Binding {
  win::RuntimeLibrary library;
  TerminalLibrary entry_points{};
};
Binding binding __attribute__((init_priority(102)));

}  // namespace

void UnloadTerminalLibrary() noexcept {
  binding.entry_points = TerminalLibrary{};
  binding.library.Unload();
}

namespace {

// All or nothing: a library without one of the entry points, or a failure of any kind on the
// way, leaves nothing loaded.
template <typename PathOf>
bool LoadAndBind(PathOf path_of) {
  UnloadTerminalLibrary();
  try {
    if (!binding.library.Load(path_of())) return false;
    TerminalLibrary bound{};
    for (const ExportBinding& row : kExports) row.bind(binding.library, row.name, bound);
    binding.entry_points = bound;
    return true;
  } catch (...) {
    UnloadTerminalLibrary();
    return false;
  }
}

}  // namespace

const char* TerminalExportName(size_t index) {
  return index < std::size(kExports) ? kExports[index].name : nullptr;
}

bool LoadTerminalLibraryFrom(const std::wstring& path) {
  return LoadAndBind([&] { return path; });
}

bool LoadTerminalLibrary() {
  return LoadAndBind([] {
    std::wstring folder = config::ModuleLongFileName(false);
    folder.resize(folder.find_last_of(L"\\/") + 1);
    return folder + kLibraryFileName;
  });
}

bool IsTerminalLibraryLoaded() { return binding.library.IsLoaded(); }

const TerminalLibrary& BoundTerminalLibrary() { return binding.entry_points; }

}  // namespace termdt930
