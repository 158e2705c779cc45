#pragma once

#include <cmath>
#include <cstddef>

namespace kestrix::test
{

// The residual of a rendering against its reference, both sides summed, in dB relative to the
// reference's power. Stereo is any type with `left` and `right` sample vectors of one length.
template <typename Stereo>
double stereoResidualDecibels (const Stereo& rendered, const Stereo& reference)
{
    double signal = 0.0, residual = 0.0;
    for (std::size_t i = 0; i < reference.left.size(); ++i)
    {
        signal += (double) reference.left[i] * reference.left[i] + (double) reference.right[i] * reference.right[i];
        const auto dl = (double) rendered.left[i] - reference.left[i];
        const auto dr = (double) rendered.right[i] - reference.right[i];
        residual += dl * dl + dr * dr;
    }
    return 10.0 * std::log10 ((residual + 1.0e-30) / (signal + 1.0e-30));
}

} // namespace kestrix::test
