/*
 * Picks one OpenCL device for the whole process and runs a fused multiply-add kernel on it,
 * reporting how many operations were done; the timing is left to the caller. The search runs once,
 * and its answer sits in one static Search that prepare starts, systemDevice waits for and
 * knownDeviceName only looks at. Making a Harness calls systemDevice, so it can block until the
 * search ends. The built kernel and buffer then serve repeated calls of run until the harness is
 * destroyed.
 */
#include "benchmark/BenchmarkGPU.h"

#include "core/BenchmarkThreads.h"
#include "platform/ThreadCensus.h"

#include <CL/cl.h>

#include <csignal>
#include <future>
#include <mutex>
#include <pthread.h>
#include <thread>

namespace kestrova::benchmark::BenchmarkGPU {
namespace {

// Exactly 15 characters, the longest name Linux allows a thread; a longer one would be refused,
// and the census in prepare would then find no thread by this name.
constexpr char searchThreadName[] = "Kestrova.opencl";

// The runtime's compiler (LLVM) puts a signal stack of its own on the first thread that calls into it.
// A thread must not end on a signal stack it did not set up (the sanitizers' thread exit unmaps the
// one they made and fails on a foreign one), so each call into the runtime puts the thread's own back.
class SignalStackKept {
public:
    SignalStackKept() { kept_ = ::sigaltstack(nullptr, &stack_) == 0; }
    ~SignalStackKept() {
        stack_t now{};
        // The old stack goes back only if the address has changed and the thread is not running on
        // the new one, since the system refuses a change while a signal stack is in use.
        if (kept_ && ::sigaltstack(nullptr, &now) == 0 && now.ss_sp != stack_.ss_sp && !(now.ss_flags & SS_ONSTACK)) {
            stack_t restore = stack_;
            // SS_ONSTACK reports a state and is not a setting, so it is cleared. SS_DISABLE stays,
            // which leaves a thread that had no signal stack without one again.
            restore.ss_flags &= ~SS_ONSTACK;
            ::sigaltstack(&restore, nullptr);
        }
    }
    SignalStackKept(const SignalStackKept&) = delete;
    SignalStackKept& operator=(const SignalStackKept&) = delete;

private:
    stack_t stack_{};
    bool kept_ = false;
};

std::optional<Device> findDevice() {
    SignalStackKept signalStack;
    cl_uint platformCount = 0;
    if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0) return std::nullopt;
    std::vector<cl_platform_id> platforms(platformCount);
    if (clGetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS) return std::nullopt;
    std::vector<std::pair<cl_platform_id, cl_device_id>> devices;
    std::vector<std::uint64_t> types;
    // A platform that fails or lists no device is passed over, so it does not hide the devices of
    // another.
    for (cl_platform_id p : platforms) {
        cl_uint count = 0;
        if (clGetDeviceIDs(p, CL_DEVICE_TYPE_ALL, 0, nullptr, &count) != CL_SUCCESS || count == 0) continue;
        std::vector<cl_device_id> ids(count);
        if (clGetDeviceIDs(p, CL_DEVICE_TYPE_ALL, count, ids.data(), nullptr) != CL_SUCCESS) continue;
        for (cl_device_id d : ids) {
            // Stays zero when the query fails: such a device matches neither wanted type but can
            // still be the fallback.
            cl_device_type type = 0;
            clGetDeviceInfo(d, CL_DEVICE_TYPE, sizeof type, &type, nullptr);
            devices.emplace_back(p, d);
            types.push_back(type);
        }
    }
    // Types and devices were filled in step, so an index chosen from one fits the other.
    const int chosen = chooseDevice(types);
    if (chosen < 0) return std::nullopt;
    Device out{devices[chosen].first, devices[chosen].second, {}};
    std::size_t length = 0;
    clGetDeviceInfo(devices[chosen].second, CL_DEVICE_NAME, 0, nullptr, &length);
    QByteArray name(static_cast<qsizetype>(length), '\0');
    // The length counts the closing zero, at which fromUtf8 stops. A device whose name cannot be
    // read is still returned, with an empty name.
    if (length > 0 && clGetDeviceInfo(devices[chosen].second, CL_DEVICE_NAME, length, name.data(), nullptr) == CL_SUCCESS)
        out.name = QString::fromUtf8(name.constData()).trimmed();
    return out;
}

struct Search {
    std::once_flag started, reaped;
    std::shared_future<std::optional<Device>> result;
    std::thread thread;
    // Reaps the search's thread once its answer is in, so it is gone (and no longer counted) when a
    // caller goes on; a process that never asked lets it go at exit.
    void reap() {
        // Two callers joining one std::thread would race; call_once lets one join while the others
        // wait for it to finish.
        std::call_once(reaped, [this] {
            if (thread.joinable()) thread.join();
        });
    }
    ~Search() {
        if (thread.joinable()) thread.detach();
    }
};

Search& search() {
    static Search s;
    return s;
}

QString buildLog(cl_program program, cl_device_id device, cl_int error) {
    std::size_t length = 0;
    clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, 0, nullptr, &length);
    QByteArray log(static_cast<qsizetype>(length), '\0');
    if (length > 0) clGetProgramBuildInfo(program, device, CL_PROGRAM_BUILD_LOG, length, log.data(), nullptr);
    QString text = QString::fromUtf8(log.constData()).trimmed();
    if (text.isEmpty()) text = QStringLiteral("the compiler gave error %1").arg(error);
    // A skip reason is read on screen: a whole compiler transcript would bury it.
    if (text.size() > 1000) text = text.left(1000) + QStringLiteral("…");
    return text;
}

} // namespace

// Each chain needs its own previous value and the sum uses all four, so the loop holds no dead
// work to drop. One pass is four fused multiply-adds, or 8 operations, the factor used in run; a
// change to the kernel's work must be matched there. The function name must equal the one given to
// clCreateKernel.
const char* const kernelSource = R"CL(
__kernel void kestrova_fma(__global float* out, const uint iterations) {
    const size_t position = get_global_id(0);
    const float seed = (float)position * 1e-6f + 1.0f;
    const float m = 1.0000001f;
    const float a = 0.9999999f;
    float x = seed, y = seed * 0.5f, z = seed * 0.25f, w = seed * 0.125f;
    for (uint i = 0; i < iterations; ++i) {
        x = fma(x, m, a);
        y = fma(y, m, a);
        z = fma(z, m, a);
        w = fma(w, m, a);
    }
    out[position] = x + y + z + w;
}
)CL";

QString Failure::errorDescription() const {
    if (kind == Kind::noDevice) return QStringLiteral("No OpenCL device on this computer.");
    return QStringLiteral("Could not build the GPU kernel: ") + text + u'.';
}

// Types are bit fields, hence the mask. Processor, accelerator, GPU gives 2; processor,
// accelerator gives 1; a processor alone gives 0 through the last line.
int chooseDevice(const std::vector<std::uint64_t>& types) {
    for (std::uint64_t wanted : {std::uint64_t{CL_DEVICE_TYPE_GPU}, std::uint64_t{CL_DEVICE_TYPE_ACCELERATOR}})
        for (std::size_t i = 0; i < types.size(); ++i)
            if (types[i] & wanted) return static_cast<int>(i);
    return types.empty() ? -1 : 0;
}

void prepare() {
    Search& s = search();
    std::call_once(s.started, [&s] {
        std::promise<std::optional<Device>> promise;
        s.result = promise.get_future().share();
        core::benchmarkThreadsAlive() += 1;
        s.thread = std::thread([promise = std::move(promise)]() mutable {
            pthread_setname_np(pthread_self(), searchThreadName);
            auto device = findDevice();
            // Threads the runtime started from here carry this thread's name and stay for the life of
            // the process (PoCL keeps one per core): they belong with the benchmark's, not with a leak.
            const int kept = platform::ownThreadsNamed(searchThreadName) - 1;
            // With eight workers bearing the name besides this thread, the count goes up by 8 and
            // then down by 1, leaving the workers. Both steps come before set_value, so a caller
            // who has the answer sees the final count.
            if (kept > 0) core::benchmarkThreadsAlive() += kept;
            core::benchmarkThreadsAlive() -= 1;
            promise.set_value(std::move(device));
        });
    });
}

std::optional<Device> systemDevice() {
    prepare();
    search().result.wait();
    search().reap();
    return search().result.get();
}

std::optional<QString> knownDeviceName() {
    prepare();
    const auto& result = search().result;
    // A wait of zero seconds only polls, so the search is not waited for; the join below has just
    // the thread's last steps to wait out.
    if (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return std::nullopt;
    search().reap();
    const auto& device = result.get();
    return device ? std::optional<QString>(device->name) : std::nullopt;
}

struct Harness::Objects {
    cl_device_id device = nullptr;
    cl_context context = nullptr;
    cl_command_queue queue = nullptr;
    cl_program program = nullptr;
    cl_kernel kernel = nullptr;
    cl_mem output = nullptr;
    std::size_t local = 0;
    // Releases in reverse order of creation. When the Harness constructor throws midway this
    // object is still destroyed, and whatever was not made yet is null and skipped. The device
    // belongs to the platform and is not released.
    ~Objects() {
        if (output) clReleaseMemObject(output);
        if (kernel) clReleaseKernel(kernel);
        if (program) clReleaseProgram(program);
        if (queue) clReleaseCommandQueue(queue);
        if (context) clReleaseContext(context);
    }
};

Harness::Harness(std::int64_t threads, const QByteArray& source) : cl_(std::make_unique<Objects>()), threads_(threads) {
    SignalStackKept signalStack;
    const auto device = systemDevice();
    if (!device) throw Failure{Failure::Kind::noDevice, {}};
    auto& o = *cl_;
    o.device = static_cast<cl_device_id>(device->device);
    const cl_context_properties properties[] = {CL_CONTEXT_PLATFORM,
                                                reinterpret_cast<cl_context_properties>(device->platform), 0};
    cl_int error = CL_SUCCESS;
    o.context = clCreateContext(properties, 1, &o.device, nullptr, nullptr, &error);
    if (!o.context || error != CL_SUCCESS) throw Failure{Failure::Kind::noDevice, {}};
    o.queue = clCreateCommandQueue(o.context, o.device, 0, &error);
    if (!o.queue || error != CL_SUCCESS) throw Failure{Failure::Kind::noDevice, {}};
    deviceName_ = device->name;

    const char* text = source.constData();
    const std::size_t length = static_cast<std::size_t>(source.size());
    o.program = clCreateProgramWithSource(o.context, 1, &text, &length, &error);
    if (!o.program || error != CL_SUCCESS)
        throw Failure{Failure::Kind::compileFailed, QStringLiteral("the runtime refused the source (error %1)").arg(error)};
    // No relaxed-math or mad flags: the kernel's arithmetic stays exact IEEE fused multiply-adds.
    error = clBuildProgram(o.program, 1, &o.device, "-cl-std=CL1.2", nullptr, nullptr);
    if (error != CL_SUCCESS) throw Failure{Failure::Kind::compileFailed, buildLog(o.program, o.device, error)};
    o.kernel = clCreateKernel(o.program, "kestrova_fma", &error);
    if (!o.kernel || error != CL_SUCCESS)
        throw Failure{Failure::Kind::compileFailed,
                      error == CL_INVALID_KERNEL_NAME ? QStringLiteral("kernel not found in the compiled library")
                                                      : QStringLiteral("could not make the kernel (error %1)").arg(error)};
    // OpenCL 1.2 wants the global size to be a multiple of the group size; where the device's largest
    // group does not divide it, the runtime picks.
    std::size_t group = 0;
    // 1,048,576 threads with a largest group of 256 give a local size of 256; 1,000 threads leave
    // a remainder of 232, so local stays 0 and run passes null for it.
    if (clGetKernelWorkGroupInfo(o.kernel, o.device, CL_KERNEL_WORK_GROUP_SIZE, sizeof group, &group, nullptr) == CL_SUCCESS &&
        group > 0 && threads_ % static_cast<std::int64_t>(group) == 0)
        o.local = group;
    // One four-byte float per work item. Write-only limits the kernel, not the host, so run can
    // still read the buffer. OpenCL refuses a size of zero, so zero threads end in a Failure here.
    o.output = clCreateBuffer(o.context, CL_MEM_WRITE_ONLY, static_cast<std::size_t>(threads_) * 4, nullptr, &error);
    if (!o.output || error != CL_SUCCESS)
        throw Failure{Failure::Kind::compileFailed, QStringLiteral("could not allocate the output buffer")};
}

Harness::~Harness() {
    SignalStackKept signalStack;
    // Released here and not by the member's own destruction, which would come after signalStack
    // had already put the thread's stack back.
    cl_.reset();
}

std::pair<std::uint32_t, double> Harness::run(std::int64_t iterations) {
    SignalStackKept signalStack;
    auto& o = *cl_;
    const cl_uint count = static_cast<cl_uint>(iterations);
    if (clSetKernelArg(o.kernel, 0, sizeof o.output, &o.output) != CL_SUCCESS ||
        clSetKernelArg(o.kernel, 1, sizeof count, &count) != CL_SUCCESS)
        return {0, 0.0};
    const std::size_t global = static_cast<std::size_t>(threads_);
    cl_event done = nullptr;
    if (clEnqueueNDRangeKernel(o.queue, o.kernel, 1, nullptr, &global, o.local ? &o.local : nullptr, 0, nullptr, &done) !=
        CL_SUCCESS)
        return {0, 0.0};
    const cl_int waited = clWaitForEvents(1, &done);
    // Starts as complete, so if the query fails the result of the wait decides. A negative status
    // means the command ended in an error.
    cl_int status = CL_COMPLETE;
    clGetEventInfo(done, CL_EVENT_COMMAND_EXECUTION_STATUS, sizeof status, &status, nullptr);
    clReleaseEvent(done);
    if (waited != CL_SUCCESS || status < 0) return {0, 0.0};
    std::uint32_t first = 0;
    if (clEnqueueReadBuffer(o.queue, o.output, CL_TRUE, 0, sizeof first, &first, 0, nullptr, nullptr) != CL_SUCCESS)
        return {0, 0.0};
    // 1,000 iterations on 1,024 threads give 8,192,000: four chains, two operations for each fused
    // multiply-add.
    return {first, static_cast<double>(iterations) * static_cast<double>(threads_) * 4.0 * 2.0};
}

} // namespace kestrova::benchmark::BenchmarkGPU
