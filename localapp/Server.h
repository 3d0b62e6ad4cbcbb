#pragma once

#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "BeaconLog.h"
#include "FormRecord.h"
#include "GuardedHttpServer.h"
#include "LocalFileLink.h"
#include "Options.h"

namespace ostrel::localapp {

struct ServerConfig {
  std::string dropFolder;
  std::string demoDocumentPath;  // absolute
  int deadPort = kDefaultDeadPort;
  std::optional<std::string> startRedirect;
};

// The stand-in's HTTP side: routes, their state, and the loopback-only listening socket.
class LocalAppServer {
 public:
  explicit LocalAppServer(ServerConfig config);
  LocalAppServer(const LocalAppServer&) = delete;
  LocalAppServer& operator=(const LocalAppServer&) = delete;
  ~LocalAppServer() = default;

  // Binds to the loopback address and starts listening, so connections queue up from here
  // on. Port 0 picks a free port. Returns the port, or nothing if it is taken.
  std::optional<int> Bind(int port);
  // Serves until Stop(); false if Bind() did not succeed.
  bool Run();
  // Callable from any thread and at any time, even before Run() got going.
  void Stop();

 private:
  using Handler = httplib::Server::Handler;

  void AddRoute(std::string_view method, std::string_view path, Handler handler);
  void AddPageRoutes();
  void AddCookieRoutes();
  void AddImportRoutes();
  void AddFormRoutes();
  void AddBeaconRoutes();
  httplib::Server::HandlerResponse ScreenRequest(const httplib::Request& request,
                                                 httplib::Response& response) const;
  [[nodiscard]] bool IsSameOrigin(const httplib::Request& request) const;

  const ServerConfig config_;
  const LocalFileLink localFileLink_;
  GuardedHttpServer http_;
  std::string ownOrigin_;
  std::atomic<bool> stopRequested_ = false;
  std::map<std::string, std::vector<std::string>, std::less<>> methodsByPath_;
  BeaconLog beacons_;
  std::mutex formMutex_;
  FormRecord formRecord_;
};

}  // namespace ostrel::localapp
