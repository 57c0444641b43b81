// Every kind of bad input: a one-line message naming the problem, the exit status, and no output
// file (nor a leftover temporary one) in the folder.
#include "RenderFixture.h"

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using namespace ostrevane::orvenna::render;

namespace
{
/** Makes the files of a case in the folder and returns the program's arguments. */
using CaseSetup = std::function<juce::StringArray (class BadInput&)>;

// One bad-input scenario: the setup writes the case's files into the folder and returns the
// arguments, and the expected message is a substring of the single output line.
struct BadInputCase
{
    const char* name;
    CaseSetup setup;
    const char* expectedMessage;
    int expectedStatus;
    // Cases with this flag are skipped on Windows, and elsewhere when the effective user ID is 0.
    bool needsUnprivilegedUser = false; // the superuser reads files whatever their permissions
    bool needsSymbolicLinks = false;    // Windows lets only privileged users create them
};

// Re-exports the fixture helpers as public so the free setup lambdas in the table can call them
// through the BadInput reference.
class BadInput : public RenderFixture, public ::testing::WithParamInterface<BadInputCase>
{
public:
    using RenderFixture::file;
    using RenderFixture::path;
    using RenderFixture::writeHitTrain;

    /** The first part of a file, as a copy cut off during a download would be. */
    juce::File writeTruncated (const juce::String& name)
    {
        // The whole file's name keeps the requested extension after the "whole-" prefix, so both
        // files are written in the same format.
        const auto whole = writeHitTrain ("whole-" + name);
        juce::MemoryBlock data;
        whole.loadFileAsData (data);
        const auto cut = file (name);
        // Keeps two thirds of the bytes, for example 6000 of 9000.
        cut.replaceWithData (data.getData(), data.getSize() * 2 / 3);
        // Removing the whole copy leaves only the cut file in the folder before the folder listing
        // is taken.
        whole.deleteFile();
        return cut;
    }

    // The output is always out.wav in the test folder, and the options follow the two paths.
    juce::StringArray renderTo (const juce::File& input, const juce::StringArray& options = {})
    {
        juce::StringArray arguments { input.getFullPathName(), path ("out.wav") };
        arguments.addArray (options);
        return arguments;
    }
};

TEST_P (BadInput, FailsWithOneLineNamingTheProblemAndLeavesNoOutput)
{
    const auto& badCase = GetParam();
#ifdef _WIN32
    if (badCase.needsUnprivilegedUser)
        GTEST_SKIP() << "Windows lets the owner read a file whatever its POSIX permission bits say";
    if (badCase.needsSymbolicLinks)
        GTEST_SKIP() << "creating a symbolic link needs a privilege on Windows";
#else
    if (badCase.needsUnprivilegedUser && ::geteuid() == 0)
        GTEST_SKIP() << "running as the superuser, who can read any file";
#endif

    // Runs the case's setup first, so the listing taken next holds the files the case made, and
    // any file the renderer leaves is a difference.
    const auto arguments = badCase.setup (*this);
    const auto filesOfTheCase = folderContents();

    const auto run = runRenderer (arguments);
    EXPECT_EQ (run.exitStatus, badCase.expectedStatus) << run.output;
    EXPECT_TRUE (run.output.startsWith ("orvenna-render: ")) << run.output;
    EXPECT_TRUE (run.output.contains (badCase.expectedMessage)) << run.output;
    // trimEnd drops the final line break, which would otherwise count as an empty second line.
    EXPECT_EQ (juce::StringArray::fromLines (run.output.trimEnd()).size(), 1) << run.output;
    // Compares the whole folder listing, which also catches a leftover temporary file under any
    // name, not only out.wav.
    EXPECT_EQ (folderContents(), filesOfTheCase) << "the failed run left files behind";
}

// Setups that only reject options call writeHitTrain for a valid input, so the option is the only
// problem in the run.
const BadInputCase badInputCases[] {
    { "MissingInput", [] (BadInput& t) { return t.renderTo (t.file ("nothing.wav")); }, "input file does not exist: ", 1 },
    { "NotAudio",
      [] (BadInput& t)
      {
          // A .wav name over plain text, so the extension alone must not make the file count as
          // audio.
          t.file ("text.wav").replaceWithText ("these are words, not samples");
          return t.renderTo (t.file ("text.wav"));
      },
      "not a WAV, AIFF or FLAC audio file: ", 1 },
    { "EmptyFile",
      [] (BadInput& t)
      {
          // create() makes a zero-byte file, which gets the not-audio message, not the truncated
          // one.
          t.file ("empty.flac").create();
          return t.renderTo (t.file ("empty.flac"));
      },
      "not a WAV, AIFF or FLAC audio file: ", 1 },
    { "TruncatedWav", [] (BadInput& t) { return t.renderTo (t.writeTruncated ("cut.wav")); },
      "input file is truncated or damaged: ", 1 },
    { "TruncatedAiff", [] (BadInput& t) { return t.renderTo (t.writeTruncated ("cut.aiff")); },
      "input file is truncated or damaged: ", 1 },
    { "TruncatedFlac", [] (BadInput& t) { return t.renderTo (t.writeTruncated ("cut.flac")); },
      "input file is truncated or damaged: ", 1 },
    { "UnreadableInput",
      [] (BadInput& t)
      {
          const auto input = t.writeHitTrain ("locked.wav");
          ::chmod (input.getFullPathName().toRawUTF8(), 0);
          return t.renderTo (input);
      },
      "cannot read input file: ", 1, true },
    { "FourChannels",
      [] (BadInput& t)
      {
          // Four channels of silence in a valid 16-bit WAV: only the channel count is wrong.
          juce::AudioBuffer<float> audio (4, 1000);
          audio.clear();
          writeAudioFile (t.file ("quad.wav"), audio, 44100.0, { 16, false });
          return t.renderTo (t.file ("quad.wav"));
      },
      "input file has 4 channels, only mono and stereo can be rendered", 1 },
    { "UnknownPreset",
      [] (BadInput& t) {
          // Differs from the factory preset "Punchy Drums" by one letter; preset names are matched
          // ignoring case, so the spelling is what makes it unknown.
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--preset", "Punchy Drum" });
      },
      "unknown preset \"Punchy Drum\"", 2 },
    { "MissingPresetFile",
      [] (BadInput& t) {
          // A missing preset file is a bad --preset argument with status 2, unlike a missing input
          // file, which gives status 1.
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--preset", "gone.orvenna" });
      },
      "Preset file does not exist: ", 2 },
    { "BrokenPresetFile",
      [] (BadInput& t)
      {
          // The attack value is the string "3", not a number, so the field is rejected by type
          // while the JSON itself parses.
          t.file ("broken.orvenna").replaceWithText (R"({"attack":"3"})");
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--preset", t.path ("broken.orvenna") });
      },
      "Expected numeric preset field: attack", 2 },
    { "UnknownParameterId",
      [] (BadInput& t) {
          // "Attack" with a capital letter does not match the ID attack.
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--set", "Attack=3" });
      },
      "unknown parameter ID \"Attack\"", 2 },
    { "SetWithoutValue",
      [] (BadInput& t) {
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--set", "attack" });
      },
      "--set expects ID=VALUE, got \"attack\"", 2 },
    { "UnreadableNumber",
      [] (BadInput& t) {
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--set", "attack=loud" });
      },
      "cannot read \"loud\" as a value of attack", 2 },
    { "WrongUnit",
      [] (BadInput& t) {
          // attack is read in dB elsewhere in these tests, so a percent unit does not fit it.
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--set", "attack=50%" });
      },
      "cannot read \"50%\" as a value of attack", 2 },
    { "UnknownChoice",
      [] (BadInput& t) {
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--set", "syn_engine=Piano" });
      },
      "cannot read \"Piano\" as a value of syn_engine: expected one of Noise, Impulse, FM", 2 },
    { "OutOfRange",
      [] (BadInput& t) {
          // +20 dB reads as a valid number for output_gain but lies outside its range, which is
          // checked as its own case.
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--set", "output_gain=+20 dB" });
      },
      "value \"+20 dB\" of output_gain is outside its range", 2 },
    { "OutputIsInput",
      [] (BadInput& t)
      {
          const auto input = t.writeHitTrain ("in.wav");
          // The same path twice, written out in full.
          return juce::StringArray { input.getFullPathName(), input.getFullPathName() };
      },
      "output path is the input path: ", 2 },
    { "OutputIsInputThroughALink",
      [] (BadInput& t)
      {
          const auto input = t.writeHitTrain ("in.wav");
          // The link is made in the test folder and points at the input, so the paths differ as
          // texts and only resolving the link shows they are the same file.
          input.createSymbolicLink (t.file ("link.wav"), true);
          return juce::StringArray { input.getFullPathName(), t.path ("link.wav") };
      },
      "output path is the input path: ", 2, false, true },
    { "FloatIntoFlac",
      [] (BadInput& t) {
          // --float asks for 32-bit float samples, and the .flac name chooses a format that stores
          // only integers.
          return juce::StringArray { t.writeHitTrain ("in.wav").getFullPathName(), t.path ("out.flac"), "--float" };
      },
      "FLAC file cannot store 32-bit float samples", 2 },
    { "UnknownOutputFormat",
      [] (BadInput& t) {
          return juce::StringArray { t.writeHitTrain ("in.wav").getFullPathName(), t.path ("out.mp3") };
      },
      "cannot tell the output format from the name out.mp3", 2 },
    { "OutputFolderMissing",
      [] (BadInput& t) {
          // The folder path does not exist, so opening the output fails with status 1 after the
          // arguments are accepted.
          return juce::StringArray { t.writeHitTrain ("in.wav").getFullPathName(), t.path ("no/such/folder/out.wav") };
      },
      "cannot write output file: ", 1 },
    { "PlotFolderMissing",
      [] (BadInput& t) {
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--plot", t.path ("nodir/x.png") });
      },
      "cannot write plot file: ", 1 },
    { "PresetToSaveInAMissingFolder",
      [] (BadInput& t) {
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--save-preset", t.path ("nodir/kit.orvenna") });
      },
      "cannot write preset file: ", 1 },
    { "UnsupportedSampleFormat",
      [] (BadInput& t)
      {
          // A well-formed WAV header around ADPCM data, which the renderer does not decode.
          juce::MemoryOutputStream wav;
          // RIFF size 36 + 400: 4 bytes for "WAVE", 8 + 16 for the "fmt " chunk and 8 for the
          // "data" chunk header, plus the 400 data bytes.
          wav.write ("RIFF", 4);
          wav.writeInt (36 + 400);
          wav.write ("WAVE", 4);
          wav.write ("fmt ", 4);
          wav.writeInt (16);
          // Format tag 2, then 2 channels, 44100 Hz, 44100 bytes per second, a block align of 2048
          // and 4 bits per sample, the numbers the expected message repeats.
          wav.writeShort (2);
          wav.writeShort (2);
          wav.writeInt (44100);
          wav.writeInt (44100);
          wav.writeShort (2048);
          wav.writeShort (4);
          wav.write ("data", 4);
          wav.writeInt (400);
          // 400 zero bytes fill the data chunk to the size its header gives.
          wav.writeRepeatedByte (0, 400);
          t.file ("adpcm.wav").replaceWithData (wav.getData(), wav.getDataSize());
          return t.renderTo (t.file ("adpcm.wav"));
      },
      "unsupported sample format (WAV format tag 2, 4-bit): ", 1 },
    { "BadTail",
      [] (BadInput& t) {
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--tail", "long" });
      },
      "--tail must be a number of seconds from 0 to 600 or \"auto\", got \"long\"", 2 },
    { "BadTempo",
      [] (BadInput& t) {
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--bpm", "fast" });
      },
      "--bpm must be a number from 20 to 300, got \"fast\"", 2 },
    { "BadSongPosition",
      [] (BadInput& t) {
          // -1 is a number but below the allowed 0 beats.
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--song-position", "-1" });
      },
      "--song-position must be a number of beats from 0 to 1000000, got \"-1\"", 2 },
    { "BadBlockSize",
      [] (BadInput& t) {
          // 0 is below the smallest block size of 1.
          return t.renderTo (t.writeHitTrain ("in.wav"), { "--block", "0" });
      },
      "--block must be a whole number from 1 to 65536", 2 },
    { "UnknownOption", [] (BadInput& t) { return t.renderTo (t.writeHitTrain ("in.wav"), { "--loud" }); },
      "unknown option --loud", 2 },
    { "OneInputOnly", [] (BadInput& t) { return juce::StringArray { t.writeHitTrain ("in.wav").getFullPathName() }; },
      "expected an input and an output path, got 1", 2 },
    { "FolderOntoItself",
      [] (BadInput& t)
      {
          // A folder with one audio file given as both the input and the output folder.
          t.file ("songs").createDirectory();
          t.writeHitTrain ("songs/a.wav");
          return juce::StringArray { t.path ("songs"), t.path ("songs") };
      },
      "output folder is the input folder: ", 2 },
};

INSTANTIATE_TEST_SUITE_P (EachProblem, BadInput, ::testing::ValuesIn (badInputCases),
                          [] (const auto& testInfo) { return std::string (testInfo.param.name); });

// The output file exists before a render that fails, so the test shows that a failure leaves it as
// it was.
TEST_F (RenderFixture, FailedRenderLeavesAnEarlierOutputUntouched)
{
    const auto cut = file ("cut.wav");
    const auto whole = writeHitTrain ("whole.wav");
    juce::MemoryBlock data;
    whole.loadFileAsData (data);
    // Half of the WAV's bytes make the truncated input.
    cut.replaceWithData (data.getData(), data.getSize() / 2);
    ASSERT_TRUE (file ("out.wav").replaceWithText ("an earlier render"));

    const auto run = runRenderer ({ cut.getFullPathName(), path ("out.wav") });
    EXPECT_EQ (run.exitStatus, 1) << run.output;
    // The earlier text is still there, so the failed run neither replaced nor emptied out.wav.
    EXPECT_EQ (file ("out.wav").loadFileAsString(), "an earlier render");
}

} // namespace
