#pragma once
// The start of every program on the platform layer (the tool, the tests, the benchmarks, the
// sample installation): the Windows machine under the run-time library's files, then the
// built-in libraries. Called first thing in main, before anything opens a file or a library;
// calling it again is harmless.

void StartPlatform();
