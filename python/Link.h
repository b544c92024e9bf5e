#pragma once

#include "CaptureSession.h"
#include "SampleArrays.h"

#include "acquisition/LinkProtocol.h"
#include "serial/PortSettings.h"

#include <pybind11/pybind11.h>

#include <QByteArray>
#include <QList>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace tracelet::python {

// What capture and stream were asked for, read and checked before the port opens.
struct CaptureRequest {
    ChannelConfigs Configs;
    std::vector<NamedChannel> Channels;
    StopRules Rules;
    std::optional<double> Period;  // typed by the caller
};

// The iterator of Link.stream: one run, handed out in blocks as they arrive.
class Stream {
  public:
    Stream(std::unique_ptr<CaptureSession> session, CaptureRequest request, std::size_t block);
    // The next block: `block` points, or fewer at the end; StopIteration once all were given.
    Samples Next();
    // Stops the run and closes the port; the stream gives nothing more.
    void Close();

  private:
    std::unique_ptr<CaptureSession> session_;
    CaptureRequest request_;
    std::size_t block_;
};

// A target on a serial line (a device path, COMn or DEMO), spoken to as tracelet-cli does: every
// call opens the port, does its work and closes it again.
class Link {
  public:
    Link(const std::string& port, int baud, const std::string& mode, int dataBits,
         const std::string& parity, const pybind11::object& stopBits,
         const std::optional<std::filesystem::path>& elf);

    Samples Capture(const pybind11::sequence& channels, std::uint64_t frames, double seconds,
                    double idleTimeout, const pybind11::object& scaling,
                    std::optional<double> period);
    Stream MakeStream(const pybind11::sequence& channels, std::size_t block, std::uint64_t frames,
                      double seconds, double idleTimeout, const pybind11::object& scaling,
                      std::optional<double> period);
    pybind11::dict TargetInfo();
    std::int64_t Write(const pybind11::object& target, std::int64_t value, std::optional<int> size);
    Samples Record(const pybind11::sequence& channels, int samples, int divider,
                   const std::optional<std::string>& trigger, int pre, int hysteresis,
                   double timeout, const pybind11::object& write);
    std::string Port() const;

  private:
    CaptureRequest ReadCaptureRequest(const pybind11::sequence& channels, std::uint64_t frames,
                                      double seconds, double idleTimeout,
                                      const pybind11::object& scaling, std::optional<double> period,
                                      bool stream) const;

    // The line's options as the CLI takes them, for every command; --elf too when given.
    QList<QByteArray> line_;
    PortSettings port_;
    LinkMode mode_ = LinkMode::Checksum;
    std::filesystem::path elf_;
};

}  // namespace tracelet::python
