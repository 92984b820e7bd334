// SPDX-License-Identifier: MIT
#include "test_hooks.h"

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace {

std::optional<std::string> g_hooks;  // set by the test in its own process
std::map<std::string, int, std::less<>> g_counts;
int g_steps = 0;

// True when the hooks that the test named, separated by commas, hold one
// that begins with `prefix`; `rest` receives what follows it.
bool FindHook(std::string_view prefix, std::string_view& rest) {
  const char* hooks = g_hooks ? g_hooks->c_str() : std::getenv("QV_TEST_HOOK");
  std::string_view list = hooks == nullptr ? std::string_view() : std::string_view(hooks);
  while (!list.empty()) {
    const size_t comma = list.find(',');
    const std::string_view hook = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (hook.starts_with(prefix)) {
      rest = hook.substr(prefix.size());
      return true;
    }
  }
  return false;
}

}  // namespace

void PauseForTest(std::string_view point) {
  std::string_view rest;
  if (FindHook("pause:" + std::string(point), rest) && rest.empty()) StopForTest();
}

int FaultForTest(std::string_view operation) {
  const std::string name(operation);
  const std::string prefixes[] = {"fail:" + name + ":" + std::to_string(++g_counts[name]) + ":",
                                  "fail:step:" + std::to_string(++g_steps) + ":"};
  for (const std::string& prefix : prefixes) {
    std::string_view rest;
    if (FindHook(prefix, rest)) return std::atoi(std::string(rest).c_str());
  }
  return 0;
}

void SetTestHooks(std::string_view hooks) {
  g_hooks = std::string(hooks);
  g_counts.clear();
  g_steps = 0;
}

int FaultPointsPassed() { return g_steps; }
