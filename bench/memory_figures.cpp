// Memory: the process's private bytes after repeated work on termblank.plu, taken after the
// first 1,000 repetitions and again at the end; the work must leave them where they were.
#include <windows.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "bench/figure.h"
#include "pluhost/lib/host_session.h"
#include "pluhost/lib/plugin_library.h"
#include "tests/support/process_resources.h"
#include "tests/support/test_paths.h"

namespace {

using pluhost::HostVariant;

pluhost::CallOutcome Call(pluhost::Session& session, const std::wstring& name,
                          std::vector<HostVariant> args, int32_t kind = 1) {
  pluhost::CallRequest request;
  request.name = name;
  request.kind = kind;
  request.args = std::move(args);
  return session.Call(request);
}

HostVariant DeviceDocument() {
  return HostVariant::Text(
      L"<Устройство Код=\"{11111111-2222-3333-4444-555555555555}\" Наименование=\"Склад\"/>");
}

// Runs `step` `total` times in a fresh session and prints the private bytes after the first
// 1,000, halfway and after the last.
void Report(const char* name, int total, const std::function<void(pluhost::Session&)>& step) {
  std::wstring error;
  std::unique_ptr<pluhost::PluginLibrary> lib =
      pluhost::PluginLibrary::Load(testsupport::BesideTestProgram(L"termblank.plu"), error);
  if (!lib) {
    std::printf("%s: termblank.plu did not load\n", name);
    return;
  }
  double after_first = 0, halfway = 0, at_end = 0;
  {
    pluhost::Session session(*lib);
    for (int i = 1; i <= total; ++i) {
      step(session);
      if (i == 1000) after_first = testsupport::PrivateBytes() / 1024.0;
      if (i == total / 2) halfway = testsupport::PrivateBytes() / 1024.0;
    }
    at_end = testsupport::PrivateBytes() / 1024.0;
  }
  // The halfway figure tells steady growth (a leak) from a step that stays.
  std::printf(
      "%s: private bytes after 1,000: %.0f KB, after %d: %.0f KB, after %d: %.0f KB, "
      "growth %+.0f KB\n",
      name, after_first, total / 2, halfway, total, at_end, at_end - after_first);
  std::fflush(stdout);
}

const bool registered =
    bench::RegisterReport("memory: property reads",
                          [] {
                            bool added = false;
                            Report("memory: 100,000 reads of КоличествоУстройств", 100000,
                                   [&](pluhost::Session& session) {
                                     if (!added)
                                       Call(session, L"ДобавитьУстройство", {DeviceDocument()});
                                     added = true;
                                     Call(session, L"КоличествоУстройств", {}, 2);
                                   });
                          }) &&
    bench::RegisterReport("memory: device add/remove", [] {
      Report("memory: 10,000 add/remove cycles of a device", 10000, [](pluhost::Session& session) {
        Call(session, L"ДобавитьУстройство", {DeviceDocument()});
        Call(session, L"УдалитьУстройство", {HostVariant::Int(1)});
      });
    });

}  // namespace
