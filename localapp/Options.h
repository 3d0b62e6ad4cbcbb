#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "OstrelConstants.h"

namespace ostrel::localapp {

// 1201 sits next to the application's own port and below the kernel's ephemeral range, so
// no client socket lands there by chance. Port 1 would be "more dead", but browsers refuse it
// as an unsafe port and would show a blocked-port error instead of a failed connection.
inline constexpr int kDefaultDeadPort = 1201;

struct Options {
  int port = kLocalAppPort;  // 0 lets the kernel choose
  std::string dropFolder{kDropFolder};
  std::optional<std::string> docsDir;  // unset: a private per-user folder
  int deadPort = kDefaultDeadPort;
  // Tests only: the start address answers with a redirect to this page of ours.
  std::optional<std::string> startRedirect;
  bool printPort = false;
  bool showHelp = false;
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the command line was accepted
};

// `args` excludes the program name. Values follow as the next argument or after '='.
ParsedOptions ParseOptions(std::span<const std::string_view> args);

std::string UsageText(std::string_view programName);

}  // namespace ostrel::localapp
