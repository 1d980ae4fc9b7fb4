/*
 * Keeps the status text in one string: SetStatus compares with it before calling the host, and
 * StartStatus clears it without a call.
 */
#include "platform/status.h"

#include "platform/current_host.h"
#include "platform/host.h"

namespace marl {
namespace {

std::string status_line;

}  // namespace

void StartStatus() {
  status_line.clear();
}

void SetStatus(std::string_view status) {
  if (status == status_line) return;
  status_line = status;
  CurrentHost().ShowStatus(status_line);
}

const std::string& CurrentStatus() {
  return status_line;
}

}  // namespace marl
