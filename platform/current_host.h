// The host the program runs on: set by the program's start, reached by every service.
#pragma once

namespace marl {

class Host;

void SetCurrentHost(Host& host);
Host& CurrentHost();

}  // namespace marl
