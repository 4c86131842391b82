#pragma once
// Opening a web address with the desktop's default handler (xdg-open), for
// the script's WEB command. Only plain http and https addresses are handed
// on, as one argument of an argument vector, never through a shell.
#include <string_view>

namespace orvo::platform {

inline constexpr size_t kMaxWebAddressBytes = 2048;

// True for "http://" or "https://" (scheme in any letter case) followed by a
// host and at most kMaxWebAddressBytes in all, made of printable ASCII only:
// no blanks, quotes, backslashes, angle brackets or control bytes.
bool IsWebAddress(std::string_view address);

// Starts xdg-open on the address and returns at once; the opener's exit is
// collected later. False when the address is not a web address or the
// opener cannot be started.
[[nodiscard]] bool OpenWebAddress(std::string_view address);

}  // namespace orvo::platform
