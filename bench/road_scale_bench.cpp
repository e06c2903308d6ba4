// The road as a registry runs it, at the size of a registry's batches: a generated state input
// file of N varied certificates (bench/road_data.h) through the four stages of scripts/demo's
// road without a display, each a program of its own pinned to one core:
//   import     plox_demo_run --import-only ROADnnn.E10   (File > Import into the batch)
//   OmnVOREL   OmnVOREL ROADnnn                          (Process All, the .10N, the sequence check)
//   VOREL200   VOREL200 $ ROADnnn                        (both passes, message files on)
//   QUIL       QUIL ! ROADnnn                            (both coding stages)
// over the sample's tables and settings as the demo lays them out. For each stage it prints the
// records, the processor time (user + system) and the records per second of it, the wall clock,
// the peak resident memory as /usr/bin/time -v reports it (the child's maximum resident set
// size, from wait4) and, sampled from /proc every 5 ms, the peak of its private (anonymous)
// memory and of its file-backed pages apart (OmnVOREL maps its batch table). Then the ratios of
// the goals: records per second against each stage's goal, peak memory of the largest batch over
// that of the smallest (at most 1.2), and a year's road of 4 x 825,000 certificates in processor
// time, taken from the largest batch run (at most 180 s).
// Beside each stage's rate stands its ratio to the rate of reading the stage's input (the state
// input file, the batch table and its memo file, the .10N, the .QIN) from the page cache on the
// same core in the same run, records for records: a figure that machines of other speeds can
// compare where records per second cannot.
//
//   road_scale_bench [--certs 50000,200000] [--rounds 3] [--core N] [--keep FOLDER]
//                    [--stages import,omnvorel,vorel200,quil] [--bin FOLDER] [--against FOLDER]
//                    [--drop-caches 1]
//
// A batch takes about 12 KB of disk a certificate while it runs (2.4 GB for 200,000; its folder
// is removed after its rounds unless --keep is given).
// Each size runs `rounds` times on a fresh copy of the data folder; per stage the minimum,
// median and maximum of the rounds are printed. --core pins every stage to that core (default:
// of the cores this process may run on, the one that has taken the fewest device interrupts).
// --stages runs the named stages only; a stage needs the files of those before it, so leaving
// out an earlier one makes sense only with --keep over a folder where it has run. --bin takes the programs from another folder (a copy of an earlier
// build's bin folder, for a comparison); the tables are always those of this build.
// --against runs, in every round, the same stages again with the programs of that folder (another
// build's bin folder) right after this build's, on the same input in the same folder, so that the
// two builds meet the same state of the machine; the figures of both and their ratios follow,
// and each round's output files of the two are compared byte for byte (the names of those that
// differ are printed).
// --drop-caches 1 empties the system's page cache (sync, then /proc/sys/vm/drop_caches; root only)
// before each stage, whose input is then read back into it: a stage that writes gigabytes (the
// converter's message files) otherwise pays, in system time, for the system taking back the pages
// of the runs before it, a cost that grows with what earlier runs left in memory, not with the
// stage.
#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "bench/road_data.h"

namespace fs = std::filesystem;
using namespace plox;
using Clock = std::chrono::steady_clock;

namespace {

fs::path kBin = fs::path(PLOX_BINARY_DIR) / "bin";
const fs::path kBuiltTables = fs::path(PLOX_BINARY_DIR) / "sample" / "Tables";
const fs::path kSourceTables = fs::path(PLOX_SOURCE_DIR) / "sample" / "tables";

struct Usage {
  int status = -1;
  double cpu = 0;        // user + system seconds
  double user = 0;
  double wall = 0;
  long maxRssKb = 0;     // as /usr/bin/time -v: the maximum resident set size
  long peakAnonKb = 0;   // sampled RssAnon
  long peakFileKb = 0;   // sampled RssFile
};

// "RssAnon:   1234 kB" and the like from /proc/<pid>/status.
void SampleMemory(pid_t pid, Usage& u) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("RssAnon:", 0) == 0) u.peakAnonKb = std::max(u.peakAnonKb, std::atol(line.c_str() + 8));
    if (line.rfind("RssFile:", 0) == 0) u.peakFileKb = std::max(u.peakFileKb, std::atol(line.c_str() + 8));
  }
}

// Runs the program with its arguments in `folder`, pinned to `core`, with PLOX_PROGRAM_FOLDER
// set to `folder`; its output goes to `log`.
Usage Run(const std::vector<std::string>& argv, const fs::path& folder, int core, const fs::path& log) {
  Usage u;
  const auto start = Clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    ::sched_setaffinity(0, sizeof set, &set);
    if (::chdir(folder.c_str()) != 0) ::_exit(126);
    const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
      ::close(fd);
    }
    ::setenv("PLOX_PROGRAM_FOLDER", folder.c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  if (pid < 0) return u;
  int status = 0;
  rusage r{};
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &r);
    if (done == pid) break;
    SampleMemory(pid, u);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  u.wall = bench::Seconds(start);
  u.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  u.user = static_cast<double>(r.ru_utime.tv_sec) + static_cast<double>(r.ru_utime.tv_usec) / 1e6;
  u.cpu = u.user + static_cast<double>(r.ru_stime.tv_sec) + static_cast<double>(r.ru_stime.tv_usec) / 1e6;
  u.maxRssKb = r.ru_maxrss;
  return u;
}

// Lines of a file (its LF count).
long LineCount(const fs::path& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return -1;
  static char block[1 << 16];
  long lines = 0;
  size_t n;
  while ((n = std::fread(block, 1, sizeof block, f)) > 0) lines += std::count(block, block + n, '\n');
  std::fclose(f);
  return lines;
}

bool CopyCrLf(const fs::path& from, const fs::path& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out << line << "\r\n";
  }
  return static_cast<bool>(out);
}

// The program folder as scripts/demo lays out demo/Batch: the settings file, the tables.
bool LayOutProgramFolder(const fs::path& folder) {
  fs::create_directories(folder / "Data");
  fs::create_directories(folder / "Tables");
  fs::create_directories(folder / "Backup");
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(kBuiltTables, ec))
    fs::copy_file(entry.path(), folder / "Tables" / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
  if (ec) {
    std::fprintf(stderr, "cannot copy the built sample tables of %s: %s\n", kBuiltTables.c_str(), ec.message().c_str());
    return false;
  }
  fs::copy_file(kSourceTables / "EXTERN10.DAT", folder / "Tables" / "EXTERN10.DAT", fs::copy_options::overwrite_existing,
                ec);
  CopyCrLf(kSourceTables / "States03.txt", folder / "Tables" / "States03.txt");
  const std::string f = folder.string();
  std::ostringstream ini;
  ini << "[OmniVOREL]\r\nDataPath=" << f << "/Data\r\nTablePath=" << f << "/Tables\r\nBackupPath=" << f
      << "/Backup\r\nQDWPath=" << f << "\r\nDictionaryActive=true\r\nCoderStatActive=false\r\n"
      << "AutoOpenLastFileOpened=false\r\n"
      << "[VOREL200]\r\nDataPath=" << f << "/Data\r\nTablePath=" << f << "/Tables\r\nBackupPath=" << f
      << "/Backup\r\nMultipleCauseActive=false\r\nAutoOpenLastFileOpened=false\r\n"
      << "[Quil]\r\nDataPath=" << f << "/Data\r\nTablePath=" << f << "/Tables\r\nBackupPath=" << f
      << "/Backup\r\nAutoOpenLastFileOpened=false\r\n";
  std::ofstream(folder / "PLOX2003.INI", std::ios::binary) << ini.str();
  return true;
}

// The seconds that reading `paths` once takes from the page cache, on the core the bench is
// pinned to: the best of five reads after one that brings them in. 0 when one cannot be read.
double PageCacheReadSeconds(const std::vector<fs::path>& paths) {
  static char block[1 << 20];
  auto readAll = [&]() -> bool {
    for (const fs::path& path : paths) {
      const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd < 0) return false;
      ssize_t n;
      while ((n = ::read(fd, block, sizeof block)) > 0) {
      }
      ::close(fd);
      if (n < 0) return false;
    }
    return true;
  };
  if (!readAll()) return 0;
  double best = 0;
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    if (!readAll()) return 0;
    const double s = bench::Seconds(start);
    if (i == 0 || s < best) best = s;
  }
  return best;
}

// The core this process may run on that has taken the fewest device interrupts so far (the last
// of those when they tie): a core that takes the disk's interrupts (one takes them all on some
// machines) would charge the stages the interrupts of their own writes.
int QuietestCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  ::sched_getaffinity(0, sizeof set, &set);
  std::vector<long long> interrupts;
  std::ifstream in("/proc/interrupts");
  std::string line;
  if (std::getline(in, line)) {
    std::istringstream heading(line);
    for (std::string cpu; heading >> cpu;) interrupts.push_back(0);
  }
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string irq;
    fields >> irq;
    // Device interrupts only: their lines are numbered ("36:"), the others named ("LOC:").
    if (irq.empty() || irq.find_first_not_of("0123456789:") != std::string::npos) continue;
    for (long long& count : interrupts) {
      long long n = 0;
      if (!(fields >> n)) break;
      count += n;
    }
  }
  int best = -1;
  for (int c = 0; c < CPU_SETSIZE; ++c) {
    if (!CPU_ISSET(c, &set)) continue;
    const long long n = static_cast<size_t>(c) < interrupts.size() ? interrupts[static_cast<size_t>(c)] : 0;
    if (best < 0 || n <= (static_cast<size_t>(best) < interrupts.size() ? interrupts[static_cast<size_t>(best)] : 0))
      best = c;
  }
  return best < 0 ? 0 : best;
}

// Runs `work` pinned to `core`, then gives the process back the cores it had.
template <typename Work>
auto OnCore(int core, Work work) {
  cpu_set_t before;
  CPU_ZERO(&before);
  ::sched_getaffinity(0, sizeof before, &before);
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(core, &one);
  ::sched_setaffinity(0, sizeof one, &one);
  auto result = work();
  ::sched_setaffinity(0, sizeof before, &before);
  return result;
}

long long TotalBytes(const std::vector<fs::path>& paths) {
  long long bytes = 0;
  std::error_code ec;
  for (const fs::path& p : paths) bytes += static_cast<long long>(fs::file_size(p, ec));
  return bytes;
}

struct Stage {
  const char* name;
  double goal;  // records per second of processor time
};
const Stage kStages[] = {{"import", 100000}, {"omnvorel", 40000}, {"vorel200", 100000}, {"quil", 100000}};

struct Figures {
  std::vector<Usage> rounds;
  std::vector<double> readSeconds;  // per round: reading the stage's input from the page cache
  long records = 0;
  long long inputBytes = 0;
};

// A stage's rate over the rate of reading its input from the page cache; 0 when either is unknown.
double ReadRatio(double cpu, double readSeconds) {
  return cpu > 0 && readSeconds > 0 ? readSeconds / cpu : 0;
}

double Inverse(double ratio) { return ratio > 0 ? 1 / ratio : 0; }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

// Writes what the system's page cache holds to the disk and lets it all go; false when this
// process may not (not root).
bool DropPageCache() {
  ::sync();
  const int fd = ::open("/proc/sys/vm/drop_caches", O_WRONLY);
  if (fd < 0) return false;
  const bool ok = ::write(fd, "1", 1) == 1;
  ::close(fd);
  return ok;
}

// A digest (FNV-1a) of each file of `folder`, by name: what a build's run left there.
std::map<std::string, uint64_t> OutputDigests(const fs::path& folder) {
  std::map<std::string, uint64_t> digests;
  std::error_code ec;
  static char block[1 << 16];
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec)) {
    if (!entry.is_regular_file(ec)) continue;
    std::FILE* f = std::fopen(entry.path().c_str(), "rb");
    if (f == nullptr) continue;
    uint64_t h = 1469598103934665603ull;
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, f)) > 0)
      for (size_t i = 0; i < got; ++i) h = (h ^ static_cast<unsigned char>(block[i])) * 1099511628211ull;
    std::fclose(f);
    digests[entry.path().filename().string()] = h;
  }
  return digests;
}

// The names that one of two sets of digests lacks or that the two digest apart.
std::vector<std::string> DifferingOutputs(const std::map<std::string, uint64_t>& a,
                                          const std::map<std::string, uint64_t>& b) {
  std::vector<std::string> differ;
  for (const auto& [name, digest] : a) {
    const auto other = b.find(name);
    if (other == b.end()) differ.push_back(name + " (only this build's)");
    else if (other->second != digest) differ.push_back(name);
  }
  for (const auto& [name, digest] : b)
    if (a.find(name) == a.end()) differ.push_back(name + " (only the other's)");
  return differ;
}

// The figures of one build and their goals.
void Summarize(const std::map<size_t, std::map<std::string, Figures>>& figures, int rounds) {
  if (figures.empty()) return;
  std::printf("\nper stage, min / median / max of %d rounds, on one core\n", rounds);
  for (const auto& [n, byStage] : figures) {
    double total = 0;
    for (const Stage& st : kStages) {
      const auto it = byStage.find(st.name);
      if (it == byStage.end()) continue;
      std::vector<double> rates, cpus, rss, anon, file, ratios;
      for (size_t r = 0; r < it->second.rounds.size(); ++r) {
        const Usage& u = it->second.rounds[r];
        ratios.push_back(ReadRatio(u.cpu, it->second.readSeconds[r]));
        rates.push_back(static_cast<double>(it->second.records) / u.cpu);
        cpus.push_back(u.cpu);
        rss.push_back(static_cast<double>(u.maxRssKb));
        anon.push_back(static_cast<double>(u.peakAnonKb));
        file.push_back(static_cast<double>(u.peakFileKb));
      }
      total += Median(cpus);
      std::printf("%8zu %-9s rec/s %7.0f / %7.0f / %7.0f (goal %6.0f: %s, median/goal %.2f), of the read rate %.4f (1/%.0f)  "
                  "max RSS median %7.0f KB, private %7.0f KB, file %7.0f KB\n",
                  n, st.name, *std::min_element(rates.begin(), rates.end()), Median(rates),
                  *std::max_element(rates.begin(), rates.end()), st.goal, Median(rates) >= st.goal ? "met" : "MISSED",
                  Median(rates) / st.goal, Median(ratios), Inverse(Median(ratios)), Median(rss), Median(anon), Median(file));
    }
    std::printf("%8zu all stages: %.2f s of one core (median of each stage)\n", n, total);
  }
  if (figures.size() >= 2) {
    const auto& small = figures.begin()->second;
    const auto& large = figures.rbegin()->second;
    std::printf("\npeak memory, %zu over %zu certificates (goal at most 1.2)\n", figures.rbegin()->first,
                figures.begin()->first);
    for (const Stage& st : kStages) {
      const auto a = small.find(st.name);
      const auto b = large.find(st.name);
      if (a == small.end() || b == large.end()) continue;
      auto median = [](const Figures& f, long Usage::*field) {
        std::vector<double> v;
        for (const Usage& u : f.rounds) v.push_back(static_cast<double>(u.*field));
        return Median(v);
      };
      const double rss = median(b->second, &Usage::maxRssKb) / median(a->second, &Usage::maxRssKb);
      const double anon = median(b->second, &Usage::peakAnonKb) / median(a->second, &Usage::peakAnonKb);
      std::printf("  %-9s max RSS %.2f (%s), private %.2f (%s)\n", st.name, rss, rss <= 1.2 ? "met" : "MISSED", anon,
                  anon <= 1.2 ? "met" : "MISSED");
    }
  }
  {
    const auto& [n, byStage] = *figures.rbegin();
    double total = 0;
    bool all = true;
    for (const Stage& st : kStages) {
      const auto it = byStage.find(st.name);
      if (it == byStage.end()) {
        all = false;
        continue;
      }
      std::vector<double> cpus;
      for (const Usage& u : it->second.rounds) cpus.push_back(u.cpu);
      total += Median(cpus);
    }
    const double year = total * 4.0 * 825000.0 / static_cast<double>(n);
    std::printf("\na year, 4 x 825,000 certificates, from the %zu-certificate road: %.0f s of one core (goal at most "
                "180 s: %s)%s\n",
                n, year, year <= 180 ? "met" : "MISSED", all ? "" : " (not every stage ran)");
  }
}

// Median processor seconds of a stage's rounds.
double MedianCpu(const Figures& f) {
  std::vector<double> cpus;
  for (const Usage& u : f.rounds) cpus.push_back(u.cpu);
  return Median(cpus);
}

// This build's medians against the other's, stage by stage: how many times as fast, and the
// private memory of each.
void Compare(const std::map<size_t, std::map<std::string, Figures>>& ours,
             const std::map<size_t, std::map<std::string, Figures>>& theirs) {
  std::printf("\nthis build against the other, medians of the rounds run side by side\n");
  for (const auto& [n, byStage] : ours) {
    const auto other = theirs.find(n);
    if (other == theirs.end()) continue;
    double totalOurs = 0, totalTheirs = 0;
    for (const Stage& st : kStages) {
      const auto a = byStage.find(st.name);
      const auto b = other->second.find(st.name);
      if (a == byStage.end() || b == other->second.end()) continue;
      const double ca = MedianCpu(a->second), cb = MedianCpu(b->second);
      totalOurs += ca;
      totalTheirs += cb;
      auto anon = [](const Figures& f) {
        std::vector<double> v;
        for (const Usage& u : f.rounds) v.push_back(static_cast<double>(u.peakAnonKb));
        return Median(v);
      };
      std::printf("%8zu %-9s %9.0f rec/s against %9.0f: %.2fx as fast   private %7.0f KB against %7.0f KB\n", n,
                  st.name, ca > 0 ? static_cast<double>(a->second.records) / ca : 0,
                  cb > 0 ? static_cast<double>(b->second.records) / cb : 0, ca > 0 ? cb / ca : 0, anon(a->second),
                  anon(b->second));
    }
    std::printf("%8zu all stages %.2f s against %.2f s of one core: %.2fx as fast\n", n, totalOurs, totalTheirs,
                totalOurs > 0 ? totalTheirs / totalOurs : 0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bench::RunOptions options(argc, argv);
  std::vector<size_t> sizes;
  {
    std::stringstream list(options.Text("--certs").empty() ? std::string("50000,200000") : options.Text("--certs"));
    for (std::string item; std::getline(list, item, ',');)
      if (!item.empty()) sizes.push_back(std::strtoul(item.c_str(), nullptr, 10));
  }
  if (!options.Text("--bin").empty()) kBin = options.Text("--bin");
  const int rounds = static_cast<int>(std::max(1L, options.Number("--rounds", 3)));
  const std::string stages = "," + (options.Text("--stages").empty() ? std::string("import,omnvorel,vorel200,quil")
                                                                       : options.Text("--stages")) + ",";
  int core = static_cast<int>(options.Number("--core", -1));
  if (core < 0) core = QuietestCore();
  const bench::RunFolder work(options);
  std::printf("road: stages pinned to core %d, %d rounds per size, in %s\n", core, rounds, work.path().c_str());

  // The programs of each build: this one's (or --bin's), then --against's.
  std::vector<fs::path> bins = {kBin};
  if (!options.Text("--against").empty()) bins.push_back(options.Text("--against"));
  // figures[build][size][stage]
  std::vector<std::map<size_t, std::map<std::string, Figures>>> figures(bins.size());
  bool outputsDiffer = false;
  bool dropCaches = options.Number("--drop-caches", 0) != 0;
  for (const size_t n : sizes) {
    char batch[16];
    std::snprintf(batch, sizeof batch, "ROAD%03zu", (n / 1000) % 1000);
    const fs::path folder = work / ("road" + std::to_string(n));
    if (!LayOutProgramFolder(folder)) return 1;
    const fs::path input = folder / (std::string(batch) + ".E10");
    auto t0 = Clock::now();
    if (!fs::exists(input) && !bench_data::WriteVariedStateInput(input, n, 20240601)) {
      std::fprintf(stderr, "cannot write %s\n", input.c_str());
      return 1;
    }
    std::printf("\n%zu certificates: %s (%.0f MB) written in %.1f s\n", n, input.c_str(),
                static_cast<double>(fs::file_size(input)) / 1e6, bench::Seconds(t0));
    for (int round = 1; round <= rounds; ++round) {
     std::map<std::string, uint64_t> firstOutputs;
     for (size_t k = 0; k < bins.size(); ++k) {
      const fs::path& bin = bins[k];
      const char* label = k == 0 ? "" : " (against)";
      const fs::path data = folder / "Data";
      if (stages.find(",import,") != std::string::npos) {
        fs::remove_all(data);
        fs::create_directories(data);
      }
      const std::string b = batch;
      struct Step {
        const char* stage;
        std::vector<std::string> argv;
        fs::path counted;  // the file whose lines are the stage's records
        std::vector<fs::path> reads;  // what the stage reads its records from
      };
      const Step steps[] = {
          {"import", {(bin / "plox_demo_run").string(), "--import-only", input.string()}, input, {input}},
          {"omnvorel", {(bin / "OmnVOREL").string(), b}, input, {data / (b + ".DBF"), data / (b + ".FPT")}},
          {"vorel200", {(bin / "VOREL200").string(), "$", b}, data / (b + ".10N"), {data / (b + ".10N")}},
          {"quil", {(bin / "QUIL").string(), "!", b}, data / (b + ".QIN"), {data / (b + ".QIN")}},
      };
      for (const Step& s : steps) {
        if (stages.find("," + std::string(s.stage) + ",") == std::string::npos) continue;
        const long records = LineCount(s.counted);
        // The input as the stage finds it (the stage before it may change it), read first.
        if (dropCaches && !DropPageCache()) {
          std::printf("  (the page cache cannot be emptied by this process: --drop-caches left off)\n");
          dropCaches = false;
        }
        const double readSeconds = OnCore(core, [&] { return PageCacheReadSeconds(s.reads); });
        const Usage u = Run(s.argv, folder, core, folder / (std::string(s.stage) + ".log"));
        Figures& f = figures[k][n][s.stage];
        f.rounds.push_back(u);
        f.readSeconds.push_back(readSeconds);
        f.records = records;
        f.inputBytes = TotalBytes(s.reads);
        std::printf("  round %d %-9s %8ld records  %7.2f s cpu (%6.2f user)  %9.0f rec/s  %.4f (1/%.0f) of the read rate "
                    "(%5.0f MB/s)  %7.2f s wall  max RSS %7ld KB  private %7ld KB  file %7ld KB%s%s\n",
                    round, s.stage, records, u.cpu, u.user, u.cpu > 0 ? static_cast<double>(records) / u.cpu : 0,
                    ReadRatio(u.cpu, readSeconds), Inverse(ReadRatio(u.cpu, readSeconds)),
                    readSeconds > 0 ? static_cast<double>(f.inputBytes) / readSeconds / 1e6 : 0, u.wall, u.maxRssKb,
                    u.peakAnonKb, u.peakFileKb, u.status == 0 ? "" : ("  EXIT " + std::to_string(u.status)).c_str(), label);
        std::fflush(stdout);
        if (u.status != 0) {
          std::fprintf(stderr, "%s ended with status %d (log: %s)\n", s.stage, u.status,
                       (folder / (std::string(s.stage) + ".log")).c_str());
          return 1;
        }
      }
      // The answers of the two builds, file for file.
      const std::map<std::string, uint64_t> outputs = OutputDigests(data);
      if (k == 0) {
        firstOutputs = outputs;
      } else {
        const std::vector<std::string> differ = DifferingOutputs(firstOutputs, outputs);
        std::printf("  round %d outputs of the two builds: %zu files, %s\n", round, outputs.size(),
                    differ.empty() ? "all identical" : "these differ:");
        for (const std::string& name : differ) std::printf("    %s\n", name.c_str());
        outputsDiffer = outputsDiffer || !differ.empty();
      }
     }
    }
    // A batch's files take about 12 KB a certificate: each size's folder goes once it has run,
    // unless it is to be kept.
    if (options.Text("--keep").empty()) {
      std::error_code ec;
      fs::remove_all(folder, ec);
    }
  }

  for (size_t k = 0; k < bins.size(); ++k) {
    std::printf("\n%s: %s\n", k == 0 ? "this build" : "against", bins[k].c_str());
    Summarize(figures[k], rounds);
  }
  if (bins.size() == 2) Compare(figures[0], figures[1]);
  if (outputsDiffer) std::printf("\nthe outputs of the two builds differ (above)\n");
  return 0;
}
