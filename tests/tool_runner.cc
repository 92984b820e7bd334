// SPDX-License-Identifier: MIT
#include "tool_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include <gtest/gtest.h>

#include "le32.h"

extern char** environ;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

const std::string kModeUsage =
    "Usage: qvcustom filename\n"
    "   Process a binary customization file or a registry settings file\n"
    "   and converts it to its inverse.  The type of the file is\n"
    "   determined automatically by the utility.  When processing a\n"
    "   binary file, the registry text is output to standard out.  When\n"
    "   processing a registry text file, the output binary filename is\n"
    "   specified inside the registry file.\n";
const std::string kPanelUsage =
    "Usage: qvpanel filename\n"
    "   Process a binary panel customization file or a registry settings file\n"
    "   and converts it to its inverse.  The type of the file is\n"
    "   determined automatically by the utility.  When processing a\n"
    "   binary file, the registry text is output to standard out.  When\n"
    "   processing a registry text file, the output binary filename is\n"
    "   specified inside the registry file.\n";

ScratchDir::ScratchDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "qvtest.XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

void ScratchDir::Write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path_ + "/" + name, std::ios::binary) << bytes;
}

std::string ScratchDir::Read(const std::string& name) const {
  const std::string path = path_ + "/" + name;
  if (!std::filesystem::exists(path)) return "<missing>";
  return Slurp(path);
}

std::map<std::string, std::string> ScratchDir::Files() const {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(path_)) {
    const std::string name = entry.path().filename().string();
    files[name] = entry.is_regular_file() ? Slurp(entry.path().string()) : "<not a file>";
  }
  return files;
}

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& dir, const std::string& stdoutPath,
                const std::string& stdinPath) {
  const std::string outPath = dir + "/../" + std::filesystem::path(dir).filename().string() + ".out";
  const std::string errPath = outPath + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinPath.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO,
                                   stdoutPath.empty() ? outPath.c_str() : stdoutPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  pid_t pid;
  ToolRun run;
  const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) throw std::runtime_error("cannot start " + program);
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
  if (stdoutPath.empty()) run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}

ToolRun RunToolUnprivileged(const std::string& program, const std::vector<std::string>& args,
                            const std::string& dir) {
  if (geteuid() != 0) return RunTool(program, args, dir);
  std::vector<std::string> command = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                      program};
  command.insert(command.end(), args.begin(), args.end());
  return RunTool("/usr/bin/setpriv", command, dir);
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

void ExpectCompileRun(const std::string& program, const std::string& text,
                      const std::string& out, const std::map<std::string, std::string>& outputs,
                      int status) {
  ScratchDir dir;
  dir.Write("in.txt", text);
  const ToolRun run = RunTool(program, {"in.txt"}, dir.path());
  EXPECT_EQ(run.signal, 0) << "killed by a signal";
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.out, out);
  EXPECT_EQ(run.err, "");
  std::map<std::string, std::string> files = outputs;
  files["in.txt"] = text;
  EXPECT_EQ(dir.Files(), files);
}

void SetWord(std::string& binary, size_t position, uint32_t value) {
  std::string word;
  AppendLe32(word, value);
  binary.replace(position, 4, word);
}
