// The platform wrappers keep ownership straight.
#include <gtest/gtest.h>

#include "framework/services/exceptions.h"
#include "framework/win/com_ptr.h"
#include "framework/win/message_window.h"
#include "framework/win/module.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/scoped_device_info.h"
#include "framework/win/scoped_handle.h"
#include "framework/win/scoped_variant.h"
#include "framework/win/text.h"

// Release hands the raw BSTR out and leaves the wrapper null, and Adopt takes it back so it is
// owned once again; Length counts wide characters, eight for this word.
TEST(ScopedBstr, ReleaseGivesUpOwnership) {
  win::ScopedBstr b(L"Значение");
  EXPECT_EQ(b.Length(), 8u);
  BSTR raw = b.Release();
  EXPECT_EQ(b.Get(), nullptr);
  win::ScopedBstr again = win::ScopedBstr::Adopt(raw);
  EXPECT_EQ(again.Text(), L"Значение");
}

// CopyOf must give the copy its own BSTR, so the two pointers differ while the text stays equal.
TEST(ScopedVariant, CopyOfIsDeep) {
  win::ScopedVariant a = win::ScopedVariant::FromText(L"abc");
  win::ScopedVariant b = win::ScopedVariant::CopyOf(a.Get());
  EXPECT_NE(a.Get().bstrVal, b.Get().bstrVal);
  EXPECT_STREQ(b.Get().bstrVal, L"abc");
}

// Every shape in which a caller may hand over an object, and the shapes that hold none.
TEST(ScopedVariant, ObjectOfReadsEachShapeWithoutAReference) {
  win::ScopedVariant text = win::ScopedVariant::FromText(L"x");
  // The text's BSTR pointer serves only as a distinct non-null address that ObjectOf should
  // return, not call through.
  IUnknown* object = reinterpret_cast<IUnknown*>(text.Get().bstrVal);  // never called
  IUnknown* none = nullptr;
  // byref, punkVal and pdispVal share storage in the VARIANT union, so this one helper builds both
  // by-value and by-reference shapes.
  auto make = [](VARTYPE type, void* pointer) {
    VARIANT v;
    VariantInit(&v);
    v.vt = type;
    v.byref = pointer;
    return v;
  };
  // The by-reference cases point at held, so ObjectOf has to dereference once to reach object.
  IUnknown* held = object;
  VARIANT by_value = make(VT_UNKNOWN, object);
  VARIANT referenced = make(VT_DISPATCH | VT_BYREF, &held);
  // A second level of indirection: a variant reference to referenced, which itself references
  // held.
  VARIANT inside = make(VT_VARIANT | VT_BYREF, &referenced);
  struct {
    const char* what;
    VARIANT value;
    IUnknown* object;
  } const cases[] = {
      {"unknown", by_value, object},
      {"dispatch", make(VT_DISPATCH, object), object},
      {"dispatch by reference", referenced, object},
      {"unknown by reference", make(VT_UNKNOWN | VT_BYREF, &held), object},
      {"inside a referenced variant", inside, object},
      {"reference to no object", make(VT_DISPATCH | VT_BYREF, &none), nullptr},
      {"reference without a target", make(VT_UNKNOWN | VT_BYREF, nullptr), nullptr},
      {"variant reference without a target", make(VT_VARIANT | VT_BYREF, nullptr), nullptr},
      {"text", text.Get(), nullptr},
  };
  for (const auto& c : cases) {
    // Labels any failure with the case's name.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(win::ObjectOf(c.value), c.object);
  }
  // Unwrapped follows a VT_VARIANT by-reference to the inner variant and returns any other variant
  // as itself.
  EXPECT_EQ(&win::Unwrapped(inside), &referenced);
  EXPECT_EQ(&win::Unwrapped(by_value), &by_value);
}

TEST(Text, AnsiRoundTripUnderRussianCodePage) {
  // The expected single byte holds only under code page 1251, so the page is checked first.
  EXPECT_EQ(GetACP(), 1251u) << "the suite runs under the Russian locale";
  std::string ansi = win::WideToAnsi(L"ч");
  ASSERT_EQ(ansi.size(), 1u);
  EXPECT_EQ(static_cast<unsigned char>(ansi[0]), 0xF7);
  EXPECT_EQ(win::AnsiToWide(ansi), L"ч");
}

// Two owners of one handle: the second close fails (ERROR_INVALID_HANDLE), and that failure
// must not replace the error that the caller is about to read.
TEST(ScopedHandle, ResetKeepsTheThreadsLastError) {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  ASSERT_NE(event, nullptr);
  win::ScopedHandle first(event);
  win::ScopedHandle second(event);
  // first closes the event; second still holds the closed value, so its own close fails.
  first.Reset();
  SetLastError(ERROR_FILE_NOT_FOUND);
  second.Reset();
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

TEST(ScopedDeviceInfoList, StartsEmptyAndHoldsACreatedList) {
  win::ScopedDeviceInfoList list;
  EXPECT_FALSE(list.IsValid());
  // With no class GUID and no parent window this creates an empty list; on failure the streamed
  // GetLastError explains why.
  list.Reset(SetupDiCreateDeviceInfoList(nullptr, nullptr));
  EXPECT_TRUE(list.IsValid()) << GetLastError();
}

namespace {

win::WindowClass test_window_class(L"WrappersTestWindow");

class ThrowingWindow : public win::MessageWindow {
 public:
  // Each instance creates its window in its constructor, so the handle exists before any
  // SendMessageW below.
  ThrowingWindow() { Create(test_window_class, WS_POPUP); }
  int failures = 0;

 protected:
  // WM_USER throws to reach the failure path, WM_USER + 1 returns 42 to show the message reached
  // this object, and everything else goes to the base.
  LRESULT Message(UINT message, WPARAM wparam, LPARAM lparam) override {
    if (message == WM_USER) throw services::Exception(L"сбой");
    if (message == WM_USER + 1) return 42;
    return win::MessageWindow::Message(message, wparam, lparam);
  }
  // Counts caught failures per window; the test expects SendMessageW to return 0 for the message
  // that threw.
  void OnException() noexcept override { ++failures; }
};

// GetClassInfoExW returns nonzero only while the class is registered in this module.
bool ClassRegistered() {
  WNDCLASSEXW info = {};
  info.cbSize = sizeof(info);
  return GetClassInfoExW(win::ThisModule(), test_window_class.Name(), &info) != 0;
}

}  // namespace

// The class lives exactly as long as its windows; a message reaches the object, and a
// failure inside it stops at the procedure's catch.
TEST(MessageWindow, BindsMessagesCatchesFailuresAndUnregistersWithTheLastWindow) {
  {
    ThrowingWindow first;
    {
      ThrowingWindow second;
      EXPECT_EQ(SendMessageW(second.Handle(), WM_USER + 1, 0, 0), 42);
      EXPECT_EQ(SendMessageW(second.Handle(), WM_USER, 0, 0), 0);
      EXPECT_EQ(second.failures, 1);
      EXPECT_EQ(first.failures, 0);
    }
    // second is gone but first still lives, so the class must stay registered.
    EXPECT_TRUE(ClassRegistered()) << "a window of the class is still alive";
    EXPECT_TRUE(IsWindow(first.Handle()));
  }
  // Both windows are destroyed, so the last one unregistered the class.
  EXPECT_FALSE(ClassRegistered());
}
