// SPDX-License-Identifier: MIT
#include "command_line.h"

#include <algorithm>

#include "platform_file.h"

namespace {

// A row for each spelling; the help rows stand alone and read no file.
constexpr CommandOption kOptions[] = {
    {.word = "--names", .id = OptionId::kNames, .synopsis = "--names file",
     .help = "dumps a binary file with constants by name"},
    {.word = "--check", .id = OptionId::kCheck, .synopsis = "--check file",
     .help = "says whether the file's timings can work"},
    {.word = "--json", .id = OptionId::kJson, .synopsis = "--json file",
     .help = "prints the file, or with --check the report, as JSON",
     .goesWith = OptionBit(OptionId::kCheck)},
    {.word = "--timing", .id = OptionId::kTiming, .synopsis = "--timing source",
     .help = "prints a text for the timings a source names", .takesValue = true, .repeats = true,
     .readsFile = false},
    {.word = "--export", .id = OptionId::kExport, .synopsis = "--export format file",
     .help = "prints the file's timings as modeline, dt, hdmi or edid", .takesValue = true},
    {.word = "--help", .id = OptionId::kHelp, .synopsis = "--help | -h", .help = "prints this help",
     .readsFile = false, .alone = true},
    {.word = "-h", .id = OptionId::kHelp, .readsFile = false, .alone = true},
    {.word = "-?", .id = OptionId::kHelp, .synopsis = "-?", .help = "prints this help",
     .readsFile = false, .alone = true},
    {.word = "/?", .id = OptionId::kHelp, .synopsis = "/?", .help = "prints this help",
     .readsFile = false, .alone = true, .systemOnly = true},
    {.word = "--version", .id = OptionId::kVersion, .synopsis = "--version",
     .help = "prints the version", .readsFile = false, .alone = true},
    {.word = "--", .id = OptionId::kEndOfOptions, .synopsis = "-- file",
     .help = "reads a file whose name looks like an option"},
};

// Where the system does not accept "/?", its row is neither found nor listed in the help, so that
// word alone is a file name.
bool Exists(const CommandOption& option) {
  return !option.systemOnly || IsSystemHelpSwitch(option.word);
}

// Matches the whole word exactly. The result points into `options`, and null leaves the caller to
// decide between a file name and an error.
const CommandOption* FindOption(std::span<const CommandOption> options, std::string_view word) {
  for (const CommandOption& option : options) {
    if (option.word == word && Exists(option)) return &option;
  }
  return nullptr;
}

// Whether the options given so far go together, each once unless it may
// repeat: `rows` holds the row of each.
bool GoTogether(const std::vector<const CommandOption*>& rows) {
  // Compares each pair once, so no option or a single one passes. --check with --json passes in
  // either order by the --json row alone; --names with --check fails, as neither row allows the
  // other.
  for (size_t i = 0; i < rows.size(); ++i) {
    for (size_t k = 0; k < i; ++k) {
      if (rows[i]->id == rows[k]->id) {
        if (!rows[i]->repeats) return false;
      } else if ((rows[i]->goesWith & OptionBit(rows[k]->id)) == 0 &&
                 (rows[k]->goesWith & OptionBit(rows[i]->id)) == 0) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

const std::span<const CommandOption> kCommandOptions = kOptions;

bool CommandLine::Has(OptionId id) const {
  return std::any_of(options.begin(), options.end(),
                     [id](const GivenOption& option) { return option.id == id; });
}

std::optional<CommandLine> ParseCommandLine(std::span<const std::string> words,
                                            std::span<const CommandOption> options) {
  if (words.empty()) return std::nullopt;
  CommandLine line;
  if (words.size() == 1) {
    // One word is a file unless it names an option; only the options that
    // stand alone are a command then ("--" alone is a file of that name).
    const CommandOption* option = FindOption(options, words[0]);
    if (option == nullptr || option->id == OptionId::kEndOfOptions) {
      line.file = words[0];
    } else if (option->alone) {
      // The id is stored rather than the word, so "-h" and "--help" give the same command.
      line.options.push_back({option->id, ""});
    } else {
      // An option such as --check, given alone, lacks its file name; it is not taken as a file
      // called "--check".
      return std::nullopt;
    }
    return line;
  }
  std::vector<const CommandOption*> rows;
  // Stays true until an option that reads no file is given, and decides whether the last word is
  // the file.
  bool readsFile = true;
  for (size_t i = 0; i < words.size(); ++i) {
    // Tested before the lookup, so that the last word is the file even when it spells an option:
    // "--check --json" checks a file named "--json".
    if (readsFile && i + 1 == words.size()) {
      line.file = words[i];
      break;
    }
    const CommandOption* option = FindOption(options, words[i]);
    if (option == nullptr || option->alone) return std::nullopt;
    if (option->id == OptionId::kEndOfOptions) {
      // Only the file may follow.
      if (!readsFile || i + 2 != words.size()) return std::nullopt;
      line.file = words[i + 1];
      break;
    }
    GivenOption given{option->id, ""};
    if (option->takesValue) {
      if (i + 1 == words.size()) return std::nullopt;
      // Stepping i here keeps the loop from reading the value as an option or as the file.
      given.value = words[++i];
    }
    rows.push_back(option);
    readsFile = readsFile && option->readsFile;
    line.options.push_back(std::move(given));
  }
  // Refuses a line whose last word went to an option: "--export edid" takes "edid" as the value
  // and leaves no file, though readsFile is still true. Options that may not be combined are also
  // refused here, once all are known.
  if (readsFile != line.file.has_value() || !GoTogether(rows)) return std::nullopt;
  return line;
}

std::string HelpOptions(std::string_view program, std::span<const CommandOption> options) {
  // The file name "-" heads the list; the texts start in one column.
  constexpr std::string_view kStandardInput = "-";
  size_t width = kStandardInput.size();
  for (const CommandOption& option : options) {
    if (Exists(option)) width = std::max(width, option.synopsis.size());
  }
  const auto appendLine = [&](std::string& out, std::string_view synopsis, std::string_view help) {
    out += "   ";
    out += program;
    out += ' ';
    out += synopsis;
    // The width is the longest synopsis shown, so the subtraction cannot go below zero. With
    // "--export format file", 20 characters, as the longest, that row gets 3 spaces and "-" gets
    // 22.
    out.append(width + 3 - synopsis.size(), ' ');
    out += help;
    out += '\n';
  };
  std::string out;
  appendLine(out, kStandardInput, "reads the file from standard input");
  for (const CommandOption& option : options) {
    // A row without a synopsis, such as "-h", is skipped because the "--help" row already shows
    // its spelling.
    if (!option.synopsis.empty() && Exists(option)) appendLine(out, option.synopsis, option.help);
  }
  return out;
}
