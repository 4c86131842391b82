#pragma once
// The one place where the engine hands the lower layers what they call back
// into: the command table's entries, every upcall of the interpreter and the
// picture layers, the service table, the screen table's entries and the
// subsystems' lifecycle records. Parts not built yet get their stand-ins
// here (engine/standins.h), and nowhere else.
#include <string_view>

namespace orvo {

// Run at start-up after the records are reset (ResetAtStartup). Leaves no
// upcall empty; a subsystem not built yet gets its stand-in.
void WireSubsystems();

// True when every entry of the interpreter's and the layers' upcall tables
// and of the service table is assigned (checked by a test after start-up).
bool AllUpcallsWired();
// True when every entry of the screen table and every lifecycle record is
// filled, stand-ins counting as filled (checked by a test after start-up).
bool EveryScreenAndSubsystemFilled();

// The built table, by the name of a part of the engine (the screen table's
// names, and "screenModes", "menus", "confirmPanel", "manpu", "movies",
// "backgroundAnimation", "nameEntry", "replay", "developerWatch"): true
// when it is built, false while it is a stand-in and for a name the table
// does not know; "" (no part) is built. The window menu greys the items of
// parts not built; the commands of screens not built report so. A part
// that lands sets its entry.
bool IsBuilt(std::string_view part);
bool IsKnownPart(std::string_view part);

// The wiring's own steps (engine/wiring_screens.cpp,
// engine/wiring_lifecycle.cpp).
void WireScreens();
void WireSubsystemRecords();

}  // namespace orvo
