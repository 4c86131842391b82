// TEMPORARY: stand-ins that keep the script library linking until the
// archive loader and the expression compiler land. Each is weak, so the real
// definition wins wherever it is linked in. Remove this file once both exist.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

__attribute__((weak)) int32_t ReadFlagBase = 0;

__attribute__((weak)) int LoadScript(std::string_view, int) { return 1; }

__attribute__((weak)) std::vector<uint8_t> CompileExpression(std::string_view,
                                                             std::vector<std::string>*) {
  return {255};
}

}  // namespace orvo
