/*
 * Hashes a byte string into 32 bits: the bytes are taken in blocks of 12, each read as three
 * little-endian words added into a, b and c and stirred by Mix. The last 1 to 12 bytes go through
 * Final, and c is the result. Word reads the bytes one by one, so byte order and alignment do not
 * change the result.
 */
#include "pdf/Lookup3.h"

namespace {

constexpr std::uint32_t Rot(std::uint32_t X, int K)
{
    return (X << K) | (X >> (32 - K));
}

void Mix(std::uint32_t& A, std::uint32_t& B, std::uint32_t& C)
{
    A -= C; A ^= Rot(C, 4);  C += B;
    B -= A; B ^= Rot(A, 6);  A += C;
    C -= B; C ^= Rot(B, 8);  B += A;
    A -= C; A ^= Rot(C, 16); C += B;
    B -= A; B ^= Rot(A, 19); A += C;
    C -= B; C ^= Rot(B, 4);  B += A;
}

void Final(std::uint32_t& A, std::uint32_t& B, std::uint32_t& C)
{
    C ^= B; C -= Rot(B, 14);
    A ^= C; A -= Rot(C, 11);
    B ^= A; B -= Rot(A, 25);
    C ^= B; C -= Rot(B, 16);
    A ^= C; A -= Rot(C, 4);
    B ^= A; B -= Rot(A, 14);
    C ^= B; C -= Rot(B, 24);
}

// Bytes Offset.. of K as a little-endian word, Count bytes at most.
std::uint32_t Word(const unsigned char* K, std::size_t Count)
{
    std::uint32_t w = 0;
    for (std::size_t i = 0; i < Count && i < 4; ++i)
        w |= static_cast<std::uint32_t>(K[i]) << (8 * i);
    return w;
}

} // namespace

std::uint32_t HashLittle(std::string_view Data, std::uint32_t InitVal)
{
    std::uint32_t a, b, c;
    // Seeding with the length makes inputs that differ only by trailing zero bytes hash
    // differently.
    a = b = c = 0xDEADBEEFu + static_cast<std::uint32_t>(Data.size()) + InitVal;
    const unsigned char* k = reinterpret_cast<const unsigned char*>(Data.data());
    std::size_t length = Data.size();
    // Strictly greater than 12: a last block of exactly 12 bytes is left for Final, so 24 bytes
    // take one Mix and one Final.
    while (length > 12) {
        a += Word(k, 4);
        b += Word(k + 4, 4);
        c += Word(k + 8, 4);
        Mix(a, b, c);
        length -= 12;
        k += 12;
    }
    // The last block of 1 to 12 bytes; an empty tail needs no final mix.
    if (length == 0)
        return c;
    a += Word(k, length);
    if (length > 4)
        b += Word(k + 4, length - 4);
    if (length > 8)
        c += Word(k + 8, length - 8);
    Final(a, b, c);
    return c;
}
