#pragma once
// Calls an operation of a table (an upcall or a screen driver's entry) when
// it is set; an empty one does nothing and answers a zero value.
#include <type_traits>

namespace orvo {

template <typename R, typename... Params, typename... Args>
R CallUp(R (*entry)(Params...), Args... args) {
  if constexpr (std::is_void_v<R>) {
    if (entry) entry(args...);
  } else {
    return entry ? entry(args...) : R{};
  }
}

}  // namespace orvo
