#include "tools/cli.h"

#include <cstdio>

namespace orvo {

int RunCommandLine(int, char**) {
  std::puts("orvo 0.1.0");
  return 0;
}

}  // namespace orvo
