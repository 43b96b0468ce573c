// Goods rows and document records as they cross to and from the terminal: the conversions of a
// goods table's cells, of the texts a document record comes back with, and the text file of
// collected documents.
#pragma once

#include <windows.h>
#include <oaidl.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/win/scoped_variant.h"

namespace termdt930 {

// One goods row of the host's table, its six cells converted.
struct GoodsRow {
  int32_t Kind = 0;
  std::wstring Code;
  std::wstring Name;
  std::wstring Text;
  int64_t Price = 0;  // fixed point, four decimals (value x 10000)
  int32_t Flag = 0;
};

// One record read from a terminal document.
struct TOrderRecord {
  std::string ExtraText;  // stays empty
  std::string Code;       // 8-bit, as the terminal gave it
  int64_t Price = 0;      // fixed point, four decimals (value x 10000)
  double Quantity = 0;
};

inline constexpr int kGoodsCells = 6;

// Cells 0 and 5 to 32-bit integers, 1 to 3 to texts, 4 to the four-decimal fixed point. A cell
// that does not convert raises a plain (uncoded) error that names the row, the column and the
// cell's text: it is a fault of the host's data, not a result of the terminal.
GoodsRow ConvertGoodsRow(int32_t row, std::span<const win::ScopedVariant> cells);

// The price as the terminal takes it: the module's general number form ("12,5", "100") with
// the decimal comma turned into a point.
std::string PriceText(int64_t price);

// A record from the terminal's 8-bit texts: the price and the quantity read with "." as the
// decimal separator, the price rounded to four decimals (ties to even). A text that is no
// number raises a plain error naming the document, the record (from 0) and the text.
TOrderRecord ConvertOrderRecord(const std::string& document, int32_t index, const char* code,
                                const char* price, const char* quantity);

// The text file of collected documents: the moment (dd.MM.yyyy hh:mm:ss, the time left out at
// exact midnight), then "<i>)\t<code>\t<quantity>" per record with the decimal comma, every
// line ended by CR LF; 8-bit, no byte-order mark.
std::string DocumentsFileText(double moment, const std::vector<TOrderRecord>& records);

}  // namespace termdt930
