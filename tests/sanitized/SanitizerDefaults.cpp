// The sanitizers' settings of every program of a sanitized tree, so that a test, a child it
// starts and a program run by hand all check alike. Options given in the environment still
// come after these and win.

extern "C" {

// intercept_tls_get_addr=0: GCC 12's runtime takes the thread-local block of a library opened
// at run time (the engine's plugins) that malloc happened to place 16 bytes into a page for a
// block of glibc 2.19, reads a wild range from the bytes before it, and the leak check dies at
// exit ("Tracer caught signal 11"); where the block lands moves with the environment and the
// command line. Such blocks stay reachable through the thread's own table of them, so the leak
// check still sees into them.
const char* __asan_default_options() {
  return "detect_leaks=1:detect_stack_use_after_return=1:strict_string_checks=1:intercept_tls_get_addr=0";
}

// Memory that libraries of the system keep for the whole process is listed in
// LeakSuppressions.txt, which the build puts into the program.
const char* __lsan_default_options() { return "print_suppressions=0"; }

const char* __ubsan_default_options() { return "print_stacktrace=1"; }

}
