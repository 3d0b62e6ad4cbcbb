// The sanitizers' settings for every test and fuzz target of the sanitizer
// build. The runtime asks for them at start-up; ASAN_OPTIONS, LSAN_OPTIONS and
// UBSAN_OPTIONS given in the environment still take precedence.

extern "C" const char* __asan_default_options() {
  // Stack use after return is off by default because of its cost; these
  // programs are small enough to afford it.
  return "detect_stack_use_after_return=1:strict_string_checks=1";
}

extern "C" const char* __lsan_default_options() {
  return "suppressions=" OSTREL_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1"; }
