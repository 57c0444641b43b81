#pragma once

namespace orvenna::benchmark
{

/** Times the built LV2 bundle against the reference peer (Calf's Transient Designer at its
    default settings), both through the same lilv host, and prints a table of the ratios with
    the targets they are meant to meet.

    Method: 20 s of drums built from the recorded hits of tests/material, resampled to 48 kHz,
    stereo, in 512-sample blocks, followed by 20 s of digital silence. Every factory preset runs in
    both trigger modes, and the worst case (worstCaseValues()) in both; each such run is preceded by
    a run of the peer, and the whole series repeats three times; each figure is the fastest of its
    three runs, in processor time of the thread that runs the plug-ins. Returns the process's exit code: 0 when the comparison ran or the peer is not
    installed (the run says so), 1 when the material or the built bundle could not be had. */
int runPeerComparison();

} // namespace orvenna::benchmark
