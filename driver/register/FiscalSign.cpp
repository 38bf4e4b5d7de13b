#include "FiscalSign.h"

namespace {

constexpr uint64_t kHalf = 100000;  // each half of the ten digits

uint64_t Mixed(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    return x ^ (x >> 33);
}

uint64_t TextHash(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ULL;
    for (char c : text) hash = (hash ^ static_cast<uint8_t>(c)) * 0x100000001b3ULL;
    return hash;
}

}  // namespace

std::string FiscalSign(std::string_view storageNumber, int32_t document, int64_t total) {
    // Four values per document number, the total choosing one: every 32-bit
    // number fits below 10^10, and the storage's own permutation of those ten
    // digits (a Feistel network on their halves) keeps them apart.
    uint64_t value = static_cast<uint64_t>(static_cast<uint32_t>(document)) * 4 +
                     (Mixed(static_cast<uint64_t>(total)) & 3);
    uint64_t key = TextHash(storageNumber);
    uint64_t left = value / kHalf, right = value % kHalf;
    for (uint64_t round = 0; round < 4; ++round) {
        uint64_t next = (left + Mixed(key ^ (round << 56) ^ right) % kHalf) % kHalf;
        left = right;
        right = next;
    }
    std::string digits = std::to_string(left * kHalf + right);
    return std::string(10 - digits.size(), '0') + digits;
}
