#include "foundation/ProbabilityHelper.h"

#include "foundation/MathHelper.h"
#include "foundation/SystemHelper.h"

namespace KorvaneHelper {

void ProbabilityHelper::Selector::add(const Selector& selector) {
    if (&selector == this) {
        const std::vector<Data> copy = m_datas;
        m_datas.insert(m_datas.end(), copy.begin(), copy.end());
        return;
    }
    m_datas.insert(m_datas.end(), selector.m_datas.begin(), selector.m_datas.end());
}

float ProbabilityHelper::Selector::getTotalProbability() const {
    float total = 0.0f;
    for (const Data& d : m_datas) total += d.probability;
    return total;
}

int32_t ProbabilityHelper::Selector::selectId() {
    // Entries of weight 0 or less take no part in the total, the running sum or the match
    // while an entry of positive weight exists; with only non-negative weights the total is
    // exactly getTotalProbability().
    float total = 0.0f;
    for (const Data& d : m_datas) total += d.probability > 0.0f ? d.probability : 0.0f;
    const float r = engine::Random::range(0.0f, total);
    SystemHelper::shuffle(m_datas);
    if (m_datas.empty()) return 0;

    // No weight above 0 (a sum of positive floats is never 0): every entry is equally likely.
    // The first entry after the shuffle would not be for a new selector: one shuffle that swaps
    // each position with any position favours some orders.
    if (!(total > 0.0f)) {
        const int32_t index = engine::Random::range(0, static_cast<int32_t>(m_datas.size()));
        return m_datas[static_cast<size_t>(index)].id;
    }

    float running = 0.0f;
    float previous = -1.0f;
    int32_t lastPositiveId = 0;
    for (const Data& d : m_datas) {
        if (!(d.probability > 0.0f)) continue;
        running += d.probability;
        if (previous < r && r <= running) return d.id;
        previous = running;
        lastPositiveId = d.id;
    }
    // The running sum (added in the shuffled order) can round to just below a draw equal to
    // the total (added in the order before): the draw then belongs to the last share.
    return lastPositiveId;
}

engine::Vector3 ProbabilityHelper::getRand(const engine::Vector3& a, const engine::Vector3& b) {
    const float x = engine::Random::range(a.x, b.x);
    const float y = engine::Random::range(a.y, b.y);
    const float z = engine::Random::range(a.z, b.z);
    return {x, y, z};
}

int32_t ProbabilityHelper::getRandIndex(int32_t exceptIndex, int32_t totalCount) {
    if (totalCount < 2) return 0;
    const int32_t d = engine::Random::range(0, totalCount);
    if (d != exceptIndex) return d;
    if (exceptIndex == 0) return engine::Random::range(1, totalCount);
    if (exceptIndex == totalCount - 1 || exceptIndex < totalCount / 2) return engine::Random::range(0, exceptIndex);
    return engine::Random::range(exceptIndex + 1, totalCount);
}

int32_t ProbabilityHelper::selectNormalDistributionValue(const std::vector<int32_t>& values, float sigma, float mu) {
    if (Logx::isActive()) {
        Logx::trace(">>>>>>>>>>>>> selectNormalDistributionValue {0}", SystemHelper::listToString(values));
    }
    if (values.empty()) return 0;
    Selector selector;
    for (size_t i = 0; i < values.size(); ++i) {
        const auto x = static_cast<int32_t>(i);
        const float p = MathHelper::getNormalDistribution(sigma, static_cast<float>(x), mu);
        Logx::trace("Normal Distribution, sigma {0}, mu {1}, x {2}, p {3}", sigma, mu, x, p);
        selector.add(x, p);
    }
    return values[static_cast<size_t>(selector.selectId())];
}

int32_t ProbabilityHelper::selectNormalDistributionValue(int32_t firstValue, int32_t lastValue, float sigma, float mu) {
    std::vector<int32_t> values;
    for (int64_t v = firstValue; v <= lastValue; ++v) values.push_back(static_cast<int32_t>(v));
    return selectNormalDistributionValue(values, sigma, mu);
}

}  // namespace KorvaneHelper
