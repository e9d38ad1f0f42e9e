// One socket sample (sock_diag dumps, owners through /proc, the destroy drain) with 2,000 loopback TCP
// connections and 500 UDP sockets open, against `ss -tanpi`, which reads the same dumps and owners and
// prints them. The last line printed, "ratio <sample/ss>", aims at 1 or less.
#include "platform/linux/SockDiagSockets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// runSs hands this to posix_spawnp, so the ss child runs with the benchmark's own environment.
extern char** environ;

using kestrova::platform::linux_::SockDiagSockets;

namespace {

// Builds the socket load in its constructor and closes the recorded descriptors in its destructor.
// An early return leaves ok false, so the caller must test ok before measuring anything.
struct Sockets {
    std::vector<int> fds;
    bool ok = false;
    Sockets(int connections, int datagrams) {
        rlimit limit{};
        getrlimit(RLIMIT_NOFILE, &limit);
        // The full load needs 4,501 descriptors: one listener, two ends for each of 2,000
        // connections and 500 datagram sockets. That is above the usual soft limit of 1,024, so
        // the soft limit is raised to the hard one.
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        fds.push_back(listener);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 4096) != 0) return;
        // The bind used port 0, which lets the kernel pick a free port. Reading the address back
        // puts that port into a, which the connects below need.
        socklen_t n = sizeof a;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &n);
        for (int i = 0; i < connections; ++i) {
            const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            if (c < 0 || ::connect(c, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
            // Loopback connects complete through the listen backlog, so one thread can connect
            // first and accept afterwards. Accepting in the same pass keeps the backlog nearly
            // empty.
            const int s = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (s < 0) return;
            ::send(c, "hello", 5, 0);
            fds.push_back(c);
            fds.push_back(s);
        }
        sockaddr_in u{};
        u.sin_family = AF_INET;
        u.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port in u stays 0, so each bind receives its own port and the sockets do not
        // collide.
        for (int i = 0; i < datagrams; ++i) {
            const int d = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
            if (d < 0 || ::bind(d, reinterpret_cast<sockaddr*>(&u), sizeof u) != 0) return;
            fds.push_back(d);
        }
        ok = true;
    }
    ~Sockets() {
        for (int fd : fds)
            if (fd >= 0) ::close(fd);
    }
};

// Runs ss once and waits for it to exit, so a timing around this call includes process start and
// the reading and formatting of its output. Both output streams go to /dev/null to keep terminal
// speed out of the figure.
void runSs() {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("ss"), const_cast<char*>("-tanpi"), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, "ss", &actions, nullptr, argv, environ) == 0) ::waitpid(pid, nullptr, 0);
    posix_spawn_file_actions_destroy(&actions);
}

Sockets* sockets = nullptr;

void BM_SocketSample(benchmark::State& state) {
    // The reader is created and opened once, outside the timed loop, so only sample is measured.
    SockDiagSockets reader;
    reader.open();
    std::string error;
    for (auto _ : state) benchmark::DoNotOptimize(reader.sample(error));
    // 2,000 connections with two ends each plus 500 datagram sockets give 4,500 items; the
    // listener is not counted.
    state.SetItemsProcessed(state.iterations() * 4500);
}

void BM_Ss(benchmark::State& state) {
    for (auto _ : state) runSs();
}

BENCHMARK(BM_SocketSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ss)->Unit(benchmark::kMillisecond);

double millis(auto&& f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - a).count();
}

// Takes its own copy because nth_element reorders the values. The vector must not be empty; with
// 21 values, index 10 has ten values on either side.
double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    // Lives on main's stack, so the sockets stay open through the registered benchmarks and the
    // paired loop below.
    Sockets open(2000, 500);
    if (!open.ok) {
        std::fprintf(stderr, "could not open the benchmark's sockets\n");
        return 1;
    }
    sockets = &open;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Interleaved so both see the same sockets and the same cache state.
    SockDiagSockets reader;
    reader.open();
    std::string error;
    std::size_t rows = 0;
    std::vector<double> ours, theirs;
    for (int i = 0; i < 21; ++i) {
        // A failed sample counts as an empty snapshot, so rows becomes 0. The row count printed is
        // that of the last run.
        ours.push_back(millis([&] { rows = reader.sample(error).value_or(kestrova::platform::linux_::SocketSnapshot{}).sockets.size(); }));
        theirs.push_back(millis(runSs));
    }
    std::printf("rows %zu\nsample %.2f ms\nss %.2f ms\nratio %.2f\n", rows, median(ours), median(theirs),
                median(ours) / median(theirs));
    return 0;
}
