// What every WMA plug-in test process (and the program it starts) runs with: the pipeline's sink a
// fakesink that keeps real time, and LeakSanitizer skipping GLib's and GStreamer's one-time
// allocations (tests/support/lsan.supp; whole stacks, as GLib has no frame pointers). Set here
// because a discovered test takes only one variable from its ENVIRONMENT property.
#include <cstdlib>

extern "C" const char* __lsan_default_options() {
    return "suppressions=" TUNELUME_LSAN_SUPPRESSIONS ":fast_unwind_on_malloc=0:malloc_context_size=8";
}

namespace {

const bool kEnvironment = [] {
    setenv("TUNELUME_GST_SINK", "fakesink sync=true", 0);
    // A cadenzo started by a test inherits it.
    setenv("LSAN_OPTIONS", "suppressions=" TUNELUME_LSAN_SUPPRESSIONS ":fast_unwind_on_malloc=0:malloc_context_size=8", 0);
    return true;
}();

}  // namespace
