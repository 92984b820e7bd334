#include "converter.h"

#include <unistd.h>

#include <new>

#include "console.h"
#include "display_timing.h"
#include "platform_file.h"
#include "settings_header.h"

namespace {

int DumpBinary(const ConverterTool& tool, std::string_view inputName, std::string_view bytes) {
  std::string errors = "Binary Input File: ";
  errors += inputName;
  errors += '\n';
  const std::string missing = tool.findMissingPart(bytes);
  if (!missing.empty()) {
    errors += "Invalid binary file: ";
    errors += inputName;
    errors += " - " + missing + " lies beyond the end of the file\n";
  }
  WriteAll(STDERR_FILENO, errors);
  if (!missing.empty()) return 1;
  TextSink out(STDOUT_FILENO);
  tool.dump(inputName, bytes, out);
  if (!out.Flush()) {
    WriteAll(STDERR_FILENO, "Unable to write standard output (" + ErrorText(out.error()) + ")\n");
    return 1;
  }
  return 0;
}

// Replaces an output's content; prints why it could not.
bool CommitOutput(OutputFile& file, const std::string& name,
                  std::initializer_list<std::string_view> pieces) {
  const int error = file.Commit(pieces);
  if (error == 0) return true;
  g_console += "Unable to write output file: " + name + " (" + ErrorText(error) + ")\n";
  return false;
}

int Convert(int argc, char** argv, const ConverterTool& tool) {
  if (argc != 2) {
    g_console += tool.usage;
    return 0;
  }
  const std::string inputName = argv[1];
  std::string input;
  if (!ReadWholeFile(inputName, input)) {
    g_console += "Unable to open input file: " + inputName + "\n";
    return 0;
  }
  if (HasMagic(input)) return DumpBinary(tool, inputName, input);
  return CompileText(tool, input);
}

}  // namespace

int CompileText(const ConverterTool& tool, std::string_view input, std::string* binary) {
  if (binary != nullptr) binary->clear();
  // The text ends at the first zero byte.
  TextBuffer text{input.substr(0, input.find('\0'))};
  SettingsHeader header;
  OutputFile binaryFile;
  OutputFile infFile;
  if (!ReadSettingsHeader(text, header, binaryFile, infFile)) return 0;
  BinaryImage image;
  if (!tool.compile(text, image)) return 0;
  if (binary != nullptr) *binary = image.Bytes();
  std::string inf;
  WriteDriverInf(tool.infVariant, inf, header.infName, header.diskId, header.binaryName,
                 static_cast<int64_t>(image.size()), LocalDateOf(CurrentTime()));
  if (!CommitOutput(binaryFile, header.binaryName, {image.head, image.tail}) ||
      !CommitOutput(infFile, header.infName, {inf})) {
    return 1;
  }
  return 0;
}

int RunConverter(int argc, char** argv, const ConverterTool& tool) {
  int status;
  try {
    status = Convert(argc, argv, tool);
  } catch (const std::bad_alloc&) {
    g_console += "Unable to allocate memory.  Exiting...\n";
    status = 0;
  }
  WriteAll(STDOUT_FILENO, g_console);
  return status;
}
