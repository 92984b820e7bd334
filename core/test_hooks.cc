// SPDX-License-Identifier: MIT
#include "test_hooks.h"

#include <cstdlib>
#include <string>

namespace {

// True when the hooks that the test named, separated by commas, hold one
// that begins with `prefix`; `rest` receives what follows it.
bool FindHook(std::string_view prefix, std::string_view& rest) {
  const char* hooks = std::getenv("QV_TEST_HOOK");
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

int FaultForTest(std::string_view operation, int count) {
  const std::string prefix = "fail:" + std::string(operation) + ":" + std::to_string(count) + ":";
  std::string_view rest;
  if (!FindHook(prefix, rest)) return 0;
  return std::atoi(std::string(rest).c_str());
}
