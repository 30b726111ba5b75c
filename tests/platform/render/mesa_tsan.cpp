// Mesa's software rasteriser (llvmpipe, in swrast_dri.so) runs threads of its own and hands work
// between them in ways ThreadSanitizer cannot see, as the library is not instrumented. Its
// reports about that library alone are set aside; every race in the game's code is still found.
// (Only a ThreadSanitizer build reads this.)
extern "C" const char* __tsan_default_suppressions() {
    return "race:swrast_dri.so\n";
}
