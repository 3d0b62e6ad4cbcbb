// A file system that stops answering, as a hung network share does: it mounts
// one read-only file, "stalled.bin", whose name, size and opening are answered
// but whose reads never are. Speaks the kernel's FUSE protocol directly on
// /dev/fuse (so it needs root); prints "ready" once mounted, and on SIGTERM or
// SIGINT unmounts, which fails every read still waiting.
//
//   ostrel-test-stalledmount MOUNTPOINT
#include <fcntl.h>
#include <linux/fuse.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The protocol fixes the root's number; the file's may be any other than 0 and the root's.
constexpr std::uint64_t kRoot = FUSE_ROOT_ID;
constexpr std::uint64_t kFile = 2;
constexpr const char* kFileName = "stalled.bin";
// 64 MiB, that is 67108864 bytes, reported as 131072 blocks of 512.
constexpr std::uint64_t kFileSize = std::uint64_t{64} << 20;

// Of this type because a signal handler may safely write it; the handler does nothing else, and
// main's loop acts on it.
volatile sig_atomic_t stopRequested = 0;
void OnSignal(int) { stopRequested = 1; }

int fuseDevice = -1;

// Answers the request numbered `unique`. `error` is a positive errno or 0 and goes out negated; a
// body is sent only with 0. ENOENT thus becomes a bare 16-byte header holding -2.
void Reply(std::uint64_t unique, int error, const void* body = nullptr, std::size_t size = 0) {
  fuse_out_header header{};
  header.unique = unique;
  header.error = -error;
  header.len = static_cast<std::uint32_t>(sizeof header + (error == 0 ? size : 0));
  // The kernel takes an answer in a single write whose size equals header.len, so header and body
  // are joined first.
  std::vector<char> bytes(header.len);
  std::memcpy(bytes.data(), &header, sizeof header);
  if (error == 0 && size > 0) std::memcpy(bytes.data() + sizeof header, body, size);
  (void)!write(fuseDevice, bytes.data(), bytes.size());
}

// Any node but the root is described as the file.
fuse_attr AttrOf(std::uint64_t node) {
  fuse_attr attr{};
  attr.ino = node;
  attr.nlink = 1;
  if (node == kRoot) {
    attr.mode = S_IFDIR | 0755;
    attr.nlink = 2;
  } else {
    attr.mode = S_IFREG | 0644;
    attr.size = kFileSize;
    attr.blocks = kFileSize / 512;
  }
  attr.blksize = 4096;
  return attr;
}

// `body` is what follows the header in the request; its layout depends on the opcode.
void Serve(const fuse_in_header& in, const char* body) {
  switch (in.opcode) {
    case FUSE_INIT: {
      const auto* init = reinterpret_cast<const fuse_init_in*>(body);
      fuse_init_out out{};
      out.major = FUSE_KERNEL_VERSION;
      // The lower of the two minor versions, so that neither side counts on something the other
      // does not know.
      out.minor = init->minor < FUSE_KERNEL_MINOR_VERSION ? init->minor : FUSE_KERNEL_MINOR_VERSION;
      out.max_readahead = init->max_readahead;
      out.max_write = 4096;
      Reply(in.unique, 0, &out, sizeof out);
      return;
    }
    case FUSE_LOOKUP: {
      // For a lookup the body is the name sought, ending in a zero byte.
      if (in.nodeid != kRoot || std::strcmp(body, kFileName) != 0) {
        Reply(in.unique, ENOENT);
        return;
      }
      fuse_entry_out out{};
      out.nodeid = kFile;
      // The kernel may reuse the name and attributes for 60 seconds without asking again.
      out.attr_valid = 60;
      out.entry_valid = 60;
      out.attr = AttrOf(kFile);
      Reply(in.unique, 0, &out, sizeof out);
      return;
    }
    case FUSE_GETATTR: {
      fuse_attr_out out{};
      out.attr_valid = 60;
      out.attr = AttrOf(in.nodeid);
      Reply(in.unique, 0, &out, sizeof out);
      return;
    }
    case FUSE_OPEN:
    case FUSE_OPENDIR: {
      fuse_open_out out{};
      Reply(in.unique, 0, &out, sizeof out);
      return;
    }
    case FUSE_READ:
      // Only this request stays open; the loop goes on, so looking up and opening the file still
      // work while a reader hangs.
      return;  // the share stopped answering
    case FUSE_READDIR:
      Reply(in.unique, 0);  // empty: the file is found by name
      return;
    case FUSE_FLUSH:
    case FUSE_RELEASE:
    case FUSE_RELEASEDIR:
      // Closing a file waits for the flush to be answered, so silence here would hang close() as
      // well.
      Reply(in.unique, 0);
      return;
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_INTERRUPT:
      return;  // no answer expected
    default:
      // Tells the kernel that the operation is not supported, rather than leaving its caller
      // waiting.
      Reply(in.unique, ENOSYS);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s MOUNTPOINT\n", argv[0]);
    return 2;
  }
  const char* mountPoint = argv[1];
  fuseDevice = open("/dev/fuse", O_RDWR | O_CLOEXEC);
  if (fuseDevice < 0) {
    std::perror("/dev/fuse");
    return 1;
  }
  // The kernel ties the mount to the open device by its number. rootmode is octal and marks a
  // directory; allow_other lets users other than root in.
  const std::string options =
      "fd=" + std::to_string(fuseDevice) + ",rootmode=40000,user_id=0,group_id=0,allow_other";
  if (mount("ostrel-stalled", mountPoint, "fuse.ostrel-stalled", MS_NOSUID | MS_NODEV | MS_RDONLY,
            options.c_str()) != 0) {
    std::perror("mount");
    return 1;
  }
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // The handlers are in place by now, so a test may end the program at once. Access before the
  // loop starts merely waits for its answers.
  std::puts("ready");
  std::fflush(stdout);

  // Each read delivers one whole request, and the kernel refuses a buffer below its minimum.
  std::vector<char> buffer(FUSE_MIN_READ_BUFFER + (1 << 20));
  while (stopRequested == 0) {
    pollfd wait{fuseDevice, POLLIN, 0};
    // The timeout bounds how long a signal that lands just before poll goes unnoticed: 200 ms.
    if (poll(&wait, 1, 200) <= 0) continue;
    const ssize_t got = read(fuseDevice, buffer.data(), buffer.size());
    if (got < 0) {
      // ENOENT means the request was withdrawn before it could be read; the next one may be fine.
      if (errno == EINTR || errno == ENOENT || errno == EAGAIN) continue;
      break;  // ENODEV: unmounted
    }
    if (static_cast<std::size_t>(got) < sizeof(fuse_in_header)) continue;
    fuse_in_header in{};
    std::memcpy(&in, buffer.data(), sizeof in);
    // Ends the text for the name comparison. A lookup of "stalled.bin" is 40 + 12 = 52 bytes, so
    // index 52 is cleared.
    buffer[static_cast<std::size_t>(got) < buffer.size() ? got : buffer.size() - 1] = '\0';
    Serve(in, buffer.data() + sizeof in);
  }
  // A plain unmount would be refused as busy while a reader holds the file. Detaching works
  // regardless, and closing the device then fails the reads still waiting.
  umount2(mountPoint, MNT_DETACH);
  close(fuseDevice);
  return 0;
}
