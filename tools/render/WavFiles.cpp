/*
 * Reads the chunk layout of RIFF and RF64 WAV files, reads 64-bit float sample data, and writes
 * integer and float WAV output. readWavLayout walks the chunks to find the format and where the
 * samples start, and createFloat64WavReader uses it to build Float64WavReader, which seeks into
 * the data and turns frames into floats. createWavWriter builds WavWriter. It writes a header with
 * zero sizes at construction, appends little-endian frames, and on destruction pads the data and
 * seeks back to rewrite the header with the real sizes. Both header writes come from the same
 * HeaderShape, so the header's length does not depend on the sizes in it.
 */
#include "tools/render/WavFiles.h"

#include <array>
#include <cstring>
#include <vector>

namespace ostrevane::orvenna::render
{
namespace
{
constexpr int pcmTag = 1;
constexpr int floatTag = 3;
constexpr int extensibleTag = 0xfffe;
// Three 64-bit sizes (RIFF, data, frames) and a 32-bit table count, matching what writeHeader puts
// in the ds64 chunk.
constexpr juce::int64 ds64PayloadBytes = 28;
constexpr juce::int64 largestRiffSize = 0xffffffffLL;

bool readChunkId (juce::InputStream& input, char (&id)[5])
{
    // Terminated so the four characters compare as a string; a short read returns false, which
    // ends the caller's chunk loop.
    id[4] = 0;
    return input.read (id, 4) == 4;
}

void readFormatChunk (juce::InputStream& input, juce::int64 chunkBytes, WavLayout& layout)
{
    // Fields are read in their order in the format chunk, little-endian; the stream is left
    // wherever reading stopped, and the caller seeks to the next chunk.
    layout.formatTag = static_cast<juce::uint16> (input.readShort());
    layout.numChannels = static_cast<juce::uint16> (input.readShort());
    layout.sampleRate = static_cast<double> (static_cast<juce::uint32> (input.readInt()));
    input.skipNextBytes (6); // bytes per second, block alignment
    layout.bitsPerSample = static_cast<juce::uint16> (input.readShort());

    // An extensible header names the real format in the first two bytes of its sub-format GUID.
    if (layout.formatTag == extensibleTag && chunkBytes >= 40)
    {
        // After the 16 basic bytes come these 8, then the sub-format's first two bytes; requiring
        // 40 bytes keeps the read inside the chunk.
        input.skipNextBytes (8); // extension size, valid bits, channel mask
        layout.formatTag = static_cast<juce::uint16> (input.readShort());
    }
}

/** The fixed header our writer puts before the samples: every field has its final size, so the
    header is written once with zero sizes and rewritten in place when the data is complete. */
struct HeaderShape
{
    int numChannels;
    double sampleRate;
    int bitsPerSample;
    bool floatingPoint;

    /** Integer samples beyond 16 bits (or beyond two channels) need the extensible header; float
        samples have their own format tag, whose header ends with an empty extension. */
    bool extensible() const { return ! floatingPoint && (bitsPerSample > 16 || numChannels > 2); }
    // 16 bytes for plain PCM, 18 for float (the basic fields plus a zero extension size), 40 for
    // extensible.
    juce::uint32 formatBytes() const { return extensible() ? 40u : (floatingPoint ? 18u : 16u); }
    /** Every format but plain integer PCM records its length in samples in a "fact" chunk. */
    bool hasFactChunk() const { return extensible() || floatingPoint; }
    // Channels times whole bytes per sample: stereo 24-bit is 6 bytes per frame.
    int bytesPerFrame() const { return numChannels * bitsPerSample / 8; }
};

void writeChunkHeader (juce::OutputStream& out, const char* id, juce::uint32 size)
{
    out.write (id, 4);
    out.writeInt (static_cast<int> (size));
}

void writeHeader (juce::OutputStream& out, const HeaderShape& shape, juce::uint64 numFrames)
{
    const auto dataBytes = numFrames * static_cast<juce::uint64> (shape.bytesPerFrame());
    const auto formatBytes = shape.formatBytes();
    // Everything after the RIFF size field up to the samples: "WAVE", the 36-byte JUNK/ds64 chunk,
    // the format chunk, an optional 12-byte fact chunk and the data chunk header. Stereo 16-bit
    // PCM gives 4 + 36 + 24 + 8 = 72.
    const auto headerBytes = 4 + (8 + ds64PayloadBytes) + (8 + formatBytes) + (shape.hasFactChunk() ? 12 : 0) + 8;
    // An odd data length gets one pad byte, which the destructor writes.
    const auto riffBytes = static_cast<juce::uint64> (headerBytes) + dataBytes + (dataBytes & 1);
    // Past 4 GB the 32-bit fields cannot hold the sizes, so they are set to 0xffffffff and the
    // real sizes go in the ds64 chunk.
    const bool rf64 = riffBytes > static_cast<juce::uint64> (largestRiffSize);

    writeChunkHeader (out, rf64 ? "RF64" : "RIFF", rf64 ? 0xffffffffu : static_cast<juce::uint32> (riffBytes));
    out.write ("WAVE", 4);

    // Room for the RF64 sizes: a "JUNK" chunk that becomes "ds64" when the file outgrows 4 GB.
    writeChunkHeader (out, rf64 ? "ds64" : "JUNK", static_cast<juce::uint32> (ds64PayloadBytes));
    // Zeros while the chunk is JUNK; it is 28 bytes either way, so turning it into ds64 shifts
    // nothing after it.
    out.writeInt64 (rf64 ? static_cast<juce::int64> (riffBytes) : 0);
    out.writeInt64 (rf64 ? static_cast<juce::int64> (dataBytes) : 0);
    out.writeInt64 (rf64 ? static_cast<juce::int64> (numFrames) : 0);
    out.writeInt (0);

    const int tag = shape.floatingPoint ? floatTag : pcmTag;
    writeChunkHeader (out, "fmt ", formatBytes);
    out.writeShort (static_cast<short> (shape.extensible() ? extensibleTag : tag));
    out.writeShort (static_cast<short> (shape.numChannels));
    out.writeInt (static_cast<int> (shape.sampleRate));
    // The byte rate is the whole-number rate times the frame size: 48000 Hz stereo 24-bit gives
    // 288000.
    out.writeInt (static_cast<int> (shape.sampleRate) * shape.bytesPerFrame());
    out.writeShort (static_cast<short> (shape.bytesPerFrame()));
    out.writeShort (static_cast<short> (shape.bitsPerSample));
    if (shape.extensible())
    {
        static constexpr std::array<juce::uint8, 14> guidTail { 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                                0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71 };
        // The extension carries 22 bytes: valid bits, channel mask, then the 16-byte sub-format,
        // made of the format tag followed by the fixed 14-byte tail.
        out.writeShort (22);
        out.writeShort (static_cast<short> (shape.bitsPerSample));
        out.writeInt (shape.numChannels == 1 ? 0x4 : (shape.numChannels == 2 ? 0x3 : 0)); // centre; left and right
        out.writeShort (static_cast<short> (tag));
        out.write (guidTail.data(), guidTail.size());
    }
    else if (shape.floatingPoint)
        out.writeShort (0);

    if (shape.hasFactChunk())
    {
        writeChunkHeader (out, "fact", 4);
        // The fact chunk's frame count is a 32-bit field, so it saturates for longer files.
        out.writeInt (static_cast<int> (std::min<juce::uint64> (numFrames, 0xffffffffu)));
    }

    writeChunkHeader (out, "data", rf64 ? 0xffffffffu : static_cast<juce::uint32> (dataBytes));
}

class WavWriter : public juce::AudioFormatWriter
{
public:
    WavWriter (juce::OutputStream* stream, const HeaderShape& headerShape)
        : AudioFormatWriter (stream, "WAV file", headerShape.sampleRate, static_cast<unsigned int> (headerShape.numChannels),
                             static_cast<unsigned int> (headerShape.bitsPerSample)),
          shape (headerShape)
    {
        usesFloatingPointData = shape.floatingPoint;
        // The header's start is remembered so the destructor can return to it; the stream need not
        // be at position 0.
        headerStart = stream->getPosition();
        // Written with zero frames now to reserve room; the header's length depends only on the
        // shape, so the samples after it never move.
        writeHeader (*stream, shape, 0);
    }

    ~WavWriter() override
    {
        // Chunks end on an even byte count; an odd data size gets one zero pad byte, the same pad
        // counted in riffBytes.
        if ((bytesWritten & 1) != 0)
            output->writeByte (0);
        // The real sizes are written only if the stream can seek back to the header.
        if (output->setPosition (headerStart))
            writeHeader (*output, shape, framesWritten);
    }

    bool write (const int** samples, int numSamples) override
    {
        const auto bytes = static_cast<size_t> (numSamples) * static_cast<size_t> (shape.bytesPerFrame());
        // The scratch buffer only grows: 512 stereo 24-bit frames need 3072 bytes.
        scratch.ensureSize (bytes, false);
        fill (scratch.getData(), samples, numSamples);
        // On a failed write neither count advances, so the final header describes only the frames
        // that were written.
        if (! output->write (scratch.getData(), bytes))
            return false;

        bytesWritten += bytes;
        framesWritten += static_cast<juce::uint64> (numSamples);
        return true;
    }

private:
    void fill (void* destination, const int** samples, int numSamples) const
    {
        using D = juce::AudioData;
        const int channels = shape.numChannels;
        switch (shape.bitsPerSample)
        {
            // 8-bit WAV samples are unsigned; the other widths are signed, and all are
            // little-endian.
            case 8: WriteHelper<D::UInt8, D::Int32, D::LittleEndian>::write (destination, channels, samples, numSamples); return;
            case 16: WriteHelper<D::Int16, D::Int32, D::LittleEndian>::write (destination, channels, samples, numSamples); return;
            case 24: WriteHelper<D::Int24, D::Int32, D::LittleEndian>::write (destination, channels, samples, numSamples); return;
            case 32:
                WriteHelper<D::Int32, D::Int32, D::LittleEndian>::write (destination, channels, samples, numSamples);
                return; // float bits copied as they are
            // Only 64-bit float gets past the switch, since createWavWriter accepts no other
            // width.
            default: break;
        }

        // 64-bit float: the framework hands float samples over; each is widened.
        auto* out = static_cast<char*> (destination);
        for (int n = 0; n < numSamples; ++n)
            for (int channel = 0; channel < channels; ++channel, out += 8)
            {
                const auto* source = reinterpret_cast<const float*> (samples[channel]);
                // A null channel pointer is written as silence.
                const double value = source != nullptr ? static_cast<double> (source[n]) : 0.0;
                juce::int64 bits = 0;
                // Copying the bytes reinterprets the double without breaking aliasing rules; the
                // swap then puts them in little-endian order.
                std::memcpy (&bits, &value, sizeof (bits));
                const auto little = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint64> (bits));
                std::memcpy (out, &little, 8);
            }
    }

    HeaderShape shape;
    juce::MemoryBlock scratch;
    juce::int64 headerStart = 0;
    juce::uint64 bytesWritten = 0;
    juce::uint64 framesWritten = 0;
};

class Float64WavReader : public juce::AudioFormatReader
{
public:
    Float64WavReader (juce::InputStream* stream, const WavLayout& wavLayout)
        : AudioFormatReader (stream, "WAV file"),
          layout (wavLayout)
    {
        sampleRate = layout.sampleRate;
        bitsPerSample = 64;
        numChannels = static_cast<unsigned int> (layout.numChannels);
        usesFloatingPointData = true;
        // A trailing partial frame is dropped: 20 bytes of mono data give 2 samples.
        lengthInSamples = layout.dataBytes / frameBytes();
        // Holds up to 1024 interleaved frames as raw 64-bit words.
        frames.resize (static_cast<size_t> (framesPerRead * layout.numChannels));
    }

    bool readSamples (int* const* destination, int numDestinationChannels, int startOffsetInDestination,
                      juce::int64 startSampleInFile, int numSamples) override
    {
        // Zeroes the requested samples past the end of the file and shortens numSamples to what
        // the file holds.
        clearSamplesBeyondAvailableLength (destination, numDestinationChannels, startOffsetInDestination, startSampleInFile,
                                           numSamples, lengthInSamples);
        if (numSamples <= 0)
            return true;

        // Seeks by whole frames from the data start that readWavLayout found.
        input->setPosition (layout.dataStart + startSampleInFile * frameBytes());
        for (int done = 0; done < numSamples;)
        {
            const int count = std::min (framesPerRead, numSamples - done);
            const auto wanted = static_cast<int> (count * frameBytes());
            // A short or failed read leaves the rest of the buffer zeroed, so missing frames come
            // out as silence and the call still returns true.
            const int got = std::max (input->read (frames.data(), wanted), 0);
            std::memset (reinterpret_cast<char*> (frames.data()) + got, 0, static_cast<size_t> (wanted - got));
            copyOut (destination, numDestinationChannels, startOffsetInDestination + done, count);
            done += count;
        }
        return true;
    }

private:
    static constexpr int framesPerRead = 1024;

    juce::int64 frameBytes() const { return static_cast<juce::int64> (layout.numChannels) * 8; }

    void copyOut (int* const* destination, int numDestinationChannels, int offset, int count) const
    {
        for (int channel = 0; channel < numDestinationChannels; ++channel)
        {
            if (destination[channel] == nullptr)
                continue;
            // The reader interface passes int pointers, but this reader declares float data, so
            // they are written as floats.
            auto* out = reinterpret_cast<float*> (destination[channel]) + offset;
            for (int n = 0; n < count; ++n)
            {
                double value = 0.0;
                // Destination channels beyond the file's channel count are filled with zero.
                if (channel < layout.numChannels)
                {
                    // Each word is swapped from little-endian to native before its bits become a
                    // double, which is then narrowed to float.
                    auto bits = juce::ByteOrder::swapIfBigEndian (frames[static_cast<size_t> (n * layout.numChannels + channel)]);
                    std::memcpy (&value, &bits, sizeof (value));
                }
                out[n] = static_cast<float> (value);
            }
        }
    }

    WavLayout layout;
    std::vector<juce::uint64> frames;
};
} // namespace

bool readWavLayout (juce::InputStream& input, WavLayout& layout)
{
    char id[5];
    if (! readChunkId (input, id))
        return false;
    // RF64 is accepted alongside RIFF; the 4-byte size after the id is skipped either way.
    const bool rf64 = juce::String (id) == "RF64";
    if (! rf64 && juce::String (id) != "RIFF")
        return false;
    input.skipNextBytes (4);
    if (! readChunkId (input, id) || juce::String (id) != "WAVE")
        return false;

    juce::int64 rf64DataBytes = -1;
    bool haveFormat = false;
    while (readChunkId (input, id))
    {
        // Chunk sizes are unsigned 32-bit, so widening keeps sizes above 2 GB positive.
        const juce::int64 chunkBytes = static_cast<juce::uint32> (input.readInt());
        const auto chunkStart = input.getPosition();
        const juce::String name (id);

        if (name == "ds64")
        {
            // Skips the 64-bit RIFF size; the 64-bit data size follows it.
            input.skipNextBytes (8);
            rf64DataBytes = input.readInt64();
        }
        else if (name == "fmt ")
        {
            readFormatChunk (input, chunkBytes, layout);
            haveFormat = true;
        }
        else if (name == "data")
        {
            layout.dataStart = chunkStart;
            // In RF64 a data size of 0xffffffff means the real size is in ds64; otherwise, or when
            // no ds64 came first, the 32-bit field is used.
            layout.dataBytes = (rf64 && chunkBytes == largestRiffSize && rf64DataBytes >= 0) ? rf64DataBytes : chunkBytes;
            // A data chunk seen before any format chunk fails, since the layout would be
            // incomplete.
            return haveFormat;
        }

        // Chunks are padded to an even length: a 5-byte chunk is followed by the next one 6 bytes
        // on.
        if (! input.setPosition (chunkStart + chunkBytes + (chunkBytes & 1)))
            return false;
    }
    // The stream ended without a data chunk.
    return false;
}

std::unique_ptr<juce::AudioFormatReader> createFloat64WavReader (juce::InputStream* input)
{
    WavLayout layout;
    // The layout is read from the start, whatever the stream's position.
    input->setPosition (0);
    // Only 64-bit float data with at least one channel and a positive rate is accepted; otherwise
    // null is returned and no reader is made for the stream.
    if (! readWavLayout (*input, layout) || ! layout.isFloat() || layout.bitsPerSample != 64 || layout.numChannels < 1
        || layout.sampleRate <= 0.0)
        return nullptr;
    return std::make_unique<Float64WavReader> (input, layout);
}

std::unique_ptr<juce::AudioFormatWriter> createWavWriter (juce::OutputStream* output, double sampleRate, int numChannels,
                                                          int bitsPerSample, bool floatingPoint)
{
    // Float at 32 or 64 bits and integer at 8, 16, 24 or 32 are supported; any other pair, a null
    // stream or no channels gives null.
    const bool supported = floatingPoint
                               ? (bitsPerSample == 32 || bitsPerSample == 64)
                               : (bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32);
    if (output == nullptr || ! supported || numChannels < 1)
        return nullptr;
    return std::make_unique<WavWriter> (output, HeaderShape { numChannels, sampleRate, bitsPerSample, floatingPoint });
}

} // namespace ostrevane::orvenna::render
