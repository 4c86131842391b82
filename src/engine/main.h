#pragma once
// Entry of a game run and the main loop.
namespace orvo {}
