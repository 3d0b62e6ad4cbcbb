// Stand-in for the local web application the launcher shows.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <iostream>
#include <string_view>
#include <thread>
#include <vector>

#include "DemoDocument.h"
#include "LocalFileLink.h"
#include "Options.h"
#include "Server.h"

namespace {

constexpr int kExitFailure = 1;
constexpr int kExitUsage = 2;

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace ostrel::localapp;
  const std::string_view program = argc > 0 ? argv[0] : "ostrel-localapp";
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const ParsedOptions parsed = ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << program << ": " << parsed.error << "\nTry '" << program << " --help'.\n";
    return kExitUsage;
  }
  const Options& options = parsed.options;
  if (options.showHelp) {
    std::cout << UsageText(program);
    return 0;
  }

  // Blocked before any thread starts, so that all threads inherit the mask and only the
  // waiter below ever sees these signals: a handler could not stop the server safely.
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);  // a browser closing a connection early must not end us

  const DemoDocument document = WriteDemoDocument(options.docsDir);
  if (!document.error.empty()) {
    std::cerr << program << ": " << document.error << '\n';
    return kExitFailure;
  }

  LocalAppServer server(
      {options.dropFolder, document.path, options.deadPort, options.startRedirect});
  const auto port = server.Bind(options.port);
  if (!port) {
    std::cerr << program << ": cannot listen on port " << options.port << '\n';
    return kExitFailure;
  }
  if (options.printPort) {
    std::cout << "listening on " << *port << std::endl;
  }
  std::cerr << program << ": serving on port " << *port << ", drop folder " << options.dropFolder
            << ", demo document " << document.path << '\n';
  if (const LocalFileLink link = MakeLocalFileLink(document.path); link.link.empty()) {
    std::cerr << program << ": the demo document cannot be linked: " << link.problem << '\n';
  }

  std::atomic<bool> stopSignalled = false;
  std::thread signalWaiter([&] {
    int received = 0;
    sigwait(&signals, &received);
    stopSignalled = true;
    server.Stop();
  });
  const bool served = server.Run();
  if (!stopSignalled) {
    kill(getpid(), SIGTERM);  // still blocked everywhere, so it only releases the waiter
  }
  signalWaiter.join();
  if (!served) {
    std::cerr << program << ": the server stopped with an error\n";
    return kExitFailure;
  }
  return 0;
}
