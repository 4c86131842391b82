// Field routines.
