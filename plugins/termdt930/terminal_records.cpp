// Converting goods cells and terminal texts under the module's formats, and the documents file.
#include "plugins/termdt930/terminal_records.h"

#include <cmath>

#include "framework/config/formats.h"
#include "framework/config/utilities.h"
#include "framework/services/exceptions.h"
#include "framework/win/scoped_bstr.h"
#include "framework/win/text.h"

namespace termdt930 {
namespace {

// What a cell holds, for the message of a failed conversion.
std::wstring CellText(const VARIANT& cell) {
  std::wstring text;
  if (config::ValueToText(cell, text)) return L"\"" + text + L"\"";
  return L"значение типа " + std::to_wstring(config::PlainVarType(cell));
}

[[noreturn]] void RaiseCellError(int32_t row, int column, const VARIANT& cell,
                                 const wchar_t* expected) {
  services::RaisePlain(L"Таблица товаров, строка " + std::to_wstring(row) + L", колонка " +
                       std::to_wstring(column) + L": " + CellText(cell) + L" не является " +
                       expected);
}

win::ScopedVariant Converted(int32_t row, int column, const VARIANT& cell, VARTYPE type,
                             const wchar_t* expected) {
  win::ScopedVariant out;
  if (!config::ChangeType(*out.Ptr(), cell, type)) RaiseCellError(row, column, cell, expected);
  return out;
}

// Cells that already hold the wanted type are read as they are: converting a value to its own
// type gives the value back, and a goods table holds mostly such cells.
int32_t IntegerCell(int32_t row, int column, const VARIANT& cell) {
  if (cell.vt == VT_I4) return cell.lVal;
  return Converted(row, column, cell, VT_I4, L"целым числом").Get().lVal;
}

std::wstring TextCell(int32_t row, int column, const VARIANT& cell) {
  if (cell.vt == VT_BSTR) return win::BstrText(cell.bstrVal);
  win::ScopedVariant text = Converted(row, column, cell, VT_BSTR, L"строкой");
  return win::BstrText(text.Get().bstrVal);
}

// A terminal number: "." is the terminal's separator, "," the module's.
double TerminalNumber(const std::string& document, int32_t index, const wchar_t* what,
                      const char* text) {
  std::wstring wide = win::AnsiToWide(text);
  for (wchar_t& c : wide)
    if (c == L'.') c = L',';
  double value = 0;
  if (!config::TextToFloat(wide, value)) {
    services::RaisePlain(L"Документ \"" + win::AnsiToWide(document) + L"\", запись " +
                         std::to_wstring(index) + L": " + what + L" \"" + win::AnsiToWide(text) +
                         L"\" не является числом");
  }
  return value;
}

// The texts a terminal mostly sends, read without the platform's conversion (a text of its own
// and a locale-aware parse, two a record): a whole number of at most 15 digits is exact in a
// double, and a price of at most ten whole and four decimal digits is exact in the fixed
// point, which is what the conversion and the rounding to four decimals give for them. Any
// other text goes the general way.
constexpr size_t kMaxExactDigits = 15;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool WholeNumber(const char* text, double& value) {
  size_t length = 0;
  int64_t number = 0;
  for (; IsDigit(text[length]); ++length) {
    if (length == kMaxExactDigits) return false;
    number = number * 10 + (text[length] - '0');
  }
  if (length == 0 || text[length] != '\0') return false;
  value = static_cast<double>(number);
  return true;
}

bool SimplePrice(const char* text, int64_t& price) {
  constexpr size_t kWholeDigits = 10;
  constexpr size_t kDecimals = 4;
  const bool negative = *text == '-';
  if (negative) ++text;
  int64_t whole = 0;
  size_t length = 0;
  for (; IsDigit(text[length]); ++length) {
    if (length == kWholeDigits) return false;
    whole = whole * 10 + (text[length] - '0');
  }
  if (length == 0) return false;
  text += length;
  int64_t fraction = 0;
  size_t decimals = 0;
  if (*text == '.') {
    ++text;
    for (; IsDigit(text[decimals]); ++decimals) {
      if (decimals == kDecimals) return false;
      fraction = fraction * 10 + (text[decimals] - '0');
    }
    if (decimals == 0) return false;
    text += decimals;
  }
  if (*text != '\0') return false;
  for (size_t d = decimals; d < kDecimals; ++d) fraction *= 10;
  price = whole * 10000 + fraction;
  if (negative) price = -price;
  return true;
}

}  // namespace

GoodsRow ConvertGoodsRow(int32_t row, std::span<const win::ScopedVariant> cells) {
  GoodsRow goods;
  goods.Kind = IntegerCell(row, 0, cells[0].Get());
  goods.Code = TextCell(row, 1, cells[1].Get());
  goods.Name = TextCell(row, 2, cells[2].Get());
  goods.Text = TextCell(row, 3, cells[3].Get());
  goods.Price = Converted(row, 4, cells[4].Get(), VT_CY, L"числом").Get().cyVal.int64;
  goods.Flag = IntegerCell(row, 5, cells[5].Get());
  return goods;
}

std::string PriceText(int64_t price) {
  // Below 10^10 an amount has at most 14 significant digits, which the general number form
  // writes exactly: its digits come straight from the fixed-point value, with no trailing
  // zeros, as that form writes them. An upload makes one per record.
  constexpr int64_t kExactBelow = 100000000000000;  // 10^10 in ten-thousandths
  if (price > -kExactBelow && price < kExactBelow) {
    const uint64_t magnitude = static_cast<uint64_t>(price < 0 ? -price : price);
    std::string text = price < 0 ? "-" : "";
    text += std::to_string(magnitude / 10000);
    uint64_t fraction = magnitude % 10000;
    if (fraction != 0) {
      std::string digits = std::to_string(fraction + 10000).substr(1);  // four digits
      digits.erase(digits.find_last_not_of('0') + 1);
      text += '.';
      text += digits;
    }
    return text;
  }
  std::wstring text = config::FloatToText(static_cast<double>(price) / 10000.0);
  for (wchar_t& c : text)
    if (c == L',') c = L'.';
  return win::WideToAnsi(text);
}

TOrderRecord ConvertOrderRecord(const std::string& document, int32_t index, const char* code,
                                const char* price, const char* quantity) {
  TOrderRecord record;
  record.Code = code;
  // The default rounding mode rounds ties to even, as the fixed-point conversion does.
  if (!SimplePrice(price, record.Price)) {
    record.Price = static_cast<int64_t>(
        std::nearbyint(TerminalNumber(document, index, L"цена", price) * 10000.0));
  }
  if (!WholeNumber(quantity, record.Quantity))
    record.Quantity = TerminalNumber(document, index, L"количество", quantity);
  return record;
}

std::string DocumentsFileText(double moment, const std::vector<TOrderRecord>& records) {
  std::string text = win::WideToAnsi(config::DateTimeToText(moment)) + "\r\n";
  for (size_t i = 0; i < records.size(); ++i) {
    text += std::to_string(i) + ")\t" + records[i].Code + "\t" +
            win::WideToAnsi(config::FloatToText(records[i].Quantity)) + "\r\n";
  }
  return text;
}

}  // namespace termdt930
