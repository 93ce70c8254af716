/*
 * Turns the command line into an Options value and holds the help text. ParseOptions walks the
 * words once from left to right; its value helper takes the word after a flag, and ParseNumber
 * turns the numeric ones into numbers. The first bad word ends the walk: error is filled and the
 * options gathered so far come back half complete. A caller therefore has to look at error before
 * it uses the result, as main does.
 */
#include "app/Options.h"

#include "session/FlightCode.h"

#include <charconv>
#include <cstring>

namespace app {
namespace {

// Succeeds only when the whole text is one number that fits T. from_chars skips no leading blanks
// and stops at the first character it cannot use, so "60fps" ends early and fails, as does an
// empty text. After such an early stop out already holds 60, so callers must go by the return
// value.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

}  // namespace

std::string UsageText() {
  return "Usage: skydart [options]\n"
         "  Sky Dart: steer your plane by dragging around it; lure the homing rockets into each other.\n"
         "\n"
         "Options:\n"
         "  --headless          run without a window, driven by a script (see the README)\n"
         "  --script FILE       headless: read commands from FILE (default: standard input)\n"
         "  --fps N             headless: frames per second of game time (default 60)\n"
         "  --seed N            seed the random source (same seed + same script = same game)\n"
         "  --prefs-dir DIR     keep saved progress in DIR (default: ~/.local/share/skydart)\n"
         "  --frames N          window: quit after N frames\n"
         "  --startup-report    window: print one JSON line of start-up times and peak memory,\n"
         "                      then quit as soon as the main menu takes a tap\n"
         "  --verify FILE       replay a flight record (.skyflight) headless, print its verified\n"
         "                      result and whether it matches what the record claims (status 0 or 1)\n"
         "  --fly CODE          fly the sky a flight code names\n"
         "  FILE.skyflight      fly the sky of a saved flight\n"
         "  --export-progress FILE  write your saved progress to FILE, then quit\n"
         "  --import-progress FILE  replace your saved progress with FILE's (a copy of the old\n"
         "                      one is kept beside the saves), then quit (status 0 or 1)\n"
         "  --help              show this help\n"
         "  --version           show the version\n";
}

Options ParseOptions(int argc, char** argv, std::string& error) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Moves i onto the word it returns, so the loop's own step then passes over it. The word is
    // taken as it stands, even when it begins with a dash. An empty optional means error has been
    // set and the caller must return.
    auto value = [&](const char* flag) -> std::optional<std::string> {
      if (i + 1 >= argc) {
        error = std::string(flag) + " needs a value";
        return std::nullopt;
      }
      return std::string(argv[++i]);
    };
    if (arg == "--headless") {
      options.headless = true;
    } else if (arg == "--script") {
      auto v = value("--script");
      if (!v) return options;
      options.script = *v;
    } else if (arg == "--fps") {
      auto v = value("--fps");
      if (!v) return options;
      // The parse comes first so that the range test sees the new number: 0 and 1001 are refused
      // here, while "59.5" already fails at the point.
      if (!ParseNumber(*v, options.fps) || options.fps < 1 || options.fps > 1000) {
        error = "--fps takes a whole number from 1 to 1000, not '" + *v + "'";
        return options;
      }
    } else if (arg == "--seed") {
      auto v = value("--seed");
      if (!v) return options;
      // Parsed into a local so that options.seed stays empty unless the whole word is good. An
      // unsigned target makes from_chars refuse "-5" instead of wrapping it round.
      unsigned long long seed = 0;
      if (!ParseNumber(*v, seed)) {
        error = "--seed takes a non-negative whole number, not '" + *v + "'";
        return options;
      }
      options.seed = seed;
    } else if (arg == "--prefs-dir") {
      auto v = value("--prefs-dir");
      if (!v) return options;
      if (v->empty()) {
        error = "--prefs-dir needs a folder";
        return options;
      }
      options.prefsDir = *v;
    } else if (arg == "--frames") {
      auto v = value("--frames");
      if (!v) return options;
      // 0 is accepted and is the same as leaving the flag out, since it is the field's default.
      if (!ParseNumber(*v, options.frames) || options.frames < 0) {
        error = "--frames takes a non-negative whole number, not '" + *v + "'";
        return options;
      }
    } else if (arg == "--verify") {
      auto v = value("--verify");
      if (!v) return options;
      options.verify = *v;
    } else if (arg == "--dump-at-end") {
      // Left out of the usage text; VerifyInChild passes it to the child it starts.
      options.dumpAtEnd = true;
    } else if (arg == "--fly") {
      auto v = value("--fly");
      if (!v) return options;
      std::string why;
      // Decoded only to refuse a bad code now, with the decoder's reason in the message; the text
      // itself is what gets stored.
      if (!session::DecodeFlightCode(*v, why)) {
        error = "--fly: " + why;
        return options;
      }
      options.fly = *v;
    } else if (arg == "--export-progress" || arg == "--import-progress") {
      auto v = value(arg.c_str());
      if (!v) return options;
      if (v->empty()) {
        error = arg + " needs a file";
        return options;
      }
      (arg == "--export-progress" ? options.exportProgress : options.importProgress) = *v;
    } else if (!arg.empty() && arg[0] != '-' && !options.record) {
      // The first bare word is the record file. A second one finds record already set and falls
      // through to the unknown option message, as an empty word does.
      options.record = arg;
    } else if (arg == "--startup-report") {
      options.startupReport = true;
    } else if (arg == "--help" || arg == "-h") {
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      error = "unknown option '" + arg + "' (try --help)";
      return options;
    }
  }
  return options;
}

}  // namespace app
