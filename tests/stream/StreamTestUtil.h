#pragma once
// What the stream client tests share: a sink that keeps the titles the client posts (copied as
// they are posted, as the player's event queue does) and reading a stream to its end.
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/MessageSink.h"
#include "stream/StreamClient.h"

namespace tl::test {

class TitleSink : public MessageSink {
public:
    void Post(uint32_t id, uintptr_t wParam, intptr_t) override {
        if (id != StreamClient::kTitleMessage || wParam == 0) return;
        const auto* text = reinterpret_cast<const char16_t*>(wParam);
        size_t n = 0;
        while (n < StreamClient::kTitleChars - 1 && text[n]) ++n;
        {
            std::lock_guard<std::mutex> g(m_);
            titles_.emplace_back(text, n);
        }
        cv_.notify_all();
    }
    void RemovePending(uint32_t) override {}
    std::vector<std::u16string> Titles() const {
        std::lock_guard<std::mutex> g(m_);
        return titles_;
    }
    bool WaitTitles(size_t n, std::chrono::milliseconds most = std::chrono::seconds(10)) {
        std::unique_lock<std::mutex> lk(m_);
        return cv_.wait_for(lk, most, [&] { return titles_.size() >= n; });
    }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    std::vector<std::u16string> titles_;
};

// Everything the client delivers until its stream ends (at most max bytes).
inline std::string ReadAll(StreamClient& c, size_t max = 64u << 20) {
    std::string out;
    uint8_t buf[4096];
    while (out.size() < max) {
        size_t got = 0;
        const bool ok = c.Read(buf, sizeof buf, got);
        out.append(reinterpret_cast<const char*>(buf), got);
        if (!ok) break;
    }
    return out;
}

inline std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

}  // namespace tl::test
