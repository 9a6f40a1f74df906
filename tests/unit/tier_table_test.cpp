// The table of docs/design.md that says which tiers have a version of their
// own of each routine: built here from the converter and scaler tables and
// the entries' tier fields, and compared with the page's.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "convert/camera_converters.h"
#include "convert/converter_table.h"
#include "convert/jpeg_band_converters.h"
#include "scale/scaler_table.h"
#include "scale/scalers.h"

namespace qnvfw {
namespace {

std::string FormatName(int32_t code) {
    switch (code) {
    case PixelFormatPalette8: return "8-bit palettised";
    case PixelFormatRgb555: return "RGB555";
    case PixelFormatRgb565: return "RGB565";
    case PixelFormatRgb24: return "RGB24";
    case PixelFormatYV12: return "YV12";
    case PixelFormatI420: return "I420";
    case PixelFormatIYUV: return "IYUV";
    case PixelFormatGrey4: return "4-bit grey";
    }
    return "format " + std::to_string(code);
}

std::string FourccName(uint32_t fourcc) {
    std::string name;
    for (int i = 0; i < 4; ++i) name += char(fourcc >> (8 * i) & 0xFF);
    return name;
}

// A "✓" or "–" cell for each tier, narrowest first.
template <typename Routine>
std::string TierCells(const RoutineEntry<Routine> &entry) {
    std::string cells;
    for (SimdTier tier : kSimdTiers) cells += OwnVersion(entry, tier) ? " ✓ |" : " – |";
    return cells;
}

// One line per source whose routines have the same tiers, its outputs (or
// factors) joined, in the order the tables first name them.
struct Line {
    std::string source, cells, items;
};

void Add(std::vector<Line> &lines, const std::string &source, const std::string &cells, const std::string &item) {
    for (Line &line : lines)
        if (line.source == source && line.cells == cells) {
            line.items += ", " + item;
            return;
        }
    lines.push_back({source, cells, item});
}

std::string ExpectedTable() {
    std::vector<Line> lines;
    for (const ConverterRow &row : ConverterTable)
        Add(lines, FormatName(row.input) + " to", TierCells(*row.converter), FormatName(row.output));
    for (const CameraConverterRow &row : CameraConverterTable)
        Add(lines, FourccName(row.fourcc) + " to", TierCells(*row.converter), FormatName(row.output));
    // A band routine set is a tier's own where it differs from the next
    // narrower tier's.
    for (int32_t output : {PixelFormatRgb555, PixelFormatRgb565, PixelFormatRgb24}) {
        std::string cells;
        for (SimdTier tier : kSimdTiers) {
            const bool own = tier == kSimdTiers[0] ||
                             JpegRowRoutinesAt(output, tier).ycc420 != JpegRowRoutinesAt(output, SimdTier(int(tier) - 1)).ycc420;
            cells += own ? " ✓ |" : " – |";
        }
        Add(lines, "MJPG bands to", cells, FormatName(output));
    }
    // Factor 1 leaves the frame as it is: there is nothing to have versions of.
    for (const ScalerRow &row : ScalerTable)
        if (row.factor != 1)
            Add(lines, "Enlarging " + FormatName(row.format) + " by", TierCells(*row.scaler),
                std::to_string(row.factor));

#define QNVFW_TIER_TITLE(Tier, ns, ...) " " QNVFW_TIER_TITLE_##ns " |"
    std::string table = "| Routine |" QNVFW_TIERS(QNVFW_TIER_TITLE) "\n|---|";
#undef QNVFW_TIER_TITLE
    for (size_t i = 0; i < std::size(kSimdTiers); ++i) table += "---|";
    table += "\n";
    for (const Line &line : lines) table += "| " + line.source + " " + line.items + " |" + line.cells + "\n";
    return table;
}

// The table lines that follow the marker, each ended by a newline.
std::string PageTable(const std::string &path) {
    std::ifstream page(path);
    EXPECT_TRUE(page) << "cannot read " << path;
    std::string line, table;
    bool marked = false;
    while (std::getline(page, line)) {
        if (!marked) {
            marked = line == "<!-- tests/unit/tier_table_test.cpp checks this table -->";
            continue;
        }
        if (line.rfind("|", 0) != 0) {
            if (table.empty()) continue;
            break;
        }
        table += line + "\n";
    }
    EXPECT_TRUE(marked) << "no marker line in " << path;
    return table;
}

TEST(TierTable, DesignPageSaysWhichTiersHaveTheirOwnVersions) {
    const std::string expected = ExpectedTable();
    EXPECT_EQ(PageTable(QNVFW_DESIGN_PAGE), expected) << "docs/design.md should hold, after its marker:\n" << expected;
}

}  // namespace
}  // namespace qnvfw
