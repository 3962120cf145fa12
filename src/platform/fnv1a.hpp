#pragma once
#include <cstddef>
#include <cstdint>

namespace sc {

// 64-bit FNV-1a: the checksum of run files and the fingerprint of the physics state. Both
// are stored or compared across runs, so this must never change.
inline constexpr uint64_t kFnvOffset = 14695981039346656037ull;

inline uint64_t fnv1a(const void* data, size_t size, uint64_t h = kFnvOffset) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
    return h;
}

}  // namespace sc
