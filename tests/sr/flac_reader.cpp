/*
 * Decodes a whole FLAC byte string in memory with libFLAC's stream decoder. Its callbacks share
 * one Reading record through the client-data pointer. on_read hands out bytes from the front of
 * the view, and on_metadata copies STREAMINFO fields, sums padding and notes a seek table.
 * on_write appends the first channel's samples, and on_error marks the stream as failed.
 * decode_flac turns a decode failure, a reported error or an MD5 mismatch into std::runtime_error.
 */
#include "flac_reader.hpp"

#include <FLAC/stream_decoder.h>
#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace sr_testkit {
namespace {

struct DecoderDeleter {
    void operator()(FLAC__StreamDecoder* d) const { FLAC__stream_decoder_delete(d); }
};

// The bytes not yet given to the decoder, the result being filled, and whether libFLAC reported an
// error.
struct Reading {
    std::string_view bytes;
    DecodedFlac out;
    bool failed = false;
};

FLAC__StreamDecoderReadStatus on_read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* size,
                                      void* data) {
    auto& r = *static_cast<Reading*>(data);
    // An empty view means every byte has been handed out, so the decoder is told the stream ended.
    if (r.bytes.empty()) {
        *size = 0;
        return FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM;
    }
    *size = std::min(*size, r.bytes.size());
    std::memcpy(buffer, r.bytes.data(), *size);
    r.bytes.remove_prefix(*size);
    return FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderWriteStatus on_write(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                        const FLAC__int32* const channels[], void* data) {
    auto& out = static_cast<Reading*>(data)->out;
    for (unsigned i = 0; i < frame->header.blocksize; ++i)
        out.samples.push_back(static_cast<std::int16_t>(channels[0][i]));
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void on_metadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* block, void* data) {
    auto& out = static_cast<Reading*>(data)->out;
    if (block->type == FLAC__METADATA_TYPE_STREAMINFO) {
        const auto& info = block->data.stream_info;
        out.sample_rate = info.sample_rate;
        out.channels = info.channels;
        out.bits_per_sample = info.bits_per_sample;
        out.total_samples = info.total_samples;
        out.max_blocksize = info.max_blocksize;
        // md5_set is true when any byte of the signature is nonzero.
        out.md5_set = std::any_of(std::begin(info.md5sum), std::end(info.md5sum),
                                  [](FLAC__byte b) { return b != 0; });
    } else if (block->type == FLAC__METADATA_TYPE_PADDING) {
        // Lengths add up, so several PADDING blocks give their total.
        out.padding_bytes += block->length;
    } else if (block->type == FLAC__METADATA_TYPE_SEEKTABLE) {
        out.has_seektable = true;
    }
}

void on_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void* data) {
    static_cast<Reading*>(data)->failed = true;
}

} // namespace

DecodedFlac decode_flac(std::string_view bytes) {
    Reading reading{bytes, {}, false};
    const std::unique_ptr<FLAC__StreamDecoder, DecoderDeleter> decoder(FLAC__stream_decoder_new());
    FLAC__StreamDecoder* d = decoder.get();
    FLAC__stream_decoder_set_md5_checking(d, true);
    // Without respond_all only STREAMINFO would reach on_metadata, so padding and seek tables
    // would go unseen.
    FLAC__stream_decoder_set_metadata_respond_all(d);
    if (FLAC__stream_decoder_init_stream(d, on_read, nullptr, nullptr, nullptr, nullptr, on_write,
                                         on_metadata, on_error,
                                         &reading) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
        throw std::runtime_error("FLAC decoder cannot start");
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(d);
    // finish reports the MD5 result. Its value is kept here, before the decoder is destroyed.
    const bool signature_matches = FLAC__stream_decoder_finish(d);
    // A failed decode is reported ahead of a signature mismatch.
    if (!decoded || reading.failed) throw std::runtime_error("not a valid FLAC stream");
    if (!signature_matches) throw std::runtime_error("FLAC samples do not match their MD5");
    return std::move(reading.out);
}

} // namespace sr_testkit
