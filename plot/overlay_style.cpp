#include "plot/overlay_style.h"

namespace {

// Green, purple, orange, cyan, olive, brown, grey, violet; dashes, dots,
// dash-dots, long dashes, short dashes, dash-dot-dots, ... so that no two
// overlays share either. Each hue stays clear of the others and of the
// edited trace's, the marker's and the error colour on its background.
constexpr OverlayStyle kStyles[kMaxOverlays] = {
    {0x00866a, 0x3fcfa4, {6, 3, 0, 0, 0, 0}},
    {0xa8488a, 0xe09ac6, {1.5, 2.5, 0, 0, 0, 0}},
    {0xb86e00, 0xd98c00, {7, 2.5, 1.5, 2.5, 0, 0}},
    {0x0098b8, 0x26e0f0, {12, 4, 0, 0, 0, 0}},
    {0x6b8e23, 0xaed581, {3, 3, 0, 0, 0, 0}},
    {0x7a4a14, 0xb07a4a, {7, 2, 1.5, 2, 1.5, 2}},
    {0x5f5f5f, 0xb8b8b8, {12, 3, 3, 3, 0, 0}},
    {0x9c27b0, 0xb388ff, {4, 2, 4, 6, 0, 0}},
};

} // namespace

const OverlayStyle& OverlayStyleOf(std::size_t index)
{
    return kStyles[index % kMaxOverlays];
}

std::size_t DashCount(const OverlayStyle& style)
{
    std::size_t count = 2;
    for (std::size_t index = 2; index + 1 < style.dashes.size(); index += 2) {
        if (style.dashes[index] > 0.0)
            count = index + 2;
    }
    return count;
}
