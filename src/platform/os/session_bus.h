#pragma once
// The desktop's message bus, which the video system asks for the input
// method and the screen saver.

namespace orvo::platform {

// Without a session bus to reach (DBUS_SESSION_BUS_ADDRESS unset and no
// $XDG_RUNTIME_DIR/bus socket), the bus library would start one of its own
// through a forked helper. Nothing the game uses lives on such a new bus, and
// the fork costs a copy of every page written afterwards; so the address is
// set to one that fails at once. A bus that exists is left alone. Call before
// the video system starts, while the process has one thread.
void KeepBusFromAutolaunching();

}  // namespace orvo::platform
