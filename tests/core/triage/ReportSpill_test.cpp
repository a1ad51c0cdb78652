#include "triage/ReportSpill.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
fs::path SpillPath(const std::string& name)
{
    return fs::temp_directory_path() /
           ("report-spill-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" + name);
}

// What waits in memory and what waits on disk reads back byte for byte, whichever spill and in whatever order
// the readings ask for it: two spills whose budgets end midway, read in turns, a record larger than a piece of
// the file among them.
TEST(ReportSpill, EveryRecordReadsBackAsAppended)
{
    struct Kept {
        size_t spill;
        uint64_t offset;
        std::string bytes;
    };
    std::vector<Kept> kept;
    {
        ReportSpill spills[] = {{SpillPath("a"), 64}, {SpillPath("b"), 0}};
        for (size_t i = 0; i < 40; ++i) {
            std::string bytes(i == 17 ? (3u << 19) : 10 + i * 7, static_cast<char>('A' + i % 26));
            bytes[0] = static_cast<char>(i);
            const size_t spill = i % 2;
            kept.push_back({spill, spills[spill].Append(bytes), bytes});
        }
        for (ReportSpill& spill : spills)
            ASSERT_TRUE(spill.FinishAppending());
        ASSERT_TRUE(fs::exists(spills[0].Path()));
        ReportSpill::Reading readings[] = {ReportSpill::Reading(spills[0]), ReportSpill::Reading(spills[1])};
        // Forwards, then backwards, so that pieces already read are left behind both ways.
        for (const auto& order : {std::vector<size_t>{0, 1, 2, 3}, std::vector<size_t>{3, 2, 1, 0}}) {
            for (size_t step : order)
                for (size_t i = step; i < kept.size(); i += order.size()) {
                    std::string_view bytes;
                    ASSERT_TRUE(readings[kept[i].spill].Read(kept[i].offset, kept[i].bytes.size(), bytes)) << i;
                    EXPECT_EQ(bytes, kept[i].bytes) << i;
                }
        }
        std::string_view beyond;
        EXPECT_FALSE(readings[1].Read(kept.back().offset, kept.back().bytes.size() + 1, beyond));
    }
    EXPECT_FALSE(fs::exists(SpillPath("a")));
    EXPECT_FALSE(fs::exists(SpillPath("b")));
}
} // namespace
