/*
 * Checks a FLAC file by comparing its decoded audio with the MD5 signature stored in its
 * STREAMINFO header. flacStreamIsComplete reads the header bytes itself, skipping a leading ID3v2
 * tag, and returns early when the header is unreadable or the signature is all zeros. Otherwise it
 * decodes the file with JUCE's FLAC reader, and SignedSampleBytes repacks the decoded samples as a
 * read-only InputStream in the byte layout the signature covers, so juce::MD5 can hash the whole
 * file in one pass while only one block of samples is held at a time.
 */
#include "tools/render/FlacIntegrity.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_cryptography/juce_cryptography.h>

#include <cstring>
#include <optional>
#include <vector>

namespace ostrevane::orvenna::render
{
namespace
{
/** The MD5 signature and sample width from a FLAC file's STREAMINFO block. */
struct StreamSignature
{
    juce::MemoryBlock md5;
    int bitsPerSample = 0;
};

/** Skips an ID3v2 tag in front of the stream, which libFLAC's decoder skips as well. */
void skipId3Tag (juce::InputStream& in)
{
    // Reads the ten-byte ID3v2 header; without the "ID3" mark the stream is rewound to the start.
    juce::uint8 header[10] {};
    if (in.read (header, 10) == 10 && std::memcmp (header, "ID3", 3) == 0)
    {
        // The tag's size counts the bytes after its header, 7 bits to a byte.
        const auto size = (header[6] << 21) | (header[7] << 14) | (header[8] << 7) | header[9];
        in.setPosition (10 + size);
        return;
    }
    in.setPosition (0);
}

std::optional<StreamSignature> readSignature (juce::InputStream& in)
{
    skipId3Tag (in);

    // "fLaC", then the STREAMINFO block: its 4-byte block header and 34 bytes.
    juce::uint8 head[42] {};
    // 42 bytes are the "fLaC" marker, the 4-byte metadata block header and the 34-byte STREAMINFO
    // body; the low 7 bits of the block header's first byte must be 0, the STREAMINFO type, which
    // has to come first.
    if (in.read (head, 42) != 42 || std::memcmp (head, "fLaC", 4) != 0 || (head[4] & 0x7f) != 0)
        return std::nullopt;

    const auto* info = head + 8;
    StreamSignature signature;
    // Bits per sample is stored minus one in 5 bits: the lowest bit of byte 12 and the high nibble
    // of byte 13, so 16-bit audio is stored as 15.
    signature.bitsPerSample = (((info[12] & 0x01) << 4) | (info[13] >> 4)) + 1;
    // The 16-byte MD5 fills the last bytes of STREAMINFO, from byte 18 to byte 33.
    signature.md5 = juce::MemoryBlock (info + 18, 16);
    return signature;
}

// An all-zero signature means the encoder did not compute one.
bool isUnset (const juce::MemoryBlock& md5)
{
    for (size_t i = 0; i < md5.getSize(); ++i)
        if (md5[i] != 0)
            return false;
    return true;
}

/** The decoded samples as the FLAC signature covers them: interleaved, each a little-endian
    signed integer of as many whole bytes as the sample width needs. */
class SignedSampleBytes : public juce::InputStream
{
public:
    // Widths round up to whole bytes (16 bits give 2, 20 or 24 bits give 3), and shift turns
    // JUCE's left-aligned 32-bit values back into the stored width.
    SignedSampleBytes (juce::AudioFormatReader& readerToUse, int bitsPerSample)
        : reader (readerToUse),
          channels (static_cast<int> (reader.numChannels)),
          bytesPerSample ((bitsPerSample + 7) / 8),
          shift (32 - bitsPerSample),
          samples (static_cast<size_t> (channels), std::vector<int> (blockLength))
    {
        for (auto& channel : samples)
            channelPointers.push_back (channel.data());
    }

    // The byte count the hash will cover, e.g. one second of 16-bit stereo at 44100 Hz is 176400
    // bytes.
    juce::int64 getTotalLength() override { return reader.lengthInSamples * channels * bytesPerSample; }
    bool isExhausted() override { return position >= getTotalLength(); }
    juce::int64 getPosition() override { return position; }
    // Forward-only: seeking is refused, which reading from the start does not need.
    bool setPosition (juce::int64) override { return false; }

    // Copies from the current decoded block and decodes the next one when it runs out; a short or
    // zero count means the samples ended or the reader failed.
    int read (void* destination, int bytesWanted) override
    {
        auto* out = static_cast<juce::uint8*> (destination);
        int given = 0;
        while (given < bytesWanted && (offset < bytes.size() || decodeNextBlock()))
        {
            const auto count = std::min (static_cast<size_t> (bytesWanted - given), bytes.size() - offset);
            std::memcpy (out + given, bytes.data() + offset, count);
            offset += count;
            given += static_cast<int> (count);
        }
        position += given;
        return given;
    }

private:
    bool decodeNextBlock()
    {
        // Blocks of up to 4096 frames; the last one is shorter, and zero or less means every
        // sample has been read.
        const auto length = static_cast<int> (std::min<juce::int64> (blockLength, reader.lengthInSamples - nextSample));
        if (length <= 0 || ! reader.read (channelPointers.data(), channels, nextSample, length, false))
            return false;
        nextSample += length;

        // JUCE hands the samples over left-aligned in 32 bits.
        bytes.resize (static_cast<size_t> (length * channels * bytesPerSample));
        offset = 0;
        auto* out = bytes.data();
        // Interleaves frame by frame, each channel in turn, each sample lowest byte first: a
        // 16-bit sample of -2 becomes the bytes FE FF.
        for (size_t i = 0; i < static_cast<size_t> (length); ++i)
            for (const auto& channel : samples)
            {
                // Shifts the sample down to its stored width and reinterprets it as unsigned, so
                // the byte shifts below take its two's-complement bytes.
                const auto sample = static_cast<juce::uint32> (channel[i] >> shift);
                for (int b = 0; b < bytesPerSample; ++b)
                    *out++ = static_cast<juce::uint8> (sample >> (8 * b));
            }
        return true;
    }

    static constexpr int blockLength = 4096;
    juce::AudioFormatReader& reader;
    const int channels;
    const int bytesPerSample;
    const int shift;
    // One buffer of blockLength ints per channel; channelPointers points into them for reader.read
    // and stays valid because these vectors are never resized after construction.
    std::vector<std::vector<int>> samples;
    std::vector<int*> channelPointers;
    std::vector<juce::uint8> bytes;
    size_t offset = 0;
    juce::int64 nextSample = 0;
    juce::int64 position = 0;
};
} // namespace

bool flacStreamIsComplete (const juce::File& file)
{
    juce::FileInputStream header (file);
    // This stream reads only the raw header; the reader below opens its own stream on the same
    // file.
    const auto signature = header.openedOk() ? readSignature (header) : std::nullopt;
    if (! signature.has_value())
        return false;
    // A file without a signature cannot be checked and passes without decoding.
    if (isUnset (signature->md5))
        return true;

    juce::FlacAudioFormat flac;
    // The true argument makes JUCE delete the stream if no reader can be made; a reader that is
    // made owns the stream, and unique_ptr owns the reader.
    const std::unique_ptr<juce::AudioFormatReader> reader (flac.createReaderFor (new juce::FileInputStream (file), true));
    if (reader == nullptr)
        return false;

    SignedSampleBytes samples (*reader, signature->bitsPerSample);
    const juce::MD5 decoded (samples);
    // A cut file that JUCE pads with silence hashes differently from the stored signature and
    // fails here.
    return decoded.getRawChecksumData() == signature->md5;
}

} // namespace ostrevane::orvenna::render
