/*
 * Compresses and decompresses whole buffers by running zlib in a loop over one growing output
 * vector. Each pass offers the next slice of input and of free output, then advances both
 * positions by what zlib really used. Compression reports failure as an empty vector, which
 * differs from any success because even empty input yields a gzip header and trailer.
 * Decompression needs nullopt for that, since empty output is valid there.
 */
#include "engine/codec/Gzip.hpp"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstdint>

namespace eng {
namespace {

// 15-bit window plus 16: gzip wrapper only, no raw deflate or zlib header.
constexpr int GZIP_WINDOW_BITS = 31;
// avail_in and avail_out are unsigned int, so larger buffers go through in slices of at most this
// size.
constexpr size_t MAX_STEP = UINT_MAX;

} // namespace

std::vector<uint8_t> GzipCompress(std::span<const uint8_t> data) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, GZIP_WINDOW_BITS, 8, Z_DEFAULT_STRATEGY) !=
        Z_OK)
        return {};
    // The bound covers input up to MAX_STEP; for longer input the loop doubles the buffer when it
    // is full.
    std::vector<uint8_t> out(deflateBound(&stream, static_cast<uLong>(std::min(data.size(), MAX_STEP))) + 64);
    size_t inPos = 0;
    size_t outPos = 0;
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        if (outPos == out.size()) out.resize(out.size() * 2);
        const size_t inStep = std::min(data.size() - inPos, MAX_STEP);
        const size_t outStep = std::min(out.size() - outPos, MAX_STEP);
        stream.next_in = const_cast<Bytef*>(data.data() + inPos);
        stream.avail_in = static_cast<uInt>(inStep);
        stream.next_out = out.data() + outPos;
        stream.avail_out = static_cast<uInt>(outStep);
        // Z_FINISH is passed only when the slice reaches the end of the input, as it would
        // otherwise close the stream early. Empty input gets it on the first pass.
        status = deflate(&stream, inPos + inStep == data.size() ? Z_FINISH : Z_NO_FLUSH);
        inPos += inStep - stream.avail_in;
        outPos += outStep - stream.avail_out;
        // Z_BUF_ERROR is not fatal: it means no progress was possible with the room given, and a
        // full buffer is enlarged on the next pass.
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
            deflateEnd(&stream);
            return {};
        }
    }
    deflateEnd(&stream);
    out.resize(outPos);
    return out;
}

std::optional<std::vector<uint8_t>> GzipDecompress(std::span<const uint8_t> data, size_t maxOutput) {
    z_stream stream{};
    if (inflateInit2(&stream, GZIP_WINDOW_BITS) != Z_OK) return std::nullopt;
    // One byte of headroom tells "exactly at the limit" from "over it".
    const size_t capacity = maxOutput == SIZE_MAX ? maxOutput : maxOutput + 1;
    std::vector<uint8_t> out;
    size_t inPos = 0;
    size_t outPos = 0;
    int status = Z_OK;
    // With maxOutput 10 the buffer may reach 11 bytes. A 10-byte result ends at outPos 10 and
    // passes; an 11th byte makes outPos 11, which stops the loop and is rejected below.
    while (status != Z_STREAM_END && outPos <= maxOutput) {
        if (outPos == out.size()) {
            if (out.size() >= capacity) break;
            // Grow geometrically from a guess of the ratio, never past the limit.
            const size_t want = std::max<size_t>({out.size() * 2, data.size() * 4, 4096});
            out.resize(std::min(want, capacity));
        }
        const size_t inStep = std::min(data.size() - inPos, MAX_STEP);
        const size_t outStep = std::min(out.size() - outPos, MAX_STEP);
        stream.next_in = const_cast<Bytef*>(data.data() + inPos);
        stream.avail_in = static_cast<uInt>(inStep);
        stream.next_out = out.data() + outPos;
        stream.avail_out = static_cast<uInt>(outStep);
        status = inflate(&stream, Z_NO_FLUSH);
        const size_t consumed = inStep - stream.avail_in;
        const size_t produced = outStep - stream.avail_out;
        inPos += consumed;
        outPos += produced;
        if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) break;
        if (status != Z_STREAM_END && consumed == 0 && produced == 0)
            break; // truncated: no progress possible
    }
    inflateEnd(&stream);
    // One member exactly: anything after its trailer is rejected.
    if (status != Z_STREAM_END || inPos != data.size() || outPos > maxOutput) return std::nullopt;
    out.resize(outPos);
    return out;
}

} // namespace eng
