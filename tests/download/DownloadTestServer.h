#pragma once
// A lyrics service for the tests: answers each request by its path and query through a function
// of the test, and keeps the request targets in arrival order.
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "tests/stream/ScriptServer.h"

namespace tl::test {

struct Answer {
    std::string status = "HTTP/1.0 200 OK";
    std::string body;
    std::string contentType = "text/plain";
};

class LyricsServer {
public:
    using Route = std::function<Answer(const std::string& target)>;
    explicit LyricsServer(Route route)
        : route_(std::move(route)), server_([this](ServerConn& c) { Serve(c); }) {}

    std::string Url(const std::string& path) const { return server_.Url(path); }
    std::u16string Url16(const std::string& path) const {
        const std::string u = Url(path);
        return std::u16string(u.begin(), u.end());
    }
    std::vector<std::string> Targets() const {
        std::lock_guard<std::mutex> g(m_);
        return targets_;
    }
    // The request heads as they came (headers included).
    std::vector<std::string> Requests() const { return server_.Requests(); }

private:
    void Serve(ServerConn& c) {
        const std::string& req = c.Request();
        const size_t sp1 = req.find(' ');
        const size_t sp2 = req.find(' ', sp1 + 1);
        const std::string target = req.substr(sp1 + 1, sp2 - sp1 - 1);
        {
            std::lock_guard<std::mutex> g(m_);
            targets_.push_back(target);
        }
        const Answer a = route_(target);
        c.Send(Head(a.status, {"Content-Type: " + a.contentType}) + a.body);
    }

    Route route_;
    mutable std::mutex m_;
    std::vector<std::string> targets_;
    ScriptServer server_;   // last: its threads stop before the rest goes
};

inline std::u16string U16(std::string_view s) { return std::u16string(s.begin(), s.end()); }

}  // namespace tl::test
