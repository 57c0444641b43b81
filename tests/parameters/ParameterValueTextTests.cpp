// Reading --set texts: numbers in the parameter's own units and the texts a host shows.
#include "parameters/ParameterValueText.h"

#include <gtest/gtest.h>

using namespace ostrevane::orvenna::parameters;

namespace
{
// One accepted --set text, the parameter id it must resolve to, and the resulting value in that
// parameter's stored units.
struct ReadCase
{
    const char* text;
    const char* expectedId;
    float expectedValue;
};

class ReadsAssignment : public ::testing::TestWithParam<ReadCase>
{
};

TEST_P (ReadsAssignment, ToTheParameterAndItsOwnUnits)
{
    const auto result = parseAssignment (GetParam().text);
    // Stops before the definition pointer is read when parsing failed, and prints the parser's
    // error.
    ASSERT_TRUE (result.ok()) << result.error;
    EXPECT_EQ (result.assignment.definition->id, GetParam().expectedId);
    // The 1e-5 tolerance covers decibel-to-linear results such as -6 dB becoming 0.5011872.
    EXPECT_NEAR (result.assignment.value, GetParam().expectedValue, 1.0e-5f);
}

// Spaces around the id and value, and letter case in units and labels, are ignored. GainDecibels
// accepts dB or a plain linear factor, and percent, kHz and seconds are converted. Choices take a
// label or an index, but a label that looks like a number wins, so hold "2" is index 1. A value
// just past a limit that still displays as the limit is clamped, so syn_decay 1.04 becomes 1.0.
INSTANTIATE_TEST_SUITE_P (
    Texts, ReadsAssignment,
    ::testing::Values (
        ReadCase { "attack=-6", "attack", -6.0f }, ReadCase { "attack=-6 dB", "attack", -6.0f },
        ReadCase { " sustain = +3.5DB ", "sustain", 3.5f }, ReadCase { "output_gain=-6 dB", "output_gain", 0.5011872f },
        ReadCase { "output_gain=2", "output_gain", 2.0f },             // a plain number is the linear factor
        ReadCase { "output_gain=+12 dB", "output_gain", 3.98107f },    // a hair above the stored maximum
        ReadCase { "output_gain=+12.04 dB", "output_gain", 3.98107f }, // shown as +12.0 dB: clamped
        ReadCase { "syn_level=-60 dB", "syn_level", 0.001f },
        ReadCase { "syn_imp_res=100%", "syn_imp_res", 0.995f }, // the knob's top shows 100%
        ReadCase { "syn_imp_res=1", "syn_imp_res", 0.995f }, ReadCase { "syn_decay=1.04", "syn_decay", 1.0f }, // shown as 1.0
        ReadCase { "dry_wet=70%", "dry_wet", 0.7f }, ReadCase { "dry_wet=0.25", "dry_wet", 0.25f },
        ReadCase { "syn_imp_freq=1000 Hz", "syn_imp_freq", 1000.0f }, ReadCase { "syn_air_freq=2.5kHz", "syn_air_freq", 2500.0f },
        ReadCase { "env_attack=25 ms", "env_attack", 25.0f }, ReadCase { "env_release=0.25 s", "env_release", 250.0f },
        ReadCase { "syn_fm_ratio=3.5", "syn_fm_ratio", 3.5f }, ReadCase { "syn_engine=waveshape", "syn_engine", 3.0f },
        ReadCase { "syn_engine=6", "syn_engine", 6.0f }, ReadCase { "mot_spb_rate=1/8D", "mot_spb_rate", 12.0f },
        ReadCase { "mot_spb_shape=S&H", "mot_spb_shape", 4.0f }, ReadCase { "eng_cycle_mode=ping-pong", "eng_cycle_mode", 2.0f },
        ReadCase { "eng_cycle_hold=2", "eng_cycle_hold", 1.0f }, // the label "2", not index 2
        ReadCase { "eng_cycle_hold=8", "eng_cycle_hold", 3.0f }, ReadCase { "eng_cycle_en=on", "eng_cycle_en", 1.0f },
        ReadCase { "mot_atk_en=false", "mot_atk_en", 0.0f }));

// One refused text and a fragment that its error message must contain.
struct RefusedCase
{
    const char* text;
    const char* expectedMessage;
};

class RefusesAssignment : public ::testing::TestWithParam<RefusedCase>
{
};

TEST_P (RefusesAssignment, WithAMessageNamingWhatWasWrong)
{
    const auto result = parseAssignment (GetParam().text);
    EXPECT_FALSE (result.ok());
    // Uses containment rather than equality, so each case pins only the telling part of the
    // message; the full error is printed on failure.
    EXPECT_TRUE (result.error.contains (GetParam().expectedMessage)) << result.error;
}

// Note the edges: syn_decay 1.04 is clamped above, but 1.06 is refused here, and +12.04 dB is
// clamped while +12.1 dB is refused. For syn_engine, -1 gets the label list but 7 gets the range
// message. A plain 6 for body_gain is a linear factor above 3.98107, hence the reminder in its
// message.
INSTANTIATE_TEST_SUITE_P (
    Texts, RefusesAssignment,
    ::testing::Values (RefusedCase { "attack", "--set expects ID=VALUE" }, RefusedCase { "=3", "--set expects ID=VALUE" },
                       RefusedCase { "Attack=3", "unknown parameter ID \"Attack\"" },
                       RefusedCase { "attack=", "cannot read \"\" as a value of attack" },
                       RefusedCase { "attack=3 Hz", "expected a number from -15.0 dB to 15.0 dB" },
                       RefusedCase { "attack=nan", "cannot read \"nan\"" },
                       RefusedCase { "attack=16", "outside its range, -15.0 dB to 15.0 dB" },
                       RefusedCase { "dry_wet=120%", "outside its range, 0% to 100%" },
                       RefusedCase { "syn_imp_res=101%", "outside its range, 0% to 100%" },
                       RefusedCase { "output_gain=+12.1 dB", "outside its range" },
                       RefusedCase { "syn_decay=1.06", "outside its range" },
                       RefusedCase { "syn_fm_ratio=2 dB", "cannot read \"2 dB\" as a value of syn_fm_ratio" },
                       RefusedCase { "syn_engine=7", "outside its range" },
                       RefusedCase { "syn_engine=-1", "expected one of Noise, Impulse, FM, Waveshape, Additive, Air, Click" },
                       RefusedCase { "mot_atk_rate=1/5", "expected one of 4 bars, 2 bars" },
                       RefusedCase { "eng_cycle_en=maybe", "expected on or off" },
                       RefusedCase { "body_gain=6",
                                     "outside its range, -24.0 dB to 12.0 dB (a plain number is a linear factor)" }));
} // namespace
