// Qt is not built with the thread sanitizer, which so cannot see the locks between Qt's own threads (the file
// dialog has some) and takes their use of the heap for races. Only the calls that Qt itself makes to the C
// library are passed over; Kestrune's code is checked as ever, also when Qt calls it.
extern "C" const char* __tsan_default_suppressions() {  // NOLINT(bugprone-reserved-identifier)
  return "called_from_lib:libQt6Core.so\n"
         "called_from_lib:libQt6Gui.so\n";
}
