// SPDX-License-Identifier: MIT
#include "modeline.h"

#include <array>
#include <vector>

#include "notation_text.h"
#include "number_format.h"

namespace {

// X keeps a mode's numbers in an int.
constexpr uint64_t kLargestPosition = 0x7FFFFFFF;
// Clocks past a terahertz are no display's.
constexpr uint64_t kLargestMegahertz = 1000000;
// Six decimals of a megahertz reach down to one hertz, the unit of clock_hz, so a clock is held as
// a whole number and never passes through floating point.
constexpr int kClockDecimals = 6;

// A piece of one line. The text is a view into the caller's input and must not outlive it;
// ReadWords copies the name for that reason. The quoted mark survives the loss of the quotes, so
// that "173.00" in quotes can be a name and never a clock.
struct Word {
  std::string_view text;
  bool quoted;
};

// Cuts a line into blank-separated words; a quoted name is one word, and
// "#" outside quotes starts a comment.
bool SplitLine(std::string_view line, std::vector<Word>& words, std::string& error) {
  size_t i = 0;
  while (i < line.size()) {
    const char c = line[i];
    if (IsNotationBlank(c)) {
      ++i;
    } else if (c == '#') {
      break;
    } else if (c == '"') {
      // The next quote ends the name whatever stands before it: there is no escape, so a name
      // cannot hold a double quote, and CheckWritable refuses such a name on the way out. The
      // search stays within this one line.
      const size_t close = line.find('"', i + 1);
      if (close == std::string_view::npos) {
        error = "the quote that opens the name is not closed";
        return false;
      }
      // The quotes are cut off. An empty pair still gives a word, with empty text, so that it
      // takes the name's place on the line.
      words.push_back({line.substr(i + 1, close - i - 1), true});
      i = close + 1;
    } else {
      size_t end = i;
      // A plain word also ends at a quote or "#" with no blank before it: 1120#note gives the word
      // 1120 and then a comment. The first character is neither, so the word has at least one
      // character and the outer loop moves on.
      while (end < line.size() && !IsNotationBlank(line[end]) && line[end] != '"' &&
             line[end] != '#') {
        ++end;
      }
      words.push_back({line.substr(i, end - i), false});
      i = end;
    }
  }
  return true;
}

// Folds only the letters A to Z, whatever the locale; other bytes must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// "173", "173.00", "25.175": MHz with at most six decimals that count
// (zeros may follow them).
bool ReadMegahertz(std::string_view word, int64_t& hz) {
  // Without a dot the position is npos, and substr(0, npos) is the whole word. With one, digits
  // must stand before it: ".5" leaves an empty whole part, which ReadBoundedNumber refuses.
  const size_t dot = word.find('.');
  uint64_t whole = 0;
  if (!ReadBoundedNumber(word.substr(0, dot), kLargestMegahertz, false, whole)) return false;
  int64_t fraction = 0;
  if (dot != std::string_view::npos) {
    const std::string_view decimals = word.substr(dot + 1);
    // A dot needs a digit after it, so "173." is refused.
    if (decimals.empty()) return false;
    for (size_t i = 0; i < decimals.size(); ++i) {
      const char c = decimals[i];
      if (c < '0' || c > '9') return false;
      // From the seventh decimal on only zeros pass: 25.1750000 is read, while 25.1750001 would
      // lose a part of a hertz and is refused.
      if (i >= kClockDecimals && c != '0') return false;
    }
    // Runs six times however many decimals there are, taking 0 for the absent ones: "175" becomes
    // 175000 and "05" becomes 050000.
    for (int i = 0; i < kClockDecimals; ++i) {
      const size_t at = static_cast<size_t>(i);
      fraction = fraction * 10 + (at < decimals.size() ? decimals[at] - '0' : 0);
    }
  }
  // 25.175 gives 25 * 1000000 + 175000 = 25175000 Hz. The bound on the whole part keeps this near
  // 10^12, far inside an int64_t.
  hz = static_cast<int64_t>(whole) * 1000000 + fraction;
  return true;
}

// Ties a position to the words that name it in a message, through a pointer to member, so that
// reading, checking and writing share one table.
struct PositionField {
  const char* what;
  int64_t Modeline::*field;
};

// The order is that of the numbers on the line, for ReadWords and WriteModeline alike.
// CheckWritable also counts on four entries for each direction, in the order display, sync start,
// sync end, total.
constexpr std::array<PositionField, 8> kPositions = {{
    {"the horizontal display size", &Modeline::hdisplay},
    {"the horizontal sync start", &Modeline::hsyncstart},
    {"the horizontal sync end", &Modeline::hsyncend},
    {"the horizontal total", &Modeline::htotal},
    {"the vertical display size", &Modeline::vdisplay},
    {"the vertical sync start", &Modeline::vsyncstart},
    {"the vertical sync end", &Modeline::vsyncend},
    {"the vertical total", &Modeline::vtotal},
}};

// A polarity flag, its polarity and the field it sets.
struct PolarityFlag {
  const char* word;
  SyncPolarity Modeline::*field;
  SyncPolarity polarity;
};

constexpr std::array<PolarityFlag, 6> kPolarityFlags = {{
    {"+HSync", &Modeline::hsync, SyncPolarity::kPositive},
    {"-HSync", &Modeline::hsync, SyncPolarity::kNegative},
    {"+VSync", &Modeline::vsync, SyncPolarity::kPositive},
    {"-VSync", &Modeline::vsync, SyncPolarity::kNegative},
    {"+CSync", &Modeline::csync, SyncPolarity::kPositive},
    {"-CSync", &Modeline::csync, SyncPolarity::kNegative},
}};

struct SwitchFlag {
  const char* word;
  bool Modeline::*field;
};

constexpr std::array<SwitchFlag, 3> kSwitchFlags = {{
    {"Interlace", &Modeline::interlace},
    {"DoubleScan", &Modeline::doublescan},
    {"Composite", &Modeline::composite},
}};

// A flag whose number is the word after it, so ReadFlags consumes two words for it.
struct CountFlag {
  const char* word;
  int64_t Modeline::*field;
};

constexpr std::array<CountFlag, 2> kCountFlags = {{
    {"HSkew", &Modeline::hskew},
    {"VScan", &Modeline::vscan},
}};

// Reads the flags from words[at] on.
bool ReadFlags(const std::vector<Word>& words, size_t at, Modeline& m, std::string& error) {
  while (at < words.size()) {
    const std::string_view word = words[at].text;
    // Quotes belong to the name alone, so a quoted "Interlace" is refused here before it could
    // match a table.
    if (words[at].quoted) {
      error = QuoteWord(word) + " is no modeline flag";
      return false;
    }
    bool known = false;
    for (const PolarityFlag& flag : kPolarityFlags) {
      if (!EqualsIgnoringCase(word, flag.word)) continue;
      SyncPolarity& polarity = m.*flag.field;
      // The same polarity may be repeated, but +HSync followed by -HSync is an error, since
      // neither can be preferred.
      if (polarity != SyncPolarity::kNotGiven && polarity != flag.polarity) {
        error = QuoteWord(word) + " contradicts the polarity given before it";
        return false;
      }
      polarity = flag.polarity;
      known = true;
    }
    for (const SwitchFlag& flag : kSwitchFlags) {
      if (EqualsIgnoringCase(word, flag.word)) m.*flag.field = known = true;
    }
    for (const CountFlag& flag : kCountFlags) {
      if (!EqualsIgnoringCase(word, flag.word)) continue;
      uint64_t count = 0;
      // The bound is tested first, because the flag may be the last word of the line.
      if (at + 1 >= words.size() ||
          !ReadBoundedNumber(words[at + 1].text, kLargestPosition, false, count)) {
        error = std::string(flag.word) + " has no whole number after it";
        return false;
      }
      m.*flag.field = static_cast<int64_t>(count);
      // Steps over the number; the increment at the end of the loop steps over the flag. The
      // variable word still views the flag, so the rest of this table is not compared with the
      // number. A repeated count flag overwrites the earlier number.
      ++at;
      known = true;
    }
    if (!known) {
      error = QuoteWord(word) + " is no modeline flag";
      return false;
    }
    ++at;
  }
  return true;
}

// Walks the words once with the index at: optional keyword, optional name, clock, eight positions,
// then flags. A failure can leave m half filled, which is why ReadModeline passes a local one.
bool ReadWords(const std::vector<Word>& words, Modeline& m, std::string& error) {
  size_t at = 0;
  if (at < words.size() && !words[at].quoted && EqualsIgnoringCase(words[at].text, "Modeline")) {
    ++at;
  }
  // Takes the result of the trial below and is then dropped; the clock proper is read into
  // m.clock_hz once the name is out of the way.
  int64_t clock = 0;
  // A name in quotes, or a first word that is no clock (xrandr --newmode
  // takes the name as its own argument, which the shell unquotes).
  if (at < words.size() && (words[at].quoted || !ReadMegahertz(words[at].text, clock))) {
    // A bare first word that reads as a clock is the clock and not a name: in "720 27.00 ...", 720
    // becomes the clock and 27.00 then fails as the horizontal display size.
    m.name = std::string(words[at].text);
    ++at;
  }
  if (at >= words.size()) {
    error = "the modeline has no clock";
    return false;
  }
  if (words[at].quoted || !ReadMegahertz(words[at].text, m.clock_hz)) {
    error = "the clock " + QuoteWord(words[at].text) + " is not a number of MHz";
    return false;
  }
  ++at;
  for (const PositionField& position : kPositions) {
    if (at >= words.size()) {
      error = std::string("the modeline ends before ") + position.what;
      return false;
    }
    uint64_t value = 0;
    if (words[at].quoted || !ReadBoundedNumber(words[at].text, kLargestPosition, false, value)) {
      error =
          std::string(position.what) + " " + QuoteWord(words[at].text) + " is not a whole number";
      return false;
    }
    m.*position.field = static_cast<int64_t>(value);
    ++at;
  }
  return ReadFlags(words, at, m, error);
}

// For a clock that is not negative, which CheckWritable ensures. 25175000 Hz splits into 25 and
// 175000; the zeros at the end go, down to two decimals at the least, and 25.175 is written.
void AppendMegahertz(std::string& out, int64_t hz) {
  AppendDecimal(out, hz / 1000000);
  std::string decimals;
  AppendDecimal(decimals, hz % 1000000, kClockDecimals);
  while (decimals.size() > 2 && decimals.back() == '0') decimals.pop_back();
  out += '.';
  out += decimals;
}

bool CheckWritable(const Modeline& m, std::string& why) {
  if (m.name.empty()) {
    why = "a modeline needs a name";
    return false;
  }
  for (const char c : m.name) {
    // The cast matters where char is signed: a byte of a UTF-8 name would be negative there,
    // compare below 0x20 and be refused.
    if (c == '"' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
      why = "the name " + QuoteWord(m.name) + " cannot stand in quotes";
      return false;
    }
  }
  if (m.clock_hz <= 0) {
    why = m.clock_hz == 0 ? "the clock is 0" : "the clock is negative";
    return false;
  }
  if (m.clock_hz > static_cast<int64_t>(kLargestMegahertz) * 1000000) {
    why = "the clock is past a terahertz";
    return false;
  }
  for (const PositionField& position : kPositions) {
    if (m.*position.field < 0 || m.*position.field > static_cast<int64_t>(kLargestPosition)) {
      why = std::string(position.what) + " is negative or past 2147483647";
      return false;
    }
  }
  // Each direction: display > 0, display <= sync start < sync end <= total.
  for (size_t axis = 0; axis < 2; ++axis) {
    // Entries 0 to 3 are horizontal and 4 to 7 vertical, so p[0] to p[3] are display, sync start,
    // sync end and total of one direction.
    const PositionField* p = &kPositions[axis * 4];
    const int64_t display = m.*p[0].field, start = m.*p[1].field, end = m.*p[2].field,
                  total = m.*p[3].field;
    const char* what = axis == 0 ? "horizontal" : "vertical";
    if (display == 0) {
      why = std::string("the ") + what + " display size is 0";
      return false;
    }
    // Porches of no length pass, a sync of no length does not: 1920 1920 1964 1964 is in order,
    // 1920 2008 2008 2200 is not.
    if (start < display || end <= start || total < end) {
      why = std::string("the ") + what +
            " positions are out of order (display <= sync start < sync end <= total)";
      return false;
    }
  }
  // -1 stands for "not given" and is left out of the line.
  if (m.hskew < -1 || m.vscan < -1) {
    why = "HSkew and VScan cannot be negative";
    return false;
  }
  return true;
}

void AppendPolarity(std::string& out, SyncPolarity polarity, const char* name) {
  if (polarity == SyncPolarity::kNotGiven) return;
  out += polarity == SyncPolarity::kPositive ? " +" : " -";
  out += name;
}

}  // namespace

// Fills a local Modeline and moves it out only after the last line has been seen, so the caller's
// object is untouched on every failure.
bool ReadModeline(std::string_view text, Modeline& modeline, std::string& error) {
  Modeline m;
  bool found = false;
  int64_t lineNumber = 0;
  size_t start = 0;
  // The bound is inclusive so that empty text and the empty piece after a final line feed are
  // still cut as lines; substr allows a start equal to the size. The last line sets start to size
  // + 1, which ends the loop.
  while (start <= text.size()) {
    ++lineNumber;
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::vector<Word> words;
    if (!SplitLine(text.substr(start, end - start), words, error)) return false;
    if (!words.empty()) {
      // The walk goes on after the first modeline, so a fault in a later line, even an unclosed
      // quote, still refuses the text.
      if (found) {
        error = "line ";
        AppendDecimal(error, lineNumber);
        error += ": a second modeline; the text holds one";
        return false;
      }
      if (!ReadWords(words, m, error)) return false;
      found = true;
    }
    start = end + 1;
  }
  if (!found) {
    error = "the text holds no modeline";
    return false;
  }
  modeline = std::move(m);
  return true;
}

bool WriteModeline(const Modeline& m, std::string& out, std::string& why) {
  // Every check comes before the first append, which keeps out unchanged on failure.
  if (!CheckWritable(m, why)) return false;
  out += "Modeline \"";
  out += m.name;
  out += "\" ";
  AppendMegahertz(out, m.clock_hz);
  for (const PositionField& position : kPositions) {
    out += ' ';
    AppendDecimal(out, m.*position.field);
  }
  AppendPolarity(out, m.hsync, "HSync");
  AppendPolarity(out, m.vsync, "VSync");
  if (m.interlace) out += " Interlace";
  if (m.doublescan) out += " DoubleScan";
  if (m.composite) out += " Composite";
  AppendPolarity(out, m.csync, "CSync");
  // A given 0 is written and only -1 is left out, so that reading the line back gives the same
  // value.
  if (m.hskew >= 0) {
    out += " HSkew ";
    AppendDecimal(out, m.hskew);
  }
  if (m.vscan >= 0) {
    out += " VScan ";
    AppendDecimal(out, m.vscan);
  }
  out += '\n';
  return true;
}
