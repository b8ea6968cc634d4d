// For the test binaries that load the web engine: its own code deletes some objects through
// a pointer to a smaller type, which AddressSanitizer reports on every page's teardown. The
// check stays on in every binary that does not load the web engine. Unused without
// AddressSanitizer.

extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
