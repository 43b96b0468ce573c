// The conversions between the host's goods cells, the terminal's texts and the documents file.
#include "plugins/termdt930/terminal_records.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "framework/config/formats.h"
#include "framework/errors/exceptions.h"
#include "framework/win/text.h"

namespace {

using termdt930::TOrderRecord;

// The message of the plain error the call raised, or "<no error>".
template <typename Call>
std::wstring RaisedMessage(Call call) {
  try {
    call();
  } catch (const errors::ECodedException& e) {
    return L"<coded " + std::to_wstring(e.Code()) + L"> " + e.Message();
  } catch (const errors::Exception& e) {
    return e.Message();
  }
  return L"<no error>";
}

double Moment(WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
  SYSTEMTIME st = {year, month, 0, day, hour, minute, second, 0};
  double moment = 0;
  SystemTimeToVariantTime(&st, &moment);
  return moment;
}

TEST(TerminalRecords, PriceTextUsesAPointAndNoNeedlessDigits) {
  const struct {
    int64_t price;
    const char* text;
  } cases[] = {{125000, "12.5"},
               {1000000, "100"},
               {899000, "89.9"},
               {1, "0.0001"},
               {12345678901, "1234567.8901"},
               {-25000, "-2.5"}};
  for (const auto& c : cases) EXPECT_EQ(termdt930::PriceText(c.price), c.text) << c.price;
}

// The digits written straight from the fixed-point amount are those the module's general
// number conversion writes for the same amount, over the whole range where they are used and
// past its edges.
TEST(TerminalRecords, PriceTextMatchesTheNumberConversion) {
  std::vector<int64_t> prices = {0,           1,           -1,          9999,          10000,
                                 10001,       99999999,    -100000000,  99999999999999,
                                 -99999999999999, 100000000000000, 123456789012345678};
  for (int64_t p = 7; p < 99999999999999; p = p * 13 + 11) {
    prices.push_back(p);
    prices.push_back(-p);
  }
  for (int64_t price : prices) {
    std::wstring expected = config::FloatToText(static_cast<double>(price) / 10000.0);
    for (wchar_t& c : expected)
      if (c == L',') c = L'.';
    EXPECT_EQ(termdt930::PriceText(price), win::WideToAnsi(expected)) << price;
  }
}

TEST(TerminalRecords, GoodsCellsConvertOrNameTheirRowColumnAndText) {
  std::array<win::ScopedVariant, termdt930::kGoodsCells> cells = {
      win::ScopedVariant::FromText(L"1"),    win::ScopedVariant::FromText(L"4600000000017"),
      win::ScopedVariant::FromText(L"Сыр"),  win::ScopedVariant::FromInt(7),
      win::ScopedVariant::FromText(L"12,5"), win::ScopedVariant::FromDouble(2.0)};
  const termdt930::GoodsRow row = termdt930::ConvertGoodsRow(3, cells);
  EXPECT_EQ(row.Kind, 1);
  EXPECT_EQ(row.Code, L"4600000000017");
  EXPECT_EQ(row.Name, L"Сыр");
  EXPECT_EQ(row.Text, L"7");
  EXPECT_EQ(row.Price, 125000);
  EXPECT_EQ(row.Flag, 2);

  cells[4] = win::ScopedVariant::FromText(L"12.5");  // the module reads a decimal comma only
  EXPECT_EQ(RaisedMessage([&] { termdt930::ConvertGoodsRow(3, cells); }),
            L"Таблица товаров, строка 3, колонка 4: \"12.5\" не является числом");
  cells[4] = win::ScopedVariant::FromInt(1);
  cells[0] = win::ScopedVariant::FromText(L"один");
  EXPECT_EQ(RaisedMessage([&] { termdt930::ConvertGoodsRow(0, cells); }),
            L"Таблица товаров, строка 0, колонка 0: \"один\" не является целым числом");
}

TEST(TerminalRecords, RecordTextsReadWithAPoint) {
  const TOrderRecord record =
      termdt930::ConvertOrderRecord("Приход", 0, "4600000000017", "12.50", "2.5");
  EXPECT_EQ(record.Code, "4600000000017");
  EXPECT_EQ(record.Price, 125000);
  EXPECT_EQ(record.Quantity, 2.5);
  EXPECT_EQ(termdt930::ConvertOrderRecord("П", 0, "1", "0.12345", "1").Price, 1234)
      << "rounded to four decimals";
  const std::string document = win::WideToAnsi(L"Приход 2");
  const std::string quantity = win::WideToAnsi(L"2 шт");
  EXPECT_EQ(RaisedMessage(
                [&] { termdt930::ConvertOrderRecord(document, 4, "1", "1", quantity.c_str()); }),
            L"Документ \"Приход 2\", запись 4: количество \"2 шт\" не является числом");
}

// Plain digits are read without the platform's conversion; they must read exactly as it reads
// them (the comma form under the module's formats), at the edges of that shortcut and past them.
TEST(TerminalRecords, RecordNumbersReadAsTheModulesConversionReadsThem) {
  const char* const prices[] = {
      "0",      "12.50",         "-3.5", "9999999999.9999",   "0.0001", "007.1",
      "1.2345", "12345678901.5", "1.",   "99999999999.99999", ".5",     "-0"};
  for (const char* price : prices) {
    SCOPED_TRACE(price);
    std::wstring comma = win::AnsiToWide(price);
    for (wchar_t& c : comma)
      if (c == L'.') c = L',';
    double expected = 0;
    ASSERT_TRUE(config::TextToFloat(comma, expected));
    EXPECT_EQ(termdt930::ConvertOrderRecord("П", 0, "1", price, "1").Price,
              static_cast<int64_t>(std::nearbyint(expected * 10000.0)));
  }
  const char* const quantities[] = {"1",   "7", "000", "123456789012345", "1234567890123456",
                                    "2.5", "-4"};
  for (const char* quantity : quantities) {
    SCOPED_TRACE(quantity);
    std::wstring comma = win::AnsiToWide(quantity);
    for (wchar_t& c : comma)
      if (c == L'.') c = L',';
    double expected = 0;
    ASSERT_TRUE(config::TextToFloat(comma, expected));
    EXPECT_EQ(termdt930::ConvertOrderRecord("П", 0, "1", "1", quantity).Quantity, expected);
  }
}

TEST(TerminalRecords, DocumentsFileIsTheMomentThenOneLinePerRecord) {
  std::vector<TOrderRecord> records(2);
  records[0].Code = "4600000000017";
  records[0].Quantity = 2.5;
  records[1].Code = win::WideToAnsi(L"Код");
  records[1].Quantity = 100;
  EXPECT_EQ(termdt930::DocumentsFileText(Moment(2026, 1, 15, 10, 42, 7), records),
            "15.01.2026 10:42:07\r\n0)\t4600000000017\t2,5\r\n1)\t" + win::WideToAnsi(L"Код") +
                "\t100\r\n");
  // At exact midnight the time is left out; without records only the moment's line is left.
  EXPECT_EQ(termdt930::DocumentsFileText(Moment(2026, 1, 15, 0, 0, 0), {}), "15.01.2026\r\n");
}

}  // namespace
