/*
 * Gives tests byte buffers with one edge against an inaccessible page, repeatable pseudo-random
 * contents, and readable names and failure messages. A test builds a FencedBytes, fills it, passes
 * data() to the routine under test and copies the result out for comparison. The constructor sets
 * up the mapping, its size and the data pointer, on which the other members rely until the
 * destructor releases the pages.
 */
#include "simd_support.h"

#include <cstring>
#include <new>

#include "qnvfw.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qnvfw::test {
namespace {

size_t PageSize() {
#if defined(_WIN32)
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwPageSize;
#else
    return size_t(sysconf(_SC_PAGESIZE));
#endif
}

}  // namespace

// The data pages with one inaccessible page beyond them on the fenced side.
FencedBytes::FencedBytes(size_t size, Fence fence) : size_(size) {
    const size_t page = PageSize();
    // Rounds up to whole pages, with one page even for size 0. With 4096-byte pages, 5000 bytes
    // take 2 data pages in a mapping of 12288: fenced after, data_ starts at 8192 - 5000 = 3192
    // and ends at the fence; fenced before, it starts at 4096. The 3192 spare bytes on the other
    // side stay accessible, so each fence checks one edge.
    const size_t dataPages = size ? (size + page - 1) / page : 1;
    mappingSize_ = (dataPages + 1) * page;
#if defined(_WIN32)
    mapping_ = static_cast<uint8_t *>(VirtualAlloc(nullptr, mappingSize_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    if (!mapping_) throw std::bad_alloc();
    DWORD old;
    VirtualProtect(fence == Fence::After ? mapping_ + dataPages * page : mapping_, page, PAGE_NOACCESS, &old);
#else
    void *mapping = mmap(nullptr, mappingSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED) throw std::bad_alloc();
    mapping_ = static_cast<uint8_t *>(mapping);
    mprotect(fence == Fence::After ? mapping_ + dataPages * page : mapping_, page, PROT_NONE);
#endif
    data_ = fence == Fence::After ? mapping_ + dataPages * page - size : mapping_ + page;
}

FencedBytes::~FencedBytes() {
#if defined(_WIN32)
    // MEM_RELEASE requires the base address that VirtualAlloc returned and a size of 0, so data_
    // would not do.
    VirtualFree(mapping_, 0, MEM_RELEASE);
#else
    munmap(mapping_, mappingSize_);
#endif
}

void FencedBytes::Fill(const std::vector<uint8_t> &bytes) {
    if (!bytes.empty()) std::memcpy(data_, bytes.data(), size_);
}

std::vector<uint8_t> FencedBytes::Bytes() const { return std::vector<uint8_t>(data_, data_ + size_); }

const char *FormatName(int32_t format) {
    switch (format) {
    case PixelFormatPalette8: return "Palette8";
    case PixelFormatRgb555: return "Rgb555";
    case PixelFormatRgb565: return "Rgb565";
    case PixelFormatRgb24: return "Rgb24";
    case PixelFormatYV12: return "Yv12";
    case PixelFormatI420: return "I420";
    case PixelFormatIYUV: return "Iyuv";
    case PixelFormatGrey4: return "Grey4";
    default: return "Format";
    }
}

std::string FormatPairName(int32_t input, int32_t output) {
    return std::string(FormatName(input)) + "To" + FormatName(output);
}

std::vector<uint8_t> Noise(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    // The xorshift steps below would keep a zero state at zero, so the added constant gives seed 0
    // a non-zero start.
    uint32_t state = seed * 2654435761u + 0x9E3779B9u;
    for (uint8_t &byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = uint8_t(state >> 24);
    }
    return bytes;
}

std::string FirstDifference(const std::vector<uint8_t> &expected, const std::vector<uint8_t> &actual) {
    if (expected.size() != actual.size()) return "sizes differ";
    for (size_t i = 0; i < expected.size(); ++i)
        if (expected[i] != actual[i])
            return "byte " + std::to_string(i) + " is " + std::to_string(actual[i]) + ", expected " +
                   std::to_string(expected[i]);
    return "";
}

}  // namespace qnvfw::test
