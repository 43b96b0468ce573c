// Device lists and their documents, through termblank.plu loaded as the host loads it: reading
// a list document, writing it, adding one device to a short and to a long list, and a list of
// devices named as the plug-in names new ones. The floors are the XML component's own work on
// the same text: a new document, loadXML (and reading "xml" where the plug-in's text is read).
//
// The long lists are built only when a shorter one shows that they finish in reasonable time;
// otherwise the figure says it was skipped and why, so that a slow build cannot hang the bench.
#include <windows.h>
#include <ole2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "figure.h"
#include "pluhost/lib/host_session.h"
#include "pluhost/lib/host_value_table.h"
#include "pluhost/lib/plugin_library.h"
#include "tests/support/test_paths.h"

namespace {

using pluhost::HostVariant;

// A list build slower than this is not attempted.
constexpr double kBuildBudgetSeconds = 20;
constexpr wchar_t kPluginPrefix[] = L"Терминал сбора данных (шаблон) №";

pluhost::PluginLibrary& Library() {
  static std::unique_ptr<pluhost::PluginLibrary> lib = [] {
    std::wstring error;
    auto loaded =
        pluhost::PluginLibrary::Load(testsupport::BesideTestProgram(L"termblank.plu"), error);
    if (!loaded) {
      std::fwprintf(stderr, L"termblank.plu: %ls\n", error.c_str());
      std::exit(1);
    }
    return loaded;
  }();
  return *lib;
}

pluhost::CallOutcome Call(pluhost::Session& session, const std::wstring& name,
                          std::vector<HostVariant> args, int32_t kind = 1) {
  pluhost::CallRequest request;
  request.name = name;
  request.kind = kind;
  request.args = std::move(args);
  pluhost::CallOutcome outcome = session.Call(request);
  if (outcome.failed) {
    std::fwprintf(stderr, L"%ls: %ls\n", name.c_str(), outcome.description.c_str());
    std::exit(1);
  }
  return outcome;
}

// A session whose device list is emptied when it ends, so that the next one starts afresh.
class Plugin {
 public:
  Plugin() : session_(Library()) {}
  ~Plugin() { session_.Command(L"__FRee"); }
  pluhost::Session& session() { return session_; }

 private:
  pluhost::Session session_;
};

std::wstring GuidText(unsigned n) {
  wchar_t text[40];
  std::swprintf(text, 40, L"{%08X-1111-2222-3333-444455556666}", n);
  return text;
}

// A list document of minimal devices with the given names, numbered from 1.
std::wstring MinimalList(int count, const std::wstring& name_prefix) {
  std::wstring text = L"<EquList>";
  for (int i = 1; i <= count; ++i) {
    text += L"<Устройство Код=\"" + GuidText(i) + L"\" Наименование=\"" + name_prefix +
            std::to_wstring(i) + L"\"/>";
  }
  return text + L"</EquList>";
}

// The text of a document object.
std::wstring XmlOf(const VARIANT& value) {
  VARIANT text;
  VariantInit(&text);
  if (value.vt != VT_DISPATCH || FAILED(pluhost::CallByName(value.pdispVal, L"xml", {}, &text)) ||
      text.vt != VT_BSTR) {
    std::fwprintf(stderr, L"no document text\n");
    std::exit(1);
  }
  std::wstring out(text.bstrVal, SysStringLen(text.bstrVal));
  VariantClear(&text);
  return out;
}

// The full list document as the plug-in writes it, for devices read from a minimal one.
std::wstring FullList(int count, const std::wstring& name_prefix) {
  Plugin plugin;
  Call(plugin.session(), L"НастроитьУстройства",
       {HostVariant::Text(MinimalList(count, name_prefix))});
  pluhost::CallOutcome all =
      Call(plugin.session(), L"ПолучитьНастройкиXML", {HostVariant::Int(0), HostVariant()});
  return XmlOf(all.args[1].Get());
}

// The XML component with its member identifiers looked up once: the cheapest late-bound use.
class Dom {
 public:
  Dom() {
    CLSIDFromProgID(L"Msxml2.DOMDocument", &clsid_);
    IDispatch* probe = New();
    const wchar_t* names[] = {L"loadXML", L"xml"};
    DISPID* ids[] = {&load_, &xml_};
    for (int i = 0; i < 2; ++i) {
      LPOLESTR name = const_cast<LPOLESTR>(names[i]);
      probe->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, ids[i]);
    }
    probe->Release();
  }

  IDispatch* New() const {
    IDispatch* document = nullptr;
    if (FAILED(CoCreateInstance(clsid_, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                reinterpret_cast<void**>(&document)))) {
      std::fwprintf(stderr, L"no XML component\n");
      std::exit(1);
    }
    return document;
  }

  // A new document holding the text; with `read_back`, its "xml" is read as well.
  void Load(const std::wstring& text, bool read_back) const {
    IDispatch* document = New();
    BSTR source = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    VARIANT arg, result;
    VariantInit(&arg);
    VariantInit(&result);
    arg.vt = VT_BSTR;
    arg.bstrVal = source;
    DISPPARAMS params = {&arg, nullptr, 1, 0};
    document->Invoke(load_, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                     nullptr, nullptr);
    if (result.vt != VT_BOOL || result.boolVal == VARIANT_FALSE) {
      std::fwprintf(stderr, L"loadXML refused the text\n");
      std::exit(1);
    }
    if (read_back) {
      VARIANT xml;
      VariantInit(&xml);
      DISPPARAMS none = {};
      document->Invoke(xml_, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &none, &xml,
                       nullptr, nullptr);
      VariantClear(&xml);
    }
    SysFreeString(source);
    document->Release();
  }

 private:
  CLSID clsid_ = {};
  DISPID load_ = DISPID_UNKNOWN;
  DISPID xml_ = DISPID_UNKNOWN;
};

const Dom& TheDom() {
  static const Dom dom;
  return dom;
}

double Milliseconds(const std::function<void()>& work) {
  const double start = bench::Now();
  work();
  return (bench::Now() - start) * 1e3;
}

// Reads the list into a fresh device list; the list is emptied afterwards, untimed.
double ReadList(const std::wstring& text) {
  Plugin plugin;
  return Milliseconds(
      [&] { Call(plugin.session(), L"НастроитьУстройства", {HostVariant::Text(text)}); });
}

double LoadText(const std::wstring& text) {
  return Milliseconds([&] { TheDom().Load(text, false); });
}

// Whether a list of `count` minimal devices is built within the budget, judged by building
// lists of half of `probe_count` and of `probe_count`: the growth between the two tells the
// power of the count that the code costs (at least 1, at most `power`). Prints why not.
bool BuildAffordable(const char* figure, int count, int probe_count, double power,
                     const std::wstring& name_prefix) {
  const double half = ReadList(MinimalList(probe_count / 2, name_prefix)) / 1e3;
  const double probe = ReadList(MinimalList(probe_count, name_prefix)) / 1e3;
  const double growth = std::log(probe / half) / std::log(2.0);
  const double exponent = std::min(power, std::max(1.0, growth));
  const double predicted = probe * std::pow(static_cast<double>(count) / probe_count, exponent);
  if (predicted <= kBuildBudgetSeconds) return true;
  std::printf(
      "%s: skipped: %d devices took %.3g s, %d took %.3g s, so %d would take about %.0f s\n",
      figure, probe_count / 2, half, probe_count, probe, count, predicted);
  std::fflush(stdout);
  return false;
}

// A figure that needs a long list: registered as usual, but both sides answer 0 and the figure
// is skipped when the list cannot be built in time (checked once, at the figure's first run).
struct LongList {
  const char* figure;
  int count;
  int probe_count;
  double power;
  std::wstring name_prefix;
  int state = 0;  // 0 unknown, 1 affordable, -1 not
  bool Affordable() {
    if (state == 0)
      state = BuildAffordable(figure, count, probe_count, power, name_prefix) ? 1 : -1;
    return state > 0;
  }
};

// --- Reading a list document ---------------------------------------------------------------

const std::wstring& Text1000() {
  static const std::wstring text = FullList(1000, L"Склад ");
  return text;
}

LongList long_read{"devices: НастроитьУстройства, 10,000 devices against 1,000", 10000, 1000, 2,
                   L"Склад "};
const std::wstring& Text10000() {
  static const std::wstring text = FullList(10000, L"Склад ");
  return text;
}

const bool read_1000 = bench::Register(
    {"devices: НастроитьУстройства, 1,000 devices (floor: loadXML of the text)", "ms",
     [] { return ReadList(Text1000()); }, [] { return LoadText(Text1000()); }, 9});

const bool read_10000 =
    bench::Register({"devices: НастроитьУстройства, 10,000 devices against 1,000", "ms",
                     [] { return long_read.Affordable() ? ReadList(Text10000()) : 0.0; },
                     [] { return long_read.Affordable() ? ReadList(Text1000()) : 0.0; }, 3});

// --- Devices named as the plug-in names new ones -------------------------------------------

// Today's naming is cubic in such a list: judged from 100 devices before 500 are tried.
LongList long_named{"devices: НастроитьУстройства, 500 devices named as the plug-in names them",
                    500, 100, 3, kPluginPrefix};
const std::wstring& NamedText(bool plugin_names) {
  static const std::wstring named = FullList(500, kPluginPrefix);
  static const std::wstring other = FullList(500, L"Склад ");
  return plugin_names ? named : other;
}

const bool read_named =
    bench::Register({"devices: НастроитьУстройства, 500 devices named as the plug-in names them "
                     "(floor: other names)",
                     "ms", [] { return long_named.Affordable() ? ReadList(NamedText(true)) : 0.0; },
                     [] { return long_named.Affordable() ? ReadList(NamedText(false)) : 0.0; }, 3});

// --- Writing the list document -------------------------------------------------------------

double WriteList(pluhost::Session& session) {
  return Milliseconds([&] {
    pluhost::CallOutcome all =
        Call(session, L"ПолучитьНастройкиXML", {HostVariant::Int(0), HostVariant()});
    XmlOf(all.args[1].Get());
  });
}

Plugin& ListOf1000() {
  static Plugin plugin;
  static const bool filled = [] {
    Call(plugin.session(), L"НастроитьУстройства", {HostVariant::Text(Text1000())});
    return true;
  }();
  (void)filled;
  return plugin;
}

const bool write_1000 =
    bench::Register({"devices: ПолучитьНастройкиXML(0), 1,000 devices, and its text (floor: "
                     "loadXML and xml of the text)",
                     "ms", [] { return WriteList(ListOf1000().session()); },
                     [] { return Milliseconds([] { TheDom().Load(Text1000(), true); }); }, 9});

// --- Adding one device ---------------------------------------------------------------------

constexpr int kAddsPerRun = 50;

// A session holding `count` devices, and the document of one of them to add again.
struct AddBench {
  explicit AddBench(int count) {
    const std::wstring& text = count == 1000    ? Text1000()
                               : count == 10000 ? Text10000()
                                                : FullList(count, L"Склад ");
    Call(plugin.session(), L"НастроитьУстройства", {HostVariant::Text(text)});
    pluhost::CallOutcome one = Call(plugin.session(), L"ПолучитьНастройкиXML",
                                    {HostVariant::Text(GuidText(1)), HostVariant()});
    device_text = XmlOf(one.args[1].Get());
    base_count = count;
  }

  // Microseconds per added device; the added devices go again afterwards, untimed.
  double Add() {
    const double start = bench::Now();
    for (int i = 0; i < kAddsPerRun; ++i)
      Call(plugin.session(), L"ДобавитьУстройство", {HostVariant::Text(device_text)});
    const double per_add = (bench::Now() - start) * 1e6 / kAddsPerRun;
    for (int i = 0; i < kAddsPerRun; ++i) {
      Call(plugin.session(), L"УдалитьУстройство",
           {HostVariant::Int(base_count + kAddsPerRun - i)});
    }
    return per_add;
  }

  Plugin plugin;
  std::wstring device_text;
  int base_count = 0;
};

AddBench& AddAt100() {
  static AddBench bench(100);
  return bench;
}

LongList long_add{"devices: ДобавитьУстройство at 10,000 devices", 10000, 1000, 2, L"Склад "};
AddBench& AddAt10000() {
  static AddBench bench(10000);
  return bench;
}

double LoadDeviceText() {
  return bench::PerCall([] { TheDom().Load(AddAt100().device_text, false); }) * 1e6;
}

const bool add_100 = bench::Register(
    {"devices: ДобавитьУстройство at 100 devices (floor: loadXML of the device text)", "us",
     [] { return AddAt100().Add(); }, LoadDeviceText, 7});

const bool add_10000 = bench::Register(
    {"devices: ДобавитьУстройство at 10,000 devices (floor: loadXML of the device text)", "us",
     [] { return long_add.Affordable() ? AddAt10000().Add() : 0.0; },
     [] { return long_add.Affordable() ? LoadDeviceText() : 0.0; }, 7});

const bool add_against =
    bench::Register({"devices: ДобавитьУстройство at 10,000 devices against 100", "us",
                     [] { return long_add.Affordable() ? AddAt10000().Add() : 0.0; },
                     [] { return long_add.Affordable() ? AddAt100().Add() : 0.0; }, 7});

}  // namespace
