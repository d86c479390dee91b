#pragma once
// The command line shared by the client and the script runner (--package is
// required by the client, optional for the script runner):
//   --package PATH --device DIR [--platform android|ios] [--id ID] [--version V]
//   [--version-code N] [--word-size 64|32] [--screen WxH] [--dpi D]
//   [--frames N | --seconds S] [--fixed-dt S] [--log-json FILE] [--set NAME=VALUE]...
//   [--screenshot FILE.png [--screenshot-frame N]] [--channel-login succeed|fail|cancel]
//   [--window [--record-input FILE]] [--tap X,Y@FRAME]... [--input FILE] [--wait-limit S]
// With --fixed-dt game time stands still while an HTTP request is in flight,
// up to --wait-limit seconds of real time per request (default 30), so runs
// repeat frame for frame.
// --channel-login makes the stand-in channel SDK answer login requests by
// itself (the desktop has no channel; without it a login waits for a driver).
// --audio-wav FILE.wav keeps what the mixer renders and writes its last minute
// there at the end; without it no audio is kept.

#include "engine/core/Device.h"
#include "engine/platform/InputScript.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace apphost {

struct HostOptions {
  engine::DeviceSettings device;
  std::optional<int> frames;
  std::optional<double> seconds;
  std::optional<double> fixedDt;
  double waitLimit = 30;  // --wait-limit S
  std::string logJson;
  std::vector<std::pair<std::string, std::string>> settings;  // --set NAME=VALUE
  std::string screenshot;                 // PNG of the frame drawn after frame N (else the last frame)
  std::optional<int> screenshotFrame;     // N, from 1
  std::string channelLogin;               // "", "succeed", "fail" or "cancel"
  std::string audioWav;                   // --audio-wav FILE.wav
  bool window = false;                    // --window: a desktop window with mouse and keyboard
  std::vector<engine::InputAction> taps;  // --tap X,Y@FRAME, screen pixels from the top left
  std::string inputFile;                  // --input FILE: scripted steps, one JSON object a line
  std::string recordInput;                // --record-input FILE: the window's input, same format
  std::vector<std::string> positional;
  bool help = false;  // --help or -h: print the usage, nothing else was parsed
};

// Parses argv. On a bad argument returns nothing and sets *error to one line.
// needPackage: whether --package is required. The device root and the package
// come back absolute.
std::optional<HostOptions> ParseHostOptions(int argc, char** argv, bool needPackage, std::string* error);

// The usage text, for the given program name and extra arguments; needPackage
// as for ParseHostOptions.
std::string HostUsage(const std::string& program, const std::string& extra, bool needPackage = false);

}  // namespace apphost
