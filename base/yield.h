// The window system's turn inside long work (a fire step, the template build). The loop at the top
// decides when events are delivered (time slicing, a stop at a recorded yield); the work below only
// offers the turn and says where it stands.
#pragma once

#include <cstdint>

namespace torvex {

class WindowYield {
public:
    // element: the front element the step handled last (0 before the first, or outside a step).
    virtual void Yield(int32_t element) = 0;

protected:
    ~WindowYield() = default;
};

}  // namespace torvex
