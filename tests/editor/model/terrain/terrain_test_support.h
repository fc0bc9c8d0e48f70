// Shared helpers of the terrain tests: temporary folders, and a record walker written
// from the file layout alone, to check the writer's lengths and to find fields to damage.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/temp_folder.h"

namespace terrain_test {

namespace fs = std::filesystem;

using TempFolder = test_support::TempFolder;

inline void WriteBytes(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline std::uint32_t Le32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return std::uint32_t(b[at]) | std::uint32_t(b[at + 1]) << 8 | std::uint32_t(b[at + 2]) << 16 |
           std::uint32_t(b[at + 3]) << 24;
}
inline void SetLe32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
}
inline void SetF32(std::vector<std::uint8_t>& b, std::size_t at, float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    SetLe32(b, at, u);
}

struct FoundRecord {
    std::uint32_t id;
    std::size_t at;    // offset of the id
    std::size_t body;  // offset after the label
    std::size_t end;
    int depth;
};

// Which records hold children, and how many bytes of their body come before them.
// -1: not a container. Strings (shader names) are measured from the file.
inline int LeadingBytes(std::uint32_t id, const std::vector<std::uint8_t>& b, std::size_t body) {
    switch (id) {
    case 0x88:
    case 0x8B:
    case 0x9D:
    case 0x9F:
    case 0xA3:
        return 0;
    case 0x97:
    case 0x99:
    case 0x9B:
    case 0x9E:
        return 4;
    case 0x98:
        return 2 + 2 * int(b[body] | (b[body + 1] << 8));
    default:
        return -1;
    }
}

// Walks the whole file. Every container's children must fill its body exactly, so a
// length that is off by even one byte fails the walk; records with unknown ids are
// stepped over by their length.
inline ::testing::AssertionResult WalkRecords(const std::vector<std::uint8_t>& b,
                                              std::vector<FoundRecord>* out = nullptr) {
    if (b.size() < 32 || std::memcmp(b.data(), "SIMISA@@@@@@@@@@JINX0t6b______\r\n", 32) != 0)
        return ::testing::AssertionFailure() << "bad header";
    struct Frame {
        std::size_t from, to;
        int depth;
    };
    std::vector<Frame> stack{{32, b.size(), 0}};
    while (!stack.empty()) {
        Frame f = stack.back();
        stack.pop_back();
        std::size_t at = f.from;
        std::vector<Frame> children;
        while (at < f.to) {
            if (f.to - at < 9) return ::testing::AssertionFailure() << "stray bytes at " << at;
            const std::uint32_t id = Le32(b, at);
            const std::uint32_t length = Le32(b, at + 4);
            if (length < 1 || length > f.to - at - 8)
                return ::testing::AssertionFailure() << "record 0x" << std::hex << id << " at "
                                                     << std::dec << at << " overruns its parent";
            const std::size_t end = at + 8 + length;
            const std::size_t body = at + 9 + 2 * std::size_t(b[at + 8]);
            if (out) out->push_back({id, at, body, end, f.depth});
            const int lead = LeadingBytes(id, b, body);
            if (lead >= 0) {
                if (body + std::size_t(lead) > end)
                    return ::testing::AssertionFailure() << "container too short at " << at;
                children.push_back({body + std::size_t(lead), end, f.depth + 1});
            }
            at = end;
        }
        if (at != f.to) return ::testing::AssertionFailure() << "children overrun at " << at;
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(*it);
    }
    return ::testing::AssertionSuccess();
}

// The nth record (0-based, in file order) with this id.
inline FoundRecord Find(const std::vector<std::uint8_t>& b, std::uint32_t id, int nth = 0) {
    std::vector<FoundRecord> all;
    EXPECT_TRUE(WalkRecords(b, &all));
    std::sort(all.begin(), all.end(),
              [](const FoundRecord& x, const FoundRecord& y) { return x.at < y.at; });
    for (const FoundRecord& r : all)
        if (r.id == id && nth-- == 0) return r;
    ADD_FAILURE() << "no record 0x" << std::hex << id;
    return {0, 0, 0, 0, 0};
}

inline int CountRecords(const std::vector<std::uint8_t>& b, std::uint32_t id) {
    std::vector<FoundRecord> all;
    EXPECT_TRUE(WalkRecords(b, &all));
    int n = 0;
    for (const FoundRecord& r : all) n += r.id == id;
    return n;
}

// Replaces `erase` bytes at `at` by `insert`, growing or shrinking the length of every
// record whose body holds the change, so the file stays well formed around it.
inline void Splice(std::vector<std::uint8_t>& b, std::size_t at, std::size_t erase,
                   const std::vector<std::uint8_t>& insert) {
    std::vector<FoundRecord> all;
    EXPECT_TRUE(WalkRecords(b, &all));
    const long delta = long(insert.size()) - long(erase);
    for (const FoundRecord& r : all)
        if (r.body <= at && at + erase <= r.end)
            SetLe32(b, r.at + 4, std::uint32_t(long(Le32(b, r.at + 4)) + delta));
    b.erase(b.begin() + std::ptrdiff_t(at), b.begin() + std::ptrdiff_t(at + erase));
    b.insert(b.begin() + std::ptrdiff_t(at), insert.begin(), insert.end());
}

}  // namespace terrain_test
