// SPDX-License-Identifier: MIT
#include "timing_check.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "dump_document.h"
#include "messages.h"
#include "number_format.h"
#include "symbol_table.h"
#include "timing_recognition.h"

namespace {

// One direction of a timing set: its six words in the order a display scans
// them, and the names of the five lengths between them.
constexpr size_t kChainWords = 6;
constexpr size_t kChainParts = kChainWords - 1;
constexpr size_t kActive = 0;
constexpr size_t kTotal = kChainWords - 1;

struct TimingChain {
  size_t keys[kChainWords];
  const std::string_view* parts;
};

constexpr std::string_view kHorizontalParts[kChainParts] = {
    "right border", "front porch", "sync", "back porch", "left border"};
constexpr std::string_view kVerticalParts[kChainParts] = {
    "bottom border", "front porch", "sync", "back porch", "top border"};

constexpr TimingChain kHorizontal = {
    {TimingKeyIndex("hactive"), TimingKeyIndex("hblankstart"), TimingKeyIndex("hsyncstart"),
     TimingKeyIndex("hsyncend"), TimingKeyIndex("hblankend"), TimingKeyIndex("htotal")},
    kHorizontalParts};
constexpr TimingChain kVertical = {
    {TimingKeyIndex("vactive"), TimingKeyIndex("vblankstart"), TimingKeyIndex("vsyncstart"),
     TimingKeyIndex("vsyncend"), TimingKeyIndex("vblankend"), TimingKeyIndex("vtotal")},
    kVerticalParts};
constexpr TimingChain kEvenField = {
    {TimingKeyIndex("vactive_even"), TimingKeyIndex("vblankstart_even"),
     TimingKeyIndex("vsyncstart_even"), TimingKeyIndex("vsyncend_even"),
     TimingKeyIndex("vblankend_even"), TimingKeyIndex("vtotal_even")},
    kVerticalParts};
constexpr size_t kModeHeight = TimingKeyIndex("mode_height");

// The labels of the rows, padded to one width so that the numbers line up.
constexpr std::string_view kHorizontalLabel = "horizontal";
constexpr std::string_view kProgressiveLabel = "vertical  ";
constexpr std::string_view kEachFieldLabel = "each field";
constexpr std::string_view kOddFieldLabel = "odd field ";
constexpr std::string_view kEvenFieldLabel = "even field";

// The word of `key` as the signed number a text writes: a -1 left in a
// text for a value not yet known reads -1, not 4294967295.
int32_t Word(const DisplayTiming& timing, size_t key) {
  return static_cast<int32_t>(timing.*kTimingKeys[key].field);
}

// The length from word k to word k + 1 of a chain, which is negative when
// the words are out of order; 64 bits hold it without wrapping.
int64_t Length(const DisplayTiming& timing, const TimingChain& chain, size_t k) {
  return int64_t{Word(timing, chain.keys[k + 1])} - int64_t{Word(timing, chain.keys[k])};
}

void AppendChainLine(std::string& out, const DisplayTiming& timing, const TimingChain& chain,
                     std::string_view label) {
  out += "  ";
  out += label;
  out += "  active ";
  AppendDecimal(out, Word(timing, chain.keys[kActive]));
  for (size_t k = 0; k < kChainParts; ++k) {
    out += ", ";
    out += chain.parts[k];
    out += ' ';
    AppendDecimal(out, Length(timing, chain, k));
  }
  out += ", total ";
  AppendDecimal(out, Word(timing, chain.keys[kTotal]));
  out += '\n';
}

// The report being written and the lines of it that count.
struct ReportOut {
  std::string& text;
  ReportCounts& counts;
};

// Appends one line about the value of `key`, a finding or a note as the
// severity of `kind` says, and counts it; `text` says what is wrong.
void AppendLine(ReportOut& report, MessageKind kind, const TimingSet& set,
                const TimingKeyLines* lines, size_t key, std::string_view text) {
  const bool finding = InfoOf(kind).severity == Severity::kWarning;
  ++(finding ? report.counts.findings : report.counts.notes);
  std::string out = finding ? "Warning: " : "Note: ";
  if (lines != nullptr) {
    out += "line ";
    AppendDecimal(out, (*lines)[key]);
    out += " - ";
    if (!set.keySection.empty()) {
      out += set.keySection;
      out += ' ';
    }
  } else {
    out += set.keySection.empty() ? set.name : set.keySection;
    out += " - ";
  }
  out += text;
  out += '\n';
  Report(report.text, kind, lines != nullptr ? (*lines)[key] : 0, out, kTimingKeys[key].name);
}

// "hactive 1024": a key and the signed value of its word.
std::string KeyAndValue(const DisplayTiming& timing, size_t key) {
  std::string text = kTimingKeys[key].name;
  text += ' ';
  AppendDecimal(text, Word(timing, key));
  return text;
}

// The finding of a part of a chain that is less than 0 long.
MessageKind OrderKind(size_t part) {
  switch (part) {
    case 1:
    case 3:
      return MessageKind::kPorchOrder;
    case 2:
      return MessageKind::kSyncOrder;
    default:
      return MessageKind::kBorderOrder;
  }
}

void AppendChainFindings(ReportOut& out, const TimingSet& set, const TimingKeyLines* lines,
                         const TimingChain& chain) {
  const DisplayTiming& timing = set.timing;
  const size_t active = chain.keys[kActive];
  const size_t total = chain.keys[kTotal];
  const int32_t activeWord = Word(timing, active);
  bool found = activeWord <= 0;
  if (activeWord == 0) {
    AppendLine(out, MessageKind::kZeroActive, set, lines, active,
               std::string(kTimingKeys[active].name) + " is 0");
  } else if (activeWord < 0) {
    AppendLine(out, MessageKind::kNegativeActive, set, lines, active,
               KeyAndValue(timing, active) + " is below 0");
  }
  for (size_t k = 0; k < kChainParts; ++k) {
    const int64_t length = Length(timing, chain, k);
    if (length >= 0) continue;
    found = true;
    std::string rule = KeyAndValue(timing, chain.keys[k + 1]) + " is less than " +
                       KeyAndValue(timing, chain.keys[k]) + " (" + std::string(chain.parts[k]) +
                       ' ';
    AppendDecimal(rule, length);
    rule += ')';
    AppendLine(out, OrderKind(k), set, lines, chain.keys[k + 1], rule);
  }
  // With the words in order, a total equal to the active size leaves every
  // part between them 0 long: a line or frame without blanking has no sync
  // and no data-enable edge for a display to lock to.
  if (!found && Word(timing, total) == Word(timing, active)) {
    AppendLine(
        out, MessageKind::kNoBlanking, set, lines, total,
        KeyAndValue(timing, total) + " equals " + KeyAndValue(timing, active) + " (no blanking)");
  }
}

// The two fields of an interlaced mode show the same lines of the picture,
// and a frame of an odd number of lines splits into fields one line apart.
void AppendFieldFindings(ReportOut& out, const TimingSet& set, const TimingKeyLines* lines) {
  const DisplayTiming& timing = set.timing;
  const size_t active = kVertical.keys[kActive];
  const size_t activeEven = kEvenField.keys[kActive];
  if (Word(timing, activeEven) != Word(timing, active)) {
    AppendLine(out, MessageKind::kFieldActiveMismatch, set, lines, activeEven,
               KeyAndValue(timing, activeEven) + " is not " + KeyAndValue(timing, active) +
                   " (both fields have the same active lines)");
  }
  const size_t total = kVertical.keys[kTotal];
  const size_t totalEven = kEvenField.keys[kTotal];
  const int64_t apart = int64_t{Word(timing, totalEven)} - int64_t{Word(timing, total)};
  if (apart > 1 || apart < -1) {
    AppendLine(out, MessageKind::kFieldTotalMismatch, set, lines, totalEven,
               KeyAndValue(timing, totalEven) + " is more than one line from " +
                   KeyAndValue(timing, total));
  }
}

// A CRT locks its beam to the sync pulses: a mode that drives one needs a
// pulse in each direction, where a panel driven by data enable needs none.
void AppendSyncPulseFindings(ReportOut& out, const TimingSet& set, const TimingKeyLines* lines,
                             const TimingChain& chain) {
  constexpr size_t kSyncStart = 2;
  constexpr size_t kSyncEnd = 3;
  const size_t start = chain.keys[kSyncStart];
  const size_t end = chain.keys[kSyncEnd];
  if (!set.drivesCrt || Word(set.timing, end) != Word(set.timing, start)) return;
  AppendLine(out, MessageKind::kNoSyncPulse, set, lines, end,
             KeyAndValue(set.timing, end) + " equals " + KeyAndValue(set.timing, start) +
                 " (a CRT needs a sync pulse)");
}

bool IsInterlaced(const DisplayTiming& timing) {
  static const uint32_t interlaced = SymbolTable[FindSymbol("VG_MODEFLAG_INTERLACED")].value;
  return (timing.flags & interlaced) != 0;
}

// An interlaced mode whose even-field words are all 0 leaves them to the
// driver, so they are shown only when one is set.
bool ShowsEvenField(const TimingSet& set) {
  if (!set.hasModeWords || !IsInterlaced(set.timing)) return false;
  for (size_t key : kEvenField.keys) {
    if (Word(set.timing, key) != 0) return true;
  }
  return false;
}

// The lines of the frame, whose lines the fields of an interlaced set
// share: both fields' where the set gives the even field, else twice one.
int64_t FrameHeight(const DisplayTiming& timing, bool evenField) {
  const int64_t vactive = Word(timing, kVertical.keys[kActive]);
  if (!IsInterlaced(timing)) return vactive;
  return evenField ? vactive + Word(timing, kEvenField.keys[kActive]) : 2 * vactive;
}

// "manual_mode_0: 1920 x 1080, interlaced (two fields of 540 lines)": the
// size of the frame and, of an interlaced set, its fields.
void AppendTitle(std::string& out, const TimingSet& set, bool evenField) {
  const DisplayTiming& timing = set.timing;
  const int64_t vactive = Word(timing, kVertical.keys[kActive]);
  out += set.name;
  out += ": ";
  AppendDecimal(out, Word(timing, kHorizontal.keys[kActive]));
  out += " x ";
  AppendDecimal(out, FrameHeight(timing, evenField));
  if (IsInterlaced(timing) && evenField) {
    out += ", interlaced (fields of ";
    AppendDecimal(out, vactive);
    out += " and ";
    AppendDecimal(out, Word(timing, kEvenField.keys[kActive]));
    out += " lines)";
  } else if (IsInterlaced(timing)) {
    out += ", interlaced (two fields of ";
    AppendDecimal(out, vactive);
    out += " lines)";
  }
  out += '\n';
}

// Two slips that the timing words alone cannot prove but the mode's own
// height shows: a frame's lines given to one field, and an interlaced mode
// without its flag. A mode that scales its picture may mean either, so
// they are notes, not findings.
void AppendNotes(ReportOut& out, const TimingSet& set, const TimingKeyLines* lines) {
  const DisplayTiming& timing = set.timing;
  const size_t vactive = kVertical.keys[kActive];
  const int64_t active = Word(timing, vactive);
  const int64_t height = Word(timing, kModeHeight);
  if (!set.hasModeWords || active <= 0) return;
  if (IsInterlaced(timing) && height == active) {
    AppendLine(out, MessageKind::kFieldHeight, set, lines, vactive,
               KeyAndValue(timing, vactive) + " equals " + KeyAndValue(timing, kModeHeight) +
                   ": in an interlaced mode vactive counts the lines of one field");
  } else if (!IsInterlaced(timing) && height == 2 * active) {
    AppendLine(out, MessageKind::kInterlaceFlagMissing, set, lines, kModeHeight,
               KeyAndValue(timing, kModeHeight) + " is twice " + KeyAndValue(timing, vactive) +
                   ": is VG_MODEFLAG_INTERLACED missing from flags?");
  }
}

// The rows of a set: a chain each with its label.
struct ChainRow {
  const TimingChain* chain;
  std::string_view label;
};

size_t RowsOf(const TimingSet& set, bool evenField, ChainRow (&rows)[3]) {
  const std::string_view vertical = !IsInterlaced(set.timing) ? kProgressiveLabel
                                    : evenField               ? kOddFieldLabel
                                                              : kEachFieldLabel;
  rows[0] = {&kHorizontal, kHorizontalLabel};
  rows[1] = {&kVertical, vertical};
  rows[2] = {&kEvenField, kEvenFieldLabel};
  return evenField ? 3 : 2;
}

// Appends the finding and note lines of the set, after its rows.
void AppendFindings(std::string& out, const TimingSet& set, const TimingKeyLines* lines,
                    const TimingRecognition& recognition, bool evenField, ReportCounts& counts) {
  const DisplayTiming& timing = set.timing;
  ReportOut report{out, counts};
  AppendChainFindings(report, set, lines, kHorizontal);
  AppendChainFindings(report, set, lines, kVertical);
  if (evenField) {
    AppendChainFindings(report, set, lines, kEvenField);
    AppendFieldFindings(report, set, lines);
  }
  AppendSyncPulseFindings(report, set, lines, kHorizontal);
  AppendSyncPulseFindings(report, set, lines, kVertical);
  if (evenField) AppendSyncPulseFindings(report, set, lines, kEvenField);
  // A set of a standard's size, totals and clock but some porch, sync or
  // border of its own is most likely that standard mistyped. A panel is no
  // standard timing, and a near miss is no fault of the words: a note.
  if (recognition.nearMiss) {
    size_t key = 0;
    const std::string text = NearMissText(timing, recognition.closest, key);
    AppendLine(report, MessageKind::kNearStandard, set, lines, key, text);
  }
  AppendNotes(report, set, lines);
}

// The name of a row's member: its label without the padding, "_" for
// blanks ("each field" gives each_field); a part's name likewise.
std::string MemberName(std::string_view label) {
  std::string name(label.substr(0, label.find_last_not_of(' ') + 1));
  std::replace(name.begin(), name.end(), ' ', '_');
  return name;
}

void WriteRow(JsonWriter& json, const DisplayTiming& timing, const ChainRow& row) {
  const TimingChain& chain = *row.chain;
  json.BeginObject();
  json.Key("row");
  json.String(MemberName(row.label));
  json.Key("active");
  json.Signed(Word(timing, chain.keys[kActive]));
  for (size_t k = 0; k < kChainParts; ++k) {
    json.Key(MemberName(chain.parts[k]));
    json.Signed(Length(timing, chain, k));
  }
  json.Key("total");
  json.Signed(Word(timing, chain.keys[kTotal]));
  json.Key("words");
  json.BeginInlineObject();
  for (size_t key : chain.keys) {
    json.PlainKey(kTimingKeys[key].name);
    json.Signed(Word(timing, key));
  }
  json.EndObject();
  json.EndObject();
}

void WriteFindingsOf(JsonWriter& json, std::string_view member,
                     const std::vector<LoggedMessage>& messages, Severity severity) {
  json.Key(member);
  json.BeginArray();
  for (const LoggedMessage& message : messages) {
    if (InfoOf(message.kind).severity == severity) WriteMessage(json, message);
  }
  json.EndArray();
}

}  // namespace

void AppendTimingReport(std::string& out, const TimingSet& set, const TimingKeyLines* lines,
                        ReportCounts& counts) {
  const DisplayTiming& timing = set.timing;
  const bool evenField = ShowsEvenField(set);
  AppendTitle(out, set, evenField);
  ChainRow rows[3];
  for (size_t i = 0, count = RowsOf(set, evenField, rows); i < count; ++i) {
    AppendChainLine(out, timing, *rows[i].chain, rows[i].label);
  }
  // What the words are by the standards: the clock's rates, and the
  // standard timings the set equals.
  TimingRecognition recognition;
  RecogniseTiming(timing, set.hasModeWords, set.hasModeWords, recognition);
  AppendClockLine(out, timing, set.hasModeWords);
  AppendStandardLine(out, timing, set.hasModeWords, recognition);
  AppendFindings(out, set, lines, recognition, evenField, counts);
}

void WriteTimingSetObject(JsonWriter& json, const TimingSet& set, const TimingKeyLines* lines,
                          ReportCounts& counts) {
  const DisplayTiming& timing = set.timing;
  const bool evenField = ShowsEvenField(set);
  TimingRecognition recognition;
  RecogniseTiming(timing, set.hasModeWords, set.hasModeWords, recognition);
  // The findings as the report words them, taken from its lines.
  std::vector<LoggedMessage> findings;
  {
    const MessageLog log;
    std::string text;
    AppendFindings(text, set, lines, recognition, evenField, counts);
    findings = log.messages();
  }
  json.BeginObject();
  json.Key("name");
  json.String(set.name);
  if (!set.keySection.empty()) {
    json.Key("section");
    json.String(set.keySection);
  }
  json.Key("width");
  json.Signed(Word(timing, kHorizontal.keys[kActive]));
  json.Key("height");
  json.Signed(FrameHeight(timing, evenField));
  json.Key("interlaced");
  json.Bool(IsInterlaced(timing));
  json.Key("rows");
  json.BeginArray();
  ChainRow rows[3];
  for (size_t i = 0, count = RowsOf(set, evenField, rows); i < count; ++i) {
    WriteRow(json, timing, rows[i]);
  }
  json.EndArray();
  WriteClockMembers(json, timing, set.hasModeWords);
  WriteStandardsMember(json, timing, set.hasModeWords, recognition);
  WriteFindingsOf(json, "findings", findings, Severity::kWarning);
  WriteFindingsOf(json, "notes", findings, Severity::kNote);
  json.EndObject();
}
