/// A library for the test layer to load.

extern "C" int client_version() { return 1; }
