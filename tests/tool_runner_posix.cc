// SPDX-License-Identifier: MIT
// Runs the tools as POSIX processes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "tool_runner.h"

// Starts a program with posix_spawn in a chosen directory, waits for it to end and returns its
// exit status or signal with the text it wrote. RunTool does the work: the streams go to files
// named after the directory, which are read back and then removed. RunToolUnprivileged goes
// through it as well, with setpriv in front when the tests run as root. The last two functions
// supply the wording that expected messages have on this platform.
extern char** environ;

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& dir, const std::string& stdoutPath,
                const std::string& stdinPath) {
  // Beside the directory, so that its files stay what the tool left.
  const std::string outPath = dir + ".out";
  const std::string errPath = dir + ".err";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // File actions run in the order they are added, so relative paths in the opens below start from
  // dir. outPath and errPath are built from dir, so dir must be absolute for Slurp to find the
  // same files.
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
  // posix_spawn returns the error number. A failed exec may instead show up as exit status 127.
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
  // setpriv takes the first word that is not an option as the program and execs it, so the status
  // is still the tool's.
  std::vector<std::string> command = {"--reuid=65534", "--regid=65534", "--clear-groups",
                                      program};
  command.insert(command.end(), args.begin(), args.end());
  return RunTool("/usr/bin/setpriv", command, dir);
}

std::string Reason(Failure failure) {
  switch (failure) {
    case Failure::kNoSuchFile:
    case Failure::kNoSuchFolder:
    case Failure::kEmptyName:
      return "No such file or directory";
    case Failure::kFolder:
      return "Is a directory";
  }
  return "";
}

std::string HelpAfterUsage(const std::string& program) {
  const std::string name = std::filesystem::path(program).filename().string();
  return "See the manual pages " + name + "(1) and " + name +
         "(5) for the options and the file format.\n";
}
