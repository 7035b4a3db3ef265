// Loading a long tag archive: a simulated humpback record (3 h at 100 Hz by
// default) as a netCDF-4 file, a classic netCDF file, a MATLAB 7.3 prh file
// and a compressed MATLAB 5 prh file, each through the program's own path
// (loadArchive with the format's reader in its child process).
//
// Each load is measured next to a reference from the same run that reads the
// same file with the same library in blocks of 4096 samples, all components
// of a sensor in one call, in the variables' own type (double); the ratios
// are the counters of BM_Ratios, the last benchmark:
//   netCDF:     nc_get_vara_double per sensor and block; goal: load within
//               1.5 x of it (nc4_x_block_reader, nc3_x_block_reader);
//   MATLAB 7.3: Mat_VarReadData per sensor and block; goal: within 1.5 x
//               (mat73_x_block_reader);
//   MATLAB 5 (compressed): Mat_VarRead of each sensor variable whole (the
//               library has no cheaper way in; mat5_x_whole_reader). Its
//               goal is memory: the load's peak resident memory (the reading
//               child's, above what the program held) at most 0.5 x a
//               full-rate float copy of the seven channels (counter
//               x_float_copy of BM_Mat5Load, from getrusage in a forked
//               process).
// The block readers only read: they do strictly less than any load must
// (no process boundary, no interpolation of the magnetometer and depth to the
// accelerometer's times, no check of each value, no decimation of the seven
// channels). For netCDF-4 and MATLAB 7.3 the same block reader is also timed
// in a forked process of its own (fork, read, end, wait; nc4_x_forked_reader,
// mat73_x_forked_reader): what a reading child's process costs on the
// machine before it does anything else; not a goal.
// The files are written by the tag simulator in a child process of the
// benchmark before the timing, and the loads run before the references, so
// that the reading children are forked from a process that holds about what
// the program holds when it loads an archive (a fork, and the child's first
// allocations, cost more in a process whose heap is large or scattered, or
// in which the libraries have read before).
// TAVRIX_BENCH_HOURS and TAVRIX_BENCH_RATE override the record's length (h)
// and rate (Hz); with TAVRIX_BENCH_KEEP set the files are kept.
#include "ArchiveLoader.h"
#include "NetcdfArchive.h"
#include "PrhMatArchive.h"
#include "PrhMatWriter.h"
#include "NetcdfWriter.h"
#include "RawRecord.h"
#include "SessionSettings.h"
#include "TagScenario.h"
#include "TagSimulator.h"

#include <benchmark/benchmark.h>
#include <matio.h>
#include <netcdf.h>

#include "QuietStderr.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kBlock = 4096;  // samples per block, as the loader asks
constexpr int kSmooth = 10;

struct Files {
  std::string dir, nc4, nc3, mat73, mat5;
  long long samples = 0;
  double rate = 100.0;
};

long currentRssKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  long kb = 0;
  char line[256];
  while (f != nullptr && std::fgets(line, sizeof line, f) != nullptr)
    if (std::strncmp(line, "VmRSS:", 6) == 0) kb = std::atol(line + 6);
  if (f != nullptr) std::fclose(f);
  return kb;
}

const Files& files() {
  static Files f;
  if (!f.dir.empty()) return f;
  double hours = 3.0;
  if (const char* h = std::getenv("TAVRIX_BENCH_HOURS")) hours = std::atof(h) > 0 ? std::atof(h) : hours;
  if (const char* r = std::getenv("TAVRIX_BENCH_RATE")) f.rate = std::atof(r) > 0 ? std::atof(r) : f.rate;
  char tmpl[] = "/tmp/tavrix-bench-archiveload-XXXXXX";
  if (mkdtemp(tmpl) == nullptr) std::abort();
  f.dir = tmpl;
  f.nc4 = f.dir + "/rec4.nc";
  f.nc3 = f.dir + "/rec3.nc";
  f.mat73 = f.dir + "/rec73.mat";
  f.mat5 = f.dir + "/rec5.mat";
  // Written by a child process: the simulator's memory (hundreds of MB,
  // freed into a scattered heap) would otherwise stay in this process and
  // make every fork of a reading child, and the child's allocations, dearer
  // than in the program, which holds little when it loads an archive at its
  // start.
  int pipefd[2];
  if (pipe(pipefd) != 0) std::abort();
  const pid_t writer = fork();
  if (writer < 0) std::abort();
  if (writer == 0) {
    close(pipefd[0]);
    TagSimulator sim(TagScenario::humpbackDemo(f.rate, hours));
    NetcdfRecordOptions nc;
    nc.netcdf4 = true;
    PrhMatOptions m73;
    m73.mat73 = true;
    PrhMatOptions m5;
    m5.compress = true;
    QuietStderr quiet;
    if (!writeNetcdfRecord(sim, f.nc4.c_str(), nc)) _exit(1);
    nc.netcdf4 = false;
    if (!writeNetcdfRecord(sim, f.nc3.c_str(), nc) || !writePrhMat(sim, f.mat73.c_str(), m73) ||
        !writePrhMat(sim, f.mat5.c_str(), m5))
      _exit(1);
    const long long samples = sim.rawCount();
    _exit(write(pipefd[1], &samples, sizeof samples) == sizeof samples ? 0 : 1);
  }
  close(pipefd[1]);
  int status = 0;
  const bool got = read(pipefd[0], &f.samples, sizeof f.samples) == sizeof f.samples;
  close(pipefd[0]);
  if (waitpid(writer, &status, 0) != writer || !got || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0)
    std::abort();
  if (std::getenv("TAVRIX_BENCH_KEEP") == nullptr)
    std::atexit([] {
    for (const std::string* s : {&files().nc4, &files().nc3, &files().mat73, &files().mat5})
      std::remove(s->c_str());
    rmdir(files().dir.c_str());
  });
  std::fprintf(stderr, "archiveload: %lld samples at %g Hz in %s; this process holds %ld MB\n",
               f.samples, f.rate, f.dir.c_str(), currentRssKb() / 1024);
  return f;
}

double now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Seconds per pass of each reference, kept for the loads' ratios.
double gNc4Reference = 0.0, gNc3Reference = 0.0, gMat73Reference = 0.0, gMat5Reference = 0.0;
double gNc4Forked = 0.0, gMat73Forked = 0.0;
// Seconds per load.
double gNc4Load = 0.0, gNc3Load = 0.0, gMat73Load = 0.0, gMat5Load = 0.0;

// A pass of `pass` in a forked process of its own, waited for.
template <typename F>
double forked(F pass) {
  const pid_t pid = fork();
  if (pid == 0) {
    benchmark::DoNotOptimize(pass());
    _exit(0);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    std::abort();
  return 0.0;
}

// Reference: every block of A, M and P (all components in one call each).
double netcdfBlocks(const std::string& name) {
  int nc = -1;
  if (nc_open(name.c_str(), NC_NOWRITE, &nc) != NC_NOERR) std::abort();
  double sum = 0.0;
  std::vector<double> buf(static_cast<size_t>(kBlock) * 3);
  for (const char* v : {"A", "M", "P"}) {
    int var = -1, ndims = 0, dims[2];
    size_t len[2] = {1, 1};
    nc_inq_varid(nc, v, &var);
    nc_inq_varndims(nc, var, &ndims);
    nc_inq_vardimid(nc, var, dims);
    for (int d = 0; d < ndims; ++d) nc_inq_dimlen(nc, dims[d], &len[d]);
    // (axis, sample) as the simulator writes 3-axis sensors; P (sample).
    const size_t n = ndims == 2 ? len[1] : len[0];
    for (size_t i = 0; i < n; i += kBlock) {
      const size_t c = n - i < static_cast<size_t>(kBlock) ? n - i : kBlock;
      size_t from[2] = {0, i}, size[2] = {len[0], c};
      if (ndims == 1) from[0] = i, size[0] = c;
      if (nc_get_vara_double(nc, var, from, size, buf.data()) != NC_NOERR) std::abort();
      sum += buf[0];
    }
  }
  nc_close(nc);
  return sum;
}

double matBlocks(const std::string& name) {
  mat_t* mat = Mat_Open(name.c_str(), MAT_ACC_RDONLY);
  if (mat == nullptr) std::abort();
  double sum = 0.0;
  std::vector<double> buf(static_cast<size_t>(kBlock) * 3);
  for (const char* v : {"Aw", "Mw", "p"}) {
    matvar_t* var = Mat_VarReadInfo(mat, v);
    if (var == nullptr) std::abort();
    const int n = static_cast<int>(var->dims[0]), c = static_cast<int>(var->dims[1]);
    for (int i = 0; i < n; i += kBlock) {
      int start[2] = {i, 0}, stride[2] = {1, 1}, edge[2] = {n - i < kBlock ? n - i : kBlock, c};
      if (Mat_VarReadData(mat, var, buf.data(), start, stride, edge) != 0) std::abort();
      sum += buf[0];
    }
    Mat_VarFree(var);
  }
  Mat_Close(mat);
  return sum;
}

// Reference of the compressed file: each sensor variable read whole.
double matWhole(const std::string& name) {
  mat_t* mat = Mat_Open(name.c_str(), MAT_ACC_RDONLY);
  if (mat == nullptr) std::abort();
  double sum = 0.0;
  for (const char* v : {"Aw", "Mw", "p"}) {
    matvar_t* var = Mat_VarRead(mat, v);
    if (var == nullptr || var->data == nullptr) std::abort();
    std::vector<float> copy(var->nbytes / sizeof(double));
    const double* d = static_cast<const double*>(var->data);
    for (size_t i = 0; i < copy.size(); ++i) copy[i] = static_cast<float>(d[i]);
    sum += copy[0];
    Mat_VarFree(var);
  }
  Mat_Close(mat);
  return sum;
}

int load(const std::string& name, ArchiveOpener open) {
  SessionSettings gui;
  gui.record.rawSmooth = kSmooth;
  QuietStderr quiet;
  RawRecord rec = loadArchive(rawReadRequest(name.c_str(), 0, gui.record), open);
  if (rec.count <= 0) std::abort();
  return rec.count;
}

template <typename F>
void reference(benchmark::State& state, F pass, double& keep) {
  files();  // written before the timing
  double total = 0.0;
  for (auto _ : state) {
    const double t0 = now();
    benchmark::DoNotOptimize(pass());
    total += now() - t0;
  }
  keep = total / static_cast<double>(state.iterations());
}

void measureLoad(benchmark::State& state, const std::string& name, ArchiveOpener open,
                 double& keep) {
  double total = 0.0;
  for (auto _ : state) {
    const double t0 = now();
    benchmark::DoNotOptimize(load(name, open));
    total += now() - t0;
  }
  keep = total / static_cast<double>(state.iterations());
}

void BM_Netcdf4BlockReader(benchmark::State& state) {
  reference(state, [] { return netcdfBlocks(files().nc4); }, gNc4Reference);
}
void BM_Netcdf4ForkedBlockReader(benchmark::State& state) {
  reference(state, [] { return forked([] { return netcdfBlocks(files().nc4); }); }, gNc4Forked);
}
void BM_Netcdf4Load(benchmark::State& state) {
  measureLoad(state, files().nc4, openNetcdfArchive, gNc4Load);
}
void BM_NetcdfClassicBlockReader(benchmark::State& state) {
  reference(state, [] { return netcdfBlocks(files().nc3); }, gNc3Reference);
}
void BM_NetcdfClassicLoad(benchmark::State& state) {
  measureLoad(state, files().nc3, openNetcdfArchive, gNc3Load);
}
void BM_Mat73BlockReader(benchmark::State& state) {
  reference(state, [] { return matBlocks(files().mat73); }, gMat73Reference);
}
void BM_Mat73ForkedBlockReader(benchmark::State& state) {
  reference(state, [] { return forked([] { return matBlocks(files().mat73); }); }, gMat73Forked);
}
void BM_Mat73Load(benchmark::State& state) {
  measureLoad(state, files().mat73, openPrhMatArchive, gMat73Load);
}
void BM_Mat5WholeReader(benchmark::State& state) {
  reference(state, [] { return matWhole(files().mat5); }, gMat5Reference);
}

// The compressed MATLAB 5 load, timed, and its memory: in a forked process,
// the largest resident set of the reading child (RUSAGE_CHILDREN) and of the
// process itself above the resident set it started with.
void BM_Mat5Load(benchmark::State& state) {
  const Files& f = files();
  measureLoad(state, f.mat5, openPrhMatArchive, gMat5Load);
  int pipefd[2];
  if (pipe(pipefd) != 0) std::abort();
  const pid_t pid = fork();
  if (pid == 0) {
    close(pipefd[0]);
    const long base = currentRssKb();
    load(f.mat5, openPrhMatArchive);
    rusage self{}, kids{};
    getrusage(RUSAGE_SELF, &self);
    getrusage(RUSAGE_CHILDREN, &kids);
    const long peak[3] = {base, self.ru_maxrss, kids.ru_maxrss};
    if (write(pipefd[1], peak, sizeof peak) != sizeof peak) _exit(1);
    _exit(0);
  }
  close(pipefd[1]);
  long peak[3] = {0, 0, 0};
  const bool got = read(pipefd[0], peak, sizeof peak) == sizeof peak;
  close(pipefd[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!got) std::abort();
  const double floatCopyMb = 7.0 * 4.0 * static_cast<double>(f.samples) / 1e6;
  const double childMb = (peak[2] - peak[0]) / 1e3, selfMb = (peak[1] - peak[0]) / 1e3;
  const double worst = childMb > selfMb ? childMb : selfMb;
  state.counters["float_copy_MB"] = floatCopyMb;
  state.counters["reader_peak_MB"] = childMb;
  state.counters["loader_peak_MB"] = selfMb;
  state.counters["x_float_copy"] = worst / floatCopyMb;
}

// Each load's time over its reference's (a run of only some of the
// benchmarks gives only the ratios it measured).
void BM_Ratios(benchmark::State& state) {
  for (auto _ : state) {
  }
  const auto ratio = [&](const char* name, double load, double reference) {
    if (load > 0.0 && reference > 0.0) state.counters[name] = load / reference;
  };
  ratio("nc4_x_block_reader", gNc4Load, gNc4Reference);
  ratio("nc4_x_forked_reader", gNc4Load, gNc4Forked);
  ratio("nc3_x_block_reader", gNc3Load, gNc3Reference);
  ratio("mat73_x_block_reader", gMat73Load, gMat73Reference);
  ratio("mat73_x_forked_reader", gMat73Load, gMat73Forked);
  ratio("mat5_x_whole_reader", gMat5Load, gMat5Reference);
}

}  // namespace

// The loads first: the program never reads an archive with the libraries in
// its own process, and the references' reading leaves the libraries' state
// and a larger heap in this one, which every reading child forked after it
// would carry (and copy as it writes).
BENCHMARK(BM_Netcdf4Load)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_NetcdfClassicLoad)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Mat73Load)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Mat5Load)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Netcdf4BlockReader)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Netcdf4ForkedBlockReader)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_NetcdfClassicBlockReader)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_Mat73BlockReader)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Mat73ForkedBlockReader)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Mat5WholeReader)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Ratios)->Iterations(1);
