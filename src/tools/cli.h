#pragma once
// The `orvo` command line: one entry per sub-command.
namespace orvo {

[[nodiscard]] int RunCommandLine(int argc, char** argv);

}  // namespace orvo
