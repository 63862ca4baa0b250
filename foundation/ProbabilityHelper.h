#pragma once
// Chance tests and weighted random choice, all drawn from the process-wide engine::Random:
// integer draws over [a, b) with b excluded, float draws over [a, b] with both ends included.
//
//   if (ProbabilityHelper::isIn(0.3f)) { ... }           // about 30 % of the time
//   ProbabilityHelper::Selector s;
//   s.add(7, 1.0f);
//   s.add(9, 3.0f);
//   int32_t id = s.selectId();                           // 9 three times as often as 7

#include "foundation/Logx.h"

#include "engine/core/Random.h"
#include "engine/core/Types.h"

#include <cstdint>
#include <vector>

namespace KorvaneHelper {

class ProbabilityHelper {
public:
    ProbabilityHelper() = delete;

    // A weighted choice of ids; weights need not add up to any total.
    class Selector {
    public:
        struct Data {
            int32_t id = 0;
            float probability = 0.0f;  // a weight
        };

        // Appends an entry; ids may repeat, each entry counting on its own.
        void add(int32_t id, float probability) { m_datas.push_back(Data{id, probability}); }
        // Appends copies of all entries of `selector`, in its current order.
        void add(const Selector& selector);
        void clear() { m_datas.clear(); }
        // The sum of all weights, added in the current order in single precision.
        float getTotalProbability() const;
        // Draws r over [0, total], shuffles the entries (the new order stays), then walks them
        // with a running sum and gives the id of the entry whose share holds r. While any entry
        // weighs above 0, only such entries are chosen, each in proportion to its weight. When
        // none does (every weight 0 or less), a uniformly random entry is chosen. An empty
        // selector gives 0.
        int32_t selectId();
        // The entries in their current order.
        const std::vector<Data>& getDataEnumerator() const { return m_datas; }

    private:
        std::vector<Data> m_datas;
    };

    // True when p >= a draw over [0, 1]: 1 or more always, 0 only on a draw of exactly 0.
    static bool isIn(float p) { return p >= engine::Random::range(0.0f, 1.0f); }
    // True when p >= a draw over [0, max], for chances on another scale (percent: max 100).
    static bool isIn(float p, float max) { return p >= engine::Random::range(0.0f, max); }
    // Separate draws of x, y and z (in that order) between the matching coordinates.
    static engine::Vector3 getRand(const engine::Vector3& a, const engine::Vector3& b);
    // The item at a draw over [0, count); an empty list warns "list is null or empty" and
    // gives T's empty value.
    template <class T>
    static T getRand(const std::vector<T>& list) {
        if (list.empty()) {
            Logx::warn("list is null or empty");
            return T{};
        }
        return list[static_cast<size_t>(engine::Random::range(0, static_cast<int32_t>(list.size())))];
    }
    // An index in [0, totalCount) other than `exceptIndex`. The retry after a hit on the
    // excluded index draws from one side of it only, so the indices are not equally likely.
    // Fewer than two indices give 0.
    static int32_t getRandIndex(int32_t exceptIndex, int32_t totalCount);
    // One of `values`, weighted by a normal curve of `sigma` centred on position `mu` of the
    // list (the curve lies over positions, not values). An empty list gives 0.
    static int32_t selectNormalDistributionValue(const std::vector<int32_t>& values, float sigma, float mu);
    // The same over firstValue, firstValue + 1, ..., lastValue (mu counted from firstValue).
    static int32_t selectNormalDistributionValue(int32_t firstValue, int32_t lastValue, float sigma, float mu);
};

}  // namespace KorvaneHelper
