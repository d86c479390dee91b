/*
 * Turns argv into HostOptions in one pass from left to right, then checks the options against each
 * other and makes the paths absolute. A failed check fills *error and yields an empty optional, so
 * the caller does not get half-filled options. Rules that involve two options wait until the loop
 * has ended, which lets them appear in either order on the command line. A new option that takes a
 * value has to be added in three places: the list in TakesValue, a branch in the parse loop and
 * the usage text.
 */
#include "apps/common/HostOptions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace apphost {
namespace {

// Accepts the text only when the whole of it is a number: "12x" fails because parsing stops before
// the end. The integer path may already have stored 12 in *out by then, so a caller must not use
// *out after false.
template <class T>
bool ParseNumber(const std::string& text, T* out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  if constexpr (std::is_floating_point_v<T>) {
    char* stop = nullptr;
    // For empty text strtod stops at begin, which is also end, so only the separate empty check
    // rejects it. A value too large for a double comes back infinite and fails the finite check.
    double v = std::strtod(begin, &stop);
    // "nan" and "inf" parse, but no budget or step can be either.
    if (stop != end || text.empty() || !std::isfinite(v)) return false;
    *out = static_cast<T>(v);
    return true;
  } else {
    // from_chars takes no leading space or plus sign, and reports a value that does not fit the
    // type as an error instead of wrapping it.
    auto [ptr, ec] = std::from_chars(begin, end, *out);
    return ec == std::errc() && ptr == end;
  }
}

// The roots of the device and the URLs built on them ("jar:file://" + package)
// need absolute paths, whatever the working directory was.
std::string Absolute(const std::string& path) {
  // The error_code overload reports failure without throwing; the path is then returned as it was
  // given.
  std::error_code ec;
  // Normalizing works on the text alone and does not resolve symbolic links. With "/work" as the
  // working directory, "a/../dev/" becomes "/work/dev/" here and "/work/dev" after the loop below,
  // which leaves a lone "/" intact.
  std::string out = std::filesystem::absolute(path, ec).lexically_normal().string();
  if (ec) return path;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

// The options that take a value; an option outside this list is unknown
// whether or not something follows it.
bool TakesValue(const std::string& arg) {
  // Each entry needs a branch in ParseHostOptions. An entry without one would swallow its value
  // silently, and a branch without an entry could not be reached.
  static constexpr std::string_view kOptions[] = {"--package",
                                                  "--device",
                                                  "--platform",
                                                  "--id",
                                                  "--version",
                                                  "--version-code",
                                                  "--word-size",
                                                  "--screen",
                                                  "--dpi",
                                                  "--frames",
                                                  "--seconds",
                                                  "--fixed-dt",
                                                  "--wait-limit",
                                                  "--log-json",
                                                  "--set",
                                                  "--channel-login",
                                                  "--audio-wav",
                                                  "--screenshot",
                                                  "--screenshot-frame",
                                                  "--tap",
                                                  "--input",
                                                  "--record-input"};
  return std::find(std::begin(kOptions), std::end(kOptions), arg) != std::end(kOptions);
}

// Screenshots are written as PNG only: a file named otherwise would hold
// bytes its name lies about.
bool EndsWithPng(const std::string& path) {
  // Without this check size() - 4 would wrap around for a shorter name and substr would throw.
  if (path.size() < 4) return false;
  std::string ext = path.substr(path.size() - 4);
  // The lambda takes unsigned char because tolower is undefined for negative char values, which
  // non-ASCII bytes can be. Folding the case lets "SHOT.PNG" pass.
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  return ext == ".png";
}

}  // namespace

// Only the brackets around --package depend on needPackage; extra is set off by a space only when
// there is some.
std::string HostUsage(const std::string& program, const std::string& extra, bool needPackage) {
  return fmt::format(
      "usage: {} {} --device DIR [--platform android|ios] [--id ID] [--version V]\n"
      "       [--version-code N] [--word-size 64|32] [--screen WxH] [--dpi D]\n"
      "       [--frames N | --seconds S] [--fixed-dt S] [--log-json FILE] [--set NAME=VALUE]...\n"
      "       [--screenshot FILE.png [--screenshot-frame N]] [--channel-login succeed|fail|cancel]\n"
      "       [--audio-wav FILE.wav]\n"
      "       [--window [--record-input FILE]] [--tap X,Y@FRAME]... [--input FILE]\n"
      "       [--wait-limit S]{}{}",
      program, needPackage ? "--package PATH" : "[--package PATH]", extra.empty() ? "" : " ", extra);
}

// When an option is repeated the last value wins, except for --set and --tap, which collect every
// occurrence in order.
std::optional<HostOptions> ParseHostOptions(int argc, char** argv, bool needPackage, std::string* error) {
  HostOptions o;
  auto fail = [&](std::string why) -> std::optional<HostOptions> {
    *error = std::move(why);
    return std::nullopt;
  };
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Returns before the required options are checked, so help works without --device. A bad
    // argument that stands before it still fails first.
    if (arg == "--help" || arg == "-h") {
      o.help = true;
      return o;
    }
    // A single dash does not make an option: "-x" is kept as a positional argument.
    if (arg.rfind("--", 0) != 0) {
      o.positional.push_back(arg);
      continue;
    }
    // Has to come before the TakesValue check, which would report this valueless flag as unknown.
    if (arg == "--window") {
      o.window = true;
      continue;
    }
    if (!TakesValue(arg)) return fail(fmt::format("unknown option {}", arg));
    if (i + 1 >= argc) return fail(fmt::format("missing value for {}", arg));
    // The next argument is taken whatever it looks like, so "--frames -1" reaches the range check
    // below instead of being read as an option.
    std::string value = argv[++i];
    if (arg == "--package") {
      o.device.package = value;
    } else if (arg == "--device") {
      o.device.root = value;
    } else if (arg == "--platform") {
      if (value == "android") {
        o.device.platform = engine::RuntimePlatform::Android;
      } else if (value == "ios") {
        o.device.platform = engine::RuntimePlatform::Ios;
      } else {
        return fail(fmt::format("--platform must be android or ios, not '{}'", value));
      }
    } else if (arg == "--id") {
      if (value.empty()) return fail("--id must not be empty");
      o.device.identifier = value;
    } else if (arg == "--version") {
      o.device.version = value;
    } else if (arg == "--version-code") {
      if (!ParseNumber(value, &o.device.versionCode))
        return fail(fmt::format("--version-code: not a number: '{}'", value));
    } else if (arg == "--word-size") {
      if (value != "64" && value != "32") return fail(fmt::format("--word-size must be 64 or 32, not '{}'", value));
      o.device.wordSize = value == "64" ? 64 : 32;
    } else if (arg == "--screen") {
      // For "1280x720" the x is at index 4, giving "1280" and "720". "1280x720x2" fails because
      // the second number leaves "x2" unread.
      size_t x = value.find('x');
      int w = 0, h = 0;
      if (x == std::string::npos || !ParseNumber(value.substr(0, x), &w) || !ParseNumber(value.substr(x + 1), &h) ||
          w <= 0 || h <= 0)
        return fail(fmt::format("--screen must be WIDTHxHEIGHT, not '{}'", value));
      o.device.screenWidth = w;
      o.device.screenHeight = h;
    } else if (arg == "--dpi") {
      if (!ParseNumber(value, &o.device.dpi) || o.device.dpi <= 0)
        return fail(fmt::format("--dpi: not a positive number: '{}'", value));
    } else if (arg == "--frames") {
      int n = 0;
      if (!ParseNumber(value, &n) || n < 0) return fail(fmt::format("--frames: not a frame count: '{}'", value));
      o.frames = n;
    } else if (arg == "--seconds") {
      double s = 0;
      if (!ParseNumber(value, &s) || s < 0) return fail(fmt::format("--seconds: not a duration: '{}'", value));
      o.seconds = s;
    } else if (arg == "--fixed-dt") {
      double s = 0;
      if (!ParseNumber(value, &s) || s <= 0)
        return fail(fmt::format("--fixed-dt: not a positive duration: '{}'", value));
      o.fixedDt = s;
    } else if (arg == "--wait-limit") {
      if (!ParseNumber(value, &o.waitLimit) || o.waitLimit < 0)
        return fail(fmt::format("--wait-limit: not a duration: '{}'", value));
    } else if (arg == "--log-json") {
      o.logJson = value;
    } else if (arg == "--set") {
      // Splits at the first '=', so "A=b=c" sets A to "b=c", and "A=" gives A an empty value.
      size_t eq = value.find('=');
      if (eq == std::string::npos || eq == 0) return fail(fmt::format("--set expects NAME=VALUE, not '{}'", value));
      o.settings.emplace_back(value.substr(0, eq), value.substr(eq + 1));
    } else if (arg == "--channel-login") {
      if (value != "succeed" && value != "fail" && value != "cancel")
        return fail(fmt::format("--channel-login: succeed, fail or cancel, not '{}'", value));
      o.channelLogin = value;
    } else if (arg == "--audio-wav") {
      // An empty file name is refused because an empty string in the options means that the option
      // was not given.
      if (value.empty()) return fail("--audio-wav needs a file name");
      o.audioWav = value;
    } else if (arg == "--screenshot") {
      if (value.empty()) return fail("--screenshot needs a file name");
      if (!EndsWithPng(value))
        return fail(fmt::format("--screenshot writes PNG only: name it FILE.png, not '{}'", value));
      o.screenshot = value;
    } else if (arg == "--screenshot-frame") {
      int n = 0;
      if (!ParseNumber(value, &n) || n < 1)
        return fail(fmt::format("--screenshot-frame: not a frame number from 1: '{}'", value));
      o.screenshotFrame = n;
    } else if (arg == "--tap") {
      // X,Y@FRAME
      size_t comma = value.find(','), at = value.find('@');
      // For "10,20@3" the comma is at 2 and the @ at 5, so y is the two characters from index 3
      // and the frame is 3. Testing at < comma first keeps the length at - comma - 1 from
      // wrapping.
      engine::InputAction tap;
      if (comma == std::string::npos || at == std::string::npos || at < comma ||
          !ParseNumber(value.substr(0, comma), &tap.x) ||
          !ParseNumber(value.substr(comma + 1, at - comma - 1), &tap.y) ||
          !ParseNumber(value.substr(at + 1), &tap.frame) || tap.frame < 1)
        return fail(fmt::format("--tap must be X,Y@FRAME (frames from 1), not '{}'", value));
      o.taps.push_back(tap);
    } else if (arg == "--input") {
      if (value.empty()) return fail("--input needs a file name");
      o.inputFile = value;
    } else if (arg == "--record-input") {
      if (value.empty()) return fail("--record-input needs a file name");
      o.recordInput = value;
    }
  }
  // Tests whether the options were given, not their values: "--frames 0 --seconds 5" is refused
  // too.
  if (o.frames && o.seconds) return fail("--frames and --seconds exclude each other");
  if (o.screenshotFrame && o.screenshot.empty()) return fail("--screenshot-frame needs --screenshot FILE.png");
  if (!o.recordInput.empty() && !o.window) return fail("--record-input records a window: it needs --window");
  if (o.device.root.empty()) return fail("--device DIR is required");
  if (needPackage && o.device.package.empty()) return fail("--package PATH is required");
  o.device.root = Absolute(o.device.root);
  // A package that was not given stays empty, so that its absence can still be told.
  if (!o.device.package.empty()) o.device.package = Absolute(o.device.package);
  return o;
}

}  // namespace apphost
