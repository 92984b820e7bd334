// SPDX-License-Identifier: MIT
// Runs the tools as POSIX processes.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "command_line.h"
#include "converter.h"
#include "timing_source.h"
#include "tool_runner.h"

extern char** environ;

namespace {

// The signals that this process ignores: a test suite started as a
// background job ignores SIGINT and SIGQUIT, under nohup SIGHUP too.
sigset_t IgnoredSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int number = 1; number < NSIG; ++number) {
    struct sigaction action;
    if (sigaction(number, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) {
      sigaddset(&set, number);
    }
  }
  return set;
}

}  // namespace

ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                const std::string& dir, const std::string& stdoutPath,
                const std::string& stdinPath) {
  // Beside the directory, so that its files stay what the tool left.
  const std::string outPath = dir + ".out";
  const std::string errPath = dir + ".err";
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
  // The tool starts with the signals that this process ignores at their
  // default action, as from a shell in the foreground.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t ignored = IgnoredSignals();
  posix_spawnattr_setsigdefault(&attributes, &ignored);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
  pid_t pid;
  ToolRun run;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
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
  return HelpOptions(name) + std::string(kTimingSourceHelp) + "See the manual pages " + name +
         "(1) and " + name + "(5) for the options and the file format.\n";
}

ToolRun RunToolWith(const std::string& program, const std::vector<std::string>& args,
                    const std::string& dir, const RunSetup& setup) {
  const std::string outPath = dir + ".out";
  const std::string errPath = dir + ".err";
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> environment;
  for (char** variable = environ; *variable != nullptr; ++variable) {
    environment.push_back(*variable);
  }
  environment.push_back("QV_TEST_HOOK=" + setup.hooks);
  std::vector<char*> envp;
  for (std::string& variable : environment) envp.push_back(variable.data());
  envp.push_back(nullptr);
  int pipeEnds[2] = {-1, -1};
  if (setup.out == "pipe") {
    if (pipe(pipeEnds) != 0) throw std::runtime_error("cannot make a pipe");
    // The reader goes before the child starts, so that its first write
    // already finds none.
    close(pipeEnds[0]);
  }
  // Under a file-size limit the messages come through pipes, which the
  // limit does not cut; they are short enough to wait in them.
  int captured[2][2] = {{-1, -1}, {-1, -1}};
  if (setup.fileSizeLimit > 0 && (pipe(captured[0]) != 0 || pipe(captured[1]) != 0)) {
    throw std::runtime_error("cannot make a pipe");
  }
  const std::string out = setup.out.empty() ? outPath : setup.out;
  const sigset_t ignored = IgnoredSignals();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("cannot start " + program);
  if (pid == 0) {
    // Only async-signal-safe calls between fork and exec.
    const int in = open("/dev/null", O_RDONLY);
    dup2(in, STDIN_FILENO);
    const int err = setup.errAppend.empty()
                        ? open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                        : open(setup.errAppend.c_str(), O_WRONLY | O_APPEND);
    dup2(setup.fileSizeLimit > 0 ? captured[1][1] : err, STDERR_FILENO);
    if (setup.out == "closed") {
      close(STDOUT_FILENO);
    } else if (setup.out == "pipe") {
      dup2(pipeEnds[1], STDOUT_FILENO);
    } else if (setup.fileSizeLimit > 0) {
      dup2(captured[0][1], STDOUT_FILENO);
    } else {
      dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), STDOUT_FILENO);
    }
    closefrom(3);
    // The signals that this process ignores are at their default action,
    // as from a shell in the foreground; the blocked ones stay blocked.
    for (int number = 1; number < NSIG; ++number) {
      if (sigismember(&ignored, number) == 1) {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        sigaction(number, &action, nullptr);
      }
    }
    // A signal that dumps core leaves no core file among the outputs.
    const rlimit noCore = {0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    if (setup.fileSizeLimit > 0) {
      const rlimit limit = {static_cast<rlim_t>(setup.fileSizeLimit),
                            static_cast<rlim_t>(setup.fileSizeLimit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (chdir(dir.c_str()) == 0) execve(program.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (pipeEnds[1] >= 0) close(pipeEnds[1]);
  for (int (&ends)[2] : captured) {
    if (ends[1] >= 0) close(ends[1]);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, WUNTRACED);
  if (WIFSTOPPED(wstatus)) {
    if (setup.atPause) setup.atPause(pid);
    kill(pid, SIGCONT);
    waitpid(pid, &wstatus, 0);
  }
  ToolRun run;
  if (WIFEXITED(wstatus)) run.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) run.signal = WTERMSIG(wstatus);
  if (setup.out.empty()) run.out = Slurp(outPath);
  if (setup.errAppend.empty()) run.err = Slurp(errPath);
  for (std::string* text : {&run.out, &run.err}) {
    int& end = captured[text == &run.out ? 0 : 1][0];
    if (end < 0) continue;
    text->clear();
    char chunk[4096];
    for (ssize_t n; (n = read(end, chunk, sizeof chunk)) > 0;) {
      text->append(chunk, static_cast<size_t>(n));
    }
    close(end);
  }
  std::filesystem::remove(outPath);
  std::filesystem::remove(errPath);
  return run;
}
