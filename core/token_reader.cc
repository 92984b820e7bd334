// SPDX-License-Identifier: MIT
#include "token_reader.h"

#include <array>
#include <string>

#include "console.h"

int32_t g_lineNumber = 1;

namespace {

enum CharClass : unsigned char { kWord, kWhitespace, kMark };

constexpr std::array<CharClass, 256> MakeCharClasses() {
  std::array<CharClass, 256> classes{};
  for (char c : std::string_view(" \t\r\n")) classes[static_cast<unsigned char>(c)] = kWhitespace;
  for (char c : std::string_view("()|")) classes[static_cast<unsigned char>(c)] = kMark;
  return classes;
}

constexpr std::array<CharClass, 256> kCharClasses = MakeCharClasses();

CharClass ClassOf(char c) { return kCharClasses[static_cast<unsigned char>(c)]; }

}  // namespace

bool IsDelimiter(char c) { return ClassOf(c) != kWord; }

namespace {

// The counter wraps instead of overflowing on absurdly long inputs.
void CountLineFeeds(uint32_t lineFeeds) {
  g_lineNumber = static_cast<int32_t>(static_cast<uint32_t>(g_lineNumber) + lineFeeds);
}

}  // namespace

void SkipText(TextBuffer& buffer, size_t length) {
  const std::string_view skipped = buffer.Rest().substr(0, length);
  uint32_t lineFeeds = 0;
  for (char c : skipped) lineFeeds += c == '\n';
  CountLineFeeds(lineFeeds);
  buffer.pos += skipped.size();
}

void PrintExpected(std::string_view expected, std::string_view read) {
  g_console += "Error on line ";
  g_console += std::to_string(g_lineNumber);
  g_console += " - Expected ";
  g_console += expected;
  g_console += "  Read ";
  g_console += read;
  g_console += '\n';
}

void PrintLineWarning(std::string_view message) {
  g_console += "Warning: line ";
  g_console += std::to_string(g_lineNumber);
  g_console += " - ";
  g_console += message;
}

bool ReadToken(TextBuffer& buffer, std::string_view& token, bool quiet) {
  const char* const begin = buffer.text.data();
  const char* const end = begin + buffer.text.size();
  const char* p = begin + buffer.pos;
  uint32_t lineFeeds = 0;
  while (p != end && ClassOf(*p) == kWhitespace) {
    lineFeeds += *p == '\n';
    ++p;
  }
  CountLineFeeds(lineFeeds);
  if (p == end) {
    // The skipped whitespace stays unread although its line feeds counted.
    if (!quiet) {
      g_console += "Invalid File! - File ended abruptly on line ";
      g_console += std::to_string(g_lineNumber);
      g_console += '\n';
    }
    return false;
  }
  const char* tokenEnd = p + 1;
  if (ClassOf(*p) != kMark) {
    while (tokenEnd != end && ClassOf(*tokenEnd) == kWord) ++tokenEnd;
  }
  token = std::string_view(p, static_cast<size_t>(tokenEnd - p));
  buffer.pos = static_cast<size_t>(tokenEnd - begin);
  return true;
}
