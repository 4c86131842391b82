#pragma once
// Field routines for the definition texts and the compiler's lines ("KEY:a,b,c"),
// and the two folder-name helpers used at start-up. Lines are CP932 bytes; the
// separators "," and ":" are ASCII and never occur as trail bytes of the
// double-byte characters the games use, so the routines work byte by byte.
#include <cstdint>
#include <string>
#include <string_view>

namespace orvo {

// Field n (from 0) of the line, or "" when there is none. Leading blanks of the
// whole line are skipped; nothing else is trimmed.
std::string FieldText(std::string_view line, int n);
// As FieldText, but "_EOL_" for an empty line, a missing field and the empty
// field after a trailing separator ("A," field 1). A line of blanks gives "".
std::string FieldTextOrEol(std::string_view line, int n);
// Field n read by ParseNumber; 0 when missing.
int32_t FieldNumber(std::string_view line, int n);
// "[-][$]digits": decimal, or hexadecimal after "$"; leading blanks skipped,
// letters read in either case, reading stops at the first other character.
// The 32-bit accumulator wraps. Anything unreadable gives 0.
int32_t ParseNumber(std::string_view text);

// Paths here are text with "\" (or "/") separators that name an absolute
// path on this machine. LongPathName gives each existing component as the file
// system spells it (letter case matched); a path that does not exist comes back
// unchanged. A bare drive ("c:") is upper-cased.
std::string LongPathName(std::string_view path);
// Cut at the first NUL, then LongPathName, keeping a trailing "\" if the path
// had one. An empty path stays empty.
std::string NormalizeFolder(std::string_view path);

}  // namespace orvo
