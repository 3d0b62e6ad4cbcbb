/*
 * Runs the built server program as a child process and judges it from outside, by its printed
 * port, its answers, its peak memory and its exit status. The child listens on a port the system
 * picks and prints it on a pipe, so a test has to read that line before it can connect. A test
 * that gets a server running ends it with SIGTERM and then collects its status, which also reaps
 * the process. The memory test builds a highly compressed body and an overlong header line and
 * sends both over raw sockets.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "OstrelConstants.h"
#include "RawHttp.h"
#include "support/TempFolder.h"

namespace ostrel::localapp {
namespace {

// The pid stays -1 when nothing was started, which the tests' check for a pid above 0 catches
// before they signal or wait for it.
struct Child {
  pid_t pid = -1;
  FILE* output = nullptr;  // the child's stdout
};

// Starts the real executable with its stdout on a pipe and its stderr discarded.
Child SpawnLocalApp(std::vector<std::string> args) {
  args.insert(args.begin(), OSTREL_LOCALAPP_EXECUTABLE);
  // The pointers lead into the strings of args, so args must not change from here until the spawn.
  // The list has to end with a null pointer.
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
  // The parent gives up its copy of the write end. If it kept it, reading from a child that died
  // without printing would block instead of reaching the end of the file.
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return {};
  }
  child.output = fdopen(pipeFds[0], "r");
  return child;
}

// Closes the pipe, waits for the child to end and returns its exit code. A child killed by a
// signal gives -1, so it cannot pass for a clean exit with 0.
int ExitStatusOf(Child& child) {
  if (child.output != nullptr) {
    fclose(child.output);
  }
  int status = 0;
  waitpid(child.pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(ExecutableTest, ServesOnAPrintedPortAndStopsCleanlyOnSigterm) {
  const test_support::TempFolder temp{"ostrel-localapp"};
  Child child = SpawnLocalApp({"--port", "0", "--print-port", "--drop-folder", temp.Path() / "drop",
                               "--docs-dir", temp.Path() / "docs"});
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
  // The child is stopped and reaped even if it announced no port; that failure is reported last.
  kill(child.pid, SIGTERM);
  EXPECT_EQ(ExitStatusOf(child), 0);
  EXPECT_TRUE(announced) << line;
}

// `size` zero bytes, gzip-compressed: about a thousandth of that on the wire.
std::string GzipOfZeros(std::size_t size) {
  z_stream stream{};
  // 15 is zlib's largest window, and the added 16 asks for a gzip header and trailer in place of
  // zlib's own.
  deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY);
  const std::string zeros(std::size_t{1} << 20, '\0');
  std::string out;
  char chunk[1 << 16];
  for (std::size_t left = size; left > 0 || stream.avail_in > 0;) {
    if (stream.avail_in == 0) {
      const std::size_t take = std::min(left, zeros.size());
      stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
      stream.avail_in = static_cast<uInt>(take);
      left -= take;
    }
    // The round that takes the last piece leaves nothing over and so finishes the stream. For 128
    // MiB that is the 128th piece of 1 MiB.
    const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    // A completely filled chunk may mean that more output is waiting, so deflate runs again until
    // it leaves room.
    do {
      stream.next_out = reinterpret_cast<Bytef*>(chunk);
      stream.avail_out = sizeof(chunk);
      deflate(&stream, flush);
      out.append(chunk, sizeof(chunk) - stream.avail_out);
    } while (stream.avail_out == 0);
  }
  deflateEnd(&stream);
  return out;
}

// Peak resident memory of a process, in KiB.
long PeakRssKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      return std::atol(line.c_str() + 6);
    }
  }
  return -1;
}

// Small requests that made the server inflate a body or read a header line whole: it answers
// them and its memory never comes near what they would have made it hold.
TEST(ExecutableTest, MemoryStaysBoundedUnderFloodsOfSmallRequests) {
  const test_support::TempFolder temp{"ostrel-localapp"};
  Child child = SpawnLocalApp({"--port", "0", "--print-port", "--drop-folder", temp.Path() / "drop",
                               "--docs-dir", temp.Path() / "docs"});
  ASSERT_GT(child.pid, 0);
  char line[64] = {};
  int port = 0;
  ASSERT_TRUE(fgets(line, sizeof(line), child.output) != nullptr &&
              std::sscanf(line, "listening on %d", &port) == 1);

  constexpr std::size_t kInflated = std::size_t{128} << 20;
  const std::string bomb = GzipOfZeros(kInflated);
  // Checks the test's own input: 128 MiB must shrink below about 268 KB, or the request would not
  // be a small one.
  ASSERT_LT(bomb.size(), kInflated / 500);
  const std::string gzipPost =
      "POST /demo/form HTTP/1.1\r\nHost: x\r\nContent-Type: text/plain\r\n"
      "Content-Encoding: gzip\r\nContent-Length: " +
      std::to_string(bomb.size()) + "\r\n\r\n" + bomb;
  EXPECT_EQ(test::FirstStatus(test::ExchangeRaw(port, gzipPost)), 415);

  // Sent until the server closes the connection, if it ever does.
  const std::string endlessLine =
      "GET / HTTP/1.1\r\nHost: x\r\nX-Long: " + std::string(std::size_t{64} << 20, 'a');
  EXPECT_EQ(test::FirstStatus(test::ExchangeRaw(port, endlessLine)), 431);

  // Read while the child still runs, because the memory lines of its status file go away when it
  // exits.
  const long peak = PeakRssKib(child.pid);
  kill(child.pid, SIGTERM);
  EXPECT_EQ(ExitStatusOf(child), 0);
  // Rules out the -1 for a missing figure, which would slip under the upper bound.
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 48 * 1024) << "peak resident memory in KiB";
}

TEST(ExecutableTest, BadOptionsExitWithStatus2) {
  Child child = SpawnLocalApp({"--port", "http"});
  ASSERT_GT(child.pid, 0);
  EXPECT_EQ(ExitStatusOf(child), 2);
}

}  // namespace
}  // namespace ostrel::localapp
