/*
 * Passes the arguments to RunCommandLine, whose result becomes the exit status.
 */
#include "tools/cli.h"

int main(int argc, char** argv) { return orvo::RunCommandLine(argc, argv); }
