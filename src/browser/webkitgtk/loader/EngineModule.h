// Loads the engine module on a thread of its own, so that the window stays
// responsive while the engine's libraries load.
//
// Not earlier than the window's first frame: the dynamic loader has one lock for
// the whole process, and a load under way holds it for the whole of its part
// of a second, so that the toolkit, which looks up symbols and opens modules of
// its own while it shows a window, would wait for it.
#pragma once

#include <functional>
#include <string>
#include <thread>

#include "browser/webkitgtk/ModuleEntry.h"

namespace browser::webkitgtk {

class EngineModule {
 public:
  // Starts loading the module at `path`; `whenLoaded`, if given, runs on the
  // loading thread once the load has ended, whether it worked or not.
  explicit EngineModule(std::string path, std::function<void()> whenLoaded = {});
  // Waits for a load still under way. The module itself stays: the engine's
  // libraries cannot be unloaded safely.
  ~EngineModule();
  EngineModule(const EngineModule&) = delete;
  EngineModule& operator=(const EngineModule&) = delete;

  // Waits for the load; the module's entry, or nullptr when it could not be
  // loaded, with the reason in Error().
  ModuleEntry Entry();
  const std::string& Error() const { return error_; }

 private:
  void Load();
  void Wait();

  std::string path_;
  std::function<void()> whenLoaded_;
  std::thread loader_;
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
