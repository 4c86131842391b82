#pragma once
// The environment the libraries below the engine read when they start. It
// is set once, first thing, before any thread of the process starts (a
// variable set while another thread reads the environment may pull the
// table from under it).

namespace orvo::platform {

// - Without a session bus to reach (DBUS_SESSION_BUS_ADDRESS unset and no
//   $XDG_RUNTIME_DIR/bus socket), the bus library would start one of its own
//   through a forked helper when the video system asks for the input method.
//   Nothing the game uses lives on such a new bus, and the fork costs a copy
//   of every page written afterwards; so the address is set to one that
//   fails at once. A bus that exists is left alone.
// - The sound library's log stays quiet (ALSOFT_LOGLEVEL 0) unless the user
//   set it: a machine without a sound device is common and the engine says
//   so itself.
void PrepareProcessEnvironment();

}  // namespace orvo::platform
