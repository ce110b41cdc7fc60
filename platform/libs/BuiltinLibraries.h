#pragma once
// The built-in libraries, registered with the loader from one table: a new library is one row
// there (its unit's register routine).

void RegisterBuiltinLibraries();
