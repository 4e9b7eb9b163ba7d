#pragma once
// The program's growable list of records. It owns its records (freed on removal and clearing)
// and keeps the behaviour callers rely on: reads and swaps out of range are harmless (null /
// no-op), removal out of range gives null, reverse swaps the halves in place, and sort is
// a quicksort (not stable: equal records may change order) with a caller parameter passed to
// every comparison.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace tl {

template <class T>
class PointerList {
public:
    int32_t Count() const { return static_cast<int32_t>(items_.size()); }
    bool Empty() const { return items_.empty(); }

    T* Get(int32_t i) const { return InRange(i) ? items_[static_cast<size_t>(i)].get() : nullptr; }

    int32_t Append(std::unique_ptr<T> p) {
        items_.push_back(std::move(p));
        return Count() - 1;
    }

    // The removed record, or null when i is out of range.
    std::unique_ptr<T> RemoveAt(int32_t i) {
        if (!InRange(i)) return nullptr;
        std::unique_ptr<T> p = std::move(items_[static_cast<size_t>(i)]);
        items_.erase(items_.begin() + i);
        if (items_.empty()) items_.shrink_to_fit();
        return p;
    }

    void Swap(int32_t i, int32_t j) {
        if (InRange(i) && InRange(j)) std::swap(items_[static_cast<size_t>(i)], items_[static_cast<size_t>(j)]);
    }

    void Clear() {
        items_.clear();
        items_.shrink_to_fit();
    }

    void Reverse() { std::reverse(items_.begin(), items_.end()); }

    // compare(a, b, parameter) returns <0, 0 or >0 like the C library's qsort callbacks.
    template <class Compare, class Param>
    void Sort(Compare compare, const Param& parameter) {
        std::sort(items_.begin(), items_.end(), [&](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
            return compare(*a, *b, parameter) < 0;
        });
    }

private:
    bool InRange(int32_t i) const { return i >= 0 && i < Count(); }
    std::vector<std::unique_ptr<T>> items_;
};

}  // namespace tl
