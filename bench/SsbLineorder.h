#pragma once

// The fact table of the Star Schema Benchmark (lineorder) as the records of one storage keyed by
// Customer, Part, Supplier and Day, with the Doubles Revenue, SupplyCost, Quantity and Discount.
//
// The shape follows the benchmark's generator: 1,500,000 × SF orders, each of 1 to 7 lines (about
// 6,000,000 lines at SF 1); an order has one customer (of 30,000 × SF) and one order date (a day
// of 1992-01-01 to 1998-12-31, written as its day number, days since 1899-12-30); each line a part
// (of 200,000 × (1 + floor(log2 SF)) from SF 1 up, 200,000 below), one of the part's four
// suppliers (of 2,000 × SF), a quantity of 1 to 50 and a discount of 0 to 10. The lines come in
// order-key order, as the benchmark's table is stored, which is random in the storage's key.
//
// Values are whole numbers small enough that every sum over the table is exact in a Double, so
// the storage's sums can be compared with the generator's for equality: revenue is price ×
// quantity × (100 - discount), in hundredths of a cent. With cents, Revenue and SupplyCost are
// money amounts of two decimals instead (the whole numbers divided by 100, as 1234.56 reads): off
// every binary grid, so their sums round and depend on the order of the additions. The same seed
// gives the same table.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace molvex::bench {

class TSsbLineorder {
public:
    static constexpr int32_t kFirstDay = 33604;  // 1992-01-01
    static constexpr int32_t kDays = 2557;       // to 1998-12-31
    static constexpr int kLevels = 4;
    static constexpr int kDoubles = 4;
    using TKey = std::array<int32_t, kLevels>;

    TSsbLineorder(double scaleFactor, uint64_t seed, bool cents = false) : FCents(cents) {
        FCustomers = std::max<int32_t>(1, static_cast<int32_t>(30000 * scaleFactor));
        FSuppliers = std::max<int32_t>(4, static_cast<int32_t>(2000 * scaleFactor));
        FParts = scaleFactor < 1 ? 200000 : 200000 * (1 + static_cast<int32_t>(std::floor(std::log2(scaleFactor))));
        const int64_t orders = static_cast<int64_t>(1500000 * scaleFactor);
        std::mt19937_64 random(seed);
        const auto uniform = [&random](int32_t count) { return static_cast<int32_t>(random() % uint64_t(count)); };
        FItems.reserve(static_cast<size_t>(orders) * 4 * kLevels);
        FValues.reserve(static_cast<size_t>(orders) * 4 * kDoubles);
        for (int64_t order = 0; order < orders; ++order) {
            const int32_t customer = 1 + uniform(FCustomers);
            const int32_t day = kFirstDay + uniform(kDays);
            const int32_t lines = 1 + uniform(7);
            for (int32_t line = 0; line < lines; ++line) {
                const int32_t part = 1 + uniform(FParts);
                const int32_t supplier = 1 + (part + uniform(4) * (FSuppliers / 4)) % FSuppliers;
                const double quantity = 1 + uniform(50);
                const double discount = uniform(11);
                const double price = 90000 + (part / 10) % 20001 + 100 * (part % 1000);
                FItems.insert(FItems.end(), {customer, part, supplier, day});
                const double revenue = price * quantity * (100 - discount);
                const double cost = std::floor(price * 6 / 10) * quantity;
                FValues.insert(FValues.end(),
                               {cents ? revenue / 100 : revenue, cents ? cost / 100 : cost, quantity, discount});
            }
        }
    }

    bool Cents() const { return FCents; }
    int32_t Customers() const { return FCustomers; }
    int32_t Parts() const { return FParts; }
    int32_t Suppliers() const { return FSuppliers; }
    size_t Lines() const { return FItems.size() / kLevels; }
    const int32_t* Items(size_t line) const { return &FItems[line * kLevels]; }
    const double* Values(size_t line) const { return &FValues[line * kDoubles]; }

    // What a storage that sums Revenue and Quantity, keeps the last SupplyCost and the largest
    // Discount of each key must hold: its records, and the sums of its four columns, each key's
    // records added first and the keys in key order, as a walk of the storage adds them.
    struct TExpected {
        size_t Records = 0;
        std::array<double, kDoubles> Sums{};
        size_t RepeatedKeys = 0;
    };
    TExpected Expected() const {
        std::vector<uint32_t> lines(Lines());
        for (uint32_t line = 0; line < lines.size(); ++line) lines[line] = line;
        // Stable, so that the lines of one key stay in their order of writing.
        std::stable_sort(lines.begin(), lines.end(), [this](uint32_t a, uint32_t b) { return Key(a) < Key(b); });
        TExpected expected;
        for (size_t first = 0; first < lines.size();) {
            size_t end = first + 1;
            while (end < lines.size() && Key(lines[end]) == Key(lines[first])) ++end;
            ++expected.Records;
            if (end - first > 1) ++expected.RepeatedKeys;
            double maxDiscount = Values(lines[first])[3];
            double revenue = 0, quantity = 0;
            for (size_t i = first; i < end; ++i) {
                revenue += Values(lines[i])[0];
                quantity += Values(lines[i])[2];
                maxDiscount = std::max(maxDiscount, Values(lines[i])[3]);
            }
            expected.Sums[0] += revenue;
            expected.Sums[2] += quantity;
            expected.Sums[1] += Values(lines[end - 1])[1];
            expected.Sums[3] += maxDiscount;
            first = end;
        }
        return expected;
    }

private:
    TKey Key(uint32_t line) const {
        const int32_t* items = Items(line);
        return {items[0], items[1], items[2], items[3]};
    }

    bool FCents = false;
    int32_t FCustomers = 0;
    int32_t FParts = 0;
    int32_t FSuppliers = 0;
    std::vector<int32_t> FItems;
    std::vector<double> FValues;
};

}  // namespace molvex::bench
