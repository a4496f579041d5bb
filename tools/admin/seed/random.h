#pragma once
// The generator's random numbers: xoshiro256** seeded through SplitMix64. A stream is named by
// (seed, stream, index), so any row of any table can be made again on its own — the same seed
// gives the same clinic whatever the order or the thread in which its rows are written.
#include <QList>
#include <QtGlobal>

#include <array>
#include <cstdint>

namespace quelvara::seed {

class Random {
public:
    Random(std::uint64_t seed, std::uint64_t stream, std::uint64_t index = 0)
    {
        std::uint64_t x = seed ^ (stream * 0x9E3779B97F4A7C15ull) ^ (index * 0xD1B54A32D192ED03ull);
        for (auto &word : m_state)
            word = splitMix(x);
    }

    std::uint64_t next()
    {
        const std::uint64_t result = rotl(m_state[1] * 5, 7) * 9;
        const std::uint64_t t = m_state[1] << 17;
        m_state[2] ^= m_state[0];
        m_state[3] ^= m_state[1];
        m_state[1] ^= m_state[2];
        m_state[0] ^= m_state[3];
        m_state[2] ^= t;
        m_state[3] = rotl(m_state[3], 45);
        return result;
    }

    // 0 .. n-1 (n > 0).
    qint64 below(qint64 n) { return n <= 1 ? 0 : qint64((unsigned __int128)next() * std::uint64_t(n) >> 64); }
    // lo .. hi, both included.
    qint64 between(qint64 lo, qint64 hi) { return lo + below(hi - lo + 1); }
    // [0, 1)
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double p) { return unit() < p; }

    template <typename T>
    const T &pick(const QList<T> &list)
    {
        return list[below(list.size())];
    }
    template <typename T, std::size_t N>
    const T &pick(const T (&array)[N])
    {
        return array[below(N)];
    }

    // Index into weights (non-negative, not all zero) with probability proportional to each.
    int weighted(std::initializer_list<double> weights)
    {
        double total = 0;
        for (double w : weights)
            total += w;
        double r = unit() * total;
        int i = 0;
        for (double w : weights) {
            if (r < w)
                return i;
            r -= w;
            ++i;
        }
        return i - 1;
    }

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    static std::uint64_t splitMix(std::uint64_t &x)
    {
        std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    std::array<std::uint64_t, 4> m_state{};
};

// Stream numbers: one per kind of generated thing.
enum Stream : std::uint64_t {
    StreamStaff = 1,
    StreamPlans,
    StreamPatient,
    StreamPatientPlans,
    StreamAgenda,
    StreamTreatment,
    StreamInstalment,
    StreamCashBook,
    StreamLog,
    StreamReceivable,
    StreamSupplier,
    StreamStock,
    StreamBudget,
    StreamBlocked,
    StreamClinic,
};

} // namespace quelvara::seed
