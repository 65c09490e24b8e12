// What the sanitizers are not to report about the libraries the displays draw and show with, and
// the HTTP server library of the tool. Linked into each display backend, so that every program
// and test that draws gets them.

#if defined(__SANITIZE_ADDRESS__)
// The leak checker's default suppressions, read when the program runs under the address
// sanitizer. The font library keeps the font patterns that text layout asks it for in caches
// that the checker cannot see into, and the web view's script engine keeps its heaps until the
// process ends; the blocks they allocate are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libjavascriptcoregtk-4.1.so\n";
}
#endif

#if defined(__SANITIZE_THREAD__)
// The thread checker's default suppressions. Text layout starts threads of its own that share
// font data with the calling thread under locks the checker cannot see (they are not built for
// it), so it would report races, and locks taken and released on different threads, inside the
// font libraries and in the toolkit's own locks, that are not there. The HTTP server library hands
// requests between its threads through atomics and guarded statics in code not built for the
// checker either, which it cannot follow. The toolkit's reader locks, taken inside the image
// loaders (under the picture cache's lock), look to the checker as if held on past their
// release, so every later lock of ours would count as taken inside them: an order it reports
// as a cycle, though no code of the libraries calls back into ours while holding one.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libfontconfig.so\n"
         "race:libcpp-httplib.so\n"
         "race:libfontconfig.so\n"
         "called_from_lib:libpangoft2-1.0.so\n"
         "mutex:libpangoft2-1.0.so\n"
         "mutex:libglib-2.0.so\n"
         "deadlock:libglib-2.0.so\n";
}
#endif
