/*
 * Turns qncap's command line into an Options record, or into one error message for the person who
 * typed it. ParseOptions walks the arguments once from left to right and stops at the first bad
 * one. Its lambdas fetch an option's value and pass it to the strict parsers above. Checks that
 * involve more than one option wait until the loop is over, so the order of the options does not
 * matter to them. An output size is only another way to give the factor and is reduced to it
 * there.
 */
#include "options.h"

#include <cerrno>
#include <cstdlib>

#include "names.h"

namespace qncap {

namespace {

// Takes decimal digits only, up to and including max, and leaves out untouched on failure. "12"
// passes; "", "-1", "12a" and "0x10" do not.
bool ParseUnsigned(const std::string &text, unsigned long max, unsigned long &out) {
    // strtoul by itself would skip leading blanks and accept a sign, turning "-1" into a huge
    // value, so the first character must be a digit.
    if (text.empty() || text[0] < '0' || text[0] > '9') return false;
    char *end = nullptr;
    // strtoul sets errno on overflow but does not clear it on success, so a value left from an
    // earlier call would look like a failure.
    errno = 0;
    const unsigned long value = std::strtoul(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value > max) return false;
    out = value;
    return true;
}

// "320x240"
bool ParseSize(const std::string &text, int32_t &width, int32_t &height) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    unsigned long w = 0, h = 0;
    // The text is split at the first 'x', so "320x240x2" leaves "240x2" for the height and fails.
    // The limit is the largest int32_t, which keeps the casts below lossless.
    if (!ParseUnsigned(text.substr(0, x), 0x7FFFFFFF, w) || !ParseUnsigned(text.substr(x + 1), 0x7FFFFFFF, h))
        return false;
    // ParseOptions later divides by the capture width, so a zero must not get through.
    if (w == 0 || h == 0) return false;
    width = int32_t(w);
    height = int32_t(h);
    return true;
}

// The rgb555 and rgb24 formats serve both sides, while rgb565 is for output only; the input checks
// here exclude it by name.
bool IsOutputFormat(int32_t format) {
    return format == PixelFormatRgb555 || format == PixelFormatRgb565 || format == PixelFormatRgb24;
}

// "yv12 i420 ...": the names a side takes, in the order of the names.
std::string FormatList(bool outputSide) {
    std::string list;
    for (const FormatName &f : kFormatNames)
        if (outputSide ? IsOutputFormat(f.format) : f.format != PixelFormatRgb565)
            list += (list.empty() ? "" : " ") + std::string(f.name);
    return list;
}

}  // namespace

// A fixed text: the defaults, formats and limits in it are not derived from the code and must be
// changed by hand along with it.
const char *UsageText() {
    return "usage: qncap [options]\n"
           "Captures frames through qnvfw.dll and writes them as PNG files.\n"
           "\n"
           "  -d, --driver N        capture driver index (default 0)\n"
           "  -i, --input FMT       format the driver delivers: yv12 i420 iyuv rgb555 rgb24 pal8 grey4\n"
           "                        (default yv12)\n"
           "  -o, --output FMT      format to receive: rgb555 rgb565 rgb24 (default rgb565)\n"
           "  -s, --size WxH        capture size (default 160x120)\n"
           "  -f, --factor F        enlargement 1, 2 or 4 (default 4)\n"
           "      --output-size WxH output size instead of a factor\n"
           "  -r, --fps N           frame rate asked of the driver (default 15)\n"
           "  -n, --frames N        frames to read (default 45)\n"
           "  -e, --every N         save every Nth frame read, 0 for none (default 1)\n"
           "  -O, --out DIR         folder for the PNG files (default out)\n"
           "      --picture FILE    virtual camera only: stream this PNG or JPEG instead of the test pattern\n"
           "      --video FILE      virtual camera only: stream this YUV4MPEG2 file (4:2:0, 8-bit) in a loop\n"
           "      --preview         show the frames in a window as they are read; Esc or closing it stops\n"
           "      --upright         turn the frames upright in the window and the files (see README)\n"
           "      --timeout-ms N    give up when no frame arrives for this long (default 10000)\n"
           "      --probe           open the driver at each common size as i420 and rgb24 and print what\n"
           "                        the camera took, and exit\n"
           "      --list-modes      print the factors qnvfw.dll serves for each input and output format\n"
           "                        (its table, not what a camera takes: see --probe) and exit\n"
           "      --list-drivers    print the capture drivers with their index, name and version and exit\n"
           "  -h, --help            this text\n";
}

// When error is set, options may be half filled, so the caller must look at error first. Giving an
// option twice keeps the last value. Even --help does not end the walk: a bad argument after it is
// still an error.
ParseResult ParseOptions(const std::vector<std::string> &args) {
    ParseResult result;
    Options &o = result.options;
    // These stay outside Options because callers get only the resulting factor. The flags record
    // that an option was typed, which a factor equal to its default could not show.
    bool outputSizeGiven = false;
    int32_t outputWidth = 0, outputHeight = 0;
    bool factorGiven = false;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        auto value = [&](std::string &out) {
            if (i + 1 >= args.size()) {
                result.error = arg + " needs a value";
                return false;
            }
            // Moves the loop's own index past the value. The next argument is taken whatever it
            // looks like, so "-O --preview" names a folder "--preview". The reference arg still
            // points at the option, so messages name the right one.
            out = args[++i];
            return true;
        };
        // An empty name would be the root of the drive, or no file at all.
        auto path = [&](std::string &out) {
            if (!value(out)) return false;
            if (out.empty()) {
                result.error = arg + " needs a non-empty path";
                return false;
            }
            return true;
        };
        auto number = [&](unsigned long max, unsigned long &out) {
            std::string text;
            if (!value(text)) return false;
            if (!ParseUnsigned(text, max, out)) {
                result.error = "invalid number for " + arg + ": '" + text + "'";
                return false;
            }
            return true;
        };
        auto format = [&](int32_t &out, bool outputSide) {
            std::string text;
            if (!value(text)) return false;
            const auto f = ParsePixelFormat(text);
            const bool outputOk = f && IsOutputFormat(*f);
            // rgb565 has a name, so it parses, but it is refused here as an input.
            const bool inputOk = f && *f != PixelFormatRgb565;
            if (!f || (outputSide ? !outputOk : !inputOk)) {
                result.error = outputSide ? "unknown output format '" + text + "' (the output formats: " +
                                                FormatList(true) + ")"
                                          : "unknown input format '" + text + "' (the input formats: " +
                                                FormatList(false) +
                                                "; a webcam's own formats, such as YUY2, NV12 and MJPG, are "
                                                "negotiated by the driver: ask for i420 or rgb24)";
                return false;
            }
            out = *f;
            return true;
        };
        unsigned long n = 0;
        std::string text;
        if (arg == "-h" || arg == "--help") {
            o.help = true;
        } else if (arg == "--list-modes") {
            o.listModes = true;
        } else if (arg == "--list-drivers") {
            o.listDrivers = true;
        } else if (arg == "--probe") {
            o.probe = true;
        } else if (arg == "-d" || arg == "--driver") {
            // The limit matches the uint16_t that the driver index is cast to when the device
            // functions are called.
            if (!number(0xFFFF, n)) return result;
            o.driver = unsigned(n);
        } else if (arg == "-i" || arg == "--input") {
            if (!format(o.inputFormat, false)) return result;
        } else if (arg == "-o" || arg == "--output") {
            if (!format(o.outputFormat, true)) return result;
        } else if (arg == "-s" || arg == "--size") {
            if (!value(text)) return result;
            if (!ParseSize(text, o.captureWidth, o.captureHeight)) {
                result.error = "invalid size '" + text + "' (expected WxH, e.g. 320x240)";
                return result;
            }
        } else if (arg == "-f" || arg == "--factor") {
            if (!number(4, n)) return result;
            // The limit of 4 above lets 0 and 3 through to this check; 5 already fails as an
            // invalid number.
            if (n != 1 && n != 2 && n != 4) {
                result.error = "the factor must be 1, 2 or 4";
                return result;
            }
            o.factor = int32_t(n);
            factorGiven = true;
        } else if (arg == "--output-size") {
            if (!value(text)) return result;
            if (!ParseSize(text, outputWidth, outputHeight)) {
                result.error = "invalid size '" + text + "' (expected WxH, e.g. 640x480)";
                return result;
            }
            outputSizeGiven = true;
        } else if (arg == "-r" || arg == "--fps") {
            if (!number(1000, n)) return result;
            if (n == 0) {
                result.error = "the frame rate must be at least 1";
                return result;
            }
            o.frameRate = unsigned(n);
        } else if (arg == "-n" || arg == "--frames") {
            if (!number(1000000, n)) return result;
            if (n == 0) {
                result.error = "at least one frame must be read";
                return result;
            }
            o.frames = unsigned(n);
        } else if (arg == "-e" || arg == "--every") {
            // Zero is allowed here, unlike for --frames, and means that no frame is saved.
            if (!number(1000000, n)) return result;
            o.every = unsigned(n);
        } else if (arg == "-O" || arg == "--out") {
            if (!path(o.outDir)) return result;
        } else if (arg == "--picture") {
            if (!path(o.picture)) return result;
        } else if (arg == "--video") {
            if (!path(o.video)) return result;
        } else if (arg == "--preview") {
            o.preview = true;
        } else if (arg == "--upright") {
            o.upright = true;
        } else if (arg == "--timeout-ms") {
            if (!number(3600000, n)) return result;
            o.timeoutMs = unsigned(n);
        } else {
            // Stray words end up here too, as does the "--size=320x240" spelling, since a value
            // must be an argument of its own.
            result.error = "unknown option '" + arg + "' (see --help)";
            return result;
        }
    }

    // An empty path was refused above, so a non-empty string means the option was given.
    if (!o.picture.empty() && !o.video.empty()) {
        result.error = "give either --picture or --video, not both";
        return result;
    }
    if (outputSizeGiven) {
        if (factorGiven) {
            result.error = "give either --factor or --output-size, not both";
            return result;
        }
        // With a capture size of 160x120, 640x480 gives 4 and passes, since 480 is 120 x 4.
        // 320x480 gives 2 and fails, since 480 is not 240. 80x60 gives 0 and fails on the
        // remainder. The product is taken in 64 bits because a large height times the quotient can
        // exceed 32.
        const int64_t fw = outputWidth / o.captureWidth;
        if (outputWidth % o.captureWidth != 0 || outputHeight != int64_t(o.captureHeight) * fw ||
            (fw != 1 && fw != 2 && fw != 4)) {
            result.error = "the output size must be the capture size times 1, 2 or 4 in both directions";
            return result;
        }
        o.factor = int32_t(fw);
    }
    // Later code multiplies size and factor as int32_t, which must not overflow. A width of
    // 600000000 with factor 4 would be 2400000000, above the limit of 2147483647, and is refused.
    if (int64_t(o.captureWidth) * o.factor > 0x7FFFFFFF || int64_t(o.captureHeight) * o.factor > 0x7FFFFFFF) {
        result.error = "the output size is too large";
        return result;
    }
    return result;
}

}  // namespace qncap
