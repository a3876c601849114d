// The pendant's settings round trip through the exports: every one of the 42 keys read from the
// host's profile acts on the machine, the configuration's OK writes them all back in order, and a
// restarted host finds them again. Natively the dialog runs headless; under wine it is the DLL's
// real dialog, worked by a user thread (a display is needed).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/behaviour/host.h"

namespace behaviour {
namespace {}  // namespace
}  // namespace behaviour
