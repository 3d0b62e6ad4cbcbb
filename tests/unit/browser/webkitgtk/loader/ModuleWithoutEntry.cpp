// A module that loads but is not the engine's.
extern "C" int OstrelSomethingElse() { return 0; }
