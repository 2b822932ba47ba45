#pragma once

struct sqlite3;

// Registers the Access functions that the program's SQL uses on one database connection:
//   IsNull(x)   1 when x is NULL, else 0
//   Left(s, n)  the first n characters of s as text; NULL when s or n is NULL
// Both are deterministic and free of side effects. Returns false when registering failed.
bool registerJetFunctions(sqlite3* db);
