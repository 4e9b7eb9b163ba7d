#pragma once
// The decode pass writing into the room the engine's client hands out: shared by the MPEG file
// source and the stream source, which decode MPEG the same way.
#include <algorithm>
#include <cstdint>
#include <span>

#include "engine/DecoderClient.h"
#include "sources/mpeg/MpegDecodePass.h"

namespace tl {

class ClientPcmTarget final : public PcmTarget {
public:
    explicit ClientPcmTarget(DecoderClient& client) : client_(client) {}
    bool EnsureSpace(uint32_t minBytes) override {
        room_ = client_.GetSpace(minBytes);
        return !room_.empty();
    }
    uint8_t* WritePos() override { return room_.data(); }
    uint32_t BytesFree() const override { return static_cast<uint32_t>(room_.size()); }
    void Written(uint32_t bytes) override {
        bytes = std::min<uint32_t>(bytes, static_cast<uint32_t>(room_.size()));
        client_.Commit(bytes);
        room_ = room_.subspan(bytes);
    }
    bool StopRequested() const override { return client_.GetCommand() == DecoderCommand::kStop; }

private:
    DecoderClient& client_;
    std::span<uint8_t> room_;
};

}  // namespace tl
