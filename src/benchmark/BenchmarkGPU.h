#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace kestrova::benchmark::BenchmarkGPU {

// Why the harness could not be made; `errorDescription()` becomes the kind's skip reason.
struct Failure {
    enum class Kind { compileFailed, noDevice };
    Kind kind = Kind::noDevice;
    QString text;
    QString errorDescription() const;
};

// The OpenCL C text compiled each time a harness is made: kestrova_fma(out, iterations), four
// independent fused multiply-add chains per work item.
extern const char* const kernelSource;

// The device the harness measures: the first GPU over all platforms, else the first accelerator, else
// the first device of any kind (PoCL's processor device on a machine without a GPU driver).
struct Device {
    void* platform = nullptr; // cl_platform_id
    void* device = nullptr;   // cl_device_id
    QString name;
};

// Of the devices' CL_DEVICE_TYPE bits, in enumeration order, the index to use; −1 when the list is empty.
int chooseDevice(const std::vector<std::uint64_t>& types);

// Starts the one search for the device of this process on a thread of its own ("Kestrova.opencl"),
// unless it has started already. The runtime loads its compiler and may start worker threads there;
// those it keeps are counted with the benchmark's live threads, so the program's health leaves them out.
void prepare();
// Waits for the search: the device, or absent when there is none.
std::optional<Device> systemDevice();
// The device's name once the search has finished; absent while it runs or when there is no device.
std::optional<QString> knownDeviceName();

class Harness final {
public:
    // Builds the context, queue, program, kernel and output buffer; throws Failure.
    explicit Harness(std::int64_t threads, const QByteArray& source = kernelSource);
    ~Harness(); // releases everything it made, the context last
    Harness(const Harness&) = delete;
    Harness& operator=(const Harness&) = delete;

    // One dispatch of `iterations` (0 to 4,294,967,295) over every thread, waited for: (bits of out[0],
    // iterations × threads × 8 operations); (0, 0) when the dispatch fails.
    std::pair<std::uint32_t, double> run(std::int64_t iterations);
    const QString& deviceName() const { return deviceName_; }
    std::int64_t threads() const { return threads_; }

private:
    struct Objects;
    std::unique_ptr<Objects> cl_;
    std::int64_t threads_ = 0;
    QString deviceName_;
};

} // namespace kestrova::benchmark::BenchmarkGPU
