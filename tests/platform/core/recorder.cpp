/*
 * Registers Recorder with the three methods it offers by name.
 */
#include "tests/platform/core/recorder.h"

namespace testing_support {
RG_REGISTER(Recorder, RG_METHOD(Ping), RG_METHOD(Hit), RG_METHOD(Scale))
}
