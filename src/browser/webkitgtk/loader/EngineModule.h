// Loads the engine module and finds its entry.
#pragma once

#include <string>

#include "browser/webkitgtk/ModuleEntry.h"

namespace browser::webkitgtk {

class EngineModule {
 public:
  // Loads the module at `path`, with every symbol it needs from the program
  // bound now: one the program lacks is an error here, not a crash later. The
  // module stays loaded for the process's life: the engine's libraries cannot
  // be unloaded safely.
  explicit EngineModule(const std::string& path);

  // The module's entry, or nullptr when it could not be loaded, with the
  // reason in Error().
  ModuleEntry Entry() const { return entry_; }
  const std::string& Error() const { return error_; }

 private:
  ModuleEntry entry_ = nullptr;
  std::string error_;
};

// Where the module is: beside the program in a build tree, otherwise in the
// library folder of the installation the program is in (`fromProgramFolder`,
// relative to the program's folder). Empty when it is in neither place.
std::string EngineModulePath(const std::string& programPath, const std::string& fromProgramFolder);
// The running program's own file; empty if /proc does not tell.
std::string RunningProgramPath();

}  // namespace browser::webkitgtk
