#include "plot/overlay_style.h"

namespace {

// Green, purple, orange, sky blue, vermilion, ochre, grey, brown; dashes,
// dots, dash-dots, long dashes, short dashes, dash-dot-dots, ... so that no
// two overlays share either.
constexpr OverlayStyle kStyles[kMaxOverlays] = {
    {0x00866a, 0x3fcfa4, {6, 3, 0, 0, 0, 0}},
    {0xa8488a, 0xe09ac6, {1.5, 2.5, 0, 0, 0, 0}},
    {0xb86e00, 0xf0b43c, {7, 2.5, 1.5, 2.5, 0, 0}},
    {0x2a82bd, 0x7ccbf4, {12, 4, 0, 0, 0, 0}},
    {0xb84a00, 0xff8a50, {3, 3, 0, 0, 0, 0}},
    {0x8a7a00, 0xe6d64a, {7, 2, 1.5, 2, 1.5, 2}},
    {0x5f5f5f, 0xb8b8b8, {12, 3, 3, 3, 0, 0}},
    {0x7a4a14, 0xd9a066, {4, 2, 4, 6, 0, 0}},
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
