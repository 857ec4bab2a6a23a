// A fresh context drawing onto a recording device, with the settings a
// diagram starts with, for the tests of the drawing modules. The commands'
// tests also feed command lines from memory.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/recording_device.h"
#include "state/state.h"

namespace vek::testing {

class DiagramFixture : public ::testing::Test {
 protected:
  using DeviceFactory = std::function<std::unique_ptr<RecordingDevice>(Context&)>;

  /// The environment is fenced off: only TRACEFILE is seen, naming a file
  /// of this test suite (tracePath). makeDevice, when given, makes dev.
  explicit DiagramFixture(const DeviceFactory& makeDevice = nullptr);
  ~DiagramFixture() override;

  /// What the command functions expect on top: the file module set up, no
  /// unit calls in the log, factor and angle set through their operations,
  /// diagram number 1.
  void PrepareForCommands();

  /// Calls whose name is `name`, in order.
  std::vector<std::string> CallsNamed(const std::string& name) const;
  int Count(const std::string& name) const { return static_cast<int>(CallsNamed(name).size()); }

  /// A whole command line; the reader is left just after its letter, as the
  /// command loop leaves it. The file lives as long as the fixture.
  TextFile& Feed(const std::string& text);

  /// The reported messages without their source position.
  std::vector<std::string> Messages() const;

  std::string tracePath;
  Context c;

 private:
  std::unique_ptr<RecordingDevice> device_;

 protected:
  RecordingDevice& dev;

 private:
  std::vector<std::unique_ptr<std::string>> texts_;
  std::vector<std::FILE*> streams_;
  std::vector<std::unique_ptr<TextFile>> files_;
};

/// The numbers of one logged call, after its name.
std::vector<double> Numbers(const std::string& line);

}  // namespace vek::testing
