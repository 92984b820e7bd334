// SPDX-License-Identifier: MIT
#include "device_tree_timing.h"

#include <algorithm>
#include <iterator>

#include "notation_text.h"
#include "number_format.h"

namespace {

// Reads the timing nodes of a device tree source into records, and writes such records back as one
// display-timings node. Reading is a single pass: Reader pulls one token at a time from Lexer,
// keeps the nodes still open on a stack and fills a node's record as its properties go by. When a
// display-timings node closes, the timing that native-mode names moves to the front of its group,
// which is the place the writer takes native-mode from. Both directions walk the same property and
// switch tables, and a record's bit masks tell which properties were given.
constexpr uint64_t kLargestCell = 0xFFFFFFFF;

enum class TokenKind { kWord, kString, kMark, kDirective, kEnd };

// The text is a view into the source, so a token is valid only as long as the source is. A string
// keeps its quotes and a directive its slashes.
struct Token {
  TokenKind kind = TokenKind::kEnd;
  std::string_view text;
  int64_t line = 0;
};

// Names and numbers share one set of bytes, so "clock-frequency", "timing@0" and "0x1F" each come
// out as one word, and whether a word is a number is decided only when its value is stored.
bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ',' ||
         c == '.' || c == '_' || c == '+' || c == '*' || c == '#' || c == '?' || c == '@' ||
         c == '-';
}

bool IsPreprocessorWord(std::string_view word) {
  for (const char* name : {"include", "define", "undef", "if", "ifdef", "ifndef", "elif", "else",
                           "endif", "error", "warning", "pragma", "line"}) {
    if (word == name) return true;
  }
  return false;
}

// Cuts the source into words, strings, marks and /directives/; skips blanks,
// comments and preprocessor lines, and counts the lines it passes.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // Returns false only for a comment or string that is never closed. The end of the text is a
  // token of its own, and asking again there yields it again.
  bool Next(Token& token, std::string& error) {
    if (!SkipSpace(error)) return false;
    token.line = line_;
    if (at_ >= text_.size()) {
      token = {TokenKind::kEnd, {}, line_};
      return true;
    }
    const char c = text_[at_];
    if (c == '"') return ReadString(token, error);
    // A comma continues a name ("vendor,panel") but alone parts values.
    if (IsWordByte(c) && c != ',') {
      const size_t start = at_;
      while (at_ < text_.size() && IsWordByte(text_[at_])) ++at_;
      token.kind = TokenKind::kWord;
      token.text = text_.substr(start, at_ - start);
      return true;
    }
    if (c == '/') {
      // "/dts-v1/", "/delete-node/": a directive; else "/" alone (the root).
      size_t end = at_ + 1;
      while (end < text_.size() &&
             ((text_[end] >= 'a' && text_[end] <= 'z') ||
              (text_[end] >= '0' && text_[end] <= '9') || text_[end] == '-')) {
        ++end;
      }
      // Needs at least one byte between the slashes and a closing slash, so "/ {" falls through
      // and the root's "/" becomes a mark.
      if (end > at_ + 1 && end < text_.size() && text_[end] == '/') {
        token.kind = TokenKind::kDirective;
        token.text = text_.substr(at_, end + 1 - at_);
        at_ = end + 1;
        return true;
      }
    }
    // Any other byte becomes a mark of its own, even one that no rule of the grammar takes; the
    // reader refuses it where it turns up.
    token.kind = TokenKind::kMark;
    token.text = text_.substr(at_, 1);
    ++at_;
    return true;
  }

  int64_t Line() const { return line_; }

 private:
  bool SkipSpace(std::string& error) {
    while (at_ < text_.size()) {
      const char c = text_[at_];
      if (c == '\n') {
        ++line_;
        ++at_;
        // Blanks and comments leave this set, so an indented "#define" still counts as a
        // preprocessor line; the first byte of a token clears it.
        lineStart_ = true;
      } else if (IsNotationBlank(c)) {
        ++at_;
      } else if (text_.substr(at_, 2) == "//") {
        SkipLine();
      } else if (text_.substr(at_, 2) == "/*") {
        if (!SkipComment(error)) return false;
      } else if (c == '#' && lineStart_ && IsPreprocessorLine()) {
        SkipLine();
      } else {
        lineStart_ = false;
        return true;
      }
    }
    return true;
  }

  // "#include", "# define": a word of the preprocessor after the "#".
  bool IsPreprocessorLine() const {
    // The word ends at the first byte that is not a lower-case letter: "#address-cells" gives
    // "address", which is no preprocessor word, so it stays a property name.
    size_t i = at_ + 1;
    while (i < text_.size() && (text_[i] == ' ' || text_[i] == '\t')) ++i;
    size_t end = i;
    while (end < text_.size() && text_[end] >= 'a' && text_[end] <= 'z') ++end;
    return IsPreprocessorWord(text_.substr(i, end - i));
  }

  // To the line feed, which is left for SkipSpace to count; a backslash at
  // the end of a line carries the line on.
  void SkipLine() {
    while (at_ < text_.size() && text_[at_] != '\n') {
      if (text_[at_] == '\\' && at_ + 1 < text_.size() && text_[at_ + 1] == '\n') {
        // The line feed after the backslash is stepped over here, so it has to be counted here;
        // SkipSpace sees only the one that ends the whole directive.
        ++line_;
        ++at_;
      }
      ++at_;
    }
  }

  bool SkipComment(std::string& error) {
    const int64_t opened = line_;
    at_ += 2;
    while (at_ < text_.size() && text_.substr(at_, 2) != "*/") {
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
    if (at_ >= text_.size()) {
      error = std::to_string(opened) + ": the comment opened here is not closed";
      return false;
    }
    at_ += 2;
    return true;
  }

  // The token keeps the line on which the string opens, which Next has set already, while line_
  // moves on over line feeds inside the string.
  bool ReadString(Token& token, std::string& error) {
    const size_t start = at_;
    const int64_t opened = line_;
    ++at_;
    while (at_ < text_.size() && text_[at_] != '"') {
      // Passes over the backslash, so that the byte after it, be it a quote, cannot end the
      // string. The bounds test keeps the reads below inside the text when a backslash is the last
      // byte.
      if (text_[at_] == '\\' && at_ + 1 < text_.size()) ++at_;
      if (text_[at_] == '\n') ++line_;
      ++at_;
    }
    if (at_ >= text_.size()) {
      error = std::to_string(opened) + ": the string opened here is not closed";
      return false;
    }
    ++at_;
    token.kind = TokenKind::kString;
    token.text = text_.substr(start, at_ - start);
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;
  int64_t line_ = 1;
  bool lineStart_ = true;
};

bool IsMark(const Token& token, char mark) {
  return token.kind == TokenKind::kMark && token.text.size() == 1 && token.text[0] == mark;
}

// The name of a node before its unit address.
std::string_view BaseName(std::string_view name) { return name.substr(0, name.find('@')); }

// What a property's value was, as far as a timing property cares.
struct Value {
  // False for a property written as a bare name, "name;", which is how a switch is told from a
  // property with a value.
  bool present = false;
  // Exactly one <...> element without /bits/, and its cells.
  bool oneCellList = false;
  std::vector<Token> cells;
  // native-mode's "&label".
  std::string_view reference;
};

// One node being read; the timing records go to `timings` of the reader.
struct OpenNode {
  std::string label;
  std::string name;
  int64_t line = 0;
  enum class Kind { kOther, kDisplayTimings, kTiming } kind = Kind::kOther;
  // A timing node: its record's index in the reader's list.
  size_t timing = 0;
  // display-timings: where its timings start in the list, and native-mode.
  size_t firstTiming = 0;
  // The label that native-mode names, without its "&". It is looked up only when the node closes,
  // since native-mode may stand before the timing it names.
  std::string native;
  // Stays 0 when the node has no native-mode; lines count from 1, so 0 is no real line.
  int64_t nativeLine = 0;
};

std::string At(int64_t line, std::string_view what) {
  std::string out;
  AppendDecimal(out, line);
  out += ": ";
  out += what;
  return out;
}

// Works with one token of lookahead: token_ is the next token not yet used, and each reading
// method leaves it on the first token after what it read. The source and both references must
// outlive the reader.
class Reader {
 public:
  Reader(std::string_view text, std::vector<DeviceTreeTiming>& timings, std::string& error)
      : lexer_(text), timings_(timings), error_(error) {}

  bool Read() {
    if (!Advance()) return false;
    while (token_.kind != TokenKind::kEnd) {
      if (IsMark(token_, '}')) {
        if (open_.empty()) return Fault("a \"}\" closes no node");
        if (!Advance() || !Expect(';', "after the \"}\" that closes a node")) return false;
        // The node is closed only after its ";" was seen, so a missing semicolon is reported
        // before a fault of the node's content.
        if (!CloseNode()) return false;
      } else if (!ReadStatement()) {
        return false;
      }
    }
    if (!open_.empty()) {
      // Names the innermost open node, the last one on the stack.
      error_ = At(open_.back().line,
                  "the node " + QuoteWord(open_.back().name) + " opened here is not closed");
      return false;
    }
    if (timings_.empty()) {
      error_ = "the text holds no display-timings or panel-timing node";
      return false;
    }
    return true;
  }

 private:
  bool Advance() { return lexer_.Next(token_, error_); }

  bool Fault(std::string_view what) {
    error_ = At(token_.line, what);
    return false;
  }

  bool Expect(char mark, std::string_view where) {
    if (!IsMark(token_, mark)) {
      return Fault(Describe(token_) + " where \"" + mark + "\" was expected " + std::string(where));
    }
    return Advance();
  }

  static std::string Describe(const Token& token) {
    return token.kind == TokenKind::kEnd ? "the end of the text" : QuoteWord(token.text);
  }

  // A name is read before it is known what it names: a "{" after it makes it a node, anything else
  // is left to ReadProperty to accept or refuse.
  bool ReadStatement() {
    if (token_.kind == TokenKind::kDirective) return SkipDirective();
    std::string label;
    // "label:" before a node or a property; the last one is kept.
    Token name = token_;
    if (IsMark(token_, '&')) {
      if (!Advance()) return false;
      if (token_.kind != TokenKind::kWord) return Fault("a label expected after \"&\"");
      // An "&label { ... }" node goes by the label as its name, so extending a node by reference
      // does not look up what the label stands for.
      name = token_;
    } else if (token_.kind != TokenKind::kWord && !IsMark(token_, '/')) {
      return Fault(Describe(token_) + " where a property or a node was expected");
    }
    if (!Advance()) return false;
    while (IsMark(token_, ':')) {
      label = std::string(name.text);
      if (!Advance()) return false;
      if (token_.kind == TokenKind::kDirective) return SkipDirective();
      if (token_.kind != TokenKind::kWord) {
        return Fault(Describe(token_) + " where a property or a node was expected");
      }
      name = token_;
      if (!Advance()) return false;
    }
    if (IsMark(token_, '{')) {
      if (!Advance()) return false;
      OpenNodeNamed(std::move(label), name);
      return true;
    }
    return ReadProperty(name);
  }

  // "/dts-v1/;", "/delete-node/ name;", "/include/ "file"".
  bool SkipDirective() {
    const bool include = token_.text == "/include/";
    while (true) {
      if (!Advance()) return false;
      // Leaves the end to Read, which then reports any node still open.
      if (token_.kind == TokenKind::kEnd) return true;
      // An include ends with its file name and needs no ";". The file itself is not opened, so its
      // nodes are not seen.
      if (include && token_.kind == TokenKind::kString) return Advance();
      if (IsMark(token_, ';')) return Advance();
      // A brace is not consumed: a directive without its ";" must not swallow the "}" that closes
      // the surrounding node.
      if (IsMark(token_, '{') || IsMark(token_, '}')) return true;
    }
  }

  void OpenNodeNamed(std::string label, const Token& name) {
    OpenNode node;
    node.label = std::move(label);
    node.name = std::string(name.text);
    node.line = name.line;
    const bool inDisplayTimings =
        !open_.empty() && open_.back().kind == OpenNode::Kind::kDisplayTimings;
    // Each direct child of display-timings is a timing, whatever its name. A panel-timing node
    // counts wherever it stands, and a display-timings node inside another is taken as a timing
    // too.
    if (inDisplayTimings || BaseName(name.text) == "panel-timing") {
      node.kind = OpenNode::Kind::kTiming;
      // An index and not a pointer, because the list can move its records when it grows.
      node.timing = timings_.size();
      DeviceTreeTiming timing;
      timing.label = node.label;
      timing.name = node.name;
      timing.line = node.line;
      // A panel-timing stands alone and so is native at once; a child of display-timings has to
      // wait for native-mode in CloseNode.
      timing.native = !inDisplayTimings;
      timings_.push_back(std::move(timing));
    } else if (BaseName(name.text) == "display-timings") {
      node.kind = OpenNode::Kind::kDisplayTimings;
      node.firstTiming = timings_.size();
    }
    open_.push_back(std::move(node));
  }

  bool CloseNode() {
    const OpenNode node = std::move(open_.back());
    open_.pop_back();
    if (node.kind != OpenNode::Kind::kDisplayTimings) return true;
    // No record was added since the node opened, so it has no timing to offer.
    if (node.firstTiming == timings_.size()) {
      error_ = At(node.line, "display-timings holds no timing node");
      return false;
    }
    // Without native-mode the timings keep their order and none of them is marked native.
    if (node.nativeLine == 0) return true;
    // The search starts at this node's first record, so an equal label in an earlier
    // display-timings does not match. Of equal labels in this node, the first wins.
    for (size_t i = node.firstTiming; i < timings_.size(); ++i) {
      if (timings_[i].label != node.native) continue;
      timings_[i].native = true;
      // The native timing goes first, the others keep their order.
      const auto first = timings_.begin() + static_cast<std::ptrdiff_t>(node.firstTiming);
      const auto native = timings_.begin() + static_cast<std::ptrdiff_t>(i);
      // With firstTiming 1 and the native timing at 3, records 0 1 2 3 become 0 3 1 2. Records
      // before firstTiming stay in place, so the index that an enclosing open node holds remains
      // right.
      std::rotate(first, native, native + 1);
      return true;
    }
    error_ = At(node.nativeLine, "native-mode names &" + node.native +
                                     ", which is no timing node of this display-timings");
    return false;
  }

  // The value is parsed for every property, wanted or not, because that is how its end is found.
  // Only then is it decided whether the node cares for it.
  bool ReadProperty(const Token& name) {
    Value value;
    if (IsMark(token_, '=')) {
      if (!Advance() || !ReadValue(value)) return false;
    } else if (!Expect(';', "after the property " + QuoteWord(name.text))) {
      return false;
    }
    // A property outside all nodes is read over and dropped.
    if (open_.empty()) return true;
    OpenNode& node = open_.back();
    if (node.kind == OpenNode::Kind::kDisplayTimings && name.text == "native-mode") {
      if (value.reference.empty()) {
        error_ = At(name.line, "native-mode is not <&label>");
        return false;
      }
      node.native = std::string(value.reference);
      // A repeated native-mode replaces the one before.
      node.nativeLine = name.line;
    }
    if (node.kind == OpenNode::Kind::kTiming) return StoreTimingProperty(name, value);
    return true;
  }

  // The elements of a value up to its ";": <cells>, strings, [bytes], &refs.
  bool ReadValue(Value& value) {
    value.present = true;
    size_t elements = 0;
    bool bits = false;
    while (true) {
      ++elements;
      if (token_.kind == TokenKind::kDirective && token_.text == "/bits/") {
        bits = true;
        // The first step lands on the width, the second on the element that follows it.
        if (!Advance() || !Advance()) return false;  // the width
      }
      if (IsMark(token_, '<')) {
        // Only the first element's cells are kept, and not with a /bits/ before them, since those
        // cells are not the plain 32-bit ones a timing property takes.
        const bool first = elements == 1 && !bits;
        if (!ReadCells(first ? &value.cells : nullptr, value)) return false;
        value.oneCellList = first;
      } else if (IsMark(token_, '[')) {
        while (!IsMark(token_, ']')) {
          if (!Advance()) return false;
          if (token_.kind == TokenKind::kEnd) return Fault("the byte string is not closed");
        }
        if (!Advance()) return false;
      } else if (IsMark(token_, '&') || token_.kind == TokenKind::kString) {
        if (IsMark(token_, '&') && !Advance()) return false;
        if (!Advance()) return false;
      } else {
        return Fault(Describe(token_) + " where a value was expected");
      }
      if (IsMark(token_, ';')) break;
      if (!IsMark(token_, ',')) {
        return Fault(Describe(token_) + " where \",\" or \";\" was expected in a value");
      }
      if (!Advance()) return false;
    }
    // "<1>, <2>" has set the flag at its first element; a second element of any kind takes it
    // back, so StoreTimingProperty refuses the value.
    if (elements > 1) value.oneCellList = false;
    return Advance();
  }

  // From "<" to its ">", keeping the cells (words and &refs at the top
  // level of parentheses) when `cells` is given.
  bool ReadCells(std::vector<Token>* cells, Value& value) {
    int64_t depth = 0;
    if (!Advance()) return false;
    // A ">" inside parentheses belongs to an expression such as "(8 >> 1)", so the list ends only
    // at a ">" outside of them.
    while (depth > 0 || !IsMark(token_, '>')) {
      // A ";" cannot stand in a cell list, so stopping there reports a missing ">" near its place
      // instead of at the end of the text.
      if (token_.kind == TokenKind::kEnd || IsMark(token_, ';')) {
        return Fault("the cell list is not closed with \">\"");
      }
      if (IsMark(token_, '(')) ++depth;
      if (IsMark(token_, ')')) --depth;
      if (IsMark(token_, '&') && depth == 0) {
        if (!Advance()) return false;
        // Only a reference that is the first cell of a kept list counts, as in "native-mode =
        // <&timing0>".
        if (value.reference.empty() && cells != nullptr && cells->empty()) {
          value.reference = token_.text;
        }
      }
      if (cells != nullptr) cells->push_back(token_);
      if (!Advance()) return false;
    }
    return Advance();
  }

  // Names found in neither table are passed over without a fault, as timing nodes may carry other
  // properties.
  bool StoreTimingProperty(const Token& name, const Value& value) {
    DeviceTreeTiming& timing = timings_[open_.back().timing];
    for (const DeviceTreeSwitch& property : kDeviceTreeSwitches) {
      // The name alone turns a switch on; a value, if there is one, is not looked at.
      if (name.text == property.name) timing.*property.field = true;
    }
    for (const DeviceTreeProperty& property : kDeviceTreeProperties) {
      if (name.text != property.name) continue;
      const std::string what = property.name;
      if (!value.present) {
        error_ = At(name.line, what + " has no value");
        return false;
      }
      if (!value.oneCellList || (value.cells.size() != 1 && value.cells.size() != 3)) {
        error_ = At(name.line, what + " is not one cell or three, <min typ max>");
        return false;
      }
      // Of three cells the middle one, the typical value, is taken: <10 20 30> stores 20.
      const Token& cell = value.cells[value.cells.size() == 3 ? 1 : 0];
      uint64_t number = 0;
      if (cell.kind != TokenKind::kWord || !ReadCell(cell.text, number)) {
        error_ = At(cell.line,
                    what + ": " + QuoteWord(cell.text) + " is not a number of at most 32 bits");
        return false;
      }
      timing.*property.field = static_cast<int64_t>(number);
      timing.given |= DeviceTreeBit(property.field);
      if (value.cells.size() == 3) {
        timing.ranged |= DeviceTreeBit(property.field);
      } else {
        // A later property of the same name replaces the earlier one, range included: <10 20 30>
        // and then <25> leaves 25 with no range bit.
        timing.ranged &= ~DeviceTreeBit(property.field);
      }
    }
    return true;
  }

  // A cell as dtc reads it: decimal, 0x hexadecimal, or octal after a 0.
  static bool ReadCell(std::string_view word, uint64_t& number) {
    // A lone "0" is left to the general reader below, as are the 0x forms. "010" is octal here and
    // gives 8, and "08" is refused.
    if (word.size() > 1 && word[0] == '0' && word[1] != 'x' && word[1] != 'X') {
      uint64_t result = 0;
      for (const char c : word.substr(1)) {
        if (c < '0' || c > '7') return false;
        result = result * 8 + static_cast<uint64_t>(c - '0');
        // Tested after each digit, so the product stays far below the 64 bits of the result,
        // however long the word is.
        if (result > kLargestCell) return false;
      }
      number = result;
      return true;
    }
    return ReadBoundedNumber(word, kLargestCell, true, number);
  }

  Lexer lexer_;
  Token token_;
  std::vector<OpenNode> open_;
  std::vector<DeviceTreeTiming>& timings_;
  std::string& error_;
};

// Narrower than the bytes the lexer takes in a word: a node name with "#", "*" or "?" can be read
// but not written.
bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ',' ||
         c == '.' || c == '_' || c == '+' || c == '-' || c == '@';
}

// "timing0" passes; "0timing" and "timing-0" do not.
bool IsLabel(std::string_view label) {
  if (label.empty() || (label[0] >= '0' && label[0] <= '9')) return false;
  for (const char c : label) {
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) {
      return false;
    }
  }
  return true;
}

// Tests a record before any of it is written. Values are looked at only for properties whose given
// bit is set, so a field that was never filled in cannot cause a refusal.
bool CheckWritable(const DeviceTreeTiming& t, std::string& why) {
  const std::string node = "timing node " + QuoteWord(t.name);
  if (!IsLabel(t.label)) {
    why = node + ": the label " + QuoteWord(t.label) + " is not a device tree label";
    return false;
  }
  bool nameOk = !t.name.empty();
  for (const char c : t.name) nameOk = nameOk && IsNameByte(c);
  if (!nameOk) {
    why = node + ": the name is not a device tree node name";
    return false;
  }
  for (const DeviceTreeProperty& property : kDeviceTreeProperties) {
    if ((t.given & DeviceTreeBit(property.field)) == 0) continue;
    const int64_t value = t.*property.field;
    if (value < 0 || value > static_cast<int64_t>(kLargestCell)) {
      why = node + ": " + property.name + " " + std::to_string(value) +
            (value < 0 ? " is negative" : " is past a cell's 32 bits");
      return false;
    }
  }
  // A clock of 0 is refused only when it was given; a record without a clock-frequency passes and
  // is written without that line.
  if ((t.given & DeviceTreeBit(&DeviceTreeTiming::clock_frequency)) != 0 &&
      t.clock_frequency == 0) {
    why = node + ": clock-frequency is 0";
    return false;
  }
  return true;
}

}  // namespace

// A property's bit is its index in kDeviceTreeProperties, so reordering the table changes what
// stored masks mean, and it can hold at most 32 entries. A field that is not in the table gives 0,
// which sets and tests nothing.
uint32_t DeviceTreeBit(int64_t DeviceTreeTiming::*field) {
  for (size_t i = 0; i < std::size(kDeviceTreeProperties); ++i) {
    if (kDeviceTreeProperties[i].field == field) return uint32_t{1} << i;
  }
  return 0;
}

bool ReadDeviceTreeTimings(std::string_view text, std::vector<DeviceTreeTiming>& timings,
                           std::string& error) {
  // Reads into a list of its own, so after a failure the caller's `timings` is as it was; after
  // success its former content is replaced, not added to.
  std::vector<DeviceTreeTiming> read;
  if (!Reader(text, read, error).Read()) return false;
  timings = std::move(read);
  return true;
}

// Appends to `out` and leaves what it already holds.
bool WriteDisplayTimings(const std::vector<DeviceTreeTiming>& timings, std::string& out,
                         std::string& why) {
  if (timings.empty()) {
    why = "display-timings needs at least one timing node";
    return false;
  }
  // All records are checked before the first byte is written, so a refusal leaves `out` unchanged.
  for (const DeviceTreeTiming& t : timings) {
    if (!CheckWritable(t, why)) return false;
  }
  // The first record becomes native-mode whatever the records' native flags say, so a caller
  // chooses the native timing by the order of the list.
  out += "display-timings {\n    native-mode = <&" + timings.front().label + ">;\n";
  for (const DeviceTreeTiming& t : timings) {
    out += "    " + t.label + ": " + t.name + " {\n";
    for (const DeviceTreeProperty& property : kDeviceTreeProperties) {
      if ((t.given & DeviceTreeBit(property.field)) == 0) continue;
      out += "        ";
      out += property.name;
      out += " = <";
      // Writes the single stored value, so a property read as <10 20 30> comes out as <20>.
      AppendDecimal(out, t.*property.field);
      out += ">;\n";
    }
    for (const DeviceTreeSwitch& property : kDeviceTreeSwitches) {
      if (t.*property.field) out += std::string("        ") + property.name + ";\n";
    }
    out += "    };\n";
  }
  out += "};\n";
  return true;
}
