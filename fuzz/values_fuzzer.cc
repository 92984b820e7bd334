// SPDX-License-Identifier: MIT
// Reads arbitrary bytes as tokens and values: every token lies inside the
// text and is a single mark or a run of word bytes, the line counter follows
// the line feeds read, and OR-lists end at ")" or at the end of the text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console.h"
#include "fuzz_support.h"
#include "symbol_table.h"
#include "token_reader.h"
#include "value_parser.h"

namespace {

// Line ends in text[from, to): a line feed, a carriage return, and CR LF
// as one.
int32_t LineEnds(std::string_view text, size_t from, size_t to) {
  int32_t ends = 0;
  for (size_t i = from; i < to; ++i) {
    if (text[i] == '\r' || (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))) ++ends;
  }
  return ends;
}

bool IsWellFormed(std::string_view token) {
  if (token.empty()) return false;
  if (token.size() == 1) return true;
  return std::none_of(token.begin(), token.end(), IsDelimiter);
}

// Plain decimal and hexadecimal numbers that fit have their exact value.
void CheckNumber(std::string_view token) {
  const bool hex = token.size() > 2 && token.size() <= 10 && token[0] == '0' &&
                   (token[1] == 'x' || token[1] == 'X') &&
                   std::all_of(token.begin() + 2, token.end(), [](char c) {
                     return std::isxdigit(static_cast<unsigned char>(c));
                   });
  if (hex) {
    Check(ParseValue(token) == std::stoul(std::string(token.substr(2)), nullptr, 16),
          "a hexadecimal number lost its value");
  }
  const std::string_view digits = token.substr(!token.empty() && token[0] == '-');
  const bool decimal = !digits.empty() && digits.size() <= 9 && digits[0] != '0' &&
                       std::all_of(digits.begin(), digits.end(),
                                   [](char c) { return c >= '0' && c <= '9'; });
  if (decimal) {
    Check(ParseValue(token) == static_cast<uint32_t>(std::stol(std::string(token))),
          "a decimal number lost its value");
  }
  // A clean number means exactly what the C library reads in it.
  if (IsCleanValue(token) && FindSymbol(token) < 0) {
    const std::string number(token);
    const bool isHex = number.size() > 2 && (number[1] == 'x' || number[1] == 'X');
    const uint32_t exact = isHex ? static_cast<uint32_t>(std::stoull(number, nullptr, 16))
                                 : static_cast<uint32_t>(std::stoll(number));
    Check(ParseValue(token) == exact, "a clean number is read as another value");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const ExactBytes bytes({reinterpret_cast<const char*>(data), size});
  // The reader takes the bytes up to the first zero byte as the text.
  const std::string_view text = bytes.view().substr(0, bytes.view().find('\0'));
  // The first byte's low bit chooses quiet reads, so both kinds are fuzzed.
  const bool quiet = size > 0 && (data[0] & 1) != 0;
  g_console.clear();
  g_lineNumber = 1;
  // A buffer of a few bytes, filled in pieces of fewer, refills on every
  // token; the third byte of the input chooses its size.
  StringSource source(bytes.view(), 3);
  TextBuffer buffer(source, size > 2 ? 1 + data[2] % 8 : 4);
  std::string_view token;
  // The line of text[buffer.Position()], kept up as the reads go on.
  int32_t line = 1;
  for (;;) {
    const size_t before = buffer.Position();
    const size_t printed = g_console.size();
    if (!buffer.ReadToken(token, quiet)) {
      Check(buffer.Position() == text.size(), "a failed read left text unread");
      Check(g_lineNumber == line + LineEnds(text, before, text.size()),
            "the end was reported on a wrong line");
      Check((g_console.size() == printed) == quiet, "a quiet read printed, or a loud one did not");
      break;
    }
    const size_t after = buffer.Position();
    Check(token.size() <= after - before &&
              token == text.substr(after - token.size(), token.size()),
          "a token is not the text just read");
    Check(IsWellFormed(token), "a token holds a delimiter");
    line += LineEnds(text, before, after);
    Check(g_lineNumber == line, "the line counter lost a line end");
    CheckNumber(token);
    uint32_t field = 0;
    if (!ReadFieldValue(buffer, token, field)) break;
    line += LineEnds(text, after, buffer.Position());
    Check(g_lineNumber == line, "an OR-list lost a line end");
  }
  return 0;
}
