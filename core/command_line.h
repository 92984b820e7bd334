// SPDX-License-Identifier: MIT
#ifndef QV_CORE_COMMAND_LINE_H_
#define QV_CORE_COMMAND_LINE_H_

// The command line of both tools. One argument is a file name, "-" for
// standard input, or one of the options that stand alone (--help,
// --version). With more than one, the last word is the file, whatever it
// looks like, unless an option given reads none; the words before it are
// options, in any order, and "--" among them ends them. Each option's facts
// are one row of kCommandOptions: what it is called, whether it takes the
// next word as its value, whether it may be given again, whether the
// command reads a file, and which options it goes with.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

/// What an option asks for.
enum class OptionId : uint8_t {
  kNames,
  kCheck,
  kJson,
  kTiming,
  kExport,
  kHelp,
  kVersion,
  kEndOfOptions,
};

/// The bit of `id` in CommandOption::goesWith.
constexpr uint32_t OptionBit(OptionId id) { return uint32_t{1} << static_cast<unsigned>(id); }

/// One spelling of an option and what it does.
struct CommandOption {
  /// The word on the command line.
  std::string_view word;
  OptionId id;
  /// What --help shows of the option's words ("--names file", "--help | -h"),
  /// or empty for a spelling that another row's help line already shows.
  std::string_view synopsis = {};
  /// The line of --help after the synopsis.
  std::string_view help = {};
  /// The option takes the next word as its value, whatever it looks like.
  bool takesValue = false;
  /// The option may be given more than once.
  bool repeats = false;
  /// The command reads the file that the last word names.
  bool readsFile = true;
  /// The option is the whole command line, its one argument.
  bool alone = false;
  /// Only where IsSystemHelpSwitch accepts the word.
  bool systemOnly = false;
  /// The options, by OptionBit, that it may be given with; two options go
  /// together when either row says so.
  uint32_t goesWith = 0;
};

/// The options of both tools, in the order --help lists them.
extern const std::span<const CommandOption> kCommandOptions;

/// An option given, with its value when it takes one.
struct GivenOption {
  OptionId id;
  std::string value;
};

/// A command line that `options` accept.
struct CommandLine {
  std::vector<GivenOption> options;
  /// The file to read, unless the options read none.
  std::optional<std::string> file;

  bool Has(OptionId id) const;
};

/// Reads `words`, the arguments after the program's name, by the rows of
/// `options`; nothing when the words are no command: none, an unknown
/// option, one given twice that may not be, a missing file name or value,
/// or options that do not go together.
std::optional<CommandLine> ParseCommandLine(std::span<const std::string> words,
                                            std::span<const CommandOption> options);

/// The help lines of `program`, one for each row of `options` that has a
/// synopsis, after a line for "-".
std::string HelpOptions(std::string_view program,
                        std::span<const CommandOption> options = kCommandOptions);

#endif  // QV_CORE_COMMAND_LINE_H_
