#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "OstrelConstants.h"
#include "TempDir.h"

namespace ostrel::localapp {
namespace {

struct Child {
  pid_t pid = -1;
  FILE* output = nullptr;  // the child's stdout
};

// Starts the real executable with its stdout on a pipe and its stderr discarded.
Child spawnLocalApp(std::vector<std::string> args) {
  args.insert(args.begin(), OSTREL_LOCALAPP_EXECUTABLE);
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  std::transform(args.begin(), args.end(), std::back_inserter(argv),
                 [](std::string& arg) { return arg.data(); });
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe(pipeFds) != 0) {
    return {};
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  Child child;
  const int spawned = posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return {};
  }
  child.output = fdopen(pipeFds[0], "r");
  return child;
}

int exitStatusOf(Child& child) {
  if (child.output != nullptr) {
    fclose(child.output);
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExecutableTest, ServesOnAPrintedPortAndStopsCleanlyOnSigterm) {
  const test::TempDir temp;
  Child child = spawnLocalApp({"--port", "0", "--print-port", "--drop-folder", temp.path() / "drop",
                               "--docs-dir", temp.path() / "docs"});
  ASSERT_GT(child.pid, 0);
  char line[64] = {};
  int port = 0;
  const bool announced = fgets(line, sizeof(line), child.output) != nullptr &&
                         std::sscanf(line, "listening on %d", &port) == 1;
  if (announced) {
    httplib::Client client(std::string(kLocalAppHost), port);
    const auto start = client.Get(std::string(kStartPath));
    EXPECT_TRUE(start && start->status == 200);
  }
  kill(child.pid, SIGTERM);
  EXPECT_EQ(exitStatusOf(child), 0);
  EXPECT_TRUE(announced) << line;
}

TEST(ExecutableTest, BadOptionsExitWithStatus2) {
  Child child = spawnLocalApp({"--port", "http"});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(exitStatusOf(child), 2);
}

}  // namespace
}  // namespace ostrel::localapp
