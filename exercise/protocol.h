// The exercise protocol (docs/exercise-protocol.md), the one header its users include: the line
// framer (framer.h), every message built and read (messages.h) and the order each side keeps (order.h).
#pragma once

#include "exercise/framer.h"
#include "exercise/messages.h"
#include "exercise/order.h"
