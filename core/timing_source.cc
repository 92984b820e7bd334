// SPDX-License-Identifier: MIT
#include "timing_source.h"

#include <cctype>

#include "notation_timing.h"
#include "number_format.h"
#include "timing_formulas.h"

namespace {

// Turns one command-line word such as dmt:0x52 or cvt:1920x1080@60 into standard timings, or into
// text that says why it can't. MakeSourceTimings is the wide entry: it sends the modeline, edid,
// dt and hdmi notations to their readers, and hands every other word to MakeSourceTiming, which
// looks up the prefix, sets a Cursor after the colon and lets Make pick a table row or a formula.
// For edid and dt the caller first asks SourceFile for the file's name and then passes its content
// as `input`. Results are appended to `timings`, and remarks and refusals to `messages`.
struct SourceKind {
  std::string_view prefix;
  TimingOrigin origin;
};

// MakeSourceTiming compares the whole text before the first colon with these, so cvt-rb is not
// taken for cvt and the order of rows is free. The match is case-sensitive.
constexpr SourceKind kKinds[] = {
    {"dmt", TimingOrigin::kDmt},        {"vic", TimingOrigin::kCta},
    {"cvt", TimingOrigin::kCvt},        {"cvt-rb", TimingOrigin::kCvtRb},
    {"cvt-rb2", TimingOrigin::kCvtRb2}, {"cvt-rb2v", TimingOrigin::kCvtRb2Video},
    {"gtf", TimingOrigin::kGtf},
};

// The refusal for a word whose prefix is not in kKinds. The list is written by hand, so a new
// prefix has to be added here and in kTimingSourceHelp too.
constexpr std::string_view kForms =
    "not a timing source (dmt:0x52, dmt:1920x1080@60, vic:16, cvt:1920x1080@60, "
    "cvt-rb:..., cvt-rb2:..., cvt-rb2v:..., gtf:..., modeline:..., edid:FILE, dt:FILE "
    "or hdmi:...)";

constexpr uint32_t kMostSize = 65535;
constexpr uint32_t kLeastRate = 1000;    // mHz
constexpr uint32_t kMostRate = 1000000;  // mHz
// More digits than a size or rate has are read on as "too large", never
// into a word that would wrap.
constexpr uint64_t kTooLarge = uint64_t{1} << 40;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over the rest of the word.
struct Cursor {
  // The whole source, prefix included; `at` starts just after the colon. Digits cut from it are
  // views, so the source must outlive them.
  std::string_view text;
  size_t at = 0;
  bool AtEnd() const { return at == text.size(); }
  // Moves on only when `c` is next, so a false result leaves the cursor in place. That lets the
  // same call test for an optional mark, such as the i of an interlaced height.
  bool Take(char c) {
    if (AtEnd() || text[at] != c) return false;
    ++at;
    return true;
  }
};

// Reads decimal digits into `value`; false when there are none.
bool ReadDecimal(Cursor& c, uint64_t& value, std::string_view& digits) {
  const size_t from = c.at;
  value = 0;
  while (!c.AtEnd() && IsDigit(c.text[c.at])) {
    value = value * 10 + static_cast<uint64_t>(c.text[c.at] - '0');
    // Once capped, a value stays capped: the next digit makes it at least ten times 2^40, which
    // still fits in 64 bits and is cut back again. Callers refuse it by their range checks and
    // quote `digits`, which keeps what was typed.
    if (value > kTooLarge) value = kTooLarge;
    ++c.at;
  }
  digits = c.text.substr(from, c.at - from);
  return c.at > from;
}

struct SizeAndRate {
  uint32_t width;
  uint32_t height;
  bool interlaced;
  uint32_t rateMilliHz;
};

// Reads WxH@R or WxHi@R to the end of the word. Faults of form are reported before any range is
// checked, and `size` is complete only when this returns true.
bool ReadSizeAndRate(Cursor& c, SizeAndRate& size, std::string& why) {
  uint64_t width, height, whole;
  std::string_view widthText, heightText, wholeText;
  if (!ReadDecimal(c, width, widthText)) {
    why = "expected the width, a decimal number, after the colon";
    return false;
  }
  if (!c.Take('x')) {
    why = "expected x after the width " + std::string(widthText);
    return false;
  }
  if (!ReadDecimal(c, height, heightText)) {
    why = "expected the height after " + std::string(widthText) + "x";
    return false;
  }
  size.interlaced = c.Take('i');
  if (!c.Take('@')) {
    why = "expected @ and the rate after the height " + std::string(heightText) +
          (size.interlaced ? "i" : "");
    return false;
  }
  if (!ReadDecimal(c, whole, wholeText)) {
    why = "expected the rate in Hz after @";
    return false;
  }
  // The rate is kept in whole millihertz, so no floating point is involved: 59.94 becomes 59000 +
  // 9 * 100 + 4 * 10 = 59940. A capped `whole` times 1000 still fits in 64 bits.
  uint64_t milli = whole * 1000;
  size_t decimals = 0;
  // The cursor already stands past the whole digits, so their length is taken off to find where
  // the rate began, for the messages.
  const size_t rateFrom = c.at - wholeText.size();
  if (c.Take('.')) {
    // The scale runs 100, 10, 1 and then 0 by integer division, so at most three decimals are
    // read.
    for (uint64_t scale = 100; scale != 0 && !c.AtEnd() && IsDigit(c.text[c.at]); scale /= 10) {
      milli += static_cast<uint64_t>(c.text[c.at] - '0') * scale;
      ++decimals;
      ++c.at;
    }
    if (decimals == 0) {
      why = "expected the decimals of the rate after " + std::string(wholeText) + ".";
      return false;
    }
    // A fourth decimal is refused and not rounded. The remaining digits are skipped first so that
    // the message quotes the entire rate.
    if (!c.AtEnd() && IsDigit(c.text[c.at])) {
      while (!c.AtEnd() && IsDigit(c.text[c.at])) ++c.at;
      why = "the rate " + std::string(c.text.substr(rateFrom, c.at - rateFrom)) +
            " has more than three decimals";
      return false;
    }
  }
  const std::string rateText(c.text.substr(rateFrom, c.at - rateFrom));
  if (!c.AtEnd()) {
    why = "unexpected " + std::string(c.text.substr(c.at)) + " after the rate " + rateText;
    return false;
  }
  if (width == 0 || width > kMostSize) {
    why = "the width " + std::string(widthText) + " is not from 1 to 65535";
    return false;
  }
  if (height == 0 || height > kMostSize) {
    why = "the height " + std::string(heightText) + " is not from 1 to 65535";
    return false;
  }
  // Both ends are allowed: 1000 passes as 1000000 mHz, while 1000.001 gives 1000001 and is
  // refused.
  if (milli < kLeastRate || milli > kMostRate) {
    why = "the rate " + rateText + " Hz is not from 1 to 1000 Hz";
    return false;
  }
  // The casts lose nothing, because the checks above bound each value well below 32 bits.
  size.width = static_cast<uint32_t>(width);
  size.height = static_cast<uint32_t>(height);
  size.rateMilliHz = static_cast<uint32_t>(milli);
  return true;
}

// Names a row by its id alone; the other fields stay zero.
std::string DmtId(uint32_t id) {
  StandardTiming t{};
  t.origin = TimingOrigin::kDmt;
  t.id = id;
  return StandardName(t);
}

// dmt:0x52, either case.
bool MakeDmtById(Cursor& c, StandardTiming& timing, std::string& why) {
  const size_t from = c.at;
  uint64_t id = 0;
  while (!c.AtEnd() && std::isxdigit(static_cast<unsigned char>(c.text[c.at]))) {
    const char d = c.text[c.at];
    // Setting bit 0x20 turns an upper-case letter into its lower-case one, so A and a both give
    // 10. The loop condition has already ruled out anything but hexadecimal digits.
    const uint64_t digit =
        IsDigit(d) ? static_cast<uint64_t>(d - '0') : static_cast<uint64_t>((d | 0x20) - 'a' + 10);
    id = id * 16 + digit;
    if (id > kTooLarge) id = kTooLarge;
    ++c.at;
  }
  if (c.at == from) {
    why = "expected hexadecimal digits after 0x";
    return false;
  }
  if (!c.AtEnd()) {
    why = "unexpected " + std::string(c.text.substr(c.at)) + " after the id";
    return false;
  }
  // The range is checked before the cast, as a capped id of 2^40 would be cut to 0 and looked up
  // as that.
  const PublishedTiming* row = id <= 0xFF ? FindDmt(static_cast<uint32_t>(id)) : nullptr;
  if (row == nullptr) {
    why = "no DMT timing has the id 0x" + std::string(c.text.substr(from));
    return false;
  }
  timing = FromPublished(*row);
  return true;
}

// dmt:WxH@R: the row of that size, scan and rate column; of a timing and
// its reduced-blanking twin, the timing, and a remark names the twin.
bool MakeDmtBySize(std::string_view source, Cursor& c, StandardTiming& timing,
                   std::string& message) {
  SizeAndRate size;
  if (!ReadSizeAndRate(c, size, message)) return false;
  // `chosen` is the row to return, `twin` another row of the same size, scan and rate. `rates`
  // gathers the other rates of that size and scan, which only the refusal uses.
  const PublishedTiming* chosen = nullptr;
  const PublishedTiming* twin = nullptr;
  std::string rates;
  for (const PublishedTiming& row : DmtRows()) {
    if (row.hactive != size.width || row.vactive != size.height ||
        row.interlaced != size.interlaced) {
      continue;
    }
    // Rates must agree to the millihertz: a row listed at 60000 is not found by @59.94, but is
    // offered in the refusal.
    if (row.rateMilliHz != size.rateMilliHz) {
      rates += rates.empty() ? "" : ", ";
      AppendMilli(rates, row.rateMilliHz);
      continue;
    }
    // The first matching row is taken, but one without reduced blanking displaces one that has it,
    // in whichever order the table holds them. The displaced row becomes the twin.
    if (chosen == nullptr ||
        (chosen->blanking != Blanking::kNone && row.blanking == Blanking::kNone)) {
      twin = chosen;
      chosen = &row;
    } else {
      twin = &row;
    }
  }
  if (chosen == nullptr) {
    StandardTiming asked{};
    asked.hactive = size.width;
    asked.vactive = size.height;
    asked.interlaced = size.interlaced;
    asked.rateMilliHz = size.rateMilliHz;
    message = "no DMT timing is " + StandardSize(asked);
    if (!rates.empty()) message += " (that size has " + rates + " Hz)";
    return false;
  }
  timing = FromPublished(*chosen);
  if (twin != nullptr) {
    // This is a remark on a success, so it carries the source itself; MakeSourceTiming adds that
    // prefix only to refusals. substr(4) drops "DMT " from a name like "DMT 0x52", which leaves an
    // id that can be typed after dmt: again.
    message = std::string(source) + ": " + DmtId(chosen->id) +
              "; its reduced-blanking twin is dmt:" + DmtId(twin->id).substr(4);
  }
  return true;
}

bool MakeCta(Cursor& c, StandardTiming& timing, std::string& why) {
  uint64_t vic;
  std::string_view digits;
  if (!ReadDecimal(c, vic, digits)) {
    why = "expected the VIC, a decimal number, after the colon";
    return false;
  }
  if (!c.AtEnd()) {
    why = "unexpected " + std::string(c.text.substr(c.at)) + " after the VIC";
    return false;
  }
  // Checked before narrowing, for the same reason as the DMT id: a capped number would turn into
  // 0.
  const PublishedTiming* row = vic <= 0xFFFF ? FindCta(static_cast<uint32_t>(vic)) : nullptr;
  if (row == nullptr) {
    why = "no CTA-861 format has the VIC " + std::string(digits) +
          " (the VICs are 1 to 127 and 193 to 219)";
    return false;
  }
  timing = FromPublished(*row);
  return true;
}

// Chooses the reader by origin. Only dmt has two forms, told apart by a leading 0x, which can't
// begin a valid size since a width of 0 is refused. The formula origins leave the switch and share
// the size and rate reading below.
bool Make(std::string_view source, TimingOrigin origin, Cursor& c, StandardTiming& timing,
          std::string& message) {
  switch (origin) {
    case TimingOrigin::kDmt:
      if (c.text.substr(c.at, 2) == "0x" || c.text.substr(c.at, 2) == "0X") {
        c.at += 2;
        return MakeDmtById(c, timing, message);
      }
      return MakeDmtBySize(source, c, timing, message);
    case TimingOrigin::kCta:
      return MakeCta(c, timing, message);
    default:
      break;
  }
  SizeAndRate size;
  if (!ReadSizeAndRate(c, size, message)) return false;
  return MakeFormulaTiming({origin, size.width, size.height, size.interlaced, size.rateMilliHz},
                           timing, message);
}

}  // namespace

const std::string_view kTimingSourceHelp =
    "   A source is one argument (quoted where it holds blanks):\n"
    "     dmt:0x52, dmt:1920x1080@60   the VESA DMT timing of that id, or of that size and rate\n"
    "     vic:16                       the CTA-861 format of that VIC\n"
    "     cvt:1920x1080@60             CVT; cvt-rb: and cvt-rb2: with reduced blanking v1\n"
    "                                  and v2, cvt-rb2v: v2 video-optimised (rate * 1000/1001)\n"
    "     gtf:1024x768@75              GTF\n"
    "   A rate may have three decimals (@59.94); a height ending in i (1920x1080i@30)\n"
    "   makes a formula interlaced at that frame rate.\n"
    "     modeline:\"1920x1080\" 148.5 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync\n"
    "                                  an X modeline, with or without Modeline and its name\n"
    "     edid:FILE                    each detailed timing of an EDID, binary or hexadecimal\n"
    "     dt:FILE                      each timing node of a device tree source\n"
    "     hdmi:1920 1 88 44 148 1080 1 4 5 36 0 0 0 60 0 148500000 3\n"
    "                                  a Raspberry Pi hdmi_timings or dpi_timings line\n"
    "   A FILE of - reads standard input.\n";

// On false, `message` holds the source and the reason. On true it is empty or holds a remark, so
// callers must go by the result and not by whether there is text.
bool MakeSourceTiming(std::string_view source, StandardTiming& timing, std::string& message) {
  message.clear();
  const size_t colon = source.find(':');
  const SourceKind* kind = nullptr;
  for (const SourceKind& k : kKinds) {
    if (colon != std::string_view::npos && source.substr(0, colon) == k.prefix) kind = &k;
  }
  bool made = false;
  if (kind == nullptr) {
    message = kForms;
  } else {
    // `kind` is set only when a colon was found, so `colon + 1` is a valid position, at most the
    // end of the word.
    Cursor c{source, colon + 1};
    made = Make(source, kind->origin, c, timing, message);
  }
  if (!made) message = std::string(source) + ": " + message;
  return made;
}

namespace {

enum class NotationKind : uint8_t { kModeline, kEdid, kDeviceTree, kHdmi };

// Unlike those in kKinds, these prefixes include the colon, because FindNotation matches them with
// starts_with. `readsFile` marks the notations whose text is a file name and whose content arrives
// as `input`.
constexpr struct NotationSource {
  std::string_view prefix;
  NotationKind kind;
  bool readsFile;
} kNotations[] = {
    {"modeline:", NotationKind::kModeline, false},
    {"edid:", NotationKind::kEdid, true},
    {"dt:", NotationKind::kDeviceTree, true},
    {"hdmi:", NotationKind::kHdmi, false},
};

// Returns a row of the static table, or null when the word is no notation and belongs to
// MakeSourceTiming.
const NotationSource* FindNotation(std::string_view source) {
  for (const NotationSource& n : kNotations) {
    if (source.starts_with(n.prefix)) return &n;
  }
  return nullptr;
}

// Adds the timing of one record, its notes and its refusal to `messages`
// under `label`; false when refused.
bool Take(const NotationResult& result, const StandardTiming& timing, const std::string& label,
          std::vector<StandardTiming>& timings, std::string& messages) {
  // Notes are passed on even when the record is then refused, and come before the reason.
  for (const std::string& note : result.notes) messages += label + ": " + note + "\n";
  if (!result.made) {
    messages += label + ": " + result.why + "\n";
    return false;
  }
  timings.push_back(timing);
  return true;
}

std::string Count(size_t count, const char* what) {
  std::string text;
  AppendDecimal(text, static_cast<int64_t>(count));
  return text + ' ' + what;
}

constexpr size_t kDescriptor = 18;

// Whether `bytes` are detailed timing descriptors alone, as --export
// writes them: fewer than a block's bytes, 18 for each.
bool AreDescriptors(std::string_view bytes) {
  // The length alone decides. Seven descriptors make 126 bytes and eight would make 144, so a full
  // 128-byte block can't be mistaken for them.
  return !bytes.empty() && bytes.size() < 128 && bytes.size() % kDescriptor == 0;
}

// Reads descriptors alone; false with the fault for one that is no timing.
bool ReadDescriptors(std::string_view bytes, EdidContents& contents, std::string& error) {
  // Stops at the first descriptor that is no timing. Those already added stay in `contents`, but
  // MakeEdidTimings returns without using them. Numbers count from 1, so the one at byte 36 is
  // descriptor 3.
  for (size_t at = 0; at < bytes.size(); at += kDescriptor) {
    EdidDetailedTiming timing;
    if (!DecodeDetailedTiming(bytes.substr(at, kDescriptor), timing)) {
      error = "descriptor " + std::to_string(at / kDescriptor + 1) +
              " is a display descriptor, no detailed timing";
      return false;
    }
    timing.number = static_cast<int64_t>(at / kDescriptor + 1);
    contents.detailed.push_back(timing);
  }
  return true;
}

// True only when every timing tried was made. Timings made before or after a refused one are still
// appended, so false does not mean that `timings` is unchanged.
bool MakeEdidTimings(const std::string& name, std::string_view input, bool firstOnly,
                     std::vector<StandardTiming>& timings, std::string& messages) {
  EdidContents contents;
  std::string error;
  std::string bytes;
  // The bytes are parsed only once they are found, so `error` comes from the step that failed.
  if (!FindEdidBytes(input, bytes, error) ||
      !(AreDescriptors(bytes) ? ReadDescriptors(bytes, contents, error)
                              : ParseEdid(bytes, contents, error))) {
    messages += name + ": " + error + "\n";
    return false;
  }
  for (const std::string& warning : contents.warnings) messages += name + ": " + warning + "\n";
  const std::string listed = DescribeListedTimings(contents);
  if (!listed.empty()) messages += name + ": listed, not made modes: " + listed + "\n";
  if (contents.detailed.empty()) {
    messages += name + ": the EDID has no detailed timing\n";
    return false;
  }
  if (firstOnly && contents.detailed.size() > 1) {
    messages += name + ": " + Count(contents.detailed.size(), "detailed timings") +
                "; the first is taken\n";
  }
  bool made = true;
  for (const EdidDetailedTiming& d : contents.detailed) {
    StandardTiming timing;
    const NotationResult result = FromEdid(d, timing);
    std::string label = name + ", detailed timing ";
    AppendDecimal(label, d.number);
    // Take stands on the left so that it runs for each timing. With `made` first, one refusal
    // would skip all the later ones.
    made = Take(result, timing, label, timings, messages) && made;
    // Ends after the first timing even if it was refused; the second is not tried in its place.
    if (firstOnly) break;
  }
  return made;
}

// Follows MakeEdidTimings: one refused node makes the result false but does not stop the rest, and
// `firstOnly` tries just the first node.
bool MakeDeviceTreeTimings(const std::string& name, std::string_view input, bool firstOnly,
                           std::vector<StandardTiming>& timings, std::string& messages) {
  std::vector<DeviceTreeTiming> nodes;
  std::string error;
  if (!ReadDeviceTreeTimings(input, nodes, error)) {
    // A fault on a line reads "12: what", after which the file name takes
    // the colon of a compiler's message.
    const bool onLine = !error.empty() && IsDigit(error.front());
    messages += name + (onLine ? ":" : ": ") + error + "\n";
    return false;
  }
  if (firstOnly && nodes.size() > 1) {
    messages += name + ": " + Count(nodes.size(), "timing nodes") + "; the first, " +
                nodes.front().name + ", is taken\n";
  }
  bool made = true;
  for (const DeviceTreeTiming& node : nodes) {
    StandardTiming timing;
    const NotationResult result = FromDeviceTree(node, timing);
    made = Take(result, timing, name + ", " + node.name, timings, messages) && made;
    if (firstOnly) break;
  }
  return made;
}

}  // namespace

// Gives the file name to read for an edid or dt source, and an empty view for a source that reads
// none. The view points into `source`.
std::string_view SourceFile(std::string_view source) {
  const NotationSource* notation = FindNotation(source);
  if (notation == nullptr || !notation->readsFile) return {};
  return source.substr(notation->prefix.size());
}

// Appends to `timings` and `messages` without clearing them, so one pair can collect several
// sources. `input` and `firstOnly` matter only to edid and dt.
bool MakeSourceTimings(std::string_view source, std::string_view input, bool firstOnly,
                       std::vector<StandardTiming>& timings, std::string& messages) {
  const NotationSource* notation = FindNotation(source);
  const std::string name(source);
  if (notation == nullptr) {
    StandardTiming timing;
    std::string message;
    const bool made = MakeSourceTiming(source, timing, message);
    // Printed on success too, since the message may be the remark about a reduced-blanking twin.
    if (!message.empty()) messages += message + "\n";
    if (made) timings.push_back(timing);
    return made;
  }
  const std::string_view text = source.substr(notation->prefix.size());
  std::string error;
  switch (notation->kind) {
    case NotationKind::kModeline: {
      Modeline modeline;
      // A line that can't be read breaks out to the shared message at the end, while one that is
      // read but refused gets its reason from Take.
      if (!ReadModeline(text, modeline, error)) break;
      StandardTiming timing;
      // Take receives `timing` by reference, so it sees what FromModeline wrote: both arguments
      // are evaluated before its body runs.
      return Take(FromModeline(modeline, timing), timing, name, timings, messages);
    }
    case NotationKind::kHdmi: {
      HdmiTimings line;
      if (!ReadHdmiTimings(text, line, error)) break;
      StandardTiming timing;
      return Take(FromHdmiTimings(line, timing), timing, name, timings, messages);
    }
    case NotationKind::kEdid:
      return MakeEdidTimings(name, input, firstOnly, timings, messages);
    case NotationKind::kDeviceTree:
      return MakeDeviceTreeTimings(name, input, firstOnly, timings, messages);
  }
  messages += name + ": " + error + "\n";
  return false;
}
