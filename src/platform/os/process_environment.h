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
// - The input method's compose table (half a megabyte of text that the
//   video system's start reads each run, 15-20 ms) is kept compiled in
//   $XDG_CACHE_HOME/orvo/x11-compose (XCOMPOSECACHE), unless the user chose
//   a folder for it or keeps ~/.compose-cache. libX11 writes it the first
//   time and reads it in a few milliseconds after that; it keeps none for
//   root.
void PrepareProcessEnvironment();

}  // namespace orvo::platform
