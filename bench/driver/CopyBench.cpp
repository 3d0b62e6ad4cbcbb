/*
 * Times a copy program and cp on the same sources, one large file and many small ones, and returns
 * the seconds of each round. The sources are written first, or reused if a marker file vouches for
 * them; then it is settled once whether the page cache can be dropped, and that answer governs
 * every copy that follows. Each copy goes into a new, empty folder that is removed again
 * afterwards. A failed copy yields NaN and a note instead of ending the run.
 */
#include "CopyBench.h"

#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <iterator>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "support/Process.h"

namespace ostrel::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Incompressible and never sparse, so that neither copy can take a shortcut the
// other does not; no need for the quality (or the cost) of /dev/urandom.
class PseudoRandom {
 public:
  // Xorshift never leaves a state of zero, so the lowest bit is forced on: seed 1200 becomes 1201,
  // and a seed of 0 would become 1.
  explicit PseudoRandom(std::uint64_t seed) : state_(seed | 1) {}
  void Fill(std::vector<char>& buffer) {
    // The bound leaves out a word that would not fit, which keeps the memcpy inside the buffer.
    for (std::size_t i = 0; i + sizeof(std::uint64_t) <= buffer.size();
         i += sizeof(std::uint64_t)) {
      state_ ^= state_ >> 12;
      state_ ^= state_ << 25;
      state_ ^= state_ >> 27;
      const std::uint64_t value = state_ * 2685821657736338717ULL;
      std::memcpy(buffer.data() + i, &value, sizeof value);
    }
  }

 private:
  std::uint64_t state_;
};

void WriteRandomFile(const fs::path& path, std::uintmax_t bytes, PseudoRandom& random) {
  constexpr std::size_t kChunk = std::size_t{4} << 20;
  // Never larger than the file: 4096 bytes for a small source, 4 MiB for a large one, so 1 GiB is
  // written in 256 pieces.
  std::vector<char> buffer(static_cast<std::size_t>(std::min<std::uintmax_t>(bytes, kChunk)));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  for (std::uintmax_t left = bytes; left > 0;) {
    // Filled anew for each piece, with the generator running on from piece to piece and from file
    // to file, so the content does not repeat.
    random.Fill(buffer);
    const auto now = static_cast<std::streamsize>(std::min<std::uintmax_t>(left, buffer.size()));
    out.write(buffer.data(), now);
    left -= static_cast<std::uintmax_t>(now);
  }
  // One test after the loop is enough, because a stream that has failed stays failed and ignores
  // later writes.
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

// Sources are made once and kept between runs of the benchmark: a marker says
// that a set is complete.
std::vector<std::string> LargeSource(const CopyPlan& plan) {
  const fs::path folder = plan.work / "large";
  const fs::path file = folder / "large.bin";
  // The size is part of the marker's name, so a plan with another size finds no marker and the
  // whole folder is made again. The marker is created last: if writing throws, the next run starts
  // over instead of using half a file.
  const fs::path done = folder / (".complete-" + std::to_string(plan.largeBytes));
  if (!fs::exists(done)) {
    std::cerr << "[bench] writing the " << plan.largeBytes << "-byte source\n";
    fs::remove_all(folder);
    fs::create_directories(folder);
    PseudoRandom random(1200);
    WriteRandomFile(file, plan.largeBytes, random);
    std::ofstream{done};
  }
  return {file.string()};
}

std::vector<std::string> SmallSources(const CopyPlan& plan) {
  const fs::path folder = plan.work / "small";
  const fs::path done = folder / (".complete-" + std::to_string(plan.smallCount) + "x" +
                                  std::to_string(plan.smallBytes));
  std::vector<std::string> files;
  // The paths are needed whether or not the files exist already, so they are built before the
  // marker is looked at. The order is that of the numbers, from file-00000.bin on.
  for (int i = 0; i < plan.smallCount; ++i) {
    std::ostringstream name;
    name << "file-" << std::setw(5) << std::setfill('0') << i << ".bin";
    files.push_back((folder / name.str()).string());
  }
  if (!fs::exists(done)) {
    std::cerr << "[bench] writing " << plan.smallCount << " small sources\n";
    fs::remove_all(folder);
    fs::create_directories(folder);
    PseudoRandom random(4096);
    for (const std::string& file : files) WriteRandomFile(file, plan.smallBytes, random);
    std::ofstream{done};
  }
  return files;
}

// For the report only: a type without a case here is given by its number in hex, and a failed
// query as "unknown".
std::string FileSystemName(const fs::path& path) {
  struct statfs info {};
  if (::statfs(path.c_str(), &info) != 0) return "unknown";
  switch (static_cast<unsigned long>(info.f_type)) {
    case 0xEF53UL:
      return "ext4";
    case 0x01021994UL:
      return "tmpfs";
    case 0x9123683EUL:
      return "btrfs";
    case 0x58465342UL:
      return "xfs";
    case 0x794C7630UL:
      return "overlayfs";
    default: {
      std::ostringstream hex;
      hex << "type 0x" << std::hex << info.f_type;
      return hex.str();
    }
  }
}

// Written data of the previous copy goes to the disk first, then every cached
// page is dropped, so that each copy reads its source from the disk.
bool DropCaches() {
  ::sync();
  std::ofstream control("/proc/sys/vm/drop_caches");
  // Without the flush the text could still sit in the stream's buffer when the state is tested. A
  // process without the right to write here gets false.
  control << "3" << std::flush;
  return static_cast<bool>(control);
}

void ReadAll(const std::vector<std::string>& files) {
  std::vector<char> buffer(std::size_t{1} << 20);
  for (const std::string& file : files) {
    std::ifstream in(file, std::ios::binary);
    // The read that meets the end of the file fails and ends the loop, but it has still pulled the
    // last, shorter piece into the cache.
    while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()))) {
    }
  }
}

// Counts one level only, which fits copies that all land directly in the destination.
std::uintmax_t CountEntries(const fs::path& folder) {
  return static_cast<std::uintmax_t>(
      std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

struct Copier {
  std::string name;
  std::vector<std::string> argv;  // the program, before folder and files
  bool destinationFirst;          // ostrel-bench-copy takes the folder first, cp last
};

// Returns the seconds from the spawn to the exit of one copy, program start included. Emptying the
// folder, the sync and the pause come before the clock starts; the cleanup and the last sync come
// after it stops, so write-back that the copier did not wait for itself is not in the figure.
double TimeCopy(const Copier& copier, const std::vector<std::string>& sources,
                const fs::path& destination, bool dropCaches, std::vector<std::string>& notes) {
  std::error_code ignored;
  fs::remove_all(destination, ignored);
  fs::create_directories(destination);
  std::vector<std::string> argv = copier.argv;
  if (copier.destinationFirst) argv.push_back(destination.string());
  argv.insert(argv.end(), sources.begin(), sources.end());
  // For one source the two commands end in "copies large.bin" and "large.bin copies/". The slash
  // tells cp that the target must be a folder.
  if (!copier.destinationFirst) argv.push_back(destination.string() + "/");
  if (dropCaches) {
    DropCaches();
  } else {
    ::sync();
  }
  // The write-back just forced, and the discards of the last copy's blocks,
  // may still keep a virtual disk busy for a moment.
  std::this_thread::sleep_for(1s);

  const auto start = std::chrono::steady_clock::now();
  e2e::Process copy = e2e::Process::Spawn(argv);
  const auto status = copy.Wait(std::chrono::minutes(10));
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  // The exit status alone is not trusted: the number of entries must match too. It has to be
  // counted here, before the folder is removed.
  const bool complete = status && *status == 0 && CountEntries(destination) == sources.size();
  fs::remove_all(destination, ignored);
  ::sync();
  if (!complete) {
    notes.push_back(copier.name + " failed or copied only part of the files");
    return kNaN;
  }
  return seconds;
}

}  // namespace

CopyResults MeasureCopies(const CopyPlan& plan) {
  CopyResults results;
  fs::create_directories(plan.work);
  results.fileSystem = FileSystemName(plan.work);
  results.largeBytes = plan.largeBytes;
  results.smallCount = plan.smallCount;
  results.smallBytes = plan.smallBytes;
  const auto large = LargeSource(plan);
  const auto small = SmallSources(plan);

  // This first drop is also the test of whether dropping works. Where it does not, reading all
  // sources once puts them in the cache, so that the first copier does not pay for the disk alone.
  results.cachesDropped = DropCaches();
  if (!results.cachesDropped) {
    results.notes.push_back("the page cache could not be dropped: both copiers ran on warm caches");
    ReadAll(large);
    ReadAll(small);
  }
  const Copier ostrel{"ostrel", {plan.copyTool.string()}, true};
  const Copier cp{"cp", {"cp"}, false};
  const fs::path destination = plan.work / "copies";
  for (int round = 1; round <= plan.rounds; ++round) {
    // Which goes first alternates, so that neither always meets the other's
    // write-back or a cache the other warmed.
    const bool ostrelFirst = round % 2 == 1;
    const auto measure = [&](const std::vector<std::string>& sources, std::vector<double>& ours,
                             std::vector<double>& theirs) {
      // Round 1 runs ostrel and then cp, round 2 cp and then ostrel. Either way each vector gains
      // one entry per round, NaN included, which keeps the indices paired.
      for (const bool oursNow : {ostrelFirst, !ostrelFirst}) {
        (oursNow ? ours : theirs)
            .push_back(TimeCopy(oursNow ? ostrel : cp, sources, destination, results.cachesDropped,
                                results.notes));
      }
    };
    measure(large, results.largeOstrelS, results.largeCpS);
    measure(small, results.smallOstrelS, results.smallCpS);
    std::cerr << "[bench] copies " << round << "/" << plan.rounds << std::fixed
              << std::setprecision(2) << ": large ostrel " << results.largeOstrelS.back()
              << " s, cp " << results.largeCpS.back() << " s; small ostrel "
              << results.smallOstrelS.back() << " s, cp " << results.smallCpS.back() << " s\n";
  }
  return results;
}

}  // namespace ostrel::bench
