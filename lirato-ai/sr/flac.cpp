/*
 * Encodes 16-bit mono samples into a FLAC stream held wholly in a string. libFLAC writes through
 * on_write into a Sink, and at finish seeks back through on_seek to rewrite the STREAMINFO header,
 * so the sink must allow earlier bytes to be overwritten. encode_flac builds the metadata blocks
 * and the encoder, starts the stream with the three callbacks, feeds the samples in blocks widened
 * to 32 bits, and finishes. Every libFLAC failure becomes a std::runtime_error carrying the
 * encoder's state text.
 */
#include "sr/flac.hpp"

#include <FLAC/metadata.h>
#include <FLAC/stream_encoder.h>
#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

namespace sr {
namespace {

// The deleters let unique_ptr free the libFLAC objects on every exit path, including the throws
// below.
struct EncoderDeleter {
    void operator()(FLAC__StreamEncoder* e) const { FLAC__stream_encoder_delete(e); }
};
struct MetadataDeleter {
    void operator()(FLAC__StreamMetadata* m) const { FLAC__metadata_object_delete(m); }
};
using Encoder = std::unique_ptr<FLAC__StreamEncoder, EncoderDeleter>;
using Metadata = std::unique_ptr<FLAC__StreamMetadata, MetadataDeleter>;

// The same padding as the flac program leaves, so the stream matches what it would send.
constexpr unsigned PADDING_BYTES = 8192;
// The most samples widened per encoder call; this bounds the stack array in feed.
constexpr std::size_t BLOCK = 4096;

// Bytes written at a position that the encoder may move back, to fill in STREAMINFO at the end.
struct Sink {
    std::string bytes;
    // Where the next write lands. It is below bytes.size() after a seek back, and never above it.
    std::size_t position = 0;
};

FLAC__StreamEncoderWriteStatus on_write(const FLAC__StreamEncoder*, const FLAC__byte buffer[],
                                        size_t size, uint32_t, uint32_t, void* data) {
    auto& sink = *static_cast<Sink*>(data);
    const char* from = reinterpret_cast<const char*>(buffer);
    // Writes over the bytes from `position` onward and appends whatever runs past the end. With
    // 100 bytes held, position 4 and size 34, 34 bytes are replaced and the length stays 100. At
    // position 90 with size 34, 10 bytes are replaced and 24 appended, giving 124.
    const std::size_t overlap = std::min(size, sink.bytes.size() - sink.position);
    sink.bytes.replace(sink.position, overlap, from, size);
    sink.position += size;
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

FLAC__StreamEncoderSeekStatus on_seek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data) {
    auto& sink = *static_cast<Sink*>(data);
    // A seek past the end is refused, which keeps position <= bytes.size() so the subtraction in
    // on_write cannot wrap.
    if (offset > sink.bytes.size()) return FLAC__STREAM_ENCODER_SEEK_STATUS_ERROR;
    sink.position = static_cast<std::size_t>(offset);
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus on_tell(const FLAC__StreamEncoder*, FLAC__uint64* offset,
                                      void* data) {
    *offset = static_cast<const Sink*>(data)->position;
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

Metadata make_metadata(FLAC__MetadataType type) {
    Metadata block(FLAC__metadata_object_new(type));
    if (!block) throw std::runtime_error("FLAC: out of memory");
    return block;
}

[[noreturn]] void fail(const FLAC__StreamEncoder* encoder) {
    throw std::runtime_error(std::string("FLAC encoder: ") +
                             FLAC__stream_encoder_get_resolved_state_string(encoder));
}

// Every setter must run before init_stream, and any false return stops the chain. Level 8 is
// libFLAC's strongest preset. The sample estimate lets STREAMINFO carry the length from the start.
Encoder make_encoder(std::size_t sample_count, int sample_rate) {
    Encoder encoder(FLAC__stream_encoder_new());
    if (!encoder) throw std::runtime_error("FLAC: out of memory");
    FLAC__StreamEncoder* e = encoder.get();
    const bool set = FLAC__stream_encoder_set_channels(e, 1) &&
                     FLAC__stream_encoder_set_bits_per_sample(e, 16) &&
                     FLAC__stream_encoder_set_sample_rate(e, static_cast<uint32_t>(sample_rate)) &&
                     FLAC__stream_encoder_set_compression_level(e, 8) &&
                     FLAC__stream_encoder_set_total_samples_estimate(e, sample_count);
    if (!set) fail(e);
    return encoder;
}

void feed(FLAC__StreamEncoder* encoder, std::span<const std::int16_t> samples) {
    // libFLAC takes 32-bit samples, so each block is copied and widened before it is passed on;
    // 10000 samples go as 4096, 4096 and 1808.
    std::array<FLAC__int32, BLOCK> wide{};
    while (!samples.empty()) {
        const std::size_t n = std::min(samples.size(), BLOCK);
        std::copy_n(samples.begin(), n, wide.begin());
        if (!FLAC__stream_encoder_process_interleaved(encoder, wide.data(),
                                                      static_cast<uint32_t>(n)))
            fail(encoder);
        samples = samples.subspan(n);
    }
}

} // namespace

std::string encode_flac(std::span<const std::int16_t> samples, int sample_rate) {
    if (sample_rate <= 0)
        throw std::runtime_error("FLAC encoder: the sample rate must be positive");
    // The sink and the metadata outlive the encoder, which may still write when it is deleted.
    Sink sink;
    // These blocks follow STREAMINFO in this order. The encoder keeps only the pointers, so both
    // blocks must live until finish.
    const Metadata comment = make_metadata(FLAC__METADATA_TYPE_VORBIS_COMMENT);
    const Metadata padding = make_metadata(FLAC__METADATA_TYPE_PADDING);
    padding->length = PADDING_BYTES;
    std::array<FLAC__StreamMetadata*, 2> blocks{comment.get(), padding.get()};

    const Encoder encoder = make_encoder(samples.size(), sample_rate);
    FLAC__StreamEncoder* e = encoder.get();
    if (!FLAC__stream_encoder_set_metadata(e, blocks.data(), static_cast<uint32_t>(blocks.size())))
        fail(e);
    // No metadata callback is given: with seek and tell, libFLAC rewrites STREAMINFO in the sink
    // itself.
    if (const auto status =
            FLAC__stream_encoder_init_stream(e, on_write, on_seek, on_tell, nullptr, &sink);
        status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
        throw std::runtime_error(std::string("FLAC encoder: ") +
                                 FLAC__StreamEncoderInitStatusString[status]);
    feed(e, samples);
    // finish flushes the last block and seeks back to fill in STREAMINFO, MD5 included; a false
    // return is the only sign of a late failure.
    if (!FLAC__stream_encoder_finish(e)) fail(e);
    return std::move(sink.bytes);
}

} // namespace sr
