// Dispatch identifiers are looked up once per kind of object and never shared across kinds.
#include <gtest/gtest.h>

#include <ole2.h>

#include "framework/win/com_ptr.h"
#include "framework/win/dispatch.h"

namespace {

// A dispatch object that answers one member name with an identifier of its own choosing and
// counts how often it was asked. `type_info` (not owned) is what it describes itself by.
class Answering : public IDispatch {
 public:
  Answering(DISPID id, ITypeInfo* type_info) : id_(id), type_info_(type_info) {}
  virtual ~Answering() = default;

  HRESULT __stdcall QueryInterface(REFIID iid, void** out) override {
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG __stdcall AddRef() override { return ++refs_; }
  ULONG __stdcall Release() override { return --refs_; }
  HRESULT __stdcall GetTypeInfoCount(UINT* count) override {
    *count = type_info_ ? 1 : 0;
    return S_OK;
  }
  HRESULT __stdcall GetTypeInfo(UINT, LCID, ITypeInfo** out) override {
    *out = type_info_;
    if (!type_info_) return E_NOTIMPL;
    type_info_->AddRef();
    return S_OK;
  }
  HRESULT __stdcall GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID, DISPID* ids) override {
    ++asked;
    if (std::wstring(names[0]) != L"Member") return DISP_E_UNKNOWNNAME;
    ids[0] = id_;
    return S_OK;
  }
  HRESULT __stdcall Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                           UINT*) override {
    return S_OK;
  }

  int asked = 0;

 private:
  DISPID id_;
  ITypeInfo* type_info_;
  ULONG refs_ = 1;
};

// The same behaviour under another table of operations: another class.
class OtherClass final : public Answering {
 public:
  using Answering::Answering;
};

win::DispatchObject Wrap(IDispatch* object) {
  return win::DispatchObject(win::ComPtr<IDispatch>::AddRefOf(object));
}

win::ComPtr<ITypeInfo> SomeTypeInfo() {
  win::ComPtr<ITypeLib> library;
  EXPECT_EQ(LoadTypeLib(L"stdole2.tlb", library.Put()), S_OK);
  win::ComPtr<ITypeInfo> info;
  if (library) library->GetTypeInfo(0, info.Put());
  return info;
}

TEST(DispatchIds, SharedByOneKindOnlyAndKeptPerWrapperWithoutTypeInformation) {
  win::ComPtr<ITypeInfo> type = SomeTypeInfo();
  ASSERT_TRUE(type);
  Answering first(11, type.Get()), second(11, type.Get());
  OtherClass other(22, type.Get());
  Answering plain_a(33, nullptr), plain_b(44, nullptr);

  // One kind: the second object's wrapper asks nobody.
  EXPECT_EQ(Wrap(&first).IdOf(L"Member"), 11);
  EXPECT_EQ(Wrap(&first).IdOf(L"Member"), 11);
  EXPECT_EQ(Wrap(&second).IdOf(L"Member"), 11);
  EXPECT_EQ(first.asked + second.asked, 1);
  // Another class with the same type information has its own identifiers.
  EXPECT_EQ(Wrap(&other).IdOf(L"Member"), 22);
  EXPECT_EQ(other.asked, 1);
  // A name one kind does not know is asked again, and never taken from another kind.
  EXPECT_EQ(Wrap(&first).TryIdOf(L"Absent"), DISPID_UNKNOWN);
  // Without type information, every object answers for itself.
  EXPECT_EQ(Wrap(&plain_a).IdOf(L"Member"), 33);
  EXPECT_EQ(Wrap(&plain_b).IdOf(L"Member"), 44);
  win::DispatchObject kept = Wrap(&plain_a);
  kept.IdOf(L"Member");
  kept.IdOf(L"Member");
  EXPECT_EQ(plain_a.asked, 2) << "one question per wrapper";
}

}  // namespace
