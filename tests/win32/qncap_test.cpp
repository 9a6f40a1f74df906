// qncap end to end: started as a process of its own, as a user starts it,
// capturing through qnvfw.dll from the virtual camera. What it saves is
// compared with the pixel core's conversion of the frame the camera streams.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "convert/camera_converters.h"
#include "convert/converter_table.h"
#include "convert/palette.h"
#include "picture.h"
#include "records/format_table.h"
#include "records/records.h"
#include "scale/scaler_table.h"
#include "video.h"
#include "y4m_file.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wcast-qual"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace {

// What one run of qncap leaves behind. RunQncap returns it with these defaults, exit code 0 and
// empty texts, when no process was started; the failure it records is then what fails the test.
struct Outcome {
    DWORD exitCode = 0;
    std::string out;
    std::string err;
};

// Everything until the writer ends, with the C runtime's "\r\n" as "\n".
std::string ReadAll(HANDLE pipe) {
    std::string text;
    char buffer[4096];
    // ReadFile fails once the last write handle of the pipe is closed, which is how the loop below
    // ends. It therefore ends with the child's exit only if nobody else still holds a write end.
    DWORD got = 0;
    while (ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    // Done on the whole text rather than on each read, so a "\r\n" split between two reads needs
    // no special case. Tests can then search for lines ending in "\n".
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
}

// The folder keeps its last backslash, so a file name can be appended directly:
// "C:\t\qncap_test.exe" gives "C:\t\". A path without a backslash gives an empty folder, as npos +
// 1 is 0.
std::string ProgramFolder() {
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of('\\') + 1);
}

// Runs qncap from the test's own folder with both output streams on pipes;
// `whileRunning` gets its process id on a thread of its own.
Outcome RunQncap(const std::string &arguments, const std::function<void(DWORD)> &whileRunning = {}) {
    // The TRUE makes both ends of each pipe inheritable. The child needs its write ends that way,
    // and the read ends are taken out again below.
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE outRead, outWrite, errRead, errWrite;
    Outcome run;
    if (!CreatePipe(&outRead, &outWrite, &inherit, 0) || !CreatePipe(&errRead, &errWrite, &inherit, 0)) {
        ADD_FAILURE() << "CreatePipe failed";
        return run;
    }
    // The read ends stay with this process alone; CreateProcessA below hands the child every
    // handle still marked inheritable.
    SetHandleInformation(outRead, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(errRead, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = outWrite;
    startup.hStdError = errWrite;
    const std::string program = ProgramFolder() + "qncap.exe";
    // The program path is quoted so that a folder with spaces stays one argument. The string is
    // not const because CreateProcessA takes a writable command line.
    std::string commandLine = "\"" + program + "\" " + arguments;
    PROCESS_INFORMATION process{};
    const BOOL started = CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                        nullptr, &startup, &process);
    // The child has its own copies of the write ends by now. These must be closed before reading
    // starts, or the pipes would never end and ReadAll would wait forever after the child's exit.
    CloseHandle(outWrite);
    CloseHandle(errWrite);
    if (started) {
        // The two pipes are drained at the same time. Reading one to its end first could deadlock:
        // the child would block on the other once its buffer is full and never close the first.
        std::thread errReader([&] { run.err = ReadAll(errRead); });
        // On its own thread because this one is busy reading standard output until the child ends.
        // An action such as closing the preview is what makes that end come.
        std::thread action([&] {
            if (whileRunning) whileRunning(process.dwProcessId);
        });
        run.out = ReadAll(outRead);
        // Both joins come before the result is used: errReader writes run.err, and the action may
        // write variables its caller reads after RunQncap returns. The process handle is still
        // open here, so the process id the action works with cannot have been given to another
        // process.
        errReader.join();
        action.join();
        // The pipes can end a moment before the process does. Without the wait, GetExitCodeProcess
        // could give STILL_ACTIVE instead of the exit code.
        WaitForSingleObject(process.hProcess, INFINITE);
        GetExitCodeProcess(process.hProcess, &run.exitCode);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    } else {
        ADD_FAILURE() << "cannot start " << program;
    }
    CloseHandle(outRead);
    CloseHandle(errRead);
    return run;
}

// True for a folder as well as for a file; the tests ask about both.
bool Exists(const std::string &path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Deletes the folder and everything in it.
void RemoveFolder(const std::string &folder) {
    // The path comes without a trailing backslash, since one is added for the search pattern and
    // for each entry. Subfolders are emptied by recursion before they are removed themselves.
    WIN32_FIND_DATAA entry;
    const HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = entry.cFileName;
            // These two name the folder itself and its parent. Following them would recurse
            // without end or delete outside the test's folder.
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveFolder(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(find, &entry));
        // Closed before the folder is removed, because an open search keeps the directory in use.
        FindClose(find);
    }
    // RemoveDirectoryA takes only an empty folder, so this has to come after the loop.
    RemoveDirectoryA(folder.c_str());
}

// The names qncap's options take, written out again here.
const char *FormatName(int32_t format) {
    // Serves both ways: to build the options given to qncap and to name the rows expected from
    // --list-modes. A number without a name gives "?", which matches no option.
    switch (format) {
    case 1: return "pal8";
    case 2: return "rgb555";
    case 3: return "rgb565";
    case 6: return "rgb24";
    case 8: return "yv12";
    case 9: return "i420";
    case 10: return "iyuv";
    case 11: return "grey4";
    }
    return "?";
}

// A delivered slot widened to 8 bits a channel by replicating each
// channel's high bits into its low ones: v * 33 / 4 is v << 3 | v >> 2 for
// 5 bits, v * 65 / 16 is v << 2 | v >> 4 for 6.
std::vector<uint8_t> Widen(int32_t format, const std::vector<uint8_t> &pixels) {
    std::vector<uint8_t> rgb;
    // 3 bytes a pixel for rgb24 and 2 for everything else; of the two-byte formats, 3 is split as
    // 5-6-5 bits and any other number as 5-5-5.
    const size_t bytes = format == 6 ? 3 : 2;
    for (size_t i = 0; i + bytes <= pixels.size(); i += bytes) {
        if (format == 6) {
            // The slot holds blue, green, red; the pictures compared with it hold red first.
            rgb.insert(rgb.end(), {pixels[i + 2], pixels[i + 1], pixels[i]});
            continue;
        }
        // The low byte comes first. For rgb565, 0x8410 splits into red 16, green 32 and blue 16,
        // which widen to 16 * 33 / 4 = 132, 32 * 65 / 16 = 130 and 132. Full channels reach 255:
        // 31 * 33 / 4 and 63 * 65 / 16 both round down to it.
        const unsigned v = pixels[i] | unsigned(pixels[i + 1]) << 8;
        // Masking with 31 drops the top bit, which is no part of the colour in 5-5-5. In 5-6-5 the
        // shift by 11 leaves just the five red bits.
        const unsigned red = format == 3 ? v >> 11 : v >> 10 & 31;
        const unsigned green = format == 3 ? (v >> 5 & 63) * 65 / 16 : (v >> 5 & 31) * 33 / 4;
        rgb.insert(rgb.end(), {uint8_t(red * 33 / 4), uint8_t(green), uint8_t((v & 31) * 33 / 4)});
    }
    return rgb;
}

// One request to qncap, with formats by the numbers FormatName knows: {6, 3, 2} is rgb24 in,
// rgb565 out, enlarged by 2.
struct Mode {
    int32_t input;
    int32_t output;
    int32_t factor;
};

// The capture size behind ModeArguments and ExpectedFrame; changing it changes both together. At
// 32 pixels a packed row is a whole number of 4-byte words at each depth, 16 bytes at 4 bits and
// 96 at 24, so the frame size computed in ExpectedFrame needs no row padding.
constexpr int32_t kWidth = 32;
constexpr int32_t kHeight = 24;

// What a host receives for this picture in this mode, as 8-bit RGB: the
// camera's encoding of the picture, converted and enlarged by the pixel core.
std::vector<uint8_t> ExpectedFrame(const vcam::Picture &picture, const Mode &m) {
    std::vector<uint8_t> source;
    // The size comes from bits, not bytes, a pixel, as some formats have no whole number of bytes:
    // at 12 bits, 12 * 32 * 24 / 8 is 1152 bytes.
    vcam::EncodeFrame(picture, m.input, uint32_t(qnvfw::BitsPerPixel(m.input)) * kWidth * kHeight / 8, source);
    // For palettised input the camera's format block carries its own colour table.
    qnvfw::PaletteTable palette{};
    if (m.input == 1) {
        // The colours are placed after 40 zero bytes, 4 bytes to a colour, and the block's full
        // length is passed along. They are translated for the output format, so the converter can
        // take its entries from the palette as they are.
        std::vector<uint8_t> block(40);
        const auto *colours = reinterpret_cast<const uint8_t *>(vcam::CameraPalette());
        block.insert(block.end(), colours, colours + 4 * vcam::kCameraPaletteSize);
        DeviceErrorCode error = DeviceErrorNone;
        EXPECT_TRUE(qnvfw::TranslateColourTable(block.data(), uint32_t(block.size()), m.output, palette, error));
    }
    const int32_t w = kWidth * m.factor, h = kHeight * m.factor;
    // Sized for the enlarged frame although the converter fills only 32x24 of it: the scaler then
    // works in this same buffer.
    std::vector<uint8_t> pixels(qnvfw::SlotPixelBytes(m.output, w, h));
    CaptureBuffer slot{1, m.output, w, h, pixels.data(), nullptr, 0, 0};
    // Conversion must come first, since the scaler enlarges what the slot already holds. Neither
    // lookup is checked for a result, so a mode passed in has to be one the tables contain. The
    // scaler is looked up and run for factor 1 too.
    qnvfw::FindConverter(m.input, m.output)(&slot, source.data(), palette.entries, kWidth, kHeight);
    qnvfw::FindScaler(m.output, kWidth, kHeight, w, h)(&slot, kWidth, kHeight);
    return Widen(m.output, pixels);
}

// The folder and the picture are made once for the suite and kept in static members, because gtest
// builds a new fixture object for each test. Tests share the folder, so each writes its output
// under a subfolder name of its own.
class QncapTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id keeps two runs of this program at the same time out of each other's
        // files. The trailing backslash is relied on by Folder and by the other paths built from
        // folder_.
        folder_ = std::string(temp) + "qncap_test_" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(folder_.c_str(), nullptr);
        // Every row and column differs from its mirror image, with colours
        // all over the cube.
        vcam::Picture p{48, 36, std::vector<uint8_t>(48 * 36 * 3)};
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x) {
                uint8_t *px = &p.rgb[size_t(y * p.width + x) * 3];
                // 47 and 35 are the last column and row, so red and green run from 0 to exactly
                // 255 across the picture.
                px[0] = uint8_t(x * 255 / 47);
                px[1] = uint8_t(y * 255 / 35);
                // Blue wraps around modulo 256 many times on the way: the last pixel, x 47 and y
                // 35, gives 3966 and is stored as 126.
                px[2] = uint8_t((x * 11 + y * 23) * 3);
            }
        picturePath_ = folder_ + "picture.png";
        ASSERT_NE(stbi_write_png(picturePath_.c_str(), p.width, p.height, 3, p.rgb.data(), p.width * 3), 0);
    }

    // The last character is cut because RemoveFolder wants the path without its trailing
    // backslash.
    static void TearDownTestSuite() { RemoveFolder(folder_.substr(0, folder_.size() - 1)); }

    // Only builds the path. The folder itself is left for qncap to create, so a test can also
    // check that it was not created.
    static std::string Folder(const std::string &name) { return folder_ + name; }
    // The file qncap writes for frame n, counted from 0: Frame(dir, 1) ends in "\frame_00001.png".
    // The number counts the frames read, not the files saved, so skipped frames leave gaps.
    static std::string Frame(const std::string &dir, unsigned n) {
        char name[32];
        std::snprintf(name, sizeof name, "\\frame_%05u.png", n);
        return dir + name;
    }
    // {6, 3, 2} gives "--input rgb24 --output rgb565 --size 32x24 --factor 2".
    static std::string ModeArguments(const Mode &m) {
        return std::string("--input ") + FormatName(m.input) + " --output " + FormatName(m.output) + " --size " +
               std::to_string(kWidth) + "x" + std::to_string(kHeight) + " --factor " + std::to_string(m.factor);
    }

    static std::string folder_;
    static std::string picturePath_;
};

std::string QncapTest::folder_;
std::string QncapTest::picturePath_;

TEST_F(QncapTest, SavesWhatTheHostReceivesInEveryInputFamily) {
    // Each of the seven input formats appears at least once, and the rows together also cover the
    // three output formats and the factors 1, 2 and 4.
    const Mode modes[] = {
        {6, 3, 2}, {2, 6, 1}, {1, 2, 4}, {1, 6, 1}, {11, 6, 2}, {11, 3, 1}, {8, 3, 4}, {9, 2, 1}, {10, 6, 2},
    };
    // The file is 48x36, so it has to be brought to the capture size before it can be compared
    // with anything qncap captured.
    const vcam::Picture picture = vcam::LoadPicture(picturePath_, kWidth, kHeight);
    ASSERT_FALSE(picture.rgb.empty());
    for (const Mode &m : modes) {
        // Input, output and factor together are different for each row, so no run finds the files
        // of another in its folder.
        const std::string name = std::string(FormatName(m.input)) + "_" + FormatName(m.output) + "_x" +
                                 std::to_string(m.factor);
        SCOPED_TRACE(name);
        const std::string dir = Folder(name);
        const Outcome run = RunQncap(ModeArguments(m) + " --frames 3 --fps 60 --picture \"" + picturePath_ +
                                 "\" --out \"" + dir + "\"");
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_NE(run.out.find("frames read:           3\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("host wait per frame:   mean "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("driver work per frame: mean "), std::string::npos) << run.out;
        // The three frames and the contact sheet.
        EXPECT_NE(run.out.find("files written:         4\n"), std::string::npos) << run.out;
        // One expected frame does for all three: the picture stands still, so it does not matter
        // which of the camera's frames were read or dropped.
        const std::vector<uint8_t> expected = ExpectedFrame(picture, m);
        for (unsigned n = 0; n < 3; ++n) {
            const vcam::Picture saved = vcam::DecodePicture(Frame(dir, n));
            EXPECT_EQ(saved.width, kWidth * m.factor) << "frame " << n;
            EXPECT_EQ(saved.height, kHeight * m.factor) << "frame " << n;
            EXPECT_TRUE(saved.rgb == expected) << "frame " << n;
        }
        EXPECT_FALSE(vcam::DecodePicture(dir + "\\contact_sheet.png").rgb.empty());
    }
}

TEST_F(QncapTest, WithoutAPictureStreamsTheMovingTestPattern) {
    const Mode m{8, 6, 1};
    const std::string dir = Folder("pattern");
    const Outcome run = RunQncap(ModeArguments(m) + " --frames 4 --fps 60 --out \"" + dir + "\"");
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    // The camera numbers its frames from 0 when qncap loads it; a run of
    // four frames is far from producing this many.
    constexpr int kNumbers = 10000;
    // Each saved frame is one pattern frame, later than the one before.
    int previous = -1;
    for (unsigned n = 0; n < 4; ++n) {
        const vcam::Picture saved = vcam::DecodePicture(Frame(dir, n));
        // The search starts after the last match, which is what demands strictly later frames: if
        // frame 0 matched number 2, frame 1 is looked for from 3 on. Gaps are accepted, as frames
        // may be dropped. Without a match the search stops at kNumbers and the check below fails.
        int number = previous + 1;
        while (number < kNumbers &&
               ExpectedFrame(vcam::MakeTestPattern(kWidth, kHeight, uint32_t(number)), m) != saved.rgb)
            ++number;
        EXPECT_LT(number, kNumbers) << "frame " << n << " is no pattern frame after " << previous;
        previous = number;
    }
}

// The frame as a person sees it: rows mirrored back, or for four-bit grey
// the row order reversed.
std::vector<uint8_t> Upright(const std::vector<uint8_t> &rgb, int32_t input, int width, int height) {
    std::vector<uint8_t> upright(rgb.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The source pixel for (x, y). In a frame 32 wide, column 0 comes from column 31 of
            // the same row; for grey4 at height 24, row 0 comes from row 23 with its columns as
            // they are.
            const int sx = input == 11 ? x : width - 1 - x, sy = input == 11 ? height - 1 - y : y;
            std::copy_n(&rgb[size_t(sy * width + sx) * 3], 3, &upright[size_t(y * width + x) * 3]);
        }
    return upright;
}

TEST_F(QncapTest, UprightUndoesEachFamilysOrientation) {
    const Mode modes[] = {{6, 3, 2}, {1, 6, 1}, {11, 6, 1}, {8, 3, 2}};
    const vcam::Picture picture = vcam::LoadPicture(picturePath_, kWidth, kHeight);
    for (const Mode &m : modes) {
        SCOPED_TRACE(std::string(FormatName(m.input)) + " -> " + FormatName(m.output));
        // Named after the input alone, so two modes with the same input would share a folder.
        const std::string dir = Folder(std::string("upright_") + FormatName(m.input));
        const Outcome run = RunQncap(ModeArguments(m) + " --frames 1 --fps 60 --upright --picture \"" +
                                     picturePath_ + "\" --out \"" + dir + "\"");
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        const int w = kWidth * m.factor, h = kHeight * m.factor;
        // Both sides start from the same picture, but Upright turns the expected frame here while
        // qncap turned its own before saving.
        EXPECT_TRUE(vcam::DecodePicture(Frame(dir, 0)).rgb == Upright(ExpectedFrame(picture, m), m.input, w, h));
    }
    // Without loss on the way, upright is the camera's own picture.
    const std::string dir = Folder("upright_exact");
    ASSERT_EQ(RunQncap(ModeArguments({6, 6, 1}) + " --frames 1 --fps 60 --upright --picture \"" + picturePath_ +
                       "\" --out \"" + dir + "\"")
                  .exitCode,
              0u);
    // This compares with the picture itself and uses neither ExpectedFrame nor Upright, so a
    // mistake shared by those helpers and qncap would still show.
    EXPECT_TRUE(vcam::DecodePicture(Frame(dir, 0)).rgb == picture.rgb);
}

TEST_F(QncapTest, StreamsAVideoInALoop) {
    // Three frames of their own colours, at another size than the capture's.
    const std::string path = folder_ + "clip.y4m";
    ASSERT_TRUE(WriteY4m(path, "YUV4MPEG2 W12 H9 F30:1 Ip A1:1 C420jpeg\n",
                         {Y4mPlanes(12, 9, 81, 90, 240), Y4mPlanes(12, 9, 145, 54, 34), Y4mPlanes(12, 9, 41, 240, 110)}));
    vcam::Video video;
    // OpenVideo returns its error text, and an empty one means the clip opened.
    ASSERT_EQ(vcam::OpenVideo(path, video), "");
    const Mode m{9, 6, 1};
    std::vector<std::vector<uint8_t>> clip;
    // What each clip frame looks like once resized to 32x24 and converted. The saved frames are
    // recognised by exact equality with one of these.
    for (size_t k = 0; k < 3; ++k) clip.push_back(ExpectedFrame(vcam::ReadVideoFrame(path, video, k, kWidth, kHeight), m));
    const std::string dir = Folder("video");
    const Outcome run = RunQncap(ModeArguments(m) + " --frames 6 --fps 60 --video \"" + path + "\" --out \"" + dir + "\"");
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    // The first frame produced is the clip's first; later ones go round the
    // clip, some perhaps dropped on the way.
    std::vector<size_t> shown;
    for (unsigned n = 0; n < 6; ++n) {
        // Gives the position in the clip. With nothing dropped, the six frames would be 0, 1, 2,
        // 0, 1, 2.
        const auto at = std::find(clip.begin(), clip.end(), vcam::DecodePicture(Frame(dir, n)).rgb);
        ASSERT_NE(at, clip.end()) << "frame " << n << " is no frame of the clip";
        shown.push_back(size_t(at - clip.begin()));
    }
    EXPECT_EQ(shown[0], 0u);
    // Drops make the exact order unpredictable, so it is only required that the six are not all
    // the same clip frame.
    EXPECT_NE(std::count(shown.begin(), shown.end(), shown[0]), 6);
}

TEST_F(QncapTest, SavesEveryNthFrameOrNone) {
    const Mode m{6, 6, 1};
    const std::string every2 = Folder("every2");
    // Of frames 0, 1 and 2, every second one counted from the first is saved: 0 and 2.
    ASSERT_EQ(RunQncap(ModeArguments(m) + " --frames 3 --fps 60 --every 2 --out \"" + every2 + "\"").exitCode, 0u);
    EXPECT_TRUE(Exists(Frame(every2, 0)));
    EXPECT_FALSE(Exists(Frame(every2, 1)));
    EXPECT_TRUE(Exists(Frame(every2, 2)));
    const std::string none = Folder("none");
    const Outcome run = RunQncap(ModeArguments(m) + " --frames 2 --fps 60 --every 0 --out \"" + none + "\"");
    EXPECT_EQ(run.exitCode, 0u) << run.err;
    EXPECT_NE(run.out.find("frames read:           2\n"), std::string::npos) << run.out;
    // With --every 0 frames are still read and counted, but not even the output folder is made.
    EXPECT_FALSE(Exists(none));
}

TEST_F(QncapTest, ListModesPrintsTheServedCombinations) {
    const Outcome run = RunQncap("--list-modes");
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    // A line of text, a line of output formats, then one line per input
    // format with a cell per output: the factors served, or "-".
    using Combination = std::tuple<std::string, std::string, int>;
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    EXPECT_NE(line.find("that qnvfw.dll serves"), std::string::npos) << line;
    std::getline(lines, line);
    EXPECT_NE(line.find("qncap --driver N --probe"), std::string::npos) << line;
    std::getline(lines, line);
    std::vector<std::string> outputs;
    // The header's words after the two lines of text are the output formats, in column order. The
    // cells of each later row are matched to them by position.
    std::istringstream header(line);
    for (std::string name; header >> name;) outputs.push_back(name);
    std::vector<Combination> listed;
    while (std::getline(lines, line)) {
        std::istringstream cells(line);
        std::string input, cell;
        cells >> input;
        for (const std::string &output : outputs) {
            // A row with too few cells ends the test here; one with too many is caught after the
            // loop.
            ASSERT_TRUE(cells >> cell) << line;
            if (cell == "-") continue;
            // A cell lists its factors with commas: "1,2,4" in row yv12 under rgb565 becomes three
            // combinations, one for each factor.
            std::istringstream factors(cell);
            for (std::string factor; std::getline(factors, factor, ',');)
                listed.emplace_back(input, output, std::stoi(factor));
        }
        EXPECT_FALSE(cells >> cell) << "a cell too many: " << line;
    }

    // The expected list comes from the driver's own tables: a converter pairs with every scaler
    // for its output format, and each pair is one combination. A new table row is therefore
    // expected in the listing without a change here.
    std::vector<Combination> served;
    for (const qnvfw::ConverterRow &c : qnvfw::ConverterTable)
        for (const qnvfw::ScalerRow &s : qnvfw::ScalerTable)
            if (s.format == c.output) served.emplace_back(FormatName(c.input), FormatName(c.output), s.factor);
    // Sorting makes the comparison independent of the printed order. A combination listed twice
    // still fails, as these are vectors and not sets.
    std::sort(listed.begin(), listed.end());
    std::sort(served.begin(), served.end());
    EXPECT_EQ(listed, served);
}

TEST_F(QncapTest, HelpShowsTheOptions) {
    const Outcome run = RunQncap("--help");
    EXPECT_EQ(run.exitCode, 0u);
    // rfind with position 0 can match only at the very start, so this tests a prefix. Later tests
    // use the same form.
    EXPECT_EQ(run.out.rfind("usage: qncap", 0), 0u) << run.out;
    EXPECT_NE(run.out.find("--list-modes"), std::string::npos);
}

// A command line that parses but cannot be carried out. The arguments go after a common --fps and
// --out.
struct Failure {
    std::string arguments;
    std::vector<std::string> says;  // each in the message on stderr
};

TEST_F(QncapTest, FailuresSayWhatWentWrongAndExitNonZero) {
    const std::string file = folder_ + "picture.png";
    // Has the name of a PNG but holds plain text, so the refusal has to come from the content.
    const std::string notPng = folder_ + "text.png";
    FILE *f = std::fopen(notPng.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("no picture", f);
    std::fclose(f);
    const std::string wide = folder_ + "wide.png";
    // A single row of 8193 pixels keeps the file small while its width is beyond what qncap takes.
    const std::vector<uint8_t> row(8193 * 3, 200);
    ASSERT_NE(stbi_write_png(wide.c_str(), 8193, 1, 3, row.data(), 8193 * 3), 0);
    // At 8x4 with quartered chroma, a frame is 32 + 8 + 8 = 48 bytes. The clip cut below has one
    // whole frame and 20 bytes of a second, hence "frame 1 is truncated (20 of 48 bytes)".
    const std::string planes = Y4mPlanes(8, 4, 16, 128, 128);
    const std::string chroma444 = folder_ + "444.y4m", truncated = folder_ + "truncated.y4m";
    ASSERT_TRUE(WriteY4m(chroma444, "YUV4MPEG2 W8 H4 C444\n", {planes}));
    ASSERT_TRUE(WriteY4m(truncated, "YUV4MPEG2 W8 H4\n", {planes, planes.substr(0, 20)}));
    // The memory case can be checked by hand: 1920x1080 by 4 is 7680x4320, and 20 * 7680 * 4320 *
    // 3 is 1,990,656,000 bytes, or 1898 MiB rounded down. The last case needs its own --out to
    // replace the common one, and fails because picture.png is a file and can hold no folder.
    const Failure cases[] = {
        {"--driver 4 --frames 1", {"capture driver 4 failed", "DeviceErrorConnectDriver: no capture driver at this index"}},
        {"--size 40000x40000", {"DeviceErrorModeNotSupported: the driver does not serve this mode"}},
        {"--size 1920x1080 --factor 4",
         {"DeviceErrorNoMemory", "the session's 20 frame slots at 7680x4320 rgb565 take 20 x 7680 x 4320 x (2 + 1) "
                                 "bytes = 1898 MiB"}},
        {"--picture \"" + folder_ + "missing.png\"", {"cannot stream the picture", "missing.png': not found"}},
        {"--picture \"" + notPng + "\"", {"cannot stream the picture", "': not a PNG or JPEG file ("}},
        {"--picture \"" + wide + "\"", {"cannot stream the picture", "': too large (8193 x 1"}},
        {"--video \"" + folder_ + "missing.y4m\"", {"cannot stream the video", "missing.y4m': not found"}},
        {"--video \"" + file + "\"", {"cannot stream the video", "': not a YUV4MPEG2 file"}},
        {"--video \"" + chroma444 + "\"", {"cannot stream the video", "': chroma format '444' is not supported"}},
        {"--video \"" + truncated + "\"", {"cannot stream the video", "': frame 1 is truncated (20 of 48 bytes)"}},
        {"--out \"" + file + "\\frames\"", {"cannot create the folder"}},
    };
    for (const Failure &c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome run = RunQncap("--fps 60 --out \"" + Folder("failed") + "\" " + c.arguments);
        // Status 1 is for what fails while running; arguments refused beforehand give 2.
        EXPECT_EQ(run.exitCode, 1u);
        for (const std::string &text : c.says) EXPECT_NE(run.err.find(text), std::string::npos) << run.err;
        EXPECT_EQ(run.err.rfind("qncap: ", 0), 0u) << run.err;
    }
}

TEST_F(QncapTest, TheFirstFailedWriteStopsTheCapture) {
    // A folder where the second frame's file should go: that write fails.
    const std::string dir = Folder("blocked");
    ASSERT_TRUE(CreateDirectoryA(dir.c_str(), nullptr));
    // A directory that already has the file's name cannot be opened for writing, which makes
    // exactly the second write fail.
    ASSERT_TRUE(CreateDirectoryA(Frame(dir, 1).c_str(), nullptr));
    const Outcome run = RunQncap(ModeArguments({6, 6, 1}) + " --frames 5 --fps 60 --out \"" + dir + "\"");
    EXPECT_EQ(run.exitCode, 1u);
    // The message joins folder and file with a forward slash, unlike the paths built by Frame.
    EXPECT_EQ(run.err.rfind("qncap: cannot write '" + dir + "/frame_00001.png': ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find("(error "), std::string::npos) << run.err;
    // Frame 0 was written and frame 1 was read before its write failed. The other three of the
    // five are not read, and no contact sheet follows.
    EXPECT_NE(run.out.find("frames read:           2\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("files written:         1\n"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("wrote "), std::string::npos) << run.out;
    EXPECT_TRUE(Exists(Frame(dir, 0)));
    EXPECT_FALSE(Exists(Frame(dir, 2)));
    EXPECT_FALSE(Exists(dir + "\\contact_sheet.png"));
}

// Carried through EnumWindows as its one context value: the process to look for goes in, and the
// window comes back, or null when there is none yet.
struct PreviewSearch {
    DWORD process;
    HWND found;
};

BOOL CALLBACK MatchPreview(HWND hwnd, LPARAM context) {
    auto *search = reinterpret_cast<PreviewSearch *>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    char name[32] = {};
    GetClassNameA(hwnd, name, sizeof name);
    // Returning TRUE asks for the next window and FALSE ends the enumeration. The class name alone
    // would not do, as another qncap process may have a preview open as well.
    if (owner != search->process || std::string(name) != "QncapPreview") return TRUE;
    search->found = hwnd;
    return FALSE;
}

// The preview window of the qncap process `id`, once it is there (10 s at most).
HWND FindPreview(DWORD id) {
    PreviewSearch search{id, nullptr};
    // The process id is known before the child has made its window, so the search is repeated,
    // 1000 times with 10 ms between. Null is returned if the window never shows up.
    for (int tries = 0; tries < 1000 && !search.found; ++tries) {
        EnumWindows(MatchPreview, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(10);
    }
    return search.found;
}

std::string TitleOf(HWND hwnd) {
    char title[256] = {};
    // For a window of another process this reads the stored title without sending a message, so it
    // does not wait for qncap. Titles over 255 characters are cut.
    GetWindowTextA(hwnd, title, sizeof title);
    return title;
}

TEST_F(QncapTest, ClosingThePreviewOrEscapeEndsTheCaptureWithTheSummary) {
    struct Ending {
        const char *name;
        UINT message;
        WPARAM wParam;
    };
    // Both messages are posted straight to the window, so the Escape case does not depend on which
    // window has the keyboard focus.
    const Ending endings[] = {{"close", WM_CLOSE, 0}, {"escape", WM_KEYDOWN, VK_ESCAPE}};
    for (const Ending &e : endings) {
        SCOPED_TRACE(e.name);
        // Written by the action on its own thread and read here only after RunQncap has joined
        // that thread.
        std::string titleAtFirst, titleLater;
        // 100000 frames at 30 a second would take about 55 minutes, so a run that ends promptly
        // was ended through the window.
        const Outcome run = RunQncap(ModeArguments({8, 3, 2}) + " --preview --frames 100000 --fps 30 --every 0",
                                     [&](DWORD id) {
                                         const HWND preview = FindPreview(id);
                                         if (!preview) return;
                                         titleAtFirst = TitleOf(preview);
                                         // The frame rate shows once a second has passed.
                                         for (int tries = 0; tries < 500 && titleLater.find(" fps") == std::string::npos; ++tries) {
                                             Sleep(10);
                                             titleLater = TitleOf(preview);
                                         }
                                         PostMessageA(preview, e.message, e.wParam, 0);
                                     });
        EXPECT_EQ(run.exitCode, 0u) << run.err;
        // The sizes are 32x24 and its double. At first the title has no figures; later the same
        // text is followed by the rate and the dropped count.
        EXPECT_EQ(titleAtFirst, "qncap: yv12 32x24 -> rgb565 64x48");
        EXPECT_EQ(titleLater.rfind("qncap: yv12 32x24 -> rgb565 64x48, ", 0), 0u) << titleLater;
        EXPECT_NE(titleLater.find(" fps, "), std::string::npos) << titleLater;
        EXPECT_NE(titleLater.find(" dropped"), std::string::npos) << titleLater;
        EXPECT_NE(run.out.find("stopped: the preview window was closed\n"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("frames read:           "), std::string::npos) << run.out;
        // The summary is still printed, but with fewer frames than were asked for.
        EXPECT_EQ(run.out.find("frames read:           100000"), std::string::npos) << run.out;
        EXPECT_TRUE(run.err.empty()) << run.err;
    }
}

TEST_F(QncapTest, InvalidArgumentsAreRefusedBeforeAnythingIsOpened) {
    struct Refusal {
        const char *arguments;
        const char *says;  // how the one line on stderr begins after "qncap: "
    };
    // Each entry gives only how the message begins. Among them, rgb565 is refused as an input
    // although it is a valid output, and "0x10" is read as width by height, so its width is 0.
    const Refusal cases[] = {
        {"--factor 3", "the factor must be 1, 2 or 4"},
        {"--input rgb565", "unknown input format 'rgb565'"},
        {"--input yuy2", "unknown input format 'yuy2' (the input formats: pal8 rgb555 rgb24 yv12 i420 iyuv grey4; "
                         "a webcam's own formats, such as YUY2, NV12 and MJPG, are negotiated by the driver: ask for "
                         "i420 or rgb24)"},
        {"--output pal8", "unknown output format 'pal8' (the output formats: rgb555 rgb565 rgb24)"},
        {"--size 0x10", "invalid size '0x10'"},
        {"--size 320", "invalid size '320'"},
        {"--frames 0", "at least one frame must be read"},
        {"--fps 0", "the frame rate must be at least 1"},
        {"--every x", "invalid number for --every: 'x'"},
        {"--factor 2 --output-size 320x240", "give either --factor or --output-size, not both"},
        {"--output-size 100x100", "the output size must be the capture size times 1, 2 or 4"},
        {"--bogus", "unknown option '--bogus'"},
        {"--frames", "--frames needs a value"},
        {"--out \"\"", "--out needs a non-empty path"},
        {"--picture \"\"", "--picture needs a non-empty path"},
        {"--video \"\"", "--video needs a non-empty path"},
        {"--picture a.png --video b.y4m", "give either --picture or --video, not both"},
    };
    const std::string dir = Folder("refused");
    for (const Refusal &c : cases) {
        SCOPED_TRACE(c.arguments);
        // Were anything opened, the missing driver or the folder would show.
        const Outcome run = RunQncap("--driver 4 --out \"" + dir + "\" " + c.arguments);
        // Status 2 sets refused arguments apart from failures while running, which give 1.
        // Together with the single error line and the empty standard output, it shows that parsing
        // stopped at the first problem.
        EXPECT_EQ(run.exitCode, 2u);
        EXPECT_EQ(run.err.rfind(std::string("qncap: ") + c.says, 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_FALSE(Exists(dir));
    }
}

TEST_F(QncapTest, ListDriversNamesEachIndexOfTheCaptureService) {
    const Outcome run = RunQncap("--list-drivers");
    ASSERT_EQ(run.exitCode, 0u) << run.err;
    // A line of text, then "index: name; version ..." for the camera's four drivers.
    std::istringstream lines(run.out);
    std::string line;
    std::getline(lines, line);
    std::vector<std::string> drivers;
    while (std::getline(lines, line)) drivers.push_back(line);
    ASSERT_EQ(drivers.size(), 4u) << run.out;
    for (size_t i = 0; i < drivers.size(); ++i) {
        EXPECT_EQ(drivers[i].rfind(std::to_string(i) + ": ", 0), 0u) << drivers[i];
        EXPECT_NE(drivers[i].find("; version "), std::string::npos) << drivers[i];
        // The first three characters are the index, a colon and a space, which differ anyway.
        // Without them the names and versions themselves must differ.
        for (size_t j = 0; j < i; ++j) EXPECT_NE(drivers[i].substr(3), drivers[j].substr(3));
    }
    EXPECT_NE(drivers[1].find("webcam"), std::string::npos) << drivers[1];
    EXPECT_NE(drivers[3].find("grey camera"), std::string::npos) << drivers[3];
}

// Through the webcam at index 1 an I420 request gets the camera's YUY2
// frames, through the grey camera at 3 its Y800 ones, converted in the
// planar view, and the summary names the format streamed.
TEST_F(QncapTest, TheCamerasFormatIsNamedAndItsFramesSaved) {
    struct Case {
        unsigned driver;
        int w, h;
        const char *format;  // the summary's line
        int32_t streamed;    // what the camera encodes the picture as
    };
    // The request is i420 each time and only the driver changes. Format 9 is i420 itself; the
    // other two are codes of the camera's own formats, which FormatOfFourcc looks up below.
    const Case cases[] = {
        {0, 160, 120, "camera format:         I420 160x120\n", 9},
        {1, 160, 120, "camera format:         YUY2 160x120 (the mode asked for I420)\n", vcam::kFormatYuy2},
        {3, 320, 240, "camera format:         Y800 320x240 (the mode asked for I420)\n", vcam::kFormatY800}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.driver);
        const std::string size = std::to_string(c.w) + "x" + std::to_string(c.h);
        const std::string dir = Folder("driver" + std::to_string(c.driver));
        const Outcome run = RunQncap("--driver " + std::to_string(c.driver) + " --input i420 --output rgb24 --size " +
                                     size + " --factor 1 --frames 2 --fps 60 --picture \"" + picturePath_ +
                                     "\" --out \"" + dir + "\"");
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        EXPECT_NE(run.out.find(c.format), std::string::npos) << run.out;
        std::vector<uint8_t> source;
        // Two bytes a pixel is a full YUY2 frame and more than I420 or Y800 takes.
        vcam::EncodeFrame(vcam::LoadPicture(picturePath_, c.w, c.h), c.streamed, uint32_t(c.w * c.h * 2), source);
        std::vector<uint8_t> pixels(size_t(c.w) * c.h * 3);
        CaptureBuffer slot{1, 6, c.w, c.h, pixels.data(), nullptr, 0, 0};
        // I420 has a row in the ordinary converter table, while the camera's own formats are found
        // through their code. The code has to be a known one, as the lookup's result is
        // dereferenced unchecked.
        const qnvfw::FrameConverter converter =
            c.streamed == 9 ? qnvfw::FindConverter(9, 6)
                            : qnvfw::FindFrameConverter(*qnvfw::FormatOfFourcc(uint32_t(c.streamed)), 6);
        converter(&slot, source.data(), nullptr, c.w, c.h);
        // Factor 1 means no scaler is involved. The second frame is compared, which is the same as
        // the first because the picture stands still.
        EXPECT_TRUE(vcam::DecodePicture(Frame(dir, 1)).rgb == Widen(6, pixels));
    }
}

// --probe opens each common size as i420 and rgb24 and says what each
// driver of the test camera took: its profile's sizes, and for the rest
// the code of the refusal.
TEST_F(QncapTest, ProbeOpensExactlyWhatEachDriverTakes) {
    struct Case {
        unsigned driver;
        std::vector<std::string> opened;  // "size request (camera streams ...)" for every line that opened
    };
    // Expands a size into the two lines of its requests, i420 before rgb24: {"160x120", "YUY2"}
    // gives "160x120 i420 (camera streams YUY2 160x120)" and the same for rgb24. It fits drivers
    // that stream one format whatever was requested.
    auto both = [](const std::vector<std::pair<std::string, std::string>> &sizes) {
        std::vector<std::string> lines;
        for (const auto &[size, format] : sizes)
            for (const char *request : {"i420", "rgb24"})
                lines.push_back(size + " " + request + " (camera streams " + format + " " + size + ")");
        return lines;
    };
    // Driver 0 is written out because its streamed format follows the request. It opens all 16
    // lines; driver 1 opens 14, without 800x600, and driver 2 opens 12, without 800x600 and
    // 1920x1080. The order matters, as the lists are compared element by element.
    const Case cases[] = {
        {0, {"160x120 i420 (camera streams I420 160x120)", "160x120 rgb24 (camera streams rgb24 160x120)",
             "176x144 i420 (camera streams I420 176x144)", "176x144 rgb24 (camera streams rgb24 176x144)",
             "320x240 i420 (camera streams I420 320x240)", "320x240 rgb24 (camera streams rgb24 320x240)",
             "352x288 i420 (camera streams I420 352x288)", "352x288 rgb24 (camera streams rgb24 352x288)",
             "640x480 i420 (camera streams I420 640x480)", "640x480 rgb24 (camera streams rgb24 640x480)",
             "800x600 i420 (camera streams I420 800x600)", "800x600 rgb24 (camera streams rgb24 800x600)",
             "1280x720 i420 (camera streams I420 1280x720)", "1280x720 rgb24 (camera streams rgb24 1280x720)",
             "1920x1080 i420 (camera streams I420 1920x1080)", "1920x1080 rgb24 (camera streams rgb24 1920x1080)"}},
        {1, both({{"160x120", "YUY2"}, {"176x144", "YUY2"}, {"320x240", "YUY2"}, {"352x288", "YUY2"},
                  {"640x480", "YUY2"}, {"1280x720", "MJPG"}, {"1920x1080", "MJPG"}})},
        {2, both({{"160x120", "NV12"}, {"176x144", "NV12"}, {"320x240", "NV12"}, {"352x288", "NV12"},
                  {"640x480", "NV12"}, {"1280x720", "NV12"}})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "driver " << c.driver);
        const Outcome run = RunQncap("--driver " + std::to_string(c.driver) + " --probe");
        ASSERT_EQ(run.exitCode, 0u) << run.err;
        // Progress on stderr, one line a candidate when it is no console.
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 16) << run.err;
        EXPECT_NE(run.err.find("probing 16 of 16: 1920x1080 rgb24"), std::string::npos) << run.err;
        std::istringstream lines(run.out);
        std::string line;
        // Skips the text up to the table's header row. Without such a row the output is used up
        // here and the checks below fail.
        while (std::getline(lines, line) && line.rfind("size ", 0) != 0) {
        }
        std::vector<std::string> opened;
        unsigned refused = 0;
        // Stops at the summary line, which stays in `line` for the last check of the loop.
        while (std::getline(lines, line) && line.find(" of 16 opened") == std::string::npos) {
            std::istringstream cells(line);
            std::string size, request, result;
            cells >> size >> request >> result;
            std::string rest;
            // The rest keeps its leading space, so it can be appended directly to the request or
            // to the error number.
            std::getline(cells, rest);
            if (result == "opened") {
                opened.push_back(size + " " + request + rest);
            } else {
                // What the camera does not take it refuses when the format is set.
                EXPECT_EQ(result + rest, "3 DeviceErrorSetFormat: the capture driver refused the requested input "
                                         "format and size")
                    << line;
                ++refused;
            }
        }
        EXPECT_EQ(opened, c.opened);
        // No candidate may be missing from the table, whether it opened or was refused.
        EXPECT_EQ(opened.size() + refused, 16u);
        EXPECT_EQ(line, std::to_string(opened.size()) + " of 16 opened");
    }
    // A driver that is not there: every line says so, and the exit status.
    const Outcome missing = RunQncap("--driver 9 --probe");
    // Refused sizes alone leave the status at 0, as for drivers 1 and 2 above; it becomes 1 when
    // nothing opened at all.
    EXPECT_EQ(missing.exitCode, 1u);
    EXPECT_NE(missing.out.find("160x120    i420     7 DeviceErrorConnectDriver"), std::string::npos) << missing.out;
    EXPECT_NE(missing.out.find("0 of 16 opened"), std::string::npos) << missing.out;
    EXPECT_NE(missing.err.find("qncap: nothing opened on capture driver 9"), std::string::npos) << missing.err;
}

}  // namespace
