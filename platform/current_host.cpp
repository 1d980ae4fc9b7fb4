#include "platform/current_host.h"

namespace marl {
namespace {

Host* current_host = nullptr;

}  // namespace

void SetCurrentHost(Host& host) {
  current_host = &host;
}

Host& CurrentHost() {
  return *current_host;
}

}  // namespace marl
