#include "platform/QuietHostFailures.h"

namespace platform {
namespace {

// Scopes nest (a retry inside a retry): quiet while any is alive.
thread_local int t_quietDepth = 0;

} // namespace

QuietHostFailures::QuietHostFailures() { ++t_quietDepth; }

QuietHostFailures::~QuietHostFailures() { --t_quietDepth; }

bool QuietHostFailures::Active() { return t_quietDepth > 0; }

} // namespace platform
