// TEMPORARY: a stand-in that keeps the script library linking until the
// expression compiler lands. It is weak, so the real definition wins wherever
// it is linked in. Remove this file once it exists.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvo {

__attribute__((weak)) std::vector<uint8_t> CompileExpression(std::string_view,
                                                             std::vector<std::string>*) {
  return {255};
}

}  // namespace orvo
