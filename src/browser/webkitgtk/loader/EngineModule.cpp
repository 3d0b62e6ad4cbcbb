/*
 * Finds the engine's shared library next to the program or in its installation, loads it and looks
 * up the entry function. RunningProgramPath() feeds EngineModulePath(), whose result goes to the
 * constructor. An empty path stands for failure all along this way and ends as text in Error().
 */
#include "browser/webkitgtk/loader/EngineModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace browser::webkitgtk {

namespace {

constexpr char kModuleFileName[] = "libostrel-webkitgtk.so";

}  // namespace

EngineModule::EngineModule(const std::string& path) {
  if (path.empty()) {
    error_ = "the engine module was not found";
    return;
  }
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    // dlerror() clears its message when read, so it is called once and the result kept.
    const char* reason = dlerror();
    error_ = reason != nullptr ? reason : path + ": cannot be loaded";
    return;
  }
  void* entry = dlsym(handle, kModuleEntryName);
  if (entry == nullptr) {
    error_ = path + ": has no " + kModuleEntryName;
    return;
  }
  entry_ = reinterpret_cast<ModuleEntry>(entry);
}

std::string EngineModulePath(const std::string& programPath, const std::string& fromProgramFolder) {
  if (programPath.empty()) return {};
  const std::filesystem::path folder = std::filesystem::path(programPath).parent_path();
  std::error_code error;
  const std::filesystem::path beside = folder / kModuleFileName;
  if (std::filesystem::is_regular_file(beside, error)) return beside.string();
  // With the program in /opt/app/bin and ../lib as the relative folder, this gives /opt/app/lib
  // once normalized.
  const std::filesystem::path installed = folder / fromProgramFolder / kModuleFileName;
  if (std::filesystem::is_regular_file(installed, error))
    return installed.lexically_normal().string();
  return {};
}

std::string RunningProgramPath() {
  std::error_code error;
  // The program's own file, whatever name or link it was started by: never a
  // folder that the caller's environment or working folder chose.
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.string();
}

}  // namespace browser::webkitgtk
