// The string cipher and JSON on the sizes of the saved data: enciphering 1 MB and 8 KB of text,
// deciphering 1 MB of ciphertext, and writing (and reading back) a record of about 100 KB.
#include "foundation/AES.h"
#include "foundation/Crypto.h"
#include "foundation/Fields.h"
#include "foundation/JsonHelper.h"
#include "foundation/Logx.h"

#include "engine/core/Log.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace KorvaneHelper;

namespace {

// Times AES on text and JSON on a generated inventory. Inputs are built before the loops, so only
// the named step is measured, and each result is handed to the benchmark library so that the work
// cannot be optimised away. The cipher benchmarks share one key pair and one flag, which must
// agree between Encode and Decode. The JSON benchmarks share makeInventory, and their registered
// argument sets the number of items and so the text size.
const Crypto kPair{"oKGio6SlpqeoqaqrrK2urw==", "AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="};

void BM_AesDecode1MB(benchmark::State& state) {
    std::string plain;
    plain.reserve(1 << 20);
    // Repeats the alphabet up to 1,048,560 characters. That is 65,535 AES blocks of 16 bytes, one
    // short of 1 MiB, which leaves room for a block of padding.
    for (size_t i = 0; plain.size() < (1 << 20) - 16; ++i) plain.push_back(static_cast<char>('a' + i % 26));
    const std::string cipher = AES::Encode(plain, kPair, true);  // 1 MB of ciphertext
    for (auto _ : state) {
        std::string text = AES::Decode(cipher, kPair, true);
        benchmark::DoNotOptimize(text.data());
    }
    // Base64 holds 3 bytes in 4 characters, so three quarters of the text length gives the
    // ciphertext bytes, at most two too many for the closing padding.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(cipher.size() * 3 / 4));
    state.counters["cipherBytes"] = static_cast<double>(cipher.size() * 3 / 4);
}
BENCHMARK(BM_AesDecode1MB)->Unit(benchmark::kMillisecond);

// The save side: 1 MB of plain text to Base64 ciphertext.
void BM_AesEncode1MB(benchmark::State& state) {
    std::string plain;
    plain.reserve(1 << 20);
    for (size_t i = 0; plain.size() < (1 << 20) - 16; ++i) plain.push_back(static_cast<char>('a' + i % 26));
    for (auto _ : state) {
        std::string cipher = AES::Encode(plain, kPair, true);
        benchmark::DoNotOptimize(cipher.data());
    }
    // Counts plain bytes, whereas the decode benchmark counts ciphertext bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_AesEncode1MB)->Unit(benchmark::kMillisecond);

// The same on the size of one saved database (about 8 KB), where setting up the cipher counts.
void BM_AesEncode8KB(benchmark::State& state) {
    const std::string plain(8 << 10, 'k');
    for (auto _ : state) {
        std::string cipher = AES::Encode(plain, kPair, true);
        benchmark::DoNotOptimize(cipher.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plain.size()));
}
BENCHMARK(BM_AesEncode8KB)->Unit(benchmark::kMicrosecond);

enum class eKind : int32_t { Parts = 1, Decal = 2 };

struct ItemRecord {
    int64_t m_uuid = 0;
    int32_t m_id = 0;
    eKind m_kind = eKind::Parts;
    int32_t m_count = 0;
    int64_t m_created = 0;
    int64_t m_expire = 0;
    float m_rate = 0.0f;
    bool m_isNew = true;
    std::string m_name;
    std::vector<int32_t> m_options;
    // Names every member a second time, so a member added to the struct has to be added here too.
    KH_FIELDS(ItemRecord, m_uuid, m_id, m_kind, m_count, m_created, m_expire, m_rate, m_isNew, m_name, m_options)
};

struct InventoryRecord {
    int32_t m_version = 1;
    std::vector<ItemRecord> m_items;
    KH_FIELDS(InventoryRecord, m_version, m_items)
};

// The same count gives the same records, so runs can be compared. Item 3 is a Decal with count 9,
// the name item_3 and the options 3, 4, 5.
InventoryRecord makeInventory(int count) {
    InventoryRecord inventory;
    for (int i = 0; i < count; ++i) {
        ItemRecord item;
        item.m_uuid = 1'000'000'000'000LL + i;
        item.m_id = 10000 + i;
        item.m_kind = i % 2 ? eKind::Decal : eKind::Parts;
        item.m_count = i * 3;
        // The LL suffix makes the product 64-bit. For item 499 it is 4,990,000,000, which an
        // int32_t cannot hold.
        item.m_created = 638'500'000'000'000'000LL + i * 10'000'000LL;
        item.m_expire = item.m_created + 864'000'000'000LL;
        item.m_rate = 0.1f * static_cast<float>(i);
        item.m_name = "item_" + std::to_string(i);
        item.m_options = {i, i + 1, i + 2};
        inventory.m_items.push_back(item);
    }
    return inventory;
}

void BM_JsonRoundTrip100KB(benchmark::State& state) {
    const InventoryRecord inventory = makeInventory(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        const std::string text = JsonHelper::toJson(inventory);
        std::optional<InventoryRecord> back = JsonHelper::fromJson<InventoryRecord>(text);
        // Every iteration writes the same inventory, so the last size stands for all of them. The
        // throughput counts the text once, though it is both written and read.
        size = text.size();
        benchmark::DoNotOptimize(back);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
    state.counters["jsonBytes"] = static_cast<double>(size);
}
BENCHMARK(BM_JsonRoundTrip100KB)->Arg(500)->Unit(benchmark::kMicrosecond);

// The writing half alone: the record of about 100 KB to its compact text.
void BM_JsonWrite100KB(benchmark::State& state) {
    // Takes the same argument as the round trip, so the difference between the two times is
    // roughly the cost of reading back.
    const InventoryRecord inventory = makeInventory(static_cast<int>(state.range(0)));
    size_t size = 0;
    for (auto _ : state) {
        const std::string text = JsonHelper::toJson(inventory);
        size = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(size));
}
BENCHMARK(BM_JsonWrite100KB)->Arg(500)->Unit(benchmark::kMicrosecond);

}  // namespace
