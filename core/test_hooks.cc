// SPDX-License-Identifier: MIT
#include "test_hooks.h"

#include <signal.h>

#include <cstdlib>
#include <string>

namespace {

std::string_view Hook() {
  const char* hook = std::getenv("QV_TEST_HOOK");
  return hook == nullptr ? std::string_view() : std::string_view(hook);
}

}  // namespace

void PauseForTest(std::string_view point) {
  if (Hook() == "pause:" + std::string(point)) raise(SIGSTOP);
}

int FaultForTest(std::string_view operation, int count) {
  const std::string prefix = "fail:" + std::string(operation) + ":" + std::to_string(count) + ":";
  const std::string_view hook = Hook();
  if (!hook.starts_with(prefix)) return 0;
  return std::atoi(std::string(hook.substr(prefix.size())).c_str());
}
