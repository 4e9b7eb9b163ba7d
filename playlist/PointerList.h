#pragma once
// The program's growable list of records. Unlike the handheld's list of bare pointers it owns its
// records (freed on removal and clearing), but keeps the behaviour callers rely on: reads and
// writes out of range are harmless (null / no-op), reverse swaps the halves in place, and sort is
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

    // Replaces record i (the old one is freed); nothing happens when i is out of range.
    void Set(int32_t i, std::unique_ptr<T> p) {
        if (InRange(i)) items_[static_cast<size_t>(i)] = std::move(p);
    }

    int32_t Append(std::unique_ptr<T> p) {
        items_.push_back(std::move(p));
        return Count() - 1;
    }

    // Inserts before position i (clamped to 0..Count); returns the index it landed at.
    int32_t Insert(std::unique_ptr<T> p, int32_t i) {
        i = std::clamp<int32_t>(i, 0, Count());
        items_.insert(items_.begin() + i, std::move(p));
        return i;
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
