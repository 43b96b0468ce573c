// Display texts of values and the unsupported-type error.
#include <gtest/gtest.h>

#include "framework/automation/value_text.h"
#include "framework/services/exceptions.h"
#include "framework/win/scoped_variant.h"
#include "framework/win/text.h"
#include "params_host_layout.h"

using automation::ValueDisplayText;
using win::ScopedVariant;

// Each case goes through the same call, so plain and VT_BYREF variants must give the same text: 7
// is read through plVal, and a null IDispatch reached through ppdispVal shows the same word as a
// null object passed directly.
TEST(ValueDisplayText, TextOfEachKind) {
  LONG seven = 7;
  // These VARIANTs borrow locals by pointer and are never cleared, so they must stay in scope
  // until the loop below has run.
  VARIANT by_ref_int;
  by_ref_int.vt = VT_BYREF | VT_I4;
  by_ref_int.plVal = &seven;
  IDispatch* none = nullptr;
  VARIANT by_ref_object;
  by_ref_object.vt = VT_BYREF | VT_DISPATCH;
  by_ref_object.ppdispVal = &none;
  VARIANT null_value;
  null_value.vt = VT_NULL;
  params_test::HostString host_text("abc", -1);
  ScopedVariant text = ScopedVariant::FromText(L"абв");
  // The module's own formats: a date whose hour keeps its leading zero (the system's Russian
  // long time on Windows drops it), a Boolean as the word every language reads.
  SYSTEMTIME st{2026, 3, 0, 5, 9, 5, 3, 0};
  VARIANT date;
  date.vt = VT_DATE;
  // The SYSTEMTIME fields run year, month, day of week, day, hour, minute, second, milliseconds,
  // so this is 5 March 2026 at 09:05:03, expected back as "05.03.2026 09:05:03".
  SystemTimeToVariantTime(&st, &date.date);
  struct Case {
    const char* what;
    VARIANT value;
    const wchar_t* expected;
  } cases[] = {
      {"integer", params_test::Int(42), L"42"},
      {"float", ScopedVariant::FromDouble(2.5).Get(), L"2,5"},
      {"text", text.Get(), L"абв"},
      {"integer by reference", by_ref_int, L"7"},
      {"object", ScopedVariant::FromDispatch(nullptr).Get(), L"Объект"},
      {"object by reference", by_ref_object, L"Объект"},
      {"null", null_value, L"Неопределено"},
      {"host 8-bit text", host_text.AsVariant(), L"abc"},
      {"date", date, L"05.03.2026 09:05:03"},
      {"boolean", ScopedVariant::FromBool(true).Get(), L"True"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ValueDisplayText(c.value), c.expected);
  }
}

// The suite name marks the run under the English locale; the expected comma shows that the number
// text does not follow the user's locale.
TEST(ValueDisplayTextEnglish, NumbersKeepTheModuleFormat) {
  EXPECT_EQ(ValueDisplayText(ScopedVariant::FromDouble(2.5).Get()), L"2,5");
}

// The message is three CRLF-joined lines: a fixed sentence, the raw vt number (1 for VT_NULL, 9
// for VT_DISPATCH), then the display text from ValueDisplayText in parentheses.
TEST(RaiseUnsupportedType, NamesTheTypeCodeAndTheDisplayText) {
  VARIANT null_value;
  null_value.vt = VT_NULL;
  struct Case {
    VARIANT value;
    const wchar_t* message;
  } cases[] = {
      {null_value, L"Неподдерживаемый тип данных.\r\nТип данных=1\r\nПредставление: (Неопределено)"},
      {ScopedVariant::FromDispatch(nullptr).Get(),
       L"Неподдерживаемый тип данных.\r\nТип данных=9\r\nПредставление: (Объект)"},
  };
  for (const Case& c : cases) {
    try {
      automation::RaiseUnsupportedType(c.value);
    } catch (const services::ECodedException& e) {
      ADD_FAILURE() << "the error must be plain, got code " << e.Code();
    } catch (const services::Exception& e) {
      EXPECT_EQ(e.Message(), c.message) << win::WideToUtf8(e.Message());
    }
  }
}
