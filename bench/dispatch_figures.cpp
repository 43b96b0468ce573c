// The late-bound calls into the XML component that reading a device list makes most: ours
// through the module's wrapper (names looked up in the shared cache, arguments packed, the
// result converted), the floor a bare Invoke by a dispatch identifier found beforehand, with
// the argument text made beforehand.
#include <windows.h>
#include <oaidl.h>

#include <string>

#include "bench/figure.h"
#include "framework/config/xml_document.h"
#include "framework/win/dispatch.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_variant.h"

namespace {

constexpr int kCalls = 20000;

struct Fixture {
  config::XmlNode document;
  config::XmlNode element;
  config::XmlNode list;
};

Fixture& TheFixture() {
  static Fixture fixture = [] {
    Fixture f;
    f.document = config::ParseXmlText(
        L"<Устройства><Устройство Имя=\"Склад 1\" Код=\"7\"/><Устройство Имя=\"Склад 2\"/>"
        L"</Устройства>");
    f.list = config::SelectNodes(f.document, L"/Устройства/Устройство");
    f.element = f.list.GetObject(L"item", {win::ArgInt(0)});
    return f;
  }();
  return fixture;
}

// One bare Invoke with the arguments already in place; the result is freed.
void BareInvoke(IDispatch* object, DISPID id, WORD flags, VARIANT* args, UINT count) {
  DISPPARAMS params = {args, nullptr, count, 0};
  VARIANT result;
  VariantInit(&result);
  object->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &result, nullptr, nullptr);
  VariantClear(&result);
}

double NsPerCall(double seconds) { return seconds * 1e9 / kCalls; }

const bool getattribute_registered = bench::Register({
    "dispatch: getAttribute of an element, text result",
    "ns a call",
    [] {
      Fixture& f = TheFixture();
      double start = bench::Now();
      for (int i = 0; i < kCalls; ++i) config::GetAttributeByName(f.element, L"Имя", L"");
      return NsPerCall(bench::Now() - start);
    },
    [] {
      Fixture& f = TheFixture();
      DISPID id = f.element.IdOf(L"getAttribute");
      win::ScopedBstr name(L"Имя");
      VARIANT arg = win::ArgText(name.Get());
      double start = bench::Now();
      for (int i = 0; i < kCalls; ++i) BareInvoke(f.element.Get(), id, DISPATCH_METHOD, &arg, 1);
      return NsPerCall(bench::Now() - start);
    },
    9,
});

const bool item_registered = bench::Register({
    "dispatch: item of a node list, object result",
    "ns a call",
    [] {
      Fixture& f = TheFixture();
      double start = bench::Now();
      for (int i = 0; i < kCalls; ++i) f.list.GetObject(L"item", {win::ArgInt(i & 1)});
      return NsPerCall(bench::Now() - start);
    },
    [] {
      Fixture& f = TheFixture();
      DISPID id = f.list.IdOf(L"item");
      double start = bench::Now();
      for (int i = 0; i < kCalls; ++i) {
        VARIANT arg = win::ArgInt(i & 1);
        BareInvoke(f.list.Get(), id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, &arg, 1);
      }
      return NsPerCall(bench::Now() - start);
    },
    9,
});

}  // namespace
