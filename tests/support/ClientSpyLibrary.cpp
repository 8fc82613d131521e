/// The library file that a session loads in place of the embedded database. Its entry points are indirect
/// functions: at each look-up the loader asks `ClientSpy`, which can so choose their form or withhold them.

#include "tests/support/ClientEntryPoints.h"

extern "C" {

test::EntryResolver spy_resolver = nullptr;

#define EXPORT(name)                                                                   \
  void (*Resolve_##name())() {                                                         \
    return reinterpret_cast<void (*)()>(spy_resolver ? spy_resolver(#name) : nullptr); \
  }                                                                                    \
  [[gnu::ifunc("Resolve_" #name)]] void name();
FOR_EACH_ENTRY_POINT(EXPORT)

}  // extern "C"
