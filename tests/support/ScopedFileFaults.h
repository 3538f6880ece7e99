// ScopedFileFaults.h: injects failures into the platform's file layer and
// records the reads and writes it sees, for as long as the object lives.
#pragma once

#include "platform/Files.h"

#include <cstdint>
#include <functional>
#include <vector>

class ScopedFileFaults {
public:
    struct Call {
        platform::FileOperation operation;
        uint32_t requested;
    };
    // Decides the fault of one call; return true to inject `fault`.
    using Rule = std::function<bool(platform::FileOperation, uint32_t requested, int callIndex,
                                    platform::FileFault& fault)>;

    explicit ScopedFileFaults(Rule rule = {}) : m_rule(std::move(rule))
    {
        platform::SetFileFaultHook(&Hook, this);
    }
    ~ScopedFileFaults() { platform::SetFileFaultHook(nullptr, nullptr); }
    ScopedFileFaults(const ScopedFileFaults&) = delete;
    ScopedFileFaults& operator=(const ScopedFileFaults&) = delete;

    // A card that takes no write of more than `fits` bytes: full
    // (platform::kErrorDiskFull) or read-only (platform::kErrorWriteProtect).
    static Rule RefusedWrites(platform::SystemError error, uint32_t fits = 0)
    {
        return [error, fits](platform::FileOperation operation, uint32_t requested, int, platform::FileFault& fault) {
            if (operation != platform::FileOperation::Write || requested <= fits) return false;
            fault.error = error;
            return true;
        };
    }

    void SetRule(Rule rule) { m_rule = std::move(rule); }
    const std::vector<Call>& Calls() const { return m_calls; }
    // Byte counts of the calls of one kind, in order.
    std::vector<uint32_t> Requests(platform::FileOperation operation) const
    {
        std::vector<uint32_t> sizes;
        for (const Call& call : m_calls)
            if (call.operation == operation) sizes.push_back(call.requested);
        return sizes;
    }
    void Forget() { m_calls.clear(); }

private:
    static bool Hook(void* context, platform::FileOperation operation, platform::FileHandle,
                     uint32_t requested, platform::FileFault& fault)
    {
        auto* self = static_cast<ScopedFileFaults*>(context);
        const int index = static_cast<int>(self->m_calls.size());
        self->m_calls.push_back({operation, requested});
        return self->m_rule && self->m_rule(operation, requested, index, fault);
    }

    Rule m_rule;
    std::vector<Call> m_calls;
};
