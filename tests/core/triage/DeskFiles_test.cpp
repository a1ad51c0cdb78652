#include "triage/DeskFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {
// Several inputs at once, taken by readers on threads of their own while the walk goes on: each file is taken
// once, and the order is each input's in turn, a folder's files by their names a folder level at a time, whatever
// the order the file system lists them or the readers took them.
TEST(DeskFiles, EveryInputsFilesOnceInTheirOrder)
{
    DeskFiles files;
    const fs::path desk =
        fs::temp_directory_path() / ("desk-files-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                     "-" + std::to_string(reinterpret_cast<uintptr_t>(&files)));
    fs::remove_all(desk);
    for (const char* name : {"folder/b.txt", "folder/a/x.txt", "folder/a-b.txt", "folder/a/y/z.txt", "single.txt"}) {
        fs::create_directories((desk / name).parent_path());
        std::ofstream(desk / name) << name;
    }

    std::ostringstream errors;
    std::vector<std::vector<std::pair<size_t, std::string>>> taken(3);
    std::vector<std::thread> readers;
    for (auto& share : taken)
        readers.emplace_back([&files, &share] {
            size_t found = 0;
            const fs::path* path = nullptr;
            while (files.Take(found, path))
                share.emplace_back(found, path->string());
        });
    const bool whole = files.Walk({desk / "single.txt", desk / "folder", desk / "missing"}, errors);
    for (std::thread& reader : readers)
        reader.join();

    EXPECT_FALSE(whole);
    EXPECT_EQ(errors.str(), "tarvik-triage: " + (desk / "missing").string() + " does not exist\n");
    std::vector<size_t> numbers;
    for (const auto& share : taken)
        for (const auto& [found, path] : share)
            numbers.push_back(found);
    std::sort(numbers.begin(), numbers.end());
    ASSERT_EQ(numbers, (std::vector<size_t>{0, 1, 2, 3, 4}));

    std::vector<std::string> shown;
    for (size_t place = 0; place < files.Count(); ++place)
        shown.push_back(files.ShownPath(place));
    const std::string folder = (desk / "folder").string();
    EXPECT_EQ(shown, (std::vector<std::string>{(desk / "single.txt").string(), folder + "/a/x.txt",
                                               folder + "/a/y/z.txt", folder + "/a-b.txt", folder + "/b.txt"}));
    // Each number taken stands at the place of the path taken with it.
    for (const auto& share : taken)
        for (const auto& [found, path] : share)
            EXPECT_EQ(files.ShownPath(files.PlaceOf(found)), path);
    fs::remove_all(desk);
}
} // namespace
