#include "shell/DiameterClass.h"

namespace kalto {

std::int16_t DiameterClass(float diameter)
{
    for (int c = 10; c <= 135; c += 5) {
        const float low = static_cast<float>(c) - 2.5f;
        const float high = static_cast<float>(c) + 2.5f;
        // A NaN fails both comparisons and falls through to 0.
        if (diameter >= low && diameter <= high)
            return static_cast<std::int16_t>(c);
    }
    return 0;
}

}  // namespace kalto
